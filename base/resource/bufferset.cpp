/*
 * Grows the index list and the parallel per-vertex float arrays of a geometry with realloc. One
 * vertex number addresses the same entry in each allocated vertex buffer, so these buffers are
 * extended together before nVertex is raised. Growing may move a block, which makes pointers taken
 * earlier from floats() or indices() stale. For a triangle, addTriangle() makes room, setCorner()
 * fills it, and addUV() may redirect a corner to a split vertex.
 */
#include "base/resource/bufferset.h"

#include <cstdlib>
#include <cstring>

#include "implementation/kernel/log.h"

namespace {
// Marks a coordinate not yet set. The value is exact in a float, so comparing for equality works;
// a real coordinate of this value would count as unset.
constexpr float UNSET_UV = 1e7f;

template <typename T>
T* growArray(T* array, size_t count)
{
    return static_cast<T*>(std::realloc(array, sizeof(T) * count));
}
} // namespace

tBufferSet::tBufferSet()
{
    buffers = static_cast<void**>(std::calloc(3, sizeof(void*)));
    sizes = static_cast<uint8_t*>(std::malloc(3));
    kinds = static_cast<uint8_t*>(std::malloc(3));
    unset = static_cast<float*>(std::malloc(3 * sizeof(float)));
    sizes[0] = 255;
    sizes[1] = 3;
    sizes[2] = 3;
    for (uint8_t i = 0; i < 3; ++i) {
        kinds[i] = i;
        unset[i] = 0.0f;
    }
}

tBufferSet::~tBufferSet()
{
    // One interleaved block may stand behind several buffers: freed once.
    for (uint8_t i = 0; i < nBuffers; ++i) {
        bool seen = false;
        for (uint8_t j = 0; j < i && !seen; ++j) seen = buffers[j] == buffers[i];
        if (!seen) std::free(buffers[i]);
    }
    std::free(buffers);
    std::free(sizes);
    std::free(kinds);
    std::free(unset);
}

uint8_t tBufferSet::findKind(uint8_t kind) const
{
    for (uint8_t i = 1; i < nBuffers; ++i)
        if (kinds[i] == kind) return i;
    return nBuffers;
}

uint8_t tBufferSet::appendBuffer(uint8_t kind, uint8_t elementCount, float fill)
{
    if (nBuffers == MAX_BUFFERS) {
        KLOG_ERR(MODULE_BASE, "tBufferSet::appendBuffer", "A geometry holds at most %d buffers", MAX_BUFFERS);
        return nBuffers;
    }
    const uint8_t b = nBuffers++;
    buffers = growArray(buffers, nBuffers);
    sizes = growArray(sizes, nBuffers);
    kinds = growArray(kinds, nBuffers);
    unset = growArray(unset, nBuffers);
    buffers[b] = nullptr;
    sizes[b] = elementCount;
    kinds[b] = kind;
    unset[b] = fill;
    resize(b, nVertex);
    return b;
}

void tBufferSet::resize(uint8_t buffer, uint32_t entries)
{
    if (buffer == 0 || sizes[buffer] == 0) return;
    // nVertex must still be the old count here: with 4 vertices, 2 floats each and 6 entries asked
    // for, floats 8 to 11 get the unset value. The one extra float keeps the request above zero
    // bytes when there are no entries.
    const size_t have = buffers[buffer] ? size_t(nVertex) : 0;
    const size_t per = sizes[buffer];
    float* grown = growArray(static_cast<float*>(buffers[buffer]), per * entries + 1);
    for (size_t i = have * per; i < per * entries; ++i) grown[i] = unset[buffer];
    buffers[buffer] = grown;
}

void tBufferSet::growVertices(uint32_t count)
{
    if (count <= nVertex) return;
    for (uint8_t b = 1; b < nBuffers; ++b) {
        if (sizes[b] == 0) continue;
        // Entries from nVertex on are new in every buffer.
        const size_t per = sizes[b];
        const size_t have = buffers[b] ? size_t(nVertex) : 0;
        float* grown = growArray(static_cast<float*>(buffers[b]), per * count + 1);
        for (size_t i = have * per; i < per * count; ++i) grown[i] = unset[b];
        buffers[b] = grown;
    }
    nVertex = count;
}

uint32_t tBufferSet::splitVertex(uint32_t vertex)
{
    const uint32_t added = nVertex;
    // Growing comes first because it can move the buffers; the addresses for the copy are taken
    // afterwards.
    growVertices(nVertex + 1);
    for (uint8_t b = 1; b < nBuffers; ++b) {
        if (sizes[b] == 0 || !buffers[b]) continue;
        float* f = floats(b);
        std::memcpy(f + size_t(added) * sizes[b], f + size_t(vertex) * sizes[b], sizeof(float) * sizes[b]);
    }
    return added;
}

uint32_t tBufferSet::addTriangle()
{
    const uint32_t triangle = nIndex / 3;
    buffers[0] = growArray(indices(), size_t(nIndex) + 3);
    for (uint32_t i = 0; i < 3; ++i) indices()[nIndex + i] = 0;
    nIndex += 3;
    return triangle;
}

// With nIndex 6, triangle 2 passes the first test, as 6 <= 6, and is refused by the second, whose
// 64-bit product keeps a huge triangle number from wrapping. The vertex number is stored
// unchecked, so the caller must pass an existing one.
bool tBufferSet::setCorner(const char* method, uint32_t triangle, uint32_t corner, uint32_t vertex)
{
    // The list must hold the whole triangle, not only its first entry.
    if (!KCHECK(MODULE_BASE, method, triangle * 3 <= nIndex) || uint64_t(triangle) * 3 + corner >= nIndex ||
        corner > 2)
        return false;
    indices()[triangle * 3 + corner] = vertex;
    return true;
}

void tBufferSet::addUV(const char* method, uint32_t triangle, uint32_t corner, uint32_t* vertex, uint8_t kind,
                       float u, float v)
{
    uint8_t b = findKind(kind);
    if (b == nBuffers) {
        b = appendBuffer(kind, 2, UNSET_UV);
        if (b == nBuffers) return;
    }
    const uint8_t* bufferSizes = sizes;
    const uint8_t targetChannelUV = b;
    if (!KCHECK(MODULE_BASE, method, bufferSizes[targetChannelUV] == 2)) return;
    if (*vertex >= nVertex) {
        // Only this buffer grows; the other buffers keep their length.
        resize(b, *vertex + 1);
        // The other vertex buffers get the same length, with new entries holding their own unset
        // values. nVertex rises last because resize() takes it as the old count.
        for (uint8_t o = 1; o < nBuffers; ++o)
            if (o != b) resize(o, *vertex + 1);
        nVertex = *vertex + 1;
    }
    float* uv = floats(b) + size_t(*vertex) * 2;
    // Coordinates (0, 0) followed by (1, 0) on the same vertex produce a copy that takes (1, 0).
    // The corner and the caller's number move to the copy, and triangles already using the
    // original keep (0, 0).
    if (uv[0] != UNSET_UV && uv[1] != UNSET_UV && (uv[0] != u || uv[1] != v)) {
        *vertex = splitVertex(*vertex);
        setCorner(method, triangle, corner, *vertex);
        uv = floats(b) + size_t(*vertex) * 2;
    }
    uv[0] = u;
    uv[1] = v;
}
