// The cars of a race: each one's model, physics car and chase cameras made by
// `createCar` and taken down by `destroyCar`, and the set-ups that decide
// which cars a race has and where they start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/options.h"
#include "base/level/kmfcarloader.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/car/brevoldtrackaicontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscriptinputcomponent.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscontactmodify.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "physics/physx/nphysics.h"
#include "platform/math/vectormath.h"
#include "render/camera/cubemapcamera.h"
#include "script/scriptsystem.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

constexpr uint16_t PHYSICS_KIND_AI_CAR = 3;
constexpr uint16_t PHYSICS_KIND_CAR = 2;
// The contact modification's flags for a car: its contacts with other cars
// push at the height of its frame's origin (so a side hit does not roll it)
// and lose their vertical target (so no car climbs another); offline the
// player's car also pushes itself off the AI cars it touches.
constexpr uint32_t CONTACT_LIFT = 0x01;
constexpr uint32_t CONTACT_FLATTEN = 0x02;
constexpr uint32_t CONTACT_PUSH_SELF = 0x04;
// The chassis' spin, rad/s about any axis. The sample cars' quickest bends
// ask for 1.5 to 1.8 of yaw, so the cap holds them only at the limit.
constexpr float MAX_CHASSIS_SPIN = 1.8f;
constexpr float PLAYER_CHASSIS_SPIN = 7.0f;
constexpr uint8_t NO_INPUT_COMPONENT = 255;
constexpr const char* NITRO_FLAME_MODEL = "/cars/common/nitro.kmf";
// The "manycars" row from start point 0: it ends level with the grid, on the
// straight's outer half, where the player sees it from the start.
constexpr float MANY_CARS_ROW_OFFSET_X = 45.0f;
constexpr float MANY_CARS_ROW_OFFSET_Z = -14.0f;
// The physics groups' dominance table lets group 1 give way to no car of group 2.
constexpr uint8_t PLAYER_DOMINANCE = 1;
constexpr uint8_t OTHER_DOMINANCE = 2;
// Cars are dropped onto their start point from this height.
constexpr float START_DROP_HEIGHT = 1.0f;
// A network race's other pad buttons on the player's car (code, keymap
// entry): entry 12's pad button, nitro, and two for the reset.
constexpr std::pair<uint16_t, uint8_t> NETWORK_KEYMAP_ENTRIES[] = {{307, 12}, {405, 5}, {407, 4}, {406, 4}};

void toRows(const Matrix3& rotation, Vector4 rows[3])
{
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector4(rotation.col[0][r], rotation.col[1][r], rotation.col[2][r], 0.0f);
}

// Every render component of an object's tree, the object's own first.
template <typename tVisit>
void forEachRenderComponent(IObject* object, tVisit&& visit)
{
    if (!object) return;
    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        visit(object, render);
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)))
        for (uint16_t i = 0; i < tree->getNChild(); ++i) forEachRenderComponent(tree->getChild(i), visit);
}

// The car's nitro flames: level instances of the flame model on the chassis.
void createNitroFlames(tBrevoldTrackCarRecordData* car, IScriptEnvironment* carEnvironment, IObject* chassis,
                       uint32_t n, ILevel* level)
{
    if (!car->nitroFlameObjects || !chassis || !level) return;
    const uint32_t model = level->loadObject(NITRO_FLAME_MODEL);
    if (model == ILevel::NO_OBJECT) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrack::createCar", "No nitro flame model <%s>", NITRO_FLAME_MODEL);
        return;
    }
    for (int32_t l = 0; l < car->nNitroFlameObject; ++l) {
        char name[96];
        std::snprintf(name, sizeof(name), "%s car %u nitroObj %d", NITRO_FLAME_MODEL, n, int(l));
        // Dynamic, as the car it rides on.
        IObject* flame = level->createObjectInstance(model, name, true, chassis);
        car->nitroFlameObjects[l] = flame;
        if (!flame || !flame->getTransform()) continue;
        char key[32];
        float xyz[3];
        for (int32_t a = 0; a < 3; ++a) {
            std::snprintf(key, sizeof(key), "nitroFlame_%d_%c", int(l), "XYZ"[a]);
            xyz[a] = brevoldfields::getFloat(carEnvironment, key);
        }
        flame->getTransform()->setPosition(Vector4(xyz[0], xyz[1], xyz[2], 0.0f));
        // Unlit until the car fires its nitro.
        level->hideObject(flame, 1);
    }
}

