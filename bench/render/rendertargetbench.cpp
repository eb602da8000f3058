// The render target's draw list: filing components in and out, and one pass
// over a scene whose blended run is sorted each time. The scaling pairs take
// a count and ten times that count in turn, so that both see the same
// machine load; their ratio is what the linear goal is read from.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/peerrun.h"
#include "base/object/object.h"
#include "base/scene/transform.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "tests/render/dx9/fakes.h"

namespace {

// A fake material whose render state and id are fixed at construction, so tScene decides how the
// draw list sees each component.
class cBenchMaterial : public rendertest::cFakeMaterial {
public:
    cBenchMaterial(uint32_t blend, uint8_t id) : blendMode(blend), materialId(id) {}
    uint32_t blendMode;
    uint8_t materialId;
    uint32_t getRenderState() override { return blendMode; }
    uint8_t getMaterialId() override { return materialId; }
};

class cBenchLod : public ILodData {
public:
    // Not owned; it points into tScene::materials.
    IMaterial* material = nullptr;
    void setLevel(float, IGeometry*, IMaterial*) override {}
    void removeLevel(float) override {}
    void setMaxDistance(float) override {}
    // Far beyond the positions tScene hands out, whose largest coordinate is 96.
    float getMaxDistance() override { return 1e30f; }
    IGeometry* getGeometry(float) override { return nullptr; }
    // One material serves every distance from zero up; a negative key gets null.
    IMaterial* getMaterial(float key) override { return key >= 0.0f ? material : nullptr; }
    IMaterial* getMaterialByIndex(uint8_t) override { return nullptr; }
    void preload() override {}
    void preloadGeometries() override {}
    void unbind() override {}
    void setLodModifier(float) override {}
    void setOffModifier(float) override {}
};

// n components over 8 opaque blend modes and 40 materials, every fourth blended.
struct tScene {
    // The order of these members matters. They are destroyed from the last to the first, so
    // components go before the objects and LODs they point to, and LODs before their materials.
    std::vector<std::unique_ptr<cBenchMaterial>> materials;
    std::vector<std::unique_ptr<cBenchLod>> lods;
    std::vector<std::unique_ptr<cObject>> objects;
    std::vector<std::unique_ptr<cRenderComponent>> components;

    explicit tScene(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Indices 0, 4, 8 and so on get mode 7; the others get 1 to 6. For example i = 5 gives
            // 6 and i = 6 gives 1.
            const uint32_t blend = i % 4 == 0 ? 7u : uint32_t(1 + i % 6);
            // 7 and 40 share no factor, so the ids run through all 40 values before one repeats,
            // and neighbours differ: 0, 7, 14, 21, 28, 35, 2.
            materials.emplace_back(new cBenchMaterial(blend, uint8_t((i * 7) % 40)));
            lods.emplace_back(new cBenchLod());
            lods.back()->material = materials.back().get();
            objects.emplace_back(new cObject());
            components.emplace_back(new cRenderComponent());
            components.back()->setLodData(lods.back().get());
            components.back()->setObject(objects.back().get());
            // The three periods share no factor, so a position first repeats after 97 * 13 * 31 =
            // 39,091 components, more than the largest scene here.
            objects.back()->getTransform()->setPosition(Vector4(float(i % 97), float(i % 13), float(i % 31), 0.0f));
        }
    }
};

void withContext(benchmark::State& state, void (*body)(benchmark::State&))
{
    // Each run gets a fresh kernel context, and the transform factory is registered before the
    // body builds its objects. The shared targets outlive the context, so a body must take its
    // components out before it returns.
    createKernelContext();
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    body(state);
    destroyKernelContext();
}

// Components keep one bit per target constructed in the process, so every
// run shares the same targets: one for each side of a scaling pair.
cRenderTarget* sharedTarget(int which = 0)
{
    // Made on first use and kept for the rest of the process. which must be 0 or 1.
    static cRenderTarget* targets[2] = {nullptr, nullptr};
    if (!targets[which]) {
        targets[which] = new cRenderTarget();
        targets[which]->setType(1);
    }
    return targets[which];
}

