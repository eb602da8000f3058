// The race's cameras as the game switches them, the free camera that lives
// for the whole run, and the keyboard hotkeys: the pause key for everyone and
// the developer keys behind the options' debug binds.
//
// While a race runs, a switch only records the chosen camera in the race
// state; the loop script's camera update makes it the active one.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configloader.h"
#include "base/config/options.h"
#include "base/config/replayconfigresource.h"
#include "base/resource/materialmanager.h"
#include "base/scene/animcurve.h"
#include "base/scene/animcurveeditor.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "implementation/base/ireplaysystem.h"
#include "implementation/render/ianimatedcamera.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/icursor.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/icomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "kernel/win32/global.h"
#include "network/steam.h"
#include "window/perspective.h"

namespace {

// Stands for "no input component" when a camera is registered, and is the resting value of the
// stored component indices.
constexpr uint8_t NO_INPUT_INDEX = 255;
constexpr uint32_t NUM_FORCE_REVERB = 3;
constexpr float SPEEDUP_MULTIPLIER = 5.0f;
constexpr float SPEEDUP_AI_MAX_VELOCITY = 16.0f;
constexpr uint8_t UNLOCK_RACES = 38;
constexpr uint8_t UNLOCK_CARS = 15;
constexpr uint8_t UNLOCK_PAINTS = 5;
constexpr uint8_t UNLOCK_ACHIEVEMENTS = 30;
constexpr float CURSOR_SCALE_PER_PIXEL = 1.0f / 1366.0f;

// Null means that no race loop is there. The record in the loop component's own environment comes
// first, and the global one serves only when that environment yields none.
cBrevoldTrackLoopScriptStruct* raceState()
{
    if (!globalLoopScriptComponent) return nullptr;
    cBrevoldTrackLoopScriptStruct* race =
        cBrevoldTrackLoopScript::getRaceState(globalLoopScriptComponent->getEnvironment());
    return race ? race : globalLoopScriptStruct;
}

IScriptEnvironment* environmentOf(IScriptComponent* component)
{
    return component ? component->getEnvironment() : nullptr;
}

using brevoldfields::getInt;
using brevoldfields::setFloat;
using brevoldfields::setInt;

// Callers have checked the race state and the container. The index is stored first, so a camera
// without a name still becomes the recorded one while the name field keeps its old text.
void recordCamera(cBrevoldTrackLoopScriptStruct* race, uint8_t index, const char* method)
{
    race->activeCameraIdx = index;
    const char* name = globalCameraContainer->getCameraName(index);
    if (!name) return;
    // A name longer than the field is cut to fit and still ends in a zero.
    std::snprintf(race->activeCameraName, sizeof(race->activeCameraName), "%s", name);
    KLOG_DBG(MODULE_GAME, method, DBG_0, "%s", race->activeCameraName);
}

// Steps through the ring from the recorded camera to the next one of a group
// of cameras named alike; a full round without one records the same camera.
void switchCameraGroup(const char* direction, const char* prefix, const char* method)
{
    // A direction other than "next" or "prev" passes these checks but skips the search below, and
    // the current index is recorded again.
    if (!direction || !globalLoopScriptComponent || !globalCameraContainer) return;
    cBrevoldTrackLoopScriptStruct* race = raceState();
    const uint8_t n = globalCameraContainer->getNCamera();
    if (!race || n == 0) return;
    const size_t prefixLength = std::strlen(prefix);
    const uint8_t start = uint8_t(race->activeCameraIdx);
    const bool next = std::strcmp(direction, "next") == 0;
    const bool prev = std::strcmp(direction, "prev") == 0;
    // A recorded index past the ring (cameras removed since) restarts from 0.
    uint8_t i = start < n ? start : 0;
    if (next || prev) {
        const uint8_t from = i;
        do {
            // Wraps at both ends: with four cameras, next from 3 gives 0 and prev from 0 gives 3.
            i = next ? uint8_t((i + 1) % n) : uint8_t(i == 0 ? n - 1 : i - 1);
            const char* name = globalCameraContainer->getCameraName(i);
            // The comparison ignores case and looks at the prefix only, so "tvCam" also finds
            // "TVCAM2". The starting camera is tested last, after a full round.
            if (name && strncasecmp(name, prefix, prefixLength) == 0) break;
        } while (i != from);
    }
    recordCamera(race, i, method);
}

// With the menu not loaded the key ends the game. Otherwise it pauses a running race, unless some
// other screen or state already holds it.
void hotkeyPause(void*)
{
    cBrevoldTrack* game = globalBrevoldTrack;
    if (game && !game->isMenuLoaded()) {
        game->quit();
        return;
    }
    if (!globalLoopScriptComponent) return;
    cBrevoldTrackLoopScriptStruct* race = raceState();
    if (!race) return;
    IScriptEnvironment* loop = globalLoopScriptComponent->getEnvironment();
    // Each of these states excludes a new pause: one is already on, an achievement is being shown,
    // the car camera or a restart is under way, or a multiplayer pause holds.
    if (race->paused || race->waitForAchievementShowing || race->carCameraStarted == 1 || race->restartRace == 1 ||
        race->multiPaused)
        return;
    if (brevoldfields::getMemberInt(brevoldfields::SUMMARY_STRUCT, race->summaryScreenData, "visible") != 0) return;
    if (getInt(environmentOf(race->afterSummaryWindowScriptComponent), "visible") != 0) return;
    // The message box is looked up in the tutorial only, and an open one blocks the pause.
    if (race->raceMode == RACE_TYPE_TUTORIAL) {
        auto* box = static_cast<IScriptComponent*>(brevoldfields::getPointer(loop, "messageBoxScriptComponent"));
        if (getInt(environmentOf(box), "visible") == 1) return;
    }
    // No HUD counts as a shown one: a race without a HUD can still pause.
    if (race->hudEnvironment && getInt(race->hudEnvironment, "visible", 1) != 1) return;
    // The key only leaves a request in the race state; the pause itself is not carried out here.
    race->doPause = 1;
    race->pauseFromCallback = 1;
    if (race->fakePostEffectScriptEnvironemt) setInt(race->fakePostEffectScriptEnvironemt, "paused", 1);
}

void unlockEverything(void*)
{
    if (!globalBrevoldTrack) KLOG_ERR(MODULE_GAME, "unlockEverything", "ASSERT brevoldTrack != NULL");
    cBrevoldTrackProfile* profile = globalBrevoldTrackProfile;
    if (!profile) return;
    // Gives each campaign race a completed state, best position 1 and trophy 3. The loop covers
    // indices 0 to 37, so the constant has to follow the number of races.
    for (uint8_t race = 0; race < UNLOCK_RACES; ++race) {
        profile->setCampaignRaceCompleted(race);
        profile->setCampaignRaceBestPosition(race, 1);
        profile->setCampaignRaceTrophy(race, 3);
        profile->setCampaignRaceUsed(race);
    }
    // Unlocks all five paints of each car, then marks the car and its paints 0 to 4 as used.
    for (uint8_t car = 0; car < UNLOCK_CARS; ++car) {
        profile->setCarNumUnlockedPaint(car, UNLOCK_PAINTS);
        profile->setCarUsed(car);
        for (uint8_t paint = 0; paint < UNLOCK_PAINTS; ++paint) profile->setCarPaintUsed(car, paint);
    }
    for (uint8_t achievement = 0; achievement < UNLOCK_ACHIEVEMENTS; ++achievement)
        profile->setAchievementStatus(achievement, -1);
}

// Sets fixed values rather than toggling, so pressing the key again changes nothing and does not
// bring back normal speed.
void speedupTime(void* userData)
{
    auto* game = static_cast<cBrevoldTrack*>(userData);
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->setTimeScale(SPEEDUP_MULTIPLIER);
    if (game)
        for (uint8_t i = 1; i < game->getNCars(); ++i)
            setFloat(environmentOf(game->getCar(i)->carComponent), "autoUserTestMaxVelocity", SPEEDUP_AI_MAX_VELOCITY);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrack::speedupTime", "Time multiplier set to 5.0f");
}

// Ends the race for the player by moving the lap counts, and does nothing in modes whose loop
// script lacks either of the two parameters.
void hotkeyFinishLaps(void*)
{
    cBrevoldTrack* game = globalBrevoldTrack;
    // The car count is checked because car 0 is used below without a further test.
    if (!globalLoopScriptComponent || !game || game->getNCars() == 0) return;
    IScriptEnvironment* loop = globalLoopScriptComponent->getEnvironment();
    if (!loop || !loop->hasParameter("laps") || !loop->hasParameter("lastCarLaps")) return;
    // The lap modes keep "lastCarLaps" as a table of one count a car, the
    // player's first: a plain int write is refused for its size, and the
    // player's laps then run on past the race's without ever finishing it.
    auto* lastCarLaps = static_cast<int32_t*>(loop->getParameter("lastCarLaps"));
    if (!lastCarLaps || loop->getParameterSize("lastCarLaps") < sizeof(int32_t)) return;
    const int32_t laps = getInt(loop, "laps");
    lastCarLaps[0] = laps;
    // The car's own count goes one past the race's: for a race of 3 laps the table gets 3 and the
    // car gets 4.
    setInt(environmentOf(game->getCar(0)->carComponent), "laps", laps + 1);
}

void hotkeyToggleHud(void* userData)
{
    auto* game = static_cast<cBrevoldTrack*>(userData);
    IScriptEnvironment* hud = game ? game->getHudEnvironment() : nullptr;
    if (!hud || !hud->hasParameter("visible")) return;
    // Any value other than 0 counts as shown and turns to 0; a hidden HUD turns to 1.
    setInt(hud, "visible", getInt(hud, "visible") == 0 ? 1 : 0);
}

void hotkeyDamageAllCars(void*)
{
    cBrevoldTrack* game = globalBrevoldTrack;
    if (!game) return;
    for (uint8_t i = 0; i < game->getNCars(); ++i) {
        IScriptEnvironment* effect = environmentOf(game->getCar(i)->effectComponent);
        // The flag goes only to cars whose effect script knows it, so a car without an effect
        // component is passed over.
        if (effect && effect->hasParameter("damageCar")) setInt(effect, "damageCar", 1);
    }
}

void hotkeyCycleReverb(void*)
{
    if (!globalLoopScriptComponent) return;
    // Runs through 0, 1, 2 and back to 0. The unsigned sum keeps the result in that range for a
    // stored -1 too: it wraps to 0, where a signed remainder could turn out negative.
    if (cBrevoldTrackLoopScriptStruct* race = raceState())
        race->forceReverb = int32_t((uint32_t(race->forceReverb) + 1u) % NUM_FORCE_REVERB);
}

void switchCameraNext(void*)
{
    // A null name asks for the next camera in the ring.
    if (globalBrevoldTrack) globalBrevoldTrack->switchCamera(nullptr);
}
void switchCameraPrevious(void*)
{
    if (globalBrevoldTrack) globalBrevoldTrack->switchCameraBackw();
}
void switchToFreeCamera(void*)
{
    if (globalBrevoldTrack) globalBrevoldTrack->switchCamera("freeCamera");
}
void switchTvNext(void*) { cBrevoldTrack::switchCameraTV("next"); }
void switchTvPrevious(void*) { cBrevoldTrack::switchCameraTV("prev"); }
void switchFreeNext(void*) { cBrevoldTrack::switchCameraFree("next"); }
void switchFreePrevious(void*) { cBrevoldTrack::switchCameraFree("prev"); }

// The online-platform keys; the platform service of this build answers neither.
void platformOverlay(void*)
{
    if (auto* steam = kernelService<cSteam>(ClassID::STEAM)) steam->reserved16();
}
void platformInvite(void*)
{
    if (auto* steam = kernelService<cSteam>(ClassID::STEAM)) steam->reserved33();
}

// The table is a constant outside any game object, so a row can only say that it wants the game;
// initHotkeys then passes its own pointer.
enum tHotkeyUserData : uint8_t { NO_USER_DATA, GAME_USER_DATA };
// Rows with debugBind set are registered only when the options allow debug binds.
struct tGameHotkey {
    uint16_t keyCode;
    uint8_t modifiers;
    bool debugBind;
    tHotkeyCallback callback;
    tHotkeyUserData userData;
};
// Code 458 is the pad's back button as the input service numbers it: it pauses like ESC.
constexpr uint16_t KEY_PAD_BACK = KEY_UNNAMED_458;
// A hotkey is removed by key code and modifiers alone, so each pair may appear once. F7 stands
// here twice because one of its rows needs Alt.
const tGameHotkey hotkeys[] = {
    {KEY_ESCAPE, 0, false, hotkeyPause, NO_USER_DATA},
    {KEY_PAD_BACK, 0, false, hotkeyPause, NO_USER_DATA},
    {KEY_F9, 0, false, hotkeyReloadResources, NO_USER_DATA},
    {KEY_INSERT, 0, true, unlockEverything, NO_USER_DATA},
    {KEY_F4, 0, true, speedupTime, GAME_USER_DATA},
    {KEY_END, 0, true, hotkeyFinishLaps, NO_USER_DATA},
    {KEY_F8, 0, true, hotkeyToggleMouseCapture, NO_USER_DATA},
    {KEY_F7, 0, true, hotkeyReloadConfiguration, NO_USER_DATA},
    {KEY_F7, MOD_ALT, true, reloadTextures, NO_USER_DATA},
    {KEY_PRIOR, 0, true, switchCameraNext, NO_USER_DATA},
    {KEY_NEXT, 0, true, switchCameraPrevious, NO_USER_DATA},
    {KEY_C, MOD_ALT, true, switchToFreeCamera, NO_USER_DATA},
    {KEY_O, 0, true, switchTvNext, NO_USER_DATA},
    {KEY_L, 0, true, switchTvPrevious, NO_USER_DATA},
    {KEY_I, 0, true, switchFreeNext, NO_USER_DATA},
    {KEY_K, 0, true, switchFreePrevious, NO_USER_DATA},
    {KEY_4, 0, true, hotkeyToggleHud, GAME_USER_DATA},
    {KEY_B, 0, true, hotkeyDamageAllCars, NO_USER_DATA},
    {KEY_F, MOD_CTRL, true, hotkeySetFullscreen, NO_USER_DATA},
    {KEY_F6, 0, true, hotkeyTakeScreenshot, NO_USER_DATA},
    {KEY_F3, 0, true, hotkeyCycleReverb, NO_USER_DATA},
    {KEY_F11, 0, false, platformOverlay, NO_USER_DATA},
    {KEY_F10, 0, false, platformInvite, NO_USER_DATA},
};

} // namespace

