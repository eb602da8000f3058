/*
 * Converts loaded models to and from the binary kbf form and chooses between a model's binary and
 * text files. Saving checks the surfaces first, then prepares and writes them one after another
 * into a memory buffer, releases the geometries and hands the buffer over to replace the file.
 * Loading goes the other way: a bounds-checked reader fills a temporary surface record, a geometry
 * is built from it and takes over its arrays, and the finished surface is appended to the object.
 * Both directions rely on the same field order, so a change to a record on one side needs the
 * matching change on the other.
 */
#include "base/level/kbfloader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/config/configfile.h"
#include "base/resource/resourcefile.h"
#include "base/resource/tightpackedgeometry.h"
#include "implementation/base/igeometry.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "platform/math/vectormath.h"

namespace {

// Bytes in one stored UV frame: three floats of four bytes, 3 * 4 = 12. The loader takes frames in
// only when the file names this same size.
constexpr uint32_t FRAME_SIZE = 12;
// Read four bits at a time from the low end, as interleave does, this gives the attribute kinds 8,
// 4, 2 and 1 in that order.
constexpr uint32_t PSP_VERTEX_ORDER = 0x1248;

// The file's numbers, field by field, in the byte order asked for.
struct tKbfWriter {
    std::vector<uint8_t> bytes;
    bool bigEndian = false;

    void raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void u8(uint8_t value) { bytes.push_back(value); }
    void u16(uint16_t value)
    {
        uint8_t b[2];
        bigEndian ? storeBE16(b, value) : storeLE16(b, value);
        raw(b, 2);
    }
    void u32(uint32_t value)
    {
        uint8_t b[4];
        bigEndian ? storeBE32(b, value) : storeLE32(b, value);
        raw(b, 4);
    }
    // The float's bits travel as an integer so that they follow the same byte order choice as u32.
    // 1.0f has the bits 0x3F800000 and goes out as 00 00 80 3F, or as 3F 80 00 00 when bigEndian
    // is set.
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    // The length counts the terminating zero, which is stored; null is length 0.
    void text(const char* value)
    {
        if (!value) {
            u32(0);
            return;
        }
        // "abc" is stored as length 4 and four bytes. An empty text has length 1, which keeps it
        // apart from null.
        const uint32_t length = uint32_t(std::strlen(value)) + 1;
        u32(length);
        raw(value, length);
    }
};

// Reads with every count checked against what the file still holds.
struct tKbfReader {
    tByteReader in;
    const char* fileName;
    bool broken = false;

    // Logs the first failure alone, since one broken count tends to spoil what follows. The result
    // is false so that a caller can return it directly.
    bool fail(const char* what)
    {
        if (!broken) KLOG_ERR(MODULE_BASE, "cKbfLoader::load", "Broken kbf file <%s>: %s", fileName, what);
        broken = true;
        return false;
    }
    // The size is taken in 64 bits, so a 32-bit count from the file multiplied by its element size
    // cannot wrap round to a small number and pass.
    bool need(uint64_t bytes, const char* what) { return bytes <= in.remaining() || fail(what); }
    bool u8(uint8_t* value, const char* what)
    {
        if (!need(1, what)) return false;
        *value = in.readU8();
        return true;
    }
    bool u16(uint16_t* value, const char* what)
    {
        if (!need(2, what)) return false;
        *value = in.readU16();
        return true;
    }
    bool u32(uint32_t* value, const char* what)
    {
        if (!need(4, what)) return false;
        *value = in.readU32();
        return true;
    }
    bool f32(float* value, const char* what)
    {
        if (!need(4, what)) return false;
        *value = in.readF32();
        return true;
    }
    // count values of 32 bits into a new std::malloc'ed array.
    template <typename T>
    T* array(uint64_t count, const char* what)
    {
        // The loop below moves whole 32-bit words, so an element of another size would be filled
        // wrongly.
        static_assert(sizeof(T) == 4);
        // Checked before allocating, so that a wild count in a broken file fails here instead of
        // asking for that much memory.
        if (!need(count * 4, what)) return nullptr;
        // The four extra bytes keep a request for zero elements from being a zero-sized one, which
        // could yield null; callers take null as a failed read.
        T* values = static_cast<T*>(std::malloc(size_t(count) * 4 + 4));
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t bits = in.readU32();
            std::memcpy(values + i, &bits, 4);
        }
        return values;
    }
    bool text(char** value, const char* what)
    {
        *value = nullptr;
        uint32_t length = 0;
        if (!u32(&length, what) || !need(length, what)) return false;
        // Length 0 stands for a null text and counts as success, the counterpart of what
        // tKbfWriter::text stores for null.
        if (length == 0) return true;
        // One byte more than the stored length, so the copy ends in a zero even if the file's own
        // bytes lack one. It comes from new[] and has to be freed with delete[].
        char* copy = new char[size_t(length) + 1];
        in.read(copy, length);
        copy[length] = 0;
        *value = copy;
        return true;
    }
};

