// Occlusion queries, scene parameters with the camera motion blur, dynamic
// textures, screenshots and frame capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/scene/history.h"
#include "fakes.h"
#include "fixture.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/os/files.h"
#include "render/rendertarget.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "testresources.h"

using namespace rendertest;

namespace {

Matrix4 fromRows(const float (&rows)[16])
{
    Matrix4 m;
    // The parameter is a reference to an array, so sizeof gives all 64 bytes; a plain pointer
    // parameter would give only the size of the pointer. The copy takes the floats row by row,
    // without transposing, so a translation sits in elements 12 to 14.
    std::memcpy(m.data(), rows, sizeof(rows));
    return m;
}

// Copies the raw bytes, so element m[r][c] is float 4 * r + c of the source. That matches fromRows
// and lets Matrix4 inputs be compared with the D3DMATRIX values the renderer returns.
D3DMATRIX asD3D(const Matrix4& m)
{
    D3DMATRIX out;
    std::memcpy(&out, m.data(), sizeof(out));
    return out;
}

::testing::AssertionResult matrixNear(const D3DMATRIX& actual, const D3DMATRIX& expected, float tolerance = 1e-4f)
{
    // Stops at the first element that is off by more than the tolerance and names it by row and
    // column: "m30" is row 3, column 0, the x part of a translation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(actual.m[r][c] - expected.m[r][c]) > tolerance)
                return ::testing::AssertionFailure() << "m" << r << c << " = " << actual.m[r][c] << ", expected "
                                                     << expected.m[r][c];
    return ::testing::AssertionSuccess();
}

D3DMATRIX identity()
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

// Multiplies for row vectors: a transforms first, then b. View times projection is therefore
// product(view, projection), and swapping the arguments gives a different matrix. The result has
// to start at zero because the inner loop adds into it.
D3DMATRIX product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

// A left-handed perspective projection, depth 1 to 100.
const Matrix4 PROJECTION = fromRows({1.3f, 0, 0, 0, 0, 1.7f, 0, 0, 0, 0, 1.0101f, 1, 0, 0, -1.0101f, 0});

class cStencilHistory : public cHistoryComponent {
public:
    uint8_t stencil = 0;
    uint8_t getStencilId() override { return stencil; }
    void getMotionMatrix(float* out, const float*, const float*, const float*) override
    {
        for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    }
    void getRecordedMatrix(float* out) override
    {
        for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    }
};

// Shared base of the two scene fixtures. A derived class only picks the back end and the size in
// SetUp; targets, shader record and clean-up are handled here for both.
class SceneBase : public ::testing::Test {
protected:
    void openOn(d3d9::eBackend backend, uint16_t w, uint16_t h)
    {
        // A failed open leaves this function at once, so nothing is registered for a renderer that
        // does not exist. TearDown still runs afterwards and therefore has to test fx.render
        // itself.
        ASSERT_TRUE(fx.open(backend, w, h));
        cRenderTarget::restartSerials();
        setKernelFactory(ClassID::RENDER_TARGET, createGenericRenderTarget);
        setKernelService(ClassID::RENDER, fx.render);
    }
    void TearDown() override
    {
        if (fx.render) {
            // Shader and target are detached before the targets are destroyed, so the renderer
            // does not keep a pointer to a dead one. All of this must come before fx.close(),
            // which ends the renderer.
            fx.render->setShader(nullptr);
            fx.render->setRenderTarget(nullptr);
            for (IRenderTarget* t : made) fx.render->destroyRenderTarget(t);
            setKernelService(ClassID::RENDER, nullptr);
        }
        fx.close();
        // The record belongs to the fixture: activateShader allocated it and no unbind frees it.
        // It goes last, when the renderer that queued into it is closed.
        freeRenderData(record);
    }
    // Remembers each target it creates, so tests never destroy one themselves. A failed creation
    // returns null and is not put on the list. The cast relies on the factory registered in
    // openOn.
    cRenderTarget* make(int32_t type, uint16_t w = 32, uint16_t h = 32)
    {
        IRenderTarget* t = fx.render->createRenderTarget(w, h, 0, 0, type);
        if (t) made.push_back(t);
        return static_cast<cRenderTarget*>(t);
    }
    // A shader record without handles: setters queue into it.
    void activateShader()
    {
        // Call this at most once in a test: the fixture holds one record pointer and TearDown
        // frees only that one. Making the shader current may queue constants already, so tests
        // drop these with a first takeQueue().
        record = allocRenderData<tShaderRenderData>();
        cWin32DX9Render::resetShaderRecord(record);
        shader.renderData = record;
        render()->setShader(&shader);
    }
    std::set<uint32_t> takeQueue()
    {
        // The queue is copied before commit, because commit empties it; the next call then shows
        // only what was queued since. A set drops order and repeats, so these tests see which
        // constants were queued, not how often.
        std::set<uint32_t> out(record->queue, record->queue + record->queueCount);
        render()->commit();
        return out;
    }
    cWin32DX9Render* render() { return fx.render; }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }

