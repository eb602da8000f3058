#include "sound/soundinit.h"

#include "implementation/kernel/kernelcontext.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {123, R::SERVICE, nullptr}, // createSound
    {66, R::FACTORY, nullptr}, // createSoundInstance
};

const tKernelShutdownRow teardown[] = {
    {66, R::FACTORY}, {123, R::SERVICE},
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
