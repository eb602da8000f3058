#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/gpu.h"

namespace d3d9 {

// Keeps a still picture instead of drawing it again. The frame's commands are
// compared, as they come, with those of the last frame shown; while they agree
// nothing reaches the back end, and a frame that agreed to the end is not drawn
// or shown at all: the window keeps the same picture. At the first difference
// the agreeing part is handed over and the rest goes straight through, so a
// moving picture pays a copy of its commands and no delay. Anything that
// changes a texture or buffer outside the commands (uploads, objects made or
// freed) draws that frame and the next. A picture that keeps changing goes
// straight through for a while between two comparisons.
class cStillFrameGpu : public iGpu {
public:
    explicit cStillFrameGpu(std::unique_ptr<iGpu> inner);
    ~cStillFrameGpu() override;

    // Shows the frame unless it repeats the last one shown; false when kept.
    bool presentIfChanged(HWND window, const tSurfaceRef& backBuffer);
    uint64_t keptFrames() const { return framesKept; }

    std::string rendererName() override;
    tGpuTexture* createTexture(const tTextureDesc& desc) override;
    void destroyTexture(tGpuTexture* texture) override;
    void uploadLevel(tGpuTexture* texture, UINT face, UINT level, const void* data) override;
    bool readLevel(tGpuTexture* texture, UINT face, UINT level, void* data) override;
    void generateMips(tGpuTexture* texture) override;
    tGpuBuffer* createBuffer(UINT size, bool index) override;
    void destroyBuffer(tGpuBuffer* buffer) override;
    void uploadBuffer(tGpuBuffer* buffer, UINT offset, UINT size, const void* data) override;
    tGpuProgram* createProgram(const tShaderInfo* vs, const tShaderInfo* ps, std::string& error) override;
    void destroyProgram(tGpuProgram* program) override;
    void renderState(DWORD state, DWORD value) override;
    void samplerState(UINT unit, DWORD type, DWORD value) override;
    void texture(UINT unit, tGpuTexture* texture) override;
    void targets(const tSurfaceRef colour[4], const tSurfaceRef& depth) override;
    void viewport(const D3DVIEWPORT9& viewport) override;
    void program(tGpuProgram* program) override;
    void constants(bool pixelStage, const float* registers) override;
    void transforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) override;
    void vertexInput(const tVertexInput& input) override;
    void draw(D3DPRIMITIVETYPE type, UINT vertexCount, UINT firstVertex) override;
    void drawIndexed(D3DPRIMITIVETYPE type, UINT indexCount, UINT firstIndex, INT baseVertex) override;
    void clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    void blit(const tSurfaceRef& source, const RECT& sourceRect, const tSurfaceRef& dest, const RECT& destRect,
              bool linear) override;
    tGpuQuery* createQuery() override;
    void destroyQuery(tGpuQuery* query) override;
    void beginQuery(tGpuQuery* query) override;
    void endQuery(tGpuQuery* query) override;
    bool queryResult(tGpuQuery* query, bool flush, DWORD& samples) override;
    void present(HWND window, const tSurfaceRef& backBuffer) override;

private:
    template <typename T>
    void put(const T& value);
    void putBytes(const void* data, size_t size);
    // The frame differs from the last one shown: hands over what agreed so far.
    void diverge();
    // Hands over the command just written once the frame goes its own way.
    void endCommand();
    void passThrough();
    void replay(const uint8_t* data, size_t size);

    std::unique_ptr<iGpu> inner;
    std::vector<uint8_t> previous, current;
    std::vector<float> registers;
    // Queries begun or ended by commands not yet handed over.
    std::vector<tGpuQuery*> heldQueries;
    bool matching = true;
    // This frame's commands are held against the last frame's (not so for
    // the first one recorded after frames went straight through).
    bool compared = true;
    // Frames go straight to the back end, unrecorded, for skippedLeft more.
    bool direct = false;
    uint32_t changingFrames = 0, skippedLeft = 0;
    size_t matched = 0, commandStart = 0, replayed = 0;
    uint32_t mustDraw = 0;
    uint64_t framesKept = 0, lastShownUs = 0, lastRedrawRequests = 0;
    HWND lastWindow = nullptr;
    tSurfaceRef lastBackBuffer;
};

} // namespace d3d9