    tRenderFixture fx;
    std::vector<IRenderTarget*> made;
    cFakeShader shader;
    tShaderRenderData* record = nullptr;
};

class RenderScene : public SceneBase {
protected:
    void SetUp() override { openOn(d3d9::eBackend::Recording, 64, 64); }
};

} // namespace

// Occlusion queries

TEST_F(RenderScene, QuerySlotsAreReusedAndTheTargetKeepsItsIds)
{
    cRenderTarget* target = make(0);
    const Vector3 p(1, 2, 3);
    rec().clear();
    EXPECT_EQ(render()->addVertexToQuery(&p, target), 0);
    EXPECT_EQ(render()->addVertexToQuery(&p, target), 1);
    EXPECT_EQ(render()->addVertexToQuery(&p, target), 2);
    // Removing id 1 leaves a hole between 0 and 2. The next add fills the hole instead of opening
    // slot 3, so the query count stays 3 while the target's own list goes from 3 to 2 and back to
    // 3.
    render()->removeQueryVertex(1, target);
    EXPECT_EQ(target->getQueryIdCount(), 2);
    EXPECT_EQ(render()->addVertexToQuery(&p, target), 1);
    EXPECT_EQ(render()->getQueryCount(), 3);
    EXPECT_EQ(target->getQueryIdCount(), 3);
    // Type 9 is D3DQUERYTYPE_OCCLUSION. Three creations come from the first three points and the
    // fourth from refilling slot 1, so a reused slot gets a new device query.
    EXPECT_EQ(rec().count("CreateQuery(9)"), 4u);

    // An id the target does not hold is reported and leaves its list alone.
    cRenderTarget* other = make(0);
    LogScope log;
    render()->removeQueryVertex(2, other);
    EXPECT_TRUE(log->contains("i < rt->nQueryID"));
    EXPECT_EQ(target->getQueryIdCount(), 3);
}

TEST_F(RenderScene, QueryIdsOutsideTheSlotsAreRefused)
{
    const Vector3 p(0, 0, 0);
    // With a single point, 0 is the only valid id, which makes 1 the first one out of range. The
    // four refused calls below use 1, NO_QUERY, 200 and 250 and log one message each.
    ASSERT_EQ(render()->addVertexToQuery(&p, nullptr), 0);
    LogScope log;
    EXPECT_FALSE(render()->vertexIsVisible(1));
    EXPECT_FALSE(render()->vertexIsVisible(IRender::NO_QUERY));
    render()->refreshQueryVertex(200, &p);
    render()->removeQueryVertex(250, nullptr);
    EXPECT_EQ(log->count("queryID < nQuery"), 4u);
    rec().clear();
    // No query is active here, so drawing the point is refused with a message of its own and
    // nothing reaches the device.
    render()->doRenderQuery();
    EXPECT_TRUE(log->contains("activeQueryID < nQuery"));
    EXPECT_EQ(rec().count("DrawPrimitive("), 0u);
}

