// Geometries on the device: vertex and index buffers with their declaration,
// the upload of changed dynamic vertices, the three emitter draws that build
// their vertices in place each frame, the error material and geometry every
// window binds, and the screen meshes drawn in window pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

namespace {

// Every emitter vertex: position (floats 0-2), particle centre (3-5),
// texture coordinates (6-7) and colour (8-11).
constexpr uint32_t EMITTER_VERTEX_BYTES = 48;
// Bounds the two sort arrays on the stack in renderMeshParticle; particles past this count are not
// drawn. Sort entries are uint16_t, so a larger limit must stay within 65536.
constexpr uint32_t MAX_PARTICLES = 1000;
// Size of the run arrays in renderMeshPolygonEmitter. The walk over the ring stops when either
// array is full.
constexpr uint32_t MAX_RUNS = 500;
// Spark points come in chains of ten consecutive entries. No quad joins point 9 to point 10, so a
// chain yields at most nine quads.
constexpr uint32_t SPARK_CHAIN = 10;

struct tVec3 {
    float x, y, z;
};

tVec3 operator+(tVec3 a, tVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
tVec3 operator-(tVec3 a, tVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
tVec3 operator*(tVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float length(tVec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// The order of the operands sets the sign: swapping them flips the result, which would exchange
// the left and right edges of the ribbons and sparks built from it.
tVec3 cross(tVec3 a, tVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector stays zero rather than turning into NaNs.
tVec3 normalize(tVec3 a)
{
    float l = length(a);
    return l > 0.0f ? a * (1.0f / l) : tVec3{0, 0, 0};
}
// Emitter points are stored four floats apart. This reads the first three, and callers step the
// pointer by four themselves.
tVec3 load3(const float* f) { return {f[0], f[1], f[2]}; }

// In the polygon emitter's ring a point can be a marker instead of a position, told by its x
// alone: 1e9 opens a run and 2e9 closes one. The ranges are wide, so rounding of the float does
// not matter, and they do not overlap. Real points must keep x outside both.
bool isStartMarker(float x) { return x > 9e8f && x < 1.1e9f; }
bool isEndMarker(float x) { return x > 1.9e9f && x < 2.1e9f; }

// One vertex of an emitter draw inside the locked vertex buffer.
struct tEmitterVertex {
    // May point before the locked memory: when only part of a buffer is locked, the base is
    // shifted back so that vertex numbers still count from the start of the buffer. Then only
    // vertices inside the locked part may be touched.
    uint8_t* base;
    uint32_t stride;

    float* at(uint32_t vertex) const { return reinterpret_cast<float*>(base + size_t(vertex) * stride); }
    // Leaves floats 3-5 as they are. The particle draw fills them through writeCentre; the ribbon
    // and spark draws do not write them.
    void write(uint32_t vertex, tVec3 position, float u, float v, const float* colour) const
    {
        float* f = at(vertex);
        f[0] = position.x;
        f[1] = position.y;
        f[2] = position.z;
        f[6] = u;
        f[7] = v;
        std::memcpy(f + 8, colour, 4 * sizeof(float));
    }
    void writeCentre(uint32_t vertex, tVec3 centre) const
    {
        float* f = at(vertex);
        f[3] = centre.x;
        f[4] = centre.y;
        f[5] = centre.z;
    }
    // Moves a vertex without touching its texture coordinates or colour. The ribbon walk uses it
    // to lay the starting edge of a run into the segment before its first quad.
    void setPosition(uint32_t vertex, tVec3 p) const
    {
        float* f = at(vertex);
        f[0] = p.x;
        f[1] = p.y;
        f[2] = p.z;
    }
};

// The camera position: the translation row of the inverse view matrix.
tVec3 cameraPosition(const D3DMATRIX& view)
{
    // The view matrix takes world to camera, so its inverse places the camera in the world. A view
    // that only shifts x by -5 gives a camera at x = 5.
    Matrix4 inv = inverse(loadMatrix4(&view.m[0][0]));
    float f[16];
    storeMatrix4(inv, f);
    return {f[12], f[13], f[14]};
}

} // namespace

// Binding

void cWin32DX9Render::bindGeometry(IGeometry* geometry)
{
    const char* method = "cWin32DX9Render::bindGeometry";
    if (!geometry || !device) return;
    // Geometries packed into one shared block report that block's state: once
    // it is on the device every one of them draws from it. A second bind would
    // also orphan the first record and its buffers.
    if (geometry->getStateFlags() & RESOURCE_BINDED) return;

    const uint64_t start = getPerformanceTime();
    const uint32_t nIndex = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    const uint32_t nVertex = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
    // Floats stored per position, which may exceed the three that the declaration exposes. The
    // offsets of everything after the position count the stored width.
    const uint32_t positionFloats = geometry->getBufferElementCount(IGeometry::POSITION_BUFFER, 0);
    const auto* indices = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
    const auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    const auto* normals = static_cast<const float*>(geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0));
    // Without a normal buffer the width is zero, which drops the normal from the declaration, the
    // stride and the copy alike.
    const uint32_t normalFloats = normals ? geometry->getBufferElementCount(IGeometry::NORMAL_BUFFER, 0) : 0;
    const uint8_t nSet = geometry->getNProperty();

    // Stream 0: position, the normal when there is one, then every
    // texture-coordinate set as FLOAT1-FLOAT4.
    tCountedArray<D3DVERTEXELEMENT9, uint32_t> elements;
    // Offsets are in bytes and grow with the running float count. With three position floats,
    // three normal floats and one set of two, the elements sit at 0, 12 and 24 and the stride is
    // 32.
    elements.append(D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0});
    uint32_t floats = positionFloats;
    if (normalFloats) {
        elements.append(D3DVERTEXELEMENT9{0, WORD(4 * floats), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT,
                                          D3DDECLUSAGE_NORMAL, 0});
        floats += normalFloats;
    }
    for (uint8_t i = 0; i < nSet; ++i) {
        uint32_t n = geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
        // An empty set takes no room, yet the sets after it keep their own number as usage index:
        // with set 0 empty, set 1 is still TEXCOORD1.
        if (n == 0) continue;
        // A set wider than four floats keeps its place in the vertex; the
        // declaration exposes its first four.
        BYTE type = BYTE(D3DDECLTYPE_FLOAT1 + (n > 4 ? 3 : n - 1));
        // The FLOAT1 to FLOAT4 type codes are consecutive, so two floats give FLOAT1 + 1, which is
        // FLOAT2.
        elements.append(
            D3DVERTEXELEMENT9{0, WORD(4 * floats), type, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, BYTE(i)});
        floats += n;
    }
    // CreateVertexDeclaration gets no element count; it reads up to this terminator.
    elements.append(D3DVERTEXELEMENT9 D3DDECL_END());
    const uint32_t stride = 4 * floats;
    const uint64_t vertexBytes = uint64_t(stride) * nVertex;
    // Nothing to hold: the geometry stays unbound, and no declaration or record is left behind.
    if (vertexBytes == 0) return;

    // Index width follows the device, not the mesh: four bytes when it can address vertices past
    // 0xFFFF, otherwise two. The fill further down tests the same cap, so size and format agree.
    const uint64_t indexBytesNeeded = uint64_t(nIndex) * (caps.MaxVertexIndex > 0xFFFF ? 4u : 2u);
    // Both sizes are computed in 64 bits and checked here because Direct3D takes 32-bit sizes. A
    // wrapped size would create a buffer smaller than the copy into it.
    if (vertexBytes > UINT32_MAX || indexBytesNeeded > UINT32_MAX) {
        KLOG_ERR(MODULE_RENDER, method, "Geometry too large for the device: %u vertices of %u bytes, %u indices", nVertex,
                 stride, nIndex);
        return;
    }
    // Checked before the record is allocated, so a rejected kind leaves nothing to free.
    const uint32_t kind = geometry->getBufferKind();
    if (kind > IGeometry::KIND_INTERLEAVED) {
        KASSERT_FAILED(MODULE_RENDER, method);
        return;
    }

    // Every early return lies above this point. From here on the record belongs to the geometry
    // until unbindGeometry releases its objects and frees it.
    auto* data = allocRenderData<tGeometryRenderData>();
    data->stride = stride;
    HRESULT result = device->CreateVertexDeclaration(elements.items, &data->declaration);
    KASSERT(MODULE_RENDER, method, !FAILED(result));

    // The dynamic usage is what permits the discarding lock in updateDynamicGeometry. Buffers in
    // the default pool do not survive a device reset, so they have to be unbound before one and
    // bound again after it.
    const DWORD usage = kind == IGeometry::KIND_DYNAMIC ? DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY)
                                                         : DWORD(D3DUSAGE_WRITEONLY);
    result = device->CreateVertexBuffer(UINT(vertexBytes), usage, 0, D3DPOOL_DEFAULT, &data->vertexBuffer, nullptr);
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    // A dynamic geometry gets its buffer here but no contents; those arrive with
    // updateDynamicGeometry or are built by an emitter draw.
    if (data->vertexBuffer && kind != IGeometry::KIND_DYNAMIC) {
        void* locked = nullptr;
        result = data->vertexBuffer->Lock(0, UINT(vertexBytes), &locked, 0);
        KASSERT(MODULE_RENDER, method, !FAILED(result));
        if (SUCCEEDED(result) && locked) {
            auto* out = static_cast<float*>(locked);
            // Pre-interleaved vertices, or positions and normals sharing one
            // block, are whole vertices already.
            const bool oneBlock = kind == IGeometry::KIND_INTERLEAVED || (normals && normals == positions);
            if (oneBlock) {
                // The block has to hold stride times vertex count bytes, laid out in the order of
                // the declaration above.
                if (positions) std::memcpy(out, positions, size_t(vertexBytes));
            } else {
                // The set count is a uint8_t, so 256 entries cover any value. Pointers and widths
                // are fetched once here instead of once per vertex.
                const float* sets[256] = {};
                uint32_t setFloats[256] = {};
                for (uint8_t i = 0; i < nSet; ++i) {
                    setFloats[i] = geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
                    sets[i] = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, i));
                }
                // Appends one attribute of vertex j and moves the shared output pointer on. A
                // missing source is written as zeros, because skipping it would shift everything
                // that follows out of the declared layout.
                auto copy = [&out](const float* source, uint32_t n, uint32_t j) {
                    if (source)
                        std::memcpy(out, source + size_t(j) * n, n * sizeof(float));
                    else
                        std::memset(out, 0, n * sizeof(float));
                    out += n;
                };
                // The order of the copies must match the declaration: position, normal, then the
                // sets that are not empty. Change one and the other has to change with it.
                for (uint32_t j = 0; j < nVertex; ++j) {
                    copy(positions, positionFloats, j);
                    if (normalFloats) copy(normals, normalFloats, j);
                    for (uint8_t i = 0; i < nSet; ++i)
                        if (setFloats[i]) copy(sets[i], setFloats[i], j);
                }
            }
            data->vertexBuffer->Unlock();
        }
    }

