/*
 * Tests the physics service through its public calls and then reads the result back from the SDK
 * scene, so that translation errors between the two show up. The fixture supplies a service and a
 * timer, and fake components act as owners of actors and count the steps they are given. A pass
 * sets the frame time and resolves the service, which steps the scene and the added components.
 * The other parts cover ray casts, materials, script arrays, the dependency graph, logging,
 * process exit and debug lines. Owners are plain locals, so tests that add them as components take
 * them out again before they end.
 */
#include <cstring>

#include "base/timer.h"
#include "implementation/script/iscript.h"
#include "kernel/dependencygraph.h"
#include "physics/physicsinit.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physicsfixture.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/recordingdebugrender.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

// The collision table the service sets up at start.
bool expectedCollide(int i, int j)
{
    // Matches the two groups in either order, which keeps the table symmetric.
    auto pair = [&](int a, int b) { return (i == a && j == b) || (i == b && j == a); };
    // Groups 0 and 4 collide with nothing, not even with themselves.
    if (i == 0 || j == 0 || i == 4 || j == 4) return false;
    // Group 8 is settled here, before the general rule: it meets group 1 and nothing else, so 8
    // with 8 is false.
    if (i == 8 || j == 8) return pair(1, 8);
    // The remaining pairs collide unless listed: 3 with 3 does, 3 with 9 does not.
    return !pair(2, 5) && !pair(2, 9) && !pair(3, 9);
}

TEST_F(PhysicsService, StartsWithTheEnginesCollisionTableAndReportsEveryPair)
{
    NxScene* scene = physics->getScene();
    ASSERT_NE(scene, nullptr);
    NxVec3 gravity;
    scene->getGravity(gravity);
    EXPECT_EQ(gravity, NxVec3(0.0f, -19.81f, 0.0f));
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            EXPECT_EQ(scene->getGroupCollisionFlag(NxU16(i), NxU16(j)), expectedCollide(i, j)) << i << "-" << j;
            // 14 is 2 + 4 + 8, the bits for start, end and continued touch.
            EXPECT_EQ(scene->getActorGroupPairFlags(NxU16(i), NxU16(j)), 14u);
        }
    EXPECT_STREQ(physics->getName(), "Physics");
    EXPECT_EQ(physics->classId, ClassID::PHYSICS);
    EXPECT_NE(physics->getCookingInterface(), nullptr);
    EXPECT_NE(physics->getContactModify(), nullptr);
    EXPECT_EQ(physics->getSDK()->getParameter(NX_VISUALIZATION_SCALE), 1.0f);
}

TEST_F(PhysicsService, GroupRulesAreTranslatedForTheScene)
{
    NxScene* scene = physics->getScene();
    struct tCase {
        uint32_t engineFlags;
        NxU32 sceneFlags;
    };
    // The engine's bits lie one place above the scene's: 0x04 becomes start touch, 0x08 end touch
    // and 0x10 touch. Other bits are dropped, so 0xFF yields just these three.
    const tCase cases[] = {
        {0x02, 0}, // not a notification bit: clears the pair
        {0x04, NX_NOTIFY_ON_START_TOUCH},
        {0x08, NX_NOTIFY_ON_END_TOUCH},
        {0x10, NX_NOTIFY_ON_TOUCH},
        {0xFF, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH},
    };
    for (const tCase& c : cases) {
        // Set as (3, 6) and read as (6, 3), since a pair has no order. The flags replace the
        // earlier ones, so no case sees bits from the one before.
        physics->setActorGroupPairFlags(3, 6, c.engineFlags);
        EXPECT_EQ(scene->getActorGroupPairFlags(6, 3), c.sceneFlags) << c.engineFlags;
    }

    // This pair collides in the starting table, so a false afterwards comes from this call.
    physics->setGroupCollisionFlag(6, 7, false);
    EXPECT_FALSE(scene->getGroupCollisionFlag(7, 6));

    // 9 names no filter operation and falls back to AND; 1 and 2 are OR and XOR.
    physics->setFilterOps(9, 1, 2);
    NxFilterOp op0, op1, op2;
    scene->getFilterOps(op0, op1, op2);
    EXPECT_EQ(op0, NX_FILTEROP_AND);
    EXPECT_EQ(op1, NX_FILTEROP_OR);
    EXPECT_EQ(op2, NX_FILTEROP_XOR);
    // Setting the operations also turns the filter result on and fills both constants with ones.
    EXPECT_TRUE(scene->getFilterBool());
    EXPECT_EQ(scene->getFilterConstant0().bits3, 0xFFFFFFFFu);
    EXPECT_EQ(scene->getFilterConstant1().bits0, 0xFFFFFFFFu);
    // 6 is the highest operation and is still accepted, while -1 falls back to AND.
    physics->setFilterOps(6, 0, -1);
    scene->getFilterOps(op0, op1, op2);
    EXPECT_EQ(op0, NX_FILTEROP_SWAP_AND);
    EXPECT_EQ(op2, NX_FILTEROP_AND);

    physics->setDominanceGroupPair(1, 2, 0.0f, 1.0f);
    EXPECT_EQ(scene->getDominanceGroupPair(1, 2).dominance0, 0.0f);
}

