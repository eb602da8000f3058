#pragma once

class cDependencyGraph;

// The castle games' sound: the sound service, when there is one, joins the
// dependency graph and loads the castle bank "tarmol2" from the folder
// "sound"; stopping takes it out of the graph and shuts it down again.
void tarmolStartSound(cDependencyGraph* graph);
void tarmolStopSound(cDependencyGraph* graph);

// The music's volume falls by a quarter of `originalVolume` a second, down to 0.
void tarmolFadeMusic(float originalVolume, float dt);

// The level timer's last 20 seconds: the time flashes (its flash time swings
// between 0 and 0.5 s, the countdown sound at each turn from 0) and the music
// fades; above 20 seconds the flash rests.
template <typename Record>
void tarmolStepTimeFlash(Record* stmp, float dt)
{
    if (stmp->levelTimeRemaining < 20.0f) {
        stmp->timeFlashTime += stmp->isFlashTimeIncreasing ? dt : -dt;
        if (stmp->timeFlashTime < 0.0f) {
            stmp->timeFlashTime = 0.0f;
            stmp->isFlashTimeIncreasing = 1;
            if (stmp->countdownSound) stmp->countdownSound->play();
        } else if (stmp->timeFlashTime > 0.5f) {
            stmp->timeFlashTime = 0.5f;
            stmp->isFlashTimeIncreasing = 0;
        }
        tarmolFadeMusic(stmp->originalMusicVolume, dt);
    } else {
        stmp->timeFlashTime = 0.0f;
        stmp->isFlashTimeIncreasing = 0;
    }
}