// The pivot a drafting line hinges on: the middle of its geometry's front edge.
Vector3 draftingPivot(IGeometry* geometry)
{
    Vector4 lo, hi;
    geometry->getMinMax(&lo, &hi);
    return Vector3(hi.x, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
}

void collectDraftingLines(IObject* object, std::vector<IObject*>& found)
{
    if (!object) return;
    const char* name = object->getObjectName();
    if (name && std::strstr(name, "drafting_")) found.push_back(object);
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)))
        for (uint16_t i = 0; i < tree->getNChild(); ++i) collectDraftingLines(tree->getChild(i), found);
}

// The slipstream lines of the car's model, each hinged on its pivot and
// turned to trail behind; the control script stretches them while a car drafts.
void createDraftingLines(tBrevoldTrackCarRecordData* car, IObject* chassis, uint32_t n)
{
    std::vector<IObject*> found;
    auto* tree = chassis ? dynamic_cast<cObjectTreeComponent*>(chassis->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
    for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) collectDraftingLines(tree->getChild(i), found);
    const size_t count = found.size();
    car->drafingLines = new IObject*[count + 1]();
    car->draftingLineUvDatas = new cUvData*[count + 1]();
    car->draftingLinePivots = new float[count * 3 + 3]();
    for (size_t l = 0; l < count; ++l) {
        IObject* line = found[l];
        car->drafingLines[l] = line;
        car->draftingLineUvDatas[l] = new cUvData();
        auto* render = dynamic_cast<IRenderComponent*>(line->getComponent(OBJECT_RENDER_COMPONENT));
        if (render) render->setUvData(car->draftingLineUvDatas[l]);
        ILodData* lod = render ? render->getLodData() : nullptr;
        IGeometry* geometry = lod ? lod->getGeometry(-1.0f) : nullptr;
        const Vector3 pivot = geometry ? draftingPivot(geometry) : Vector3(0.0f, 0.0f, 0.0f);
        for (int a = 0; a < 3; ++a) car->draftingLinePivots[l * 3 + a] = pivot[a];
        // Turned half about the vertical through its pivot, the line trails
        // behind; narrowed to nothing until the car control script shows it,
        // so that a car no script drives (the menu's, free drive's row) has none.
        const Matrix3 turn = Matrix3::rotationY(float(M_PI));
        cBrevoldTrackCarControlScript::placeDraftingLine(line, pivot, Vector3(pivot.x, pivot.y, pivot.z),
                                                         Matrix3(turn.col[0], turn.col[1] * 0.0f, turn.col[2] * 0.0f));
    }
    KLOG_MSG(MODULE_GAME, "cBrevoldTrack::createCar", "Car %u has %u drafting lines", n, unsigned(count));
}

void destroyDraftingLines(tBrevoldTrackCarRecordData* car)
{
    if (!car) return;
    for (cUvData** uv = car->draftingLineUvDatas; uv && *uv; ++uv) delete *uv;
    delete[] car->draftingLineUvDatas;
    delete[] car->drafingLines;
    delete[] car->draftingLinePivots;
    car->draftingLineUvDatas = nullptr;
    car->drafingLines = nullptr;
    car->draftingLinePivots = nullptr;
}

void destroyNitroFlames(tBrevoldTrackCarRecordData* car, IObject* chassis, ILevel* level)
{
    if (!car || !car->nitroFlameObjects) return;
    auto* tree = chassis ? dynamic_cast<cObjectTreeComponent*>(chassis->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
    for (int32_t l = 0; l < car->nNitroFlameObject; ++l) {
        IObject*& flame = car->nitroFlameObjects[l];
        if (!flame) continue;
        // Out of the chassis first, so the chassis' own deletion does not reach it again.
        if (tree) tree->removeChild(flame);
        if (level) level->releaseInstance(flame);
        flame = nullptr;
    }
}

} // namespace

