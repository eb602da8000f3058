#include "game/brevoldtrack/brevoldtrackhudcarvalues.h"

#include <cmath>
#include <cstdio>

#include "game/brevoldtrack/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/brevoldtrackcarengine.h"
#include "game/brevoldtrack/brevoldtrackhuddata.h"

namespace {

// The speed the HUD shows for a car's speed in metres a second.
constexpr float DISPLAY_SPEED_FACTOR = 3.6f * 1.6f;

} // namespace

void writeBrevoldTrackCarHudValues(cBrevoldTrackHudScriptNativeStruct* hud,
                                   const cBrevoldTrackCarControlScriptNativeStruct::tStruct* car,
                                   const cBrevoldTrackCarEngine* engine)
{
    if (!hud || !car) return;
    const float shown = car->velocity * DISPLAY_SPEED_FACTOR;
    // A speed that is not a number, or beyond what the field holds, shows as 0 or 999.
    const int32_t speed = std::isfinite(shown) ? int32_t(std::fmin(std::fmax(shown, 0.0f), 999.0f)) : 0;
    std::snprintf(hud->carSpeed, sizeof(hud->carSpeed), "%03d", int(speed));
    hud->nitroLevel = car->nitroLevel;
    if (!engine) return;
    hud->rpm = engine->smoothedRpm;
    if (engine->gear == 0)
        std::snprintf(hud->gear, sizeof(hud->gear), "R");
    else
        std::snprintf(hud->gear, sizeof(hud->gear), "%d", int(engine->gear));
}
