#include "platform/d3d9/stillframegpu.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/os/framepacer.h"

namespace d3d9 {
namespace {

enum class eOp : uint32_t {
    RenderState,
    SamplerState,
    Texture,
    Targets,
    Viewport,
    Program,
    Constants,
    Transforms,
    VertexInput,
    Draw,
    DrawIndexed,
    Clear,
    Blit,
    BeginQuery,
    EndQuery,
    UploadBuffer,
};

// The register files the device hands over, in floats.
constexpr size_t VS_FLOATS = 256 * 4;
constexpr size_t PS_FLOATS = 224 * 4;

// Constants closer than this to those of the frame shown count as the same.
constexpr float STILL_ABSOLUTE = 1e-6f;
constexpr float STILL_RELATIVE = 2e-6f;

// A window the display lost is drawn again when the window layer says so;
// should a display not say, a still screen is shown again now and then all
// the same.
constexpr uint64_t REFRESH_US = 10000000;

// A picture that kept changing this many frames in a row is handed straight
// to the back end for the next SKIPPED_FRAMES (half a second at 60 a second):
// recording and replaying a moving game's commands costs the drawing thread
// a copy of every register file it sends. Then one frame is recorded again,
// and the one after it is held against it as before.
constexpr uint32_t CHANGING_FRAMES = 4;
constexpr uint32_t SKIPPED_FRAMES = 30;

uint64_t nowUs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

class cReader {
public:
    cReader(const uint8_t* at, const uint8_t* end) : at(at), end(end) {}
    bool more() const { return at < end; }
    template <typename T>
    T get()
    {
        T v;
        std::memcpy(&v, at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    const uint8_t* bytes(size_t n)
    {
        const uint8_t* p = at;
        at += n;
        return p;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};

} // namespace

cStillFrameGpu::cStillFrameGpu(std::unique_ptr<iGpu> inner) : inner(std::move(inner)) {}

cStillFrameGpu::~cStillFrameGpu() = default;

template <typename T>
void cStillFrameGpu::put(const T& value)
{
    putBytes(&value, sizeof(T));
}

void cStillFrameGpu::putBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (matching) {
        if (matched + size <= previous.size() && std::memcmp(previous.data() + matched, bytes, size) == 0) {
            matched += size;
            return;
        }
        diverge();
    }
    current.insert(current.end(), bytes, bytes + size);
}

void cStillFrameGpu::diverge()
{
    if (!matching) return;
    matching = false;
    current.assign(previous.begin(), previous.begin() + ptrdiff_t(matched));
    // A command cut short by the difference is handed over once it is whole.
    replay(current.data(), commandStart);
    replayed = commandStart;
}

void cStillFrameGpu::endCommand()
{
    if (matching) {
        commandStart = matched;
        return;
    }
    replay(current.data() + replayed, current.size() - replayed);
    replayed = current.size();
}

void cStillFrameGpu::passThrough()
{
    diverge();
    // What a texture or buffer holds changed outside the frame's commands, or
    // an object's name may be taken by another: the next frame must be drawn
    // even if its commands read the same.
    mustDraw = 2;
}

void cStillFrameGpu::replay(const uint8_t* data, size_t size)
{
    cReader r(data, data + size);
    while (r.more()) {
        switch (r.get<eOp>()) {
        case eOp::RenderState: {
            DWORD s = r.get<DWORD>();
            inner->renderState(s, r.get<DWORD>());
            break;
        }
        case eOp::SamplerState: {
            UINT unit = r.get<UINT>();
            DWORD type = r.get<DWORD>();
            inner->samplerState(unit, type, r.get<DWORD>());
            break;
        }
        case eOp::Texture: {
            UINT unit = r.get<UINT>();
            inner->texture(unit, r.get<tGpuTexture*>());
            break;
        }
        case eOp::Targets: {
            tSurfaceRef colour[4];
            for (tSurfaceRef& c : colour) c = r.get<tSurfaceRef>();
            inner->targets(colour, r.get<tSurfaceRef>());
            break;
        }
        case eOp::Viewport: inner->viewport(r.get<D3DVIEWPORT9>()); break;
        case eOp::Program: inner->program(r.get<tGpuProgram*>()); break;
        case eOp::Constants: {
            bool pixel = r.get<uint8_t>() != 0;
            size_t floats = pixel ? PS_FLOATS : VS_FLOATS;
            const uint8_t* bytes = r.bytes(floats * sizeof(float));
            registers.resize(floats);
            std::memcpy(registers.data(), bytes, floats * sizeof(float));
            inner->constants(pixel, registers.data());
            break;
        }
        case eOp::Transforms: {
            D3DMATRIX w = r.get<D3DMATRIX>();
            D3DMATRIX v = r.get<D3DMATRIX>();
            inner->transforms(w, v, r.get<D3DMATRIX>());
            break;
        }
        case eOp::VertexInput: {
            tVertexInput input;
            uint32_t n = r.get<uint32_t>();
            input.elements.resize(n);
            for (D3DVERTEXELEMENT9& e : input.elements) e = r.get<D3DVERTEXELEMENT9>();
            for (tStreamBinding& s : input.streams) s = r.get<tStreamBinding>();
            input.indices = r.get<tGpuBuffer*>();
            input.indexBytes = r.get<UINT>();
            inner->vertexInput(input);
            break;
        }
        case eOp::Draw: {
            auto type = r.get<D3DPRIMITIVETYPE>();
            UINT count = r.get<UINT>();
            inner->draw(type, count, r.get<UINT>());
            break;
        }
        case eOp::DrawIndexed: {
            auto type = r.get<D3DPRIMITIVETYPE>();
            UINT count = r.get<UINT>();
            UINT first = r.get<UINT>();
            inner->drawIndexed(type, count, first, r.get<INT>());
            break;
        }
        case eOp::Clear: {
            DWORD flags = r.get<DWORD>();
            D3DCOLOR colour = r.get<D3DCOLOR>();
            float z = r.get<float>();
            inner->clear(flags, colour, z, r.get<DWORD>());
            break;
        }
        case eOp::Blit: {
            tSurfaceRef source = r.get<tSurfaceRef>();
            RECT sourceRect = r.get<RECT>();
            tSurfaceRef dest = r.get<tSurfaceRef>();
            RECT destRect = r.get<RECT>();
            inner->blit(source, sourceRect, dest, destRect, r.get<uint8_t>() != 0);
            break;
        }
        case eOp::BeginQuery: inner->beginQuery(r.get<tGpuQuery*>()); break;
        case eOp::EndQuery: inner->endQuery(r.get<tGpuQuery*>()); break;
        case eOp::UploadBuffer: {
            auto* buffer = r.get<tGpuBuffer*>();
            UINT offset = r.get<UINT>();
            UINT size = r.get<UINT>();
            inner->uploadBuffer(buffer, offset, size, r.bytes(size));
            break;
        }
        }
    }
}

std::string cStillFrameGpu::rendererName()
{
    return inner->rendererName();
}

tGpuTexture* cStillFrameGpu::createTexture(const tTextureDesc& desc)
{
    passThrough();
    return inner->createTexture(desc);
}

void cStillFrameGpu::destroyTexture(tGpuTexture* texture)
{
    passThrough();
    inner->destroyTexture(texture);
}

void cStillFrameGpu::uploadLevel(tGpuTexture* texture, UINT face, UINT level, const void* data)
{
    passThrough();
    inner->uploadLevel(texture, face, level, data);
}

bool cStillFrameGpu::readLevel(tGpuTexture* texture, UINT face, UINT level, void* data)
{
    // The commands so far must have drawn what is read.

    diverge();
    return inner->readLevel(texture, face, level, data);
}

void cStillFrameGpu::generateMips(tGpuTexture* texture)
{
    passThrough();
    inner->generateMips(texture);
}

tGpuBuffer* cStillFrameGpu::createBuffer(UINT size, bool index)
{
    passThrough();
    return inner->createBuffer(size, index);
}

void cStillFrameGpu::destroyBuffer(tGpuBuffer* buffer)
{
    passThrough();
    inner->destroyBuffer(buffer);
}

void cStillFrameGpu::uploadBuffer(tGpuBuffer* buffer, UINT offset, UINT size, const void* data)
{
    if (direct) return inner->uploadBuffer(buffer, offset, size, data);
    // Buffers rewritten every frame with the same vertices keep a frame still;
    // the bytes take their place among the frame's commands.
    put(eOp::UploadBuffer);
    put(buffer);
    put(offset);
    put(size);
    putBytes(data, size);
    endCommand();
}

tGpuProgram* cStillFrameGpu::createProgram(const tShaderInfo* vs, const tShaderInfo* ps, std::string& error)
{
    passThrough();
    return inner->createProgram(vs, ps, error);
}

void cStillFrameGpu::destroyProgram(tGpuProgram* program)
{
    passThrough();
    inner->destroyProgram(program);
}

void cStillFrameGpu::renderState(DWORD state, DWORD value)
{
    if (direct) return inner->renderState(state, value);
    put(eOp::RenderState);
    put(state);
    put(value);
    endCommand();
}

void cStillFrameGpu::samplerState(UINT unit, DWORD type, DWORD value)
{
    if (direct) return inner->samplerState(unit, type, value);
    put(eOp::SamplerState);
    put(unit);
    put(type);
    put(value);
    endCommand();
}

void cStillFrameGpu::texture(UINT unit, tGpuTexture* texture)
{
    if (direct) return inner->texture(unit, texture);
    put(eOp::Texture);
    put(unit);
    put(texture);
    endCommand();
}

void cStillFrameGpu::targets(const tSurfaceRef colour[4], const tSurfaceRef& depth)
{
    if (direct) return inner->targets(colour, depth);
    put(eOp::Targets);
    for (int i = 0; i < 4; ++i) put(colour[i]);
    put(depth);
    endCommand();
}

void cStillFrameGpu::viewport(const D3DVIEWPORT9& viewport)
{
    if (direct) return inner->viewport(viewport);
    put(eOp::Viewport);
    put(viewport);
    endCommand();
}

void cStillFrameGpu::program(tGpuProgram* program)
{
    if (direct) return inner->program(program);
    put(eOp::Program);
    put(program);
    endCommand();
}

void cStillFrameGpu::constants(bool pixelStage, const float* registers)
{
    if (direct) return inner->constants(pixelStage, registers);
    put(eOp::Constants);
    put(uint8_t(pixelStage ? 1 : 0));
    const size_t floats = pixelStage ? PS_FLOATS : VS_FLOATS;
    // A camera that settles by ever smaller steps changes its matrices in the
    // last digits for ever; that is far below a pixel, so it keeps the frame
    // still. The picture is held against the last frame shown, so such steps
    // cannot add up unseen.
    if (matching && matched + floats * sizeof(float) <= previous.size()) {
        // The recorded bytes need not be aligned for floats: each is copied out.
        const uint8_t* shown = previous.data() + matched;
        size_t i = 0;
        for (; i < floats; ++i) {
            float a;
            std::memcpy(&a, shown + i * sizeof(float), sizeof a);
            const float b = registers[i];
            if (!(a == b || std::fabs(a - b) <= STILL_ABSOLUTE + STILL_RELATIVE * std::fabs(a))) break;
        }
        if (i == floats) {
            matched += floats * sizeof(float);
            endCommand();
            return;
        }
    }
    putBytes(registers, floats * sizeof(float));
    endCommand();
}

void cStillFrameGpu::transforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection)
{
    if (direct) return inner->transforms(world, view, projection);
    put(eOp::Transforms);
    put(world);
    put(view);
    put(projection);
    endCommand();
}

void cStillFrameGpu::vertexInput(const tVertexInput& input)
{
    if (direct) return inner->vertexInput(input);
    put(eOp::VertexInput);
    put(uint32_t(input.elements.size()));
    for (const D3DVERTEXELEMENT9& e : input.elements) put(e);
    for (const tStreamBinding& s : input.streams) put(s);
    put(input.indices);
    put(input.indexBytes);
    endCommand();
}

void cStillFrameGpu::draw(D3DPRIMITIVETYPE type, UINT vertexCount, UINT firstVertex)
{
    if (direct) return inner->draw(type, vertexCount, firstVertex);
    put(eOp::Draw);
    put(type);
    put(vertexCount);
    put(firstVertex);
    endCommand();
}

void cStillFrameGpu::drawIndexed(D3DPRIMITIVETYPE type, UINT indexCount, UINT firstIndex, INT baseVertex)
{
    if (direct) return inner->drawIndexed(type, indexCount, firstIndex, baseVertex);
    put(eOp::DrawIndexed);
    put(type);
    put(indexCount);
    put(firstIndex);
    put(baseVertex);
    endCommand();
}

void cStillFrameGpu::clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    if (direct) return inner->clear(flags, colour, z, stencil);
    put(eOp::Clear);
    put(flags);
    put(colour);
    put(z);
    put(stencil);
    endCommand();
}

void cStillFrameGpu::blit(const tSurfaceRef& source, const RECT& sourceRect, const tSurfaceRef& dest,
                          const RECT& destRect, bool linear)
{
    if (direct) return inner->blit(source, sourceRect, dest, destRect, linear);
    put(eOp::Blit);
    put(source);
    put(sourceRect);
    put(dest);
    put(destRect);
    put(uint8_t(linear ? 1 : 0));
    endCommand();
}

tGpuQuery* cStillFrameGpu::createQuery()
{
    passThrough();
    return inner->createQuery();
}

void cStillFrameGpu::destroyQuery(tGpuQuery* query)
{
    passThrough();
    inner->destroyQuery(query);
}

void cStillFrameGpu::beginQuery(tGpuQuery* query)
{
    if (direct) return inner->beginQuery(query);
    put(eOp::BeginQuery);
    put(query);
    if (matching) heldQueries.push_back(query);
    endCommand();
}

void cStillFrameGpu::endQuery(tGpuQuery* query)
{
    if (direct) return inner->endQuery(query);
    put(eOp::EndQuery);
    put(query);
    if (matching) heldQueries.push_back(query);
    endCommand();
}

bool cStillFrameGpu::queryResult(tGpuQuery* query, bool flush, DWORD& samples)
{
    // A query of a frame not drawn again keeps the count of the last one drawn,
    // which is the same picture's. One begun in this frame's commands must be
    // issued before it can be asked.
    if (matching && std::find(heldQueries.begin(), heldQueries.end(), query) != heldQueries.end()) diverge();
    return inner->queryResult(query, flush, samples);
}

void cStillFrameGpu::present(HWND window, const tSurfaceRef& backBuffer)
{
    presentIfChanged(window, backBuffer);
}

bool cStillFrameGpu::presentIfChanged(HWND window, const tSurfaceRef& backBuffer)
{
    const uint64_t now = nowUs();
    if (direct) {
        if (mustDraw) --mustDraw;
        inner->present(window, backBuffer);
        lastWindow = window;
        lastBackBuffer = backBuffer;
        lastShownUs = now;
        lastRedrawRequests = platform::redrawRequests();
        if (--skippedLeft == 0) {
            // The next frame is recorded whole, held against nothing.
            direct = false;
            matching = false;
            compared = false;
            current.clear();
            previous.clear();
            matched = commandStart = replayed = 0;
        }
        return true;
    }
    const bool same = matching && matched == previous.size() && mustDraw == 0 && window == lastWindow &&
                      backBuffer == lastBackBuffer && now - lastShownUs < REFRESH_US &&
                      platform::redrawRequests() == lastRedrawRequests;
    if (mustDraw) --mustDraw;
    if (same) {
        matched = commandStart = 0;
        heldQueries.clear();
        ++framesKept;
        changingFrames = 0;
        return false;
    }
    const bool changed = compared;
    diverge();
    inner->present(window, backBuffer);
    lastWindow = window;
    lastBackBuffer = backBuffer;
    lastShownUs = now;
    lastRedrawRequests = platform::redrawRequests();
    previous.swap(current);
    current.clear();
    matching = true;
    compared = true;
    matched = commandStart = replayed = 0;
    heldQueries.clear();
    if (changed) ++changingFrames;
    if (changed && changingFrames >= CHANGING_FRAMES) {
        direct = true;
        matching = false;
        skippedLeft = SKIPPED_FRAMES;
        previous.clear();
    }
    return true;
}

} // namespace d3d9
