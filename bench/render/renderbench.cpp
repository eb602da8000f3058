// The renderer on the OpenGL back end: frames per second of a render target's
// texture shown through the display program on a 1024 x 768 back buffer, and
// what a state-cache hit saves against a device call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/window/window.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

// Replaces the renderer's reset wait with an immediate return, so that a wait made through the
// hook does not slow a run.
void noSleep(uint32_t) {}

// Holds one reference each to texture and quad and owns render. data only wraps the texture
// pointer, so it must not be used after close.
struct tBenchRenderer {
    cWin32DX9Render* render = nullptr;
    tPerspectiveWindowData window;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* quad = nullptr;
    cWin32DX9TextureRenderData data{};

    // Returns false at the first step that fails and leaves the rest unset. close copes with that
    // through its null checks, so callers run it on both paths.
    bool open()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        d3d9::selectBackend(d3d9::eBackend::OpenGL);
        createKernelContext();
        platform::initVideo();
        cWin32DX9Render::setResetSleep(noSleep);
        render = new cWin32DX9Render();
        window.width = 1024;
        window.height = 768;
        render->createRenderWindow(&window, nullptr);
        IDirect3DDevice9* device = render->getDevice();
        if (!device) return false;
        // A 1024 x 768 target's texture is 1024 x 1024.
        if (FAILED(device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
            return false;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 1024; ++y) {
            // Rows are stepped by the locked pitch, which may be larger than 1024 * 4 bytes.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
            // Opaque pixels with red rising across and blue repeating every 256 rows. At x = 512,
            // y = 300 red is 512 * 255 / 1024 = 127 and blue is 300 & 255 = 44, giving 0xFF7F002C.
            for (int x = 0; x < 1024; ++x) row[x] = 0xFF000000u | uint32_t(x * 255 / 1024) << 16 | uint32_t(y & 255);
        }
        texture->UnlockRect(0);
        data = cWin32DX9TextureRenderData{texture, cWin32DX9TextureRenderData::NORMAL, 0};
        // 80 bytes are four vertices of 20 bytes: three position floats and two texture
        // coordinates. This must stay equal to the 20 floats copied in below.
        if (FAILED(device->CreateVertexBuffer(80, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &quad,
                                              nullptr)))
            return false;
        float vertices[20];
        cWin32DX9Render::buildScreenQuad(vertices, 0, 0, 1024, 768, 1024, 1024);
        void* p = nullptr;
        quad->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices, sizeof(vertices));
        quad->Unlock();
        return true;
    }
    // Device resources are released before the window and the renderer that own the device go
    // away.
    void close()
    {
        if (quad) quad->Release();
        if (texture) texture->Release();
        quad = nullptr;
        texture = nullptr;
        if (render) {
            render->destroyRenderWindow(&window);
            delete render;
        }
        render = nullptr;
        platform::shutdownVideo();
        destroyKernelContext();
    }
};

void BM_DisplayRenderTarget(benchmark::State& state)
{
    tBenchRenderer bench;
    if (!bench.open()) {
        state.SkipWithError("no device");
        bench.close();
        return;
    }
    for (auto _ : state) {
        bench.render->beginRenderWindow(&bench.window);
        bench.render->displayTexture(&bench.data, bench.quad);
        bench.render->present();
    }
    // Read one pixel back so the frames are really drawn, not only queued.
    IDirect3DSurface9* back = nullptr;
    bench.render->getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // GetBackBuffer adds a reference to the surface, which has to be given back before the device
    // is destroyed.
    if (back) back->Release();
    // A rate counter is divided by the elapsed time. 600 iterations in 2 seconds show as 300, and
    // UseRealTime below makes that wall time.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    bench.close();
}
BENCHMARK(BM_DisplayRenderTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StateCacheHit(benchmark::State& state)
{
    tBenchRenderer bench;
    if (!bench.open()) {
        state.SkipWithError("no device");
        bench.close();
        return;
    }
    // Sets the state once before timing, so that every timed call asks for the value that is
    // already in place.
    bench.render->setAlphaBlendEnable(true);
    for (auto _ : state) bench.render->setAlphaBlendEnable(true);
    bench.close();
}
BENCHMARK(BM_StateCacheHit);

void BM_StateDeviceCall(benchmark::State& state)
{
    tBenchRenderer bench;
    if (!bench.open()) {
        state.SkipWithError("no device");
        bench.close();
        return;
    }
    IDirect3DDevice9* device = bench.render->getDevice();
    DWORD value = 0;
    for (auto _ : state) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
        // Flips between 0 and 1, so no two calls in a row set the same value. Going to the device
        // directly also leaves out the renderer's own setter.
        value ^= 1;
    }
    bench.close();
}
BENCHMARK(BM_StateDeviceCall);

} // namespace

BENCHMARK_MAIN();