// Chooses a camera by name, or the next one for a null name. Without a race loop the container
// switches at once; with one, only the race state's index and name change.
void cBrevoldTrack::switchCamera(const char* name)
{
    static const char* method = "cBrevoldTrack::switchCamera";
    cCameraContainer* container = globalCameraContainer;
    if (!container) return;
    if (name && std::strcmp(name, "freeCamera") == 0 && input) input->captureMouse();
    const uint8_t n = container->getNCamera();
    ICamera* named = nullptr;
    if (name) {
        // An unknown name is logged and the current camera stays.
        named = container->getCameraByName(name);
        if (!named) {
            KLOG_WRN(MODULE_GAME, method, "No camera with name <%s>", name);
            return;
        }
    }
    if (!globalLoopScriptComponent) {
        if (!named) {
            container->nextCamera();
            return;
        }
        // One round at most: a camera the ring does not reach is not waited for.
        for (uint8_t tries = 0; tries < n; ++tries)
            if (container->getCamera(container->nextCamera()) == named) break;
        return;
    }
    cBrevoldTrackLoopScriptStruct* race = raceState();
    // An empty container has no next camera to record.
    if (!race || n == 0) return;
    uint8_t index = 0;
    if (named) {
        while (index < n && container->getCamera(index) != named) ++index;
        if (index == n) return;
    } else {
        // With five cameras, 4 is followed by 0. The remainder also brings back an index left over
        // from a longer ring: 7 gives 8 % 5 = 3.
        index = uint8_t((uint32_t(race->activeCameraIdx) + 1u) % n);
    }
    recordCamera(race, index, method);
}

