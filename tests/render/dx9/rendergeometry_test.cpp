// Geometries on the device: declarations, interleaving, index widths, usage
// kinds, the resource container's records, the error geometry of each window,
// and one bound mesh drawn on the OpenGL back end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/resource/errorgeometry.h"
#include "base/resource/errormaterial.h"
#include "base/resource/errortexture.h"
#include "implementation/base/ishader.h"
#include "fixture.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "testgeometry.h"

using namespace rendertest;

namespace {

// The record exists only while the geometry is bound; an unbound one gives null, so the tests
// assert on the result before they read its fields.
tGeometryRenderData* recordOf(IGeometry& g) { return static_cast<tGeometryRenderData*>(g.getRenderData()); }

// Reads the vertex layout back from the device object instead of from the geometry, so the tests
// compare what was really created. An unbound geometry, or a record without a declaration, gives
// an empty list.
std::vector<D3DVERTEXELEMENT9> declarationOf(IGeometry& g)
{
    std::vector<D3DVERTEXELEMENT9> out;
    tGeometryRenderData* data = recordOf(g);
    if (!data || !data->declaration) return out;
    UINT count = 0;
    // With no array passed, the call only reports the element count, end marker included; the
    // second call then fills a vector of that size.
    data->declaration->GetDeclaration(nullptr, &count);
    out.resize(count);
    data->declaration->GetDeclaration(out.data(), &count);
    out.pop_back(); // the end marker
    return out;
}

// Copies a whole vertex or index buffer out as values of T. A null buffer or a failed lock gives
// an empty vector, so a comparison with expected data fails instead of crashing.
template <typename T, typename B>
std::vector<T> contents(B* buffer)
{
    std::vector<T> out;
    if (!buffer) return out;
    void* data = nullptr;
    // Offset 0 and size 0 lock the entire buffer.
    if (FAILED(buffer->Lock(0, 0, &data, 0))) return out;
    UINT size = 0;
    // The two buffer types fill different description structs, so the choice has to be made at
    // compile time: the branch not taken would not compile for the other type.
    if constexpr (std::is_same_v<B, IDirect3DVertexBuffer9>) {
        D3DVERTEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        size = desc.Size;
    } else {
        D3DINDEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        size = desc.Size;
    }
    // Whole elements only: 108 bytes read as floats give 27 values, and a remainder smaller than
    // one T would be dropped.
    out.resize(size / sizeof(T));
    std::memcpy(out.data(), data, out.size() * sizeof(T));
    buffer->Unlock();
    return out;
}

// Three vertices with two texture-coordinate sets of 2 and 4 floats.
void fillTriangle(cTestGeometry& g)
{
    // Without normals a vertex takes 12 bytes of position, 8 of set 0 and 16 of set 1: 36 bytes,
    // 108 for the triangle. The tests below count on these sizes.
    g.vertexCount = 3;
    g.indices = {0, 1, 2};
    g.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    g.setFloats = {2, 4};
    // Set 1 counts up from 1 to 12, so a float copied to the wrong vertex or offset shows in a
    // comparison.
    g.sets = {{0, 0, 1, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
}

// SetUp opens no device: each test calls open() itself, because some need a particular index limit
// or kernel services in place first. TearDown closes even after a test that has closed the fixture
// already.
class RenderGeometry : public ::testing::Test {
protected:
    void open(DWORD maxVertexIndex = 0x00FFFFFF)
    {
        // The limit must be in the recorder before the device is made, hence the hook. It runs
        // after being stored in the fixture, so it captures the value and not a reference to the
        // parameter.
        fx.beforeDevice = [maxVertexIndex] { d3d9::recorder().maxVertexIndex = maxVertexIndex; };
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64));
    }
    void TearDown() override { fx.close(); }
    cWin32DX9Render* render() { return fx.render; }
    cWin32DX9RenderResourceContainer* container() { return fx.render->getResourceContainer(); }

    tRenderFixture fx;
};

} // namespace

