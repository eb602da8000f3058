/*
 * Runs a race from its first step to its end on one record, which lives inside the script
 * environment and which getRaceState looks up on entry. The step method serves pause and resume
 * requests, moves from cut scene to intro camera to the race itself, then updates the race mode,
 * cars and race order. Window buttons arrive as free callbacks that raise flags in the same record
 * or switch windows, and step acts on the flags in a later pass. An environment has to come from
 * createEnvironment, which gives the record its starting values, and go through init before it is
 * stepped; exit takes down the mode, labels and windows.
 */
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/config/lockit.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackcarnamelabels.h"
#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/race/modes/brevoldtrackracemodes.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/render/irendertarget.h"
#include "implementation/base/icursor.h"
#include "implementation/kernel/iinput.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

// The LAN record the station's pause arrives in.
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"

namespace {

constexpr const char* CUT_SCENE_STRUCT = cBrevoldTrackCutSceneScriptNativeStruct::STRUCT_NAME;
constexpr const char* SIMBLOCK_LIGHT_STRUCT = cBrevoldTrackSimblockLightScriptNativeStruct::STRUCT_NAME;

// The track's blocker lights know while the cut scene runs.
void setCutSceneLights(cBrevoldTrackLoopScriptStruct* race, int32_t running)
{
    if (race->simblockLightScriptData)
        brevoldfields::setMemberInt(SIMBLOCK_LIGHT_STRUCT, race->simblockLightScriptData, "cutSceneRunning", running);
}

} // namespace

namespace {

// The name the banner's check logs for a type past the known ones.
constexpr int32_t NUM_RACE_MODES = NUM_RACE_TYPES;
// The same name creates the record in createEnvironment and finds it again in getRaceState, so
// both have to use this constant.
constexpr const char* RACE_STATE = cBrevoldTrackLoopScriptStructDescription::STRUCT_NAME;
constexpr uint32_t INFO_TEXT_LENGTH = 512;

using tGameWindowCallback = void (*)(void* param);

// Without a timer service the frame lasts 0 seconds, so the banner and fade timers stand still
// instead of jumping.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

IScriptEnvironment* windowEnvironment(IScriptComponent* window)
{
    return window ? window->getEnvironment() : nullptr;
}

// A null environment or a record without that field drops the write, which lets callers set fields
// on windows and effects that may be absent.
void setInt32(IScriptEnvironment* environment, const char* name, int32_t value)
{
    if (environment && environment->hasParameter(name)) environment->writeField(name, value);
}

// An absent environment or field reads as 0, the same as a stored 0, so callers can't tell the two
// apart.
int32_t getInt32(IScriptEnvironment* environment, const char* name)
{
    return environment && environment->hasParameter(name) ? environment->fieldOr(name, int32_t(0)) : 0;
}

void setWindowInt32(IScriptComponent* window, const char* name, int32_t value)
{
    setInt32(windowEnvironment(window), name, value);
}

// A window that was not made counts as hidden, so it doesn't hold back a pause in
// handlePauseRequest.
bool isWindowVisible(IScriptComponent* window)
{
    return getInt32(windowEnvironment(window), "visible") != 0;
}

// The window record keeps its callbacks in a heap array that its record points to.
void setWindowCallbacks(IScriptComponent* window, tGameWindowCallback first, tGameWindowCallback second)
{
    // The field holds a pointer to the array, so the writes below change the window's own
    // callbacks and not a copy. The array needs room for two entries. The callers here put the
    // action being confirmed first and the way back second.
    IScriptEnvironment* environment = windowEnvironment(window);
    tGameWindowCallback* callbacks = nullptr;
    if (environment && environment->hasParameter("buttonCallbacks")) environment->readField("buttonCallbacks", &callbacks);
    if (!callbacks) return;
    callbacks[0] = first;
    callbacks[1] = second;
}

void setCursorShown(cBrevoldTrackLoopScriptStruct* race, bool shown)
{
    if (race->cursor) race->cursor->setCursorState(shown ? 1 : 0);
}

// The window callbacks get the loop environment as an untyped parameter.
cBrevoldTrackLoopScriptStruct* callbackRaceState(void* param, const char* method)
{
    // The cast can't check its input: the parameter must have been an IScriptEnvironment pointer
    // when it became void*. The result is null when the environment holds no race record, so each
    // callback tests it before raising flags.
    if (!KCHECK(MODULE_GAME, method, param != NULL)) return nullptr;
    return cBrevoldTrackLoopScript::getRaceState(static_cast<IScriptEnvironment*>(param));
}

} // namespace

cBrevoldTrackLoopScript::cBrevoldTrackLoopScript()
{
    classId = ClassID::SCRIPT;
}

