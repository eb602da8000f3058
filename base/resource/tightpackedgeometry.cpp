/*
 * Packs geometries that have the same buffer layout into one shared pair of vertex and index
 * arrays. A geometry is first built in its own buffer set; preload then finds or creates the
 * matching layout, appends its data and records where its part starts. Until the layout is bound,
 * buffer queries return the shared arrays. Render data and binding state belong to the layout, and
 * a generation count tells geometries when their packed state is out of date. The layout list is
 * shared by all geometries and goes with the last one.
 */
#include "base/resource/tightpackedgeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/resource/geometryhelpers.h"
#include "base/resource/renderbinding.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/kernel/log.h"

// One packed layout: the interleaved vertices and shifted indices of every
// geometry packed into it, and the device copy the renderer made of them.
struct tShared {
    // Set through any one geometry of the layout and read back by all of them.
    void* renderData = nullptr;
    uint8_t stateFlags = 0;
    // Goes up when the layout loses RESOURCE_BINDED. Without renderData, a geometry whose
    // generationSeen differs then reports itself as not loaded.
    uint32_t generation = 0;
    uint8_t* vertices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t* indices = nullptr;
    uint32_t indexCount = 0;
    // What the two arrays hold room for: they grow by doubling, so packing
    // many geometries copies each vertex a bounded number of times (none when
    // a spare block of an earlier layout takes them).
    size_t vertexCapacity = 0; // bytes
    size_t indexCapacity = 0;  // indices
    // Bytes per packed vertex. Position, normal and one texture coordinate pair give 4 * (3 + 3 +
    // 2) = 32.
    uint32_t stride = 0;
    uint8_t nBuffers = 0;
    uint8_t kinds[tBufferSet::MAX_BUFFERS] = {};
    uint8_t sizes[tBufferSet::MAX_BUFFERS] = {};
    // Geometries packed into this layout; its data goes with the last of them.
    uint32_t users = 0;
};

namespace {

// Marks a colour component that has not been written. addVertexColor compares with it exactly, so
// it must equal what unsetValueOf gives for colours.
constexpr float UNSET_COLOR = 1e7f;
// The smallest normal float. computeTangents compares squared components with it.
constexpr float FLT_MIN_SQ = 1.1754944e-38f;

// A layout's position in this list is the sharedId its geometries hold. Layouts are therefore
// emptied in place, and none is removed while a geometry is alive.
tCountedArray<tShared*, uint8_t>* sharedBuffers = nullptr;
// The destructor that brings this to zero deletes the layout list.
uint32_t liveGeometries = 0;

// The largest arrays of the layouts emptied so far, kept for the next layout
// that grows: a level loaded after another packs into memory that is already
// backed, instead of faulting in fresh pages and copying at every doubling.
// One block of each kind at most, so what is kept is bounded by the largest
// layout there was.
struct tSpareBlock {
    void* block = nullptr;
    size_t bytes = 0;
};
tSpareBlock spareVertices;
tSpareBlock spareIndices;

// Takes ownership of the block. With a spare of 4,000 bytes, a block of 3,000 is freed at once,
// while one of 6,000 becomes the spare and the old spare is freed.
void keepOrFree(tSpareBlock& spare, void* block, size_t bytes)
{
    if (!block) return;
    if (bytes <= spare.bytes) {
        std::free(block);
        return;
    }
    std::free(spare.block);
    spare.block = block;
    spare.bytes = bytes;
}

// Room for `need` bytes in an array of `*bytes` whose first `used` bytes are
// kept: the spare block when it holds the doubled size, else the array
// grown by doubling. False when there is no memory (the array is unchanged).
bool growArray(void** array, size_t* bytes, size_t used, size_t need, tSpareBlock& spare)
{
    if (need <= *bytes) return true;
    // Doubling wins for small additions and the need wins for large ones: from 100 bytes, a need
    // of 120 asks for 200, and a need of 301 asks for 301.
    const size_t wanted = std::max(need, 2 * *bytes);
    if (spare.block && spare.bytes >= wanted) {
        if (used) std::memcpy(spare.block, *array, used);
        std::free(*array);
        *array = spare.block;
        *bytes = spare.bytes;
        // The array owns the block now. Leaving it recorded as the spare would hand the same
        // memory to a second array.
        spare = tSpareBlock();
        return true;
    }
    void* grown = std::realloc(*array, wanted);
    // A failed realloc leaves the old block valid, so the caller can go on using the array and
    // size it had.
    if (!grown) return false;
    *array = grown;
    *bytes = wanted;
    return true;
}

// The filler that means "not written yet" for a kind of buffer. Bone ids use -1 because 0 is a
// real bone; kinds without a special marker start at 0.
float unsetValueOf(uint8_t kind)
{
    if (kind == ATTRIBUTE_COLOR || kind >= ATTRIBUTE_UV0) return 1e7f;
    if (kind == ATTRIBUTE_BONE_IDS) return -1.0f;
    return 0.0f;
}

// Drops the data but keeps the kinds, sizes, stride and list position, so the id stays valid and a
// later geometry with this layout can fill it again. Calling it on an empty layout does no harm,
// since keepOrFree ignores null blocks.
void emptyShared(tShared* shared)
{
    keepOrFree(spareVertices, shared->vertices, shared->vertexCapacity);
    keepOrFree(spareIndices, shared->indices, sizeof(uint32_t) * shared->indexCapacity);
    shared->vertices = nullptr;
    shared->indices = nullptr;
    shared->vertexCount = 0;
    shared->indexCount = 0;
    shared->vertexCapacity = 0;
    shared->indexCapacity = 0;
    shared->stateFlags = uint8_t(shared->stateFlags & ~RESOURCE_LOADED);
}

// `count` runs of `bytes` from floats `step` apart to bytes `stride` apart;
// the usual widths are copied with a known size.
void copyColumn(uint8_t* to, size_t stride, const float* from, size_t step, size_t bytes, uint32_t count)
{
    // The width arrives as a type that carries its value, so each case below gets its own copy
    // loop with a memcpy size known at compile time.
    auto copy = [&](auto width) {
        for (uint32_t v = 0; v < count; ++v) std::memcpy(to + size_t(v) * stride, from + size_t(v) * step, width);
    };
    switch (bytes) {
    case 4: copy(std::integral_constant<size_t, 4>()); break;
    case 8: copy(std::integral_constant<size_t, 8>()); break;
    case 12: copy(std::integral_constant<size_t, 12>()); break;
    case 16: copy(std::integral_constant<size_t, 16>()); break;
    default:
        for (uint32_t v = 0; v < count; ++v) std::memcpy(to + size_t(v) * stride, from + size_t(v) * step, bytes);
        break;
    }
}

} // namespace

