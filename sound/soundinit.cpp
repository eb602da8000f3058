#include "sound/soundinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "kernel/hotkeys.h"
#include "sound/isound.h"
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

// The configuration-reload key's sound step.
void reloadSoundConfigurationService()
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->reloadSoundConfig();
}

} // namespace

void initSound()
{
    registerKernelClasses(classes);
    debugServiceCalls().reloadSoundConfiguration = reloadSoundConfigurationService;
}

void shutdownSound()
{
    debugServiceCalls().reloadSoundConfiguration = nullptr;
    unregisterKernelClasses(teardown);
}
