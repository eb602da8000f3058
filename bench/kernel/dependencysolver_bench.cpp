#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "implementation/base/idependencynode.h"
#include "kernel/dependencygraph.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencysolver.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"

namespace {

class cBenchNode : public IDependencyNode {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override
    {
        valid = true;
        ++nResolve;
        return changed;
    }
    tGraphNodeData* getGraphNodeData() override { return data; }
    void setGraphNodeData(tGraphNodeData* newData) override { data = newData; }
    bool isValid() override { return valid; }
    void invalidate() override { valid = false; }
    void validate() override { valid = true; }

    bool changed = true;
    bool valid = true;
    uint64_t nResolve = 0;

private:
    tGraphNodeData* data = nullptr;
};

// A frame-sized scene: the timer root fans out into a nine-way tree of
// objects and components (five levels), and one render target waits for
// every eighth of them, as render targets wait for their render components.
constexpr uint32_t NUM_NODES = 10000;
constexpr uint32_t FAN_OUT = 9;
constexpr uint32_t TARGET_EVERY = 8;

struct tScene {
    cDependencyGraph graph;
    cQueueBasedDependencySolver solver;
    std::unique_ptr<cBenchNode[]> nodes{new cBenchNode[NUM_NODES]};

    tScene()
    {
        cBenchNode& target = nodes[NUM_NODES - 1];
        target.classId = ClassID::RENDER_TARGET;
        for (uint32_t i = 1; i + 1 < NUM_NODES; ++i) {
            graph.addLink(&nodes[(i - 1) / FAN_OUT], &nodes[i], 1, 0);
            if (i % TARGET_EVERY == 0) graph.addLink(&nodes[i], &target, 1, 0);
        }
        graph.setRootNode(&nodes[0]);
        solver.setGraph(&graph);
        solver.resolve(0, 0);
    }
    uint64_t totalResolves() const
    {
        uint64_t n = 0;
        for (uint32_t i = 0; i < NUM_NODES; ++i) n += nodes[i].nResolve;
        return n;
    }
};

// Every node changes: one full pass that resolves all 10,000 nodes.
void BM_QueueSolverPassAllChanged(benchmark::State& state)
{
    tScene scene;
    uint64_t before = scene.totalResolves();
    for (auto _ : state) scene.solver.resolve(0, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * NUM_NODES);
    state.counters["resolved/pass"] = double(scene.totalResolves() - before) / double(state.iterations());
}
BENCHMARK(BM_QueueSolverPassAllChanged)->Unit(benchmark::kMicrosecond);

// Only the nodes on one path from the root change, so below that path one
// blocker in each level has changed and everything else is validated.
void BM_QueueSolverPassOneBlockerChanged(benchmark::State& state)
{
    tScene scene;
    for (uint32_t i = 1; i < NUM_NODES; ++i) scene.nodes[i].changed = false;
    std::vector<uint32_t> path;
    for (uint32_t i = NUM_NODES - 2; i != 0; i = (i - 1) / FAN_OUT) path.push_back(i);
    for (uint32_t i : path) scene.nodes[i].changed = true;
    scene.solver.resolve(0, 0);

    uint64_t before = scene.totalResolves();
    for (auto _ : state) scene.solver.resolve(0, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * NUM_NODES);
    state.counters["resolved/pass"] = double(scene.totalResolves() - before) / double(state.iterations());
}
BENCHMARK(BM_QueueSolverPassOneBlockerChanged)->Unit(benchmark::kMicrosecond);

// A whole scheduler pass as the main loop runs it: the clock, a few timed
// tasks, then the solver over the 10,000-node scene.
void BM_SchedulerPass(benchmark::State& state)
{
    tScene scene;
    createKernelContext();
    cWin32KernelTimer timer;
    setKernelService(ClassID::KERNEL_TIMER, &timer);
    cScheduler scheduler;
    scheduler.setWaiter(&scene.solver);
    for (uint32_t i = 0; i < 4; ++i) scheduler.addTask(50 * (i + 1), [](uint32_t, void*) {}, nullptr, true);
    for (auto _ : state) scheduler.tick(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * NUM_NODES);
    state.counters["per node"] =
        benchmark::Counter(double(NUM_NODES), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    setKernelService(ClassID::KERNEL_TIMER, nullptr);
    destroyKernelContext();
}
BENCHMARK(BM_SchedulerPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
