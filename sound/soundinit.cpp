#include "sound/soundinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/sound/isound.h"
#include "kernel/hotkeys.h"
#include "sound/wavebank.h"
#include "sound/xact/soundbank.h"
#include "sound/xact/xactsound.h"
#include "sound/xact/xactsoundinstance.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {ClassID::SOUND, R::SERVICE, createSound},
    {ClassID::SOUND_INSTANCE, R::FACTORY, createSoundInstance},
    // The base subsystem keeps an empty row for the wave bank; it is made here,
    // after that row, because the bank lives with the sound code.
    {ClassID::WAVE_BANK, R::SERVICE, createWaveBank},
    // The same holds for the project reader's factory.
    {ClassID::SOUND_BANK, R::FACTORY, createSoundBank},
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
    unregisterKernelClasses(classes);
}

tKernelClassTable soundClassTable()
{
    return {classes, int32_t(std::size(classes))};
}