TEST_F(RenderGeometry, DeclarationFollowsTheBuffers)
{
    open();
    struct tCase {
        const char* name;
        bool normals;
        std::vector<uint8_t> sets;
        // offset, type, usage, usage index per element
        std::vector<std::vector<int>> elements;
        uint32_t stride;
    };
    // Each offset is the sum of the sizes before it. In the first case set 0 starts at 12, after
    // the position, set 1 at 12 + 8 = 20, and the stride is 20 + 16 = 36. Normals push the sets
    // back by 12 bytes and take no texture-coordinate index.
    const tCase cases[] = {
        {"two sets, no normals",
         false,
         {2, 4},
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
          {20, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 1}},
         36},
        {"normals and one float",
         true,
         {1},
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
          {24, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 0}},
         28},
        {"emitter layout", true, {2, 4},
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
          {24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
          {32, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 1}},
         48},
    };
    for (const tCase& c : cases) {
        cTestGeometry g;
        g.vertexCount = 2;
        g.positions.assign(6, 0.0f);
        if (c.normals) g.normals.assign(6, 0.0f);
        g.setFloats = c.sets;
        // Two vertices, so a set of n floats per vertex holds 2n values.
        for (uint8_t n : c.sets) g.sets.emplace_back(size_t(n) * 2, 0.0f);
        render()->bindGeometry(&g);
        ASSERT_NE(recordOf(g), nullptr) << c.name;
        EXPECT_EQ(recordOf(g)->stride, c.stride) << c.name;
        std::vector<D3DVERTEXELEMENT9> got = declarationOf(g);
        ASSERT_EQ(got.size(), c.elements.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Stream, 0) << c.name << " " << i;
            EXPECT_EQ(got[i].Offset, c.elements[i][0]) << c.name << " " << i;
            EXPECT_EQ(got[i].Type, c.elements[i][1]) << c.name << " " << i;
            EXPECT_EQ(got[i].Usage, c.elements[i][2]) << c.name << " " << i;
            EXPECT_EQ(got[i].UsageIndex, c.elements[i][3]) << c.name << " " << i;
        }
        // The geometry dies at the end of this pass, so its device record has to go first.
        render()->unbindGeometry(&g);
    }
}

TEST_F(RenderGeometry, VerticesAreWrittenByUsageKind)
{
    open();
    // Static: interleaved from the separate buffers.
    cTestGeometry interleaved;
    fillTriangle(interleaved);
    render()->bindGeometry(&interleaved);
    ASSERT_NE(recordOf(interleaved), nullptr);
    // One row per vertex, nine floats each: three of position, two of set 0, four of set 1.
    const std::vector<float> expected = {0, 0, 0, 0, 0, 1, 2, 3,  4,  //
                                         1, 0, 0, 1, 0, 5, 6, 7,  8,  //
                                         0, 1, 0, 0, 1, 9, 10, 11, 12};
    EXPECT_EQ(contents<float>(recordOf(interleaved)->vertexBuffer), expected);

    // Pre-interleaved, and positions and normals in one block: copied whole.
    for (bool sharedBlock : {false, true}) {
        cTestGeometry whole;
        whole.kind = sharedBlock ? IGeometry::KIND_STATIC : IGeometry::KIND_INTERLEAVED;
        whole.vertexCount = 2;
        whole.sharedBlock = sharedBlock;
        // The zero normals make the vertex 24 bytes in the interleaved case. They must not turn up
        // in the buffer: the twelve floats of the position buffer already hold both vertices
        // complete.
        if (!sharedBlock) whole.normals.assign(6, 0.0f);
        whole.positions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        render()->bindGeometry(&whole);
        ASSERT_NE(recordOf(whole), nullptr);
        EXPECT_EQ(contents<float>(recordOf(whole)->vertexBuffer), whole.positions) << sharedBlock;
        render()->unbindGeometry(&whole);
    }

    // Dynamic: a dynamic buffer of the full size, left for the per-draw upload.
    d3d9::recorder().clear();
    cTestGeometry dynamic;
    fillTriangle(dynamic);
    dynamic.kind = IGeometry::KIND_DYNAMIC;
    render()->bindGeometry(&dynamic);
    ASSERT_NE(recordOf(dynamic), nullptr);
    // 108 is three vertices of 36 bytes. The trailing zeros are the vertex format code, unused
    // with a declaration, and the default pool, which dynamic buffers need.
    EXPECT_TRUE(d3d9::recorder().contains("CreateVertexBuffer(108, " +
                                          std::to_string(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) + ", 0, 0)"));
    // The geometry has positions and sets, yet the buffer still reads as zeros: binding reserves
    // the space and copies nothing.
    EXPECT_EQ(contents<float>(recordOf(dynamic)->vertexBuffer), std::vector<float>(27, 0.0f));
    render()->unbindGeometry(&dynamic);
    render()->unbindGeometry(&interleaved);
}

