// The cars of a race: each one's model, physics car and chase cameras made by
// `createCar` and taken down by `destroyCar`, and the set-ups that decide
// which cars a race has and where they start.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/config/configloader.h"
#include "base/level/kmfcarloader.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/brevoldtrackfields.h"
#include "game/brevoldtrack/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/brevoldtrackloopscript.h"
#include "game/brevoldtrack/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "physics/physx/nphysics.h"
#include "platform/math/vectormath.h"

namespace {

constexpr uint16_t PHYSICS_KIND_AI_CAR = 3;
constexpr uint16_t PHYSICS_KIND_CAR = 2;
constexpr uint8_t NO_INPUT_COMPONENT = 255;
// Cars are dropped onto their start point from this height.
constexpr float START_DROP_HEIGHT = 1.0f;

// Matrix3 stores columns, while setStartPose takes rows, so this transposes the layout without
// changing the rotation. Row 0 gathers the x parts of the three columns, row 1 the y parts and row
// 2 the z parts; w is zero.
void toRows(const Matrix3& rotation, Vector4 rows[3])
{
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector4(rotation.col[0][r], rotation.col[1][r], rotation.col[2][r], 0.0f);
}

} // namespace

// Builds one car and appends its record to `cars`. The car is not put on the track here: the
// caller follows up with `placeCar`. The list size on entry serves as the car's number for camera
// names, collision group and race tables, so the order of calls matters. A null result leaves
// `cars` unchanged.
tBrevoldTrackCarRecord* cBrevoldTrack::createCar(const char* carName, const char* wheelName, bool isAi,
                                                 cDependencyGraph* graph, IInputComponent** outKeymap, bool isOnline,
                                                 ILevel* level, bool)
{
    static const char* method = "cBrevoldTrack::createCar";
    // Cleared before any early return, so the caller never reads a stale pointer after a failure.
    if (outKeymap) *outKeymap = nullptr;
    if (!KCHECK(MODULE_GAME, method, carLoader != NULL) || !KCHECK(MODULE_GAME, method, level != NULL)) return nullptr;
    const uint32_t n = uint32_t(cars.size());
    ICarPhysicsComponent* carPhysics = carLoader->loadCar(carName, wheelName, level);
    if (!carPhysics) {
        KLOG_ERR(MODULE_GAME, method, "Car <%s> with wheels <%s> could not be built", carName ? carName : "NULL",
                 wheelName ? wheelName : "NULL");
        return nullptr;
    }
    auto* record = new tBrevoldTrackCarRecord();
    record->carPhysics = carPhysics;
    IObject* chassis = carPhysics->getChassisObject();

    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    // Both cameras follow the same chassis and load the same settings file; an AI car's cameras
    // are set passive.
    for (uint32_t k = 0; k < 2; ++k) {
        auto* camera = new cBrevoldTrackFollowCamera();
        record->followCameras[k] = camera;
        camera->setPassive(isAi);
        camera->setObject(chassis);
        if (graph) camera->insert(graph, 1);
        if (loader) {
            record->followCameraConfigResources[k] = loader->load("ini\\camera_follow.ini");
            if (IConfigResource* resource = record->followCameraConfigResources[k]) {
                // The resource needs the camera as its base before load() runs, because the loaded
                // settings are meant for that camera. This also ties the resource to the camera's
                // lifetime, which `destroyCar` respects.
                resource->setBase(camera);
                resource->load();
            }
        }
        // AI and online names subtract one because the player's car is expected to be car 0. With
        // n = 1 the first AI camera is "Ai0_followCamera0"; with n = 2 and k = 1 an online car
        // gets "Multi_followCamera11".
        char name[64];
        if (isAi)
            std::snprintf(name, sizeof(name), "Ai%d_followCamera%u", int32_t(n) - 1, k);
        else if (isOnline)
            std::snprintf(name, sizeof(name), "Multi_followCamera%d%u", int32_t(n) - 1, k);
        else
            std::snprintf(name, sizeof(name), "Player_followCamera%u", k);
        if (globalCameraContainer) globalCameraContainer->registerCamera(camera, NO_INPUT_COMPONENT, name);
    }

    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    // The cast also yields null when there is no physics service at all. In either case the car is
    // still built and listed, but is not created in or added to the physics.
    if (auto* nPhysics = dynamic_cast<cNPhysics*>(physics)) {
        carPhysics->create(nPhysics, isAi ? PHYSICS_KIND_AI_CAR : PHYSICS_KIND_CAR);
        physics->addComponent(carPhysics);
    }
    if (graph) carPhysics->insert(graph, 1);

    // Each car collides in a group of its own; car 0 has bit 1.
    const uint32_t groupMask = n + 1 < 32 ? 1u << (n + 1) : 0u;
    carPhysics->setGroupsMask(groupMask, ~0u, ~0u, ~0u);

    // The race-wide tables hold five cars; a later car drives but is not listed.
    if (n < MAX_RACE_CARS) {
        if (globalLoopScriptStruct) globalLoopScriptStruct->carVisible[n] = 1;
    } else {
        KLOG_WRN(MODULE_GAME, method, "Car %u is past the race's %u table entries; it is not listed", n,
                 unsigned(MAX_RACE_CARS));
    }
    cars.push_back(record);
    return record;
}