tBrevoldTrackCarRecord* cBrevoldTrack::createCar(const char* carName, const char* wheelName, bool isAi,
                                                 cDependencyGraph* graph, IInputComponent** outKeymap, bool isOnline,
                                                 ILevel* level, bool)
{
    static const char* method = "cBrevoldTrack::createCar";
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

    // The control script on the car's script component, and its AI driver.
    auto* controlResource = new cBrevoldTrackCarControlScriptResource();
    record->carControlResource = controlResource;
    cBrevoldTrackCarControlScript* controlScript = controlResource->getCarControlScript();
    // The factory row is the game's own; whatever else sits there is not taken for it.
    auto* component = dynamic_cast<cBrevoldTrackScriptComponent*>(getKernelObject(ClassID::CAR_SCRIPT_COMPONENT));
    if (!component) component = new cBrevoldTrackScriptComponent();
    record->carComponent = component;
    component->setName("carControlScriptComponent");
    component->setResource(controlResource);
    component->setCarPhysics(carPhysics);
    if (globalLoopScriptComponent) component->setLoopEnvironment(globalLoopScriptComponent->getEnvironment());
    if (loopScriptResource) controlScript->setLoopScript(loopScriptResource->getLoopScript());
    IScriptEnvironment* carEnvironment = component->getEnvironment();
    tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment);
    if (car) car->onlineCar = isOnline ? 1 : 0;
    cBrevoldTrackCarControlScriptInputComponent* keymap = controlScript->getKeymap();
    if (graph) graph->addLink(keymap, component, 1, 0);
    if (outKeymap) *outKeymap = keymap;
    if (globalBrevoldTrackProfile) {
        for (uint8_t id = 0; id < cBrevoldTrackCarControlScriptInputComponent::NUM_CONTROL_KEY; ++id)
            keymap->setKeymapCode(globalBrevoldTrackProfile->getControlKey(id), id);
        if (car) {
            car->joyAnalogAccelerate = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getControlKey(0));
            car->joyAnalogBrake = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getControlKey(1));
            car->joyAnalogSteering = KeyCode::isJoystickAxis(globalBrevoldTrackProfile->getControlKey(4));
            car->speedMatchKeyCode = globalBrevoldTrackProfile->getControlKey(9);
        }
    }
    auto* aiScript = new cBrevoldTrackAiControlScript();
    record->aiScript = aiScript;
    component->setAiScript(aiScript);

    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    for (uint32_t k = 0; k < 2; ++k) {
        auto* camera = new cBrevoldTrackFollowCamera();
        record->followCameras[k] = camera;
        camera->setPassive(isAi);
        camera->setObject(chassis);
        if (graph) camera->insert(graph, 1);
        if (loader) {
            record->followCameraConfigResources[k] = loader->load("ini\\camera_follow.ini");
            if (IConfigResource* resource = record->followCameraConfigResources[k]) {
                resource->setBase(camera);
                resource->load();
            }
        }
        char name[64];
        if (isAi)
            std::snprintf(name, sizeof(name), "Ai%d_followCamera%u", int32_t(n) - 1, k);
        else if (isOnline)
            std::snprintf(name, sizeof(name), "Multi_followCamera%d%u", int32_t(n) - 1, k);
        else
            std::snprintf(name, sizeof(name), "Player_followCamera%u", k);
        uint8_t inputIndex = NO_INPUT_COMPONENT;
        if (!isAi && !isOnline && input) {
            camera->setInputComponent(keymap);
            inputIndex = input->registerInputComponent(keymap, 0);
            if (n == 0 && inputIndex != NO_INPUT_COMPONENT) playerInputComponentIndex = inputIndex;
        }
        if (globalCameraContainer) globalCameraContainer->registerCamera(camera, inputIndex, name);
        if (car) car->followCameras[k] = camera;
    }
    if (car && globalLoopScriptStruct) car->loopScriptData = globalLoopScriptStruct;

    if (tBrevoldTrackAiRecordData* ai = cBrevoldTrackAiControlScriptNativeStruct::of(component->getAiEnvironment())) {
        ai->playerCarData = n > 0 && cars[0]->carComponent
                                ? cBrevoldTrackCarControlScriptNativeStruct::of(cars[0]->carComponent->getEnvironment())
                                : nullptr;
        ai->carData = car;
        ai->deathCornerOnMap = std::strstr(getLevelFileName(), "level_06") ? 1 : 0;
        if (globalLoopScriptStruct) ai->raceMode = globalLoopScriptStruct->raceMode;
    }

    // The car file fills the record by field name.
    const char* shortName = std::strlen(carName) > 4 ? carName + 4 : carName;
    char carFile[160] = {};
    if (loader && std::snprintf(carFile, sizeof(carFile), "ini\\cars\\%s.ini", shortName) < int(sizeof(carFile))) {
        record->carConfigResource = loader->load(carFile);
        if (IConfigResource* resource = record->carConfigResource) {
            resource->setBase(carEnvironment);
            char baseName[48];
            for (uint32_t k = 0; k < 2; ++k) {
                if (isOnline)
                    std::snprintf(baseName, sizeof(baseName), "Multi_followCamera%u", k);
                else if (isAi)
                    std::snprintf(baseName, sizeof(baseName), "Ai_followCamera%u", k);
                else
                    std::snprintf(baseName, sizeof(baseName), "%u-followCamera%u", n, k);
                resource->addBaseNamed(baseName, record->followCameras[k]);
            }
            resource->addBaseNamed("chasisObject", chassis);
            resource->addBaseNamed("cameraContainer", globalCameraContainer);
            resource->addBaseNamed("dependencyGraph", graph);
            resource->load();
        }
    }
    component->applyCarPhysicsParameters();
    if (car) {
        const int32_t nFlame = nitroFlameCount(car->nNitroFlameObject, carName);
        car->nNitroFlameObject = nFlame;
        car->nitroFlameObjects = nFlame > 0 ? new IObject*[size_t(nFlame)]() : nullptr;
        createNitroFlames(car, carEnvironment, chassis, n, level);
        createDraftingLines(car, chassis, n);
    }
    if (gps) gps->addCar(carEnvironment, component->getAiEnvironment());

    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    carPhysics->bindEnvironment(kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM), component);
    if (auto* nPhysics = dynamic_cast<cNPhysics*>(physics)) {
        carPhysics->create(nPhysics, isAi ? PHYSICS_KIND_AI_CAR : PHYSICS_KIND_CAR);
        physics->addComponent(carPhysics);
    }
    if (graph) {
        if (physics) graph->addLink(component, physics, 1, 0);
        carPhysics->insert(graph, 1);
        component->insert(graph, 1);
    }

    createCarEffects(record, n, isAi, isOnline, carFile, graph);

    // Each car collides in a group of its own; car 0 has bit 1.
    const uint32_t groupMask = n + 1 < 32 ? 1u << (n + 1) : 0u;
    carPhysics->setGroupsMask(groupMask, ~0u, ~0u, ~0u);
    if (car) {
        car->collisionGroupMask = groupMask;
        car->car = carPhysics;
    }
    setUpCarReflection(record, n, isAi, isOnline);

    // Offline the player's car is the dominant one in car against car contacts.
    uint32_t contactKind = CONTACT_LIFT | CONTACT_FLATTEN;
    if (!networkRace && !(menuEnvironment && getMenuInt("gameType") == 2)) {
        carPhysics->setDominanceGroup(n == 0 ? PLAYER_DOMINANCE : OTHER_DOMINANCE);
        if (n == 0) contactKind |= CONTACT_PUSH_SELF;
    }
    if (IPhysicsContactModify* modify = physics ? physics->getContactModify() : nullptr)
        modify->addPhysicsComponent(contactKind, carPhysics);
    // A human driver's car keeps the physics' own spin limit: the tutorial's
    // drifting lesson is passed by sliding round in tight loops, which the
    // cap cuts short against the barriers.
    const float spin = isAi ? MAX_CHASSIS_SPIN : PLAYER_CHASSIS_SPIN;
    carPhysics->setMaxAngularVelocity(spin);
    KLOG_MSG(MODULE_GAME, method, "Car %u: contact modification %u, chassis spin at most %.1f rad/s", unsigned(n),
             unsigned(contactKind), double(spin));

    // The race-wide tables hold five cars; a later car drives but is not listed.
    if (n < MAX_RACE_CARS) {
        if (globalLoopScriptStruct) {
            globalLoopScriptStruct->carVisible[n] = 1;
            globalLoopScriptStruct->carControlScriptNativeStructs[n] = car;
        }
    } else {
        KLOG_WRN(MODULE_GAME, method, "Car %u is past the race's %u table entries; it is not listed", n,
                 unsigned(MAX_RACE_CARS));
    }
    registerCarWithHud(record, n);
    cars.push_back(record);
    return record;
}