// What a surface record holds, checked and read before any geometry is made.
struct tSurfaceData {
    char* name = nullptr;
    Vector4 min, max;
    uint32_t nIndex = 0, nVertex = 0;
    uint8_t nProperty = 0;
    // One entry for each value a uint8_t can take, so an index of that type stays inside the
    // array.
    uint32_t propertySize[256] = {};
    uint32_t* indices = nullptr;
    // Preloaded: one interleaved block. Plain: positions, normals, then one per property.
    std::vector<float*> blocks;

    // Frees what has not been handed on. Whoever takes the name, the indices or the blocks must
    // clear them here, or they would be freed under their new owner. The name comes from new[],
    // the arrays from malloc, hence the two ways of freeing.
    ~tSurfaceData()
    {
        delete[] name;
        std::free(indices);
        for (float* b : blocks) std::free(b);
    }
};

// Reads one surface in file order. The two layouts differ in where the property sizes stand:
// preloaded files list them all before the indices, plain files put each one directly before its
// values. On false the record keeps what was read so far and its destructor frees it.
bool readSurface(tKbfReader& r, bool preloaded, tSurfaceData& s)
{
    if (!r.text(&s.name, "surface name")) return false;
    float box[6];
    for (float& f : box)
        if (!r.f32(&f, "bounding box")) return false;
    s.min = Vector4(box[0], box[1], box[2], 0.0f);
    s.max = Vector4(box[3], box[4], box[5], 0.0f);
    if (!r.u32(&s.nIndex, "index count") || !r.u32(&s.nVertex, "vertex count") ||
        !r.u8(&s.nProperty, "property count"))
        return false;
    // A geometry holds at most 255 buffers, three of them fixed.
    if (s.nProperty > 252) return r.fail("too many property buffers");
    // Three floats of position and three of normal. With two properties of 2 and 3 floats a
    // preloaded vertex has 6 + 2 + 3 = 11.
    uint64_t floatsPerVertex = 6;
    if (preloaded) {
        for (uint8_t i = 0; i < s.nProperty; ++i) {
            if (!r.u32(&s.propertySize[i], "property size")) return false;
            // buildGeometry passes this size on as a uint8_t; the limit keeps the value unchanged
            // by that cast.
            if (s.propertySize[i] > 254) return r.fail("property size");
            floatsPerVertex += s.propertySize[i];
        }
        uint32_t vertexSize = 0;
        if (!r.u32(&vertexSize, "vertex size")) return false;
        // The geometry strides its packed vertices by the buffers' element
        // counts; a block of another stride would be read past its end.
        if (vertexSize != floatsPerVertex) return r.fail("vertex size does not match the property sizes");
    }
    s.indices = r.template array<uint32_t>(s.nIndex, "indices");
    if (!s.indices) return false;
    // Later code uses these entries to address vertices, so one equal to or above the vertex count
    // rejects the file. With 4 vertices, 3 passes and 4 fails.
    for (uint32_t i = 0; i < s.nIndex; ++i)
        if (s.indices[i] >= s.nVertex) return r.fail("index beyond the vertices");
    if (preloaded) {
        // Even the largest vertex count times the largest vertex, 6 + 252 * 254 floats, fits in 64
        // bits, so the size check sees the true product.
        float* block = r.template array<float>(uint64_t(s.nVertex) * floatsPerVertex, "vertex data");
        if (!block) return false;
        s.blocks.push_back(block);
        return true;
    }
    // Block 0 becomes the positions and block 1 the normals; property i then lands in block 2 + i,
    // which is where buildGeometry looks for it.
    for (int b = 0; b < 2; ++b) {
        float* values = r.template array<float>(uint64_t(s.nVertex) * 3, b == 0 ? "positions" : "normals");
        if (!values) return false;
        s.blocks.push_back(values);
    }
    for (uint8_t i = 0; i < s.nProperty; ++i) {
        if (!r.u32(&s.propertySize[i], "property size")) return false;
        if (s.propertySize[i] > 254) return r.fail("property size");
        float* values = r.template array<float>(uint64_t(s.nVertex) * s.propertySize[i], "property values");
        if (!values) return false;
        s.blocks.push_back(values);
    }
    return true;
}