TEST_F(PhysicsService, RegisteredActorsCarryTheirOwnerTheGroupsMaskAndContactModification)
{
    cFakeComponent floor, ball;
    NxActor* f = registerFloor(&floor);
    NxActor* b = registerBall(&ball, NxVec3(0.0f, 2.0f, 0.0f));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(f->userData, &floor);
    EXPECT_TRUE(b->readActorFlag(NX_AF_CONTACT_MODIFICATION));
    // The mask is full here; a dropped ball, which is not registered, has an empty one.
    EXPECT_EQ(b->getShapes()[0]->getGroupsMask().bits2, 0xFFFFFFFFu);
    EXPECT_EQ(physics->getNActor(), 2u);

    // A refused descriptor registers nothing.
    NxActorDesc empty;
    NxBodyDesc body;
    // A body without a shape makes the descriptor invalid.
    empty.body = &body;
    EXPECT_EQ(physics->registerActor(empty, &ball), nullptr);
    EXPECT_EQ(physics->getNActor(), 2u);
}

TEST_F(PhysicsService, RemovingAComponentReleasesItsActorsAndKeepsTheOrder)
{
    cFakeComponent a, b, c;
    for (cFakeComponent* comp : {&a, &b, &c}) physics->addComponent(comp);
    registerFloor(&a, -5.0f);
    NxActor* actorB = registerBall(&b, NxVec3(0.0f, 2.0f, 0.0f));
    NxActor* actorC = registerBall(&c, NxVec3(3.0f, 2.0f, 0.0f));
    cFakeComponent stranger;
    // Removing a component that was not added changes nothing.
    physics->removeComponent(&stranger);
    EXPECT_EQ(physics->getNComponent(), 3u);

    physics->removeComponent(&a);
    EXPECT_EQ(physics->getNComponent(), 2u);
    ASSERT_EQ(physics->getNActor(), 2u);
    // The floor's actor was first. With it gone the others move down one place and keep their
    // order.
    EXPECT_EQ(physics->getActor(0), actorB);
    EXPECT_EQ(physics->getActor(1), actorC);
    EXPECT_EQ(physics->getScene()->getNbActors(), 2u);

    // Only the remaining components are stepped.
    pass(0.02f);
    EXPECT_TRUE(a.stepTimes.empty());
    // The pass of 0.02 s reaches the component as a single step call.
    EXPECT_EQ(b.stepTimes.size(), 1u);
    // The components are locals and end before the fixture deletes the service, so they are taken
    // out here.
    physics->removeComponent(&b);
    physics->removeComponent(&c);
    EXPECT_EQ(physics->getScene()->getNbActors(), 0u);
}