cKmfGeometryTightPacked::cKmfGeometryTightPacked()
{
    classId = ClassID::GEOMETRY;
    // Normals are absent until addVertexNormal or setBuffer gives them a size, and a size of 0
    // adds nothing to the stride.
    set.sizes[2] = 0;
    ++liveGeometries;
}

cKmfGeometryTightPacked::~cKmfGeometryTightPacked()
{
    if (tShared* shared = record()) {
        if (counted && shared->users > 0) {
            // The renderer files the layout's device copy under the geometry
            // that bound it, which may be this one: the copy goes now, and the
            // layout's other geometries bind it again when next drawn, so no
            // record of the renderer names a geometry that no longer exists.
            if (shared->stateFlags & RESOURCE_BINDED)
                if (IRenderResources* render = renderResources()) render->unbindGeometry(this);
            // Only a geometry that preload has counted gives up a use. The arrays of the last one
            // go to the spare blocks, ready for the next layout that grows.
            if (--shared->users == 0) emptyShared(shared);
        }
    }
    delete[] debugMessage;
    // Layouts without users were emptied earlier, so for them this loop only deletes the record.
    // The spare blocks outlive the list until releaseSpareArrays.
    if (--liveGeometries == 0 && sharedBuffers) {
        for (uint8_t i = 0; i < sharedBuffers->count; ++i) {
            emptyShared((*sharedBuffers)[i]);
            delete (*sharedBuffers)[i];
        }
        delete sharedBuffers;
        sharedBuffers = nullptr;
    }
}

// Null until preload has chosen a layout, so callers that can run before that must test the
// result.
tShared* cKmfGeometryTightPacked::record()
{
    if (sharedId == NOT_PACKED || !sharedBuffers || sharedId >= sharedBuffers->count) return nullptr;
    return (*sharedBuffers)[sharedId];
}

// Null when there is no such buffer; findKind answers nBuffers for a kind it does not find.
float* cKmfGeometryTightPacked::getAttribute(uint8_t kind)
{
    const uint8_t b = set.findKind(kind);
    return b < set.nBuffers ? set.floats(b) : nullptr;
}

