/*
 * Runs a PhysX scene as a node of the dependency graph and turns the timer's uneven frame time
 * into fixed simulation steps. The constructor builds the SDK, scene, group collision table,
 * controller manager and cooking library; after that each resolve steps the components, simulates,
 * fetches the results and runs the script step node. Actors made through registerActor sit in two
 * lists paired by index, actors and actorUserData, which raycasts, material changes and removal
 * all depend on. Touching pairs come back through the contact report to onContactNotify, which
 * fills script arrays first and then calls both components.
 */
#include "physics/physx/nphysics.h"

#include <cstdlib>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/win32/global.h"
#include "base/scene/history.h"
#include "implementation/base/iobject.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysicscontactmodify.h"
#include "physics/physx/nphysicsmaterial.h"
#include "script/scriptsystem.h"

// Null before the first service is built and once the service it names is destroyed, even if an
// older service still lives, so test it before use.
cPhysXLog* physXLog = nullptr;

void cPhysXLog::reportError(NxErrorCode code, const char* message, const char* file, int line)
{
    // The SDK's debug-info, debug-warning and debug-print codes are not errors.
    if (code >= NXE_DB_INFO) return;
    KLOG_ERR(MODULE_PHYSICS, "cPhysXLog::reportError", "Nx Error: %s(%d) %s", file ? file : "", line,
             message ? message : "");
}

NxAssertResponse cPhysXLog::reportAssertViolation(const char* message, const char* file, int line)
{
    KLOG(assert_, MODULE_PHYSICS, "cPhysXLog::reportAssertViolation", "Nx assert: %s(%d) %s", file ? file : "",
         line, message ? message : "");
    // The SDK carries on after a failed assertion; the log entry is the only trace of it.
    return NX_AR_CONTINUE;
}

void cPhysXLog::print(const char* message)
{
    KLOG_DBG(MODULE_PHYSICS, "cPhysXLog::print", DBG_0, "Nx msg: %s", message ? message : "");
}

// Every allocating form here draws on the C heap, because free hands any block to std::free
// whichever form made it. Moving one of them to another heap means moving them all.
void* cNPhysicsAllocator::mallocDEBUG(size_t size, const char*, int)
{
    return std::malloc(size);
}

void* cNPhysicsAllocator::mallocDEBUG(size_t size, const char*, int, const char*, NxMemoryType)
{
    return std::malloc(size);
}

void* cNPhysicsAllocator::malloc(size_t size)
{
    return std::malloc(size);
}

void* cNPhysicsAllocator::malloc(size_t size, NxMemoryType)
{
    return std::malloc(size);
}

void* cNPhysicsAllocator::realloc(void* memory, size_t size)
{
    return std::realloc(memory, size);
}

void cNPhysicsAllocator::free(void* memory)
{
    std::free(memory);
}