TEST_F(RenderScene, TheHundredAndFirstPointIsRefused)
{
    const Vector3 p(0, 0, 0);
    // Fills all slots, ids 0 to 99 in order. The next add must return NO_QUERY and leave the count
    // at 100; freeing slot 42 makes room for exactly that id again.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(render()->addVertexToQuery(&p, nullptr), i);
    LogScope log;
    EXPECT_EQ(render()->addVertexToQuery(&p, nullptr), IRender::NO_QUERY);
    EXPECT_TRUE(log->contains("nQuery < MAX_QUERY"));
    EXPECT_EQ(render()->getQueryCount(), 100);
    // A freed slot is handed out again.
    render()->removeQueryVertex(42, nullptr);
    EXPECT_EQ(render()->addVertexToQuery(&p, nullptr), 42);
}

TEST_F(RenderScene, PresentCollectsEveryCountAndAPointNeverDrawnAnswersAtOnce)
{
    const Vector3 p(0, 0, 0);
    const uint8_t drawn = render()->addVertexToQuery(&p, nullptr);
    const uint8_t idle = render()->addVertexToQuery(&p, nullptr);
    rec().queryPixels = 7;
    rec().clear();
    render()->drawQuery(drawn);
    // Selecting NO_QUERY ends the query that drawQuery began. Without it the closing Issue(1)
    // expected below would be missing.
    render()->setQuery(IRender::NO_QUERY);
    // One point inside the query, by its index in the shared buffer.
    std::vector<std::string> calls;
    // Lines starting with "gpu " are left out because they could stand between the device calls,
    // and the checks below read the calls directly after the begin by position.
    for (const std::string& call : rec().calls)
        if (call.rfind("gpu ", 0) != 0) calls.push_back(call);
    const auto begin = std::find(calls.begin(), calls.end(), "Issue(2)");
    // Issue(2) begins the query and Issue(1) ends it. The distance check also covers a missing
    // begin, where find returns the end and the distance is 0, so begin[1] and begin[2] are read
    // only if they exist.
    ASSERT_GE(std::distance(begin, calls.end()), 3);
    EXPECT_EQ(begin[1], "DrawPrimitive(1, 0, 1)");
    EXPECT_EQ(begin[2], "Issue(1)");

    // The driver is asked again while it answers that the count is not in.
    rec().answer("GetData", S_FALSE, 2);
    rec().clear();
    render()->present();
    EXPECT_EQ(rec().count("GetData(4, 1)"), 4u);
    EXPECT_TRUE(render()->vertexIsVisible(drawn));
    EXPECT_FALSE(render()->vertexIsVisible(idle));

    // A removed point counts nothing and is not asked for.
    render()->removeQueryVertex(drawn, nullptr);
    EXPECT_FALSE(render()->vertexIsVisible(drawn));
    rec().clear();
    render()->present();
    // Only the idle point still has a query, so one call is left of the two points.
    EXPECT_EQ(rec().count("GetData("), 1u);
}

TEST_F(RenderScene, QueryIdsSurviveADeviceReset)
{
    const Vector3 a(1, 0, 0), b(2, 0, 0);
    const uint8_t first = render()->addVertexToQuery(&a, nullptr);
    const uint8_t second = render()->addVertexToQuery(&b, nullptr);
    // Slot 0 is freed before the reset, so only slot 1 has to come back. The point keeps both its
    // id and its place in the shared buffer: the draw after the reset starts at vertex 1.
    render()->removeQueryVertex(first, nullptr);
    rec().queryPixels = 3;
    rec().clear();
    render()->reset();
    // Only the slot still in use gets a query again.
    EXPECT_EQ(rec().count("CreateQuery(9)"), 1u);
    render()->drawQuery(second);
    render()->setQuery(IRender::NO_QUERY);
    EXPECT_TRUE(rec().contains("DrawPrimitive(1, 1, 1)"));
    render()->present();
    EXPECT_TRUE(render()->vertexIsVisible(second));
}