    uint32_t indexBytes = 0;
    if (nIndex > 0 && indices) {
        const bool wide = caps.MaxVertexIndex > 0xFFFF;
        indexBytes = uint32_t(indexBytesNeeded);
        result = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                           D3DPOOL_DEFAULT, &data->indexBuffer, nullptr);
        KASSERT(MODULE_RENDER, method, !FAILED(result));
        if (data->indexBuffer) {
            void* locked = nullptr;
            result = data->indexBuffer->Lock(0, indexBytes, &locked, 0);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
            if (SUCCEEDED(result) && locked) {
                if (wide) {
                    std::memcpy(locked, indices, indexBytes);
                } else {
                    auto* out = static_cast<uint16_t*>(locked);
                    // Keeps the low 16 bits. Indices up to 65535 come through unchanged.
                    for (uint32_t i = 0; i < nIndex; ++i) out[i] = uint16_t(indices[i] & 0xFFFF);
                }
                data->indexBuffer->Unlock();
            }
        }
    }

    // The geometry and its device objects are registered separately. unbindGeometry takes each of
    // them out again, so an object added here needs its counterpart there.
    resources->addResource(geometry);
    resources->addDeviceObject(data->vertexBuffer, uint32_t(vertexBytes), cWin32DX9RenderResourceContainer::KIND_GEOMETRY);
    resources->addDeviceObject(data->declaration, 0, cWin32DX9RenderResourceContainer::KIND_SHADER);
    if (nIndex > 0 && indices)
        resources->addDeviceObject(data->indexBuffer, indexBytes, cWin32DX9RenderResourceContainer::KIND_GEOMETRY);

    // The record is set before the flag, so a geometry marked as bound already carries the record
    // that the draws and unbindGeometry read.
    geometry->setRenderData(data);
    geometry->setStateFlags(uint8_t(geometry->getStateFlags() | RESOURCE_BINDED));

    const uint64_t now = getPerformanceTime();
    KLOG_DBG(MODULE_RENDER, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(now - start));
}

