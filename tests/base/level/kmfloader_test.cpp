/*
 * Checks that kmf text turns into the expected surfaces, skeleton and texture frames, and that
 * damaged text gives null with a message in the log. Most tests put a document together from the
 * kmftext helpers, load it through the fixture and compare the geometry's attributes. Others cut
 * the sample box short, write it back to text and read it again, or count the unbind calls that a
 * fake renderer gets when an object is destroyed. The renderer tests load with kmf.load directly
 * and free the object themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/resource/errorgeometry.h"
#include "base/resource/resourcefixture.h"
#include "modelfixture.h"
#include "support/logcapture.h"

namespace {

using namespace kmftext;

class KmfLoader : public ModelFixture {};

// Relies on positions lying in a buffer of their own, three floats a vertex, so vertex 9 starts at
// float 27. There is no range check: v must be below the vertex count.
const float* positionOf(cKmfGeometryTightPacked* g, uint32_t v)
{
    return g->getAttribute(ATTRIBUTE_POSITION) + size_t(v) * 3;
}

TEST_F(KmfLoader, SampleBoxLoadsAsOneTexturedSurface)
{
    cKmfLoader::tObject* box = load(sourceDir() + "/data/objects/sample_box.kmf");
    ASSERT_NE(box, nullptr);
    // The version is kept as it stands in the file, quotes included.
    EXPECT_STREQ(kmf.getHeaderVersion(), "\"1.0\"");
    ASSERT_EQ(box->nSurface, 1);
    EXPECT_STREQ(box->surfaces[0].name, "sample_box");
    EXPECT_EQ(box->scriptName, nullptr);
    EXPECT_EQ(box->rootBone, nullptr);
    cKmfGeometryTightPacked* g = geometryOf(box, 0);
    EXPECT_EQ(g->getVertexCount(), 24u);
    EXPECT_EQ(g->getIndexCount(), 36u);
    EXPECT_NE(g->getAttribute(ATTRIBUTE_UV0), nullptr);
    // Positions and normals do not count as properties; the one property is the texture
    // coordinates.
    EXPECT_EQ(g->getNProperty(), 1);
    Vector4 min, max;
    g->getMinMax(&min, &max);
    EXPECT_FLOAT_EQ(min.x, -0.5f);
    EXPECT_FLOAT_EQ(max.z, 0.5f);
    // The model geometry factory is only in place while a file is read.
    EXPECT_EQ(getKernelFactory(ClassID::GEOMETRY), createGeometry);
}

// Both spellings describe one vertex with id 3, used by all three corners, and every value must
// come out the same.
TEST_F(KmfLoader, BareAndQuotedValuesGiveTheSameVertex)
{
    struct tCase {
        const char* what;
        std::string text;
    } cases[] = {
        {"bare values, end tags without blanks", header() + "<object version=\"0.01a\">\n<material id=0 name=m />\n"
                                                 "<mesh>\n<vertices>\n<vertex id=3>\n<position x=1 y=2 z=3/>\n"
                                                 "<normal x=0 y=1 z=0/>\n</vertex>\n</vertices>\n<polygons>\n"
                                                 "<triangle materialid=0>\n<index id=3>\n</index>\n<index id=3>\n"
                                                 "</index>\n<index id=3>\n</index>\n</triangle>\n</polygons>\n"
                                                 "</mesh>\n</object>\n"},
        {"quoted values, end tags with blanks",
         header() + "<object version=\"1.0\" >\n<material id=\"0\" name=\"m\" />\n<mesh >\n<vertices >\n"
                    "<vertex id=\"3\" >\n<position x=\"1\" y=\"2\" z=\"3\" />\n<normal x=\"0\" y=\"1\" z=\"0\" />\n"
                    "</vertex >\n</vertices >\n<polygons >\n<triangle materialid=\"0\" >\n<index id=\"3\" >\n"
                    "</index >\n<index id=\"3\">\n</index>\n<index id=\"3\">\n</index>\n</triangle >\n</polygons >\n"
                    "</mesh >\n</object >\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cKmfLoader::tObject* o = loadText("v.kmf", c.text);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->nSurface, 1);
        EXPECT_STREQ(o->surfaces[0].name, "m");
        cKmfGeometryTightPacked* g = geometryOf(o, 0);
        // Ids are positions in the array, so a single vertex with id 3 still gives four entries, 0
        // to 3.
        ASSERT_EQ(g->getVertexCount(), 4u);
        EXPECT_FLOAT_EQ(positionOf(g, 3)[0], 1.0f);
        EXPECT_FLOAT_EQ(positionOf(g, 3)[2], 3.0f);
        // Float 10 is y of the normal of vertex 3.
        EXPECT_FLOAT_EQ(g->getAttribute(ATTRIBUTE_NORMAL)[3 * 3 + 1], 1.0f);
        EXPECT_EQ(g->getIndexCount(), 3u);
    }
}

// A surface is a run of triangles with one material, not a material. The runs 0 0, 1 and 0 give
// three surfaces, and the name "a" occurs twice.
TEST_F(KmfLoader, EveryMaterialChangeStartsASurface)
{
    const std::string body = material(0, "a") + material(1, "b") +
                             mesh(row(0, 12), triangle(0, 0, 1, 2) + triangle(0, 3, 4, 5) + triangle(1, 6, 7, 8) +
                                                  triangle(0, 9, 10, 11));
    cKmfLoader::tObject* o = loadText("runs.kmf", object(body));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nSurface, 3);
    EXPECT_STREQ(o->surfaces[0].name, "a");
    EXPECT_STREQ(o->surfaces[1].name, "b");
    EXPECT_STREQ(o->surfaces[2].name, "a");
    // Two triangles with three vertices of their own each. A surface holds only the vertices of
    // its run, not all twelve.
    EXPECT_EQ(geometryOf(o, 0)->getVertexCount(), 6u);
    EXPECT_EQ(geometryOf(o, 1)->getVertexCount(), 3u);
    EXPECT_EQ(geometryOf(o, 2)->getVertexCount(), 3u);
    // The third surface numbers its vertices after the second's: its vertex 0 is vertex 9.
    EXPECT_FLOAT_EQ(positionOf(geometryOf(o, 2), 0)[0], 9.0f);
    EXPECT_EQ(geometryOf(o, 2)->getIndexCount(), 3u);
}

// All four triangles share one material and would be one run. The flare name makes the loader
// start a new surface after each pair of triangles.
TEST_F(KmfLoader, FlareSurfacesSplitIntoOneQuadEach)
{
    const std::string body = material(0, "flare_head") +
                             mesh(row(0, 8), triangle(0, 0, 1, 2) + triangle(0, 2, 1, 3) + triangle(0, 4, 5, 6) +
                                                  triangle(0, 6, 5, 7));
    cKmfLoader::tObject* o = loadText("flare.kmf", object(body));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nSurface, 2);
    for (uint8_t s = 0; s < 2; ++s) {
        EXPECT_STREQ(o->surfaces[s].name, "flare_head");
        EXPECT_EQ(geometryOf(o, s)->getVertexCount(), 4u);
        EXPECT_EQ(geometryOf(o, s)->getIndexCount(), 6u);
    }
    // The second quad begins at vertex 4 of the file, whose x is 4, and its own numbering starts
    // again at 0.
    EXPECT_FLOAT_EQ(positionOf(geometryOf(o, 1), 0)[0], 4.0f);
}

TEST_F(KmfLoader, CollisionFilesKeepNoColoursOrTextureCoordinates)
{
    const std::string extra = "<vertexColor r=\"1\" g=\"0.5\" b=\"0\" />\n<uv id=\"1\" u=\"0.25\" v=\"0.5\" />\n"
                              "<uv id=\"2\" u=\"0.75\" v=\"0.75\" />\n";
    // One text is loaded under two names, so the file name alone decides what is kept.
    const std::string text = object(material(0, "m") + mesh(row(0, 3), triangle(0, 0, 1, 2, extra)));
    cKmfLoader::tObject* visual = loadText("car.kmf", text);
    cKmfLoader::tObject* collision = loadText("car_coll_.kmf", text);
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(collision, nullptr);
    cKmfGeometryTightPacked* v = geometryOf(visual, 0);
    cKmfGeometryTightPacked* c = geometryOf(collision, 0);
    // Two properties: the colour and one set of texture coordinates.
    EXPECT_EQ(v->getNProperty(), 2);
    ASSERT_NE(v->getAttribute(ATTRIBUTE_COLOR), nullptr);
    EXPECT_FLOAT_EQ(v->getAttribute(ATTRIBUTE_COLOR)[1], 0.5f);
    // Only the first uv element of an index counts.
    EXPECT_FLOAT_EQ(v->getAttribute(ATTRIBUTE_UV0)[0], 0.25f);
    EXPECT_EQ(c->getNProperty(), 0);
    EXPECT_EQ(c->getVertexCount(), 3u);
    EXPECT_EQ(c->getIndexCount(), 3u);
    // Normals survive in a collision file; only the properties are dropped.
    EXPECT_NE(c->getAttribute(ATTRIBUTE_NORMAL), nullptr);
}

// Covers the optional parts of an object in one file. A key's time can be given in two ways:
// frame="500" is read as 0.5, while time="0.25" is taken as it is.
TEST_F(KmfLoader, SkeletonKeysScriptAndTextureFrames)
{
    const std::string body =
        "<script name=\"carScript\" />\n" + material(0, "car paint") +
        "<bones>\n<bone id=\"0\" name=\"root\">\n<positionx>\n<key frame=\"500\" value=\"2\" />\n</positionx>\n"
        "<rotationz>\n<key time=\"0.25\" value=\"1.5\" />\n</rotationz>\n"
        "<bone id=\"1\" name=\"left arm\">\n</bone>\n</bone>\n</bones>\n" +
        mesh(row(0, 3), triangle(0, 0, 1, 2)) +
        "<animations>\n<animation interpolation=\"linear\">\n<frame time=\"0.5\">\n"
        "<translate triangleId=\"0\" u=\"0.25\" v=\"0.75\" />\n</frame>\n</animation>\n</animations>\n";
    cKmfLoader::tObject* o = loadText("rig.kmf", object(body));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->scriptName, "carScript");
    // A blank inside a quoted name becomes an underscore.
    EXPECT_STREQ(o->surfaces[0].name, "car_paint");

    // The object holds its root by a more general type, and the key tracks can only be read
    // through cBone.
    auto* root = dynamic_cast<cBone*>(o->rootBone);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getBoneIndex(), 0);
    EXPECT_STREQ(root->getObjectName(), "root");
    EXPECT_STREQ(root->getName(), "root");
    // Tracks are addressed by number: the positionx keys arrive in track 0 and the rotationz keys
    // in track 5.
    ASSERT_EQ(root->getKeyCount(0), 1u);
    EXPECT_FLOAT_EQ(root->getKeys(0)[0].time, 0.5f);
    EXPECT_FLOAT_EQ(root->getKeys(0)[0].value, 2.0f);
    ASSERT_EQ(root->getKeyCount(5), 1u);
    EXPECT_FLOAT_EQ(root->getKeys(5)[0].time, 0.25f);
    // A bone element inside another becomes its child.
    ASSERT_EQ(root->getNChildBone(), 1);
    EXPECT_STREQ(root->getChildBone(0)->getObjectName(), "left_arm");
    EXPECT_EQ(root->getChildBone(0)->getBoneIndex(), 1);

    ASSERT_NE(o->uvFrames, nullptr);
    ASSERT_EQ(o->uvFrames->count, 1);
    EXPECT_FLOAT_EQ(o->uvFrames->frames[0].time, 0.5f);
    EXPECT_FLOAT_EQ(o->uvFrames->frames[0].u, 0.25f);
    EXPECT_FLOAT_EQ(o->uvFrames->frames[0].v, 0.75f);
}

// Each case breaks one thing in an otherwise loadable file, and every listed message must appear,
// so a load that fails for another reason does not pass.
TEST_F(KmfLoader, BrokenFilesYieldNullWithTheirMessage)
{
    const std::string triangleMesh = mesh(row(0, 3), triangle(0, 0, 1, 2));
    std::string deepBones = "<bones>\n";
    // All 300 elements are opened before the first one is closed, which makes the nesting 300
    // deep.
    for (int i = 0; i < 300; ++i) deepBones += "<bone id=\"" + std::to_string(i) + "\" name=\"b\">\n";
    for (int i = 0; i < 300; ++i) deepBones += "</bone>\n";
    deepBones += "</bones>\n";
    std::string manyMaterials, manyPolygons;
    // Ids 0 to 255 are 256 materials, one more than allowed.
    for (int i = 0; i < 256; ++i) manyMaterials += material(i, "m" + std::to_string(i));
    // The material alternates, so every triangle starts a surface and 256 triangles make 256
    // surfaces, one too many. Only two materials are used, which keeps the material limit out of
    // this case. The last triangle uses vertices 765 to 767, the end of the 768 written below.
    for (int i = 0; i < 256; ++i) manyPolygons += triangle(i % 2, 3 * i, 3 * i + 1, 3 * i + 2);
    const std::string manySurfaces = mesh(row(0, 768), manyPolygons);
    struct tCase {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
    } cases[] = {
        // The first line goes to the header check, so the object element is lost.
        {"no header", "<object version=\"1.0\">\n" + material(0, "m") + triangleMesh + "</object>\n",
         {"Header not found in <", "Object not found!", "Object load failed from <"}},
        {"materials but no triangles", object(material(0, "m")), {"does not have any surface!"}},
        {"file ends inside the object", header() + "<object version=\"1.0\">\n" + material(0, "m") + triangleMesh,
         {"Object load failed from <"}},
        {"index beyond the vertices", object(material(0, "m") + mesh(row(0, 3), triangle(0, 0, 1, 7))),
         {"names no vertex", "Object load failed"}},
        {"index into an earlier surface",
         object(material(0, "a") + material(1, "b") +
                mesh(row(0, 6), triangle(0, 0, 1, 2) + triangle(1, 3, 4, 1))),
         {"names no vertex"}},
        {"vertex id beyond the file",
         object(material(0, "m") + mesh(vertex(2000000000, 0, 0, 0), triangle(0, 0, 0, 0))),
         {"out of range", "names no vertex"}},
        {"broken index", object(material(0, "m") + mesh(row(0, 3), "<triangle materialid=\"0\">\n<index id=\"x\">\n"
                                                                     "</index>\n</triangle>\n")),
         {"Broken index"}},
        {"skeleton nested without end", object(material(0, "m") + deepBones + triangleMesh), {"nested deeper"}},
        {"more than 255 materials", object(manyMaterials + triangleMesh), {"More than 255 materials"}},
        {"more than 255 surfaces", object(material(0, "a") + material(1, "b") + manySurfaces),
         {"More than 255 surfaces"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogScope log;
        EXPECT_EQ(loadText("broken.kmf", c.text), nullptr);
        // On a miss the whole log is printed, since the text that did appear usually tells which
        // check stopped the load.
        for (const std::string& m : c.messages) EXPECT_TRUE(log->contains(m)) << m << "\n" << log->all();
    }
}

TEST_F(KmfLoader, EveryTruncationOfTheSampleFailsCleanly)
{
    const std::string whole = readWholeFile(sourceDir() + "/data/objects/sample_box.kmf");
    std::vector<size_t> lineEnds;
    // Stores the offset just behind each line break, so cutting there keeps the line whole.
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i] == '\n') lineEnds.push_back(i + 1);
    // Catches what the many failing loads write. Its contents are not compared here, only the null
    // results.
    LogScope log;
    // Every cut before the object's end tag, at line ends and inside lines.
    for (size_t k = 0; k + 1 < lineEnds.size(); ++k) {
        // The second cut goes five characters further, so that a load also ends with a tag broken
        // off.
        for (size_t cut : {lineEnds[k], lineEnds[k] + 5}) {
            EXPECT_EQ(loadText("cut.kmf", whole.substr(0, cut)), nullptr) << cut;
        }
    }
    // A failed load must put the general geometry factory back as well. A loader that left early
    // without doing so would change what every later geometry creation returns.
    EXPECT_EQ(getKernelFactory(ClassID::GEOMETRY), createGeometry);
}

TEST_F(KmfLoader, LaterElementsReplaceEarlierOnesAndMeshesAddUp)
{
    // Only the second of the three animations has a frame, so its count and time show whether an
    // empty neighbour took its place. Both meshes number their vertices from 0, so the second also
    // shows that its indices are counted within its own mesh.
    const std::string body = material(0, "a") + material(1, "b") +
                             "<bones>\n<bone id=\"0\" name=\"first\">\n</bone>\n"
                             "<bone id=\"1\" name=\"second\">\n</bone>\n</bones>\n" +
                             "<animations>\n<animation interpolation=\"linear\">\n</animation>\n"
                             "<animation interpolation=\"step\">\n<frame time=\"2\">\n"
                             "<translate triangleId=\"0\" u=\"1\" v=\"0\" />\n</frame>\n</animation>\n"
                             "<animation>\n</animation>\n</animations>\n" +
                             mesh(row(0, 3), triangle(0, 0, 1, 2)) + mesh(row(0, 3), triangle(1, 0, 1, 2));
    LogScope log;
    cKmfLoader::tObject* o = loadText("twice.kmf", object(body));
    ASSERT_NE(o, nullptr);
    // The last top-level bone is the root; the earlier one is released, not lost.
    ASSERT_NE(o->rootBone, nullptr);
    // Both bones stand directly under the bones element. Only one can be the root, and the later
    // one wins.
    EXPECT_STREQ(o->rootBone->getObjectName(), "second");
    ASSERT_NE(o->uvFrames, nullptr);
    ASSERT_EQ(o->uvFrames->count, 1);
    // Time 2 can only come from the second animation: the empty one after it did not clear the
    // frames.
    EXPECT_FLOAT_EQ(o->uvFrames->frames[0].time, 2.0f);
    EXPECT_TRUE(log->contains("Failed to parse animation!"));
    // A second mesh adds its surfaces after the first one's.
    ASSERT_EQ(o->nSurface, 2);
    EXPECT_STREQ(o->surfaces[0].name, "a");
    EXPECT_STREQ(o->surfaces[1].name, "b");
    EXPECT_EQ(geometryOf(o, 0)->getIndexCount(), 3u);
    EXPECT_EQ(geometryOf(o, 1)->getIndexCount(), 3u);
}

// A missing file gives null like a broken one, but without a log line, so callers may try a name
// that might not exist.
TEST_F(KmfLoader, MissingFileIsSilent)
{
    LogScope log;
    EXPECT_EQ(load("nothing/here.kmf"), nullptr);
    EXPECT_TRUE(log->lines().empty()) << log->all();
}

TEST_F(KmfLoader, AFourthIndexIsReportedAndSkipped)
{
    // Four index elements in one triangle. The mesh has a vertex 3, so the fourth is refused for
    // its place in the triangle and not for its value.
    const std::string polygons = "<triangle materialid=\"0\">\n<index id=\"0\">\n</index>\n<index id=\"1\">\n</index>\n"
                                 "<index id=\"2\">\n</index>\n<index id=\"3\">\n</index>\n</triangle>\n";
    LogScope log;
    cKmfLoader::tObject* o = loadText("four.kmf", object(material(0, "m") + mesh(row(0, 4), polygons)));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(geometryOf(o, 0)->getIndexCount(), 3u);
    // Vertex 3 was named only by the skipped index, so it does not reach the surface.
    EXPECT_EQ(geometryOf(o, 0)->getVertexCount(), 3u);
}

// 255 is the largest value a byte can hold. The triangle must still open a surface, even as the
// first one in the file.
TEST_F(KmfLoader, MaterialId255StillStartsASurface)
{
    cKmfLoader::tObject* o = loadText("m255.kmf", object(material(0, "m") + mesh(row(0, 3), triangle(255, 0, 1, 2))));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nSurface, 1);
    // The file has only material 0, so there is no name to copy. Code that reads surface names has
    // to allow for null.
    EXPECT_EQ(o->surfaces[0].name, nullptr);
    EXPECT_EQ(geometryOf(o, 0)->getIndexCount(), 3u);
}

TEST_F(KmfLoader, WrittenModelReadsBack)
{
    cKmfLoader::tObject* box = load(sourceDir() + "/data/objects/sample_box.kmf");
    ASSERT_NE(box, nullptr);
    // Unlike a kbf save, this leaves the object's geometries in place, which is why box can be
    // compared with the copy further down.
    IXmlProcessor* xml = kmf.getKmf(box);
    ASSERT_NE(xml, nullptr);
    char* text = xml->save();
    const std::string written = text;
    // The text comes from new[] and belongs to the caller. It is copied into a string first, so
    // both the text and the processor can be released before the checks.
    delete[] text;
    releaseKernelObject(xml);
    // The writer puts down its own version and not the one of the file that was read.
    EXPECT_NE(written.find("<object version=\"0.02a\">"), std::string::npos);
    EXPECT_NE(written.find("<material id=\"0\" name=\"sample_box\" />"), std::string::npos);

    cKmfLoader::tObject* again = loadText("again.kmf", written);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->nSurface, 1);
    EXPECT_STREQ(again->surfaces[0].name, "sample_box");
    cKmfGeometryTightPacked* a = geometryOf(box, 0);
    cKmfGeometryTightPacked* b = geometryOf(again, 0);
    // Equal counts are required before the loops, which index both geometries by the first one's
    // size.
    ASSERT_EQ(b->getVertexCount(), a->getVertexCount());
    ASSERT_EQ(b->getIndexCount(), a->getIndexCount());
    // Runs over single floats: 24 vertices give 72 positions and as many normals.
    for (uint32_t i = 0; i < a->getVertexCount() * 3; ++i) {
        EXPECT_FLOAT_EQ(b->getAttribute(ATTRIBUTE_POSITION)[i], a->getAttribute(ATTRIBUTE_POSITION)[i]);
        EXPECT_FLOAT_EQ(b->getAttribute(ATTRIBUTE_NORMAL)[i], a->getAttribute(ATTRIBUTE_NORMAL)[i]);
    }
    for (uint32_t i = 0; i < a->getVertexCount() * 2; ++i)
        EXPECT_FLOAT_EQ(b->getAttribute(ATTRIBUTE_UV0)[i], a->getAttribute(ATTRIBUTE_UV0)[i]);
}

// A geometry whose bound flag is clear can still be on the renderer's
// resource list (a pass that drew it): the renderer is asked either way.
TEST_F(KmfLoader, DestroyAsksTheRendererToForgetAnUnflaggedGeometry)
{
    cFakeRenderer renderer;
    setKernelService(ClassID::RENDER, &renderer);
    // Loaded past the fixture's helper, because the test destroys the object itself and must be
    // its only owner.
    cKmfLoader::tObject* box = kmf.load((sourceDir() + "/data/objects/sample_box.kmf").c_str());
    ASSERT_NE(box, nullptr);
    // The condition under test: with the flag set, the call counted below would prove nothing
    // about unflagged geometries.
    ASSERT_FALSE(box->surfaces[0].geometry->getStateFlags() & RESOURCE_BINDED);
    destroyKmfObject(box);
    delete box;
    EXPECT_EQ(renderer.count("unbindGeometry"), 1u);
    // The renderer lives on the stack, so the kernel must let go of it before the test returns.
    setKernelService(ClassID::RENDER, nullptr);
}

TEST_F(KmfLoader, DestroyUnbindsBoundGeometriesAndSparesTheErrorGeometry)
{
    cFakeRenderer renderer;
    setKernelService(ClassID::RENDER, &renderer);
    cKmfLoader::tObject* box = kmf.load((sourceDir() + "/data/objects/sample_box.kmf").c_str());
    ASSERT_NE(box, nullptr);
    IGeometry* drawn = box->surfaces[0].geometry;
    // Packed first and bound afterwards, as for a geometry that is really drawn; the assertion
    // below makes sure the flag is set.
    drawn->preload();
    renderer.bindGeometry(drawn);
    ASSERT_TRUE(drawn->getStateFlags() & RESOURCE_BINDED);

    // A surface the level filled with the shared stand-in.
    cBase* error = createErrorGeometry();
    // realloc keeps the first surface and makes room for a second. It fits because the surface
    // array is C memory.
    box->surfaces = static_cast<cKmfLoader::tSurface*>(std::realloc(box->surfaces, 2 * sizeof(cKmfLoader::tSurface)));
    box->surfaces[1] = {nullptr, static_cast<IGeometry*>(error)};
    // Raised only after the new entry is filled, so the count never covers an unset surface.
    box->nSurface = 2;

    destroyKmfObject(box);
    delete box;
    // Two surfaces but one call: only the model's own geometry is unbound, and the shared one is
    // passed over.
    EXPECT_EQ(renderer.count("unbindGeometry"), 1u);
    // Still whole: the delete below would be a second one otherwise.
    EXPECT_TRUE(static_cast<IGeometry*>(error)->getStateFlags() & RESOURCE_LOADED);
    // The test created the shared geometry and still owns it after the object is gone.
    delete error;
    setKernelService(ClassID::RENDER, nullptr);
}

} // namespace