namespace {

// Uses the OpenGL back end because visibility here depends on a real depth test; the recording one
// is only given a pixel count through queryPixels.
class RenderSceneGl : public SceneBase {
protected:
    void SetUp() override { openOn(d3d9::eBackend::OpenGL, 32, 32); }
};

} // namespace

TEST_F(RenderSceneGl, APointBehindTheDepthAnswersNotVisible)
{
    // With three identity matrices the point's coordinates are already clip coordinates, so (0, 0,
    // 0.5) lies in the middle of the view at depth 0.5 and can be compared directly with the clear
    // values.
    const Matrix4 unit = Matrix4::identity();
    render()->setWorldMatrix(&unit);
    render()->setViewMatrix(&unit);
    render()->setProjectionMatrix(&unit);
    const Vector3 centre(0.0f, 0.0f, 0.5f);
    const uint8_t id = render()->addVertexToQuery(&centre, nullptr);

    // In view: nothing nearer is in the depth buffer.
    fx.device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    render()->drawQuery(id);
    render()->setQuery(IRender::NO_QUERY);
    // The count is collected in present(), so vertexIsVisible gives the answer for the latest draw
    // only after it. The steps clear, draw, end, present and ask repeat in this order for each
    // case.
    render()->present();
    EXPECT_TRUE(render()->vertexIsVisible(id));

    // A wall nearer than the point everywhere.
    fx.device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.1f, 0);
    render()->drawQuery(id);
    render()->setQuery(IRender::NO_QUERY);
    render()->present();
    EXPECT_FALSE(render()->vertexIsVisible(id));

    // Moved in front of the wall.
    const Vector3 near(0.0f, 0.0f, 0.05f);
    // Only the position changes, the id stays. Against a wall at 0.1 the point at 0.5 failed; at
    // 0.05 it is nearer and passes.
    render()->refreshQueryVertex(id, &near);
    fx.device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.1f, 0);
    render()->drawQuery(id);
    render()->setQuery(IRender::NO_QUERY);
    render()->present();
    EXPECT_TRUE(render()->vertexIsVisible(id));
}

// Scene parameters and camera motion blur

TEST_F(RenderScene, ShadowHardnessKeepsTheValueGivenAsTheLargestFloat)
{
    // FLT_MAX stands for "leave this one as it is". The first call changes only the fade factor,
    // so the hardness still shows its starting value 0.5; the second changes only the hardness and
    // the 7 remains.
    render()->setShadowHardness(FLT_MAX, 7.0f);
    EXPECT_FLOAT_EQ(render()->getShadowHardnessValue(), 0.5f);
    EXPECT_FLOAT_EQ(render()->getShadowFadeFactor(), 7.0f);
    render()->setShadowHardness(0.3f, FLT_MAX);
    EXPECT_FLOAT_EQ(render()->getShadowHardnessValue(), 0.3f);
    EXPECT_FLOAT_EQ(render()->getShadowFadeFactor(), 7.0f);
}