void cWin32DX9Render::unbindGeometry(IGeometry* geometry)
{
    if (!geometry) return;
    if (geometry->getStateFlags() & RESOURCE_BINDED) {
        auto* data = static_cast<tGeometryRenderData*>(geometry->getRenderData());
        // Compares records rather than geometries, since another geometry of the same packed block
        // may be the current one. Without this the next draw would read a freed record.
        if (data && data == geometryRenderData) {
            this->geometry = nullptr;
            geometryRenderData = nullptr;
        }
        if (data) {
            // Geometries packed into one block share this record, filed under
            // the one that bound it: no entry may keep naming it once it goes.
            resources->forgetRenderData(data);
            // The object leaves the container's list before its reference is given up, so the list
            // does not name a released pointer. Null objects, such as the index buffer of a mesh
            // without indices, are passed over.
            auto release = [this](IUnknown* object) {
                if (!object) return;
                resources->removeDeviceObject(object);
                object->Release();
            };
            release(data->vertexBuffer);
            release(data->declaration);
            release(data->indexBuffer);
            // Last, because the three device objects are reached through this record.
            freeRenderData(data);
        }
        geometry->setRenderData(nullptr);
        geometry->setStateFlags(uint8_t(geometry->getStateFlags() & ~RESOURCE_BINDED));
    }
    // Runs for an unbound geometry too, so after this call neither the container nor the
    // current-geometry pointer refers to it, whatever its state was.
    resources->removeResource(geometry);
    if (geometry == this->geometry) this->geometry = nullptr;
}