// A device whose highest vertex index is 0xFFFF gets 16-bit indices, one that reaches further gets
// 32-bit ones.
TEST_F(RenderGeometry, IndexWidthFollowsTheDevice)
{
    struct tCase {
        DWORD maxVertexIndex;
        D3DFORMAT format;
        uint32_t bytes;
    };
    for (const tCase& c : {tCase{0xFFFF, D3DFMT_INDEX16, 2}, tCase{0xFFFFF, D3DFMT_INDEX32, 4}}) {
        // The width depends on a limit of the device, so each case opens a new one and closes it
        // at the end of the pass.
        open(c.maxVertexIndex);
        cTestGeometry g;
        fillTriangle(g);
        // 0x10001 does not fit in 16 bits: the narrow buffer keeps its low half, 1, while the wide
        // one keeps it whole. It lies far beyond the three vertices, which does no harm because
        // nothing is drawn.
        g.indices = {2, 0x10001, 0};
        render()->bindGeometry(&g);
        EXPECT_TRUE(d3d9::recorder().contains("CreateIndexBuffer(" + std::to_string(3 * c.bytes) + ", " +
                                              std::to_string(D3DUSAGE_WRITEONLY) + ", " + std::to_string(c.format) +
                                              ", 0)"))
            << c.bytes;
        ASSERT_NE(recordOf(g), nullptr);
        // The element type is a template argument, so the two widths need separate calls.
        if (c.bytes == 2)
            EXPECT_EQ(contents<uint16_t>(recordOf(g)->indexBuffer), (std::vector<uint16_t>{2, 1, 0}));
        else
            EXPECT_EQ(contents<uint32_t>(recordOf(g)->indexBuffer), (std::vector<uint32_t>{2, 0x10001, 0}));
        render()->unbindGeometry(&g);
        fx.close();
    }
}

