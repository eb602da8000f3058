/*
 * Sets up, runs down and releases a driving scene: cameras, render targets, glow passes, one level
 * with one car, lights, physics, input and sound. init does nearly all its work through the set-up
 * ledger, which records how to take each step back and undoes the last step first, so the order of
 * steps in init is also the order of release. The car, its level and the cameras that hold the
 * chassis are released by functions recorded in that ledger. shutdown first detaches what still
 * points at the car or the sound, then has the ledger undo the rest.
 */
#include "game/ardentia2/ardentia2.h"

#include <cmath>
#include <cstdio>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/level/kmfcarloader.h"
#include "base/object/objectholders.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/polygonemitter.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "game/ardentia2/carcontrolscript.h"
#include "game/ardentia2/carcontrolscriptcomponent.h"
#include "game/common/glowposteffect.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itimer.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/nphysics.h"
#include "platform/os/paths.h"
#include "render/camera/wheelcamera.h"
#include "render/rendercomponent.h"
#include "sound/isoundinstance.h"

namespace {

// Also labels the log lines of the helpers below that init calls.
const char* const METHOD = "cArdentia2::init";

constexpr uint16_t MAIN_WIDTH = 1360, MAIN_HEIGHT = 768;
constexpr uint16_t GLOW_SIZE = 512;
constexpr uint16_t PHYSICS_KIND_CAR = 2;
// Stands for no input component: init never activates this index, and passes it on when it
// registers cameras that bring no input of their own.
constexpr uint8_t NO_INPUT = 255;
// The car is dropped onto its start point from this height.
constexpr float START_DROP_HEIGHT = 1.0f;

// Null for a null object, for an object without a light component and for a component of another
// type, so callers can chain it without checks.
ILightComponent* lightOf(IObject* object)
{
    return object ? dynamic_cast<ILightComponent*>(object->getComponent(OBJECT_LIGHT_COMPONENT)) : nullptr;
}

// Follows the same null rules as lightOf.
cSpacePartitionComponent* spaceOf(IObject* object)
{
    return object ? dynamic_cast<cSpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                  : nullptr;
}

// Tests by opening for reading, so a file that exists but cannot be read counts as missing. The
// name goes through resolvePath first, which is why callers pass game paths.
bool fileExists(const char* name)
{
    FILE* file = std::fopen(platform::resolvePath(name).c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

// Row r collects element r of each of the three columns, with w set to 0. For columns (0, 0, -1),
// (0, 1, 0), (1, 0, 0) the first row is (0, 0, 1) and the last is (-1, 0, 0).
void toRows(const Matrix3& rotation, Vector4 rows[3])
{
    for (int r = 0; r < 3; ++r) rows[r] = Vector4(rotation.col[0][r], rotation.col[1][r], rotation.col[2][r], 0.0f);
}

} // namespace

cArdentia2::cArdentia2() = default;

// Covers a game destroyed without shutdown. The recorded undo functions use members of this
// object, so they must run here, while the members still exist.
cArdentia2::~cArdentia2()
{
    ledger.undoAll();
}

// The follow camera is the game's main view. It is null after shutdown, and also when init gave up
// for want of a main target.
ICamera* cArdentia2::getCamera()
{
    return followCamera;
}

// The second value of each row is the modifier that must be held; only fullscreen asks for one.
// Registering through the ledger takes the keys away again on undo.
void cArdentia2::registerHotkeys()
{
    static const cSetupLedger::tHotkey keys[] = {
        {KEY_ESCAPE, 0, hotkeyQuit},
        {KEY_F8, 0, hotkeyToggleMouseCapture},
        {KEY_F, MOD_CTRL, hotkeySetFullscreen},
        {KEY_F9, 0, hotkeyReloadResources},
        {KEY_C, 0, hotkeySwitchInputComponent},
        {KEY_F7, 0, hotkeyReloadConfiguration},
        {KEY_F1, 0, hotkeyReplayF1},
        {KEY_F2, 0, hotkeyReplayF2},
        {KEY_F3, 0, hotkeyReplayF3},
        {KEY_F4, 0, hotkeyReplayF4},
        {KEY_F5, 0, hotkeyReplayF5},
        {KEY_F6, 0, hotkeyTakeScreenshot},
        {KEY_NUMPAD0, 0, hotkeyStartFrameCapture},
        {KEY_NUMPAD1, 0, hotkeyStopFrameCapture},
    };
    // The count comes from the table itself, so a new row needs no other change.
    ledger.registerHotkeys(kernelService<IInput>(ClassID::INPUT), 0, keys, sizeof(keys) / sizeof(keys[0]));
}

// Makes one directional light and three point lights. Slot 0 of objects is the sun, slots 1 to 3
// the point lights; a light that could not be made leaves its slot null and the others go on.
void cArdentia2::createLights()
{
    auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    IObject* objects[4] = {nullptr, nullptr, nullptr, nullptr};
    auto* sun = ledger.make<cLight>(ClassID::LIGHT);
    if (IObject* object = sun ? sun->getObject() : nullptr) {
        if (ITransform* t = object->getTransform()) {
            t->setRotationAngles(Vector3(3.14f, 0.0f, 0.0f));
            t->setPosition(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        }
        objects[0] = object;
    }
    struct tPoint {
        Vector4 position, colour;
    };
    static const tPoint points[] = {
        {Vector4(-80, 80, -80, 0), Vector4(0.99609375f, 0.9609375f, 0.7265625f, 1)},
        {Vector4(-60, 26, 43, 0), Vector4(0.18359375f, 0.3984375f, 0.51953125f, 1)},
        {Vector4(38, 72, 56, 0), Vector4(0.6875f, 0.83203125f, 0.91796875f, 1)},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        auto* light = ledger.make<cPointLight>(ClassID::POINT_LIGHT);
        IObject* object = light ? light->getObject() : nullptr;
        if (!object) continue;
        if (ITransform* t = object->getTransform()) t->setPosition(points[i].position);
        if (ILightComponent* component = lightOf(object)) component->setColor(points[i].colour);
        // Shifted by one because the sun holds slot 0.
        objects[i + 1] = object;
    }
    // The space partition hands its lights to the components it holds when
    // they come: the light objects' own components go in first.
    for (IObject* object : objects) ledger.addSpaceComponent(space, spaceOf(object));
    // The last argument is false for the sun in slot 0 and true for the three point lights.
    for (uint32_t i = 0; i < 4; ++i) ledger.addLight(space, lightOf(objects[i]), i > 0);
}

// Where the car comes from is the game's own choice: the sample oval is
// loaded and car_01 is built on its start point by the car model loader, as
// the racing game builds its cars.
bool cArdentia2::loadLevelAndCar()
{
    // A false return can leave the level, or the level and part of the set-up, in place. That is
    // intended to be cleaned by releaseCar, which init records whatever the result.
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    level = loader ? loader->loadLevel(LEVEL_FILE, 0, 0, 0) : nullptr;
    if (!level) {
        KLOG_ERR(MODULE_GAME, METHOD, "Failed to load level file <%s>", LEVEL_FILE);
        return false;
    }
    // The list is closed by a null entry. Folder and targets are set before loadAll so that they
    // are in place when the objects load.
    IRenderTarget* targets[] = {mainTarget, nullptr};
    level->setObjectFolder("objects");
    level->setRenderTargets(targets);
    level->loadAll();

    // The factory is looked up first, so a kernel without a car loader gives a false return and
    // not a failed creation.
    auto* carLoader = getKernelFactory(ClassID::KMF_CAR_LOADER)
                          ? createKernelObject<cKmfCarLoader>(ClassID::KMF_CAR_LOADER)
                          : nullptr;
    if (!carLoader) return false;
    carLoader->setCarDirectory("cars");
    car = carLoader->loadCar(CAR_NAME, WHEEL_NAME, level);
    // The loader is needed only while building. The car outlives it and is released in releaseCar.
    releaseKernelObject(carLoader);
    if (!car) return false;
    // Borrowed from the car for quick access; releaseCar hands these objects back to the level.
    chassis = car->getChassisObject();
    for (uint32_t w = 0; w < 4; ++w) wheels[w] = car->getWheelObject(w);

    // The car's create needs the concrete physics class. With another physics, or none, the car
    // still exists but is not added to a simulation.
    auto* physics = dynamic_cast<cNPhysics*>(kernelService<IPhysics>(ClassID::PHYSICS));
    if (physics) {
        car->create(physics, PHYSICS_KIND_CAR);
        physics->addComponent(car);
    }
    // Comes after create, so the values from the tuning file replace the layout the physics car
    // starts with.
    applyWheelGeometry();
    // These defaults serve when the level has no such start point: the car then stands unrotated
    // at the origin, raised to y = 1 by the drop height.
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 rotation = Matrix3::identity();
    if (!level->getInstancePlacement(START_POINT, &position, &rotation))
        KLOG_WRN(MODULE_GAME, METHOD, "The level has no start point <%s>; the car starts at the origin", START_POINT);
    Vector4 rows[3];
    toRows(rotation, rows);
    position.y += START_DROP_HEIGHT;
    // The placement may have written w, so it is set back to 1 to mark a point.
    position.w = 1.0f;
    car->setStartPose(position, rows);
    return true;
}

// The physics car's own wheel layout (3 m base, 2 m track) stands outside
// car_01's body; the car's tuning file gives the one its model was made for.
void cArdentia2::applyWheelGeometry()
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (reader && reader->load(CAR_TUNING_FILE, false)) {
        // The second value stands in for a key missing from a file that did load. The wheelbase of
        // 3 and tracks of 2 equal the physics car's own layout, so an incomplete file changes only
        // what it names.
        car->setWheelRadius(reader->getFloat("wheelRadius", 0.3f));
        car->setWheelbase(reader->getFloat("wheelbase", 3.0f));
        car->setTrackFront(reader->getFloat("trackFront", 2.0f));
        car->setTrackRear(reader->getFloat("trackRear", 2.0f));
    } else {
        KLOG_WRN(MODULE_GAME, METHOD, "No car tuning file <%s>; the wheels keep the physics car's layout",
                 CAR_TUNING_FILE);
    }
    // Needed on both paths, since a reader whose load failed still exists.
    if (reader) releaseKernelObject(reader);
}

// Where each wheel stands in the car's frame (x forward, z left) and how wide
// it is drawn, as the physics placed it on its last pass.
void cArdentia2::logWheelPlacement()
{
    Vector4 origin, rows[3];
    car->getPosition(origin);
    car->getRotation(rows);
    for (uint32_t w = 0; w < 4; ++w) {
        // Skips a missing wheel as well as a transform of another class, because getWorldMatrix is
        // taken from cTransform.
        auto* transform = dynamic_cast<cTransform*>(wheels[w] ? wheels[w]->getTransform() : nullptr);
        if (!transform) continue;
        const Matrix4 world = transform->getWorldMatrix();
        const Vector4 at = world.getTranslation();
        const float d[3] = {at.x - origin.x, at.y - origin.y, at.z - origin.z};
        // The car's rotation comes as its three body axes in world space.
        float local[3];
        // The dot product with each body axis turns the world offset into car coordinates. With a
        // forward axis of (0, 0, 1), a wheel 1.5 further along world z than the car gives local[0]
        // = 1.5, that is 1.5 ahead.
        for (int i = 0; i < 3; ++i) local[i] = rows[i].x * d[0] + rows[i].y * d[1] + rows[i].z * d[2];
        const Vector4 across = world.col[0];
        // The length of the first column is the scale along the wheel's own x axis, whatever its
        // rotation: a column of (0, 0, -0.6) gives 0.6.
        const float size = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
        KLOG_MSG(MODULE_GAME, "cArdentia2::shutdown", "Wheel %u at %.3f %.3f %.3f in the car, %.3f across", w,
                 double(local[0]), double(local[1]), double(local[2]), double(size));
    }
}

// Takes the car out first and the level last, because the chassis and wheels belong to the level.
// It works with no car or no level and clears the pointers, so a second call does nothing.
void cArdentia2::releaseCar()
{
    if (car) {
        // The simulation must let go of the car before it is released.
        if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(car);
        // Clears the chassis's link to its physics component, so that it holds no pointer to the
        // released car when it goes back to the level.
        if (chassis) chassis->setComponent(OBJECT_PHYSICS_COMPONENT, nullptr);
        releaseKernelObject(car);
        car = nullptr;
        if (level) {
            for (IObject*& wheel : wheels)
                if (wheel) level->releaseInstance(wheel), wheel = nullptr;
            if (chassis) level->releaseInstance(chassis);
        }
        chassis = nullptr;
    }
    // Outside the car's branch, since a level can be loaded even when building the car failed.
    if (level) {
        if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->unloadLevel(level);
        level = nullptr;
    }
}

// Builds the scene in an order that later steps and the undo depend on. It can end early twice:
// without a main target nothing more is built, and without a car or its script only the glow
// passes are still inserted.
void cArdentia2::init(const char*, cPerspective* newPerspective, IView* newView)
{
    perspective = newPerspective;
    view = newView;
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    // Comes first because the ledger's link and insert steps below work on this graph.
    ledger.setGraph(graph);
    IInput* in = kernelService<IInput>(ClassID::INPUT);
    auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER);

    // The engine's defaults come back at the next start; this process keeps ours.
    setKernelFactory(ClassID::CAR_SCRIPT_COMPONENT, createArdentiaCarControlScriptComponent);
    // Both factories are replaced before anything below asks for these classes, so the car script
    // and the skid marks come from the game's own versions.
    setKernelFactory(ClassID::POLYGON_EMITTER, createSkidMarkEmitter);
    registerHotkeys();

    fixedCamera = ledger.make<ICameraFixed>(ClassID::CAMERA_FIXED);
    freeCamera = ledger.make<ICameraFree>(ClassID::CAMERA_FREE);
    // The follow and the wheel camera hold on to the chassis: they are
    // released with the car, before it, further down.
    followCamera = dynamic_cast<ICameraFollow*>(getKernelObject(ClassID::CAMERA_FOLLOW));
    sunCamera = ledger.make<ICamera>(ClassID::CAMERA_SUN);
    wheelCamera = dynamic_cast<ICamera*>(getKernelObject(ClassID::CAMERA_WHEEL));
    if (fixedCamera) {
        const Vector4 origin(0, 0, 0, 0);
        fixedCamera->setPosition(&origin);
        fixedCamera->setDirection(&origin);
    }

    mainTarget = ledger.makeRenderTarget(MAIN_WIDTH, MAIN_HEIGHT, RENDER_TARGET_3D, nullptr);
    if (!KCHECK(MODULE_GAME, METHOD, mainTarget != NULL)) {
        // Released by hand, because the undo step that covers these two cameras is recorded only
        // further down.
        releaseKernelObject(followCamera);
        releaseKernelObject(wheelCamera);
        followCamera = nullptr;
        wheelCamera = nullptr;
        return;
    }
    if (followCamera) mainTarget->setCamera(followCamera);
    const uint8_t fixedInput = ledger.registerInput(in, fixedCamera ? fixedCamera->getInputComponent() : nullptr, 0);
    const uint8_t freeInput = ledger.registerInput(in, freeCamera ? freeCamera->getInputComponent() : nullptr, 0);

    glowDownsample = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowDownsampleRenderTarget");
    glowGaussian1 = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowGaussian1RenderTarget");
    glowGaussian2 = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowGaussian2RenderTarget");
    shadowTarget = ledger.makeRenderTarget(MAIN_WIDTH, MAIN_HEIGHT, RENDER_TARGET_SHADOW_MAP, "shadow render target");
    depthTarget = ledger.makeRenderTarget(MAIN_WIDTH, MAIN_HEIGHT, RENDER_TARGET_DEPTH, "depth render target");
    if (depthTarget && followCamera) depthTarget->setCamera(followCamera);
    if (in) {
        if (fixedInput != NO_INPUT) in->setActiveInputComponent(0, fixedInput);
        // The free camera is activated last and so holds slot 0 until the car's input component
        // takes over near the end.
        if (freeInput != NO_INPUT) in->setActiveInputComponent(0, freeInput);
    }

    IRenderTarget* viewTarget = view ? view->getRenderTarget() : nullptr;
    // The passes are made here, once their targets exist, but enter the graph only at the end of
    // init, on the path without a car as well.
    const tGlowPasses glow =
        buildGlowPostEffect(ledger, tGlowTargets{mainTarget, glowDownsample, glowGaussian1, glowGaussian2}, viewTarget);
    createCubeMap();

    auto* configLoader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    KASSERT(MODULE_GAME, METHOD, configLoader != NULL);
    if (configLoader && followCamera) {
        followCameraConfig = configLoader->load("ini\\camera_follow.ini");
        ledger.own(followCameraConfig);
        if (followCameraConfig) {
            // Names the camera as the object the values belong to, so it has to come before load.
            followCameraConfig->setBase(followCamera);
            followCameraConfig->load();
        }
    }
    // Called directly, not by a key press, to switch the mouse capture once at the start. The undo
    // step below releases the mouse whatever state the player left it in.
    hotkeyToggleMouseCapture(nullptr);
    if (in) ledger.onUndo([in] { in->releaseMouse(); });

    // Without its bank the game stays silent.
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    if (sound && fileExists("Sound/qv2.xgs")) {
        sound->setSoundDirectory("Sound");
        sound->setSoundBank("qv2");
        sound->initialise();
        // Remembers that initialise ran. startEngineSound and shutdown go by this flag and leave
        // an unstarted sound service alone.
        soundStarted = true;
    } else if (sound) {
        KLOG_WRN(MODULE_GAME, METHOD, "No sound bank <%s>: the game plays silent", "Sound/qv2.xgs");
    }

    // The level and the car come before the lights: the space partition
    // hands lights only to the components it already holds.
    const bool carLoaded = loadLevelAndCar();
    // The level and the car go before the targets they draw into, and the
    // cameras that hold the chassis go before the car.
    ledger.onUndo([this] { releaseCar(); });
    // The targets drop their camera before the follow camera is released, so neither is left with
    // a dead pointer. Both targets were made earlier in the ledger and therefore still exist when
    // this runs.
    ledger.onUndo([this] {
        for (IRenderTarget* target : {mainTarget, depthTarget})
            if (target) target->setCamera(nullptr);
        releaseKernelObject(followCamera);
        releaseKernelObject(wheelCamera);
        followCamera = nullptr;
        wheelCamera = nullptr;
        releaseCubeCamera();
    });
    createLights();
    // Each of the two cameras is registered with the main and the depth target; the wheel camera
    // joins the main target only, once it has its chassis.
    ledger.addCamera(space, freeCamera, mainTarget);
    ledger.addCamera(space, followCamera, mainTarget);
    ledger.addCamera(space, freeCamera, depthTarget);
    ledger.addCamera(space, followCamera, depthTarget);
    if (fixedCamera) fixedCamera->setTimer(dynamic_cast<ITimer*>(getKernelService(ClassID::TIMER)));
    if (configLoader) {
        levelConfig = configLoader->load("ini\\level_01.ini");
        ledger.own(levelConfig);
        // The level values go to the renderer, which the resource knows by itself.
        if (levelConfig) levelConfig->load();
    }

    // Recorded for deletion before the script component is made, so on undo the component goes
    // first and never outlives the resource it was given.
    carScriptResource = new cArdentia2CarControlScriptResource();
    ledger.onUndo([this] {
        delete carScriptResource;
        carScriptResource = nullptr;
    });
    carScript = ledger.make<cCarControlScriptComponent>(ClassID::CAR_SCRIPT_COMPONENT);
    if (carScript) {
        carScript->setResource(carScriptResource);
        carScript->setName("carControlScriptComponent");
    }
    // Without a car there is nothing to drive, follow or light: the set-up
    // stops here and the scene stays empty.
    if (!KCHECK(MODULE_GAME, METHOD, car != NULL) || !carLoaded || !carScript) {
        // Even an empty scene gets its post effect, so the main target still reaches the view.
        insertGlowPostEffect(ledger, glow);
        return;
    }
    car->setName("car");
    carScript->setCar(car);
    carScript->setObject(chassis);
    // Links run from what is needed to what needs it: the timer drives the script and the script
    // drives the car. The input component is linked ahead of the script further down.
    ledger.link(timerNode, carScript);
    ledger.link(carScript, car);
    createWheelEffects();

    // The shadow map is drawn from the sun's camera. shutdown detaches it again, as the undo step
    // for the cameras covers only the main and depth targets.
    if (shadowTarget && sunCamera) shadowTarget->setCamera(sunCamera);
    // The depth pass waits for the chassis, so that it uses the car's place in the current frame.
    ledger.link(chassis, depthTarget);
    ledger.insert(depthTarget);
    if (followCamera) followCamera->setObject(chassis);
    // Only the game's own wheel camera class knows a target; a camera of another class is left
    // without one.
    if (auto* wheelView = dynamic_cast<cWheelCamera*>(wheelCamera)) wheelView->setTarget(chassis);
    ledger.addCamera(space, wheelCamera, mainTarget);
    ledger.link(chassis, followCamera);
    ledger.insert(followCamera);
    ledger.insert(wheelCamera);
    attachCubeMap();

    // Gathers the cameras and the targets they may serve. None of them brings an input index here;
    // the car's index becomes the default once its keys are registered below.
    cameraContainer = ledger.make<cCameraContainer>(ClassID::CAMERA_CONTAINER);
    if (cameraContainer) {
        cameraContainer->setSpacePartitionManager(space);
        cameraContainer->addRenderTarget(mainTarget);
        if (depthTarget) cameraContainer->addRenderTarget(depthTarget);
        for (ICamera* camera : {static_cast<ICamera*>(followCamera), wheelCamera, static_cast<ICamera*>(freeCamera)})
            if (camera) cameraContainer->registerCamera(camera, NO_INPUT, nullptr);
    }

    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        // Physics runs on the kernel timer, not on the timer node that drives the car script.
        physics->setTimer(kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER));
        ledger.insert(physics);
        physics->setName("physics");
    }
    ledger.insert(car);

    // From now on the arrow keys drive the car and the free camera no longer
    // takes the keys.
    auto* script = static_cast<cArdentia2CarControlScript*>(carScriptResource->getScript());
    IInputComponent* keys = script ? script->getInputComponent() : nullptr;
    if (keys) {
        ledger.insert(keys);
        keys->setName("car inputComponent");
        const uint8_t carInput = ledger.registerInput(in, keys, 0);
        if (cameraContainer) cameraContainer->setDefaultInputIndex(carInput);
        // Replaces the free camera in slot 0. If registration failed, the index is NO_INPUT and
        // the free camera keeps the keys.
        if (in && carInput != NO_INPUT) in->setActiveInputComponent(0, carInput);
        ledger.link(keys, carScript);
    }
    ledger.insert(carScript);

    if (auto* wheelView = dynamic_cast<cWheelCamera*>(wheelCamera)) {
        // In the chassis frame, with x forward and z left: 0.72 behind the origin, 0.1 below it
        // and 0.922 to the left, looking straight ahead.
        const Vector3 offset(-0.72f, -0.1f, 0.922f), direction(1.0f, 0.0f, 0.0f);
        wheelView->setLocalPosition(&offset);
        wheelView->setLocalDirection(&direction);
    }
    // No replay system is built: the named transforms have nowhere to go.
    if (!getKernelService(ClassID::REPLAY_SYSTEM))
        KLOG_MSG(MODULE_GAME, METHOD, "No replay system: the car's transforms are not recorded");
    insertGlowPostEffect(ledger, glow);
    // Comes last because it hands the instance to the car script, which must exist by then.
    startEngineSound();
    KLOG_MSG(MODULE_GAME, METHOD, "The car stands on <%s>", START_POINT);
}