// The labels are freed one by one before the array that holds them. The camera names and cameras
// came from the camera container, so just the arrays listing them are freed here.
cBrevoldTrackLoopScript::~cBrevoldTrackLoopScript()
{
    for (uint8_t i = 0; i < nCarNameLabel; ++i) brevoldTrackFreeCarNameLabel(carNameLabels[i]);
    std::free(carNameLabels);
    std::free(tvCameraNames);
    std::free(tvCameras);
    std::free(blockers);
    std::free(dependents);
}

// The logged check lets index == nBlocker through and the plain comparison then turns it away:
// with 3 blockers, index 3 gives SCRIPT_DEPENDENCY_UNSUPPORTED without a failed check, and index 4
// gives the same with one.
int32_t cBrevoldTrackLoopScript::getBlocker(uint32_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::getBlocker", nBlocker >= index) || index >= nBlocker ||
        !blockers)
        return SCRIPT_DEPENDENCY_UNSUPPORTED;
    return blockers[index];
}

// Same bounds as getBlocker: an index equal to the count is refused without a failed check, a
// larger one with it.
int32_t cBrevoldTrackLoopScript::getDependent(uint32_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::getDependent", nDependent >= index) || index >= nDependent ||
        !dependents)
        return SCRIPT_DEPENDENCY_UNSUPPORTED;
    return dependents[index];
}

cBrevoldTrackLoopScriptStruct* cBrevoldTrackLoopScript::getRaceState(IScriptEnvironment* environment)
{
    if (!environment) return nullptr;
    return optionalField<cBrevoldTrackLoopScriptStruct>(environment, RACE_STATE);
}

// Rebuilds the two lists from nothing on each call, so calling it again with another container
// leaves no old cameras behind. Names and cameras share an index, and both point to what the
// container handed out, so the lists have to be collected again when the container changes. A null
// container leaves them empty.
void cBrevoldTrackLoopScript::collectTvCameras(cCameraContainer* container)
{
    cameraContainer = container;
    std::free(tvCameraNames);
    std::free(tvCameras);
    tvCameraNames = nullptr;
    tvCameras = nullptr;
    nTvCamera = 0;
    if (!container) return;
    for (uint8_t i = 0; i < container->getNCamera(); ++i) {
        ICamera* camera = container->getCamera(i);
        if (!camera || camera->classId != ClassID::CAMERA_TV) continue;
        // A successful realloc has already given up the old block, so its result is stored before
        // either failure is examined. If the second call fails, the name array is one entry longer
        // than nTvCamera says, and the count still covers complete pairs alone.
        auto* names = static_cast<const char**>(std::realloc(tvCameraNames, sizeof(*tvCameraNames) * (nTvCamera + 1)));
        if (names) tvCameraNames = names;
        auto* cameras = static_cast<ICamera**>(std::realloc(tvCameras, sizeof(*tvCameras) * (nTvCamera + 1)));
        if (cameras) tvCameras = cameras;
        if (!names || !cameras) {
            KLOG_ERR(MODULE_GAME, "cBrevoldTrackLoopScript::collectTvCameras", "out of memory");
            return;
        }
        tvCameraNames[nTvCamera] = container->getCameraName(i);
        tvCameras[nTvCamera] = camera;
        ++nTvCamera;
    }
}

// The slashes in the date become dots because a slash would split the file name into directories.
// Hour and minute are not padded, so 9:07 ends the name with "-9-7.dat". Two replays of the same
// race within one minute get the same name, and a name longer than the buffer is cut.
void cBrevoldTrackLoopScript::buildReplayFileName(char* out, uint32_t size, const char* raceName,
                                                  const struct tm& localTime)
{
    if (!out || size == 0) return;
    char date[32];
    // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty string
    // before the loop reads it.
    if (std::strftime(date, sizeof(date), "%m/%d/%y", &localTime) == 0) date[0] = '\0';
    for (char* c = date; *c; ++c)
        if (*c == '/') *c = '.';
    std::snprintf(out, size, "replay_%s-%s-%d-%d.dat", raceName ? raceName : "", date, localTime.tm_hour,
                  localTime.tm_min);
}

IScriptEnvironment* cBrevoldTrackLoopScript::createEnvironment()
{
    static const char* method = "cBrevoldTrackLoopScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RACE_STATE);
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (KCHECK(MODULE_GAME, method, race != NULL)) {
        // The zero fill has to come before everything below, because the camera index, the arrays
        // and the visibility flags would be wiped by it.
        std::memset(race, 0, sizeof(*race));
        race->activeCameraIdx = -1;
        // The physics service lists the knocked objects by their pointers,
        // which are wider than the 4-byte elements of the times beside them:
        // with 4-byte elements it would refuse every hit.
        const std::pair<IScript::tArray*, uint32_t> arrays[] = {{&race->collidedObjectArray, sizeof(IObject*)},
                                                                {&race->objectCollisionTimeArray, sizeof(float)}};
        for (const auto& [array, elementSize] : arrays) {
            // A failed allocation leaves data null and capacity 0, so the array states that it has
            // no room, and the environment is still returned.
            array->data = std::calloc(COLLISION_ARRAY_CAPACITY, elementSize);
            array->capacity = array->data ? COLLISION_ARRAY_CAPACITY : 0;
            array->elementSize = elementSize;
            array->count = 0;
            if (!array->data) KLOG_ERR(MODULE_GAME, method, "out of memory");
        }
        // These starting values are not zero. Left at zero, the cars would start hidden, and
        // activatePlayerInput would take split-screen component 0 as set and ignore the player's
        // own component.
        for (int32_t& visible : race->carVisible) visible = 1;
        race->lastHiddenCar = UINT32_MAX;
        race->splitScreenInputComponentIndex = -1;
    }
    createGameModeNativeStruct(environment);
    return environment;
}