TEST_F(PhysicsService, RaycastAnswersTheOwnerOfARegisteredActorOnly)
{
    cFakeComponent floor;
    // The floor is in group 1, which the ray's mask selects with bit 1.
    registerFloor(&floor, 0.0f, 1);
    Vector4 hit(9.0f, 9.0f, 9.0f, 9.0f);
    IPhysicsComponent* owner = nullptr;

    // The direction has length 3: it need not be normalised, and the hit still lies on the floor
    // at y = 0.
    EXPECT_TRUE(physics->raycast(Vector3(1.0f, 10.0f, 2.0f), Vector3(0.0f, -3.0f, 0.0f), &hit, &owner, 1u << 1));
    EXPECT_EQ(owner, &floor);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.x, 1.0f, 1e-4f);
    EXPECT_EQ(hit.w, 0.0f);

    // A dropped ball is hit but has no owner to report.
    physics->dropBall(Vector3(1.0f, 5.0f, 2.0f), Vector3());
    // Set beforehand to show that a hit without an owner leaves the caller's pointer as it was.
    owner = &floor;
    EXPECT_TRUE(physics->raycast(Vector3(1.0f, 10.0f, 2.0f), Vector3(0.0f, -1.0f, 0.0f), &hit, &owner, 0xFFFFFFFF));
    EXPECT_EQ(owner, &floor);
    // The ball's centre is at 5 and its radius is 0.4, so the ray from above meets it at 5.4,
    // before the floor.
    EXPECT_NEAR(hit.y, 5.4f, 1e-3f);

    // Misses: groups without the ball's 7 and the floor's 1, and a ray upwards.
    hit = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
    owner = nullptr;
    EXPECT_FALSE(physics->raycast(Vector3(1.0f, 10.0f, 2.0f), Vector3(0.0f, -1.0f, 0.0f), &hit, &owner,
                                  ~((1u << 7) | (1u << 1))));
    // A miss overwrites the nines with zeros, so the hit point is written in both outcomes.
    EXPECT_EQ(hit.x, 0.0f);
    EXPECT_EQ(hit.w, 0.0f);
    EXPECT_EQ(owner, nullptr);
    // The owner pointer may be null when the caller does not want the owner.
    EXPECT_FALSE(physics->raycast(Vector3(1.0f, 10.0f, 2.0f), Vector3(0.0f, 1.0f, 0.0f), &hit, nullptr, 0xFFFFFFFF));
}

TEST_F(PhysicsService, TheTestBallIsAnUnregisteredBouncyHeavySphereInGroupSeven)
{
    physics->dropBall(Vector3(0.0f, 3.0f, 0.0f), Vector3(700.0f, 0.0f, 0.0f));
    // The service keeps no list entry for the ball, so it is found by searching the scene.
    std::vector<NxActor*> balls = unregisteredActors();
    ASSERT_EQ(balls.size(), 1u);
    NxActor* ball = balls[0];
    EXPECT_EQ(physics->getNActor(), 0u);
    EXPECT_TRUE(ball->isDynamic());
    EXPECT_EQ(ball->getMass(), 70.0f);
    ASSERT_EQ(ball->getNbShapes(), 1u);
    NxShape* shape = ball->getShapes()[0];
    EXPECT_EQ(shape->getType(), NX_SHAPE_SPHERE);
    EXPECT_EQ(shape->getGroup(), 7);
    EXPECT_TRUE(shape->getFlag(NX_SF_VISUALIZATION));
    EXPECT_EQ(shape->getGroupsMask().bits0, 0u);
    EXPECT_EQ(shape->getMaterial(), physics->getMaterial("pattogos")->getMaterialIndex());
    EXPECT_EQ(ball->userData, nullptr);

    // The force acts over the first step: 700 / 70 * 0.01 = 0.1 m/s.
    pass(0.011f);
    // The frame of 0.011 s holds one fixed step of 0.01 s. A second step could add the effect of
    // more force or time, so the frame stays below 0.02.
    EXPECT_NEAR(ball->getLinearVelocity().x, 0.1f, 1e-4f);
}

// One run of the drop scene: the ball's pose after a second at 60 passes a second.
NxMat34 dropAndSettle(cNPhysics& physics, cFakeComponent& floor, physicstest::cFakeTimer& timer)
{
    // The dimensions are half sizes: with its centre at y = -1 and a half height of 1 the floor's
    // top lies at 0.
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(20.0f, 1.0f, 20.0f);
    box.group = 1;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.globalPose.t = NxVec3(0.0f, -1.0f, 0.0f);
    physics.registerActor(desc, &floor);
    physics.dropBall(Vector3(0.0f, 3.0f, 0.0f), Vector3(3000.0f, 0.0f, 1500.0f));
    // 120 passes of 1/60 s make 2 s of frame time, enough for the ball to land and come to rest in
    // height.
    timer.delta = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) physics.resolve();
    NxScene* scene = physics.getScene();
    // The floor is static and the ball is the one dynamic actor, so the first dynamic actor found
    // is the ball.
    for (NxU32 i = 0; i < scene->getNbActors(); ++i)
        if (scene->getActors()[i]->isDynamic()) return scene->getActors()[i]->getGlobalPose();
    // Reached if no ball was made.
    return NxMat34();
}