void cBrevoldTrack::switchCameraBackw()
{
    cCameraContainer* container = globalCameraContainer;
    if (!container) return;
    if (!globalLoopScriptComponent) {
        container->nextCamera();
        return;
    }
    cBrevoldTrackLoopScriptStruct* race = raceState();
    const uint8_t n = container->getNCamera();
    if (!race || n == 0) return;
    // Signed and wide, so that stepping back from 0 gives -1 and can be caught. With five cameras
    // that becomes 4, and a recorded 7 that is out of range becomes 6 % 5 = 1.
    int64_t index = int64_t(race->activeCameraIdx) - 1;
    if (index < 0) index = n - 1;
    recordCamera(race, uint8_t(index % n), "cBrevoldTrack::switchCameraBackw");
}

void cBrevoldTrack::switchCameraFree(const char* direction)
{
    switchCameraGroup(direction, "freeCamera", "cBrevoldTrack::switchCameraFree");
}

void cBrevoldTrack::switchCameraTV(const char* direction)
{
    switchCameraGroup(direction, "tvCam", "cBrevoldTrack::switchCameraTV");
}

// Goes by way of the name so that the switch follows the same rules as any other, race state
// included. A camera that is not in the container, or has no name there, changes nothing.
void cBrevoldTrack::switchToCamera(ICamera* camera)
{
    cCameraContainer* container = globalCameraContainer;
    if (!container || !camera) return;
    for (uint8_t i = 0; i < container->getNCamera(); ++i)
        if (container->getCamera(i) == camera) {
            if (const char* name = container->getCameraName(i)) switchCamera(name);
            return;
        }
}