// The engine hum loops from the start while the game runs, its pitch kept
// with the car's speed by the car's script component.
void cArdentia2::startEngineSound()
{
    // Does nothing when init started no sound. A missing cue only logs a warning, and engineSound
    // stays null.
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound || !soundStarted) return;
    engineSound = sound->createSoundInstance(ENGINE_CUE);
    if (!engineSound) {
        KLOG_WRN(MODULE_GAME, METHOD, "The sound bank has no cue <%s>", ENGINE_CUE);
        return;
    }
    engineSound->play();
    if (carScript) carScript->setEngineSound(engineSound);
}

// Works from the users to the used: log while the car is alive, stop the sound, detach the
// remaining pointers, undo the ledger, then clear the members.
void cArdentia2::shutdown()
{
    if (car) {
        Vector4 at;
        car->getPosition(at);
        KLOG_MSG(MODULE_GAME, "cArdentia2::shutdown", "Car position %.3f %.3f %.3f", double(at.x), double(at.y),
                 double(at.z));
        logWheelPlacement();
    }
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    // The script follows the car's speed with this instance, so it has to forget it before the
    // instance is released.
    if (carScript) carScript->setEngineSound(nullptr);
    if (sound && engineSound) {
        engineSound->stop();
        sound->releaseSoundInstance(engineSound);
    }
    engineSound = nullptr;
    if (sound && soundStarted) sound->shutdown();
    soundStarted = false;
    if (shadowTarget) shadowTarget->setCamera(nullptr);
    // The undo releases the car and the script at different moments; dropping the link first keeps
    // the script from holding a released car.
    if (carScript) carScript->setCar(nullptr);
    // Must come before the members are cleared, because the recorded functions, releaseCar among
    // them, read these members to know what to release.
    ledger.undoAll();
    // The objects behind these pointers are gone by now. Clearing them makes getCamera return null
    // and lets the null checks hold if shutdown is called again.
    cameraContainer = nullptr;
    followCamera = nullptr;
    fixedCamera = nullptr;
    freeCamera = nullptr;
    sunCamera = wheelCamera = nullptr;
    mainTarget = glowDownsample = glowGaussian1 = glowGaussian2 = shadowTarget = depthTarget = nullptr;
    levelConfig = followCameraConfig = nullptr;
    carScript = nullptr;
    view = nullptr;
    perspective = nullptr;
}
