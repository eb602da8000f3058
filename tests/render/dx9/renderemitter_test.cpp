// The emitter draws on the recording back end: the vertices they build in
// the current geometry's vertex buffer and the draw calls they issue.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fakes.h"
#include "fixture.h"
#include "support/logcapture.h"
#include "testgeometry.h"

using namespace rendertest;

namespace {

constexpr float START = 1e9f, END = 2e9f;

struct tVertex {
    float position[3], centre[3], uv[2], colour[4];
};
static_assert(sizeof(tVertex) == 48);

class RenderEmitter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64)); }
    void TearDown() override
    {
        fx.render->setGeometry(nullptr);
        fx.render->unbindGeometry(&g);
        fx.close();
    }

    // An emitter geometry of `vertices` 48-byte vertices: position, normal
    // (the particle centre), set 0 of 2 floats and set 1 of 4. Points are
    // read four floats each; set 2 carries sizes or widths and is not part of
    // the vertex.
    void makeEmitter(uint32_t vertices, uint32_t count0)
    {
        g.kind = IGeometry::KIND_DYNAMIC;
        g.vertexCount = vertices;
        g.count0 = count0;
        g.positions.assign(size_t(vertices) * 4, 0.0f);
        g.normals.assign(size_t(vertices) * 3, 0.0f);
        g.setFloats = {2, 4, 0};
        g.sets = {std::vector<float>(size_t(vertices) * 8, 0.0f), std::vector<float>(size_t(vertices) * 4, 0.0f),
                  std::vector<float>(size_t(vertices) * 4, 0.0f)};
    }
    void setPoint(uint32_t i, float x, float y, float z)
    {
        g.positions[i * 4] = x;
        g.positions[i * 4 + 1] = y;
        g.positions[i * 4 + 2] = z;
        g.positions[i * 4 + 3] = 1.0f;
    }
    void bindAndSet()
    {
        fx.render->bindGeometry(&g);
        ASSERT_NE(g.getRenderData(), nullptr);
        fx.render->setGeometry(&g);
        d3d9::recorder().clear();
    }
    std::vector<tVertex> vertices()
    {
        std::vector<tVertex> out(g.vertexCount);
        auto* data = static_cast<tGeometryRenderData*>(g.getRenderData());
        void* locked = nullptr;
        if (!data || FAILED(data->vertexBuffer->Lock(0, 0, &locked, 0))) return {};
        std::memcpy(out.data(), locked, out.size() * sizeof(tVertex));
        data->vertexBuffer->Unlock();
        return out;
    }
    std::vector<std::string> draws() { return d3d9::recorder().matching("DrawPrimitive("); }

    tRenderFixture fx;
    cTestGeometry g;
};

void expectPosition(const tVertex& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.position[0], x, 1e-5f) << what;
    EXPECT_NEAR(v.position[1], y, 1e-5f) << what;
    EXPECT_NEAR(v.position[2], z, 1e-5f) << what;
}

} // namespace

TEST_F(RenderEmitter, PolygonRunDrawsTheSegmentsBetweenItsMarkers)
{
    // Ring of 4 segments: start marker, point, point, end marker.
    makeEmitter(24, 0);
    setPoint(0, START, 0, 0);
    setPoint(1, 0, 0, 0);
    setPoint(2, 1, 0, 0);
    setPoint(3, END, 0, 0);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(colour, colour + 4, g.sets[1].begin() + 8);
    bindAndSet();
    fx.render->renderMeshPolygonEmitter();
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawPrimitive(4, 12, 2)"});

    // Segment 2 joins point 1 and point 2 with a ribbon 0.4 wide.
    std::vector<tVertex> v = vertices();
    ASSERT_EQ(v.size(), 24u);
    expectPosition(v[12], 0, 0, 0.2f, "previous right");
    expectPosition(v[13], 1, 0, 0.2f, "right");
    expectPosition(v[14], 0, 0, -0.2f, "previous left");
    expectPosition(v[15], 1, 0, -0.2f, "left");
    expectPosition(v[16], 0, 0, -0.2f, "previous left again");
    expectPosition(v[17], 1, 0, 0.2f, "right again");
    const float uvs[6][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[12 + k].uv[0], uvs[k][0]) << k;
        EXPECT_EQ(v[12 + k].uv[1], uvs[k][1]) << k;
        for (int c = 0; c < 4; ++c) EXPECT_EQ(v[12 + k].colour[c], colour[c]) << k;
    }
}