// Walks the tree depth first, a parent before its children, and collects objects whose name
// contains the text, case included. The caller starts with a count of 0 and a null array, and
// releases the array with free, because it is grown with realloc.
void cBrevoldTrack::findAllObjectsByName(IObject* root, const char* text, uint32_t* count, IObject*** found)
{
    static const char* method = "cBrevoldTrack::findAllObjectsByName";
    if (!KCHECK(MODULE_GAME, method, root != NULL) || !KCHECK(MODULE_GAME, method, text != NULL) ||
        !KCHECK(MODULE_GAME, method, found != NULL) || !count)
        return;
    const char* name = root->getObjectName();
    if (name && std::strstr(name, text)) {
        // The result goes to a separate pointer: when realloc fails, the old block is still valid
        // and the list so far stays usable.
        auto** grown = static_cast<IObject**>(std::realloc(*found, (*count + 1) * sizeof(IObject*)));
        if (!grown) {
            KLOG_ERR(MODULE_GAME, method, "No memory for %u found objects", unsigned(*count + 1));
            // Leaves this object's children unsearched as well; the callers further up go on with
            // their remaining children.
            return;
        }
        *found = grown;
        grown[(*count)++] = root;
    }
    auto* tree = dynamic_cast<cObjectTreeComponent*>(root->getComponent(OBJECT_TREE_COMPONENT));
    // An object without a tree component is a leaf and ends this branch.
    if (!tree) return;
    const uint16_t nChild = tree->getNChild();
    for (uint16_t i = 0; i < nChild; ++i)
        if (IObject* child = tree->getChild(i)) findAllObjectsByName(child, text, count, found);
}

