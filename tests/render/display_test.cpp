/*
 * Checks the objects that put render targets on screen: the flat quad display, the unfolded cube,
 * the plane and the box. The tests add targets or materials, then read back the generated vertex
 * buffers, the material's textures and the components of the object behind each display. The
 * fixture creates a kernel context and registers the factories before a test body runs, and takes
 * the context down after the body's locals are gone. Two helpers stand in for neighbours: a render
 * target of a chosen size that counts its insertions, and a dependency graph that records links
 * instead of acting on them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/object/boxdisplay.h"
#include "base/object/display.h"
#include "base/object/displayobject.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/object/planedisplay.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/resource/material.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "render/rendercomponent.h"
#include "render/rendertargettexture.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"

namespace {

// A target of the given size drawing into a texture rounded up to powers of two.
class cSizedTarget : public cNullRenderTarget {
public:
    // The target keeps the size it was asked for while its texture may be larger, and the displays
    // must scale their UVs by the ratio. A 512 x 384 target ends up in a 512 x 512 texture, so its
    // picture stops at v = 0.75.
    cSizedTarget(uint16_t w, uint16_t h) : width(w), height(h) { texture.setSize(w, h); }
    cRenderTargetTexture* getColorTexture() override { return &texture; }
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    // Counts the calls, so a test can tell that a display passes its own insertion on to the
    // targets it shows, and does so once.
    void insert(cDependencyGraph*, int32_t) override { ++nInsert; }

    cRenderTargetTexture texture;
    uint16_t width, height;
    int nInsert = 0;
};

// Keeps the calls in order of arrival, so tests can check which node blocks which. The last
// argument of addLink is dropped, and removals are stored with flag 0 because removeLink carries
// none.
struct cLinkRecorder : cDependencyGraph {
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t) override
    {
        links.push_back({blocker, dependent, flag});
    }
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        removed.push_back({blocker, dependent, 0});
    }
    struct tLink {
        IDependencyNode* blocker;
        IDependencyNode* dependent;
        uint8_t flag;
    };
    std::vector<tLink> links, removed;
};

// Buffer numbers here start at 3 for the first property set, hence the subtraction: 3 reads set 0,
// 4 reads set 1, 5 reads set 2. Anything below 3 would wrap round in uint8_t. The pointer refers
// to the geometry's own memory and must not outlive it.
const float* uvsOf(cGeometry* g, uint8_t buffer)
{
    return static_cast<const float*>(g->getBuffer(IGeometry::PROPERTY_BUFFER, uint8_t(buffer - 3)));
}

class Displays : public testing::Test {
protected:
    Displays()
    {
        // The context has to exist before the rows are registered, and the rows before a display
        // is constructed in a test body.
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::RENDER_COMPONENT, R::FACTORY, createRenderComponent},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::GEOMETRY, R::FACTORY, createGeometry},
            {ClassID::MATERIAL, R::FACTORY, createMaterial},
            {ClassID::DISPLAY_OBJECT, R::FACTORY, createDisplayObject},
            {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY, createSpacePartitionComponent},
            {ClassID::LOD_DATA, R::FACTORY, createLodData},
        };
        registerKernelClasses(rows);
    }
    ~Displays() override
    {
        // The shared box data is static and so outlives the boxes of a test. It has to go while
        // the kernel context still exists, and dropping it here also makes the next test build its
        // own.
        cBoxDisplay::releaseSharedLodData();
        destroyKernelContext();
    }
};

} // namespace

TEST_F(Displays, QuadMapsTheUsedPartOfEachTargetInItsOwnBuffer)
{
    cDisplay display;
    cSizedTarget first(512, 384), second(256, 256), third(100, 50);
    display.addRenderTarget(&first);
    cGeometry* g = display.getGeometry();
    ASSERT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 4u);
    const float* uv = uvsOf(g, 3);
    // Four (u, v) pairs in the order upper left, upper right, lower left, lower right. For 512 x
    // 384 in a 512 x 512 texture, u runs to 512 / 512 = 1 and v to 384 / 512 = 0.75.
    const float expected[8] = {0, 0, 1, 0, 0, 0.75f, 1, 0.75f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], expected[i]) << i;
    const float* positions = static_cast<const float*>(g->getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_FLOAT_EQ(positions[0], -1.0f);
    EXPECT_FLOAT_EQ(positions[1], 1.0f);
    EXPECT_FLOAT_EQ(positions[2], 0.1f);

    display.addRenderTarget(&second);
    display.addRenderTarget(&third);
    // One property set for each target, all on the same four positions. The geometry pointer taken
    // after the first target stays in use.
    EXPECT_EQ(g->getNProperty(), 3);
    EXPECT_FLOAT_EQ(uvsOf(g, 4)[6], 1.0f); // 256 of 256
    // Floats 6 and 7 are the lower right corner. The 100 x 50 target sits in a 128 x 64 texture,
    // so both ratios are below 1 and differ from the other targets' sets.
    EXPECT_FLOAT_EQ(uvsOf(g, 5)[6], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(uvsOf(g, 5)[7], 50.0f / 64.0f);
    EXPECT_FLOAT_EQ(uvsOf(g, 3)[7], 0.75f); // the first set is left alone

    // The material shows every target's texture.
    ASSERT_EQ(display.getMaterial()->getNTexture(), 3);
    EXPECT_EQ(display.getMaterial()->getTexture(2), &third.texture);
}

TEST_F(Displays, TargetsAreLinkedBeforeTheQuadThatShowsThem)
{
    cDisplay display;
    cSizedTarget a(64, 64), b(64, 64);
    display.addRenderTarget(&a);
    display.addRenderTarget(&b);
    cLinkRecorder graph;
    display.insert(&graph, 7);
    display.insert(&graph, 7); // once only

    // The render component is the node that draws the quad, so it is the dependent in each link
    // and the target is the blocker.
    IDependencyNode* render =
        static_cast<IDependencyNode*>(display.getDisplayObject()->getComponent(OBJECT_RENDER_COMPONENT));
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(render->getName(), "display renderComponent");
    // Two targets give two links. Four would mean the second insert was not ignored.
    ASSERT_EQ(graph.links.size(), 2u);
    EXPECT_EQ(graph.links[0].blocker, &a);
    EXPECT_EQ(graph.links[0].dependent, render);
    EXPECT_EQ(graph.links[0].flag, 1);
    EXPECT_EQ(a.nInsert, 1);
    EXPECT_EQ(b.nInsert, 1);

    // The second remove must add nothing: the graph still sees one removal for each of the two
    // targets.
    display.remove(&graph);
    display.remove(&graph);
    ASSERT_EQ(graph.removed.size(), 2u);
    EXPECT_EQ(graph.removed[1].blocker, &b);
}

TEST_F(Displays, CubeFacesUnfoldAndKeepTheFirstScale)
{
    LogScope log;
    cCubeDisplay cube;
    // The two sizes agree in width and differ in height: 512 / 512 gives u scale 1 for both, while
    // the v scale is 0.75 for the first and 1 for the second. That is why just the uvY check is
    // expected in the log below.
    cSizedTarget face(512, 384), other(512, 512);
    cube.addRenderTarget(&face);
    cGeometry* g = cube.getGeometry();
    // Six faces with four vertices each, and two triangles of three indices for each face.
    ASSERT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 24u);
    ASSERT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 36u);
    // The cube's coordinates have three floats a vertex, not two, so vertex n starts at float 3n.
    const float* corners = uvsOf(g, 3);
    // Face 4, upper-right vertex (number 15), shows cube corner (1, 1, 0).
    EXPECT_FLOAT_EQ(corners[15 * 3 + 0], 1.0f);
    EXPECT_FLOAT_EQ(corners[15 * 3 + 1], 1.0f);
    EXPECT_FLOAT_EQ(corners[15 * 3 + 2], 0.0f);
    // Each face: (UL, LR, LL) then (LR, UL, UR); the second face's vertices start at 4.
    const uint32_t* indices = static_cast<const uint32_t*>(g->getBuffer(IGeometry::INDEX_BUFFER, 0));
    // The second face repeats the first with 4 added to each index: 2, 1, 0 becomes 6, 5, 4.
    const uint32_t expected[12] = {2, 1, 0, 1, 2, 3, 6, 5, 4, 5, 6, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]) << i;

    cube.addRenderTarget(&other);
    EXPECT_TRUE(log->contains("uvY == newUvY"));
    EXPECT_FALSE(log->contains("uvX == newUvX"));
    // A bare texture without a target is refused with an assertion, so the material stays at the
    // two textures of the two targets.
    cube.addTexture(&other.texture);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(cube.getMaterial()->getNTexture(), 2);
}

TEST_F(Displays, PlaneBuildsOnceAndReplacesItsMaterial)
{
    cPlaneDisplay plane;
    // The size must be set before the geometry is built. The plane is centred on its origin, so 4
    // x 2 puts the first vertex at (-2, 1).
    plane.setSize(4.0f, 2.0f);
    cMaterial first, second;
    plane.setMaterial(&first);
    ILodData* lod = plane.getLodData();
    ASSERT_NE(lod, nullptr);
    auto* g = static_cast<cGeometry*>(lod->getGeometry(LOD_KEY_DEFAULT));
    const float* p = static_cast<const float*>(g->getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_FLOAT_EQ(p[0], -2.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    auto* render = static_cast<cRenderComponent*>(plane.getObject()->getComponent(OBJECT_RENDER_COMPONENT));
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(render->getName(), "plane renderComponent");
    auto* space =
        static_cast<ISpacePartitionComponent*>(plane.getObject()->getComponent(OBJECT_SPACE_PARTITION_COMPONENT));
    ASSERT_NE(space, nullptr);
    // Both components must point at the same light set: what the space partition component gathers
    // is what the render component draws with.
    EXPECT_EQ(render->getLightData(), space->getNearData());

    // A later size does not rebuild; a later material replaces the level in the same LOD data.
    plane.setSize(100.0f, 100.0f);
    plane.setMaterial(&second);
    EXPECT_EQ(plane.getLodData(), lod);
    EXPECT_EQ(lod->getGeometry(LOD_KEY_DEFAULT), g);
    EXPECT_EQ(lod->getMaterial(LOD_KEY_DEFAULT), &second);
    EXPECT_EQ(static_cast<cLodData*>(lod)->getNLodLevel(), 1);
    // The pointer is still good because the geometry was kept. A rebuild at 100 x 100 would have
    // put -50 here.
    EXPECT_FLOAT_EQ(p[0], -2.0f);
}

TEST_F(Displays, BoxesShareOneUnitBox)
{
    cBoxDisplay first;
    ILodData* shared = cBoxDisplay::getSharedLodData();
    ASSERT_NE(shared, nullptr);
    auto* g = static_cast<cGeometry*>(shared->getGeometry(LOD_KEY_DEFAULT));
    // The box has no shared corners: 6 faces x 2 triangles x 3 vertices = 36.
    ASSERT_EQ(g->getBufferLength(IGeometry::POSITION_BUFFER), 36u);
    // The +x face's first vertex is corner A (+, -, +) with UV (0, 1).
    const float* p = static_cast<const float*>(g->getBuffer(IGeometry::POSITION_BUFFER, 0));
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f);
    EXPECT_FLOAT_EQ(uvsOf(g, 3)[1], 1.0f);

    cBoxDisplay second;
    // A box's size must not reach the shared vertices, or resizing one box would resize the
    // others. The check on p[0] below would then see a value other than 1.
    second.setSize(Vector4(2, 2, 2, 0));
    EXPECT_EQ(cBoxDisplay::getSharedLodData(), shared);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    for (IObject* o : {first.getObject(), second.getObject()}) {
        EXPECT_NE(o->getComponent(OBJECT_RENDER_COMPONENT), nullptr);
        EXPECT_NE(o->getComponent(OBJECT_TREE_COMPONENT), nullptr);
        EXPECT_NE(o->getComponent(OBJECT_SPACE_PARTITION_COMPONENT), nullptr);
    }
}
