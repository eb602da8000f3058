/*
 * Keeps the table of the racing game's script record descriptions and moves them into and out of
 * the kernel's native-struct container. Each table row pairs a name with a function that creates
 * the description, so nothing is allocated until registration walks the table. Registration and
 * removal both find descriptions by name, which lets either be run again without tracking what was
 * done before. The two constructors here list the fields of the follow camera record and the loop
 * script record, giving each a type as text. The container is the only shared state, and it must
 * exist before registration can have an effect.
 */
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"

#include <new>

#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/records/brevoldtrackhelpscreendata.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuupdaterscript.h"
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/common/brevoldtracksmokeparticledata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "script/nativestructcontainer.h"

namespace {

// Gives every description type the same function signature, so that a plain function pointer in
// the table can stand for any of them.
template <typename T>
INativeStruct* makeDescription()
{
    // The `nothrow` form returns null when memory runs out instead of throwing;
    // `registerBrevoldTrackScriptData()` tests for that null. The caller owns the result until it
    // is registered.
    return new (std::nothrow) T();
}

// A record's row: its name comes from its description.
template <typename T>
constexpr tBrevoldTrackScriptDataRow row()
{
    // Stores the address of `makeDescription<T>` without calling it. Being `constexpr`, it lets
    // the table be filled with constants, so the table does not depend on the order in which
    // static objects are constructed.
    return {T::STRUCT_NAME, makeDescription<T>};
}

// The 35 rows must match `NUM_BREVOLDTRACK_SCRIPT_DATA`. One row too many fails to compile, but
// one too few compiles and leaves a last row with a null name and a null `make`, so the constant
// has to change together with the list.
const tBrevoldTrackScriptDataRow scriptDataRows[NUM_BREVOLDTRACK_SCRIPT_DATA] = {
    row<cBrevoldTrackLoopScriptStructDescription>(),
    row<cBrevoldTrackLoopScriptTimeTrialNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptMarathonNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptTimeWindowNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptDeliveryNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptHitThePolesNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptRaceNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptRunOutNativeStructDescription>(),
    row<cBrevoldTrackLoopScriptKnockoutNativeStructDescription>(),
    row<cBrevoldTrackMenuScriptNativeStructDescription>(),
    row<cBrevoldTrackMenuUpdaterScriptNativeStructDescription>(),
    row<cBrevoldTrackAiControlScriptNativeStruct>(),
    row<cBrevoldTrackCarControlScriptNativeStruct>(),
    row<cBrevoldTrackCarEffectControlScriptNativeStruct>(),
    row<cBrevoldTrackSparkEmitterScriptNativeStruct>(),
    row<cBrevoldTrackHudScriptNativeStructDescription>(),
    row<cBrevoldTrackSmokeParticleScriptNativeStruct>(),
    row<cBrevoldTrackPackageControlScriptNativeStruct>(),
    row<cBrevoldTrackGameWindowScriptNativeStructDescription>(),
    row<cBrevoldTrackScoringScriptNativeStructDescription>(),
    row<cBrevoldTrackHelpScriptNativeStructDescription>(),
    row<cBrevoldTrackCutSceneScriptNativeStruct>(),
    row<cBrevoldTrackSummaryScreenScriptNativeStructDescription>(),
    row<cBrevoldTrackSimblockLightScriptNativeStruct>(),
    row<cBrevoldTrackFakePostEffectNativeStruct>(),
    row<cBrevoldTrackLoopScriptTutorialNativeStructDescription>(),
    row<cBrevoldTrackLanGameScriptNativeStructDescription>(),
    row<cBrevoldTrackDynamicObjectControlScriptNativeStruct>(),
    row<cBrevoldTrackAchievementScriptNativeStructDescription>(),
    row<cBrevoldTrackFollowCameraNativeStructDescription>(),
    row<cBrevoldTrackMessageBoxScriptNativeStructDescription>(),
    row<cBrevoldTrackLeaderboardScriptNativeStructDescription>(),
    row<cBrevoldTrackNameEnterScriptNativeStructDescription>(),
};

// Asks the kernel on every call and keeps no pointer, so a container created or removed between
// calls is noticed. The result can be null, and both callers return at once in that case.
cNativeStructContainer* container()
{
    return kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
}

} // namespace