cNPhysics::cNPhysics()
{
    setName("Physics");
    // The SDK keeps the stream it is given, so each service owns its own;
    // the global names the newest.
    sdkLog = new cPhysXLog;
    physXLog = sdkLog;

    NxPhysicsSDKDesc sdkDesc;
    sdkDesc.hwPageSize = 65536;
    sdkDesc.hwPageMax = 256;
    sdkDesc.hwConvexMax = 2048;
    sdkDesc.cookerThreadMask = 0;
    sdkDesc.flags = 0x80000000;
    sdkDesc.gpuHeapSize = 128;
    sdkDesc.meshCacheSize = 0xFFFFFFFF;
    // The log stream goes in here, so it has to exist before the SDK does and be deleted after it.
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, sdkLog, sdkDesc, nullptr);
    // missingRuntime ends the process, which is why the code below uses sdk without a null check.
    if (!sdk) missingRuntime();

    // The visualisation scale and switches the debug lines use.
    const NxParameter visualisation[] = {NX_VISUALIZATION_SCALE, NX_VISUALIZE_WORLD_AXES,
                                         NX_VISUALIZE_COLLISION_SHAPES, NX_VISUALIZE_BODY_AXES,
                                         NX_VISUALIZE_BODY_MASS_AXES};
    // NX_VISUALIZATION_SCALE multiplies the other switches; at 0 the SDK would produce no debug
    // lines at all.
    for (NxParameter parameter : visualisation) sdk->setParameter(parameter, 1.0f);

    // The scene descriptor carries plain pointers to these two objects, so they are made before
    // the scene and must outlive it.
    contactModify = new cNPhysicsContactModify;
    contactReport = new cNPhysicsContactReport(this);
    NxSceneDesc sceneDesc;
    // Gravity pulls along negative Y at 19.81, about twice the everyday 9.81, so fall times worked
    // out with the usual figure do not hold here.
    sceneDesc.gravity = NxVec3(0.0f, -19.81f, 0.0f);
    sceneDesc.userContactModify = contactModify;
    sceneDesc.userContactReport = contactReport;
    scene = sdk->createScene(sceneDesc);
    KASSERT(MODULE_PHYSICS, "cNPhysics::cNPhysics", scene != NULL);
    // resolve passes exactly STEP to simulate, so with fixed timing each call amounts to one
    // substep of the 8 allowed.
    if (scene) scene->setTiming(STEP, 8, NX_TIMESTEP_FIXED);

    // The manager takes its memory from this allocator, which therefore has to live until the
    // manager is released.
    controllerManagerHolder.allocator = new cNPhysicsAllocator;
    controllerManagerHolder.manager = NxCreateControllerManager(controllerManagerHolder.allocator);

    if (scene) {
        // Everything is switched on first and the exceptions follow, so the order of these blocks
        // matters. The notify flags go by actor group, the collision flags by shape group; both
        // use numbers 0 to 31.
        for (uint16_t i = 0; i < 32; ++i)
            for (uint16_t j = 0; j < 32; ++j) {
                scene->setActorGroupPairFlags(i, j, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH |
                                                        NX_NOTIFY_ON_TOUCH);
                scene->setGroupCollisionFlag(i, j, true);
            }
        for (uint16_t i = 0; i < 32; ++i) {
            scene->setGroupCollisionFlag(i, 4, false);
            scene->setGroupCollisionFlag(i, 8, false);
        }
        for (uint16_t i = 0; i < 32; ++i) scene->setGroupCollisionFlag(i, 0, false);
        scene->setGroupCollisionFlag(2, 5, false);
        // This has to come after the loop that turned group 8 off against all groups. The result
        // is that group 8 collides with group 1 and nothing else until setGroupCollisionFlag
        // changes the table.
        scene->setGroupCollisionFlag(1, 8, true);
        scene->setGroupCollisionFlag(2, 9, false);
        scene->setGroupCollisionFlag(3, 9, false);
        scene->setGroupCollisionFlag(8, 9, false);
    }

    // registerActor stamps this mask on every shape it registers; with all bits set it shares a
    // bit with any mask that is not zero.
    groupsMask = NxGroupsMask{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    valid = 0;
    paused = 0;

    cooking = NxGetCookingLib(NX_PHYSICS_SDK_VERSION);
    if (!cooking) missingRuntime();
    makeDebugRender();
}

// Teardown runs from the users of an object to the object itself: controllers before the scene
// that holds their actors, the scene before the contact callbacks it points to, the manager before
// its allocator, and the SDK before its log.
cNPhysics::~cNPhysics()
{
    debugRender.release();
    if (controllerManagerHolder.manager) controllerManagerHolder.manager->purgeControllers();
    if (sdk && scene) sdk->releaseScene(*scene);
    scene = nullptr;
    delete contactModify;
    contactModify = nullptr;
    delete contactReport;
    contactReport = nullptr;
    NxReleaseControllerManager(controllerManagerHolder.manager);
    delete controllerManagerHolder.allocator;
    controllerManagerHolder = tControllerManagerHolder();
    collisionNotifyEnvironments.clear();
    collisionNotifyMasks.clear();
    // The names are the heap copies made by getMaterial, so they are freed here one by one;
    // clearing the list would drop only the pointers.
    for (uint32_t i = 0; i < materialNames.count; ++i) delete[] materialNames[i];
    for (uint32_t i = 0; i < materials.count; ++i) delete materials[i];
    materialNames.clear();
    materials.clear();
    // Unlike the original runtime's shared SDK object, each of ours is owned
    // by its creator: releasing it keeps a restart of the service from leaking.
    if (sdk) sdk->release();
    sdk = nullptr;
    // A newer service may have put its own log in the global, so it is cleared only while it still
    // names this one.
    if (physXLog == sdkLog) physXLog = nullptr;
    delete sdkLog;
    sdkLog = nullptr;
}

// Does not return. std::exit does not unwind the stack, so the half-built service's destructor
// never runs, and the constructor may rely on its pointers after each check.
void cNPhysics::missingRuntime()
{
    KLOG_ERR(MODULE_PHYSICS, "cNPhysics::cNPhysics", "PhysX runtime not found");
    showMessageBox("PhysX driver not installed", "PhysX installer will now start shortly.");
    // There is no installer to run on this platform; a failed start-up must
    // not look like success to whoever started the program.
    std::exit(1);
}