// The input component is registered before the camera because the container is given its index. A
// missing service only leaves out its own step, and without a camera nothing else is set up.
void cBrevoldTrack::initFreeCamera()
{
    freeCamera = createKernelObject<ICameraFree>(ClassID::CAMERA_FREE);
    if (!freeCamera) return;
    if (dependencyGraph) freeCamera->insert(dependencyGraph, 1);
    IInputComponent* component = freeCamera->getInputComponent();
    freeCameraInputComponentIndex = input && component ? input->registerInputComponent(component, 0) : NO_INPUT_INDEX;
    if (globalCameraContainer) globalCameraContainer->registerCamera(freeCamera, freeCameraInputComponentIndex, "freeCamera");
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER))
        freeCameraConfigResource = loader->load("ini\\camera_free.ini");
    if (freeCameraConfigResource) {
        // The resource is told which camera it works on before it loads.
        freeCameraConfigResource->setBase(freeCamera);
        freeCameraConfigResource->load();
    }
}

// Takes the camera out of the graph, the input and the container before releasing it, so that none
// of them keeps a pointer to a released object.
void cBrevoldTrack::killFreeCamera()
{
    if (freeCamera) {
        if (dependencyGraph) freeCamera->remove(dependencyGraph);
        if (IInputComponent* component = freeCamera->getInputComponent(); component && input)
            input->unregisterInputComponent(component, 0);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(freeCamera);
        releaseKernelObject(freeCamera);
        freeCamera = nullptr;
    }
    releaseKernelObject(freeCameraConfigResource);
    freeCameraConfigResource = nullptr;
    freeCameraInputComponentIndex = NO_INPUT_INDEX;
}

void cBrevoldTrack::initHotkeys()
{
    if (!input) return;
    // Missing options count as debug binds switched on.
    const bool debugBinds = !options || options->getDebugBindsEnabled();
    // Kept for killHotkeys, which may run when the options object is gone and must still know
    // which rows were registered.
    hotkeysDebugBound = debugBinds;
    for (const tGameHotkey& key : hotkeys)
        if (!key.debugBind || debugBinds)
            input->registerHotkey(0, key.callback, key.keyCode, key.modifiers, KEY_PRESSED,
                                  key.userData == GAME_USER_DATA ? this : nullptr);
    input->captureMouse();
}

void cBrevoldTrack::killHotkeys()
{
    if (!input) return;
    const bool debugBinds = options ? options->getDebugBindsEnabled() : hotkeysDebugBound;
    // Walks the same table with the same condition as initHotkeys, so a new row needs no change
    // here.
    for (const tGameHotkey& key : hotkeys)
        if (!key.debugBind || debugBinds) input->unregisterHotkey(0, key.keyCode, key.modifiers);
    // The curve editor's keys carry the game as their user data: they go with it.
    for (uint16_t code : {KEY_1, KEY_2, KEY_3}) input->unregisterHotkey(0, code, 0);
}