void cBrevoldTrack::setUpCarReflection(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, bool isOnline)
{
    // The reflection cube rides on a player's own car, which must not see itself
    // in its paint: the car leaves the cube's targets (and the first player's
    // inner parts, which only the cockpit view shows, leave the shadows).
    if (isAi || isOnline || !options || options->getRealReflection() == 0 || !record->carPhysics) return;
    auto* cube = dynamic_cast<cCubemapCamera*>(n < 2 ? cubeCamera : splitScreenCubeCamera);
    if (!cube) return;
    IObject* chassis = record->carPhysics->getChassisObject();
    if (!chassis) return;
    IRenderTarget* own = n < 2 ? cubeRenderTarget : splitScreenCubeRenderTarget;
    IRenderTarget* other = n < 2 ? splitScreenCubeRenderTarget : cubeRenderTarget;
    // No graph edge from the chassis: the cube draws on the race's own link from
    // the physics, which the menu switches off; an edge would keep it drawing.
    cube->setObject(chassis);
    record->reflectionCamera = cube;
    auto leave = [&](IObject* part, IRenderComponent* render) {
        for (IRenderTarget* target : {own, other})
            if (target) target->removeRenderComponent(render);
        const char* name = part->getObjectName();
        if (n >= 2 || !name || !std::strstr(name, "_inner")) return;
        for (IRenderTarget* shadow : shadowRenderTargets)
            if (shadow) shadow->removeRenderComponent(render);
        for (IRenderTarget* shadow : splitScreenShadowRenderTargets)
            if (shadow) shadow->removeRenderComponent(render);
    };
    forEachRenderComponent(chassis, leave);
    for (uint32_t w = 0; w < 4; ++w) forEachRenderComponent(record->carPhysics->getWheelObject(w), leave);
    KLOG_MSG(MODULE_GAME, "cBrevoldTrack::createCar", "Car %u carries the reflection cube", n);
}