cBrevoldTrackFollowCameraNativeStructDescription::cBrevoldTrackFollowCameraNativeStructDescription()
{
    // The type is given as text, which the compiler does not compare with the field. Changing a
    // field's type in the record means changing its text here by hand.
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, fov, "float");
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, motionBlurFactor, "float");
    NATIVE_STRUCT_MEMBER(tBrevoldTrackFollowCameraRecord, deltaTime, "float");
    // Comes after the last member and passes the full size of the record, which also counts any
    // bytes the compiler adds at the end. Here three floats already fill the 12 bytes.
    addTailPadding(sizeof(tBrevoldTrackFollowCameraRecord));
}

// Lists the fields of the loop script record in the order the struct declares them, one entry
// each. A field added to the struct needs an entry at the same place here.
cBrevoldTrackLoopScriptStructDescription::cBrevoldTrackLoopScriptStructDescription()
{
// A shorthand that fixes the record type for the entries below; it is undefined after the last one
// so that the name does not reach the rest of the file.
#define LOOP_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackLoopScriptStruct, field, type)
    LOOP_MEMBER(level, "class ILevel*");
    LOOP_MEMBER(lensFlareScriptEnvironment, "class IScriptEnvironment *");
    LOOP_MEMBER(minimap, "class cBrevoldTrackMiniMap *");
    // This array and the next are held by value, not through pointers, so the offsets of all later
    // fields depend on the size of `IScript::tArray`.
    LOOP_MEMBER(collidedObjectArray, "IScript::tArray");
    LOOP_MEMBER(objectCollisionTimeArray, "IScript::tArray");
    // The constant's name sits inside a string, where the preprocessor does not replace it, so the
    // text carries the name and not the number 4. The field itself holds 5 * 4 = 20 pointers.
    LOOP_MEMBER(statusLabels, "void *[5][NUM_STATUS_LABEL_PER_LINE]");
    LOOP_MEMBER(statusLabelsBckObj, "class IObject *[5]");
    LOOP_MEMBER(playerNames, "const char*[5]");
    LOOP_MEMBER(carControlScriptNativeStructs, "void*[5]");
    LOOP_MEMBER(carCollisionDisabled, "int32[5]");
    LOOP_MEMBER(activeCameraIdx, "int32");
    // The characters lie inside the record: at most 127 and a terminating zero. The text repeats
    // the size, so both places must change together.
    LOOP_MEMBER(activeCameraName, "char[128]");
    LOOP_MEMBER(reverbMax, "float");
    LOOP_MEMBER(view3dRenderTarget, "class IRenderTarget *");
    LOOP_MEMBER(mainRenderTarget, "class IRenderTarget *");
    LOOP_MEMBER(shadowRenderTarget, "class IRenderTarget *");
    LOOP_MEMBER(depthRenderTarget, "class IRenderTarget *");
    LOOP_MEMBER(prevActiveCamera, "class ICamera *");
    LOOP_MEMBER(pauseWindowScriptComponent, "class IScriptComponent*");
    LOOP_MEMBER(yesNoWindowScriptComponent, "class IScriptComponent*");
    LOOP_MEMBER(afterSummaryWindowScriptComponent, "class IScriptComponent*");
    LOOP_MEMBER(pauseNode, "class cBrevoldTrackPause *");
    LOOP_MEMBER(gps, "class cBrevoldTrackGPS *");
    LOOP_MEMBER(playerCar, "class ICarPhysicsComponent *");
    LOOP_MEMBER(carVisible, "int32[5]");
    LOOP_MEMBER(playerInputComponentIndex, "int32");
    LOOP_MEMBER(nextRace, "char[32]");
    // The struct declares this field as `void*`, while the text names the record it points to. The
    // other `::tStruct` entries below work the same way, whereas `lanGameScriptData` is `void *`
    // in its text too.
    LOOP_MEMBER(helpScreenData, "cBrevoldTrackHelpScriptNativeStruct::tStruct *");
    LOOP_MEMBER(helpScreenShown, "int32");
    LOOP_MEMBER(cutSceneData, "cBrevoldTrackCutSceneScriptNativeStruct::tStruct *");
    LOOP_MEMBER(cutSceneStarted, "int32");
    LOOP_MEMBER(summaryScreenData, "cBrevoldTrackSummaryScreenScriptNativeStruct::tStruct *");
    LOOP_MEMBER(simblockLightScriptData, "cBrevoldTrackSimblockLightScriptNativeStruct::tStruct *");
    LOOP_MEMBER(achievementScriptData, "cBrevoldTrackAchievementScriptNativeStruct::tStruct *");
    LOOP_MEMBER(nameEnterData, "cBrevoldTrackNameEnterScriptNativeStruct::tStruct*");
    LOOP_MEMBER(lanGameScriptData, "void *");
    LOOP_MEMBER(carResetTextShowedStatus, "int32");
    LOOP_MEMBER(showCarResetTextTimer, "float");
    LOOP_MEMBER(showRaceTypeTimer, "float");
    LOOP_MEMBER(fadeTimer, "float");
    LOOP_MEMBER(origGlobalVolume, "float");
    LOOP_MEMBER(quitRace, "int32");
    LOOP_MEMBER(restartRace, "int32");
    LOOP_MEMBER(startRace, "int32");
    LOOP_MEMBER(initRace, "int32");
    LOOP_MEMBER(doPause, "int32");
    LOOP_MEMBER(doUnPause, "int32");
    LOOP_MEMBER(paused, "int32");
    LOOP_MEMBER(profileUpdated, "int32");
    LOOP_MEMBER(showAfterSummaryScreen, "int32");
    LOOP_MEMBER(waitForAchievementShowing, "int32");
    LOOP_MEMBER(carCameraStarted, "int32");
    LOOP_MEMBER(dynamicObjectUpwardForce, "float");
    LOOP_MEMBER(dynamicObjectBackwardForce, "float");
    LOOP_MEMBER(activeCameraMatrix, "float[16]");
    LOOP_MEMBER(prevActiveCameraMatrix, "float[16]");
    LOOP_MEMBER(fakePostEffectScriptEnvironemt, "class IScriptEnvironment *");
    LOOP_MEMBER(hudEnvironment, "class IScriptEnvironment *");
    LOOP_MEMBER(menuScriptEnvironment, "class IScriptEnvironment *");
    // Some type texts have a space before the star and some do not, so code that compares them as
    // strings has to use the exact spelling.
    LOOP_MEMBER(playerFollowCamera, "class cBrevoldTrackFollowCamera*");
    LOOP_MEMBER(bestRaceMin, "int32");
    LOOP_MEMBER(bestRaceSec, "int32");
    LOOP_MEMBER(bestRaceMiliSec, "int32");
    LOOP_MEMBER(raceTimes, "float[5]");
    LOOP_MEMBER(aiDistanceDecreaseFactor, "int32");
    LOOP_MEMBER(currentAiDistanceDecreaseFactor, "int32");
    LOOP_MEMBER(maxDistanceDecreaseFactor, "int32");
    LOOP_MEMBER(dynamicObjectNativeStruct, "void*");
    // Four groups of five start here, each with an unnumbered field followed by those numbered 0
    // to 3. The first two groups are `uint32` and the last two `float`, as in the struct.
    LOOP_MEMBER(aiDistanceModifyStepSize, "uint32");
    LOOP_MEMBER(aiDistanceModifyStepSize0, "uint32");
    LOOP_MEMBER(aiDistanceModifyStepSize1, "uint32");
    LOOP_MEMBER(aiDistanceModifyStepSize2, "uint32");
    LOOP_MEMBER(aiDistanceModifyStepSize3, "uint32");
    LOOP_MEMBER(aiDistanceModifyDistanceByStep, "uint32");
    LOOP_MEMBER(aiDistanceModifyDistanceByStep0, "uint32");
    LOOP_MEMBER(aiDistanceModifyDistanceByStep1, "uint32");
    LOOP_MEMBER(aiDistanceModifyDistanceByStep2, "uint32");
    LOOP_MEMBER(aiDistanceModifyDistanceByStep3, "uint32");
    LOOP_MEMBER(aiDistanceModifyStepSizeMultiplier, "float");
    LOOP_MEMBER(aiDistanceModifyStepSizeMultiplier0, "float");
    LOOP_MEMBER(aiDistanceModifyStepSizeMultiplier1, "float");
    LOOP_MEMBER(aiDistanceModifyStepSizeMultiplier2, "float");
    LOOP_MEMBER(aiDistanceModifyStepSizeMultiplier3, "float");
    LOOP_MEMBER(aiDistanceModifyMaxDistance, "float");
    LOOP_MEMBER(aiDistanceModifyMaxDistance0, "float");
    LOOP_MEMBER(aiDistanceModifyMaxDistance1, "float");
    LOOP_MEMBER(aiDistanceModifyMaxDistance2, "float");
    LOOP_MEMBER(aiDistanceModifyMaxDistance3, "float");
    LOOP_MEMBER(environmentLoaded, "int32");
    LOOP_MEMBER(lastHiddenCar, "uint32");
    LOOP_MEMBER(pauseFromCallback, "int32");
    LOOP_MEMBER(raceMode, "int32");
    LOOP_MEMBER(raceType, "int32");
    LOOP_MEMBER(cursor, "class ICursor *");
    LOOP_MEMBER(forceReverb, "int32");
    LOOP_MEMBER(multiPaused, "int32");
    LOOP_MEMBER(autoReplayState, "int32");
    LOOP_MEMBER(countdown, "class cBrevoldTrackCountdown*");
    LOOP_MEMBER(perfectLap, "int32");
    LOOP_MEMBER(prevLap, "int32");
    LOOP_MEMBER(profile, "cBrevoldTrackProfile*");
    LOOP_MEMBER(showNextAchivement, "int32");
    LOOP_MEMBER(splitScreenInputComponentIndex, "int32");
    LOOP_MEMBER(playerTime, "float");
    LOOP_MEMBER(wrongWayReplaceTime, "float");
#undef LOOP_MEMBER
    // The last member is a four-byte float, but the struct also holds pointers. With 8-byte
    // pointers its size is rounded up to a multiple of 8, which can leave unused bytes after that
    // float.
    addTailPadding(sizeof(cBrevoldTrackLoopScriptStruct));
}

