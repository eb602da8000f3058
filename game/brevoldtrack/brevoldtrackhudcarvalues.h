#pragma once
#include <cstdint>

#include "game/brevoldtrack/brevoldtrackcarcontrolscriptdata.h"

struct cBrevoldTrackHudScriptNativeStruct;
class cBrevoldTrackCarEngine;

// The player car's live values on the HUD, written each step of its car
// control script: the speed shown ("%03d" of the speed times 3.6 x 1.6), the
// gear ("R" for reverse), the engine's rpm and the nitro state.
void writeBrevoldTrackCarHudValues(cBrevoldTrackHudScriptNativeStruct* hud,
                                   const cBrevoldTrackCarControlScriptNativeStruct::tStruct* car,
                                   const cBrevoldTrackCarEngine* engine);
