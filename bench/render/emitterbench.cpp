// The emitter draws on the OpenGL back end: one frame of 1,000 camera-sorted
// particles and of 100 ten-point spark chains, vertices rebuilt in place.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "implementation/base/igeometry.h"
#include "implementation/base/resourcestate.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/window/window.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

// Handed to setResetSleep in open. It ignores its argument and returns at once, so a wait routed
// through it adds no time to a run.
void noSleep(uint32_t) {}

// Points four floats each; set 0 corner pairs, set 1 colours, set 2 sizes.
class alignas(16) cBenchEmitterGeometry : public tResourceState<IGeometry, RESOURCE_LOADED> {
public:
    // What getBufferLength reports for INDEX_BUFFER, although getBuffer has no array for that type
    // and returns null. Every other type reports vertices instead.
    uint32_t count = 0;
    uint32_t vertices = 0;
    std::vector<float> points, normals, corners, colours, sizes;

    void print() override {}
    void preload() override {}
    uint8_t getNProperty() override { return 2; }
    // The index matters for property sets only: set 0 has two floats for each vertex, the others
    // four. Positions are declared as three floats although points stores four, the last one fixed
    // at 1.
    uint8_t getBufferElementCount(uint32_t type, uint8_t index) override
    {
        if (type == INDEX_BUFFER) return 1;
        if (type == POSITION_BUFFER || type == NORMAL_BUFFER) return 3;
        return index == 0 ? 2 : 4;
    }
    uint32_t getBufferLength(uint32_t type) override { return type == INDEX_BUFFER ? count : vertices; }
    // Hands out pointers straight into the vectors. A later fill may reallocate them, which is why
    // open fills the geometry before binding it.
    void* getBuffer(uint32_t type, uint8_t index) override
    {
        if (type == POSITION_BUFFER) return points.data();
        if (type == NORMAL_BUFFER) return normals.data();
        if (type != PROPERTY_BUFFER) return nullptr;
        return index == 0 ? corners.data() : index == 1 ? colours.data() : sizes.data();
    }
    uint32_t getBufferKind() override { return KIND_DYNAMIC; }
    uint32_t getStartIndex() override { return 0; }
    uint32_t getMinVertexIndex() override { return 0; }
    void getMinMax(Vector4*, Vector4*) override {}
    void getShadowMinMax(Vector4*, Vector4*, const Vector4&, const Vector4*, const Vector4&, float) override {}
    void setRenderDebugMessage(const char*) override {}

    // Gives every vertex its own random point, even within one particle. With 6000 vertices,
    // points and sizes hold 24,000 floats each and normals 18,000.
    void fill(uint32_t n, uint32_t vertexCount)
    {
        count = n;
        vertices = vertexCount;
        points.resize(size_t(vertexCount) * 4);
        normals.assign(size_t(vertexCount) * 3, 0.0f);
        corners.assign(size_t(vertexCount) * 8, 0.5f);
        colours.assign(size_t(vertexCount) * 4, 1.0f);
        sizes.resize(size_t(vertexCount) * 4);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            points[i * 4 + 0] = randomRange(-50.0f, 50.0f);
            points[i * 4 + 1] = randomRange(-5.0f, 5.0f);
            points[i * 4 + 2] = randomRange(1.0f, 100.0f);
            points[i * 4 + 3] = 1.0f;
            sizes[i * 4 + 0] = randomRange(0.0f, 6.0f);
            // The fourth float is not written here. On a first fill it is zero, because resize
            // value-initialises new elements.
            sizes[i * 4 + 1] = sizes[i * 4 + 2] = 0.5f;
        }
    }
};

// Owns the renderer and the geometry it draws. A caller must run close even after a failed open,
// since the kernel context and the video layer are up by then.
struct tBenchEmitters {
    cWin32DX9Render* render = nullptr;
    tPerspectiveWindowData window;
    cBenchEmitterGeometry geometry;

    bool open(uint32_t count, uint32_t vertices)
    {
        // The last argument 0 keeps a video driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        d3d9::selectBackend(d3d9::eBackend::OpenGL);
        createKernelContext();
        platform::initVideo();
        cWin32DX9Render::setResetSleep(noSleep);
        render = new cWin32DX9Render();
        window.width = 1024;
        window.height = 768;
        render->createRenderWindow(&window, nullptr);
        if (!render->getDevice()) return false;
        geometry.fill(count, vertices);
        render->bindGeometry(&geometry);
        render->setGeometry(&geometry);
        // Binding reports no result here, so render data on the geometry is taken as the sign that
        // it worked.
        return geometry.getRenderData() != nullptr;
    }
    // Undoes open from the inside out: the geometry leaves the renderer while the device still
    // exists, then the window, the renderer, the video layer and the kernel context go.
    void close()
    {
        if (render) {
            render->setGeometry(nullptr);
            render->unbindGeometry(&geometry);
            render->destroyRenderWindow(&window);
            delete render;
        }
        render = nullptr;
        platform::shutdownVideo();
        destroyKernelContext();
    }
};

// 1000 particles at six vertices each make the 6000 vertices. Only the draw call is timed, without
// presenting a frame.
void BM_ParticleDraw(benchmark::State& state)
{
    tBenchEmitters bench;
    if (!bench.open(1000, 6000)) {
        state.SkipWithError("no device");
        bench.close();
        return;
    }
    for (auto _ : state) bench.render->renderMeshParticle();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    bench.close();
}
BENCHMARK(BM_ParticleDraw);

// The 1000 items are spark points, 100 chains of ten, so the reported rate counts points and not
// chains.
void BM_SparkDraw(benchmark::State& state)
{
    tBenchEmitters bench;
    if (!bench.open(1000, 6000)) {
        state.SkipWithError("no device");
        bench.close();
        return;
    }
    for (auto _ : state) bench.render->renderMeshSparkEmitter();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    bench.close();
}
BENCHMARK(BM_SparkDraw);

} // namespace

BENCHMARK_MAIN();
