/*
 * Checks the binary kbf format by saving kmf models with cKbfLoader and then looking at both the
 * raw bytes and the object read back. The usual path is a kmf object, saveLoadedKmf into the
 * fixture's folder, and loadKbf into a second object. A successful save takes the geometries out
 * of the source object, so values needed for comparison are copied beforehand and each further
 * save starts from a freshly loaded model. A file built by hand covers the layout without header,
 * and cut or patched files cover rejection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/level/kbfloader.h"
#include "modelfixture.h"
#include "support/logcapture.h"

namespace {

using namespace kmftext;

class KbfLoader : public ModelFixture {
protected:
    std::string bytesOf(const std::string& name) { return readWholeFile(folder.file(name)); }
    // A non-null result is entered in the fixture's loaded list, and the tests never free it
    // themselves. Null is passed on unchanged, so the tests for broken files can compare against
    // it.
    cKmfLoader::tObject* loadKbf(const std::string& name)
    {
        cKmfLoader::tObject* o = kbf.load(name.c_str());
        if (o) loaded.push_back(o);
        return o;
    }
    cKmfLoader::tObject* sampleBox() { return load(sourceDir() + "/data/objects/sample_box.kmf"); }
    // Builds the number byte by byte, so the result does not depend on the host's byte order: 0B
    // 00 00 00 gives 11. The cast to uint8_t comes first because char may be signed, and a byte of
    // 0xFF would otherwise widen to 0xFFFFFFFF. The caller must keep at + 3 inside the string.
    static uint32_t le32(const std::string& b, size_t at)
    {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    }
    // The counterpart of le32 for files saved for ps3: there 00 00 00 0B gives 11.
    static uint32_t be32(const std::string& b, size_t at)
    {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    }
    // The packed vertex data of a surface read from kbf: position, normal, then the properties.
    static const float* block(cKmfLoader::tObject* o, uint8_t s)
    {
        return static_cast<const float*>(o->surfaces[s].geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    }

    cKbfLoader kbf;
};

// Offset of the first surface's index count in a file of the sample box:
// header, nSurface, name length and "sample_box\0", the box.
constexpr size_t SAMPLE_INDEX_COUNT_AT = 28 + 1 + 4 + 11 + 24;

TEST_F(KbfLoader, SampleBoxRoundTrips)
{
    cKmfLoader::tObject* box = sampleBox();
    ASSERT_NE(box, nullptr);
    cKmfGeometryTightPacked* source = geometryOf(box, 0);
    // A copy, not a pointer, because the save below takes the geometry away. 24 vertices of 3
    // floats make 72 values.
    const std::vector<float> positions(source->getAttribute(ATTRIBUTE_POSITION),
                                       source->getAttribute(ATTRIBUTE_POSITION) + 24 * 3);
    const std::vector<float> uvs(source->getAttribute(ATTRIBUTE_UV0), source->getAttribute(ATTRIBUTE_UV0) + 24 * 2);
    const auto* sourceIndices = static_cast<const uint32_t*>(source->getBuffer(IGeometry::INDEX_BUFFER, 0));
    const std::vector<uint32_t> indices(sourceIndices, sourceIndices + 36);

    ASSERT_TRUE(kbf.saveLoadedKmf(box, "box.kbf", nullptr));
    // The writer consumed the geometries.
    EXPECT_EQ(box->surfaces[0].geometry, nullptr);
    const std::string bytes = bytesOf("box.kbf");
    EXPECT_EQ(bytes.substr(0, 28), "KORVANE_PRELOADED_KBF_HEADER");
    // The count of surfaces is a single byte directly behind the 28 header characters, so the name
    // length that follows starts at the unaligned offset 29.
    EXPECT_EQ(uint8_t(bytes[28]), 1);
    EXPECT_EQ(le32(bytes, 29), 11u); // "sample_box" and its zero
    // The explicit length keeps the closing zero in the expected string; built from the bare
    // literal it would stop at 10 characters.
    EXPECT_EQ(bytes.substr(33, 11), std::string("sample_box\0", 11));
    EXPECT_EQ(le32(bytes, SAMPLE_INDEX_COUNT_AT), 36u);
    EXPECT_EQ(le32(bytes, SAMPLE_INDEX_COUNT_AT + 4), 24u);
    // No frames: the file ends with the (missing) script name.
    EXPECT_EQ(le32(bytes, bytes.size() - 4), 0u);

    cKmfLoader::tObject* again = loadKbf("box.kbf");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->nSurface, 1);
    EXPECT_STREQ(again->surfaces[0].name, "sample_box");
    EXPECT_EQ(again->scriptName, nullptr);
    EXPECT_EQ(again->uvFrames, nullptr);
    IGeometry* g = again->surfaces[0].geometry;
    EXPECT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 36u);
    EXPECT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 24u);
    // Texture coordinates, then the tangents the writer computed.
    ASSERT_EQ(g->getNProperty(), 2);
    // The element count is the number of floats a vertex has in that property: 2 for texture
    // coordinates, 3 for tangents.
    EXPECT_EQ(g->getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 2);
    EXPECT_EQ(g->getBufferElementCount(IGeometry::PROPERTY_BUFFER, 1), 3);
    Vector4 min, max;
    g->getMinMax(&min, &max);
    EXPECT_FLOAT_EQ(min.y, -0.5f);
    EXPECT_FLOAT_EQ(max.x, 0.5f);
    const float* data = block(again, 0);
    for (uint32_t v = 0; v < 24; ++v) {
        // A vertex takes 3 position, 3 normal, 2 texture and 3 tangent floats, 11 in all. Vertex 2
        // therefore starts at float 22 and its texture coordinates at float 28.
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(data[v * 11 + c], positions[v * 3 + c]);
        for (int c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(data[v * 11 + 6 + c], uvs[v * 2 + c]);
    }
    const auto* readIndices = static_cast<const uint32_t*>(g->getBuffer(IGeometry::INDEX_BUFFER, 0));
    EXPECT_EQ(std::vector<uint32_t>(readIndices, readIndices + 36), indices);

    // The stored block packs as it is: one layout of 11 floats a vertex.
    g->preload();
    auto* packed = static_cast<cKmfGeometryTightPacked*>(g);
    // The stride is in bytes: 11 floats of 4 bytes are 44.
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedStride(packed->getSharedBufferId()), 44u);
    EXPECT_EQ(cKmfGeometryTightPacked::getSharedVertexCount(packed->getSharedBufferId()), 24u);
}

TEST_F(KbfLoader, ScriptAndTextureFramesRoundTrip)
{
    const std::string body = "<script name=\"spin\" />\n" + material(0, "m") + mesh(row(0, 3), triangle(0, 0, 1, 2)) +
                             "<animations>\n<animation interpolation=\"linear\">\n"
                             "<frame time=\"0.5\">\n<translate triangleId=\"0\" u=\"0.25\" v=\"0.75\" />\n</frame>\n"
                             "<frame time=\"1\">\n<translate triangleId=\"0\" u=\"0.5\" v=\"1\" />\n</frame>\n"
                             "</animation>\n</animations>\n";
    cKmfLoader::tObject* o = loadText("spin.kmf", object(body));
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(kbf.saveLoadedKmf(o, "spin.kbf", nullptr));
    // Counted from the end, the two frames take 24 bytes and the frame size sits in the 4 bytes
    // before them. 12 bytes are one frame of three floats: time, u and v.
    const std::string bytes = bytesOf("spin.kbf");
    // nFrame, frame size 12, two frames.
    EXPECT_EQ(le32(bytes, bytes.size() - 24 - 4), 12u);
    cKmfLoader::tObject* again = loadKbf("spin.kbf");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->scriptName, "spin");
    ASSERT_NE(again->uvFrames, nullptr);
    ASSERT_EQ(again->uvFrames->count, 2);
    EXPECT_FLOAT_EQ(again->uvFrames->frames[0].time, 0.5f);
    EXPECT_FLOAT_EQ(again->uvFrames->frames[1].u, 0.5f);
    EXPECT_FLOAT_EQ(again->uvFrames->frames[1].v, 1.0f);
}

// The option string changes the file, not the loading call: ps3 turns the byte order of the
// numbers around, psp changes the order and number of the vertex fields.
TEST_F(KbfLoader, PlatformOptions)
{
    cKmfLoader::tObject* big = sampleBox();
    ASSERT_TRUE(kbf.saveLoadedKmf(big, "ps3.kbf", "--platform=ps3"));
    const std::string ps3 = bytesOf("ps3.kbf");
    EXPECT_EQ(ps3.substr(0, 28), "KORVANE_PRELOADED_KBF_HEADER");
    EXPECT_EQ(uint8_t(ps3[28]), 1);
    EXPECT_EQ(be32(ps3, 29), 11u);
    EXPECT_EQ(be32(ps3, SAMPLE_INDEX_COUNT_AT), 36u);
    EXPECT_EQ(be32(ps3, SAMPLE_INDEX_COUNT_AT + 4), 24u);

    // A second load is needed because saving the first box emptied it.
    cKmfLoader::tObject* handheld = sampleBox();
    cKmfGeometryTightPacked* source = geometryOf(handheld, 0);
    const float u0 = source->getAttribute(ATTRIBUTE_UV0)[0], v0 = source->getAttribute(ATTRIBUTE_UV0)[1];
    const float x0 = source->getAttribute(ATTRIBUTE_POSITION)[0];
    ASSERT_TRUE(kbf.saveLoadedKmf(handheld, "psp.kbf", "--platform=psp"));
    cKmfLoader::tObject* psp = loadKbf("psp.kbf");
    ASSERT_NE(psp, nullptr);
    // No tangents; the vertex starts with its texture coordinates, the position comes last.
    ASSERT_EQ(psp->surfaces[0].geometry->getNProperty(), 1);
    const float* data = block(psp, 0);
    EXPECT_FLOAT_EQ(data[0], u0);
    EXPECT_FLOAT_EQ(data[1], v0);
    // Two texture floats and three more come before the position, so x of vertex 0 is float 5. The
    // block helper only returns the start of the data, whatever the field order is.
    EXPECT_FLOAT_EQ(data[5], x0);
}

// On a surface with a flare name the writer stores the quad's centre itself in place of the
// normal. It is not a direction: vertex 3 at (1, 1, 0) also gets (0.5, 0.5, 0).
TEST_F(KbfLoader, FlareQuadNormalsPointAtTheQuadCentre)
{
    // The triangles (0, 1, 2) and (2, 1, 3) share the edge 1-2, so those two vertices count twice
    // in the mean: x adds up to 3 over six corners, which is 0.5.
    const std::string vertices = vertex(0, 0, 0, 0) + vertex(1, 1, 0, 0) + vertex(2, 0, 1, 0) + vertex(3, 1, 1, 0);
    const std::string polygons = triangle(0, 0, 1, 2) + triangle(0, 2, 1, 3);
    cKmfLoader::tObject* o = loadText("flare.kmf", object(material(0, "flare_tail") + mesh(vertices, polygons)));
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(kbf.saveLoadedKmf(o, "flare.kbf", nullptr));
    cKmfLoader::tObject* again = loadKbf("flare.kbf");
    ASSERT_NE(again, nullptr);
    // Six corners (0, 1, 2, 2, 1, 3): the mean is (0.5, 0.5, 0); no tangents on a flare.
    ASSERT_EQ(again->surfaces[0].geometry->getNProperty(), 0);
    const float* data = block(again, 0);
    for (uint32_t v = 0; v < 4; ++v) {
        // Without properties a vertex has only 6 floats, and the normal is floats 3 to 5.
        EXPECT_FLOAT_EQ(data[v * 6 + 3], 0.5f) << v;
        EXPECT_FLOAT_EQ(data[v * 6 + 4], 0.5f) << v;
        EXPECT_FLOAT_EQ(data[v * 6 + 5], 0.0f) << v;
    }
}

// The older layout without header, each buffer on its own.
std::string plainFile(uint32_t nIndex = 3, uint32_t lastIndex = 2)
{
    std::string b;
    // Writes the low byte first, the order that le32 reads.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
    };
    // The bits are copied with memcpy, since reading a float through an integer pointer would be
    // undefined behaviour.
    auto f32 = [&u32](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    };
    b.push_back(1);
    // The stored length counts the closing zero, so the one-letter name has length 2.
    u32(2), b += std::string("m\0", 2);
    // The bounding box, minimum first: (0, 0, 0) and then (1, 1, 0).
    for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 0.f}) f32(f);
    u32(nIndex), u32(3), b.push_back(1);
    // Indices count up from 0 and only the last one is replaced. plainFile(3, 3) gives 0, 1, 3,
    // where 3 is one past the last of the three vertices.
    for (uint32_t i = 0; i < nIndex; ++i) u32(i + 1 == nIndex ? lastIndex : i);
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) f32(f);
    for (int i = 0; i < 3; ++i) f32(0), f32(0), f32(1);
    u32(2);
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) f32(f);
    // The file ends after the script name, without a frame count, and must still load.
    u32(2), b += std::string("s\0", 2);
    return b;
}

TEST_F(KbfLoader, PlainLayoutReads)
{
    write("plain.kbf", plainFile());
    cKmfLoader::tObject* o = loadKbf("plain.kbf");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nSurface, 1);
    EXPECT_STREQ(o->surfaces[0].name, "m");
    EXPECT_STREQ(o->scriptName, "s");
    IGeometry* g = o->surfaces[0].geometry;
    EXPECT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 3u);
    ASSERT_EQ(g->getNProperty(), 1);
    EXPECT_EQ(g->getBufferElementCount(IGeometry::PROPERTY_BUFFER, 0), 2);
    // Each buffer has its own start here, so element 3 is x of vertex 1. In the interleaved layout
    // it would be part of the first normal.
    EXPECT_FLOAT_EQ(static_cast<const float*>(g->getBuffer(IGeometry::POSITION_BUFFER, 0))[3], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<const float*>(g->getBuffer(IGeometry::NORMAL_BUFFER, 0))[2], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<const float*>(g->getBuffer(IGeometry::PROPERTY_BUFFER, 0))[2], 1.0f);
}

TEST_F(KbfLoader, BrokenFilesYieldNull)
{
    ASSERT_TRUE(kbf.saveLoadedKmf(sampleBox(), "box.kbf", nullptr));
    const std::string whole = bytesOf("box.kbf");
    {
        LogScope log;
        // Every shorter file lacks some field: none may read past its end.
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            // One name is reused for every length, so each message in the log names cut.kbf.
            // Length 0 is left to the end of the test because it is treated differently.
            write("cut.kbf", whole.substr(0, cut));
            EXPECT_EQ(loadKbf("cut.kbf"), nullptr) << cut;
        }
        EXPECT_TRUE(log->contains("Broken kbf file <cut.kbf>"));
    }
    struct tCase {
        const char* what;
        std::string bytes;
        // A fragment of the expected log text, searched for after the load.
        const char* message;
    } cases[] = {
        {"an index beyond the vertices", plainFile(3, 3), "index beyond the vertices"},
        {"more indices than the file holds",
         [] {
             std::string b = plainFile();
             // Offset 31 is 1 + 4 + 2 + 24. Setting the three low bytes makes the count
             // 0x00FFFFFF, or 16777215 indices, far more than the bytes that follow.
             b[31] = b[32] = b[33] = char(0xFF); // nIndex after nSurface, the name and the box
             return b;
         }(),
         "indices"},
        {"a vertex size that does not match",
         [&] {
             std::string b = whole;
             // Only the low byte changes, at offset 68 + 17 = 85. The counts before it stay valid,
             // so the size check itself has to reject the file.
             b[SAMPLE_INDEX_COUNT_AT + 9 + 8] = 12; // vertexSize after nIndex, nVertex, nProperty, two sizes
             return b;
         }(),
         "vertex size does not match"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogScope log;
        write("bad.kbf", c.bytes);
        EXPECT_EQ(loadKbf("bad.kbf"), nullptr);
        EXPECT_TRUE(log->contains(c.message)) << log->all();
    }
    // An empty or missing file also gives null, but unlike a damaged one it writes nothing to the
    // log.
    LogScope quiet;
    write("empty.kbf", "");
    EXPECT_EQ(loadKbf("empty.kbf"), nullptr);
    EXPECT_EQ(loadKbf("missing.kbf"), nullptr);
    EXPECT_TRUE(quiet->lines().empty()) << quiet->all();
}

TEST_F(KbfLoader, SavingReplacesTheFileOrLeavesItWhole)
{
    // Old content that the save has to replace completely.
    write("box.kbf", "old");
    ASSERT_TRUE(kbf.saveLoadedKmf(sampleBox(), "box.kbf", nullptr));
    EXPECT_EQ(bytesOf("box.kbf").substr(0, 28), "KORVANE_PRELOADED_KBF_HEADER");
    size_t entries = 0;
    // Adds 1 for each entry that is not a kmf file, so box.kbf alone gives 1 and any leftover from
    // writing would raise the count.
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) entries += e.path().extension() != ".kmf";
    EXPECT_EQ(entries, 1u) << "no temporary file stays behind";

    LogScope log;
    EXPECT_FALSE(kbf.saveLoadedKmf(sampleBox(), "no/such/folder/box.kbf", nullptr));
    EXPECT_TRUE(log->contains("Cannot write <no/such/folder/box.kbf>"));

    // Only model geometries with their own buffers can be written; the object stays as it was.
    cKmfLoader::tObject* plain = new cKmfLoader::tObject();
    loaded.push_back(plain);
    // calloc leaves the name null and gives the surface array as C memory; another test resizes
    // such an array with realloc.
    plain->surfaces = static_cast<cKmfLoader::tSurface*>(std::calloc(1, sizeof(cKmfLoader::tSurface)));
    plain->surfaces[0].geometry = static_cast<IGeometry*>(createGeometry());
    plain->nSurface = 1;
    EXPECT_FALSE(kbf.saveLoadedKmf(plain, "plain.kbf", nullptr));
    // A refused save must not consume the geometry, in contrast to a successful one.
    EXPECT_NE(plain->surfaces[0].geometry, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.file("plain.kbf")));
}

} // namespace
