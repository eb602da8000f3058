/*
 * Looks up the sound service anew in each call and does nothing without one, so the castle games
 * also run silent; a null graph skips just the graph step.
 */
#include "game/common/tarmolsound.h"

#include <algorithm>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/sound/isound.h"

namespace {

// Both castle games play the one bank of castle cues.
const char* const CASTLE_SOUND_BANK = "tarmol2";

} // namespace

void tarmolStartSound(cDependencyGraph* graph)
{
    ISound* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound) return;
    if (graph) sound->insert(graph, 1);
    sound->setSoundDirectory("sound");
    sound->setSoundBank(CASTLE_SOUND_BANK);
    sound->initialise();
}

void tarmolStopSound(cDependencyGraph* graph)
{
    ISound* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound) return;
    if (graph) sound->remove(graph);
    sound->shutdown();
}

void tarmolFadeMusic(float originalVolume, float dt)
{
    ISound* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound) return;
    const float volume = sound->getVolume(ISound::VOLUME_MUSIC);
    // Measured against the original volume, the fall is linear: from 0.8 with dt 0.5 a call takes
    // off 0.1, and a rest of 0.05 ends at 0.
    if (volume > 0.0f)
        sound->setVolume(std::max(0.0f, volume - originalVolume * dt * 0.25f), ISound::VOLUME_MUSIC, nullptr);
}