// Three geometries that cannot be bound: one without data, one of an unknown kind and one too
// large. Each must end without a record or the bound flag, and no device object may be left
// behind.
TEST_F(RenderGeometry, NothingToHoldOrUnsupportedStaysUnbound)
{
    open();
    LogScope log;
    const uint32_t objects = container()->getDeviceObjectCount();

    cTestGeometry empty;
    empty.setFloats = {2};
    // Drops the calls made while the device was opened. The recorder is not cleared again in this
    // test, so the later counts of vertex buffers cover all the geometries bound up to that point.
    d3d9::recorder().clear();
    render()->bindGeometry(&empty);
    EXPECT_EQ(empty.getRenderData(), nullptr);
    EXPECT_FALSE(empty.getStateFlags() & RESOURCE_BINDED);
    // A geometry without vertices is turned away before even its declaration is made.
    EXPECT_EQ(d3d9::recorder().count("CreateVertexDeclaration"), 0u);

    cTestGeometry unsupported;
    fillTriangle(unsupported);
    unsupported.kind = 3;
    render()->bindGeometry(&unsupported);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(unsupported.getRenderData(), nullptr);
    EXPECT_FALSE(unsupported.getStateFlags() & RESOURCE_BINDED);
    EXPECT_EQ(d3d9::recorder().count("CreateVertexBuffer"), 0u);

    // A size beyond what a buffer can hold is refused, not truncated.
    cTestGeometry huge;
    // At 36 bytes a vertex this comes to 0x480000000 bytes. Cut to 32 bits it would be 0x80000000,
    // a plausible size for a far too small buffer, so the size has to be checked before it is
    // narrowed.
    huge.vertexCount = 0x20000000;
    huge.setFloats = {2, 4};
    render()->bindGeometry(&huge);
    EXPECT_TRUE(log->contains("Geometry too large for the device"));
    EXPECT_FALSE(huge.getStateFlags() & RESOURCE_BINDED);
    EXPECT_EQ(d3d9::recorder().count("CreateVertexBuffer"), 0u);
    // The count also covers declarations, so one made before a refusal must have been released
    // again.
    EXPECT_EQ(container()->getDeviceObjectCount(), objects);
}

TEST_F(RenderGeometry, ContainerRecordsAndUnbindReleases)
{
    open();
    // The open device may hold entries of its own, so the test compares against these starting
    // counts and not against zero.
    const uint32_t resources = container()->getResourceCount();
    const uint32_t objects = container()->getDeviceObjectCount();
    cTestGeometry g;
    fillTriangle(g);
    render()->bindGeometry(&g);
    EXPECT_TRUE(g.getStateFlags() & RESOURCE_BINDED);
    EXPECT_EQ(container()->getResourceCount(), resources + 1);
    // Three objects: the declaration, the vertex buffer and the index buffer.
    EXPECT_EQ(container()->getDeviceObjectCount(), objects + 3);
    {
        // 108 bytes of vertices and 12 of 32-bit indices.
        LogScope log;
        container()->print();
        EXPECT_TRUE(log->contains("0Mb 0kB 120b used by geometry")) << log->all();
    }
    // Bound already: nothing new is made.
    d3d9::recorder().clear();
    render()->bindGeometry(&g);
    EXPECT_EQ(d3d9::recorder().count("Create"), 0u);
    EXPECT_EQ(container()->getDeviceObjectCount(), objects + 3);

    render()->unbindGeometry(&g);
    EXPECT_EQ(g.getRenderData(), nullptr);
    EXPECT_FALSE(g.getStateFlags() & RESOURCE_BINDED);
    // Only the device side is gone; the geometry's own data stays loaded, which is what lets it
    // bind again below.
    EXPECT_TRUE(g.getStateFlags() & RESOURCE_LOADED);
    EXPECT_EQ(container()->getResourceCount(), resources);
    EXPECT_EQ(container()->getDeviceObjectCount(), objects);
    // Unbinding an unbound geometry changes nothing.
    render()->unbindGeometry(&g);
    EXPECT_EQ(container()->getResourceCount(), resources);

    // A reset returns it to the unbound state; it binds again on demand.
    render()->bindGeometry(&g);
    // Changing vsync makes the renderer reset the device.
    render()->setVSync(true);
    EXPECT_EQ(g.getRenderData(), nullptr);
    EXPECT_FALSE(g.getStateFlags() & RESOURCE_BINDED);
    render()->bindGeometry(&g);
    EXPECT_TRUE(g.getStateFlags() & RESOURCE_BINDED);
    render()->unbindGeometry(&g);
}

namespace {

// Geometries packed into one block report the block's state and device record.
struct tPackedBlock {
    void* data = nullptr;
    uint8_t flags = RESOURCE_LOADED;
};
// Binding or unbinding one geometry of a block changes what the others report as well. The block
// is held by reference and must outlive them.
class cPackedTestGeometry : public cTestGeometry {
public:
    explicit cPackedTestGeometry(tPackedBlock& shared) : block(shared) {}
    void setRenderData(void* data) override { block.data = data; }
    void* getRenderData() override { return block.data; }
    void setStateFlags(uint8_t flags) override { block.flags = flags; }
    uint8_t getStateFlags() override { return block.flags; }

private:
    tPackedBlock& block;
};

} // namespace