void cWin32DX9Render::updateDynamicGeometry(IGeometry* dynamic)
{
    const char* method = "cWin32DX9Render::updateDynamicGeometry";
    if (!dynamic) return;
    auto* data = static_cast<tGeometryRenderData*>(dynamic->getRenderData());
    // The number of vertices to upload is the index length: dynamic geometry supplies one vertex
    // per index. bindGeometry sized the buffer from the position length, so the two can differ and
    // the count is clamped below.
    const uint32_t v = dynamic->getBufferLength(IGeometry::INDEX_BUFFER);
    const uint32_t positionFloats = dynamic->getBufferElementCount(IGeometry::POSITION_BUFFER, 0);
    const uint32_t p = positionFloats * 4;
    const uint32_t s = data ? data->stride : 0;
    if (data && data->vertexBuffer && uint64_t(v) * s != 0) {
        // The buffer was sized when the geometry was bound; vertices beyond it are not written.
        D3DVERTEXBUFFER_DESC desc{};
        data->vertexBuffer->GetDesc(&desc);
        uint32_t count = v;
        // With a stride of 32 and a buffer of 3200 bytes, 120 requested vertices become 100.
        if (uint64_t(count) * s > desc.Size) count = desc.Size / s;
        void* locked = nullptr;
        // A zero size must not reach Lock, where it stands for the whole buffer. Discarding hands
        // back memory with undefined contents, so each vertex to be drawn has to be written again
        // here, not just those that changed.
        HRESULT result = count ? data->vertexBuffer->Lock(0, count * s, &locked, D3DLOCK_DISCARD) : E_FAIL;
        KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
        if (SUCCEEDED(result) && locked) {
            auto* out = static_cast<uint8_t*>(locked);
            const auto* positions = static_cast<const uint8_t*>(dynamic->getBuffer(IGeometry::POSITION_BUFFER, 0));
            // Positions as wide as the stride mean the position block already holds whole
            // vertices, so one copy does it.
            if (p == s) {
                if (positions) std::memcpy(out, positions, size_t(count) * s);
            } else {
                const auto* normals = static_cast<const uint8_t*>(dynamic->getBuffer(IGeometry::NORMAL_BUFFER, 0));
                const uint32_t n = normals ? dynamic->getBufferElementCount(IGeometry::NORMAL_BUFFER, 0) * 4u : 0;
                const uint8_t nSet = dynamic->getNProperty();
                const uint8_t* sets[256] = {};
                uint32_t setBytes[256] = {};
                for (uint8_t k = 0; k < nSet; ++k) {
                    setBytes[k] = dynamic->getBufferElementCount(IGeometry::PROPERTY_BUFFER, k) * 4u;
                    sets[k] = static_cast<const uint8_t*>(dynamic->getBuffer(IGeometry::PROPERTY_BUFFER, k));
                }
                // The bound layout bounds each vertex: nothing is written past its stride.
                for (uint32_t j = 0; j < count; ++j) {
                    uint8_t* at = out + size_t(j) * s;
                    uint32_t left = s;
                    auto put = [&](const uint8_t* source, uint32_t bytes) {
                        // An absent attribute takes no bytes and the next one follows directly,
                        // just as bindGeometry laid the vertex out.
                        if (bytes == 0) return;
                        if (bytes > left) bytes = left;
                        if (source)
                            std::memcpy(at, source + size_t(j) * bytes, bytes);
                        else
                            std::memset(at, 0, bytes);
                        at += bytes;
                        left -= bytes;
                    };
                    put(positions, p);
                    put(normals, n);
                    for (uint8_t k = 0; k < nSet; ++k) put(sets[k], setBytes[k]);
                }
            }
            result = data->vertexBuffer->Unlock();
            KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
        }
    }
    dynamic->setStateFlags(uint8_t(dynamic->getStateFlags() & ~RESOURCE_DIRTY));
}

// The error material and geometry stand in for whatever failed to load; they
// are on the device whenever a window is.

void cWin32DX9Render::bindErrorResources()
{
    if (auto* errorMaterial = kernelService<IMaterial>(ClassID::ERROR_MATERIAL)) {
        errorMaterial->preload();
        bindMaterial(errorMaterial);
    }
    if (auto* errorGeometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY)) {
        // Either flag is enough to skip the preload. Otherwise it has to come before the bind,
        // which reads the buffers from memory.
        if (!(errorGeometry->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED))) errorGeometry->preload();
        bindGeometry(errorGeometry);
    }
}

void cWin32DX9Render::unbindErrorResources()
{
    // Both unbinds run on their own lookup, so a missing material does not keep the geometry on
    // the device.
    if (auto* errorMaterial = kernelService<IMaterial>(ClassID::ERROR_MATERIAL)) unbindMaterial(errorMaterial);
    if (auto* errorGeometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY)) unbindGeometry(errorGeometry);
}

// Emitter draws. Each writes into the current geometry's own vertex buffer,
// never past the size it was created with.