// Appends this geometry to its layout. The layout is looked up only while sharedId is NOT_PACKED,
// so buffers have to be added before the first call. RESOURCE_LOADED is set only at the end, which
// leaves a geometry that ran out of memory marked as not loaded.
void cKmfGeometryTightPacked::preload()
{
    static const char* method = "cKmfGeometryTightPacked::preload";
    KASSERT(MODULE_BASE, method, !(stateFlags & RESOURCE_BINDED));
    KASSERT(MODULE_BASE, method, !(stateFlags & RESOURCE_LOADED));
    if (!sharedBuffers) sharedBuffers = new tCountedArray<tShared*, uint8_t>();
    if (sharedId == NOT_PACKED) {
        for (uint8_t i = 0; i < sharedBuffers->count && sharedId == NOT_PACKED; ++i) {
            tShared* s = (*sharedBuffers)[i];
            if (s->nBuffers != set.nBuffers) continue;
            // Kinds and sizes must agree position by position. The same buffers added in another
            // order make a different layout.
            if (std::memcmp(s->kinds, set.kinds, set.nBuffers) == 0 && std::memcmp(s->sizes, set.sizes, set.nBuffers) == 0)
                sharedId = i;
        }
        if (sharedId == NOT_PACKED) {
            // An id equal to NOT_PACKED would read as no layout at all, so the list stops one
            // short of using that value.
            if (sharedBuffers->count >= NOT_PACKED) {
                KLOG_ERR(MODULE_BASE, method, "No room for another vertex layout (%d in use)", int(sharedBuffers->count));
                return;
            }
            auto* s = new tShared();
            s->nBuffers = set.nBuffers;
            std::memcpy(s->kinds, set.kinds, set.nBuffers);
            std::memcpy(s->sizes, set.sizes, set.nBuffers);
            // Starts at 1 because buffer 0 holds the indices, which are not part of a vertex.
            for (uint8_t b = 1; b < set.nBuffers; ++b) s->stride += 4u * set.sizes[b];
            sharedBuffers->append(s);
            sharedId = uint8_t(sharedBuffers->count - 1);
        }
    }
    tShared* shared = record();
    // The device copy lacks the data about to be appended, so it is given up before the arrays
    // change.
    if (shared->stateFlags & RESOURCE_BINDED)
        if (IRenderResources* render = renderResources()) render->unbindGeometry(this);

    const uint32_t stride = shared->stride;
    // The extra byte, like the extra index below, keeps the request above zero, so even an empty
    // geometry leads to a real block.
    const size_t vertexBytes = size_t(shared->vertexCount + set.nVertex) * stride + 1;
    const size_t indexRoom = size_t(shared->indexCount) + set.nIndex + 1;
    void* vertices = shared->vertices;
    if (!growArray(&vertices, &shared->vertexCapacity, size_t(shared->vertexCount) * stride, vertexBytes,
                   spareVertices)) {
        KLOG_ERR(MODULE_BASE, method, "No memory for %u more vertices", unsigned(set.nVertex));
        return;
    }
    // Stored before the index array grows. growArray may already have freed the old vertex block,
    // and a return for lack of index memory must not leave the layout pointing at it.
    shared->vertices = static_cast<uint8_t*>(vertices);
    void* indices = shared->indices;
    size_t indexBytes = sizeof(uint32_t) * shared->indexCapacity;
    if (!growArray(&indices, &indexBytes, sizeof(uint32_t) * shared->indexCount, sizeof(uint32_t) * indexRoom,
                   spareIndices)) {
        KLOG_ERR(MODULE_BASE, method, "No memory for %u more indices", unsigned(set.nIndex));
        return;
    }
    shared->indices = static_cast<uint32_t*>(indices);
    // growArray counts in bytes while the layout counts in indices, hence the conversion on both
    // sides of the call.
    shared->indexCapacity = indexBytes / sizeof(uint32_t);
    uint8_t* out = shared->vertices + size_t(shared->vertexCount) * stride;
    bool oneBlock = true;
    // When each buffer that has a size shares the position buffer's memory, the vertices are
    // already interleaved and one memcpy moves them all. vertexOrder is not consulted in that
    // case.
    for (uint8_t b = 2; b < set.nBuffers; ++b)
        if (set.sizes[b] != 0 && set.buffers[b] != set.buffers[1]) oneBlock = false;
    if (oneBlock && set.buffers[1]) {
        std::memcpy(out, set.buffers[1], size_t(set.nVertex) * stride);
    } else {
        // Eight kinds of at most every buffer each.
        uint8_t order[8 * tBufferSet::MAX_BUFFERS];
        uint32_t nOrder = 0;
        if (vertexOrder == 0) {
            for (uint8_t b = 1; b < set.nBuffers; ++b) order[nOrder++] = b;
        } else {
            // vertexOrder holds one buffer kind per four bits, lowest first, and zero digits are
            // skipped. The value 0x31 puts the buffers of kind 1 first and those of kind 3 after
            // them.
            for (uint32_t n = 0; n < 8; ++n) {
                const uint8_t kind = uint8_t((vertexOrder >> (4 * n)) & 0xF);
                if (kind == 0) continue;
                for (uint8_t b = 1; b < set.nBuffers; ++b)
                    if (set.kinds[b] == kind) order[nOrder++] = b;
            }
        }
        // Buffers that share the position buffer's memory are one interleaved
        // block (as a packed model file stores them), in buffer order; the
        // others are plain arrays.
        uint32_t blockFloats = 0;
        uint32_t blockOffset[tBufferSet::MAX_BUFFERS] = {};
        // Works out where each buffer starts inside a shared block. Sizes of 3, 3 and 2 give
        // offsets 0, 3 and 6 and a step of 8 floats. A position buffer on its own gives offset 0
        // and step 3.
        for (uint8_t b = 1; b < set.nBuffers; ++b) {
            if (b > 1 && set.buffers[b] != set.buffers[1]) continue;
            blockOffset[b] = blockFloats;
            blockFloats += set.sizes[b];
        }
        // Where each buffer goes within a vertex is the same for every
        // vertex, so the buffers are copied one after the other, a run of
        // vertices at a time: the run's packed vertices stay in the nearest
        // cache until every buffer has been written into them.
        constexpr uint32_t RUN = 256;
        for (uint32_t first = 0; first < set.nVertex; first += RUN) {
            // The last run is shorter: 600 vertices are copied as 256, 256 and 88.
            const uint32_t count = std::min(RUN, set.nVertex - first);
            size_t offset = 0;
            for (uint32_t o = 0; o < nOrder; ++o) {
                const uint8_t b = order[o];
                const size_t bytes = 4u * set.sizes[b];
                // The stride test matters when vertexOrder names a kind twice: the repeated column
                // would otherwise be written into the following vertex.
                if (bytes == 0 || !set.buffers[b] || offset + bytes > stride) continue;
                const bool inBlock = b == 1 || set.buffers[b] == set.buffers[1];
                const float* from = inBlock ? set.floats(1) + blockOffset[b] : set.floats(b);
                const size_t step = inBlock ? blockFloats : set.sizes[b];
                copyColumn(out + size_t(first) * stride + offset, stride, from + size_t(first) * step, step, bytes,
                           count);
                offset += bytes;
            }
        }
    }
    // Indices count from the geometry's own first vertex, so they are moved past the vertices
    // already packed: with 100 in the layout, index 2 becomes 102. This and the two start values
    // need the old counts, so the counts are raised last.
    for (uint32_t i = 0; i < set.nIndex; ++i) shared->indices[shared->indexCount + i] = set.indices()[i] + shared->vertexCount;
    startIndex = shared->indexCount;
    baseVertex = shared->vertexCount;
    shared->indexCount += set.nIndex;
    shared->vertexCount += set.nVertex;
    // A geometry can be packed again after its layout was unbound. Counting it once keeps users in
    // step with the single decrement in the destructor.
    if (!counted) {
        counted = true;
        ++shared->users;
    }
    generationSeen = shared->generation;
    setStateFlags(RESOURCE_LOADED);
}