// Undoes `createCar` in dependency order: users of an object let go of it before it is deleted.
// The record itself is deleted at the end, so the caller's pointer is dead afterwards.
void cBrevoldTrack::destroyCar(tBrevoldTrackCarRecord* record, ILevel* level)
{
    static const char* method = "cBrevoldTrack::destroyCar";
    if (!record) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT carData != NULL");
        return;
    }
    for (uint32_t k = 0; k < 2; ++k) {
        cBrevoldTrackFollowCamera* camera = record->followCameras[k];
        // Released before the camera is deleted, since the resource was given the camera as its
        // base.
        releaseKernelObject(record->followCameraConfigResources[k]);
        record->followCameraConfigResources[k] = nullptr;
        if (!camera) continue;
        // Removal uses the member graph, the same one `createPlayerCars` and `initAiCars` pass to
        // `createCar`. Both the graph and the camera container must drop the camera before the
        // delete below, or they would keep a dangling pointer.
        if (dependencyGraph) camera->remove(dependencyGraph);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(camera);
        delete camera;
        record->followCameras[k] = nullptr;
    }
    releaseKernelObject(record->carConfigResource);
    releaseKernelObject(record->effectConfigResource);
    releaseKernelObject(record->chassisMaterialConfigResource);

    if (ICarPhysicsComponent* carPhysics = record->carPhysics) {
        if (dependencyGraph) carPhysics->remove(dependencyGraph);
        if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(carPhysics);
        // The chassis and wheel objects are fetched while the physics component still exists;
        // after its release it can no longer be asked for them.
        IObject* chassis = carPhysics->getChassisObject();
        IObject* wheels[4];
        for (uint32_t w = 0; w < 4; ++w) wheels[w] = carPhysics->getWheelObject(w);
        // Detaches the component from the chassis first, so the chassis does not point at a
        // released object while its own instance is being released.
        if (chassis) chassis->setComponent(OBJECT_PHYSICS_COMPONENT, nullptr);
        releaseKernelObject(carPhysics);
        if (level) {
            for (IObject* wheel : wheels)
                if (wheel) level->releaseInstance(wheel);
            if (chassis) level->releaseInstance(chassis);
        }
    }
    if (playerCarRecord == record) playerCarRecord = nullptr;
    // A record that is not in the list is still deleted. Erasing keeps the order of the other cars
    // but moves the later ones down one index.
    auto at = std::find(cars.begin(), cars.end(), record);
    if (at != cars.end()) cars.erase(at);
    delete record;
}

// Looks up a named placement in the level and returns false if none is found. In a run-out race
// with n = 2 it tries "startpoint.ro.2" first, then "startpoint.2"; other race types go straight
// to the second name.
bool cBrevoldTrack::getStartPoint(uint8_t n, Vector4* position, Matrix3* rotation) const
{
    if (!globalLevel) return false;
    char name[32];
    // A run-out race starts from its own points where the level has them; a
    // point at the origin counts as missing.
    if (raceType == RACE_TYPE_RUN_OUT) {
        std::snprintf(name, sizeof(name), "startpoint.ro.%u", unsigned(n));
        if (globalLevel->getInstancePlacement(name, position, rotation) &&
            (position->x != 0.0f || position->y != 0.0f || position->z != 0.0f))
            return true;
    }
    std::snprintf(name, sizeof(name), "startpoint.%u", unsigned(n));
    return globalLevel->getInstancePlacement(name, position, rotation);
}