// Links the timer to this service and this service to each component, so that the time is fresh
// before resolve reads it and the components follow the simulated result. addComponent makes no
// links, so only components already in the list are linked here.
void cNPhysics::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    makeDebugRender();
    auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    graph->addLink(timerNode, this, 1, 0);
    for (uint32_t i = 0; i < components.count; ++i) {
        graph->addLink(this, components[i], 1, 0);
        components[i]->insert(graph, value);
    }
}

// Mirrors insert over the components listed now, and also gives up the debug render; a later
// insert or resolve acquires it again.
void cNPhysics::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    graph->removeLink(timerNode, this);
    for (uint32_t i = 0; i < components.count; ++i) {
        graph->removeLink(this, components[i]);
        components[i]->remove(graph);
    }
    debugRender.release();
    // The line object came from the render just released, so the pointer must not outlive it.
    debugLines = nullptr;
}

void cNPhysics::makeDebugRender()
{
    // The game registers the debug-render service after this one starts, so
    // the render is made at the first pass that finds it, paused or not, for
    // a race set up while the physics waits to have it to show.
    IIntermediateRender* render = debugRender.acquire("PhysicsInteremdiateRender");
    // The line object is fetched and coloured yellow only when takeMade reports a new render;
    // later passes keep the pointer they have.
    if (debugRender.takeMade() && (debugLines = render->getLineObject()) != nullptr)
        debugLines->setColor(1.0f, 1.0f, 0.0f, 1.0f);
    // Without a render the old line object cannot be used, and a null pointer makes drawDebugLines
    // do nothing.
    if (!render) debugLines = nullptr;
}

// Rebuilds the whole line set from the scene's current state, so nothing added by an earlier pass
// remains.
void cNPhysics::drawDebugLines()
{
    if (!debugLines || !scene) return;
    debugLines->clear();
    const NxDebugRenderable lines = scene->getDebugRenderable();
    for (NxU32 i = 0; i < lines.getNbLines(); ++i) {
        const NxDebugLine& line = lines.getLines()[i];
        debugLines->addLine(Vector4(line.p0.x, line.p0.y, line.p0.z, 0.0f),
                            Vector4(line.p1.x, line.p1.y, line.p1.z, 0.0f));
    }
    // A vertical line through the world origin, drawn even when the scene has no debug lines.
    debugLines->addLine(Vector4(0.0f, -100000.0f, 0.0f, 0.0f), Vector4(0.0f, 100000.0f, 0.0f, 0.0f));
}

// Rebuilds the SDK material of each entry not marked as applied. The SDK may give the new material
// another index, so shapes of registered actors are moved over: if index 3 is released and the new
// one is 5, every shape on 3 is set to 5. The old index has to be read before the release.
void cNPhysics::refreshMaterials()
{
    if (!scene) return;
    for (uint32_t i = 0; i < materials.count; ++i) {
        cNPhysicsMaterial* material = materials[i];
        if (material->isApplied()) continue;
        NxMaterialIndex oldIndex = material->getMaterialIndex();
        if (material->getNxMaterial()) scene->releaseMaterial(*material->getNxMaterial());
        material->setNxMaterial(scene->createMaterial(material->getDesc()));
        // A refused descriptor was reported by the SDK; its shapes fall back
        // to the default material rather than keep a released index.
        NxMaterialIndex newIndex = material->getMaterialIndex();
        for (uint32_t a = 0; a < actors.count; ++a) {
            NxShape* const* shapes = actors[a]->getShapes();
            for (NxU32 s = 0; s < actors[a]->getNbShapes(); ++s)
                if (shapes[s]->getMaterial() == oldIndex) shapes[s]->setMaterial(newIndex);
        }
        // A refused descriptor is marked as applied too, so it is not retried and reported again
        // on each pass.
        material->setApplied(true);
    }
}