TEST_F(PhysicsService, AFixedStepRunOfTheDropSceneIsTheSameEveryRun)
{
    cFakeComponent floor;
    NxMat34 first = dropAndSettle(*physics, floor, timer);
    // A fresh service gives the second run a scene without traces of the first. It does not
    // inherit the timer, which has to be set again.
    physics = std::make_unique<cNPhysics>();
    physics->setTimer(&timer);
    NxMat34 second = dropAndSettle(*physics, floor, timer);

    // A comparison of the bytes, since the runs must agree to the last bit and not merely come
    // close.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof(NxMat34)), 0);
    // Resting on the floor (top at 0) with its radius of 0.4, and pushed sideways.
    EXPECT_NEAR(first.t.y, 0.4f, 0.02f);
    EXPECT_GT(first.t.x, 0.0f);
    EXPECT_GT(first.t.z, 0.0f);
}

TEST_F(PhysicsService, MaterialsAreMadeOnceByNameAndRecreatedWhenChanged)
{
    cNPhysicsMaterial* ice = physics->getMaterial("ice");
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(physics->getMaterial("ice"), ice);
    // Names are compared with case, so these are two materials.
    EXPECT_NE(physics->getMaterial("Default"), physics->getMaterial("default"));
    NxMaterial* first = ice->getNxMaterial();
    ASSERT_NE(first, nullptr);
    // A new material already has its SDK object but counts as applied only after a pass.
    EXPECT_FALSE(ice->isApplied());

    cFakeComponent owner;
    NxActor* ball = registerBall(&owner, NxVec3(0.0f, 5.0f, 0.0f));
    // The shape refers to the material by index, so that index has to lead to the current SDK
    // object after the material is applied.
    ball->getShapes()[0]->setMaterial(ice->getMaterialIndex());
    // A pass of zero length is enough to apply materials.
    pass(0.0f);
    EXPECT_TRUE(ice->isApplied());
    EXPECT_EQ(ball->getShapes()[0]->getMaterial(), ice->getMaterialIndex());
    EXPECT_EQ(physics->getScene()->getMaterialFromIndex(ice->getMaterialIndex()), ice->getNxMaterial());

    LogScope log;
    EXPECT_EQ(physics->getMaterial(nullptr), nullptr);
    EXPECT_TRUE(log->contains("name != NULL"));
}

TEST_F(PhysicsService, CollisionNotifyEnvironmentsAreAddedAndRemovedByEnvironment)
{
    cScriptEnvironment a, b;
    // Removing from an empty list is allowed and does nothing.
    physics->removeCollisionNotifyEnvironment(&a);
    EXPECT_EQ(physics->getNCollisionNotifyEnvironment(), 0u);
    physics->addCollisionNotifyEnvironment(&a, 1u << 3);
    physics->addCollisionNotifyEnvironment(&b, 1u << 5);
    // A second entry for the same environment, with its own mask: entries are not merged.
    physics->addCollisionNotifyEnvironment(&a, 1u << 6);
    physics->removeCollisionNotifyEnvironment(&a);
    // One call removes one entry: three become two here and one after the next call. The last call
    // finds no entry of a and leaves b alone.
    EXPECT_EQ(physics->getNCollisionNotifyEnvironment(), 2u);
    physics->removeCollisionNotifyEnvironment(&a);
    physics->removeCollisionNotifyEnvironment(&a);
    EXPECT_EQ(physics->getNCollisionNotifyEnvironment(), 1u);
}