uint8_t cKmfGeometryTightPacked::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    if (!checkBufferRequest("cKmfGeometryTightPacked::getBufferElementCount", bufferType, bufferIdx, getNProperty()))
        return 0;
    if (bufferType == INDEX_BUFFER) return 1;
    if (bufferType != PROPERTY_BUFFER) return 3;
    // The index, position and normal buffers come first, so property 0 is buffer 3.
    return set.sizes[3 + bufferIdx];
}

uint32_t cKmfGeometryTightPacked::getBufferLength(uint32_t bufferType)
{
    if (bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cKmfGeometryTightPacked::getBufferLength");
        return 0;
    }
    tShared* shared = record();
    // Once packed, and until the layout is bound, the whole layout is reported so it can be
    // uploaded in one piece. After that the geometry reports its own counts again. getBuffer uses
    // the same condition, and the two must change together or a length would describe the wrong
    // array.
    const bool useShared = shared && (stateFlags & RESOURCE_LOADED) && !(shared->stateFlags & RESOURCE_BINDED);
    if (bufferType == INDEX_BUFFER) return useShared ? shared->indexCount : set.nIndex;
    if (bufferType == POSITION_BUFFER) return useShared ? shared->vertexCount : set.nVertex;
    return bufferType <= PROPERTY_BUFFER ? set.nVertex : 0;
}

void* cKmfGeometryTightPacked::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    if (!checkBufferRequest("cKmfGeometryTightPacked::getBuffer", bufferType, bufferIdx, getNProperty())) return nullptr;
    tShared* shared = record();
    const bool useShared = shared && (stateFlags & RESOURCE_LOADED) && !(shared->stateFlags & RESOURCE_BINDED);
    if (bufferType == INDEX_BUFFER) return useShared ? static_cast<void*>(shared->indices) : set.buffers[0];
    // The shared array holds whole interleaved vertices, stride bytes apart, and not positions
    // alone.
    if (bufferType == POSITION_BUFFER) return useShared ? static_cast<void*>(shared->vertices) : set.buffers[1];
    if (bufferType == NORMAL_BUFFER) return set.sizes[2] ? set.buffers[2] : nullptr;
    return set.buffers[3 + bufferIdx];
}

void cKmfGeometryTightPacked::getMinMax(Vector4* outMin, Vector4* outMax)
{
    if (outMin) *outMin = min;
    if (outMax) *outMax = max;
}

