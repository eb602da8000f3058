/*
 * Holds a flat mesh that is built in memory one vertex and triangle at a time. Channel 0 holds
 * positions, channel 1 stands for normals without storing any, and property buffers start at
 * channel 2. growTo keeps all channels at the same vertex count, so one index addresses a vertex
 * in each of them. A vertex carries a single texture coordinate, so addUV splits it when two
 * corners disagree.
 */
#include "application/objectviewer/objectviewergeometry.h"

#include <algorithm>
#include <cmath>

#include "implementation/kernel/log.h"

// The order is fixed: getBuffer and getBufferElementCount find property i at channel 2 + i.
cObjectViewerGeometry::cObjectViewerGeometry()
{
    channels.push_back({KIND_POSITION, 3, {}});
    channels.push_back({KIND_NORMAL, 0, {}});
}

// The data is already in memory, so loading only sets the flag.
void cObjectViewerGeometry::preload()
{
    static const char* method = "cObjectViewerGeometry::preload";
    KASSERT(MODULE_APPLICATION, method, !(stateFlags & RESOURCE_BINDED));
    KASSERT(MODULE_APPLICATION, method, !(stateFlags & RESOURCE_LOADED));
    stateFlags |= RESOURCE_LOADED;
}

uint8_t cObjectViewerGeometry::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cObjectViewerGeometry::getBufferElementCount";
    switch (bufferType) {
    case INDEX_BUFFER: return 1;
    case POSITION_BUFFER:
    case NORMAL_BUFFER: return 3;
    case PROPERTY_BUFFER:
        if (bufferIdx >= nProperty) {
            KLOG_ERR(MODULE_APPLICATION, method, "bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)");
            return 0;
        }
        return channels[2 + bufferIdx].elementSize;
    default: KASSERT_FAILED(MODULE_APPLICATION, method); return 0;
    }
}

// Vertex buffers are counted in vertices, not floats, and the index buffer in indices: two
// triangles give 6.
uint32_t cObjectViewerGeometry::getBufferLength(uint32_t bufferType)
{
    if (bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_APPLICATION, "cObjectViewerGeometry::getBufferLength");
        return 0;
    }
    return bufferType == INDEX_BUFFER ? uint32_t(indices.size()) : nVertex;
}

// The pointers lead straight into the channels and hold only until the mesh grows again.
void* cObjectViewerGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    static const char* method = "cObjectViewerGeometry::getBuffer";
    switch (bufferType) {
    case INDEX_BUFFER: return indices.empty() ? nullptr : indices.data();
    case POSITION_BUFFER: return channels[0].values.empty() ? nullptr : channels[0].values.data();
    case NORMAL_BUFFER: return nullptr; // no normals are kept
    case PROPERTY_BUFFER:
        if (bufferIdx >= nProperty) {
            KLOG_ERR(MODULE_APPLICATION, method, "bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)");
            return nullptr;
        }
        return channels[2 + bufferIdx].values.data();
    default: KASSERT_FAILED(MODULE_APPLICATION, method); return nullptr;
    }
}

void cObjectViewerGeometry::getMinMax(Vector4* min, Vector4* max)
{
    if (min) *min = boxMin;
    if (max) *max = boxMax;
}

