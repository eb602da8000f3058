#pragma once

#include <cstdint>

struct cTarmol3GameScriptNativeStruct;
class ILevel;

// The clock, the captured share and the lives, drawn in the strip left of
// the field so that they never cover a pixel the player can capture.
constexpr uint32_t NUM_TARMOL3_HUD_TEXTS = 3;

struct tTarmol3HudLines {
    char clock[16];
    char score[16];
    char lives[16];
};

// Seconds are rounded up, so the clock shows 0:00 only when the time is out.
// The share counts castle and level pixels alike, as the win rule does.
tTarmol3HudLines tarmol3HudLines(float timeRemaining, uint32_t capturedPixels, uint32_t allPixels, uint32_t lives);

void tarmol3CreateHud(cTarmol3GameScriptNativeStruct* stmp);
void tarmol3UpdateHud(cTarmol3GameScriptNativeStruct* stmp, uint32_t lives);
void tarmol3DestroyHud(cTarmol3GameScriptNativeStruct* stmp);