// Installs the surface's buffers in a new model geometry; the geometry takes them over.
cKmfGeometryTightPacked* buildGeometry(tSurfaceData& s, bool preloaded)
{
    // The geometry factory is swapped just long enough to make one object of the tightly packed
    // kind, then put back before anything can return, so other users of the class id keep their
    // own factory.
    const tFactory previous = getKernelFactory(ClassID::GEOMETRY);
    setKernelFactory(ClassID::GEOMETRY, createKmfGeometryTightPacked);
    cBase* made = getKernelObject(ClassID::GEOMETRY);
    setKernelFactory(ClassID::GEOMETRY, previous);
    auto* geometry = dynamic_cast<cKmfGeometryTightPacked*>(made);
    // Nothing has been handed over yet, so on this path the surface record still owns its arrays
    // and frees them.
    if (!geometry) {
        releaseKernelObject(made);
        return nullptr;
    }
    geometry->setMinMax(s.min, s.max);
    geometry->setBuffer(0, s.nIndex, ATTRIBUTE_INDEX, s.indices, 1);
    s.indices = nullptr;
    if (preloaded) {
        // Positions, normals and properties are all given the same pointer. That equality is what
        // marks the data as interleaved: the readers have to step by the whole vertex, not by the
        // element count of one buffer.
        float* block = s.blocks[0];
        geometry->setBuffer(0, s.nVertex, ATTRIBUTE_POSITION, block, 3);
        geometry->setBuffer(0, s.nVertex, ATTRIBUTE_NORMAL, block, 3);
        for (uint8_t i = 0; i < s.nProperty; ++i)
            geometry->setBuffer(i, s.nVertex, ATTRIBUTE_TANGENT, block, uint8_t(s.propertySize[i]));
    } else {
        geometry->setBuffer(0, s.nVertex, ATTRIBUTE_POSITION, s.blocks[0], 3);
        geometry->setBuffer(0, s.nVertex, ATTRIBUTE_NORMAL, s.blocks[1], 3);
        for (uint8_t i = 0; i < s.nProperty; ++i)
            geometry->setBuffer(i, s.nVertex, ATTRIBUTE_TANGENT, s.blocks[2 + i], uint8_t(s.propertySize[i]));
    }
    // The geometry owns the blocks now; left in the list, they would be freed by the record's
    // destructor as well.
    s.blocks.clear();
    return geometry;
}

// Every group of six index entries is one quad of a flare; its corners all
// get the quad's centre as their normal.
void setFlareNormals(cKmfGeometryTightPacked* geometry)
{
    const uint32_t nVertex = geometry->getVertexCount();
    if (nVertex == 0) return;
    // Makes sure there is a normal buffer before its pointer is fetched below.
    if (!geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0)) geometry->addVertexNormal(0, 0.0f, 0.0f, 0.0f);
    const auto* indices = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
    const auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    auto* normals = static_cast<float*>(geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0));
    if (!indices || !positions || !normals) return;
    // A remainder of fewer than six entries at the end is left alone.
    for (uint32_t i = 0; i + 6 <= geometry->getIndexCount(); i += 6) {
        float centre[3] = {0.0f, 0.0f, 0.0f};
        bool inside = true;
        // All six entries are tested before any is used, so a group with one bad entry is skipped
        // whole and its normals stay as they were.
        for (uint32_t k = 0; k < 6; ++k) inside = inside && indices[i + k] < nVertex;
        if (!inside) continue;
        // Each entry adds a sixth of its corner. For the unit square with entries 0 1 2 0 2 3 the
        // two shared corners count twice, and x comes to (0 + 1 + 1 + 0 + 1 + 0) / 6 = 0.5, still
        // the middle.
        for (uint32_t k = 0; k < 6; ++k)
            for (int c = 0; c < 3; ++c) centre[c] += positions[indices[i + k] * 3 + c] / 6.0f;
        for (uint32_t k = 0; k < 6; ++k) std::memcpy(normals + size_t(indices[i + k]) * 3, centre, sizeof(centre));
    }
}