TEST_F(PhysicsService, DynamicActorsReachTheDynamicObjectsArray)
{
    cFakeComponent floor, early, late;
    registerFloor(&floor);
    registerBall(&early, NxVec3(0.0f, 2.0f, 0.0f));

    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_ARRAY, "dynamicObjects");
    auto* array = static_cast<IScript::tArray*>(env.getParameter("dynamicObjects"));
    ASSERT_NE(array, nullptr);
    // The array has to be initialised before the service is given the environment, as the service
    // fills it at once.
    IScript::tArray::init(array, 1);

    physics->setDynamicObjectsEnvironment(&env);
    array = static_cast<IScript::tArray*>(env.getParameter("dynamicObjects"));
    // The ball registered earlier is picked up when the environment is set; the static floor is
    // left out.
    ASSERT_EQ(array->count, 1u);
    registerBall(&late, NxVec3(3.0f, 2.0f, 0.0f));
    ASSERT_EQ(array->count, 2u);
    // The array grew to the size it needs, with no spare room.
    EXPECT_EQ(array->capacity, 2u);
    IPhysicsComponent* entries[2];
    // The elements are component pointers laid elementSize bytes apart, so they are copied out as
    // bytes and not read through a typed pointer.
    for (int i = 0; i < 2; ++i)
        std::memcpy(&entries[i], static_cast<uint8_t*>(array->data) + size_t(i) * array->elementSize, sizeof(void*));
    EXPECT_EQ(entries[0], &early);
    EXPECT_EQ(entries[1], &late);
    IScript::tArray::freeArray(array);

    cScriptEnvironment without;
    LogScope log;
    physics->setDynamicObjectsEnvironment(&without);
    EXPECT_TRUE(log->contains("no array \"dynamicObjects\""));
}

TEST_F(PhysicsService, InsertLinksTheServiceAfterTheTimerAndBeforeItsComponents)
{
    cTimer timerNode;
    // The service finds the timer through this slot when it is inserted, and makes it its blocker.
    setKernelService(ClassID::TIMER, &timerNode);
    cFakeComponent a, b;
    physics->addComponent(&a);
    physics->addComponent(&b);
    cDependencyGraph graph;
    physics->insert(&graph, 5);
    // Links asked for by insert and remove stay pending until this call, so the node data is read
    // after it.
    graph.applyPendingLinks();
    tGraphNodeData* data = physics->getGraphNodeData();
    ASSERT_NE(data, nullptr);
    // The timer blocks the service and the service blocks its components: the order is timer,
    // service, then a and b as they were added.
    ASSERT_EQ(data->nBlocker, 1);
    EXPECT_EQ(data->blockers[0]->node, &timerNode);
    ASSERT_EQ(data->nDependent, 2);
    EXPECT_EQ(data->dependents[0]->node, &a);
    EXPECT_EQ(data->dependents[1]->node, &b);
    // The value given to the service's insert is handed on to its components.
    EXPECT_EQ(a.inserted, std::vector<int32_t>{5});

    physics->remove(&graph);
    graph.applyPendingLinks();
    EXPECT_EQ(a.nRemove, 1);
    EXPECT_EQ(b.nRemove, 1);
    data = physics->getGraphNodeData();
    // Either form means unlinked: no node data, or data with both counts at zero.
    EXPECT_TRUE(!data || (data->nBlocker == 0 && data->nDependent == 0));
    // The components and the timer node are locals, so the service and the slot must let go of
    // them before the test ends.
    physics->removeComponent(&a);
    physics->removeComponent(&b);
    setKernelService(ClassID::TIMER, nullptr);
}

TEST_F(PhysicsService, ThePhysicsInitRegistersTheServiceAndItsShutdownDeletesIt)
{
    // The fixture keeps its own service out of the kernel slot, so what is found there afterwards
    // comes from this call.
    initPhysics();
    auto* service = kernelService<IPhysics>(ClassID::PHYSICS);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->classId, ClassID::PHYSICS);
    EXPECT_NE(getKernelFactory(ClassID::PHYSICS_CAR_COMPONENT), nullptr);
    shutdownPhysics();
    EXPECT_EQ(getKernelService(ClassID::PHYSICS), nullptr);
    EXPECT_EQ(getKernelFactory(ClassID::PHYSICS), nullptr);
}