// Adds the timer's delta to the time left from the last pass and spends it in whole steps. Returns
// false only when paused, though valid is set either way.
bool cNPhysics::resolve()
{
    makeDebugRender();
    // A paused pass leaves before the timer is read, so its time is not saved up and remainder
    // stays as it was. Material changes wait as well.
    if (paused) {
        valid = 1;
        return false;
    }
    refreshMaterials();
    KASSERT(MODULE_PHYSICS, "cNPhysics::resolve", timer != NULL);

    float backlog = (timer ? timer->getDeltaSeconds() : 0.0f) + remainder;
    remainder = 0.0f;
    simulatedTime = 0.0f;
    // Time beyond the cap is dropped, not carried over. Otherwise one slow frame would ask for
    // many steps, which would make the next frame slower still.
    if (backlog > MAX_BACKLOG) backlog = MAX_BACKLOG;
    // The condition matches the loop below, so preStep runs once in a pass that simulates and not
    // at all in one that does not.
    if (backlog > STEP)
        for (uint32_t i = 0; i < components.count; ++i) components[i]->preStep();

    auto* scriptSystem = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    // The comparison is strict: a backlog of exactly one STEP waits for the next pass.
    while (backlog > STEP) {
        // Components step before simulate so that forces they apply here act within this same
        // step.
        for (uint32_t i = 0; i < components.count; ++i) components[i]->step(STEP);
        if (scene) {
            scene->simulate(STEP);
            scene->flushStream();
            // Blocks until the step is done. The SDK delivers contact reports from this call, so
            // the script arrays are filled before stepNode runs below.
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
        backlog -= STEP;
        simulatedTime += STEP;
        // simulatedTime already includes this step, so a script that asks getPhysicsTime sees the
        // time at the end of the step.
        if (stepNode && scriptSystem) scriptSystem->execute(stepNode);
    }
    // With a backlog of 2.5 steps the loop runs twice and half a step is kept here for the next
    // pass.
    remainder = backlog;
    drawDebugLines();
    valid = 1;
    return true;
}

// Stores a plain pointer; this service does not delete its components, so each has to be removed
// before it is destroyed. A full list is logged and the component is then never stepped.
void cNPhysics::addComponent(IPhysicsComponent* component)
{
    if (!components.append(component))
        KLOG_ERR(MODULE_PHYSICS, "cNPhysics::addComponent", "component list is full");
}

void cNPhysics::removeComponent(IPhysicsComponent* component)
{
    if (!component) return;
    // Every actor the component made goes with it, so no registry entry is
    // left pointing at a deleted component; that holds too for a component
    // that made an actor but was never added.
    for (uint32_t i = 0; i < actorUserData.count;) {
        if (actorUserData[i] != component) {
            ++i;
            continue;
        }
        // The contact modifier drops its record while the actor is still valid, and both lists
        // lose the same index to stay paired.
        if (contactModify) contactModify->removeActor(*actors[i]);
        if (scene) scene->releaseActor(*actors[i]);
        actors.eraseKeepingOrder(i);
        actorUserData.eraseKeepingOrder(i);
    }
    components.removeKeepingOrder(component);
}

// Finds a material by exact name, or makes one with the default descriptor on first use, so
// callers naming the same material share one object. The service owns it. Returns null for a null
// name or when the lists are full.
cNPhysicsMaterial* cNPhysics::getMaterial(const char* name)
{
    if (!KCHECK(MODULE_PHYSICS, "cNPhysics::getMaterial", name != NULL)) return nullptr;
    for (uint32_t i = 0; i < materialNames.count; ++i)
        if (std::strcmp(materialNames[i], name) == 0) return materials[i];
    auto* material = new cNPhysicsMaterial;
    if (scene) material->setNxMaterial(scene->createMaterial(material->getDesc()));
    char* copy = duplicateString(name);
    if (!materials.append(material) || !materialNames.append(copy)) {
        KLOG_ERR(MODULE_PHYSICS, "cNPhysics::getMaterial", "material list is full");
        // If the first append fails the second is not tried, and if only the second fails
        // materials is one entry longer. Taking that entry off keeps names and materials matched
        // by index.
        if (materials.count > materialNames.count) materials.eraseKeepingOrder(materials.count - 1);
        if (scene && material->getNxMaterial()) scene->releaseMaterial(*material->getNxMaterial());
        delete material;
        delete[] copy;
        return nullptr;
    }
    return material;
}

// Puts every dynamic geometry component into group 7 and, where its object has a history with a
// record 0, back at the recorded pose. Objects without such a record change group but stay where
// they are.
void cNPhysics::resetDynamicObjects()
{
    for (uint32_t i = 0; i < actorUserData.count; ++i) {
        IPhysicsComponent* user = actorUserData[i];
        // The class id stands in for a checked cast: only after this test is the static_cast below
        // valid.
        if (!user || user->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) continue;
        auto* geometry = static_cast<cNGeometryPysicsComponent*>(user);
        if (!geometry->isDynamic()) continue;
        geometry->setCollisionGroup(7);
        IObject* object = geometry->getObject();
        IComponent* slot = object ? object->getComponent(OBJECT_HISTORY_COMPONENT) : nullptr;
        if (!slot || slot->classId != ClassID::HISTORY_COMPONENT) continue;
        auto* history = static_cast<cHistoryComponent*>(slot);
        if (!history->getRecord(0)) continue;
        // Row order: the rotation rows in floats 0-2, 4-6, 8-10, the translation in 12-14.
        float m[16];
        history->getRecordedMatrix(m);
        const Vector4 rows[3] = {Vector4(m[0], m[1], m[2], 0.0f), Vector4(m[4], m[5], m[6], 0.0f),
                                 Vector4(m[8], m[9], m[10], 0.0f)};
        geometry->setOrientation(rows);
        geometry->setPosition(Vector4(m[12], m[13], m[14], 1.0f));
    }
}

// Throws a loose sphere that belongs to no component. It skips registerActor and has no userData,
// so contacts with it are not passed on, and it lives until the scene is released.
void cNPhysics::dropBall(const Vector3& position, const Vector3& force)
{
    if (!scene) return;
    NxSphereShapeDesc sphere;
    sphere.radius = 0.4f;
    sphere.group = 7;
    cNPhysicsMaterial* material = getMaterial("pattogos");
    sphere.materialIndex = material ? material->getMaterialIndex() : 0;
    NxBodyDesc body;
    body.mass = 70.0f;
    NxActorDesc actorDesc;
    actorDesc.globalPose.t = NxVec3(position.x, position.y, position.z);
    actorDesc.shapes.push_back(&sphere);
    actorDesc.body = &body;
    NxActor* actor = scene->createActor(actorDesc);
    KASSERT(MODULE_PHYSICS, "cNPhysics::dropBall", actor != NULL);
    if (!actor) return;
    // NX_FORCE acts over one step and is divided by the mass: a force of 7000 on these 70 units
    // accelerates the ball by 100 for that step.
    actor->addForce(NxVec3(force.x, force.y, force.z), NX_FORCE, true);
    NxShape* const* shapes = actor->getShapes();
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i) shapes[i]->setFlag(NX_SF_VISUALIZATION, true);
}

