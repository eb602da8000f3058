#include "sound/soundinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "sound/wavebank.h"
#include "sound/xact/soundbank.h"
#include "sound/xact/xactsound.h"
#include "sound/xact/xactsoundinstance.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {123, R::SERVICE, createSound},
    {66, R::FACTORY, createSoundInstance},
    // The base subsystem keeps an empty row for the wave bank; it is made here,
    // after that row, because the bank lives with the sound code.
    {159, R::SERVICE, createWaveBank},
    // The same holds for the project reader's factory.
    {71, R::FACTORY, createSoundBank},
};

const tKernelShutdownRow teardown[] = {
    {71, R::FACTORY}, {159, R::SERVICE}, {66, R::FACTORY}, {123, R::SERVICE},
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