void cBrevoldTrack::destroyCar(tBrevoldTrackCarRecord* record, ILevel* level)
{
    static const char* method = "cBrevoldTrack::destroyCar";
    if (!record) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT carData != NULL");
        return;
    }
    for (uint32_t k = 0; k < 2; ++k) {
        cBrevoldTrackFollowCamera* camera = record->followCameras[k];
        releaseKernelObject(record->followCameraConfigResources[k]);
        record->followCameraConfigResources[k] = nullptr;
        if (!camera) continue;
        if (auto* input = kernelService<IInput>(ClassID::INPUT); input && camera->getInputComponent())
            input->unregisterInputComponent(camera->getInputComponent(), 0);
        if (dependencyGraph) camera->remove(dependencyGraph);
        if (globalCameraContainer) globalCameraContainer->unregisterCamera(camera);
        delete camera;
        record->followCameras[k] = nullptr;
    }
    if (record->carComponent && record->carPhysics)
        destroyNitroFlames(cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment()),
                           record->carPhysics->getChassisObject(), level);
    if (record->carComponent)
        destroyDraftingLines(cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment()));
    destroyCarEffects(record);
    unregisterCarFromHud(record);
    if (cBrevoldTrackScriptComponent* component = record->carComponent) {
        if (dependencyGraph) {
            if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) dependencyGraph->removeLink(component, physics);
            component->remove(dependencyGraph);
            if (record->carControlResource)
                dependencyGraph->removeLink(record->carControlResource->getCarControlScript()->getKeymap(), component);
        }
        // The physics car is released further down without another step.
        releaseKernelObject(component);
        record->carComponent = nullptr;
    }
    delete record->carControlResource;
    record->carControlResource = nullptr;
    delete record->aiScript;
    record->aiScript = nullptr;
    releaseKernelObject(record->carConfigResource);
    releaseKernelObject(record->effectConfigResource);
    releaseKernelObject(record->chassisMaterialConfigResource);

    if (ICarPhysicsComponent* carPhysics = record->carPhysics) {
        // The reflection cube stops following a car that goes.
        if (ICamera* cube = record->reflectionCamera) {
            if (auto* cubemap = dynamic_cast<cCubemapCamera*>(cube)) cubemap->setObject(nullptr);
            record->reflectionCamera = nullptr;
        }
        if (dependencyGraph) carPhysics->remove(dependencyGraph);
        if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(carPhysics);
        IObject* chassis = carPhysics->getChassisObject();
        IObject* wheels[4];
        for (uint32_t w = 0; w < 4; ++w) wheels[w] = carPhysics->getWheelObject(w);
        if (chassis) chassis->setComponent(OBJECT_PHYSICS_COMPONENT, nullptr);
        releaseKernelObject(carPhysics);
        if (level) {
            for (IObject* wheel : wheels)
                if (wheel) level->releaseInstance(wheel);
            if (chassis) level->releaseInstance(chassis);
        }
    }
    if (playerCarRecord == record) playerCarRecord = nullptr;
    auto at = std::find(cars.begin(), cars.end(), record);
    if (at != cars.end()) cars.erase(at);
    delete record;
}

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
    record->startPoint = startPoint;
    // Standing on its start point the car needs no reset onto the route.
    if (record->carComponent)
        if (tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment())) {
            car->resetCar = 0;
            car->startPointId = startPoint;
            car->worldPosition[0] = position.x;
            car->worldPosition[1] = position.y;
            car->worldPosition[2] = position.z;
        }
    Vector4 rows[3];
    toRows(rotation, rows);
    position.y += START_DROP_HEIGHT;
    position.w = 1.0f;
    record->carPhysics->setStartPose(position, rows);
}