// The collision arrays are separate heap blocks that the record merely points to, so they are
// freed while the environment, and the record in it, still exists.
void cBrevoldTrackLoopScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (!environment) return;
    if (cBrevoldTrackLoopScriptStruct* race = getRaceState(environment)) {
        IScript::tArray::freeArray(&race->collidedObjectArray);
        IScript::tArray::freeArray(&race->objectCollisionTimeArray);
    }
    releaseKernelObject(environment);
}

void cBrevoldTrackLoopScript::init(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::init", race != NULL)) return;
    // Emptying the arrays resets their counts alone; the storage from createEnvironment is kept
    // for the next race.
    race->collidedObjectArray.count = 0;
    race->objectCollisionTimeArray.count = 0;
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) {
        // This level is the full volume for the restart's fade. It is read once here, so init must
        // not run while a fade has the volume turned down, or the dimmed level would become the
        // new maximum.
        race->origGlobalVolume = sound->getVolume(ISound::VOLUME_GLOBAL);
        char name[16];
        for (uint32_t i = 0; i < NUM_REVERB_PARAMETERS; ++i) {
            // The sound variables are numbered from 1, so entry 0 holds the index of
            // "reverbParam1". The indices are looked up once and reused by exit to reset the
            // values.
            std::snprintf(name, sizeof(name), "reverbParam%u", i + 1);
            reverbVariables[i] = sound->getGlobalVariableIndex(name);
        }
    }
    initStatusLabels(environment);
    initGameWindows(environment);
}

// Non-zero values count as 1. When the HUD already has the wanted state the method returns early
// and leaves the 3D view's camera alone too, so repeated calls from step cost little.
void cBrevoldTrackLoopScript::setHudVisible(IScriptEnvironment* environment, int32_t visible)
{
    cBrevoldTrackLoopScriptStruct* stmp = getRaceState(environment);
    if (!stmp) return;
    KASSERT(MODULE_GAME, "cBrevoldTrackLoopScript::setHudVisible", stmp->hudEnvironment != NULL);
    const int32_t* current = optionalField<int32_t>(stmp->hudEnvironment, "visible");
    if (current && *current == (visible ? 1 : 0)) return;
    setInt32(stmp->hudEnvironment, "visible", visible ? 1 : 0);
    // The 3D view looks through the HUD's own camera only while the HUD shows.
    if (cameraContainer && stmp->view3dRenderTarget)
        if (ICamera* camera = cameraContainer->getCameraByName(visible ? "hudCamera" : "hudCamera.001"))
            stmp->view3dRenderTarget->setCamera(camera);
}

void cBrevoldTrackLoopScript::activatePlayerInput(cBrevoldTrackLoopScriptStruct* race)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (!input) return;
    // The value -1 means that no split-screen component was chosen; any other value, 0 included,
    // wins over the player's own component.
    int32_t index = race->splitScreenInputComponentIndex != -1 ? race->splitScreenInputComponentIndex
                                                               : race->playerInputComponentIndex;
    if (tInputScope* scope = input->getScope(0)) scope->activeInputComponent = uint8_t(index);
}

// The result is -1 when there is no LAN record, so callers test for >= 0 to recognise a LAN race
// and then look at the button's own value.
int32_t cBrevoldTrackLoopScript::getLanPanicButton(cBrevoldTrackLoopScriptStruct* race)
{
    // The station's pause reaches every machine through the LAN record.
    const auto* lan = static_cast<const tBrevoldTrackLanGameRecord*>(race->lanGameScriptData);
    return lan ? lan->panicButton : -1;
}