namespace {

// The vertex buffer of the current geometry and how many emitter vertices it holds, or null.
IDirect3DVertexBuffer9* emitterBuffer(const char* method, void* renderData, uint32_t& stride, uint32_t& capacity)
{
    // The returned buffer is borrowed: no reference is added and callers must not release it. The
    // stride and capacity are set only when a buffer is returned.
    auto* data = static_cast<tGeometryRenderData*>(renderData);
    if (!data || !data->vertexBuffer) return nullptr;
    // tEmitterVertex writes up to float 11. With a shorter stride each vertex would run into the
    // next and the last one past the buffer. The test also keeps the division below away from
    // zero.
    if (data->stride < EMITTER_VERTEX_BYTES) {
        KLOG_ERR(MODULE_RENDER, method, "Emitter vertices need %u bytes, the geometry has %u", EMITTER_VERTEX_BYTES,
                 data->stride);
        return nullptr;
    }
    D3DVERTEXBUFFER_DESC desc{};
    if (FAILED(data->vertexBuffer->GetDesc(&desc))) return nullptr;
    stride = data->stride;
    // Taken from the real buffer size, not from the geometry's current lengths. 4800 bytes at
    // stride 48 hold 100 vertices, enough for 16 whole quads.
    capacity = desc.Size / stride;
    return data->vertexBuffer;
}

} // namespace