int32_t cBrevoldTrack::nitroFlameCount(int32_t asked, const char* carName)
{
    // The record holds four flame positions: a car file asking for more gets four.
    constexpr int32_t most = cBrevoldTrackCarControlScript::MAX_NITRO_FLAMES;
    if (asked >= 0 && asked <= most) return asked;
    const int32_t used = asked < 0 ? 0 : most;
    KLOG_ERR(MODULE_GAME, "cBrevoldTrack::createCar", "Car <%s> asks for %d nitro flames; %d are used",
             carName ? carName : "NULL", int(asked), int(used));
    return used;
}

float cBrevoldTrack::freePlayExtraDistance(const char* carName, int32_t difficulty, float unchanged)
{
    static const float PER_DIFFICULTY[] = {1.0f, 20.0f, 45.0f};
    if (difficulty < 0 || difficulty > 2) return unchanged;
    int32_t c = int32_t(NUM_MENU_CARS);
    for (int32_t k = 0; carName && k < int32_t(NUM_MENU_CARS); ++k)
        if (std::strcmp(carName, getMenuCarName(k)) == 0) {
            c = k;
            break;
        }
    return float(c + 1) * PER_DIFFICULTY[difficulty];
}

uint32_t cBrevoldTrack::aiTargetCarID(uint8_t aiIndex, uint8_t nLobbyPlayer, uint8_t nAiOpponent)
{
    // Only the human players of a lobby are targets; with none there is nobody but the host.
    if (nLobbyPlayer <= nAiOpponent) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrack::aiTargetCarID", "%u lobby players with %u AI cars: AI car %u targets car 0",
                 unsigned(nLobbyPlayer), unsigned(nAiOpponent), unsigned(aiIndex));
        return 0;
    }
    uint32_t t = aiIndex % uint32_t(nLobbyPlayer - nAiOpponent);
    return t != 0 ? t + nAiOpponent : 0;
}