// Returns the first row of a table that lives as long as the program, so the caller must not free
// it. No length comes with it; the loop bound is `NUM_BREVOLDTRACK_SCRIPT_DATA`.
const tBrevoldTrackScriptDataRow* getBrevoldTrackScriptDataRows()
{
    return scriptDataRows;
}

// Can be called repeatedly: names already present are passed over, so a later call adds only those
// still absent, for example one whose allocation failed the first time.
void registerBrevoldTrackScriptData()
{
    const char* method = "registerBrevoldTrackScriptData";
    cNativeStructContainer* structs = container();
    if (!structs) return;
    for (const tBrevoldTrackScriptDataRow& row : scriptDataRows) {
        // A second registration would only be refused by the container and leak the copy.
        if (structs->getStruct(row.structName)) continue;
        INativeStruct* description = row.make();
        // A failed allocation costs only this record, and the loop goes on with the next row.
        if (!KCHECK(MODULE_GAME, method, description != NULL)) continue;
        // From here the description is reached through the container, and
        // `unregisterBrevoldTrackScriptData()` gets the pointer back from it by the same name. It
        // must therefore not be deleted here.
        structs->registerStruct(description, row.structName);
    }
}

// Afterwards, any pointer to one of these descriptions obtained earlier is dangling, so
// environments that use them must be gone first. Registering again then creates new descriptions.
void unregisterBrevoldTrackScriptData()
{
    cNativeStructContainer* structs = container();
    if (!structs) return;
    for (const tBrevoldTrackScriptDataRow& row : scriptDataRows) {
        // The search goes by name alone, so whatever is held under one of the table's names is
        // removed and deleted; it must have been created with `new`.
        INativeStruct* description = structs->getStruct(row.structName);
        // A name that was never registered, or was already removed, is passed over, so a partly
        // filled container can be emptied too.
        if (!description) continue;
        // Removal comes before `delete`, because the container would otherwise still hold a
        // pointer to freed memory when asked to remove it.
        structs->unregisterStruct(description);
        delete description;
    }
}