// Null both without a race and in a race that has no HUD, so callers have to check.
IScriptEnvironment* cBrevoldTrack::getHudEnvironment() const
{
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptComponent ? raceState() : nullptr;
    return race ? race->hudEnvironment : nullptr;
}

// Registers the cameras of the replay configuration, which stay the property of that resource. The
// player's car has to exist with its physics first, or the TV cameras get no target.
void cBrevoldTrack::initReplayCameras()
{
    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    replayConfigResource = loader ? dynamic_cast<cReplayConfigResource*>(loader->load("ini\\replay.ini")) : nullptr;
    if (!replayConfigResource) return;
    replayConfigResource->load();
    IObject* chassis = playerCarRecord && playerCarRecord->carPhysics ? playerCarRecord->carPhysics->getChassisObject()
                                                                       : nullptr;
    for (uint32_t i = 0; i < replayConfigResource->getNumCamera(); ++i) {
        ICamera* camera = replayConfigResource->getCamera(i);
        if (!camera) continue;
        IInputComponent* component = camera->getInputComponent();
        const uint8_t inputIndex = input && component ? input->registerInputComponent(component, 0) : NO_INPUT_INDEX;
        if (globalCameraContainer)
            globalCameraContainer->registerCamera(camera, inputIndex, replayConfigResource->getCameraName(i));
        // The class id is tested before the static cast, which does no check of its own.
        if (camera->classId == ClassID::CAMERA_TV && chassis) {
            static_cast<ICameraTV*>(camera)->setTarget(chassis);
            // Makes the camera depend on the chassis it is aimed at; killReplayCameras removes
            // this link by looking up the same chassis.
            if (dependencyGraph) dependencyGraph->addLink(chassis, camera, 1, 0);
        }
        if (dependencyGraph) camera->insert(dependencyGraph, 1);
    }
}

// Has to run while the player's car still has its physics, because the chassis is needed to remove
// the TV cameras' links.
void cBrevoldTrack::killReplayCameras()
{
    if (!replayConfigResource) return;
    IObject* chassis = playerCarRecord && playerCarRecord->carPhysics ? playerCarRecord->carPhysics->getChassisObject()
                                                                       : nullptr;
    for (uint32_t i = 0; i < replayConfigResource->getNumCamera(); ++i) {
        ICamera* camera = replayConfigResource->getCamera(i);
        if (!camera) continue;
        if (dependencyGraph) {
            if (camera->classId == ClassID::CAMERA_TV && chassis) dependencyGraph->removeLink(chassis, camera);
            camera->remove(dependencyGraph);
        }
        if (IInputComponent* component = camera->getInputComponent(); component && input)
            input->unregisterInputComponent(component, 0);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(camera);
    }
    // The cameras are not released one by one in the loop: they belong to the resource, which
    // therefore goes last, after each of them has been unregistered.
    releaseKernelObject(replayConfigResource);
    replayConfigResource = nullptr;
}

// Without a cursor object nothing else is fetched, so no material is held that would have to be
// given back.
void cBrevoldTrack::initCursor()
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (!cursor) return;
    cursorMaterial = materials ? materials->getMaterial("custom/cursor", LOD_KEY_DEFAULT) : nullptr;
    cursor->setMaterial(cursorMaterial);
    // A width of 1366 pixels draws the cursor at its own size.
    uint16_t width = screenWidth, height = screenHeight;
    // In fullscreen the desktop's size replaces the configured one, so the scale fits what is
    // really on the screen.
    if (windowGlobal && windowGlobal->isFullscreen()) windowGlobal->getDesktopSize(width, height);
    // A width of 1920 gives a scale of about 1.41, and 683 gives 0.5. The height plays no part.
    cursor->setScale(float(width) * CURSOR_SCALE_PER_PIXEL);
    // Missing options count as the cursor being wanted.
    if ((!options || options->getCursor()) && perspective) perspective->setCursor(cursor);
}

void cBrevoldTrack::killCursor()
{
    // The perspective lets go of the cursor first, since it would otherwise still hold it after
    // the release below.
    if (perspective) perspective->setCursor(nullptr);
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); materials && cursorMaterial)
        materials->releaseMaterial(cursorMaterial);
    cursorMaterial = nullptr;
    releaseKernelObject(cursor);
    cursor = nullptr;
}