TEST_F(PhysicsService, SdkReportsReachThePhysicsLogAndDebugCodesAreDropped)
{
    LogScope log;
    ASSERT_NE(physXLog, nullptr);
    physXLog->reportError(NXE_INVALID_PARAMETER, "bad value", "scene.cpp", 12);
    physXLog->reportError(NXE_DB_WARNING, "chatter", "scene.cpp", 13);
    // The answer tells the SDK to carry on after a failed assertion instead of stopping.
    EXPECT_EQ(physXLog->reportAssertViolation("a > b", "actor.cpp", 7), NX_AR_CONTINUE);
    physXLog->print("hello");
    EXPECT_TRUE(log->contains("Nx Error: scene.cpp(12) bad value"));
    // The database warning is filtered by its code, although it came through the same call as the
    // error.
    EXPECT_FALSE(log->contains("chatter"));
    EXPECT_TRUE(log->contains("Nx assert: actor.cpp(7) a > b"));
    EXPECT_TRUE(log->contains("Nx msg: hello"));

    // The SDK's own refusals arrive the same way.
    log->clear();
    NxActorDesc empty;
    NxBodyDesc body;
    empty.body = &body;
    cFakeComponent owner;
    EXPECT_EQ(physics->registerActor(empty, &owner), nullptr);
    EXPECT_TRUE(log->contains("Nx Error: "));
    EXPECT_TRUE(log->contains("invalid actor descriptor"));
}

using PhysicsServiceDeathTest = PhysicsService;

TEST_F(PhysicsServiceDeathTest, AMissingRuntimeEndsTheProcessWithAFailure)
{
    // This style starts the test program anew for the child process, so no thread state of the
    // parent is copied into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The switch is set inside the statement and so takes effect in the child process; the
    // parent's runtime is left alone.
    EXPECT_EXIT(
        {
            NxSimulateMissingRuntime(true, false);
            cNPhysics service;
        },
        ::testing::ExitedWithCode(1), "");
    // The second switch is tried by itself, since either one must be enough to end the process.
    EXPECT_EXIT(
        {
            NxSimulateMissingRuntime(false, true);
            cNPhysics service;
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

// With a debug-render service registered after the physics started, as the
// game registers it, each pass redraws the scene's wire frames in yellow and
// the vertical line through the origin; a service that goes takes the
// render with it, and the passes go on without it.
TEST_F(PhysicsService, DebugLinesRedrawTheSceneEachPassWhileTheServiceStands)
{
    cFakeComponent owner;
    registerFloor(&owner);
    auto manager = std::make_unique<cRecordingRenderManager>();
    pass(0.05f);
    cRecordingRender* render = manager->named("PhysicsInteremdiateRender");
    ASSERT_NE(render, nullptr);
    // A reference into the render, so later passes show up in it without another lookup.
    const cRecordingLines& lines = *render->lists.at(0);
    EXPECT_EQ(lines.colour, (std::vector<float>{1.0f, 1.0f, 0.0f, 1.0f}));
    // The floor box's twelve edges and its axes, the world axes and the vertical line.
    ASSERT_EQ(lines.lines.size(), 12u + 3u + 3u + 1u);
    const auto& last = lines.lines.back();
    // The vertical line is drawn last, after the scene's own lines.
    EXPECT_EQ(last.from.y, -100000.0f);
    EXPECT_EQ(last.to.y, 100000.0f);
    bool floorEdge = false;
    // The floor is 20 to each side with its top at 0, so an edge along its top starts at x = -20,
    // y = 0.
    for (const auto& line : lines.lines) floorEdge |= line.from.x == -20.0f && line.from.y == 0.0f;
    EXPECT_TRUE(floorEdge) << "no edge on the floor's top";
    pass(0.05f);
    // Still 12 + 3 + 3 + 1 = 19, which means that the list is emptied before it is drawn again.
    EXPECT_EQ(lines.lines.size(), 19u) << "lines piled up over passes";

    // The render and its line lists go with the manager, so neither may be read from here on.
    manager.reset();
    EXPECT_TRUE(pass(0.05f));
    // A service registered again gets a render of its own.
    cRecordingRenderManager again;
    // The render is made during a pass, so one has to run before it can be looked up.
    pass(0.05f);
    EXPECT_NE(again.named("PhysicsInteremdiateRender"), nullptr);
}