// Bounds the transformed vertices together with their projections along the light onto the ground
// height. Without positions, a rotation or vertices, the loop does not run and the result is the
// inverted starting box, with min at 1e6 and max at -1e6.
void cKmfGeometryTightPacked::getShadowMinMax(Vector4* outMin, Vector4* outMax, const Vector4& lightDirection,
                                              const Vector4* rotation, const Vector4& translation, float groundHeight)
{
    Vector4 lo(1e6f, 1e6f, 1e6f, 0.0f), hi(-1e6f, -1e6f, -1e6f, 0.0f);
    const float lengthSq = lightDirection.x * lightDirection.x + lightDirection.y * lightDirection.y +
                           lightDirection.z * lightDirection.z;
    const Vector4 d = lengthSq > 0.0f ? lightDirection * rsqrtApprox(lengthSq) : lightDirection;
    uint32_t stride = 3;
    // Positions and normals in the same memory mean interleaved vertices, so the step is the sum
    // of the sizes, 8 floats for 3 + 3 + 2. The size 255 is the index buffer's marker and not a
    // width.
    if (set.buffers[1] && set.buffers[1] == set.buffers[2]) {
        stride = 0;
        for (uint8_t b = 1; b < set.nBuffers; ++b)
            if (set.sizes[b] != 255) stride += set.sizes[b];
    }
    const float* p = set.floats(1);
    auto widen = [&](const Vector4& w) {
        for (int i = 0; i < 3; ++i) {
            if (w[i] < lo[i]) lo[i] = w[i];
            if (w[i] > hi[i]) hi[i] = w[i];
        }
    };
    for (uint32_t v = 0; p && rotation && v < set.nVertex; ++v) {
        const float* q = p + size_t(v) * stride;
        Vector4 w = rotation[0] * q[0] + rotation[1] * q[1] + rotation[2] * q[2] + translation;
        widen(w);
        // The distance along the light to the ground. For a vertex at height 5, ground at 0 and
        // direction (0.6, -0.8, 0), t is -5 / -0.8 = 6.25, which moves x by 3.75.
        const float t = (groundHeight - w.y) / d.y;
        widen(Vector4(w.x + t * d.x, w.y, w.z + t * d.z, 0.0f));
    }
    if (outMin) *outMin = Vector4(lo.x, lo.y, lo.z, 0.0f);
    if (outMax) *outMax = Vector4(hi.x, hi.y, hi.z, 0.0f);
}

// The pointer goes into the layout, so setting it for one geometry sets it for all that share the
// layout. Before preload has chosen one, the check fails and nothing is stored.
void cKmfGeometryTightPacked::setRenderData(void* data)
{
    const uint32_t tightPackedBufferID = sharedId;
    const uint32_t nTightPackedBuffer = sharedBuffers ? sharedBuffers->count : 0;
    if (!KCHECK(MODULE_BASE, "cKmfGeometryTightPacked::setRenderData", tightPackedBufferID < nTightPackedBuffer)) return;
    record()->renderData = data;
}

void* cKmfGeometryTightPacked::getRenderData()
{
    const uint32_t tightPackedBufferID = sharedId;
    const uint32_t nTightPackedBuffer = sharedBuffers ? sharedBuffers->count : 0;
    if (!KCHECK(MODULE_BASE, "cKmfGeometryTightPacked::getRenderData", tightPackedBufferID < nTightPackedBuffer)) return nullptr;
    return record()->renderData;
}

// The geometry keeps only its own RESOURCE_LOADED bit; the full flags go to the layout and so
// apply to all its geometries.
void cKmfGeometryTightPacked::setStateFlags(uint8_t flags)
{
    stateFlags = uint8_t(flags & RESOURCE_LOADED);
    if (tShared* shared = record()) {
        // Compares with the layout's old flags, so it has to run before they are overwritten.
        if ((shared->stateFlags & RESOURCE_BINDED) && !(flags & RESOURCE_BINDED)) ++shared->generation;
        shared->stateFlags = flags;
    }
}

// While the layout has render data its flags speak for each geometry in it. Otherwise the
// geometry's own bit counts, and it is cleared here if the layout was unbound since this geometry
// was packed, which makes a caller that tests RESOURCE_LOADED see it as not loaded.
uint8_t cKmfGeometryTightPacked::getStateFlags()
{
    tShared* shared = record();
    if (!shared) return stateFlags;
    if (shared->renderData) return shared->stateFlags;
    if (shared->generation != generationSeen) stateFlags = uint8_t(stateFlags & ~RESOURCE_LOADED);
    return stateFlags;
}

void cKmfGeometryTightPacked::setRenderDebugMessage(const char* text)
{
    if (!text) return;
    // Counts the text and its line break but not the final zero. For "abc" this is 4, and the new
    // block has room for one byte more than the total.
    const uint32_t add = uint32_t(std::strlen(text)) + 1;
    char* grown = new char[debugMessageLength + add + 1];
    if (debugMessage) std::memcpy(grown, debugMessage, debugMessageLength);
    std::memcpy(grown + debugMessageLength, text, add - 1);
    grown[debugMessageLength + add - 1] = '\n';
    grown[debugMessageLength + add] = 0;
    delete[] debugMessage;
    debugMessage = grown;
    debugMessageLength += add;
}

