#include "sound/soundinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "sound/wavebank.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {123, R::SERVICE, nullptr}, // createSound
    {66, R::FACTORY, nullptr}, // createSoundInstance
    // The base subsystem keeps an empty row for the wave bank; it is made here,
    // after that row, because the bank lives with the sound code.
    {159, R::SERVICE, createWaveBank},
};

const tKernelShutdownRow teardown[] = {
    {159, R::SERVICE}, {66, R::FACTORY}, {123, R::SERVICE},
};

} // namespace

void initSound()
{
    registerKernelClasses(classes);
}

void shutdownSound()
{
    unregisterKernelClasses(teardown);
}
