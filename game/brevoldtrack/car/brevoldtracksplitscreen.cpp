// Two players on one screen: the second player's car, driven by the
// profile's second key set, its start beside the first, the one input
// component both keymaps share (a scope has one active component) and the
// two halves of the picture, each looking through its player's chase camera.
#include <cstdio>
#include <cstring>

#include "base/config/options.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/car/brevoldtracksplitscreencarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"
#include "render/camera/suncameracascaded.h"

namespace {

// No key of the input service sends scan code 0.
constexpr uint16_t NO_KEY = 0;

// A null pointer, an empty string and the literal text "NULL" all count as no name, so a race
// setting holding any of them is treated as absent.
bool named(const char* name)
{
    return name && *name && std::strcmp(name, "NULL") != 0;
}

// Follows the chain from the car record to its control resource, its script and the script's
// keymap, and gives null as soon as one link is missing. Callers therefore need a single test, and
// a null record is allowed.
cBrevoldTrackCarControlScriptInputComponent* keymapOf(const tBrevoldTrackCarRecord* record)
{
    cBrevoldTrackCarControlScriptResource* resource = record ? record->carControlResource : nullptr;
    cBrevoldTrackCarControlScript* script = resource ? resource->getCarControlScript() : nullptr;
    return script ? script->getKeymap() : nullptr;
}

} // namespace

// Builds the second car at most once: without a race configuration, or with the record already
// set, it returns at once. The record it sets is what initSplitScreenPlayerTwoPosition(),
// initSplitScreenInput() and killSplitScreen() work from, so this has to run before them. The
// first player's car should exist by then too, or the first half of the screen gets no camera
// here.
void cBrevoldTrack::createSplitScreenPlayerCar()
{
    static const char* method = "cBrevoldTrack::createSplitScreenPlayerCar";
    if (!raceConfig || splitScreenPlayerTwoCarRecord) return;
    char menuCar[32], menuWheel[32], menuPaint[32];
    // The three names come from one source together, either all from the menu or all from the
    // race. In the menu case they point into the local buffers above and are valid only until this
    // method returns.
    const bool fromMenu = menuPlayerCar(menuCar, menuWheel, menuPaint, sizeof(menuCar));
    const char* carName = fromMenu ? menuCar : raceConfig->getSplitScreenPlayerTwoCarName();
    const char* wheelName = fromMenu ? menuWheel : raceConfig->getSplitScreenPlayerTwoWheelName();
    const char* material = fromMenu ? menuPaint : raceConfig->getSplitScreenPlayerTwoCarMaterial();
    // All three names are required. Returning here leaves the second car's record null, and the
    // position and input set-up then do nothing, so the race goes on with one player.
    if (!named(carName) || !named(wheelName) || !named(material)) {
        KLOG_ERR(MODULE_GAME, method,
                 "The race <%s> names no car for the second player (splitScreenPlayerTwoCarName, "
                 "splitScreenPlayerTwoWheelName, splitScreenPlayerTwoCarMaterial): the race has one player",
                 raceIniName);
        return;
    }
    // The lambda has to have run by the time withCarPaint() returns, because the record it assigns
    // is read straight afterwards.
    withCarPaint(carName, material, [&] {
        splitScreenPlayerTwoCarRecord =
            createCar(carName, wheelName, false, dependencyGraph, nullptr, false, globalLevel, true);
    });
    tBrevoldTrackCarRecord* two = splitScreenPlayerTwoCarRecord;
    if (!two) return;
    // The car builder gave it the first player's keys; the second player drives with the other set.
    cBrevoldTrackCarControlScriptInputComponent* keymap = keymapOf(two);
    tBrevoldTrackCarRecordData* car =
        two->carComponent ? cBrevoldTrackCarControlScriptNativeStruct::of(two->carComponent->getEnvironment())
                          : nullptr;
    if (keymap && globalBrevoldTrackProfile) {
        // A pad's axis codes go to the axis entries and leave the key entries
        // as they were: those let go of the first player's keys first.
        for (uint8_t id = 0; id < cBrevoldTrackCarControlScriptInputComponent::NUM_CONTROL_KEY; ++id)
            keymap->setKeymapCode(NO_KEY, id);
        for (uint8_t id = 0; id < cBrevoldTrackCarControlScriptInputComponent::NUM_CONTROL_KEY; ++id)
            keymap->setKeymapCode(globalBrevoldTrackProfile->getSecondControlKey(id), id);
        // These values sit in the car's own record, apart from the keymap, and must agree with the
        // codes just set. They are worked out again from the second key set: ids 0, 1 and 4 decide
        // whether accelerating, braking and steering come from a joystick axis, and id 9 gives the
        // speed match key.
        if (car) {
            car->joyAnalogAccelerate = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getSecondControlKey(0));
            car->joyAnalogBrake = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getSecondControlKey(1));
            car->joyAnalogSteering = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getSecondControlKey(4));
            car->speedMatchKeyCode = globalBrevoldTrackProfile->getSecondControlKey(9);
        }
    }
    setUpPlayerCarEffects(two);
    ICamera* twoCamera = two->followCameras[0];
    // The sun's cascades follow the second player's chase camera while the split screen lasts;
    // killSplitScreen() points them back at the free camera.
    if (auto* sun = dynamic_cast<cCameraSunCascaded_v2*>(splitScreenSunCamera); sun && twoCamera)
        sun->setMainCamera(twoCamera);
    // Each half of the screen draws what its player's chase camera sees.
    ICamera* oneCamera = playerCarRecord ? playerCarRecord->followCameras[0] : nullptr;
    // killSplitScreen() pairs cars and targets in the same way to undo these links, so a change to
    // the pairing here has to be made there as well.
    const struct {
        ICamera* camera;
        IRenderTarget* target;
    } halves[2] = {{oneCamera, splitScreenPlayerOneMainRenderTarget},
                   {twoCamera, splitScreenPlayerTwoMainRenderTarget}};
    for (const auto& half : halves) {
        // A missing camera or target skips that half only; the other half is still set up.
        if (!half.camera || !half.target) continue;
        if (spacePartitionManager) spacePartitionManager->addCamera(half.camera, half.target);
        half.target->setCamera(half.camera);
    }
    KLOG_MSG(MODULE_GAME, method, "Second player in <%s> on the second key set", carName);
}