// Creates one camera for each entry of the race configuration; with no configuration the count is
// 0. The list built here is what killAnimatedCameras works from.
void cBrevoldTrack::initAnimatedCameras()
{
    static const char* method = "cBrevoldTrack::initAnimatedCameras";
    const uint8_t n = raceConfig ? raceConfig->getNumAnimatedCamera() : 0;
    auto* replay = kernelService<IReplaySystem>(ClassID::REPLAY_SYSTEM);
    for (uint8_t i = 0; i < n; ++i) {
        auto* camera = createKernelObject<IAnimatedCamera>(ClassID::ANIMATED_CAMERA);
        // Cameras made before a failure are already in the list and are taken down with it in the
        // usual way.
        if (!KCHECK(MODULE_GAME, method, camera != NULL)) return;
        if (cAnimCurve* curve = camera->getAnimCurve()) {
            const char* file = raceConfig->getAnimatedCameraCurve(i);
            if (file) curve->load(file);
            // Its three rotation channels, not the quaternion ones.
            curve->setRotationMode(cAnimCurve::ROTATION_ANGLES);
        }
        IInputComponent* component = camera->getInputComponent();
        const uint8_t inputIndex = input && component ? input->registerInputComponent(component, 0) : NO_INPUT_INDEX;
        if (globalCameraContainer)
            globalCameraContainer->registerCamera(camera, inputIndex, raceConfig->getAnimatedCameraName(i));
        // With a replay system present the camera is attached to it and starts paused; without one
        // its paused state is left alone.
        if (replay) {
            replay->attach(camera);
            camera->setPaused(true);
        }
        if (dependencyGraph && timerNode) dependencyGraph->addLink(timerNode, camera, 1, 0);
        animatedCameras.push_back(camera);
    }
}

// Undoes the registrations camera by camera and releases each one only after graph, replay system,
// input and container have dropped it.
void cBrevoldTrack::killAnimatedCameras()
{
    auto* replay = kernelService<IReplaySystem>(ClassID::REPLAY_SYSTEM);
    for (IAnimatedCamera* camera : animatedCameras) {
        if (dependencyGraph) {
            if (timerNode) dependencyGraph->removeLink(timerNode, camera);
            camera->remove(dependencyGraph);
        }
        if (replay) replay->detach(camera);
        if (IInputComponent* component = camera->getInputComponent(); component && input)
            input->unregisterInputComponent(component, 0);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(camera);
        releaseKernelObject(camera);
    }
    // The released pointers must not stay in the list, or a second call would use them again.
    animatedCameras.clear();
}

namespace {

// The curve editor's keys stay registered after a race; without an editor they do nothing.
void curveEditorEdit(void* userData)
{
    if (auto* game = static_cast<cBrevoldTrack*>(userData)) game->curveEditorKey(1);
}
void curveEditorLook(void* userData)
{
    if (auto* game = static_cast<cBrevoldTrack*>(userData)) game->curveEditorKey(2);
}
void curveEditorBack(void* userData)
{
    if (auto* game = static_cast<cBrevoldTrack*>(userData)) game->curveEditorKey(3);
}

struct tCurveEditorKey {
    uint16_t keyCode;
    tHotkeyCallback callback;
};
// killHotkeys names these key codes itself, so a change here has to be repeated there.
const tCurveEditorKey curveEditorKeys[] = {
    {KEY_1, curveEditorEdit}, {KEY_2, curveEditorLook}, {KEY_3, curveEditorBack}};

} // namespace

