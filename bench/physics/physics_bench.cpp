/*
 * Times stepping a scene of balls falling onto a floor, and casting a single ray down into such a
 * scene. Each run builds its own kernel context, timer and physics service, with the ball count
 * taken from the benchmark's argument.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/nphysics.h"

namespace {

class cFrameTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 1.0f / 60.0f; }
};

// A floor and a grid of balls falling onto it and settling: the scene the
// service steps in a race, at 60 passes a second.
struct tScene {
    explicit tScene(int balls)
    {
        createKernelContext();
        physics = std::make_unique<cNPhysics>();
        physics->setTimer(&timer);
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(200.0f, 1.0f, 200.0f);
        box.group = 1;
        NxActorDesc floor;
        floor.shapes.push_back(&box);
        // Box dimensions are half extents, so the floor's top lies at y = -1 + 1 = 0.
        floor.globalPose.t = NxVec3(0.0f, -1.0f, 0.0f);
        physics->getScene()->createActor(floor);
        // Layers of 20 by 20: ball 425 starts at x -10, y 2, z -18.
        for (int i = 0; i < balls; ++i)
            physics->dropBall(Vector3(float(i % 20) * 2.0f - 20.0f, 1.0f + float(i / 400), float(i / 20 % 20) * 2.0f - 20.0f),
                              Vector3());
    }
    ~tScene()
    {
        // Members die after this body, so the service is released here, before its kernel context.
        physics.reset();
        destroyKernelContext();
    }

    cFrameTimer timer;
    std::unique_ptr<cNPhysics> physics;
};

void passWithFallingBalls(benchmark::State& state)
{
    tScene scene(int(state.range(0)));
    // Passes continue one simulation, so the mean shifts with the iteration count.
    for (auto _ : state) scene.physics->resolve();
    state.SetLabel("balls awake or settling, 1/60 s a pass");
}
BENCHMARK(passWithFallingBalls)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void raycastDown(benchmark::State& state)
{
    tScene scene(int(state.range(0)));
    Vector4 hit;
    float x = 0.0f;
    for (auto _ : state) {
        // Moves each ray along x, restarting at -20 once past 20.
        x = x > 20.0f ? -20.0f : x + 0.37f;
        benchmark::DoNotOptimize(
            scene.physics->raycast(Vector3(x, 50.0f, 0.3f), Vector3(0.0f, -1.0f, 0.0f), &hit, nullptr, 0xFFFFFFFF));
    }
}
BENCHMARK(raycastDown)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