// The geometry's own vertices interleaved as packing lays them out: its
// buffers in buffer order, or by the attribute kinds of the vertex order.
// A slot no buffer fills stays zero.
std::vector<float> interleave(cKmfGeometryTightPacked* geometry, uint32_t vertexOrder, uint32_t floatsPerVertex)
{
    struct tPart {
        const float* data;
        uint32_t size;
    };
    std::vector<tPart> parts;
    const uint8_t nProperty = geometry->getNProperty();
    // Here a missing buffer is listed with null data and keeps its room as zeros, so the buffers
    // after it stay at their expected offsets.
    if (vertexOrder == 0) {
        parts.push_back({static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0)), 3});
        parts.push_back({static_cast<const float*>(geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0)), 3});
        for (uint8_t i = 0; i < nProperty; ++i)
            parts.push_back({static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, i)),
                             geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i)});
    } else {
        // Takes the order's eight groups of four bits from the lowest up. 0x1248 gives 8, 4, 2, 1
        // and then four zeros, which are passed over.
        for (uint32_t n = 0; n < 8; ++n) {
            const uint8_t kind = uint8_t((vertexOrder >> (4 * n)) & 0xF);
            if (kind == 0) continue;
            const uint32_t size = kind == ATTRIBUTE_COLOR ? 4 : kind >= ATTRIBUTE_UV0 ? 2 : 3;
            // A kind the geometry lacks takes no room, as in packing.
            if (const float* data = geometry->getAttribute(kind)) parts.push_back({data, size});
        }
    }
    const uint32_t nVertex = geometry->getVertexCount();
    std::vector<float> out(size_t(nVertex) * floatsPerVertex, 0.0f);
    for (uint32_t v = 0; v < nVertex; ++v) {
        uint32_t at = 0;
        for (const tPart& part : parts) {
            // Stops at the first part that would run over the vertex, so the copy cannot reach
            // into the next vertex or past the end of the block.
            if (at + part.size > floatsPerVertex) break;
            if (part.data)
                std::memcpy(&out[size_t(v) * floatsPerVertex + at], part.data + size_t(v) * part.size, 4u * part.size);
            at += part.size;
        }
    }
    return out;
}

} // namespace

cKbfLoader::cKbfLoader()
{
    classId = ClassID::KBF_LOADER;
}