TEST_F(RenderScene, MotionBlurFollowsTheTargetKind)
{
    struct tCase {
        const char* name;
        int32_t type;
        int32_t subType; // -1: no sub target
        bool blurs;
    };
    // A plain target type decides by itself, but type 12 takes the answer from its sub target: the
    // same type blurs over 11 and does not over 0.
    const tCase cases[] = {
        {"main scene", 3, -1, true},
        {"motion-blur scene", 11, -1, true},
        {"plain", 0, -1, false},
        {"multi-target over a motion-blur scene", 12, 11, true},
        {"multi-target over plain targets", 12, 0, false},
    };
    render()->setProjectionMatrix(&PROJECTION);
    float shift = 0.0f;
    for (const tCase& c : cases) {
        cRenderTarget* target = make(c.type);
        if (c.subType >= 0) target->addSubRenderTarget(make(c.subType));
        render()->setRenderTarget(target);
        render()->setProjectionMatrix(&PROJECTION);
        const D3DMATRIX before = render()->getPreviousView();
        // Every case gets a view that no earlier case used, so a changed previous view cannot be
        // hidden by two equal matrices.
        shift += 1.0f;
        const Matrix4 v = Matrix4::translation(Vector3(shift, 0, 0));
        render()->setViewMatrix(&v);
        // Setting the view twice moves it into the previous view as well. One call is not enough:
        // in the second case it would only store the first case's view, which is already the
        // previous one, and the target would look as if it did not blur.
        render()->setViewMatrix(&v);
        EXPECT_EQ(std::memcmp(&render()->getView(), v.data(), sizeof(D3DMATRIX)), 0) << c.name;
        const bool moved = std::memcmp(&before, &render()->getPreviousView(), sizeof(D3DMATRIX)) != 0;
        EXPECT_EQ(moved, c.blurs) << c.name;
    }
}

TEST_F(RenderScene, SameViewTwiceGivesTheIdentityCameraBlur)
{
    cRenderTarget* target = make(3);
    render()->setRenderTarget(target);
    render()->setProjectionMatrix(&PROJECTION);
    activateShader();
    takeQueue();
    const Matrix4 first = Matrix4::translation(Vector3(0, 0, -5));
    const Matrix4 second = Matrix4::translation(Vector3(0.5f, 0, -5));
    render()->setViewMatrix(&first);
    EXPECT_EQ(takeQueue().count(48), 1u);
    render()->setViewMatrix(&second);
    // The previous frame's view and the clip-space step between the two.
    EXPECT_TRUE(matrixNear(render()->getPreviousView(), asD3D(first)));
    const D3DMATRIX p = asD3D(PROJECTION);
    // Row-vector order: view first, then projection. Matrix 0 is checked against last frame's
    // product, matrix 1 against this frame's, and matrix 2 must be the inverse of matrix 1, since
    // their product is the identity.
    const D3DMATRIX previous = product(asD3D(first), p), current = product(asD3D(second), p);
    EXPECT_TRUE(matrixNear(render()->getCameraMotionBlurMatrix(0), previous));
    EXPECT_TRUE(matrixNear(render()->getCameraMotionBlurMatrix(1), current));
    EXPECT_TRUE(matrixNear(product(render()->getCameraMotionBlurMatrix(2), current), identity()));
    // The blur matrix takes a clip position of this frame to the one of the last frame: current *
    // blur = previous, so blur is the inverse of current times previous.
    EXPECT_TRUE(matrixNear(product(current, render()->getMotionBlurMatrix(0)), previous));
    const std::set<uint32_t> changed = takeQueue();
    EXPECT_EQ(changed.count(0), 1u);
    EXPECT_EQ(changed.count(4), 1u);
    EXPECT_EQ(changed.count(48), 1u);

    // Unchanged: only the blur moves on, to a standstill.
    render()->setViewMatrix(&second);
    EXPECT_TRUE(matrixNear(render()->getPreviousView(), asD3D(second)));
    EXPECT_TRUE(matrixNear(render()->getMotionBlurMatrix(0), identity()));
    const std::set<uint32_t> same = takeQueue();
    EXPECT_EQ(same.count(0), 0u);
    EXPECT_EQ(same.count(48), 1u);
}