void cBrevoldTrackLoopScript::handlePauseRequest(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race)
{
    if (race->countdown) race->countdown->setPaused(1);
    // A restart's fade hides the windows on every step: a pause it let
    // through would leave the race paused with no window to resume it.
    const bool dropped = race->paused || isSummaryScreenVisible(race) || race->waitForAchievementShowing ||
                         isWindowVisible(race->afterSummaryWindowScriptComponent) || race->carCameraStarted == 1 ||
                         race->restartRace != 0;
    // A dropped request is not kept for later, since doPause is cleared below in both cases. The
    // player has to ask again once the summary, intro or restart is over.
    if (!dropped) {
        const int32_t panic = getLanPanicButton(race);
        const bool lanRace = panic >= 0;
        if (!race->initRace) {
            setWindowInt32(race->pauseWindowScriptComponent, "visible", 1);
            setWindowInt32(race->pauseWindowScriptComponent, "activeButtonId", 0);
            // Marks a pause that covers this machine alone: the window is open in a LAN race whose
            // panic button reads 0, while the race itself goes on.
            race->multiPaused = lanRace && panic == 0 ? 1 : 0;
            // The window's button log names only a change of button: a pause
            // after a resume starts on the same one and says nothing.
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScript::handlePauseRequest", "Pause window shown");
        }
        setHudVisible(environment, 0);
        // The other machines race on unless the host pressed the panic button.
        if (!(lanRace && panic != 1)) {
            // Reached with a panic value of -1 (no LAN race) or 1 (the host's button), and skipped
            // with 0. This method doesn't write race->paused; it asks the pause node for it.
            if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setMotionBlurFrozen(true);
            if (race->pauseNode) race->pauseNode->setRequest(1);
        }
    }
    race->pauseFromCallback = 0;
    race->doPause = 0;
    setCursorShown(race, true);
}

// Undoes handlePauseRequest for both kinds of pause: one that stopped the race, and a LAN pause
// that merely put a window over a running one. Input goes back to the player's component before
// the keys are cleared.
void cBrevoldTrackLoopScript::handleResumeRequest(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race)
{
    if (race->countdown) race->countdown->setPaused(0);
    race->multiPaused = 0;
    setCursorShown(race, false);
    activatePlayerInput(race);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->captureMouse();
    // In a LAN race that kept running, race->paused is 0 and the block below is skipped, so the
    // HUD hidden by the pause request is brought back here.
    if (getLanPanicButton(race) >= 0 && race->pauseFromCallback) {
        setHudVisible(environment, 1);
        race->pauseFromCallback = 0;
    }
    if (race->paused) {
        setWindowInt32(race->pauseWindowScriptComponent, "visible", 0);
        setHudVisible(environment, 1);
        if (race->pauseNode) race->pauseNode->setRequest(0);
        setInt32(race->fakePostEffectScriptEnvironemt, "paused", 0);
    }
    // A key held down when the pause began would otherwise keep its value and act on the car as
    // soon as the race moves again.
    clearPlayerKeys(environment);
    race->doUnPause = 0;
}

// Slot 0 is the player's car, and the other cars' records are left alone. The keys are floats,
// with 0 standing for released. A missing record or an empty slot makes this do nothing.
void cBrevoldTrackLoopScript::clearPlayerKeys(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* player = race ? static_cast<cBrevoldTrackCarControlScriptNativeStruct::tStruct*>(
                              race->carControlScriptNativeStructs[0])
                        : nullptr;
    if (!player) return;
    for (float* key : {&player->keyAccelerate, &player->keyBreak, &player->keyLeft, &player->keyRight,
                       &player->keyReset, &player->keyUpShift, &player->keyDownShift, &player->keyHandbrake,
                       &player->keyAiControl, &player->keyNitroControl, &player->keyLookBehind,
                       &player->keyChangeCamera, &player->keyHorn, &player->keySpeedMatch})
        *key = 0.0f;
}

// The name alone doesn't prove the kind of camera, so the class is checked before the pointer is
// handed out as an animated one. Null means there is no usable intro, and startIntroCamera then
// goes straight to the profile camera.
IAnimatedCamera* cBrevoldTrackLoopScript::findIntroCamera()
{
    ICamera* camera = cameraContainer ? cameraContainer->getCameraByName("carcamera") : nullptr;
    if (!camera) return nullptr;
    IAnimatedCamera* animatedCamera = static_cast<IAnimatedCamera*>(camera);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::step", animatedCamera->classId == ClassID::ANIMATED_CAMERA))
        return nullptr;
    return animatedCamera;
}

// Moves carCameraStarted from 0 to 1 when there is an intro to play, or straight to 2 when there
// isn't. stepRestart puts it back to 0, which brings control here again.
void cBrevoldTrackLoopScript::startIntroCamera(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race)
{
    if (IAnimatedCamera* animatedCamera = findIntroCamera()) {
        // The intro ends when isFinished reports it, so the animation must not loop. It is rewound
        // before the switch because a restarted race finds it at its last frame.
        animatedCamera->setLoop(false);
        animatedCamera->setObject(gameLinks.playerCarObject);
        animatedCamera->rewind();
        if (gameLinks.switchCamera) gameLinks.switchCamera(gameLinks.game, "carcamera");
        updateCameraAndSound(environment);
        race->carCameraStarted = 1;
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScript::step", "Intro camera started");
    } else {
        switchToProfileCamera(environment);
        race->carCameraStarted = 2;
        // The cut scene's end hid the HUD and no intro will bring it back:
        // without it the race could not be paused.
        if (race->hudEnvironment) setHudVisible(environment, 1);
    }
    race->showRaceTypeTimer = RACE_TYPE_BANNER_SECONDS;
}