// Works in three passes over the surfaces: check, write, release. A failed check returns before
// any geometry is altered, whereas from the second pass on normals, tangents and vertex order are
// changed in place.
bool cKbfLoader::saveLoadedKmf(cKmfLoader::tObject* loadedKmf, const char* filename, const char* options)
{
    static const char* method = "cKbfLoader::saveLoadedKmf";
    if (!KCHECK(MODULE_BASE, method, loadedKmf != NULL) || !KCHECK(MODULE_BASE, method, filename != NULL)) return false;
    const bool psp = options && std::strstr(options, "--platform=psp");
    // When both platforms are named, psp wins and the numbers stay little-endian. Null options
    // give little-endian output with tangents.
    const bool bigEndian = !psp && options && std::strstr(options, "--platform=ps3");
    const bool tangents = !psp;

    // Only model geometries still holding their own buffers can be written.
    for (uint8_t s = 0; s < loadedKmf->nSurface; ++s) {
        auto* geometry = dynamic_cast<cKmfGeometryTightPacked*>(loadedKmf->surfaces[s].geometry);
        if (!geometry || geometry->getSharedBufferId() != cKmfGeometryTightPacked::NOT_PACKED) {
            KLOG_ERR(MODULE_BASE, method, "Surface %d of <%s> is no unpacked model geometry", int(s), filename);
            return false;
        }
    }

    tKbfWriter out;
    out.bigEndian = bigEndian;
    // The header goes out as its 28 bare characters with neither a length nor a terminating zero,
    // because the loader compares exactly these bytes.
    out.raw(HEADER, HEADER_LENGTH);
    out.u8(loadedKmf->nSurface);
    for (uint8_t s = 0; s < loadedKmf->nSurface; ++s) {
        cKmfLoader::tSurface& surface = loadedKmf->surfaces[s];
        // The first loop has already proved the type with a dynamic_cast.
        auto* geometry = static_cast<cKmfGeometryTightPacked*>(surface.geometry);
        // The flare test looks at the surface's name, the collision test at the whole file path. A
        // flare surface gets its special normals and no tangents.
        if (surface.name && std::strstr(surface.name, "flare_")) setFlareNormals(geometry);
        else if (tangents && !std::strstr(filename, "coll_")) geometry->computeTangents();
        const uint32_t vertexOrder = psp ? PSP_VERTEX_ORDER : 0;
        geometry->setVertexOrder(vertexOrder);

        // Each record holds the surface's own vertices and its own indices, so
        // that a reader can install it as that one surface's buffers.
        const uint8_t nProperty = geometry->getNProperty();
        // The same sum that readSurface builds from the property sizes; it refuses the file if the
        // stored vertex size differs.
        uint32_t floatsPerVertex = 6;
        for (uint8_t i = 0; i < nProperty; ++i)
            floatsPerVertex += geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
        const std::vector<float> vertices = interleave(geometry, vertexOrder, floatsPerVertex);
        Vector4 min, max;
        geometry->getMinMax(&min, &max);

        out.text(surface.name);
        out.f32(min.x), out.f32(min.y), out.f32(min.z);
        out.f32(max.x), out.f32(max.y), out.f32(max.z);
        const uint32_t nIndex = geometry->getIndexCount();
        out.u32(nIndex);
        out.u32(geometry->getVertexCount());
        out.u8(nProperty);
        for (uint8_t i = 0; i < nProperty; ++i) out.u32(geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i));
        out.u32(floatsPerVertex);
        const auto* indices = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
        // Without an index buffer zeros fill the promised count, so the fields after it stay where
        // a reader expects them.
        for (uint32_t i = 0; i < nIndex; ++i) out.u32(indices ? indices[i] : 0);
        for (float f : vertices) out.f32(f);
    }
    out.text(loadedKmf->scriptName);
    // Without frames the file ends after the script name, and the loader takes the absence of
    // further bytes as no frames.
    if (loadedKmf->uvFrames) {
        out.u16(loadedKmf->uvFrames->count);
        out.u32(FRAME_SIZE);
        // The frame records go out as they lie in memory, whatever the byte order.
        for (uint16_t i = 0; i < loadedKmf->uvFrames->count; ++i) {
            const cKmfLoader::tUVFrame& frame = loadedKmf->uvFrames->frames[i];
            const float values[3] = {frame.time, frame.u, frame.v};
            uint8_t record[FRAME_SIZE];
            for (int k = 0; k < 3; ++k) {
                uint32_t bits;
                std::memcpy(&bits, &values[k], 4);
                // Low byte first, even when bigEndian is set; the count and the record size before
                // the frames do follow that setting.
                for (int b = 0; b < 4; ++b) record[k * 4 + b] = uint8_t(bits >> (8 * b));
            }
            out.raw(record, FRAME_SIZE);
        }
    }

    // The geometries are consumed whether or not the file could be replaced.
    for (uint8_t s = 0; s < loadedKmf->nSurface; ++s) {
        releaseKernelObject(loadedKmf->surfaces[s].geometry);
        // Cleared so that the object, which the caller keeps, holds no pointer to a released
        // geometry.
        loadedKmf->surfaces[s].geometry = nullptr;
    }
    const bool ok = configfile::writeReplacing(filename, out.bytes.data(), out.bytes.size());
    if (!ok) KLOG_ERR(MODULE_BASE, method, "Cannot write <%s>", filename);
    return ok;
}