bool cBrevoldTrack::readPlayerAiControl(const char* raceIniName)
{
    if (!raceIniName || !*raceIniName) return false;
    cConfigReader* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) return false;
    reader->load(raceIniName, false);
    const bool on = reader->getInt("playerAiControl", 0) != 0;
    releaseKernelObject(reader);
    return on;
}

void cBrevoldTrack::createPlayerCars()
{
    if (!raceConfig) return;
    // A race started from the menu drives the car chosen there.
    char menuCar[32], menuWheel[32], menuPaint[32];
    const bool fromMenu = menuPlayerCar(menuCar, menuWheel, menuPaint, sizeof(menuCar));
    const char* carName = fromMenu ? menuCar : raceConfig->getPlayerCarName();
    const char* wheelName = fromMenu ? menuWheel : raceConfig->getPlayerWheelName();
    const char* material = fromMenu ? menuPaint : raceConfig->getPlayerCarMaterial();
    IInputComponent* keymap = nullptr;
    withCarPaint(carName, material, [&] {
        playerCarRecord = createCar(carName, wheelName, false, dependencyGraph, &keymap, false, globalLevel, true);
    });
    if (!playerCarRecord) return;
    // A network race's pads reach the player's car by their other buttons too.
    if (networkRace)
        if (auto* entries = dynamic_cast<cBrevoldTrackCarControlScriptInputComponent*>(keymap))
            for (const auto& [code, entry] : NETWORK_KEYMAP_ENTRIES) entries->addKeymapEntry(code, entry);
    registerCarWithTransmitter(playerCarRecord, lanUserId());
    setUpPlayerCarEffects(playerCarRecord);
    tBrevoldTrackCarRecordData* car =
        playerCarRecord->carComponent ? cBrevoldTrackCarControlScriptNativeStruct::of(playerCarRecord->carComponent->getEnvironment())
                                      : nullptr;
    if (car) {
        car->configurationID = material && std::strcmp(material, "NULL") != 0 ? int32_t(std::atoi(material)) - 1 : -1;
        // A race without a driver at the keys (demo and test races) hands the player's car to the AI.
        if (readPlayerAiControl(raceIniName)) car->aiControl = 1;
    }
    if (globalLoopScriptStruct) {
        globalLoopScriptStruct->playerCar = playerCarRecord->carPhysics;
        globalLoopScriptStruct->playerInputComponentIndex = playerInputComponentIndex;
    }
}

void cBrevoldTrack::initAiCars()
{
    if (!raceConfig) return;
    for (uint8_t i = 0; i < raceConfig->getNumAiOpponent(); ++i) {
        tBrevoldTrackCarRecord* record = nullptr;
        withCarPaint(raceConfig->getAiOpponentCarName(i), raceConfig->getAiOpponentCarMaterial(i), [&] {
            record = createCar(raceConfig->getAiOpponentCarName(i), raceConfig->getAiOpponentWheelName(i), true,
                               dependencyGraph, nullptr, false, globalLevel, false);
        });
        if (!record) continue;
        IScriptEnvironment* environment = record->carComponent ? record->carComponent->getEnvironment() : nullptr;
        if (tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment)) {
            car->aiControl = 1;
            car->targetCarID = 0;
            if (isLobbyLanRace()) {
                // The lobby's AI cars share out its human players as their targets.
                const int32_t players = std::clamp(getMenuInt("nLobbyPlayer"), 0, 255);
                car->targetCarID = aiTargetCarID(i, uint8_t(players), raceConfig->getNumAiOpponent());
                KLOG_DBG(MODULE_GAME, "cBrevoldTrack::initAiCars", DBG_0, "%d--%d", int(i), int(car->targetCarID));
            } else if (!networkRace && menuEnvironment && getMenuInt("gameType") == GAME_TYPE_FREE_PLAY) {
                car->maxAdditionalDistance =
                    freePlayExtraDistance(raceConfig->getAiOpponentCarName(i), getMenuInt("freePlayAiDifficulty"),
                                          car->maxAdditionalDistance);
                KLOG_TRG(MODULE_GAME, "cBrevoldTrack::initAiCars", "AI car %u pulls ahead %.0f m at most", unsigned(i),
                         double(car->maxAdditionalDistance));
            }
        }
        if (tBrevoldTrackAiRecordData* ai = cBrevoldTrackAiControlScriptNativeStruct::of(record->carComponent->getAiEnvironment()))
            ai->raceMode = raceType;
        if (raceConfigResource && environment) {
            char name[40];
            std::snprintf(name, sizeof(name), "aiCar%uScriptEnvironment", unsigned(i));
            raceConfigResource->addBaseNamed(name, environment);
        }
        placeAiCarForLan(record, i);
    }
    // The behaviour values of the race go into the AI cars now that they exist.
    if (raceConfigResource && raceConfig->getNumAiOpponent() > 0) raceConfigResource->load();
}