TEST_F(RenderScene, FrozenMotionBlurKeepsItsMatricesWhileTheViewMoves)
{
    render()->setRenderTarget(make(11));
    render()->setProjectionMatrix(&PROJECTION);
    const Matrix4 a = Matrix4::translation(Vector3(0, 0, -5));
    const Matrix4 b = Matrix4::translation(Vector3(1, 0, -5));
    const Matrix4 c = Matrix4::translation(Vector3(2, 0, -5));
    render()->setViewMatrix(&a);
    // The second view makes a the previous view and leaves a blur that is not the identity, so the
    // later comparison would notice a change. The shader is activated only afterwards, so the
    // queue holds nothing from these calls.
    render()->setViewMatrix(&b);
    const D3DMATRIX previous = render()->getPreviousView();
    const D3DXMATRIX blur = render()->getMotionBlurMatrix(0);
    activateShader();
    takeQueue();
    render()->setMotionBlurFrozen(true);
    // Freezing stops only the blur side. The view itself is stored and constant 0 is queued, while
    // the previous view, the blur matrix and constant 48 stay as they were.
    render()->setViewMatrix(&c);
    EXPECT_TRUE(matrixNear(render()->getView(), asD3D(c)));
    EXPECT_TRUE(matrixNear(render()->getPreviousView(), previous));
    EXPECT_TRUE(matrixNear(render()->getMotionBlurMatrix(0), blur));
    const std::set<uint32_t> queued = takeQueue();
    EXPECT_EQ(queued.count(0), 1u);
    EXPECT_EQ(queued.count(48), 0u);
    render()->setMotionBlurFrozen(false);
}

TEST_F(RenderScene, ProjectionAndShadowMatricesQueueOnlyOnChange)
{
    activateShader();
    render()->setProjectionMatrix(&PROJECTION);
    EXPECT_EQ(takeQueue().count(49), 1u);
    render()->setProjectionMatrix(&PROJECTION);
    EXPECT_EQ(takeQueue().count(49), 0u);

    const Matrix4 shadow = Matrix4::translation(Vector3(0, 3, 0));
    render()->setShadowMatrix(&shadow, 2);
    // Compares the whole set, so an extra constant fails as well as a missing one. The same matrix
    // given again must queue nothing, and the call with index 4 queues nothing either and leaves
    // matrix 2 as it was.
    EXPECT_EQ(takeQueue(), (std::set<uint32_t>{43, 77, 98}));
    render()->setShadowMatrix(&shadow, 2);
    EXPECT_TRUE(takeQueue().empty());
    render()->setShadowMatrix(&shadow, 4);
    EXPECT_TRUE(takeQueue().empty());
    EXPECT_TRUE(matrixNear(render()->getShadowMatrix(2), asD3D(shadow)));
}

TEST_F(RenderScene, DisplayReturnsTheMotionBlurMatrixCountToOne)
{
    cRenderTarget* target = make(0);
    render()->setRenderTarget(target);
    activateShader();
    cStencilHistory history;
    // Stencil id 5 needs six matrices, 0 to 5. Taking the history away again does not lower the
    // count; only displaying the target brings it back to 1.
    history.stencil = 5;
    render()->setHistoryComponent(&history);
    render()->setHistoryComponent(nullptr);
    ASSERT_EQ(render()->getMotionBlurMatricesInUse(), 6u);
    render()->setShader(nullptr);
    LogScope log;
    render()->beginRenderWindow(&fx.window);
    render()->displayRenderTarget(target);
    EXPECT_EQ(render()->getMotionBlurMatricesInUse(), 1u);
    // Printed only when the count is a new largest.
    EXPECT_EQ(log->contains("maxNMotionBlurMatrices: 6"), log->count("maxNMotionBlurMatrices") == 1u);
}

// Dynamic textures