void cWin32DX9Render::renderMeshPolygonEmitter()
{
    const char* method = "cWin32DX9Render::renderMeshPolygonEmitter";
    if (!geometry || !device) return;
    if (geometry->classId == ClassID::POLYGON_EMITTER_GEOMETRY) {
        // The polygon emitter's geometry builds its ribbons itself from its
        // ring of points; they reach the vertex buffer through the dynamic
        // upload in its own layout, so they draw as they are.
        auto* data = static_cast<tGeometryRenderData*>(geometryRenderData);
        // The draw is not indexed: the index length only says how many vertices were laid out in
        // sequence, three to a triangle.
        const uint32_t triangles = geometry->getBufferLength(IGeometry::INDEX_BUFFER) / 3;
        D3DVERTEXBUFFER_DESC desc{};
        if (triangles == 0 || !data || !data->vertexBuffer || data->stride == 0 ||
            FAILED(data->vertexBuffer->GetDesc(&desc)))
            return;
        // Too many triangles skip the whole draw instead of shortening it. The product is taken in
        // 64 bits so it cannot wrap and pass the test.
        if (uint64_t(triangles) * 3 * data->stride > desc.Size) {
            KLOG_ERR(MODULE_RENDER, method, "Draw past the vertex buffer skipped: %u triangles", triangles);
            return;
        }
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        return;
    }
    // Any other geometry holds the ring itself, one point per six vertices:
    // the ribbons are built here in place.
    uint32_t stride = 0, capacity = 0;
    IDirect3DVertexBuffer9* buffer = emitterBuffer(method, geometryRenderData, stride, capacity);
    if (!buffer) return;
    const auto* points = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    // One colour of four floats per ring point, shared by the six vertices of its quad.
    const auto* colours = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    uint32_t length = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
    if (length > capacity) length = capacity;
    // S counts ring points and N their vertices, cut to whole sixes: a length of 100 gives S = 16
    // and N = 96. The wrap tests below rely on N being a multiple of six.
    const uint32_t S = length / 6;
    const uint32_t N = S * 6;
    if (N == 0 || !points || !colours) return;

    // Only the vertices the walk below writes are locked and uploaded: from
    // the first run's first segment to the last end marker, or the whole ring
    // when the last run goes on across the ring's end. A ring without a start
    // marker writes and draws nothing.
    uint32_t firstStart = S, lastStart = 0, lastEnd = 0;
    bool anyEnd = false;
    for (uint32_t s = 0; s < S; ++s) {
        const float x = points[size_t(s) * 4];
        if (isStartMarker(x)) {
            if (firstStart == S) firstStart = s;
            lastStart = s;
        } else if (isEndMarker(x)) {
            lastEnd = s;
            anyEnd = true;
        }
    }
    if (firstStart == S) return;
    uint32_t from = 0, to = N;
    // Holds when the last run closes before the end of the ring. The range begins one segment
    // after the marker because the first quad of a run places its starting edge there. With a
    // start at 0, points at 1 to 4 and an end at 5, vertices 6 to 29 are locked.
    if (anyEnd && lastEnd >= lastStart + 2) {
        from = 6 * (firstStart + 1);
        to = 6 * lastEnd;
    }
    void* locked = nullptr;
    HRESULT result = buffer->Lock(from * stride, (to - from) * stride, &locked, 0);
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    if (FAILED(result) || !locked) return;
    // Vertex indices stay the ring's; the walk touches none below `from`.
    const tEmitterVertex vertices{static_cast<uint8_t*>(locked) - size_t(from) * stride, stride};

    // Ring positions, not vertex numbers. Entry r of both arrays describes the same run: its first
    // point, and the marker that closes it.
    uint32_t starts[MAX_RUNS], ends[MAX_RUNS];
    uint32_t nStart = 0, nEnd = 0;
    // Points met before any start marker are skipped at first. They may be the tail of a run that
    // crosses the end of the ring, in which case the walk reaches them again after wrapping.
    bool firstQuadPending = false, outsideRun = true, wrapped = false, walking = true;
    uint32_t i = 0;
    // Advances one segment; false when the walk has run off the ring for good.
    auto advanceSegment = [&]() {
        // Used on the way into a run, where a marker on the last or second-to-last segment sends
        // the walk on to the start of the ring.
        i += 6;
        if (i < N) return true;
        if (wrapped) return false;
        i = 0;
        wrapped = true;
        return true;
    };
    while (walking && i < N) {
        const uint32_t s = i / 6;
        const float* point = points + size_t(s) * 4;
        // After the wrap a start marker also closes the open run, since everything from there on
        // was handled in the first pass.
        if (isStartMarker(point[0])) {
            if (wrapped) {
                if (nEnd < MAX_RUNS) ends[nEnd++] = s;
                break;
            }
            outsideRun = false;
            if (!advanceSegment() || nStart >= MAX_RUNS) break;
            // The run's first point gets no quad, because a quad spans a point and the one before
            // it. The second advance steps over it.
            starts[nStart++] = i / 6;
            if (!advanceSegment()) break;
            firstQuadPending = true;
            continue;
        }
        if (outsideRun) {
            i += 6;
            continue;
        }
        if (isEndMarker(point[0])) {
            if (nEnd >= MAX_RUNS) break;
            ends[nEnd++] = s;
            // Once wrapped, the closed run was the last one open, so the walk is done.
            if (wrapped) break;
            outsideRun = true;
            i += 6;
            continue;
        }
        // The point before the first is the last of the ring, which lets a run cross the end
        // without a gap.
        const float* before = points + size_t(s == 0 ? S - 1 : s - 1) * 4;
        const tVec3 current = load3(point), previous = load3(before);
        const tVec3 d = normalize(current - previous);
        // Crossing with the up axis gives (-d.z, 0, d.x), so the ribbon spreads horizontally. A
        // direction of (1, 0, 0) gives an offset of 0.2 along z and a ribbon 0.4 wide. A vertical
        // step or two equal points give no width at all.
        const tVec3 side = cross(d, tVec3{0, 1, 0}) * 0.2f;
        const tVec3 offset{side.x, 0.0f, side.z};
        // The sixth and fourth corners of the previous quad are its right and left leading edge.
        // At vertex 12 these are vertices 11 and 9; at vertex 0 they are the matching ones at the
        // end of the ring.
        const uint32_t previousRight = i == 0 ? N - 1 : i - 1;
        const uint32_t previousLeft = i == 0 ? N - 3 : i - 3;
        // The first quad has no quad before it to take an edge from, so the edge is placed around
        // the previous point using this segment's direction.
        if (firstQuadPending) {
            firstQuadPending = false;
            vertices.setPosition(previousRight, previous + offset);
            vertices.setPosition(previousLeft, previous - offset);
        }
        // Reusing the edge already written, instead of computing a new one, keeps neighbouring
        // quads joined where the ribbon turns.
        const tVec3 right = load3(vertices.at(previousRight)), left = load3(vertices.at(previousLeft));
        const float* colour = colours + size_t(s) * 4;
        // Two triangles. u is 1 on the right edge and 0 on the left; v is 1 at the older point and
        // 0 at the current one.
        const struct {
            tVec3 position;
            float u, v;
        } quad[6] = {{right, 1, 1},          {current + offset, 1, 0}, {left, 0, 1},
                     {current - offset, 0, 0}, {left, 0, 1},           {current + offset, 1, 0}};
        for (const auto& corner : quad) {
            vertices.write(i, corner.position, corner.u, corner.v, colour);
            ++i;
            // Quads start at multiples of six and so does N, so this is reached only after a sixth
            // corner and no quad is split across the wrap.
            if (i >= N) {
                // A run still open at the end of the ring goes on from its start, once.
                if (nStart > nEnd && !wrapped) {
                    i = 0;
                    wrapped = true;
                } else {
                    walking = false;
                    break;
                }
            }
        }
    }
    result = buffer->Unlock();
    KASSERT(MODULE_RENDER, method, !FAILED(result));

    // A run was left open, for instance because the ring holds no marker that closes it. Nothing
    // is drawn, as the ranges would not pair up.
    if (nStart != nEnd) {
        KLOG_WRN(MODULE_RENDER, method, "nStartIndex is not equal to nEndIndex! Skipping render polygonEmitter for this frame!");
        return;
    }
    for (uint32_t r = 0; r < nStart; ++r) {
        // The first point of a run has no quad, so drawing starts one further on, which may be the
        // start of the ring.
        uint32_t b = starts[r] + 1;
        const uint32_t e = ends[r];
        if (b == S) b = 0;
        // The run crosses the end of the ring and takes two draws. With S = 10, a first point at 7
        // and an end at 3, b is 8: four triangles from vertex 48, then six from vertex 0.
        if (e < b) {
            if (S > b) device->DrawPrimitive(D3DPT_TRIANGLELIST, 6 * b, 2 * (S - b));
            if (e != 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * e);
        } else if (e != b) {
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 6 * b, 2 * (e - b));
        }
    }
}

