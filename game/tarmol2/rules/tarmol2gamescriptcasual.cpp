/*
 * Runs the gentler castle level on top of the base rules, keeping their environment and building
 * blocks but replacing the per-frame step outright. The logic here works on the base record, which
 * it fetches by name, and reaches the player and HUD switches through the script environments
 * stored in that record. The base step is not called, so a rule added there has no effect in this
 * mode until it is added here too. A frame settles a pending capture first, then the timers, and
 * tests for the win near the end.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/common/optionalfield.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "script/scriptsystem.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

template <typename T>
T* memberOf(IScriptEnvironment* environment, const char* name)
{
    return optionalField<T>(environment, name);
}

tRecord* rulesOf(IScriptEnvironment* environment)
{
    return optionalField<tRecord>(environment, cTarmol2GameScript::RECORD_NAME);
}

} // namespace

IScriptEnvironment* cTarmol2GameScriptCasual::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2GameScript::createEnvironment();
    if (!environment) return nullptr;
    // The second record sits beside the one the base class uses, so the inherited rules still find
    // theirs under RECORD_NAME.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, CASUAL_RECORD_NAME);
    if (auto* casual = environment->fieldAddress<cTarmol2GameScriptCasualNativeStruct>(CASUAL_RECORD_NAME))
        std::memset(static_cast<void*>(casual), 0, sizeof(*casual));
    return environment;
}

void cTarmol2GameScriptCasual::init(IScriptEnvironment* environment)
{
    // The base init runs first so that nothing it writes can undo the two switches set below.
    cTarmol2GameScript::init(environment);
    tRecord* stmp = rulesOf(environment);
    if (!stmp) return;
    if (bool* hurts = memberOf<bool>(stmp->playerControlScriptEnvironment, "collisionWithLineEnabled")) *hurts = false;
    if (bool* stars = memberOf<bool>(stmp->hudScriptEnvironment, "allowStars")) *stars = true;
}

void cTarmol2GameScriptCasual::step(IScriptEnvironment* environment)
{
    tRecord* stmp = rulesOf(environment);
    if (!KCHECK(MODULE_GAME, "cTarmol2GameScriptCasual::step", stmp != NULL)) return;
    IScriptEnvironment* player = stmp->playerControlScriptEnvironment;
    int32_t* captured = memberOf<int32_t>(player, "playerCapturedState");
    // State 1 is a capture waiting to be settled; writing 2 afterwards keeps the next frame from
    // settling it again.
    if (captured && *captured == 1) {
        stepCapture(stmp, environment);
        *captured = 2;
    }
    const float dt = frameTime();
    stepLevelStart(stmp, dt);
    if (stmp->scoreStampFlashTimer > 0.0f) stmp->scoreStampFlashTimer = std::max(0.0f, stmp->scoreStampFlashTimer - dt);
    if (!stmp->isMagicPowderFinished) stepMagicPowders(stmp, dt);
    if (stmp->whiteFlashObject) stepWhiteFlash(stmp, dt);
    stepMovingTexts(stmp);
    stepLevelTime(stmp, dt);
    stepPowerups(stmp);
    if (stmp->unlockedAchievementQueue.count) stepAchivemetUnlocked(stmp);
    if (stmp->achievementScriptComponent && player) {
        uint32_t* travelled = memberOf<uint32_t>(player, "pixelTravelled");
        // Travel is reported in batches: a counter that goes 20, 40, 60 is sent once as "60" and
        // then restarts from 0.
        if (travelled && *travelled >= 50) {
            char text[16];
            std::snprintf(text, sizeof(text), "%u", *travelled);
            if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM))
                scripts->callFunction(stmp->achievementScriptComponent, "notifyTravel", text);
            *travelled = 0;
        }
    }
    // Lives never run out here: the last one comes back at once.
    if (uint32_t* life = memberOf<uint32_t>(player, "life"); life && !stmp->paused && *life == 0) *life = 1;
    switch (stmp->playerWinPostCaptureState) {
    case tRecord::POSTCAPTURE_PLAYING:
        // The comparison is strict: of a field of 1000, exactly 970 does not win yet and 971 does.
        // Once the state leaves PLAYING, playerWin is called every frame until the state reads
        // FINISHED.
        if (stmp->numRemainingLevelFlags == 0 || stmp->capturedLevelAreaSize > 0.97f * stmp->totalLevelAreaSize)
            playerWin(stmp);
        break;
    case tRecord::POSTCAPTURE_WAITING:
    case tRecord::POSTCAPTURE_CAPTURING: playerWin(stmp); break;
    default: break;
    }
    checkCheats(stmp, environment);
}