void cBrevoldTrack::createManyCars()
{
    static const char* method = "cBrevoldTrack::createManyCars";
    Vector4 s(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 start = Matrix3::identity();
    if (!getStartPoint(0, &s, &start)) KLOG_WRN(MODULE_GAME, method, "The level has no start point 0");
    // The cars stand side on, so that 3 m between them leaves room.
    s.x += MANY_CARS_ROW_OFFSET_X;
    s.z += MANY_CARS_ROW_OFFSET_Z;
    const Matrix3 quarterTurn = Matrix3::rotationY(float(M_PI) * 0.5f);
    Vector4 rows[3];
    toRows(start * quarterTurn, rows);
    uint32_t made = 0;
    // The race order ranks the cars that race, five at most; the row only stands.
    cBrevoldTrackGPS* const raceOrder = gps;
    gps = nullptr;
    for (uint32_t c = 0; c < NUM_MENU_CARS; ++c) {
        const char* carName = getMenuCarName(int32_t(c));
        char wheelName[64], paint[8];
        std::snprintf(wheelName, sizeof(wheelName), "%s_wheel", carName);
        std::snprintf(paint, sizeof(paint), "%02d", 1);
        tBrevoldTrackCarRecord* record = nullptr;
        withCarPaint(carName, paint, [&] {
            record = createCar(carName, wheelName, false, dependencyGraph, nullptr, false, globalLevel, false);
        });
        if (record) {
            if (tBrevoldTrackCarRecordData* car = record->carComponent ? cBrevoldTrackCarControlScriptNativeStruct::of(
                                                                             record->carComponent->getEnvironment())
                                                                       : nullptr)
                car->haveControl = 0;
            if (record->carPhysics) record->carPhysics->setStartPose(s + Vector4(0.0f, 1.0f, 0.0f, 0.0f), rows);
            ++made;
        }
        s.x -= 3.0f;
    }
    gps = raceOrder;
    KLOG_MSG(MODULE_GAME, method, "Many cars: %u extra cars in a row", unsigned(made));
}

void cBrevoldTrack::setCarDominanceGroups()
{
    // A LAN or network race leaves every car its equal say: each machine drives its own.
    if (networkRace || (menuEnvironment && getMenuInt("gameType") == 2)) return;
    for (size_t i = 0; i < cars.size(); ++i)
        if (cars[i]->carPhysics) cars[i]->carPhysics->setDominanceGroup(i == 0 ? PLAYER_DOMINANCE : OTHER_DOMINANCE);
    KLOG_MSG(MODULE_GAME, "cBrevoldTrack::setCarDominanceGroups",
             "Dominance groups: the player's car %u, %u other cars %u", unsigned(PLAYER_DOMINANCE),
             unsigned(cars.empty() ? 0 : cars.size() - 1), unsigned(OTHER_DOMINANCE));
}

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
    if (!getStartPoint(uint8_t(s), &position, &rotation) && !getStartPoint(0, &position, &rotation)) return;
    if (freeCamera) freeCamera->setPosition(&position);
    if (auto* at = optionalField<float[3]>(car, "worldPosition")) {
        const float xyz[3] = {position.x, position.y, position.z};
        std::memcpy(*at, xyz, sizeof(xyz));
    }
}