// Finds the closest shape along the ray, whose direction need not be of unit length: (0, -2, 0) is
// cast as (0, -1, 0). Each bit of groups admits one shape group, so 0x80 hits group 7 alone. On a
// miss hitPosition is zeroed, but userData is left as it was, so the caller must set it
// beforehand.
bool cNPhysics::raycast(const Vector3& origin, const Vector3& direction, Vector4* hitPosition,
                        IPhysicsComponent** userData, uint32_t groups)
{
    NxVec3 dir(direction.x, direction.y, direction.z);
    dir.normalize();
    NxRay ray(NxVec3(origin.x, origin.y, origin.z), dir);
    if (hitPosition) *hitPosition = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!scene) return false;
    NxRaycastHit hit;
    NxShape* shape = scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, groups, NX_MAX_REAL, 0xFFFFFFFF, nullptr,
                                                nullptr);
    if (!shape) return false;
    if (userData) {
        // An actor outside the registry, such as a dropped ball, still counts as a hit but leaves
        // userData unchanged.
        int64_t index = actors.find(&shape->getActor());
        if (index >= 0) *userData = actorUserData[uint32_t(index)];
    }
    if (hitPosition) *hitPosition = Vector4(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z, 0.0f);
    return true;
}

void cNPhysics::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (scene) scene->setGroupCollisionFlag(group1, group2, enable);
}

// Bit n of groupMask selects collision group n: 0x82 asks for contacts of groups 1 and 7. The
// environment and its mask share an index, so a mask that cannot be stored takes its environment
// back out.
void cNPhysics::addCollisionNotifyEnvironment(IScriptEnvironment* environment, uint32_t groupMask)
{
    if (!collisionNotifyEnvironments.append(environment)) {
        KLOG_ERR(MODULE_PHYSICS, "cNPhysics::addCollisionNotifyEnvironment", "at most %u environments",
                 unsigned(collisionNotifyEnvironments.count));
        return;
    }
    if (!collisionNotifyMasks.append(groupMask))
        collisionNotifyEnvironments.eraseKeepingOrder(collisionNotifyEnvironments.count - 1);
}

void cNPhysics::removeCollisionNotifyEnvironment(IScriptEnvironment* environment)
{
    int64_t index = collisionNotifyEnvironments.find(environment);
    if (index < 0) return;
    collisionNotifyEnvironments.eraseKeepingOrder(uint8_t(index));
    collisionNotifyMasks.eraseKeepingOrder(uint8_t(index));
}

// Translates the caller's bits into SDK flags and replaces what the constructor set for the pair.
// For example 0x14 gives start-touch and touch without end-touch; other bits are ignored, and 0
// silences the pair.
void cNPhysics::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    if (!scene) return;
    uint32_t pairFlags = 0;
    if (flags & 0x04) pairFlags |= NX_NOTIFY_ON_START_TOUCH;
    if (flags & 0x08) pairFlags |= NX_NOTIFY_ON_END_TOUCH;
    if (flags & 0x10) pairFlags |= NX_NOTIFY_ON_TOUCH;
    scene->setActorGroupPairFlags(group1, group2, pairFlags);
}