TEST_F(RenderGeometry, UnbindingAPackedGeometryDropsTheEntryOfTheOneThatBoundTheBlock)
{
    open();
    const uint32_t resources = container()->getResourceCount();
    tPackedBlock block;
    // Declared after the block, so both are destroyed before it.
    cPackedTestGeometry first(block), second(block);
    fillTriangle(first);
    fillTriangle(second);
    // Through the shared flags the second geometry now counts as bound too, though the container
    // gained one entry, not two.
    render()->bindGeometry(&first);
    ASSERT_EQ(container()->getResourceCount(), resources + 1);
    // The second one goes first: the record filed under the first goes with it.
    render()->unbindGeometry(&second);
    EXPECT_EQ(container()->getResourceCount(), resources);
    // The first geometry reads the same block, so it is unbound as well and needs no call of its
    // own.
    EXPECT_EQ(block.data, nullptr);
    EXPECT_FALSE(block.flags & RESOURCE_BINDED);
}

TEST_F(RenderGeometry, ErrorResourcesAreBoundWhileAWindowExists)
{
    // The order matters: the error resources must be registered as kernel services before the
    // window opens, since opening it binds them.
    createKernelContext();
    auto* errorTexture = new cErrorTexture();
    setKernelService(ClassID::ERROR_TEXTURE, errorTexture);
    auto* errorMaterial = new cErrorMaterial();
    setKernelService(ClassID::ERROR_MATERIAL, errorMaterial);
    auto* errorGeometry = new cErrorGeometry();
    setKernelService(ClassID::ERROR_GEOMETRY, errorGeometry);
    IShader* errorShader = errorMaterial->getShader();
    ASSERT_NE(errorShader, nullptr);
    {
        LogScope log;
        open();
        EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    }
    auto bound = [](IResource* r) { return (r->getStateFlags() & RESOURCE_BINDED) != 0; };
    EXPECT_TRUE(bound(errorGeometry));
    EXPECT_TRUE(bound(errorTexture));
    EXPECT_TRUE(bound(errorShader));
    // A reset drops every device object and binds them again at once.
    render()->setVSync(true);
    EXPECT_TRUE(bound(errorGeometry));
    EXPECT_TRUE(bound(errorShader));
    ASSERT_NE(recordOf(*errorGeometry), nullptr);
    // The record was made afresh after the reset, index buffer included.
    EXPECT_NE(recordOf(*errorGeometry)->indexBuffer, nullptr);

    // Destroyed by hand, before the fixture closes, so that the flags can be checked while the
    // resources still exist.
    render()->destroyRenderWindow(&fx.window);
    EXPECT_FALSE(bound(errorGeometry));
    EXPECT_EQ(errorGeometry->getRenderData(), nullptr);
    EXPECT_FALSE(bound(errorShader));
    EXPECT_FALSE(bound(errorTexture));
    fx.close();
    // The services are cleared before the objects are deleted, so the kernel never holds a pointer
    // to a deleted resource; the context itself goes last.
    for (ClassID id : {ClassID::ERROR_GEOMETRY, ClassID::ERROR_MATERIAL, ClassID::ERROR_TEXTURE})
        setKernelService(id, nullptr);
    delete errorGeometry;
    delete errorMaterial;
    delete errorTexture;
    destroyKernelContext();
}