void cWin32DX9Render::renderMeshParticle()
{
    const char* method = "cWin32DX9Render::renderMeshParticle";
    if (!geometry || !device) return;
    uint32_t stride = 0, capacity = 0;
    IDirect3DVertexBuffer9* buffer = emitterBuffer(method, geometryRenderData, stride, capacity);
    if (!buffer) return;
    const auto* centres = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    const auto* corners = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    const auto* colours = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    const auto* sizes = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 2));
    // The index length serves as the number of live particles. It is cut to the sort arrays and to
    // the whole quads the buffer can hold.
    uint32_t count = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    if (count > MAX_PARTICLES) count = MAX_PARTICLES;
    if (count > capacity / 6) count = capacity / 6;
    if (count == 0 || !centres || !corners || !colours || !sizes) return;

    // Back to front: farthest first, equal distances in their own order.
    const tVec3 camera = cameraPosition(view);
    float keys[MAX_PARTICLES];
    uint16_t order[MAX_PARTICLES];
    for (uint32_t p = 0; p < count; ++p) {
        keys[p] = length(load3(centres + size_t(p) * 4) - camera);
        order[p] = uint16_t(p);
        uint32_t k = p;
        // Insertion sort, farthest first. Distances 5, 9 and 7 give the order 0, then 1 0, then 1
        // 2 0. The strict comparison is what keeps equal distances in place; with <= they would
        // swap, and overlapping particles would change order.
        while (k > 0 && keys[order[k - 1]] < keys[p]) {
            order[k] = order[k - 1];
            --k;
        }
        order[k] = uint16_t(p);
    }

    void* locked = nullptr;
    // The old contents can be discarded because every vertex drawn below is written in full,
    // centre included.
    HRESULT result = buffer->Lock(0, stride * 6 * count, &locked, D3DLOCK_DISCARD);
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    if (FAILED(result) || !locked) return;
    const tEmitterVertex vertices{static_cast<uint8_t*>(locked), stride};
    // Signs for the half width and half height, and which of the particle's four
    // texture-coordinate pairs the corner uses. Pair 2 is floats 4 and 5 of its eight. Corners on
    // the shared diagonal appear in both triangles.
    static const struct {
        float x, y;
        uint8_t pair;
    } cornersOf[6] = {{1, 1, 0}, {1, -1, 1}, {-1, 1, 2}, {-1, -1, 3}, {-1, 1, 2}, {1, -1, 1}};
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t p = order[n];
        const tVec3 centre = load3(centres + size_t(p) * 4);
        const float* pairs = corners + size_t(p) * 8;
        const float* colour = colours + size_t(p) * 4;
        const float* size = sizes + size_t(p) * 4;
        // Each particle has four floats here: angle in radians, full width and full height are
        // read, the fourth is not.
        const float angle = size[0], hw = size[1] * 0.5f, hh = size[2] * 0.5f;
        const float c = std::cos(angle), s = std::sin(angle);
        for (uint32_t k = 0; k < 6; ++k) {
            float x = cornersOf[k].x * hw, y = cornersOf[k].y * hh;
            // An angle of exactly 1.0 means an unrotated particle.
            if (angle != 1.0f) {
                // Turns the corner clockwise with x to the right and y up: at a quarter turn (1,
                // 0) becomes (0, -1). Both results are computed before either is stored, since
                // each needs the old x and y.
                const float rx = x * c + y * s, ry = y * c - x * s;
                x = rx;
                y = ry;
            }
            const float* uv = pairs + 2 * cornersOf[k].pair;
            // The quad stays in the x-y plane at the particle's own z. Vertices go in by sorted
            // rank n while the data is read by particle p, which gives the back-to-front drawing.
            vertices.write(6 * n + k, tVec3{centre.x + x, centre.y + y, centre.z}, uv[0], uv[1], colour);
            vertices.writeCentre(6 * n + k, centre);
        }
    }
    result = buffer->Unlock();
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * count);
}