void cNPhysics::setFilterOps(int32_t op0, int32_t op1, int32_t op2)
{
    if (!scene) return;
    // Values 1 to 6 pass straight through as SDK operators; anything else, 0 included, becomes
    // AND.
    auto op = [](int32_t value) { return value >= 1 && value <= 6 ? NxFilterOp(value) : NX_FILTEROP_AND; };
    scene->setFilterOps(op(op0), op(op1), op(op2));
    const NxGroupsMask ones{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // ANDing with all-ones constants leaves the shapes' masks unchanged. With AND for all three
    // operators two shapes then collide only if their masks share a bit: 1 and 3 do, 1 and 2 do
    // not.
    scene->setFilterConstant0(ones);
    scene->setFilterConstant1(ones);
    scene->setFilterBool(true);
}

void cNPhysics::setDominanceGroupPair(uint8_t group1, uint8_t group2, float dominance0, float dominance1)
{
    if (scene) scene->setDominanceGroupPair(group1, group2, NxConstraintDominance(dominance0, dominance1));
}

// Adds one component pointer to the end of the script's array, growing its storage when full. On
// any failure the array keeps its old entries and count.
void cNPhysics::appendDynamicObject(IScriptEnvironment* environment, IPhysicsComponent* userData)
{
    const char* method = "cNPhysics::appendDynamicObject";
    if (environment->getParameterType("dynamicObjects") != SCRIPT_PARAMETER_ARRAY) {
        KLOG_ERR(MODULE_PHYSICS, method, "the environment has no array \"dynamicObjects\"");
        return;
    }
    auto* array = environment->fieldAddress<IScript::tArray>("dynamicObjects", method);
    if (!array) return;
    // The entries are pointers; an array made for smaller elements cannot
    // hold them.
    if (array->elementSize == 0 && array->count == 0) array->elementSize = sizeof(void*);
    if (array->elementSize < sizeof(void*)) {
        KLOG_ERR(MODULE_PHYSICS, method, "\"dynamicObjects\" has %u-byte elements", unsigned(array->elementSize));
        return;
    }
    // At this count, adding one would wrap to 0.
    if (array->count == UINT32_MAX) return;
    uint32_t count = array->count + 1;
    if (count > array->capacity) {
        // Grows by exactly one entry, and a null data pointer works as a first allocation. The
        // block may move, so addresses taken into the old data are invalid afterwards; when
        // realloc fails the old block is still good.
        void* grown = std::realloc(array->data, size_t(count) * array->elementSize);
        if (!grown) {
            KLOG_ERR(MODULE_PHYSICS, method, "out of memory for %u entries", unsigned(count));
            return;
        }
        array->data = grown;
        array->capacity = count;
    }
    auto* entry = static_cast<uint8_t*>(array->data) + size_t(count - 1) * array->elementSize;
    // Elements may be wider than a pointer: with 16-byte elements and 8-byte pointers the last 8
    // bytes stay zero.
    std::memset(entry, 0, array->elementSize);
    std::memcpy(entry, &userData, sizeof(userData));
    array->count = count;
}

// The way for a component to get an actor into the registry. Returns null, with nothing left
// behind in the scene or the lists, when there is no scene, the SDK refuses the descriptor or the
// registry is full. A registered actor is released by removeComponent, not by the caller.
NxActor* cNPhysics::registerActor(NxActorDesc& actorDesc, IPhysicsComponent* userData)
{
    if (!scene) return nullptr;
    // Without this flag the SDK does not call the scene's contact modifier for the actor.
    actorDesc.flags |= NX_AF_CONTACT_MODIFICATION;
    actorDesc.userData = userData;
    NxActor* actor = scene->createActor(actorDesc);
    if (!actor) return nullptr;
    if (!actors.append(actor) || !actorUserData.append(userData)) {
        KLOG_ERR(MODULE_PHYSICS, "cNPhysics::registerActor", "actor registry is full");
        if (actors.count > actorUserData.count) actors.eraseKeepingOrder(actors.count - 1);
        scene->releaseActor(*actor);
        return nullptr;
    }
    NxShape* const* shapes = actor->getShapes();
    // Overwrites any mask given in the shape descriptors, so a component that wants its own has to
    // set it after this call.
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i) shapes[i]->setGroupsMask(groupsMask);
    if (actor->isDynamic() && dynamicObjectsEnvironment) appendDynamicObject(dynamicObjectsEnvironment, userData);
    return actor;
}