// Writing past the end grows all buffers to vertex + 1, so numbers may be skipped. Positions are
// addressed three floats apart, which requires a plain position buffer and not an interleaved
// block.
void cKmfGeometryTightPacked::setVertexPosition(uint32_t vertex, float x, float y, float z)
{
    if (vertex >= set.nVertex) {
        const uint32_t from = set.nVertex;
        set.growVertices(vertex + 1);
        // Channels above the first start empty rather than unset.
        for (uint8_t b = 1; b < set.nBuffers; ++b)
            if (set.kinds[b] > ATTRIBUTE_UV0 && set.sizes[b])
                for (size_t i = size_t(from) * set.sizes[b]; i < size_t(set.nVertex) * set.sizes[b]; ++i)
                    set.floats(b)[i] = 0.0f;
    }
    float* p = set.floats(1) + size_t(vertex) * 3;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    const float v[3] = {x, y, z};
    // The bounds only widen. Moving an existing vertex inwards does not shrink them; setMinMax
    // replaces them outright.
    for (int i = 0; i < 3; ++i) {
        if (v[i] < min[i]) min[i] = v[i];
        if (v[i] > max[i]) max[i] = v[i];
    }
}

void cKmfGeometryTightPacked::addVertexNormal(uint32_t vertex, float x, float y, float z)
{
    static const char* method = "cKmfGeometryTightPacked::addVertexNormal";
    const uint32_t index = vertex;
    const uint32_t nVertex = set.nVertex;
    KASSERT(MODULE_BASE, method, index <= nVertex);
    // The first normal switches the buffer on for all present vertices. This changes the sizes
    // that preload matches layouts by.
    if (set.sizes[2] == 0) {
        set.sizes[2] = 3;
        set.resize(2, set.nVertex);
    }
    if (vertex >= set.nVertex) return;
    float* n = set.floats(2) + size_t(vertex) * 3;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void cKmfGeometryTightPacked::addVertexToTriangle(uint32_t triangle, uint32_t corner, uint32_t vertex)
{
    set.setCorner("cKmfGeometryTightPacked::addVertexToTriangle", triangle, corner, vertex);
}

void cKmfGeometryTightPacked::addUV(uint32_t triangle, uint32_t corner, uint32_t* vertex, uint8_t channel, float u,
                                    float v)
{
    // The kind is stored in a byte, so the channel must not carry ATTRIBUTE_UV0 + channel past
    // 255.
    if (!vertex || channel > 255 - ATTRIBUTE_UV0) return;
    set.addUV("cKmfGeometryTightPacked::addUV", triangle, corner, vertex, uint8_t(ATTRIBUTE_UV0 + channel), u, v);
}

// A vertex holds one colour. When a corner wants a different one, the vertex is split, the corner
// is pointed at the new vertex and its number is returned through the pointer, so the caller must
// go on with the updated value.
void cKmfGeometryTightPacked::addVertexColor(uint32_t triangle, uint32_t corner, uint32_t* vertex, float r, float g,
                                             float b)
{
    static const char* method = "cKmfGeometryTightPacked::addVertexColor";
    if (!vertex) return;
    uint8_t c = set.findKind(ATTRIBUTE_COLOR);
    if (c == set.nBuffers) {
        c = set.appendBuffer(ATTRIBUTE_COLOR, 4, UNSET_COLOR);
        if (c == set.nBuffers) return;
    }
    if (*vertex >= set.nVertex) set.growVertices(*vertex + 1);
    float* colour = set.floats(c) + size_t(*vertex) * 4;
    // One component left at the marker is enough for the colour to count as unset, and it is then
    // written in place without a split.
    const bool isSet = colour[0] != UNSET_COLOR && colour[1] != UNSET_COLOR && colour[2] != UNSET_COLOR &&
                       colour[3] != UNSET_COLOR;
    if (isSet && (colour[0] != r || colour[1] != g || colour[2] != b || colour[3] != 1.0f)) {
        *vertex = set.splitVertex(*vertex);
        set.setCorner(method, triangle, corner, *vertex);
        // The vertex number has changed, so the address is worked out again; the old one belongs
        // to the vertex that keeps its colour.
        colour = set.floats(c) + size_t(*vertex) * 4;
    }
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

// Stores up to four bone influences per vertex. Slots 0 to 3 are written directly and a higher
// slot competes with those already there. The vertex must exist already, since nothing is grown
// here.
void cKmfGeometryTightPacked::addVertexWeight(uint32_t vertex, uint32_t bone, uint32_t slot, float weight)
{
    static const char* method = "cKmfGeometryTightPacked::addVertexWeight";
    uint8_t targetWeightBuffer = set.findKind(ATTRIBUTE_BONE_WEIGHTS);
    if (targetWeightBuffer == set.nBuffers) {
        targetWeightBuffer = set.appendBuffer(ATTRIBUTE_BONE_WEIGHTS, 4, 0.0f);
        // The ids are appended right after the weights, and the code below finds them at the
        // weight buffer's position plus one.
        if (set.appendBuffer(ATTRIBUTE_BONE_IDS, 4, -1.0f) == set.nBuffers || targetWeightBuffer + 1 >= set.nBuffers)
            return;
    }
    const uint8_t* bufferSizes = set.sizes;
    KASSERT(MODULE_BASE, method, bufferSizes[targetWeightBuffer] == bufferSizes[targetWeightBuffer + 1]);
    if (set.sizes[targetWeightBuffer] != 4 || set.sizes[targetWeightBuffer + 1] != 4) return;
    if (vertex >= set.nVertex) {
        KASSERT_FAILED(MODULE_BASE, method);
        return;
    }
    float* weights = set.floats(targetWeightBuffer) + size_t(vertex) * 4;
    float* bones = set.floats(uint8_t(targetWeightBuffer + 1)) + size_t(vertex) * 4;
    if (slot < 4) {
        weights[slot] = weight;
        bones[slot] = float(bone);
        return;
    }
    // A fifth influence replaces the weakest one weaker than it; what is
    // dropped is shared out so the weights keep their sum.
    int smallest = -1;
    // With weights 0.4, 0.3, 0.2 and 0.1, a fifth of 0.15 takes the place of 0.1. The dropped 0.1
    // adds 0.025 to each slot, giving 0.425, 0.325, 0.225 and 0.175, a sum of 1.15 as if all five
    // were kept. If none is weaker, the new weight itself is shared out.
    for (int i = 0; i < 4; ++i)
        if (weights[i] < weight && (smallest < 0 || weights[i] < weights[smallest])) smallest = i;
    float dropped = weight;
    if (smallest >= 0) {
        dropped = weights[smallest];
        weights[smallest] = weight;
        bones[smallest] = float(bone);
    }
    for (int i = 0; i < 4; ++i) weights[i] += dropped * 0.25f;
}

// Has to come before addDamageWeight, which does not create the buffer itself.
void cKmfGeometryTightPacked::addDamageWeightBuffer()
{
    set.appendBuffer(ATTRIBUTE_DAMAGE_WEIGHT, 1, 0.0f);
}

void cKmfGeometryTightPacked::addDamageWeight(uint32_t vertex, float value)
{
    static const char* method = "cKmfGeometryTightPacked::addDamageWeight";
    const uint8_t i = set.findKind(ATTRIBUTE_DAMAGE_WEIGHT);
    const uint8_t nBuffers = set.nBuffers;
    if (!KCHECK(MODULE_BASE, method, i != nBuffers)) return;
    const uint32_t index = vertex, nVertex = set.nVertex;
    if (!KCHECK(MODULE_BASE, method, index < nVertex)) return;
    set.floats(i)[vertex] = value;
}

// Renumbers the stored bone ids through a table indexed by the old id, where 0xff marks a bone
// that is gone. With the table {0, 0xff, 1}, id 2 becomes 1. The table needs nBones entries.
void cKmfGeometryTightPacked::removeUnusedBones(const uint8_t* newBoneIds, uint32_t nBones)
{
    static const char* method = "cKmfGeometryTightPacked::removeUnusedBones";
    const uint8_t boneIdBuffer = set.findKind(ATTRIBUTE_BONE_IDS);
    const uint8_t nBuffers = set.nBuffers;
    if (!KCHECK(MODULE_BASE, method, boneIdBuffer != nBuffers) || !newBoneIds) return;
    float* ids = set.floats(boneIdBuffer);
    for (size_t i = 0; i < size_t(set.nVertex) * set.sizes[boneIdBuffer]; ++i) {
        const float boneID = ids[i];
        // An empty influence slot, which has no bone to renumber.
        if (boneID == -1.0f) continue;
        // Both tests come before the table is read, since the id is used as its index. An id that
        // fails them keeps its old value.
        if (!KCHECK(MODULE_BASE, method, boneID < nBones) || boneID < 0.0f) continue;
        if (!KCHECK(MODULE_BASE, method, newBoneIds[(int)boneID] != 0xff)) continue;
        ids[i] = float(newBoneIds[(int)boneID]);
    }
}

// Installs a ready-made buffer at position kind + offset and takes ownership of it. A replaced
// block goes to std::free, so data must come from malloc or its relatives. The same block may be
// set at several positions, which is how interleaved vertices are described.
void cKmfGeometryTightPacked::setBuffer(int32_t offset, uint32_t count, uint8_t kind, void* data, uint8_t elementCount)
{
    const int32_t position = int32_t(kind) + offset;
    if (position < 0 || position >= int32_t(tBufferSet::MAX_BUFFERS)) {
        KLOG_ERR(MODULE_BASE, "cKmfGeometryTightPacked::setBuffer", "No buffer position %d", position);
        return;
    }
    // Positions below the requested one are filled with buffers of size 0, which add nothing to a
    // vertex.
    while (set.nBuffers <= position)
        if (set.appendBuffer(uint8_t(set.nBuffers), 0, 0.0f) == set.nBuffers) return;
    // The previous buffer goes unless another position still holds it.
    void* old = set.buffers[position];
    bool shared = false;
    for (uint8_t b = 0; b < set.nBuffers; ++b) shared = shared || (b != position && set.buffers[b] == old);
    if (!shared) std::free(old);
    set.buffers[position] = data;
    set.kinds[position] = kind;
    set.sizes[position] = elementCount;
    set.unset[position] = unsetValueOf(kind);
    if (kind == ATTRIBUTE_INDEX) set.nIndex = count;
    if (kind == ATTRIBUTE_POSITION) set.nVertex = count;
    // The first three positions have fixed sizes whatever elementCount says; 255 marks the indices
    // as not being vertex data.
    set.sizes[0] = 255;
    set.sizes[1] = 3;
    set.sizes[2] = 3;
}

void cKmfGeometryTightPacked::setMinMax(const Vector4& newMin, const Vector4& newMax)
{
    min = newMin;
    max = newMax;
}

// Adds a tangent buffer from the first texture channel. Each triangle's tangent is added to its
// three corners and the sums are normalised, so shared vertices get a smooth average. It does
// nothing unless that channel exists with two floats per vertex, and it reads positions as a plain
// array.
void cKmfGeometryTightPacked::computeTangents()
{
    const uint8_t uvBuffer = set.findKind(ATTRIBUTE_UV0);
    if (uvBuffer == set.nBuffers || set.sizes[uvBuffer] != 2) return;
    std::vector<Vector4> sums(set.nVertex);
    const float* p = set.floats(1);
    const float* uv = set.floats(uvBuffer);
    // The helpers are fed with y and z exchanged and the second texture coordinate negated. The
    // result is exchanged back when it is stored, so the two places must change together.
    auto position = [p](uint32_t v) { return Vector4(p[v * 3], p[v * 3 + 2], p[v * 3 + 1], 0.0f); };
    auto coord = [uv](uint32_t v) { return Vector4(uv[v * 2], -uv[v * 2 + 1], 0.0f, 0.0f); };
    for (uint32_t t = 0; t + 2 < set.nIndex; t += 3) {
        const uint32_t a = set.indices()[t], b = set.indices()[t + 1], c = set.indices()[t + 2];
        // Triangles that name a missing vertex are skipped, since the lookups below do no range
        // check.
        if (a >= set.nVertex || b >= set.nVertex || c >= set.nVertex) continue;
        const Vector4 pa = position(a), pb = position(b), pc = position(c);
        const Vector4 normal = computeTriangleNormal(pb, pa, pc);
        Vector4 tangent;
        computeTangent(coord(a), &tangent, coord(b), coord(c), pa, pb, pc, normal);
        sums[a] = sums[a] + tangent;
        sums[b] = sums[b] + tangent;
        sums[c] = sums[c] + tangent;
    }
    const uint8_t out = set.appendBuffer(ATTRIBUTE_TANGENT, 3, 0.0f);
    if (out == set.nBuffers) return;
    for (uint32_t v = 0; v < set.nVertex; ++v) {
        Vector4 s = sums[v];
        // Components below about 1e-19 are cleared, as their squares fall under the smallest
        // normal float. A sum that ends up zero is stored as it is and not normalised.
        for (int i = 0; i < 3; ++i)
            if (s[i] * s[i] < FLT_MIN_SQ) s[i] = 0.0f;
        const float lengthSq = s.x * s.x + s.y * s.y + s.z * s.z;
        if (lengthSq > 0.0f) s = s * rsqrtApprox(lengthSq);
        float* t = set.floats(out) + size_t(v) * 3;
        t[0] = s.x;
        t[1] = s.z;
        t[2] = s.y;
    }
}

uint32_t cKmfGeometryTightPacked::getSharedBufferCount()
{
    return sharedBuffers ? sharedBuffers->count : 0;
}

uint32_t cKmfGeometryTightPacked::getSharedVertexCount(uint8_t id)
{
    return sharedBuffers && id < sharedBuffers->count ? (*sharedBuffers)[id]->vertexCount : 0;
}

uint32_t cKmfGeometryTightPacked::getSharedIndexCount(uint8_t id)
{
    return sharedBuffers && id < sharedBuffers->count ? (*sharedBuffers)[id]->indexCount : 0;
}

// The pointer holds only until the layout's indices grow or its last user goes, as both can move
// or free the array.
const uint32_t* cKmfGeometryTightPacked::getSharedIndices(uint8_t id)
{
    return sharedBuffers && id < sharedBuffers->count ? (*sharedBuffers)[id]->indices : nullptr;
}

// Frees only the two kept blocks; arrays in use by layouts are untouched. Resetting the records
// lets later packing see that there is no spare.
void cKmfGeometryTightPacked::releaseSpareArrays()
{
    for (tSpareBlock* spare : {&spareVertices, &spareIndices}) {
        std::free(spare->block);
        *spare = tSpareBlock();
    }
}

uint32_t cKmfGeometryTightPacked::getSharedStride(uint8_t id)
{
    return sharedBuffers && id < sharedBuffers->count ? (*sharedBuffers)[id]->stride : 0;
}

cBase* createKmfGeometryTightPacked()
{
    return new cKmfGeometryTightPacked();
}
