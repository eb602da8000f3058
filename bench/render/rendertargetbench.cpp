// The render target's draw list: filing components in and out, and one pass
// over a scene whose blended run is sorted each time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "tests/render/dx9/fakes.h"

namespace {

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
    IMaterial* material = nullptr;
    void setLevel(float, IGeometry*, IMaterial*) override {}
    void removeLevel(float) override {}
    void setMaxDistance(float) override {}
    float getMaxDistance() override { return 1e30f; }
    IGeometry* getGeometry(float) override { return nullptr; }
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
    std::vector<std::unique_ptr<cBenchMaterial>> materials;
    std::vector<std::unique_ptr<cBenchLod>> lods;
    std::vector<std::unique_ptr<cObject>> objects;
    std::vector<std::unique_ptr<cRenderComponent>> components;

    explicit tScene(int n)
    {
        for (int i = 0; i < n; ++i) {
            const uint32_t blend = i % 4 == 0 ? 7u : uint32_t(1 + i % 6);
            materials.emplace_back(new cBenchMaterial(blend, uint8_t((i * 7) % 40)));
            lods.emplace_back(new cBenchLod());
            lods.back()->material = materials.back().get();
            objects.emplace_back(new cObject());
            components.emplace_back(new cRenderComponent());
            components.back()->setLodData(lods.back().get());
            components.back()->setObject(objects.back().get());
            objects.back()->getTransform()->setPosition(Vector4(float(i % 97), float(i % 13), float(i % 31), 0.0f));
        }
    }
};

void withContext(benchmark::State& state, void (*body)(benchmark::State&))
{
    createKernelContext();
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    body(state);
    destroyKernelContext();
}

// Components keep one bit per target constructed in the process, so every
// run shares one target.
cRenderTarget* sharedTarget()
{
    static cRenderTarget* target = [] {
        auto* t = new cRenderTarget();
        t->setType(1);
        return t;
    }();
    return target;
}

void addAndRemove(benchmark::State& state)
{
    const int n = int(state.range(0));
    tScene scene(n);
    cRenderTarget* target = sharedTarget();
    for (auto _ : state) {
        for (auto& c : scene.components) target->addRenderComponent(c.get());
        for (auto& c : scene.components) target->removeRenderComponent(c.get());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}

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

void BM_DrawListAddRemove(benchmark::State& state) { withContext(state, addAndRemove); }
void BM_RenderTargetPass(benchmark::State& state) { withContext(state, pass); }

} // namespace

BENCHMARK(BM_DrawListAddRemove)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000);
BENCHMARK(BM_RenderTargetPass)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