void addAndRemove(benchmark::State& state)
{
    const int n = int(state.range(0));
    tScene scene(n);
    cRenderTarget* target = sharedTarget();
    for (auto _ : state) {
        // Components leave in the order they came, so the list is empty again after each iteration
        // and can be filled anew in the next.
        for (auto& c : scene.components) target->addRenderComponent(c.get());
        for (auto& c : scene.components) target->removeRenderComponent(c.get());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}

// Filing the scene in and out stays outside the timed loop. The removal at the end is needed
// because the target is shared with later runs while the scene dies on return.
void pass(benchmark::State& state)
{
    const int n = int(state.range(0));
    tScene scene(n);
    cRenderTarget* target = sharedTarget();
    for (auto& c : scene.components) target->addRenderComponent(c.get());
    for (auto _ : state) benchmark::DoNotOptimize(target->resolve());
    state.SetItemsProcessed(state.iterations() * n);
    for (auto& c : scene.components) target->removeRenderComponent(c.get());
}

// Ten times the scene against the scene, a turn each; the figure is the
// time of one turn in microseconds.
void addAndRemoveScaling(benchmark::State& state)
{
    const int n = int(state.range(0));
    tScene small(n), large(10 * n);
    // One target is enough for both sizes, since every turn empties it again.
    cRenderTarget* target = sharedTarget();
    auto turn = [&](tScene& scene) {
        const double start = peerrun::now();
        for (auto& c : scene.components) target->addRenderComponent(c.get());
        for (auto& c : scene.components) target->removeRenderComponent(c.get());
        return peerrun::now() - start;
    };
    // The large scene comes first, matching the order of the labels given to PEERRUN_MAIN. The
    // last function turns seconds into microseconds, 0.0005 becoming 500. With linear cost the two
    // figures stand about 10 to 1.
    peerrun::alternate(
        state, "draw-list add and remove, " + std::to_string(n) + " -> " + std::to_string(10 * n) + " items", "us",
        false, [&] { return turn(large); }, [&] { return turn(small); }, [](double s) { return s * 1e6; });
}

void passScaling(benchmark::State& state)
{
    const int n = int(state.range(0));
    tScene small(n), large(10 * n);
    // Both scenes stay filed for the whole run, so each needs a target of its own; in a single one
    // every pass would walk both.
    cRenderTarget* smallTarget = sharedTarget(0);
    cRenderTarget* largeTarget = sharedTarget(1);
    for (auto& c : small.components) smallTarget->addRenderComponent(c.get());
    for (auto& c : large.components) largeTarget->addRenderComponent(c.get());
    auto turn = [&](cRenderTarget* target) {
        const double start = peerrun::now();
        benchmark::DoNotOptimize(target->resolve());
        return peerrun::now() - start;
    };
    peerrun::alternate(
        state, "render-target pass, " + std::to_string(n) + " -> " + std::to_string(10 * n) + " components", "us",
        false, [&] { return turn(largeTarget); }, [&] { return turn(smallTarget); }, [](double s) { return s * 1e6; });
    // Both targets are emptied before the local scenes are destroyed, or they would keep pointers
    // to dead components.
    for (auto& c : small.components) smallTarget->removeRenderComponent(c.get());
    for (auto& c : large.components) largeTarget->removeRenderComponent(c.get());
}

void BM_DrawListAddRemove(benchmark::State& state) { withContext(state, addAndRemove); }
void BM_RenderTargetPass(benchmark::State& state) { withContext(state, pass); }
void BM_DrawListScaling(benchmark::State& state) { withContext(state, addAndRemoveScaling); }
void BM_RenderTargetPassScaling(benchmark::State& state) { withContext(state, passScaling); }

} // namespace

BENCHMARK(BM_DrawListAddRemove)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000);
BENCHMARK(BM_RenderTargetPass)->Arg(1000)->Arg(10000);
// Manual time makes the benchmark report the times measured inside the turns, not the whole loop.
// The arguments 100 and 500 compare with 1000 and 5000 items.
BENCHMARK(BM_DrawListScaling)->Arg(100)->Arg(500)->Iterations(201)->UseManualTime();
BENCHMARK(BM_RenderTargetPassScaling)->Arg(1000)->Iterations(2001)->UseManualTime();
PEERRUN_MAIN("10 x", "1 x")