// Actors registered earlier are entered now and later ones by registerActor, so the order of the
// calls does not matter. Each call appends without looking for duplicates; setting the same
// environment again repeats the entries unless the script emptied its array.
void cNPhysics::setDynamicObjectsEnvironment(IScriptEnvironment* environment)
{
    dynamicObjectsEnvironment = environment;
    if (!environment) return;
    for (uint32_t i = 0; i < actors.count; ++i)
        if (actors[i]->isDynamic()) appendDynamicObject(environment, actorUserData[i]);
}

// The timer stands still during a pass, so the steps done so far are added: with the timer at 10
// seconds and two steps done the answer is 10 plus two STEPs.
float cNPhysics::getPhysicsTime()
{
    return (timer ? timer->getTimeSeconds() : 0.0f) + simulatedTime;
}

IPhysicsContactModify* cNPhysics::getContactModify()
{
    return contactModify;
}

cBase* createPhysics()
{
    return new cNPhysics;
}

void cNPhysicsContactReport::onContactNotify(NxContactPair& pair, NxU32 events)
{
    // A deleted actor's pointer may no longer be followed, and the code beyond reads userData
    // through it.
    if (pair.isDeletedActor[0] || pair.isDeletedActor[1]) return;
    if (physics) physics->onContactNotify(pair, events);
}

namespace {

// The script array of that name, or null when the environment has none.
IScript::tArray* scriptArray(IScriptEnvironment* environment, const char* name)
{
    if (environment->getParameterType(name) != SCRIPT_PARAMETER_ARRAY) return nullptr;
    return environment->fieldAddress<IScript::tArray>(name, "cNPhysics::scriptArray");
}

uint8_t* arrayEntry(IScript::tArray* array, uint32_t index)
{
    // The product is taken in size_t so that a large index does not overflow 32 bits on a 64-bit
    // build.
    return static_cast<uint8_t*>(array->data) + size_t(index) * array->elementSize;
}

} // namespace

// Records the colliding objects of the selected groups in the script's parallel arrays, where one
// index means one object: the object, the time of its collision and, if the script has that array,
// a path-modify time starting at 0.
void cNPhysics::notifyEnvironment(IScriptEnvironment* environment, uint32_t mask, IPhysicsComponent* component0,
                                  uint16_t group0, IPhysicsComponent* component1, uint16_t group1)
{
    static const char* method = "cNPhysics::onContactNotify";
    // Shifting a 32-bit value by 32 or more is undefined, so larger group numbers count as not
    // selected.
    auto selects = [&](uint16_t group) { return group < 32 && ((mask >> group) & 1u) != 0; };
    if (!environment || (!selects(group0) && !selects(group1))) return;
    IScript::tArray* collidedObjectArray = scriptArray(environment, "collidedObjectArray");
    IScript::tArray* objectCollisionTimeArray = scriptArray(environment, "objectCollisionTimeArray");
    IScript::tArray* objectPathModifyTimeArray = scriptArray(environment, "objectPathModifyTimeArray");
    if (!collidedObjectArray || !objectCollisionTimeArray) {
        KLOG_ERR(MODULE_PHYSICS, method, "collision-notify environment without its object or time array");
        return;
    }
    // The script arrays name their element count nElem.
    auto check = [&](bool holds, const char* expression) {
        // Only logs; the contact is still processed when the counts differ.
        if (!holds) KLOG(assert_, MODULE_PHYSICS, method, "ASSERT %s %s:%d", expression, __FILE__, __LINE__);
    };
    check(collidedObjectArray->count == objectCollisionTimeArray->count,
          "collidedObjectArray->nElem == objectCollisionTimeArray->nElem");
    check(!objectPathModifyTimeArray || collidedObjectArray->count == objectPathModifyTimeArray->count,
          "objectPathModifyTimeArray == NULL || collidedObjectArray->nElem == objectPathModifyTimeArray->nElem");
    // One contact can add both objects, so two free entries are required up front: with capacity 8
    // a count of 6 passes and 7 is refused. The 64-bit sum cannot wrap.
    if (uint64_t(collidedObjectArray->capacity) < uint64_t(collidedObjectArray->count) + 2) {
        KLOG_ERR(MODULE_PHYSICS, method, "collisionNotifyEnvironment's collidedObjectArray is full!");
        KASSERT_FAILED(MODULE_PHYSICS, method);
        return;
    }
    // The game sizes the arrays; entries that would not fit the time arrays,
    // or elements too small for what they hold, are refused, not written.
    auto fits = [](IScript::tArray* array, uint32_t size) {
        return array->data && array->elementSize >= size && array->count < array->capacity;
    };
    auto append = [&](IPhysicsComponent* component) {
        IObject* object = component->getObject();
        if (!object) return;
        for (uint32_t i = 0; i < collidedObjectArray->count; ++i) {
            IObject* entry;
            std::memcpy(&entry, arrayEntry(collidedObjectArray, i), sizeof(entry));
            // An object already listed keeps its first collision time; it can be entered anew only
            // after the script has taken it out.
            if (entry == object) return;
        }
        // All arrays are tested before any is written, so a refusal cannot leave one longer than
        // the others.
        if (!fits(collidedObjectArray, sizeof(IObject*)) || !fits(objectCollisionTimeArray, sizeof(float)) ||
            (objectPathModifyTimeArray && !fits(objectPathModifyTimeArray, sizeof(float)))) {
            KLOG_ERR(MODULE_PHYSICS, method, "collision-notify arrays cannot take another entry");
            return;
        }
        std::memcpy(arrayEntry(collidedObjectArray, collidedObjectArray->count++), &object, sizeof(object));
        // This is the time of the pass, without simulatedTime, so contacts from several steps of
        // one pass get the same stamp.
        float now = timer ? timer->getTimeSeconds() : 0.0f;
        std::memcpy(arrayEntry(objectCollisionTimeArray, objectCollisionTimeArray->count++), &now, sizeof(now));
        if (objectPathModifyTimeArray) {
            float zero = 0.0f;
            std::memcpy(arrayEntry(objectPathModifyTimeArray, objectPathModifyTimeArray->count++), &zero,
                        sizeof(zero));
        }
    };
    if (selects(group0)) append(component0);
    if (selects(group1)) append(component1);
}