// Each vertex is rotated, then translated, and the box is taken over the results. A null rotation
// counts as identity: a translation of (5, 0, 0) moves (1, 2, 0) to (6, 2, 0). The two unnamed
// parameters have no effect.
void cObjectViewerGeometry::getShadowMinMax(Vector4* min, Vector4* max, const Vector4&, const Vector4* rotation,
                                            const Vector4& translation, float)
{
    // Starting inverted lets the first vertex set both corners, for coordinates within a million.
    // An empty mesh returns this inverted box.
    Vector4 lo(1000000.0f, 1000000.0f, 1000000.0f, 0.0f), hi(-1000000.0f, -1000000.0f, -1000000.0f, 0.0f);
    const std::vector<float>& p = channels[0].values;
    for (uint32_t i = 0; i < nVertex; ++i) {
        float v[3] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
        float w[3];
        for (int r = 0; r < 3; ++r) {
            const Vector4 row = rotation ? rotation[r] : Vector4(r == 0, r == 1, r == 2, 0.0f);
            w[r] = row.x * v[0] + row.y * v[1] + row.z * v[2];
        }
        w[0] += translation.x;
        w[1] += translation.y;
        w[2] += translation.z;
        lo = Vector4(std::min(lo.x, w[0]), std::min(lo.y, w[1]), std::min(lo.z, w[2]), 0.0f);
        hi = Vector4(std::max(hi.x, w[0]), std::max(hi.y, w[1]), std::max(hi.z, w[2]), 0.0f);
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

// Only ever grows. New texture coordinates get UV_NOT_SET, by which addUV recognises a vertex that
// has none yet.
void cObjectViewerGeometry::growTo(uint32_t vertexCount)
{
    if (vertexCount <= nVertex) return;
    for (tChannel& c : channels) {
        const float fill = c.kind == KIND_UV ? UV_NOT_SET : 0.0f;
        c.values.resize(size_t(vertexCount) * c.elementSize, fill);
    }
    nVertex = vertexCount;
}

// Indices may come in any order: index 5 on an empty mesh makes six vertices, with 0 to 4 at the
// origin until they are set. The box only widens, so moving a vertex does not shrink it.
void cObjectViewerGeometry::addVertex(uint32_t index, float x, float y)
{
    growTo(index + 1);
    float* p = &channels[0].values[size_t(index) * 3];
    p[0] = x;
    p[1] = y;
    p[2] = 0.0f;
    boxMin = Vector4(std::min(boxMin.x, x), std::min(boxMin.y, y), std::min(boxMin.z, 0.0f), 0.0f);
    boxMax = Vector4(std::max(boxMax.x, x), std::max(boxMax.y, y), std::max(boxMax.z, 0.0f), 0.0f);
}

uint32_t cObjectViewerGeometry::addTriangle()
{
    const uint32_t triangle = uint32_t(indices.size() / 3);
    // The corners point at vertex 0 until addVertexToTriangle sets them.
    indices.resize(indices.size() + 3, 0);
    return triangle;
}

void cObjectViewerGeometry::addVertexToTriangle(uint32_t triangle, uint32_t corner, uint32_t vertex)
{
    const size_t slot = size_t(triangle) * 3 + corner;
    // The first test lets a triangle one past the end through; the slot test stops it.
    if (!KCHECK(MODULE_APPLICATION, "cObjectViewerGeometry::addVertexToTriangle", triangle * 3 <= indices.size()) ||
        corner > 2 || slot >= indices.size())
        return;
    indices[slot] = vertex;
}

cObjectViewerGeometry::tChannel* cObjectViewerGeometry::uvChannel()
{
    for (size_t i = 2; i < channels.size(); ++i)
        if (channels[i].kind == KIND_UV) return &channels[i];
    // Vertices that already exist get unset coordinates, which keeps the new channel as long as
    // the others. The push can move the channels, so earlier pointers to them no longer hold.
    channels.push_back({KIND_UV, 2, std::vector<float>(size_t(nVertex) * 2, UV_NOT_SET)});
    ++nProperty;
    return &channels.back();
}

// The vertex parameter is also a result. In a mesh of 4, giving vertex 2 a second, different
// coordinate creates vertex 4, points this corner at it and sets the caller's variable to 4. An
// equal coordinate keeps the vertex shared.
void cObjectViewerGeometry::addUV(uint32_t triangle, uint32_t corner, uint32_t& vertex, float u, float v)
{
    static const char* method = "cObjectViewerGeometry::addUV";
    tChannel* uv = uvChannel();
    if (!KCHECK(MODULE_APPLICATION, method, uv->elementSize == 2)) return;
    growTo(vertex + 1);
    uv = uvChannel();
    // Taken only after growTo, since resizing can move the values.
    float* held = &uv->values[size_t(vertex) * 2];
    const bool set = held[0] != UV_NOT_SET || held[1] != UV_NOT_SET;
    if (set && (held[0] != u || held[1] != v)) {
        // The corner gets a vertex of its own, a copy of the shared one.
        const uint32_t copy = nVertex;
        growTo(copy + 1);
        for (tChannel& c : channels)
            for (uint8_t k = 0; k < c.elementSize; ++k)
                c.values[size_t(copy) * c.elementSize + k] = c.values[size_t(vertex) * c.elementSize + k];
        addVertexToTriangle(triangle, corner, copy);
        vertex = copy;
        uv = uvChannel();
        // The growth for the copy may have moved the values, so the old pointer cannot be used for
        // the write.
        held = &uv->values[size_t(vertex) * 2];
    }
    held[0] = u;
    held[1] = v;
}