// Keeps the HUD hidden until the cut scene's closing flash has faded below INTRO_HUD_FLASH, then
// shows it and starts the intro over, so that its beginning isn't lost behind the flash. A race
// without a cut scene leaves at once, its HUD being shown already.
void cBrevoldTrackLoopScript::stepIntroCameraFade(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !race->cutSceneData || !race->hudEnvironment) return;
    const auto* cutScene = static_cast<const tBrevoldTrackCutSceneRecord*>(race->cutSceneData);
    if (cBrevoldTrackCutSceneScript::flashStrength(cutScene) >= INTRO_HUD_FLASH) return;
    // Makes the rewind below happen once. Without this test the camera would go back to its start
    // on every step and the intro would not finish.
    if (getInt32(race->hudEnvironment, "visible") == 1) return;
    setHudVisible(environment, 1);
    if (IAnimatedCamera* introCamera = findIntroCamera()) introCamera->rewind();
}

void cBrevoldTrackLoopScript::endIntroCamera(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    // Puts the wrong-way timer of each filled slot back to -1, so nothing counted during the intro
    // carries over into the race.
    for (void* slot : race->carControlScriptNativeStructs)
        if (auto* car = static_cast<cBrevoldTrackCarControlScriptNativeStruct::tStruct*>(slot))
            car->wrongWayTime = -1.0f;
    IAnimatedCamera* introCamera = findIntroCamera();
    const float* matrix = introCamera ? introCamera->getViewMatrix() : nullptr;
    // The follow camera takes over the intro's last view, so it moves on from there instead of
    // from an old position.
    if (race->playerFollowCamera && matrix) race->playerFollowCamera->setTransform(matrix);
}

void cBrevoldTrackLoopScript::stepIntroCamera(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race)
{
    stepIntroCameraFade(environment);
    IAnimatedCamera* introCamera = findIntroCamera();
    // The active camera can be non-null only when the container exists, which is what lets the log
    // call below use the container after testing active alone.
    ICamera* active = cameraContainer ? cameraContainer->getActiveCamera() : nullptr;
    if (introCamera && active == introCamera) {
        // The profile camera is chosen first, then the follow camera gets the intro's view. The
        // state becomes 2 last, so the next step doesn't come back here.
        if (introCamera->isFinished()) {
            switchToProfileCamera(environment);
            endIntroCamera(environment);
            race->carCameraStarted = 2;
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScript::step", "Intro camera over: %s",
                 race->activeCameraName);
        } else {
            activatePlayerInput(race);
        }
    } else {
        // Something else switched the camera during the intro. That choice is kept: the intro
        // counts as over, with no switch to the profile camera and no view handed to the follow
        // camera.
        race->carCameraStarted = 2;
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScript::step", "Intro camera left for %s",
             active && cameraContainer->getCameraName(cameraContainer->getCameraIndex(active))
                 ? cameraContainer->getCameraName(cameraContainer->getCameraIndex(active))
                 : "no camera");
    }
    // Both ways of ending the intro pass here, so the animated camera doesn't keep pointing at the
    // player's car after it is done.
    if (race->carCameraStarted == 2 && introCamera) introCamera->setObject(nullptr);
}

void cBrevoldTrackLoopScript::showRaceTypeBanner(cBrevoldTrackLoopScriptStruct* race, float dt)
{
    static const char* method = "cBrevoldTrackLoopScript::step";
    // The timer runs down before any of the returns below, so a race type without a banner also
    // stops calling this method in time.
    race->showRaceTypeTimer -= dt;
    if (hasLeaderboardData(race)) return;
    int32_t raceType = race->raceMode;
    // In a LAN race the type comes from the lobby's choice in the menu record instead of the
    // race's own mode. With no menu record it reads as 0.
    if (race->lanGameScriptData) raceType = getInt32(race->menuScriptEnvironment, "lobbyRaceType");
    const char* name = nullptr;
    switch (raceType) {
    case RACE_TYPE_RACE: name = "RACE"; break;
    case RACE_TYPE_KNOCKOUT: name = "KNOCKOUT"; break;
    case RACE_TYPE_RUN_OUT: name = "RUN OUT"; break;
    case RACE_TYPE_TUTORIAL: name = "TUTORIAL"; break;
    case RACE_TYPE_SUDDEN_DEATH: name = "SUDDEN DEATH"; break;
    default:
        // The free drive and the timed races have no banner; only a type
        // past the known ones is a fault.
        if (raceType >= 0 && raceType < NUM_RACE_MODES) return;
        KASSERT(MODULE_GAME, method, raceType != NUM_RACE_MODES);
        KASSERT_FAILED(MODULE_GAME, method);
        return;
    }
    char infoText[INFO_TEXT_LENGTH];
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    // The English words serve as lookup keys and as the fallback: without the localisation service
    // a knockout race shows "Race type: KNOCKOUT".
    std::snprintf(infoText, sizeof(infoText), "%s %s", locKit ? locKit->getLocText("Race type:") : "Race type:",
                  locKit ? locKit->getLocText(name) : name);
    // The HUD's text is cut to its own size.
    brevoldfields::setText(race->hudEnvironment, "infoText", infoText);
}