cKmfLoader::tObject* cKbfLoader::load(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!fileName || !readResourceFile(fileName, bytes) || bytes.empty()) return nullptr;
    tKbfReader r{tByteReader(bytes), fileName};
    // The size is tested first so that the comparison stays inside the data. A file without the
    // header is read from its first byte as the plain layout.
    const bool preloaded = bytes.size() >= HEADER_LENGTH && std::memcmp(bytes.data(), HEADER, HEADER_LENGTH) == 0;
    if (preloaded) r.in.skip(HEADER_LENGTH);

    uint8_t nSurface = 0;
    if (!r.u8(&nSurface, "surface count")) return nullptr;
    auto* object = new cKmfLoader::tObject();
    bool ok = true;
    for (uint8_t s = 0; s < nSurface && ok; ++s) {
        // Made anew for each surface, so whatever a failed or finished round leaves in it is freed
        // when the round ends.
        tSurfaceData data;
        ok = readSurface(r, preloaded, data);
        if (!ok) break;
        cKmfGeometryTightPacked* geometry = buildGeometry(data, preloaded);
        if (!geometry) {
            ok = r.fail("no model geometry");
            break;
        }
        // The array grows by one slot and comes from realloc, so it must be released with free and
        // not with delete[].
        object->surfaces = static_cast<cKmfLoader::tSurface*>(
            std::realloc(object->surfaces, sizeof(cKmfLoader::tSurface) * (size_t(object->nSurface) + 1)));
        object->surfaces[object->nSurface].name = data.name;
        object->surfaces[object->nSurface].geometry = geometry;
        data.name = nullptr;
        // Raised after the slot is filled, so that cleaning up after a later failure meets
        // complete surfaces only.
        ++object->nSurface;
    }
    ok = ok && r.text(&object->scriptName, "script name");
    // The frames are an optional tail of the preloaded layout; a file that ends after the script
    // name is complete.
    if (ok && preloaded && r.in.remaining() > 0) {
        uint16_t nFrame = 0;
        uint32_t frameSize = 0;
        ok = r.u16(&nFrame, "frame count") && r.u32(&frameSize, "frame size");
        // A count of zero or another record size is no error: the model loads without frames.
        if (ok && nFrame != 0 && frameSize == FRAME_SIZE) {
            // The whole run is checked at once, 3 frames needing 36 bytes, which is why the reads
            // in the loop can ignore their results.
            ok = r.need(uint64_t(nFrame) * FRAME_SIZE, "frames");
            if (ok) {
                auto* frames = new cKmfLoader::tUVFrames();
                frames->frames = static_cast<cKmfLoader::tUVFrame*>(std::malloc(sizeof(cKmfLoader::tUVFrame) * nFrame));
                frames->count = nFrame;
                for (uint16_t i = 0; i < nFrame; ++i) {
                    float values[3];
                    for (float& f : values) r.f32(&f, "frames");
                    frames->frames[i] = {values[0], values[1], values[2]};
                }
                object->uvFrames = frames;
            }
        }
    }
    if (!ok) {
        // Frees the surfaces and texts gathered so far; the object itself has to be deleted
        // separately.
        destroyKmfObject(object);
        delete object;
        return nullptr;
    }
    return object;
}

cBase* createKbfLoader()
{
    return new cKbfLoader();
}

cKmfLoader::tObject* loadNewerModel(const char* kmfPath, const char* kbfPath, bool* fromText)
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    // -1 stands for a file that is not there, and both count as missing when there is no file
    // manager.
    const int64_t kmfTime = files ? files->getFileTime(kmfPath) : -1;
    const int64_t kbfTime = files ? files->getFileTime(kbfPath) : -1;
    cKmfLoader::tObject* model = nullptr;
    // Equal times favour the binary file: with the text at 100, a binary at 100 is tried and one
    // at 99 is not.
    if (kbfTime != -1 && (kmfTime == -1 || kmfTime <= kbfTime)) {
        auto* kbf = kernelService<cKbfLoader>(ClassID::KBF_LOADER);
        // Stands in when no loader service is registered.
        cKbfLoader local;
        model = (kbf ? kbf : &local)->load(kbfPath);
    }
    bool text = false;
    // Also reached when the binary file was tried and did not load, so a broken one falls back to
    // the text.
    if (!model && kmfTime != -1) {
        auto* kmf = kernelService<cKmfLoader>(ClassID::KMF_LOADER);
        cKmfLoader local;
        model = (kmf ? kmf : &local)->load(kmfPath);
        text = model != nullptr;
    }
    if (fromText) *fromText = text;
    return model;
}
