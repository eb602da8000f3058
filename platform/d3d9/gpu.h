#pragma once
// What the device core hands to a back end. The core keeps the state shadow
// with its dirty bits and calls these only for what changed since the last
// draw; the OpenGL back end turns them into GL calls, the recording one logs them.
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/shaderblob.h"

namespace d3d9 {

enum class eTextureKind : uint32_t { Flat, Cube, Volume };

struct tTextureDesc {
    eTextureKind kind = eTextureKind::Flat;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, depth = 1, levels = 1;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    UINT faces() const { return kind == eTextureKind::Cube ? 6 : 1; }
};

// Back-end objects; each back end derives its own.
struct tGpuTexture {
    virtual ~tGpuTexture() = default;
};
struct tGpuBuffer {
    virtual ~tGpuBuffer() = default;
};
struct tGpuProgram {
    virtual ~tGpuProgram() = default;
};
struct tGpuQuery {
    virtual ~tGpuQuery() = default;
};

// One level (and face) of a texture as a render target or blit end.
struct tSurfaceRef {
    tGpuTexture* texture = nullptr;
    const tTextureDesc* desc = nullptr;
    UINT face = 0, level = 0;
    bool operator==(const tSurfaceRef& o) const { return texture == o.texture && face == o.face && level == o.level; }
};

struct tStreamBinding {
    tGpuBuffer* buffer = nullptr;
    UINT offset = 0, stride = 0;
};

struct tVertexInput {
    std::vector<D3DVERTEXELEMENT9> elements;
    tStreamBinding streams[4];
    tGpuBuffer* indices = nullptr;
    UINT indexBytes = 2;
};

class iGpu {
public:
    virtual ~iGpu() = default;
    virtual std::string rendererName() = 0;

    virtual tGpuTexture* createTexture(const tTextureDesc& desc) = 0;
    virtual void destroyTexture(tGpuTexture* texture) = 0;
    // Whole levels in the layout of a locked level (rows top first).
    virtual void uploadLevel(tGpuTexture* texture, UINT face, UINT level, const void* data) = 0;
    virtual bool readLevel(tGpuTexture* texture, UINT face, UINT level, void* data) = 0;
    virtual void generateMips(tGpuTexture* texture) = 0;

    virtual tGpuBuffer* createBuffer(UINT size, bool index) = 0;
    virtual void destroyBuffer(tGpuBuffer* buffer) = 0;
    virtual void uploadBuffer(tGpuBuffer* buffer, UINT offset, UINT size, const void* data) = 0;

    // A null stage stands for the fixed-function path.
    virtual tGpuProgram* createProgram(const tShaderInfo* vs, const tShaderInfo* ps, std::string& error) = 0;
    virtual void destroyProgram(tGpuProgram* program) = 0;

    virtual void renderState(DWORD state, DWORD value) = 0;
    virtual void samplerState(UINT unit, DWORD type, DWORD value) = 0;
    virtual void texture(UINT unit, tGpuTexture* texture) = 0;
    virtual void targets(const tSurfaceRef colour[4], const tSurfaceRef& depth) = 0;
    virtual void viewport(const D3DVIEWPORT9& viewport) = 0;
    virtual void program(tGpuProgram* program) = 0;
    // The stage's float registers (4 floats each), spread into the program's uniform block.
    virtual void constants(bool pixelStage, const float* registers) = 0;
    virtual void transforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) = 0;
    virtual void vertexInput(const tVertexInput& input) = 0;
    virtual void draw(D3DPRIMITIVETYPE type, UINT vertexCount, UINT firstVertex) = 0;
    virtual void drawIndexed(D3DPRIMITIVETYPE type, UINT indexCount, UINT firstIndex, INT baseVertex) = 0;
    virtual void clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;
    virtual void blit(const tSurfaceRef& source, const RECT& sourceRect, const tSurfaceRef& dest, const RECT& destRect,
                      bool linear) = 0;

    virtual tGpuQuery* createQuery() = 0;
    virtual void destroyQuery(tGpuQuery* query) = 0;
    virtual void beginQuery(tGpuQuery* query) = 0;
    virtual void endQuery(tGpuQuery* query) = 0;
    // False while the result is not available.
    virtual bool queryResult(tGpuQuery* query, bool flush, DWORD& samples) = 0;

    virtual void present(HWND window, const tSurfaceRef& backBuffer) = 0;
};

// Null when no OpenGL 3.3 context can be made.
std::unique_ptr<iGpu> createGlGpu();
std::unique_ptr<iGpu> createRecordingGpu();

} // namespace d3d9