// Handles one touching pair of actors. Each shape pair in the contact stream goes to the notify
// environments, then each contact point to both components.
void cNPhysics::onContactNotify(NxContactPair& pair, NxU32 events)
{
    if (!pair.actors[0] || !pair.actors[1]) return;
    auto* component0 = static_cast<IPhysicsComponent*>(pair.actors[0]->userData);
    auto* component1 = static_cast<IPhysicsComponent*>(pair.actors[1]->userData);
    // Actors without a component, such as the test balls, have no one to tell.
    if (!component0 || !component1) return;
    const uint16_t group0 = component0->getCollisionGroup();
    const uint16_t group1 = component1->getCollisionGroup();
    const NxVec3& normalForce = pair.sumNormalForce;
    const NxVec3& frictionForce = pair.sumFrictionForce;
    // Takes the larger of the two sums, comparing squares to save roots: normal (0, 3, 4) and
    // friction (1, 0, 0) give 5. It covers the whole actor pair, so every point below reports the
    // same force, not its share.
    const float force = frictionForce.magnitudeSquared() > normalForce.magnitudeSquared() ? frictionForce.magnitude()
                                                                                          : normalForce.magnitude();

    // The stream can only be read forwards and nested: pair, then patch, then point.
    NxContactStreamIterator it(pair.stream);
    while (it.goNextPair()) {
        for (uint8_t i = 0; i < collisionNotifyEnvironments.count; ++i)
            notifyEnvironment(collisionNotifyEnvironments[i], collisionNotifyMasks[i], component0, group0, component1,
                              group1);
        NxShape* shape0 = it.getShape(0);
        NxShape* shape1 = it.getShape(1);
        // Wheel contacts stop here: the environments above have heard of them, but onContact is
        // not called.
        const bool reachComponents =
            shape0 && shape1 && !shape0->is(NX_SHAPE_WHEEL) && !shape1->is(NX_SHAPE_WHEEL);
        while (it.goNextPatch()) {
            const NxVec3& n = it.getPatchNormal();
            const Vector3 normal(n.x, n.y, n.z);
            while (it.goNextPoint()) {
                if (!reachComponents) continue;
                const NxVec3& p = it.getPoint();
                const Vector3 point(p.x, p.y, p.z);
                // Both components get the same normal; it is not turned round for component1, so a
                // receiver that cares about direction must allow for that.
                component0->onContact(component1, events, point, normal, force);
                component1->onContact(component0, events, point, normal, force);
            }
        }
    }
}

// The manager keeps the controller and the destructor purges it along with the rest. Returns null
// without a manager or a scene.
NxController* cNPhysics::createController(const NxControllerDesc& controllerDesc)
{
    if (!controllerManagerHolder.manager || !scene) return nullptr;
    return controllerManagerHolder.manager->createController(scene, controllerDesc);
}