// Accepts a null record, which lets `initAiCars` and `initPlayerCarPosition` pass on the result of
// a failed `createCar` unchecked.
void cBrevoldTrack::placeCar(tBrevoldTrackCarRecord* record, uint8_t startPoint)
{
    static const char* method = "cBrevoldTrack::placeCar";
    if (!record || !record->carPhysics) return;
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 rotation = Matrix3::identity();
    // A missing start point falls back to the first, so a car never starts
    // from a pose nobody set.
    if (!getStartPoint(startPoint, &position, &rotation)) {
        KLOG_WRN(MODULE_GAME, method, "The level has no start point %u; the car starts from start point 0",
                 unsigned(startPoint));
        if (!getStartPoint(0, &position, &rotation)) KLOG_ERR(MODULE_GAME, method, "The level has no start point 0");
    }
    // Keeps the number that was asked for, even when the pose came from start point 0.
    record->startPoint = startPoint;
    Vector4 rows[3];
    toRows(rotation, rows);
    // Only the physics pose is raised: a point at y = 0.5 starts the car at y = 1.5. w is set to 1
    // again whatever the lookup left there.
    position.y += START_DROP_HEIGHT;
    position.w = 1.0f;
    record->carPhysics->setStartPose(position, rows);
}

// Must run before `initAiCars`, so that the player's car becomes car 0 and the AI camera names
// count from 0. The car gets its place later, in `initPlayerCarPosition`.
void cBrevoldTrack::createPlayerCars()
{
    if (!raceConfig) return;
    playerCarRecord = createCar(raceConfig->getPlayerCarName(), raceConfig->getPlayerWheelName(), false,
                                dependencyGraph, nullptr, false, globalLevel, true);
    if (playerCarRecord && globalLoopScriptStruct) globalLoopScriptStruct->playerCar = playerCarRecord->carPhysics;
}

void cBrevoldTrack::initAiCars()
{
    if (!raceConfig) return;
    for (uint8_t i = 0; i < raceConfig->getNumAiOpponent(); ++i) {
        tBrevoldTrackCarRecord* record =
            createCar(raceConfig->getAiOpponentCarName(i), raceConfig->getAiOpponentWheelName(i), true,
                      dependencyGraph, nullptr, false, globalLevel, false);
        // Opponent i starts from point i + 1, so three opponents use points 1 to 3 and the
        // player's default is point 4.
        placeCar(record, uint8_t(i + 1));
    }
}

// Picks the player's start point from up to three sources, each overriding the one before: the
// place behind the AI cars, the lobby's choice, then the race config in a network race. The result
// goes to the physics car, the car's script and the free camera.
void cBrevoldTrack::initPlayerCarPosition()
{
    static const char* method = "cBrevoldTrack::initPlayerCarPosition";
    if (!raceConfig) return;
    // The AI cars take the front places.
    int32_t s = raceConfig->getNumAiOpponent() + 1;
    if (menuEnvironment && getMenuInt("gameType") == 2) {
        const uint8_t user = lanUserId();
        if (user < 5) {
            char field[40];
            std::snprintf(field, sizeof(field), "lobbyPlayer%uStartpoint", unsigned(user));
            // A start point from the lobby is a peer's number: keep it to the level's point range.
            const int64_t lobbyPoint = int64_t(getMenuInt(field)) + 1;
            s = int32_t(lobbyPoint < 0 ? 0 : lobbyPoint > 255 ? 255 : lobbyPoint);
        }
    }
    if (networkRace) s = raceConfig->getPlayerStartPoint(0) & 0xFF;
    // This loop only logs the lobby's five start points; it does not affect `s`.
    for (uint8_t k = 0; k < 5; ++k) {
        char field[40];
        std::snprintf(field, sizeof(field), "lobbyPlayer%uStartpoint", unsigned(k));
        KLOG_DBG(MODULE_GAME, method, DBG_0, "%u: %d", unsigned(k), int(getMenuInt(field)));
    }
    placeCar(playerCarRecord, uint8_t(s));
    if (!playerCarRecord) return;
    IScriptEnvironment* car = playerCarRecord->carComponent ? playerCarRecord->carComponent->getEnvironment() : nullptr;
    brevoldfields::setInt(car, "startPointId", s);
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 rotation = Matrix3::identity();
    // The pose is looked up again because `placeCar` keeps its copy to itself and adds the drop
    // height. The camera and the script get the start point's own position, with the same fallback
    // to point 0.
    if (!getStartPoint(uint8_t(s), &position, &rotation) && !getStartPoint(0, &position, &rotation)) return;
    if (freeCamera) freeCamera->setPosition(&position);
    // The script's parameter is written as raw memory, so it must exist and hold at least three
    // 4-byte floats; w is not copied.
    if (void* at = car ? car->getParameter("worldPosition") : nullptr; at && car->getParameterSize("worldPosition") >= 12) {
        const float xyz[3] = {position.x, position.y, position.z};
        std::memcpy(at, xyz, sizeof(xyz));
    }
}