TEST_F(RenderEmitter, PolygonRunAcrossTheRingEndDrawsInTwoCalls)
{
    // Six segments: points at 0, end marker at 1, start marker at 3, points at 4 and 5.
    makeEmitter(36, 0);
    setPoint(0, 3, 0, 0);
    setPoint(1, END, 0, 0);
    setPoint(2, 0, 0, 0);
    setPoint(3, START, 0, 0);
    setPoint(4, 1, 0, 0);
    setPoint(5, 2, 0, 0);
    bindAndSet();
    fx.render->renderMeshPolygonEmitter();
    EXPECT_EQ(draws(), (std::vector<std::string>{"DrawPrimitive(4, 30, 2)", "DrawPrimitive(4, 0, 2)"}));
}

// Only the span the runs write reaches the device; a run across the ring's
// end uploads the whole ring, and a ring without runs nothing.
TEST_F(RenderEmitter, PolygonUploadsOnlyTheSpanItsRunsWrite)
{
    struct tCase {
        std::vector<uint32_t> starts, ends;
        std::vector<std::string> uploads;
        const char* what;
    } cases[] = {
        {{2}, {6}, {"gpu BUFFER 864 864"}, "one run: segments 3 to 5"},
        {{1, 8}, {4, 11}, {"gpu BUFFER 576 2592"}, "two runs: segments 2 to 10"},
        {{12}, {3}, {"gpu BUFFER 0 4608"}, "across the end: the whole ring"},
        {{}, {5}, {}, "no run"},
    };
    for (const tCase& c : cases) {
        makeEmitter(96, 0);
        for (uint32_t s = 0; s < 16; ++s) setPoint(s, float(s), 0, 0);
        for (uint32_t s : c.starts) setPoint(s, START, 0, 0);
        for (uint32_t s : c.ends) setPoint(s, END, 0, 0);
        bindAndSet();
        fx.render->renderMeshPolygonEmitter();
        EXPECT_EQ(d3d9::recorder().matching("gpu BUFFER"), c.uploads) << c.what;
        fx.render->setGeometry(nullptr);
        fx.render->unbindGeometry(&g);
    }
}

TEST_F(RenderEmitter, PolygonWithUnbalancedMarkersIsSkipped)
{
    // Two starts, no end: coming round again the first start closes one run only.
    makeEmitter(36, 0);
    for (uint32_t s = 0; s < 6; ++s) setPoint(s, float(s), 0, 0);
    setPoint(0, START, 0, 0);
    setPoint(3, START, 0, 0);
    bindAndSet();
    LogScope log;
    fx.render->renderMeshPolygonEmitter();
    EXPECT_TRUE(log->contains("nStartIndex is not equal to nEndIndex! Skipping render polygonEmitter for this frame!"));
    EXPECT_TRUE(draws().empty());
}

TEST_F(RenderEmitter, ParticlesAreWrittenFarthestFirst)
{
    makeEmitter(18, 3);
    const float distances[3] = {5, 9, 2};
    for (uint32_t p = 0; p < 3; ++p) {
        setPoint(p, 0, 0, distances[p]);
        g.sets[2][p * 4 + 0] = 1.0f; // angle 1.0: no rotation
        g.sets[2][p * 4 + 1] = 2.0f; // width
        g.sets[2][p * 4 + 2] = 4.0f; // height
        for (int k = 0; k < 8; ++k) g.sets[0][p * 8 + k] = float(10 * p + k);
    }
    bindAndSet();
    fx.render->renderMeshParticle();
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawPrimitive(4, 0, 6)"});
    std::vector<tVertex> v = vertices();
    const float order[3] = {9, 5, 2};
    for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(v[6 * n + k].centre[2], order[n]) << n << " " << k;
    // Particle 1 (distance 9) first: corner 0 at (+hw, +hh) with pair 0, corner 3 at (-hw, -hh) with pair 3.
    expectPosition(v[0], 1, 2, 9, "corner 0");
    expectPosition(v[3], -1, -2, 9, "corner 3");
    EXPECT_EQ(v[0].uv[0], 10.0f);
    EXPECT_EQ(v[3].uv[0], 16.0f);
    EXPECT_EQ(v[3].uv[1], 17.0f);
}