// A bound mesh drawn through the draw protocol: positions in clip space, no
// material and so no shader: the layer's fixed function draws it white.
TEST(RenderGeometryGl, BoundMeshDraws)
{
    tRenderFixture fx;
    ASSERT_TRUE(fx.open(d3d9::eBackend::OpenGL, 64, 64));
    cTestGeometry g;
    g.vertexCount = 4;
    // The left half of the screen as two clockwise triangles.
    g.positions = {-1, -1, 0.5f, 0, -1, 0.5f, -1, 1, 0.5f, 0, 1, 0.5f};
    // Vertices 1 and 2 form the diagonal shared by both triangles. Reversing the order of either
    // one would turn it away under Direct3D's usual culling.
    g.indices = {0, 2, 1, 1, 2, 3};
    fx.render->bindGeometry(&g);
    ASSERT_NE(recordOf(g), nullptr);
    fx.render->beginRenderWindow(&fx.window);
    const Matrix4 world = Matrix4::identity();
    const Vector4 white(1, 1, 1, 1);
    fx.render->drawMesh(&world, &white, nullptr, nullptr, nullptr, nullptr, nullptr, &g, nullptr);
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = readBackBuffer(fx.device(), w, h);
    // Checked first because the samples below index into the vector.
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    // In a 64 pixel wide buffer the samples lie in columns 16 and 8, inside the mesh, and in
    // column 48, which the mesh does not reach and which must stay black.
    EXPECT_TRUE(rgbNear(pixels[size_t(h / 2) * w + w / 4], 0xFFFFFFFF));
    EXPECT_TRUE(rgbNear(pixels[size_t(h / 4) * w + w / 8], 0xFFFFFFFF));
    EXPECT_TRUE(rgbNear(pixels[size_t(h / 2) * w + 3 * w / 4], 0xFF000000));
    // The renderer lets go of its current geometry before that geometry's buffers are released.
    fx.render->setGeometry(nullptr);
    fx.render->unbindGeometry(&g);
    fx.close();
}

TEST_F(RenderGeometry, ChangedDynamicVerticesAreUploaded)
{
    open();
    // Positions, normals and two sets interleaved; only buffer-0-length vertices.
    cTestGeometry g;
    fillTriangle(g);
    g.kind = IGeometry::KIND_DYNAMIC;
    g.normals = {7, 7, 7, 8, 8, 8, 9, 9, 9};
    // Two of the three vertices are in use, so the upload must stop after the second.
    g.count0 = 2;
    render()->bindGeometry(&g);
    ASSERT_NE(recordOf(g), nullptr);
    // Stands in for a change to the vertices; the update has to upload them and take the flag off
    // again.
    g.setStateFlags(uint8_t(g.getStateFlags() | RESOURCE_DIRTY));
    render()->updateDynamicGeometry(&g);
    EXPECT_FALSE(g.getStateFlags() & RESOURCE_DIRTY);
    std::vector<float> expected = {0, 0, 0, 7, 7, 7, 0, 0, 1, 2, 3, 4,  //
                                   1, 0, 0, 8, 8, 8, 1, 0, 5, 6, 7, 8};
    // Three vertices of twelve floats make 36. The third was never written and keeps the zeros it
    // had after binding.
    expected.resize(36, 0.0f);
    EXPECT_EQ(contents<float>(recordOf(g)->vertexBuffer), expected);
    render()->unbindGeometry(&g);

    // Positions alone fill the whole vertex: one block.
    cTestGeometry plain;
    plain.kind = IGeometry::KIND_DYNAMIC;
    plain.vertexCount = 2;
    plain.count0 = 2;
    plain.positions = {1, 2, 3, 4, 5, 6};
    render()->bindGeometry(&plain);
    render()->updateDynamicGeometry(&plain);
    EXPECT_EQ(contents<float>(recordOf(plain)->vertexBuffer), plain.positions);
    // More vertices than the buffer was made for: only those that fit are written.
    plain.count0 = 5;
    plain.positions.resize(15, 9.0f);
    render()->updateDynamicGeometry(&plain);
    EXPECT_EQ(contents<float>(recordOf(plain)->vertexBuffer), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    render()->unbindGeometry(&plain);
}
