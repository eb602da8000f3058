// The PhysX layer's step beside bare Bullet on the same scene: a floor and a
// grid of balls that fall, topple and settle, stepped at 60 passes a second
// in the fixed steps the physics service uses. The layer runs as the service
// sets it up: every actor-group pair asks for contact reports, and the
// report, like the service's for actors without a component, reads nothing.
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/peerrun.h"
#include "platform/physx/nxphysics.h"

// Counts the heap allocations of the steady-state passes.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
namespace {
std::atomic<uint64_t> nAllocation{0};
}
extern "C" void* malloc(size_t size)
{
    nAllocation.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* realloc(void* memory, size_t size)
{
    nAllocation.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    nAllocation.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
#define KORVANE_COUNT_ALLOCATIONS 1
#endif

namespace {

constexpr float PASS = 1.0f / 60.0f;
constexpr float STEP = 0.01f; // the physics service's fixed step
constexpr int MAX_STEPS = 8;
constexpr int PASSES = 600;
constexpr float GRAVITY = -19.81f;
constexpr float RADIUS = 0.4f;
constexpr float MASS = 70.0f;
constexpr float FRICTION = 0.0f; // the default material, as the service's test balls have
constexpr float RESTITUTION = 0.0f;

uint64_t allocations()
{
#ifdef KORVANE_COUNT_ALLOCATIONS
    return nAllocation.load(std::memory_order_relaxed);
#else
    return 0;
#endif
}

// Twenty by twenty columns, two metres apart, one ball a metre above the
// next, so the stacks topple as they land.
btVector3 ballPosition(int i)
{
    return btVector3(float(i % 20) * 2.0f - 20.0f, 1.0f + float(i / 400), float(i / 20 % 20) * 2.0f - 20.0f);
}

class cQuietReport : public NxUserContactReport {
public:
    void onContactNotify(NxContactPair& pair, NxU32) override
    {
        if (pair.actors[0]->userData && pair.actors[1]->userData) ++nRead;
        ++nReport;
    }
    uint64_t nReport = 0;
    uint64_t nRead = 0;
};

struct tLayerScene {
    explicit tLayerScene(int balls)
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, GRAVITY, 0.0f);
        desc.userContactReport = &report;
        scene = sdk->createScene(desc);
        scene->setTiming(STEP, MAX_STEPS, NX_TIMESTEP_FIXED);
        for (NxActorGroup i = 0; i < 32; ++i)
            for (NxActorGroup j = 0; j < 32; ++j)
                scene->setActorGroupPairFlags(i, j, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH |
                                                        NX_NOTIFY_ON_TOUCH);
        NxMaterialDesc material;
        material.dynamicFriction = material.staticFriction = FRICTION;
        material.restitution = RESTITUTION;
        scene->getMaterialFromIndex(0)->loadFromDesc(material);

        NxBoxShapeDesc box;
        box.dimensions = NxVec3(200.0f, 1.0f, 200.0f);
        NxActorDesc floor;
        floor.shapes.push_back(&box);
        floor.globalPose.t = NxVec3(0.0f, -1.0f, 0.0f);
        scene->createActor(floor);
        for (int i = 0; i < balls; ++i) {
            NxSphereShapeDesc sphere;
            sphere.radius = RADIUS;
            NxBodyDesc body;
            body.mass = MASS;
            NxActorDesc ball;
            ball.shapes.push_back(&sphere);
            ball.body = &body;
            btVector3 p = ballPosition(i);
            ball.globalPose.t = NxVec3(p.x(), p.y(), p.z());
            scene->createActor(ball);
        }
    }
    ~tLayerScene() { sdk->release(); }
    void pass()
    {
        scene->simulate(PASS);
        scene->flushStream();
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }

    cQuietReport report;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

// The same bodies, materials, damping and sleep thresholds in Bullet alone.
struct tBulletScene {
    explicit tBulletScene(int balls)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          floorShape(btVector3(200.0f, 1.0f, 200.0f)), ballShape(RADIUS)
    {
        world.setGravity(btVector3(0.0f, GRAVITY, 0.0f));
        gDeactivationTime = 0.4f; // the layer's rest before sleep
        // Bullet multiplies the two bodies' values where the layer averages
        // the materials': the square roots give the same contact values.
        const float friction = std::sqrt(FRICTION), restitution = std::sqrt(RESTITUTION);
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0f, nullptr, &floorShape);
        floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -1.0f, 0.0f));
        floorInfo.m_friction = friction;
        floorInfo.m_restitution = restitution;
        bodies.push_back(std::make_unique<btRigidBody>(floorInfo));
        btVector3 inertia;
        ballShape.calculateLocalInertia(MASS, inertia);
        for (int i = 0; i < balls; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(MASS, nullptr, &ballShape, inertia);
            info.m_startWorldTransform.setOrigin(ballPosition(i));
            info.m_friction = friction;
            info.m_restitution = restitution;
            info.m_angularDamping = 0.05f;
            info.m_linearSleepingThreshold = 0.15f;
            info.m_angularSleepingThreshold = 0.14f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
        }
        for (auto& body : bodies) world.addRigidBody(body.get());
    }
    ~tBulletScene()
    {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    void pass() { world.stepSimulation(PASS, MAX_STEPS, STEP); }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape floorShape;
    btSphereShape ballShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// One turn: a fresh scene (not timed), its passes (timed), and the
// allocations of the second half, when the scene has settled into its pairs.
// One turn: both scenes made afresh (not timed), then stepped pass by pass
// in turn, each pass timed on its own, so that a change of the machine's load
// falls on both sides alike. Allocations are counted over the second half,
// when the scenes have settled into their pairs.
struct tTurn {
    double layerSeconds = 0.0, bulletSeconds = 0.0;
    double layerAllocationsPerPass = 0.0, bulletAllocationsPerPass = 0.0;
    double reportsPerPass = 0.0;
};

tTurn runTurn(int balls)
{
    tTurn turn;
    tLayerScene layer(balls);
    tBulletScene bullet(balls);
    uint64_t layerAllocations = 0, bulletAllocations = 0;
    for (int i = 0; i < PASSES; ++i) {
        const bool counted = i >= PASSES / 2;
        uint64_t before = allocations();
        double start = peerrun::now();
        layer.pass();
        double middle = peerrun::now();
        uint64_t between = allocations();
        bullet.pass();
        double end = peerrun::now();
        turn.layerSeconds += middle - start;
        turn.bulletSeconds += end - middle;
        if (counted) {
            layerAllocations += between - before;
            bulletAllocations += allocations() - between;
        }
    }
    const double counted = double(PASSES - PASSES / 2);
    turn.layerAllocationsPerPass = double(layerAllocations) / counted;
    turn.bulletAllocationsPerPass = double(bulletAllocations) / counted;
    turn.reportsPerPass = double(layer.report.nReport) / PASSES;
    return turn;
}

void stepSettlingBalls(benchmark::State& state)
{
    const int balls = int(state.range(0));
    tTurn turn;
    std::vector<double> layerTimes, bulletTimes;
    for (auto _ : state) {
        turn = runTurn(balls);
        layerTimes.push_back(turn.layerSeconds);
        bulletTimes.push_back(turn.bulletSeconds);
        state.SetIterationTime(turn.layerSeconds + turn.bulletSeconds);
    }
    peerrun::report(state, "step, " + std::to_string(balls) + " balls on a floor, per pass", "ms", false, layerTimes,
                    bulletTimes, [](double seconds) { return seconds * 1000.0 / PASSES; });
    state.counters["layer allocs/pass"] = turn.layerAllocationsPerPass;
    state.counters["bullet allocs/pass"] = turn.bulletAllocationsPerPass;
    state.counters["reports/pass"] = turn.reportsPerPass;
}
BENCHMARK(stepSettlingBalls)->Arg(100)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

PEERRUN_MAIN("layer", "bullet")