TEST_F(RenderEmitter, ParticleRotation)
{
    makeEmitter(6, 1);
    setPoint(0, 0, 0, 3);
    const float angle = 0.5f;
    g.sets[2][0] = angle;
    g.sets[2][1] = 2.0f;
    g.sets[2][2] = 2.0f;
    bindAndSet();
    fx.render->renderMeshParticle();
    std::vector<tVertex> v = vertices();
    // Corner 0 (1, 1) turned to (cos a + sin a, cos a - sin a).
    expectPosition(v[0], std::cos(angle) + std::sin(angle), std::cos(angle) - std::sin(angle), 3, "turned");
}

TEST_F(RenderEmitter, SparkChainsDrawQuadsAlongTheirPoints)
{
    makeEmitter(120, 20);
    // Chain 0 stalls at once: its second point equals its first.
    for (uint32_t j = 0; j < 10; ++j) setPoint(j, 0, 0, 5);
    // Chain 1 runs along x, five units in front of the camera.
    for (uint32_t j = 10; j < 20; ++j) {
        setPoint(j, float(j - 10), 0, 5);
        g.sets[2][j] = 0.5f;
    }
    bindAndSet();
    fx.render->renderMeshSparkEmitter();
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawPrimitive(4, 0, 18)"});
    std::vector<tVertex> v = vertices();
    // The first quad of chain 1 joins points 10 and 11; its start has no side yet.
    expectPosition(v[1], 0, 0, 5, "start of the chain");
    EXPECT_NEAR(v[0].position[0], 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[0].position[1] - 0.0f) + std::fabs(v[0].position[2] - 5.0f), 0.5f, 1e-4f);
}

TEST_F(RenderEmitter, VerticesTooSmallForAnEmitterDrawNothing)
{
    g.kind = IGeometry::KIND_DYNAMIC;
    g.vertexCount = 6;
    g.count0 = 1;
    g.positions.assign(24, 0.0f);
    g.setFloats = {2, 4, 4};
    g.sets = {std::vector<float>(48, 0.0f), std::vector<float>(24, 0.0f), std::vector<float>(24, 1.0f)};
    // Position, set 0 and set 1 only: 36-byte vertices.
    g.setFloats = {2, 4};
    bindAndSet();
    LogScope log;
    fx.render->renderMeshParticle();
    EXPECT_TRUE(log->contains("Emitter vertices need 48 bytes, the geometry has 36"));
    EXPECT_TRUE(draws().empty());
}

namespace {

class cModeMaterial : public cFakeMaterial {
public:
    uint32_t mode = 0;
    uint32_t getRenderState() override { return mode; }
};

} // namespace

TEST_F(RenderEmitter, DrawMeshPicksTheEmitterDrawByBlendMode)
{
    makeEmitter(12, 2);
    setPoint(0, 0, 0, 4);
    setPoint(1, 0, 0, 8);
    g.sets[2][1] = g.sets[2][2] = g.sets[2][5] = g.sets[2][6] = 1.0f;
    fx.render->bindGeometry(&g);
    cModeMaterial particle;
    particle.mode = 17;
    const Matrix4 world = Matrix4::identity();
    const Vector4 white(1, 1, 1, 1);
    d3d9::recorder().clear();
    fx.render->drawMesh(&world, &white, nullptr, nullptr, nullptr, nullptr, nullptr, &g, &particle);
    EXPECT_EQ(draws(), std::vector<std::string>{"DrawPrimitive(4, 0, 4)"});
    // Farthest first.
    EXPECT_EQ(vertices()[0].centre[2], 8.0f);
}