// Without a lobby the start number is the count of AI opponents plus 2, so 3 opponents put the
// second player on start 5. In a network race or game type 2 the number chosen in the lobby
// replaces it.
void cBrevoldTrack::initSplitScreenPlayerTwoPosition()
{
    if (!raceConfig || !splitScreenPlayerTwoCarRecord) return;
    int32_t s = raceConfig->getNumAiOpponent() + 2;
    if (menuEnvironment && (getMenuInt("gameType") == 2 || networkRace)) {
        const uint8_t user = lanUserId();
        // A user id of 5 or more has no lobby field here, so the number worked out above stays.
        if (user < 5) {
            char field[40];
            std::snprintf(field, sizeof(field), "lobbyPlayer%uStartpoint", unsigned(user));
            // The addition is done in 64 bits so that the largest 32-bit value cannot overflow,
            // and the result is held to 0..255 because placeCar() is given 8 bits. A field of 2
            // gives start 3, -1 gives 0 and 300 gives 255.
            const int64_t lobbyPoint = int64_t(getMenuInt(field)) + 1;
            s = int32_t(lobbyPoint < 0 ? 0 : lobbyPoint > 255 ? 255 : lobbyPoint);
        }
    }
    placeCar(splitScreenPlayerTwoCarRecord, uint8_t(s));
}

// Needs both cars, since it merges their keymaps, and does its work only once until
// killSplitScreen() clears the component.
void cBrevoldTrack::initSplitScreenInput()
{
    static const char* method = "cBrevoldTrack::initSplitScreenInput";
    cBrevoldTrackCarControlScriptInputComponent* first = keymapOf(playerCarRecord);
    cBrevoldTrackCarControlScriptInputComponent* second = keymapOf(splitScreenPlayerTwoCarRecord);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // A keymap for the first player also proves that playerCarRecord is not null, which the camera
    // loop below relies on.
    if (!first || !second || !input || splitScreenInputComponent) return;
    splitScreenInputComponent = new cBrevoldTrackSplitScreenCarControlScriptInputComponent();
    splitScreenInputComponentIndex = input->registerInputComponent(splitScreenInputComponent, 0);
    // The second player's keymap is the first argument. Swapping the two would put the second
    // car's entries at the front of the list.
    splitScreenInputComponent->mergeKeymaps(second, first, nullptr);
    if (dependencyGraph) splitScreenInputComponent->insert(dependencyGraph, 1);
    if (globalLoopScriptStruct) globalLoopScriptStruct->splitScreenInputComponentIndex = splitScreenInputComponentIndex;
    if (globalCameraContainer) {
        globalCameraContainer->setDefaultInputIndex(splitScreenInputComponentIndex);
        // The first player's chase cameras hand the keys to both players.
        for (ICamera* camera : playerCarRecord->followCameras)
            if (camera) globalCameraContainer->registerCamera(camera, splitScreenInputComponentIndex, nullptr);
    }
    KLOG_MSG(MODULE_GAME, method, "Both players' keys on input component %u: %u and %u entries",
             unsigned(splitScreenInputComponentIndex), unsigned(splitScreenInputComponent->getNFirst()),
             unsigned(splitScreenInputComponent->getNSecond()));
}

// Undoes the input and camera set-up and forgets the second car without destroying it. It must run
// while both car records are still valid, because the chase cameras are reached through them.
void cBrevoldTrack::killSplitScreen()
{
    if (splitScreenInputComponent) {
        // The input service and the dependency graph let go of the component before it is deleted,
        // so that neither is left with a pointer to freed memory.
        if (auto* input = kernelService<IInput>(ClassID::INPUT))
            input->unregisterInputComponent(splitScreenInputComponent, 0);
        if (dependencyGraph) splitScreenInputComponent->remove(dependencyGraph);
        delete splitScreenInputComponent;
        splitScreenInputComponent = nullptr;
    }
    splitScreenInputComponentIndex = 255;
    // The halves let go of the chase cameras before the cars take them away.
    const struct {
        tBrevoldTrackCarRecord* car;
        IRenderTarget* target;
    } halves[2] = {{playerCarRecord, splitScreenPlayerOneMainRenderTarget},
                   {splitScreenPlayerTwoCarRecord, splitScreenPlayerTwoMainRenderTarget}};
    for (const auto& half : halves) {
        // Without a second car the halves were never given their cameras, so there is nothing to
        // detach.
        if (!half.target || !splitScreenPlayerTwoCarRecord) continue;
        ICamera* camera = half.car ? half.car->followCameras[0] : nullptr;
        if (spacePartitionManager && camera) spacePartitionManager->removeCamera(camera, half.target);
        half.target->setCamera(nullptr);
    }
    if (auto* sun = dynamic_cast<cCameraSunCascaded_v2*>(splitScreenSunCamera)) sun->setMainCamera(freeCamera);
    splitScreenPlayerTwoCarRecord = nullptr;
}