TEST_F(RenderScene, ChangedPixelsOfA24BitTextureAreUploadedWhenTheChannelTakesIt)
{
    std::unique_ptr<cTestTexture> texture(cTestTexture::flat(ITexture::RGB, 100, 50, 3));
    render()->bindTexture(texture.get());
    auto* data = static_cast<cWin32DX9TextureRenderData*>(texture->getRenderData());
    ASSERT_TRUE(data && data->texture);
    // Texel (x, y): blue x, green y, red 7.
    std::vector<uint8_t>& pixels = texture->levels[0][0];
    for (uint32_t y = 0; y < 50; ++y)
        for (uint32_t x = 0; x < 100; ++x) {
            uint8_t* t = &pixels[(size_t(y) * 100 + x) * 3];
            t[0] = uint8_t(x);
            t[1] = uint8_t(y);
            t[2] = 7;
        }
    // The pixels were changed only in main memory. The dirty flag is what makes setChannelTexture
    // upload them, and the upload clears it.
    texture->setStateFlags(uint8_t(texture->getStateFlags() | RESOURCE_DIRTY));
    rec().clear();
    render()->setChannelTexture(0, texture.get());
    // The 3-byte texels are widened to 32 bits in a system-memory surface (pool 2) of the same
    // size, which UpdateSurface then copies to the device texture.
    EXPECT_TRUE(rec().contains("CreateOffscreenPlainSurface(100, 50, A8R8G8B8, 2)"));
    EXPECT_EQ(rec().count("UpdateSurface("), 1u);
    EXPECT_EQ(texture->getStateFlags() & RESOURCE_DIRTY, 0);

    auto* deviceTexture = static_cast<IDirect3DTexture9*>(data->texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(deviceTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto texel = [&](int x, int y) {
        uint32_t v;
        // Rows are found by the locked pitch, which may be larger than 100 * 4 bytes. The top byte
        // is masked off because the source has no alpha.
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4, 4);
        return v & 0x00FFFFFFu;
    };
    EXPECT_EQ(texel(0, 0), 0x070000u);
    // x = 99 is 0x63 in blue. In the next check y = 49 gives green 0x31 and x = 3 gives blue 3,
    // with red 7 throughout.
    EXPECT_EQ(texel(99, 0), 0x070063u);
    EXPECT_EQ(texel(3, 49), 0x073103u);
    deviceTexture->UnlockRect(0);

    // Clean pixels are not uploaded again.
    render()->setChannelTexture(0, nullptr);
    rec().clear();
    render()->setChannelTexture(0, texture.get());
    EXPECT_EQ(rec().count("UpdateSurface("), 0u);
    render()->setChannelTexture(0, nullptr);
    // The texture is local and dies with the test, before TearDown closes the renderer, so it is
    // unbound while both still exist.
    render()->unbindTexture(texture.get());
}

TEST_F(RenderScene, DynamicTextureFormatsWithoutAnUploadOnlyClearTheChange)
{
    struct tCase {
        uint32_t format;
        const char* logged; // null: nothing
    };
    const tCase cases[] = {
        {ITexture::DXT1, "Not supported texture format in updateDynamicTexture()"},
        {ITexture::DXT5, "Not supported texture format in updateDynamicTexture()"},
        {ITexture::DXT1_CUBE, "Not supported texture format in updateDynamicTexture()"},
        {ITexture::VOLUME_RGB, "Not supported texture format in updateDynamicTexture()"},
        {ITexture::UNDEFINED, "ASSERT FAILED"},
        {5, "ASSERT FAILED"},
        {ITexture::RENDER_TARGET, "ASSERT FAILED"},
        {ITexture::SWIZZLED, "ASSERT FAILED"},
        {14, nullptr},
        // Bound without a device texture of its own: nothing to update.
        {ITexture::RGBA, nullptr},
    };
    for (const tCase& c : cases) {
        std::unique_ptr<cTestTexture> texture(cTestTexture::flat(c.format, 4, 4, 4));
        // The texture is never bound, so it has no device texture. Whatever the format, the dirty
        // flag must be gone afterwards and the loaded flag kept, so a texture that cannot be
        // updated is not tried and logged again on each use.
        texture->setStateFlags(RESOURCE_LOADED | RESOURCE_DIRTY);
        rec().clear();
        LogScope log;
        render()->updateDynamicTexture(texture.get());
        if (c.logged)
            EXPECT_TRUE(log->contains(c.logged)) << c.format;
        else
            EXPECT_EQ(log->all(), "") << c.format;
        EXPECT_EQ(rec().count("UpdateSurface("), 0u) << c.format;
        EXPECT_EQ(texture->getStateFlags(), RESOURCE_LOADED) << c.format;
    }
}

TEST_F(RenderScene, ATextureWithTooFewBytesIsNotUploaded)
{
    std::unique_ptr<cTestTexture> texture(cTestTexture::flat(ITexture::RGBA, 8, 8, 4));
    render()->bindTexture(texture.get());
    // One byte short of the 256 an 8 x 8 image of 4-byte texels needs. Binding came first, so a
    // device texture exists and it is the length check that stops the upload.
    texture->dataSize = 8 * 8 * 4 - 1;
    texture->setStateFlags(uint8_t(texture->getStateFlags() | RESOURCE_DIRTY));
    LogScope log;
    rec().clear();
    render()->updateDynamicTexture(texture.get());
    EXPECT_TRUE(log->contains("Texture data too short"));
    EXPECT_EQ(rec().count("UpdateSurface("), 0u);
    EXPECT_EQ(texture->getStateFlags() & RESOURCE_DIRTY, 0);
    render()->unbindTexture(texture.get());
}

// Screenshots and frame capture

namespace {

// Runs the test inside a fresh working directory.
class cWorkingFolder {
public:
    cWorkingFolder() : before(platform::currentDirectory()) { EXPECT_EQ(::chdir(folder.path().c_str()), 0); }
    // Goes back before the members are destroyed, so the temporary folder is no longer the working
    // directory when it is removed.
    ~cWorkingFolder() { EXPECT_EQ(::chdir(before.c_str()), 0); }
    std::string file(const std::string& name) const { return folder.file(name); }

private:
    cTempFolder folder;
    std::string before;
};

// The capture numbers present in the folder "frames", in order.
std::vector<int> capturedNumbers(const cWorkingFolder& work)
{
    std::vector<int> out;
    // Tries the numbers in rising order, so the result is sorted; number 7 is looked up as
    // frames/shot00007.bmp. Captures numbered 1000 or above would not be seen.
    for (int n = 0; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "frames/shot%05d.bmp", n);
        if (platform::fileExists(work.file(name).c_str())) out.push_back(n);
    }
    return out;
}

} // namespace