// A quitRace value of 1 just leaves the race, while 2, set by onTutorialFinish, also updates the
// profile. The flag is cleared at the end, so one request queues one kill.
void cBrevoldTrackLoopScript::quit(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race)
{
    if (race->lanGameScriptData) setLanQuitRace(race);
    setHudVisible(environment, 0);
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    // The kill goes to the scheduler instead of being called here, because step goes on using the
    // race record after quit returns.
    if (scheduler && gameLinks.killRaceCB) scheduler->addTask(0, gameLinks.killRaceCB, gameLinks.game, false);
    if (race->quitRace == 2) updateProfileOnRaceEnd(environment);
    race->quitRace = 0;
}

void cBrevoldTrackLoopScript::updateProfileOnRaceEnd(IScriptEnvironment* environment)
{
    if (gameLinks.updateProfileOnRaceEnd) gameLinks.updateProfileOnRaceEnd(gameLinks.game, environment);
}

// Runs on each step while restartRace is set, in two fades of FADE_SECONDS. Phase 1 goes from 1
// down to 0 and restarts the race at the dark end; phase 2 goes back up to 1 and clears the flag.
// A quarter of the way through, phase 1 gives 0.75 and phase 2 gives 0.25.
void cBrevoldTrackLoopScript::stepRestart(IScriptEnvironment* environment, cBrevoldTrackLoopScriptStruct* race,
                                          float dt)
{
    race->perfectLap = 1;
    resetAiDistances(environment);
    race->fadeTimer += dt;
    auto* render = kernelService<IRender>(ClassID::RENDER);
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    // The last frame usually overshoots the fade time, so being done sets the exact end value
    // instead of a fade below 0 or above 1.
    const bool done = race->fadeTimer >= FADE_SECONDS;
    float fade = 0.0f;
    if (race->restartRace == 1) fade = done ? 0.0f : 1.0f - race->fadeTimer / FADE_SECONDS;
    else fade = done ? 1.0f : race->fadeTimer / FADE_SECONDS;
    if (render) render->setFade(fade);
    // Scaled by the level saved in init, so a volume of 0.8 is at 0.4 halfway and returns to
    // exactly 0.8 at the end.
    if (sound) sound->setVolume(race->origGlobalVolume * fade, ISound::VOLUME_GLOBAL, nullptr);
    if (done) {
        if (race->restartRace == 1) {
            // The game restarts first and the mode after it, both while the fade is at 0 and the
            // jump can't be seen.
            if (gameLinks.restartRace) gameLinks.restartRace(gameLinks.game);
            restartGameMode(environment);
            race->restartRace = 2;
            // The intro plays again on the restarted race.
            race->carCameraStarted = 0;
        } else {
            race->restartRace = 0;
        }
        // Cleared after both phases, so the second fade and any later restart begin with their
        // full time.
        race->fadeTimer = 0.0f;
    }
    setWindowInt32(race->pauseWindowScriptComponent, "visible", 0);
    setWindowInt32(race->yesNoWindowScriptComponent, "visible", 0);
    setWindowInt32(race->afterSummaryWindowScriptComponent, "visible", 0);
    setSummaryScreenVisible(race, 0);
}

// Setting running to 1 starts the scene, and step takes its return to 0 as the end. Without a cut
// scene record nothing is started.
void cBrevoldTrackLoopScript::startCutScene(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !race->cutSceneData) return;
    brevoldfields::setMemberInt(CUT_SCENE_STRUCT, race->cutSceneData, "running", 1);
    setCutSceneLights(race, 1);
}