void cWin32DX9Render::renderMeshSparkEmitter()
{
    const char* method = "cWin32DX9Render::renderMeshSparkEmitter";
    if (!geometry || !device) return;
    uint32_t stride = 0, capacity = 0;
    IDirect3DVertexBuffer9* buffer = emitterBuffer(method, geometryRenderData, stride, capacity);
    if (!buffer) return;
    const auto* points = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    const auto* colours = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 1));
    const auto* widths = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 2));
    const uint32_t N = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    if (N == 0 || !points || !colours || !widths) return;
    // N is unsigned and known to be at least 1 here, so N - 1 does not wrap. A single point, or a
    // buffer with room for less than one quad, ends the draw.
    const uint32_t maxQuads = std::min(capacity / 6, N - 1);
    if (maxQuads == 0) return;

    // Each point after a chain's first makes one quad at most: only that
    // many are locked and uploaded.
    void* locked = nullptr;
    HRESULT result = buffer->Lock(0, maxQuads * 6 * stride, &locked, 0);
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    if (FAILED(result) || !locked) return;
    const tEmitterVertex vertices{static_cast<uint8_t*>(locked), stride};
    const tVec3 camera = cameraPosition(view);
    // Half-width vector at the end of the previous quad. Zero at the start of a chain, so the
    // chain begins in a point and its first quad is drawn as a single triangle.
    tVec3 previousSide{0, 0, 0};
    uint32_t quads = 0;
    for (uint32_t j = 1; j < N && quads < maxQuads; ++j) {
        // Point j opens a new chain, so it is not joined to the one before. Twenty points give
        // quads for 1 to 9 and 11 to 19, eighteen in all.
        if (j % SPARK_CHAIN == 0) {
            previousSide = tVec3{0, 0, 0};
            continue;
        }
        const tVec3 a = load3(points + size_t(j - 1) * 4), b = load3(points + size_t(j) * 4);
        const tVec3 along = b - a;
        if (length(along) == 0.0f) {
            // The rest of this chain draws nothing; the next one starts afresh.
            j = (j / SPARK_CHAIN + 1) * SPARK_CHAIN - 1;
            // At j = 13 the jump sets 19 and the loop's increment makes it 20, where the side is
            // reset for the next chain.
            continue;
        }
        // Perpendicular to both the line of sight and the segment, so the strip turns its face to
        // the camera. widths[j] is half the full width. A segment pointing straight at the camera
        // gives a zero side and no visible area.
        const tVec3 side = normalize(cross(normalize(a - camera), along)) * widths[j];
        const float* colour = colours + size_t(j) * 4;
        const uint32_t q = 6 * quads;
        // The edge at a reuses the side computed for the quad before, so consecutive quads of a
        // chain meet without a gap.
        vertices.write(q + 0, b + side, 1, 1, colour);
        vertices.write(q + 1, a + previousSide, 1, 0, colour);
        vertices.write(q + 2, b - side, 0, 1, colour);
        vertices.write(q + 3, a - previousSide, 0, 0, colour);
        vertices.write(q + 4, b - side, 0, 1, colour);
        vertices.write(q + 5, a + previousSide, 1, 0, colour);
        previousSide = side;
        ++quads;
    }
    result = buffer->Unlock();
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    // Quads are packed without gaps from the start of the buffer, so skipped points leave no holes
    // and one draw covers them all.
    if (quads) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * quads);
}

// Screen meshes: a mesh in window pixels, y downwards (the mouse pointer).

void cWin32DX9Render::displayScreenMesh(ICursor* object)
{
    if (!object || !device) return;
    IGeometry* mesh = object->getGeometry();
    IMaterial* meshMaterial = object->getMaterial();
    const float* matrix = object->getWorldMatrix();
    if (!mesh || !meshMaterial || !matrix) return;
    // The window being presented, or the first one when none is. Its size has to be non-zero,
    // since the projection below divides by it.
    tPerspectiveWindowData* window = presentWindow ? presentWindow : (windows.count ? windows.items[0] : nullptr);
    if (!window || !window->width || !window->height) return;

    uint8_t geometryFlags = mesh->getStateFlags();
    if (!(geometryFlags & RESOURCE_BINDED)) {
        // Neither loaded nor bound means there is no data to upload yet, so the mesh is left out
        // for this call.
        if (!(geometryFlags & RESOURCE_LOADED)) return;
        bindGeometry(mesh);
    }
    // The material is drawable when its shader and every texture are at least
    // loaded; it is bound when one of them is not yet on the device.
    bool allLoaded = true, allBound = true;
    auto look = [&](uint8_t flags) {
        if (!(flags & (RESOURCE_LOADED | RESOURCE_BINDED))) allLoaded = false;
        if (!(flags & RESOURCE_BINDED)) allBound = false;
    };
    // A missing shader or an empty texture slot does not count against the material; only
    // resources that exist are tested.
    if (IShader* shader = meshMaterial->getShader()) look(shader->getStateFlags());
    for (uint8_t i = 0; i < meshMaterial->getNTexture(); ++i)
        if (ITexture* texture = meshMaterial->getTexture(i)) look(texture->getStateFlags());
    if (!allLoaded) return;
    if (!allBound) bindMaterial(meshMaterial);

    float screen[16] = {};
    // Maps pixels to clip space: x becomes 2x / width - 1 and y becomes 1 - 2y / height. In a
    // window of 800 by 600, (0, 0) lands on (-1, 1), the top left, and (400, 300) on the centre.
    screen[0] = 2.0f / float(window->width);
    screen[5] = -2.0f / float(window->height);
    // Together with the z offset below this takes depths of about 0.01 to 4000 into the range 0 to
    // 1. The last column leaves w at 1, so there is no perspective.
    screen[10] = 0.00025000062f;
    screen[12] = -1.0f;
    screen[13] = 1.0f;
    screen[14] = -2.5000063e-6f;
    screen[15] = 1.0f;
    const Matrix4 projectionMatrix = loadMatrix4(screen);
    const Matrix4 identity = Matrix4::identity();
    // The projection and view set here are still in place on return; a draw in world space
    // afterwards needs its own set again.
    setProjectionMatrix(&projectionMatrix);
    setViewMatrix(&identity);

    // With an identity view, the world matrix alone places the mesh, in pixels from the top left
    // corner.
    const Matrix4 worldMatrix = loadMatrix4(matrix);
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    drawMesh(&worldMatrix, &white, nullptr, nullptr, nullptr, nullptr, nullptr, mesh, meshMaterial);
    setMaterial(nullptr);
}