TEST_F(RenderScene, ScreenshotNamesAndFrameCaptureNumbering)
{
    cWorkingFolder work;
    // A null name falls back to "screenshot"; the extension is added in both cases.
    render()->takeScreenshot(nullptr);
    render()->takeScreenshot("a");
    EXPECT_TRUE(platform::fileExists(work.file("screenshot.bmp").c_str()));
    EXPECT_TRUE(platform::fileExists(work.file("a.bmp").c_str()));

    render()->setFrameCapture(true);
    EXPECT_TRUE(platform::fileExists(work.file("frames").c_str()));
    for (int i = 0; i < 3; ++i) render()->present();
    std::vector<int> shots = capturedNumbers(work);
    // The first number is not assumed, since the tests only rely on the steps from it: three
    // presents give n, n + 1 and n + 2. The size check comes first because the lines below index
    // the list.
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1], shots[0] + 1);
    EXPECT_EQ(shots[2], shots[0] + 2);

    // Off, nothing is saved; on again, the numbers go on.
    render()->setFrameCapture(false);
    render()->present();
    EXPECT_EQ(capturedNumbers(work).size(), 3u);
    render()->setFrameCapture(true);
    render()->present();
    shots = capturedNumbers(work);
    ASSERT_EQ(shots.size(), 4u);
    // Expects n + 3, so the present made while capture was off used up no number and switching it
    // on again did not restart the count.
    EXPECT_EQ(shots[3], shots[0] + 3);
    render()->setFrameCapture(false);
}