void cBrevoldTrackLoopScript::step(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::step", race != NULL)) return;
    const float dt = frameTime();

    // Requests are served before the paused return further down; behind it, a paused race could
    // not be resumed.
    if (race->doPause) handlePauseRequest(environment, race);
    if (race->doUnPause) handleResumeRequest(environment, race);
    updateCameraAndSound(environment);
    if (race->fakePostEffectScriptEnvironemt) updateFakePostEffect(environment);
    stepFrontEndScreens(environment);
    // The cut scene has ended: the race goes on to its intro camera.
    if (race->cutSceneStarted == 1 && race->cutSceneData &&
        brevoldfields::getMemberInt(CUT_SCENE_STRUCT, race->cutSceneData, "running") == 0) {
        setCutSceneLights(race, 0);
        if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playNextInPlaylist();
        setHudVisible(environment, 0);
        race->cutSceneStarted = 2;
    }
    // A paused race stops here. The camera, sound, front-end screens and the test for the cut
    // scene's end have to stay above: the cut scene starts with a pause request, so below this
    // line its end could go unnoticed.
    if (race->paused) return;

    // While initRace is set, the cut scene waits: that step goes on to initGameMode below, and the
    // scene starts on a later one. cutSceneStarted counts 0 for waiting, 1 for running and 2 for
    // over.
    if (race->cutSceneStarted == 0 && !race->initRace) {
        if (race->cutSceneData) {
            setHudVisible(environment, 0);
            if (race->pauseNode) race->pauseNode->setRequest(1);
            startCutScene(environment);
            race->cutSceneStarted = 1;
        } else {
            setHudVisible(environment, 1);
            race->cutSceneStarted = 2;
        }
        return;
    }

    // An intro started here gets its first stepIntroCamera in the same pass, since the next line
    // tests the state that startIntroCamera has just set.
    if (race->carCameraStarted == 0 && !race->initRace) startIntroCamera(environment, race);
    if (race->carCameraStarted == 1) stepIntroCamera(environment, race);
    if (race->showRaceTypeTimer > 0.0f) showRaceTypeBanner(race, dt);

    if (race->initRace) {
        race->perfectLap = 1;
        initGameMode(environment);
        setCursorShown(race, false);
        race->initRace = 0;
    }

    if (race->minimap) stepMiniMap(environment);
    updateHints(environment);
    stepGameMode(environment);
    updateCarCollisions(environment);
    updateAiDistanceByScore(environment);
    if (race->carResetTextShowedStatus < 2) checkPlayerCarStucked(environment);
    updateDynamicObjects(environment);
    updateCarNameLabels(environment);
    if (race->gps) updateRaceOrder(environment);

    // startRace and quitRace are cleared on the step that serves them. restartRace stays set over
    // many steps, until stepRestart has finished its second fade.
    if (race->startRace) {
        startGameMode(environment);
        race->startRace = 0;
    }
    if (race->quitRace) quit(environment, race);
    hideKnockedOutCars(environment);
    if (race->restartRace) stepRestart(environment, race, dt);
    updatePerfectLapAndNitroGauge(environment);

    // Repeats on each step until profileUpdated is set, and its return holds back the
    // after-summary part below until then.
    if (!race->profileUpdated && getFinalTimeState(race) == 2) {
        updateProfileOnRaceEnd(environment);
        return;
    }
    if (race->profileUpdated && race->showAfterSummaryScreen && !race->waitForAchievementShowing) {
        if (globalLog)
            globalLog->trigger(MODULE_GAME, "cBrevoldTrackLoopScript::step", __FILE__, __LINE__, "Achievements shown");
        // The value 2 acts as if the player had pressed continue: the callback raises quitRace,
        // which the next step serves because the quit test above has already been passed. Other
        // values end with the log line.
        if (race->showAfterSummaryScreen == 2) onContinueAfterSummary(environment);
        race->showAfterSummaryScreen = 0;
    }
}

// The resource is fetched first because it can't be asked for once the component is gone. The
// component leaves the dependency graph before it is released, so the graph keeps no pointer to
// it, and its resource goes last. The caller's pointer is cleared, which makes a second call do
// nothing.
void cBrevoldTrackLoopScript::freeWindow(IScriptComponent*& component)
{
    if (!component) return;
    IScriptResource* resource = component->getResource();
    if (dependencyGraph) {
        if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) dependencyGraph->removeLink(timer, component);
        component->remove(dependencyGraph);
    }
    releaseKernelObject(component);
    if (resource) releaseKernelObject(resource);
    component = nullptr;
}

// The mode, the reverb variables and the name labels are cleaned up even when there is no race
// record; just the windows need one. They are freed after killGameMode, so the mode can still
// reach them.
void cBrevoldTrackLoopScript::exit(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (race && race->raceMode == RACE_TYPE_TUTORIAL) killMessageBoxScript(environment);
    killGameMode(environment);
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    for (uint16_t& variable : reverbVariables) {
        // The sound service's global variables outlast the race and would keep this track's
        // reverb. Forgetting the index afterwards stops a second exit from writing to it again.
        if (sound && variable != NO_SOUND_VARIABLE) sound->setGlobalVariableByIndex(variable, 0.0f);
        variable = NO_SOUND_VARIABLE;
    }
    releaseCarNameLabels(race);
    if (!race) return;
    freeWindow(race->pauseWindowScriptComponent);
    freeWindow(race->yesNoWindowScriptComponent);
    freeWindow(race->afterSummaryWindowScriptComponent);
}

// The race type picks an entry in the mode table. An entry without a maker gets the plain loop
// script, and a type with no entry creates no script and fails the check.
cBrevoldTrackLoopScriptResource::cBrevoldTrackLoopScriptResource(int32_t raceType)
{
    static const char* method = "cBrevoldTrackLoopScriptResource::cBrevoldTrackLoopScriptResource";
    if (const tBrevoldTrackRaceMode* mode = brevoldTrackRaceMode(raceType))
        script = mode->make ? mode->make() : new cBrevoldTrackLoopScript();
    else
        KASSERT_FAILED(MODULE_GAME, method);
    KASSERT(MODULE_GAME, method, script != NULL);
}