// Sets up the curve editor together with the camera it moves. The free camera should exist by now,
// since it becomes the editor's view camera, and the cars too, since the links below go to their
// chassis.
void cBrevoldTrack::initAnimCurveEditor()
{
    static const char* method = "cBrevoldTrack::initAnimCurveEditor";
    animCurveEditor = createKernelObject<cAnimCurveEditor>(ClassID::ANIM_CURVE_EDITOR);
    animCurveEditorCamera = createKernelObject<IAnimatedCamera>(ClassID::ANIMATED_CAMERA);
    // Both objects are created before either is checked; the clean-up copes with one of them
    // missing, so a failure of either ends in the same call.
    if (!KCHECK(MODULE_GAME, method, animCurveEditor != NULL) ||
        !KCHECK(MODULE_GAME, method, animCurveEditorCamera != NULL)) {
        killAnimCurveEditor();
        return;
    }
    cAnimCurve* curve = animCurveEditorCamera->getAnimCurve();
    const char* toEdit = raceConfig ? raceConfig->getAnimatedCameraToEdit() : nullptr;
    // The configuration may spell out the word "NULL" for no curve, so that text is not taken for
    // a file name.
    if (curve && toEdit && std::strcmp(toEdit, "NULL") != 0) curve->load(toEdit);
    animCurveEditor->setAnimatedObject(animCurveEditorCamera);
    animCurveEditor->setCurve(curve);
    animCurveEditor->setViewCamera(freeCamera);
    IInputComponent* component = animCurveEditorCamera->getInputComponent();
    const uint8_t inputIndex = input && component ? input->registerInputComponent(component, 0) : NO_INPUT_INDEX;
    if (globalCameraContainer)
        globalCameraContainer->registerCamera(animCurveEditorCamera, inputIndex, "animCurveEditorCamera");
    if (dependencyGraph) {
        if (input) dependencyGraph->addLink(input, animCurveEditor, 1, 0);
        if (timerNode) dependencyGraph->addLink(timerNode, animCurveEditor, 1, 0);
        // Input and timer feed the editor, and the editor feeds its camera, so the camera comes
        // after the curve work in the graph.
        dependencyGraph->addLink(animCurveEditor, animCurveEditorCamera, 1, 0);
        for (tBrevoldTrackCarRecord* car : cars)
            if (IObject* chassis = car->carPhysics ? car->carPhysics->getChassisObject() : nullptr)
                dependencyGraph->addLink(chassis, animCurveEditorCamera, 1, 0);
    }
    if (input) {
        // The editor is an input component itself. Its index is kept so that curveEditorKey can
        // make it the active one.
        animCurveEditorInputComponentIndex = input->registerInputComponent(animCurveEditor, 0);
        for (const tCurveEditorKey& key : curveEditorKeys)
            input->registerHotkey(0, key.callback, key.keyCode, 0, KEY_PRESSED, this);
    }
}

// Also clears up after a setup that stopped halfway, so each object is tested on its own. The cars
// have to be there still, as their chassis are needed to remove the links.
void cBrevoldTrack::killAnimCurveEditor()
{
    if (animCurveEditorCamera) {
        if (dependencyGraph) {
            // This link needs both ends, which is why the camera is taken down while the editor
            // still exists.
            if (animCurveEditor) dependencyGraph->removeLink(animCurveEditor, animCurveEditorCamera);
            for (tBrevoldTrackCarRecord* car : cars)
                if (IObject* chassis = car->carPhysics ? car->carPhysics->getChassisObject() : nullptr)
                    dependencyGraph->removeLink(chassis, animCurveEditorCamera);
            animCurveEditorCamera->remove(dependencyGraph);
        }
        if (IInputComponent* component = animCurveEditorCamera->getInputComponent(); component && input)
            input->unregisterInputComponent(component, 0);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(animCurveEditorCamera);
        releaseKernelObject(animCurveEditorCamera);
        animCurveEditorCamera = nullptr;
    }
    if (animCurveEditor) {
        if (dependencyGraph) {
            if (input) dependencyGraph->removeLink(input, animCurveEditor);
            if (timerNode) dependencyGraph->removeLink(timerNode, animCurveEditor);
            animCurveEditor->remove(dependencyGraph);
        }
        if (input) input->unregisterInputComponent(animCurveEditor, 0);
        releaseKernelObject(animCurveEditor);
        animCurveEditor = nullptr;
    }
    animCurveEditorInputComponentIndex = NO_INPUT_INDEX;
}

// Key 1 goes over to editing, key 2 looks through the edited camera, and key 3 returns to the free
// camera. Once the editor is gone the keys have no effect.
void cBrevoldTrack::curveEditorKey(uint8_t key)
{
    if (!animCurveEditor || !input) return;
    if (key == 1) {
        // The mouse is let go and the cursor state set to 1 so that the pointer can be used for
        // editing; key 3 reverses both.
        input->releaseMouse();
        input->setActiveInputComponent(0, animCurveEditorInputComponentIndex);
        if (cursor) cursor->setCursorState(1);
    } else if (key == 2) {
        // Switches the container directly instead of recording a camera in the race state. The
        // active input component stays as it was.
        if (globalCameraContainer) globalCameraContainer->switchCamera(animCurveEditorCamera);
    } else if (key == 3) {
        if (globalCameraContainer && freeCamera) globalCameraContainer->switchCamera(freeCamera);
        input->captureMouse();
        // Input goes back to the free camera, through the index stored when that camera was set
        // up.
        input->setActiveInputComponent(0, freeCameraInputComponentIndex);
        if (cursor) cursor->setCursorState(0);
    }
}