cBrevoldTrackLoopScriptResource::cBrevoldTrackLoopScriptResource(tMaker maker) : script(maker ? maker() : nullptr)
{
    KASSERT(MODULE_GAME, "cBrevoldTrackLoopScriptResource::cBrevoldTrackLoopScriptResource", script != NULL);
}

// The resource owns the script it made, so environments that use the script have to be finished
// with before the resource goes.
cBrevoldTrackLoopScriptResource::~cBrevoldTrackLoopScriptResource()
{
    delete script;
}

// The window isn't closed here; the next step does the resuming. pauseFromCallback tells
// handleResumeRequest to bring the HUD back in a LAN race that was not stopped.
void onPauseWindowResume(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onPauseWindowResume");
    if (!race) return;
    race->doUnPause = 1;
    race->pauseFromCallback = 1;
    KLOG(trigger, MODULE_GAME, "onPauseWindowResume", "Race resumed from the pause window");
}

// Restart and quit share one yes/no window, so its callbacks are replaced before it is shown.
// Nothing restarts until onRestartRace is called; the second callback leads back to the pause
// window.
void onPauseWindowRestartRace(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onPauseWindowRestartRace");
    if (!race) return;
    IScriptComponent* window = race->yesNoWindowScriptComponent;
    setWindowCallbacks(window, onRestartRace, showPauseWindow);
    setWindowInt32(window, "activeButtonId", 1);
    setWindowInt32(window, "visible", 1);
    setWindowInt32(window, "restartRaceQuestion", 1);
    setWindowInt32(window, "escActiveButtonId", 1);
}

// Uses the same window as the restart question, with onQuitRace as the confirmed action, so the
// race goes on existing until the player agrees.
void onPauseWindowQuit(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onPauseWindowQuit");
    if (!race) return;
    IScriptComponent* window = race->yesNoWindowScriptComponent;
    setWindowCallbacks(window, onQuitRace, showPauseWindow);
    setWindowInt32(window, "activeButtonId", 1);
    setWindowInt32(window, "visible", 1);
    setWindowInt32(window, "escActiveButtonId", 1);
    KLOG(trigger, MODULE_GAME, "onPauseWindowQuit", "Pause window asks: quit");
}

// Raises no resume flag, so declining a question leaves the race paused as it was.
void showPauseWindow(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "showPauseWindow");
    if (!race) return;
    setWindowInt32(race->pauseWindowScriptComponent, "visible", 1);
    setWindowInt32(race->pauseWindowScriptComponent, "escActiveButtonId", 0);
    KLOG(trigger, MODULE_GAME, "showPauseWindow", "Pause window back from the question");
}

// step reads restartRace after its paused return, so the resume has to be asked for together with
// the restart, or the fade would not begin.
void onRestartRace(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onRestartRace");
    if (!race) return;
    race->doUnPause = 1;
    race->restartRace = 1;
    race->pauseFromCallback = 1;
}

// Leaves without touching the profile, since quit updates it for the value 2 alone. The resume
// request is needed for the same reason as in onRestartRace.
void onQuitRace(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onQuitRace");
    if (!race) return;
    race->doUnPause = 1;
    race->quitRace = 1;
    race->pauseFromCallback = 1;
}

// Raises the same flags as onQuitRace. The value 1 is enough when step calls this, because it does
// so after profileUpdated is set and the profile need not be written again.
void onContinueAfterSummary(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onContinueAfterSummary");
    if (!race) return;
    race->doUnPause = 1;
    race->quitRace = 1;
    race->pauseFromCallback = 1;
}

// The value 2 makes quit update the profile as well as end the race.
void onTutorialFinish(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onTutorialFinish");
    if (!race) return;
    race->doUnPause = 1;
    race->quitRace = 2;
    race->pauseFromCallback = 1;
}

// Works on the windows directly and raises no flag, so whether the race is paused doesn't change.
void onReturnToSummary(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onReturnToSummary");
    if (!race) return;
    setWindowInt32(race->yesNoWindowScriptComponent, "visible", 0);
    cBrevoldTrackLoopScript::setSummaryScreenVisible(race, 1);
}

// Turns the summary screen on first and then sets its awards state to 2; like onReturnToSummary it
// raises no flag for step.
void onReturnToAwardsScreen(void* param)
{
    cBrevoldTrackLoopScriptStruct* race = callbackRaceState(param, "onReturnToAwardsScreen");
    if (!race) return;
    cBrevoldTrackLoopScript::setSummaryScreenVisible(race, 1);
    cBrevoldTrackLoopScript::setShowAwardsScreen(race, 2);
}
