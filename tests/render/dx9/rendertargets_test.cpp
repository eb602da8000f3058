// Render-target device resources: what the renderer creates, switches and
// clears for each kind of target, on the recording back end and under GL.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/rendertarget.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

using namespace rendertest;

namespace {

// Finds the first recorded call at or after from that starts with prefix, or gives -1. A from of
// -1 becomes a huge size_t, so the loop never runs and the result is -1 again: in a chain of
// searches one missing call makes the later ones fail too.
long indexOf(const std::string& prefix, long from = 0)
{
    const auto& calls = d3d9::recorder().calls;
    for (size_t i = size_t(from); i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return long(i);
    return -1;
}

// Builds the whole recorded text of a one-level texture, with the usage in decimal. With
// D3DUSAGE_RENDERTARGET being 1, texture(16, 16, "R16F") gives "CreateTexture(16, 16, 1, 1, R16F,
// 0)".
std::string texture(uint32_t w, uint32_t h, const char* format, uint32_t usage = D3DUSAGE_RENDERTARGET)
{
    return "CreateTexture(" + std::to_string(w) + ", " + std::to_string(h) + ", 1, " + std::to_string(usage) + ", " +
           format + ", 0)";
}

// Builds the recorded text of a full clear to depth 1 and stencil 0. Colour and depth flags are 1
// and 2, so both with 0xFF102030 give "Clear(0, 3, 0xFF102030, 1.000000, 0)".
std::string clear(uint32_t flags, uint32_t colour)
{
    char text[64];
    std::snprintf(text, sizeof(text), "Clear(0, %u, 0x%08X, 1.000000, 0)", flags, colour);
    return text;
}

// Shared by the fixtures below. It has no SetUp of its own: each derived fixture calls openOn with
// its back end and window size, while the clean-up is the same for all of them.
class TargetsBase : public ::testing::Test {
protected:
    void openOn(d3d9::eBackend backend, uint16_t w, uint16_t h)
    {
        ASSERT_TRUE(fx.open(backend, w, h));
        // The serials outlast a single test, and some tests compare ids with fixed numbers, so the
        // count starts afresh here.
        cRenderTarget::restartSerials();
        setKernelFactory(ClassID::RENDER_TARGET, createGenericRenderTarget);
        setKernelService(ClassID::RENDER, fx.render);
    }
    void TearDown() override
    {
        if (fx.render) {
            // Destroys whatever is still listed. A test that destroys a listed target itself has
            // to empty made first, or the target would be destroyed twice.
            for (IRenderTarget* t : made) fx.render->destroyRenderTarget(t);
            setKernelService(ClassID::RENDER, nullptr);
        }
        fx.close();
    }
    // Takes the type before the position, unlike createRenderTarget, so that most tests can leave
    // the position at 0, 0.
    cRenderTarget* make(uint16_t w, uint16_t h, int32_t type, int32_t x = 0, int32_t y = 0)
    {
        IRenderTarget* t = fx.render->createRenderTarget(w, h, x, y, type);
        if (t) made.push_back(t);
        return static_cast<cRenderTarget*>(t);
    }
    cWin32DX9Render* render() { return fx.render; }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }

    tRenderFixture fx;
    std::vector<IRenderTarget*> made;
};

class RenderTargets : public TargetsBase {
protected:
    void SetUp() override { openOn(d3d9::eBackend::Recording, 256, 256); }
};

} // namespace

TEST_F(RenderTargets, CreationSetsTypeIdAndSizeAndBindsNothing)
{
    rec().clear();
    cRenderTarget* a = make(640, 480, 0, 10, 20);
    cRenderTarget* b = make(32, 32, 6);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getId(), 1);
    EXPECT_EQ(b->getId(), 2);
    EXPECT_EQ(a->getType(), 0);
    EXPECT_EQ(a->getX(), 10);
    EXPECT_EQ(a->getY(), 20);
    EXPECT_EQ(a->getWidth(), 640);
    // Loaded but not bound: the device objects are made when the target is first set, so no Create
    // call may have been recorded yet.
    EXPECT_EQ(a->getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(rec().count("Create"), 0u);

    render()->setRenderTarget(a);
    EXPECT_NE(a->getStateFlags() & RESOURCE_BINDED, 0);
    // This device wants powers of two, so 640 x 480 is rounded up to 1024 x 512, and the depth
    // surface has to match the colour.
    EXPECT_GE(indexOf(texture(1024, 512, "A8R8G8B8")), 0);
    EXPECT_GE(indexOf("CreateDepthStencilSurface(1024, 512, D24X8"), 0);
    const float* uv = a->getUvRect();
    // The target's own rectangle ends on its last texel, 640 - 1 = 639, while the quad's
    // coordinates checked below run to the full 640.
    EXPECT_FLOAT_EQ(uv[2], 639.0f / 1024.0f);
    EXPECT_FLOAT_EQ(uv[3], 479.0f / 512.0f);

    auto* data = static_cast<tRenderTargetRenderData*>(a->getRenderData());
    ASSERT_TRUE(data && data->quad);
    void* mapped = nullptr;
    ASSERT_EQ(data->quad->Lock(0, 0, &mapped, 0), D3D_OK);
    const float* v = static_cast<const float*>(mapped);
    // The quad is shifted by half a pixel, because Direct3D 9 puts pixel centres on whole
    // coordinates: 10 - 0.5 = 9.5 on the left and 10 + 640 - 0.5 = 649.5 on the right. With five
    // floats a vertex, the fourth starts at index 15 and has its texture coordinates at 18 and 19.
    EXPECT_FLOAT_EQ(v[0], 9.5f);
    EXPECT_FLOAT_EQ(v[1], 19.5f);
    EXPECT_FLOAT_EQ(v[15], 649.5f);
    EXPECT_FLOAT_EQ(v[16], 499.5f);
    EXPECT_FLOAT_EQ(v[18], 640.0f / 1024.0f);
    EXPECT_FLOAT_EQ(v[19], 480.0f / 512.0f);
    data->quad->Unlock();
}

TEST_F(RenderTargets, ColourFormatsAndClearsByType)
{
    struct tCase {
        int32_t type;
        const char* format;
        uint32_t clearColour;
    } cases[] = {
        {0, "A8R8G8B8", 0xFF102030}, {2, "R32F", 0xFFFFFFFF},        {3, "G32R32F", 0xFF0000FF},
        {4, "A32B32G32R32F", 0xFFFFFFFF}, {6, "A8R8G8B8", 0xFF102030}, {10, "A32B32G32R32F", 0xFF102030},
        {13, "R32F", 0x00000000}, {15, "A8R8G8B8", 0xFF102030},
    };
    // Reaches the device as 0xFF102030, with full alpha. Types listed with another colour have a
    // clear value of their own and must ignore this one.
    render()->setClearColor(0x10, 0x20, 0x30);
    for (const auto& c : cases) {
        cRenderTarget* t = make(64, 32, c.type);
        // The texture is made inside setRenderTarget, so the record is emptied after make and
        // before the switch.
        rec().clear();
        render()->setRenderTarget(t);
        EXPECT_GE(indexOf(texture(64, 32, c.format)), 0) << c.type;
        EXPECT_GE(indexOf(clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.clearColour)), 0) << c.type;
        EXPECT_GE(indexOf("SetViewport(0, 0, 64, 32"), 0) << c.type;
        render()->setRenderTarget(nullptr);
    }
}

TEST_F(RenderTargets, FallbackFormatsAndDepthTextures)
{
    cRenderTarget* flt = make(16, 16, 2);
    // Refuses one texture creation, so the renderer has to go from R32F, its first choice for this
    // type, to R16F. The queued answer has to survive the clear() that follows, which is there to
    // drop earlier calls.
    rec().answer("CreateTexture", D3DERR_NOTAVAILABLE, 1);
    rec().clear();
    render()->setRenderTarget(flt);
    EXPECT_GE(indexOf(texture(16, 16, "R16F")), 0);
    // The data keeps its float kind even though the format is the fallback one.
    EXPECT_EQ(static_cast<cWin32DX9TextureRenderData*>(flt->getColorTexture()->getRenderData())->type,
              cWin32DX9TextureRenderData::FLOAT_RENDER_TARGET);
    EXPECT_FLOAT_EQ(flt->getUvRect()[2], 15.0f / 16.0f);

    cRenderTarget* shadow = make(16, 16, 5);
    rec().clear();
    render()->setRenderTarget(shadow);
    // The depth is a texture here, so that it can be sampled later; a separate depth surface would
    // be a second, unread copy.
    EXPECT_GE(indexOf(texture(16, 16, "D32F_LOCKABLE", D3DUSAGE_DEPTHSTENCIL)), 0);
    EXPECT_EQ(indexOf("CreateDepthStencilSurface"), -1);
    EXPECT_NE(static_cast<cWin32DX9TextureRenderData*>(shadow->getDepthTexture()->getRenderData())->texture, nullptr);
    // Shadow targets: culled as the scene is (only what the player can see
    // casts), z writes always on.
    rec().clear();
    render()->setCullMode(0);
    render()->setZWriteEnable(false);
    // State 22 is the cull mode, where 1 means none and 2 clockwise; state 14 is z writing. The
    // request to turn z writing off must therefore leave no call behind.
    EXPECT_GE(indexOf("SetRenderState(22, 2)"), 0);
    EXPECT_EQ(indexOf("SetRenderState(22, 1)"), -1);
    EXPECT_EQ(indexOf("SetRenderState(14, 0)"), -1);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, SunSplitsClearTheirDepthAloneAndDrawWithColourMasked)
{
    // A split is read for its depth: its colour is neither cleared nor
    // written, and the mask its pass sets reaches the device at once, not at
    // the next material change, and is gone for the pass after it.
    cRenderTarget* split = make(64, 64, 5);
    cRenderTarget* scene = make(64, 64, 0);
    render()->setClearColor(0x10, 0x20, 0x30);
    // Turns on all four channels (1 + 2 + 4 + 8) beforehand, so the device's mask is known when
    // the calls are counted.
    render()->setColorWriteEnable(15);
    rec().clear();
    render()->setRenderTarget(split);
    // The clear colour is still passed along, but with the depth flag alone the device ignores it.
    EXPECT_GE(indexOf(clear(D3DCLEAR_ZBUFFER, 0xFF102030)), 0);
    EXPECT_EQ(indexOf(clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030)), -1);
    render()->setColorWriteMask(false, false, false, false);
    // State 168 is the colour write mask. Nothing has been drawn yet, so the call must come from
    // setColorWriteMask itself.
    EXPECT_GE(indexOf("SetRenderState(168, 0)"), 0);
    // The mask is restored before the record is emptied. The scene's request for 15 then matches
    // what the device already has and should record no call.
    render()->setColorWriteMask(true, true, true, true);
    rec().clear();
    render()->setRenderTarget(scene);
    render()->setColorWriteEnable(15);
    EXPECT_EQ(indexOf("SetRenderState(168, "), -1) << "the scene's colour mask was left off";
    EXPECT_GE(indexOf(clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030)), 0);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, ASunSplitClearsOnlyWhatItsLastPassSaidItDrewOn)
{
    cRenderTarget* split = make(64, 64, 5);
    cRenderTarget* scene = make(64, 64, 0);
    render()->setClearColor(0x10, 0x20, 0x30);
    const std::string depthClear = clear(D3DCLEAR_ZBUFFER, 0xFF102030);
    // Setting the current target again does nothing, so the scene is set in between to force a
    // real switch. Emptying the record after that leaves just the split's own calls.
    auto again = [&] {
        render()->setRenderTarget(scene);
        rec().clear();
        render()->setRenderTarget(split);
    };
    render()->setRenderTarget(split);
    // The arguments are two corners, not a corner and a size: 30 - 10 = 20 wide, and the bottom
    // edge of 90 is cut to 64, so 64 - 20 = 44 high.
    render()->setDrawnRect(10, 20, 30, 90); // clamped to the split
    again();
    // Each search starts from the call found before it, which proves the order: narrow the
    // viewport, clear, then widen it again. A clear is limited to the viewport, so any other order
    // would clear the wrong area.
    const long part = indexOf("SetViewport(10, 20, 20, 44)"), cleared = indexOf(depthClear, part);
    ASSERT_GE(part, 0);
    EXPECT_GT(cleared, part);
    EXPECT_GT(indexOf("SetViewport(0, 0, 64, 64)", cleared), cleared) << "the split's pass draws on all of it";

    // A pass that said nothing leaves the next one to clear the whole split.
    again();
    // The rectangle served for one switch and is then forgotten. Kept longer, it would leave stale
    // depth outside it after a pass that drew elsewhere.
    EXPECT_EQ(indexOf("SetViewport(10, 20"), -1);
    EXPECT_EQ(rec().count(depthClear), 1u);

    // One that drew nothing leaves nothing to clear.
    render()->setDrawnRect(0, 0, 0, 0);
    again();
    EXPECT_EQ(indexOf("Clear("), -1);

    // Surfaces made again hold nothing known.
    render()->setDrawnRect(1, 1, 2, 2);
    // The rectangle was given for the old surfaces. The new ones have undefined contents, so the
    // next switch has to clear them whole.
    render()->resizeRenderTarget(split, 32, 32, 0, 0);
    again();
    EXPECT_EQ(indexOf("SetViewport(1, 1"), -1);
    EXPECT_EQ(rec().count(depthClear), 1u);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, SettingTheCurrentTargetAgainDoesNothing)
{
    cRenderTarget* t = make(32, 32, 0);
    render()->setRenderTarget(t);
    rec().clear();
    render()->setRenderTarget(t);
    // Not even a state call is allowed. This is also why other tests set null or another target
    // before they expect a target to be bound again.
    EXPECT_TRUE(rec().calls.empty());
}

TEST_F(RenderTargets, ResizeRebindsAtTheNewSize)
{
    cRenderTarget* t = make(32, 32, 0);
    render()->setRenderTarget(t);
    render()->setRenderTarget(nullptr);
    // Taken while the target holds its surfaces; the count must fall with the resize and come back
    // to exactly this number, so nothing is leaked or left out.
    const uint32_t objects = render()->getResourceContainer()->getDeviceObjectCount();
    render()->resizeRenderTarget(t, 100, 60, 5, 6);
    EXPECT_EQ(t->getStateFlags(), RESOURCE_LOADED);
    EXPECT_EQ(t->getRenderData(), nullptr);
    EXPECT_LT(render()->getResourceContainer()->getDeviceObjectCount(), objects);
    rec().clear();
    render()->setRenderTarget(t);
    // 100 rounds up to 128 and 60 to 64.
    EXPECT_GE(indexOf(texture(128, 64, "A8R8G8B8")), 0);
    EXPECT_EQ(render()->getResourceContainer()->getDeviceObjectCount(), objects);
}

TEST_F(RenderTargets, SharedDepthIsNotClearedAndSurvivesAResize)
{
    cRenderTarget* owner = make(64, 64, 0);
    cRenderTarget* user = make(64, 64, 0);
    // Sharing is set up before either target is bound, and the owner is bound first, so the depth
    // surface exists when the user needs it.
    render()->shareDepthBuffer(owner, user);
    render()->setRenderTarget(owner);
    rec().clear();
    render()->setRenderTarget(user);
    // The user clears its colour alone, since a depth clear would wipe what the owner has drawn.
    // The colour is 0 because this test sets none.
    EXPECT_GE(indexOf(clear(D3DCLEAR_TARGET, 0)), 0);
    EXPECT_EQ(indexOf(clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0)), -1);

    LogScope log;
    render()->setRenderTarget(nullptr);
    // The resize releases the owner's surfaces, including the depth the user borrows. The user is
    // then set while the owner is still unbound, and has to get a valid depth surface without
    // tripping the check searched for in the log.
    render()->resizeRenderTarget(owner, 32, 32, 0, 0);
    rec().clear();
    render()->setRenderTarget(user);
    EXPECT_GE(indexOf(clear(D3DCLEAR_TARGET, 0)), 0);
    EXPECT_FALSE(log->contains("tmpSurface != NULL"));
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, MultiTargetsSetTheirSubTargetsInOrder)
{
    cRenderTarget* mrt = make(64, 64, 12);
    cRenderTarget* subs[3] = {make(64, 64, 0), make(64, 64, 0), make(64, 64, 0)};
    for (cRenderTarget* s : subs) mrt->addSubRenderTarget(s);
    rec().clear();
    render()->setRenderTarget(mrt);
    // The sub targets are made at the parent's size and without depth.
    EXPECT_EQ(rec().count(texture(64, 64, "A8R8G8B8")), 3u);
    // The one depth surface is the parent's.
    EXPECT_EQ(rec().count("CreateDepthStencilSurface"), 1u);
    // Each search begins at the previous hit, so the slots have to be filled in the order 0, 1, 2.
    const long s0 = indexOf("SetRenderTarget(0, obj)");
    const long s1 = indexOf("SetRenderTarget(1, obj)", s0);
    const long s2 = indexOf("SetRenderTarget(2, obj)", s1);
    EXPECT_TRUE(s0 >= 0 && s1 > s0 && s2 > s1);
    // A clear acts on every bound target, so one after the last slot is filled covers all three.
    EXPECT_GT(indexOf("Clear(", s2), s2);

    cRenderTarget* plain = make(64, 64, 0);
    rec().clear();
    render()->setRenderTarget(plain);
    // The device keeps extra targets until they are unset. Without these calls the plain target's
    // pass would go on writing into the old sub targets.
    EXPECT_GE(indexOf("SetRenderTarget(1, null)"), 0);
    EXPECT_GE(indexOf("SetRenderTarget(2, null)"), 0);

    cRenderTarget* two = make(64, 64, 12);
    two->addSubRenderTarget(make(64, 64, 0));
    two->addSubRenderTarget(make(64, 64, 0));
    render()->setRenderTarget(mrt);
    rec().clear();
    render()->setRenderTarget(two);
    EXPECT_EQ(indexOf("SetRenderTarget(2, null)"), -1);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, FadeSubTargetRunsTheFadePassAfterClearingTheTargetsBefore)
{
    cRenderTarget* mrt = make(64, 64, 12);
    mrt->addSubRenderTarget(make(64, 64, 0));
    mrt->addSubRenderTarget(make(64, 64, 15));
    rec().clear();
    render()->setRenderTarget(mrt);
    // Sub targets before the fade target are cleared as they are reached.
    const long cleared = indexOf("Clear(0, 3");
    const long first = indexOf("SetRenderTarget(0, obj)", cleared);
    const long second = indexOf("SetRenderTarget(1, obj)", first);
    // State 171 is the blend operation: 3 is reverse subtract and 1 is add. The draw is a strip of
    // two triangles, and add has to come back after it or later blending would subtract as well.
    const long subtract = indexOf("SetRenderState(171, 3)", second);
    const long draw = indexOf("DrawPrimitive(5, 0, 2)", subtract);
    const long add = indexOf("SetRenderState(171, 1)", draw);
    EXPECT_TRUE(cleared >= 0 && first > cleared && second > first && subtract > second && draw > subtract &&
                add > draw)
        << cleared << " " << first << " " << second << " " << subtract << " " << draw << " " << add;
    // The last clear touches depth only.
    EXPECT_GE(indexOf("Clear(0, 2, ", add), 0);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, CubeTargetsTakeTheirFacesAndCheckTheirShape)
{
    cRenderTarget* cube = make(64, 64, 7);
    // The order of adding decides the index by which each face is fetched later.
    for (int i = 0; i < 6; ++i) cube->addSubRenderTarget(make(64, 64, RENDER_TARGET_CUBE_FACE));
    rec().clear();
    // Setting one face binds the whole cube: all six surfaces are checked below although just face
    // 2 was set.
    render()->setRenderTarget(cube->getSubRenderTarget(2));
    EXPECT_GE(indexOf("CreateCubeTexture(64, 1, 1, A8R8G8B8, 0)"), 0);
    auto face = [&](uint8_t i) {
        return static_cast<tRenderTargetRenderData*>(cube->getSubRenderTarget(i)->getRenderData())->colourSurface;
    };
    for (uint8_t i = 0; i < 6; ++i) EXPECT_NE(face(i), nullptr);
    EXPECT_NE(face(0), face(1));
    EXPECT_TRUE(cube->getColorTexture()->isCube());
    EXPECT_EQ(cube->getSubRenderTarget(2)->getStateFlags(), RESOURCE_BINDED);
    EXPECT_EQ(indexOf("SetViewport("), -1);
    render()->setRenderTarget(nullptr);

    LogScope log;
    // 256 and 128 are both powers of two but differ, and cube faces are square, so binding has to
    // log the failed check.
    cRenderTarget* flat = make(256, 128, 7);
    render()->setRenderTarget(flat);
    EXPECT_TRUE(log->contains("pow2width == pow2height"));
    render()->setRenderTarget(nullptr);
}

namespace {

// A device that takes textures of any size, as the GL back end's does.
class RenderTargetsAnySize : public TargetsBase {
protected:
    void SetUp() override
    {
        // The caps have to be changed before the device is made, so the hook is installed ahead of
        // openOn. With the power-of-two bit gone, sizes are no longer rounded up.
        fx.beforeDevice = [] { d3d9::recorder().textureCaps = 0; };
        openOn(d3d9::eBackend::Recording, 256, 256);
    }
};

} // namespace

// Targets are their exact size, so that a clear of the viewport covers them
// whole, and the displays that sample them see the same size.
TEST_F(RenderTargetsAnySize, TargetsAreTheirExactSizeAndCubeFacesDrawOnTheCubesDepth)
{
    cRenderTarget* a = make(640, 480, 0);
    rec().clear();
    render()->setRenderTarget(a);
    EXPECT_GE(indexOf(texture(640, 480, "A8R8G8B8")), 0);
    EXPECT_GE(indexOf("CreateDepthStencilSurface(640, 480, D24X8"), 0);
    // The divisor is now the target's own 640, where the rounding device has 1024.
    EXPECT_FLOAT_EQ(a->getUvRect()[2], 639.0f / 640.0f);
    EXPECT_FLOAT_EQ(a->getUvRect()[3], 479.0f / 480.0f);
    EXPECT_EQ(a->getColorTexture()->getWidth(), 640);
    EXPECT_EQ(a->getColorTexture()->getHeight(), 480);
    render()->setRenderTarget(nullptr);

    cRenderTarget* cube = make(64, 64, 7);
    for (int i = 0; i < 6; ++i) cube->addSubRenderTarget(make(64, 64, RENDER_TARGET_CUBE_FACE));
    render()->setRenderTarget(cube->getSubRenderTarget(3));
    IDirect3DSurface9* bound = nullptr;
    // The getter adds a reference, which the Release below gives back.
    ASSERT_EQ(fx.device()->GetDepthStencilSurface(&bound), D3D_OK);
    auto* cubeData = static_cast<tRenderTargetRenderData*>(cube->getRenderData());
    ASSERT_TRUE(cubeData && cubeData->depthSurface);
    // The face draws with the cube's depth surface, not one of its own.
    EXPECT_EQ(bound, cubeData->depthSurface);
    if (bound) bound->Release();
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, GrayBufferTargetsShareOneTexture)
{
    cRenderTarget* a = make(32, 32, RENDER_TARGET_GRAY_BUFFER);
    cRenderTarget* b = make(32, 32, RENDER_TARGET_GRAY_BUFFER);
    rec().clear();
    render()->setRenderTarget(a);
    render()->setRenderTarget(b);
    // Two targets were set but one texture was made: the second finds the first one's.
    EXPECT_EQ(rec().count(texture(32, 32, "R32F")), 1u);
    auto tex = [](cRenderTarget* t) {
        return static_cast<cWin32DX9TextureRenderData*>(t->getColorTexture()->getRenderData())->texture;
    };
    EXPECT_EQ(tex(a), tex(b));
    render()->setRenderTarget(nullptr);
    // One unbound, the other still draws into the texture.
    render()->unBindRenderTarget(a);
    rec().clear();
    render()->setRenderTarget(b);
    render()->setRenderTarget(a);
    EXPECT_EQ(rec().count("CreateTexture("), 0u);
    EXPECT_EQ(tex(a), tex(b));
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, WhiteTargetsAreNotClearedBySwitching)
{
    cRenderTarget* white = make(32, 32, 14);
    rec().clear();
    render()->setRenderTarget(white);
    EXPECT_EQ(indexOf("Clear("), -1);
    // An explicit clear still works on this type, and despite the name it clears colour as well as
    // depth, to white.
    render()->clearDepth();
    EXPECT_GE(indexOf(clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF)), 0);
    render()->setRenderTarget(nullptr);
}

TEST_F(RenderTargets, DestroyingLeavesAHoleAndForgetsTheTarget)
{
    cRenderTarget* a = make(32, 32, 0);
    render()->setRenderTarget(a);
    const uint32_t resources = render()->getResourceContainer()->getResourceCount();
    // The list is emptied because the target is destroyed by hand on the next line.
    made.clear();
    render()->destroyRenderTarget(a);
    EXPECT_LT(render()->getResourceContainer()->getResourceCount(), resources);
    cRenderTarget* b = make(32, 32, 0);
    // Ids are not given out again: the destroyed target had 1, so the next one gets 2.
    EXPECT_EQ(b->getId(), 2);
    // The cull mode can depend on the current target, as the shadow case above shows. The
    // destroyed target was current, so this call would reach freed memory if the renderer still
    // held it.
    render()->setCullMode(0);
}

TEST_F(RenderTargets, TheTwoHundredFiftySixthCreationIsRefused)
{
    LogScope log;
    for (int i = 0; i < 255; ++i) {
        // Each target is destroyed at once, so the limit is shown to count creations and not
        // living targets. make() is bypassed to keep destroyed pointers out of made.
        IRenderTarget* t = render()->createRenderTarget(1, 1, 0, 0, 0);
        ASSERT_NE(t, nullptr);
        render()->destroyRenderTarget(t);
    }
    EXPECT_EQ(render()->createRenderTarget(1, 1, 0, 0, 0), nullptr);
    EXPECT_TRUE(log->contains("renderTargetId < 255"));
}

TEST_F(RenderTargets, ResetBindsEveryListedTargetAgain)
{
    cRenderTarget* cube = make(16, 16, 7);
    for (int i = 0; i < 6; ++i) cube->addSubRenderTarget(make(16, 16, RENDER_TARGET_CUBE_FACE));
    cRenderTarget* gray = make(16, 16, RENDER_TARGET_GRAY_BUFFER);
    render()->setRenderTarget(cube);
    render()->setRenderTarget(gray);
    render()->setRenderTarget(nullptr);
    rec().clear();
    render()->reset();
    // Six faces share one cube texture, so a reset makes it once and not once for each face.
    EXPECT_EQ(rec().count("CreateCubeTexture("), 1u);
    EXPECT_EQ(rec().count(texture(16, 16, "R32F")), 1u);
    EXPECT_NE(cube->getSubRenderTarget(0)->getStateFlags() & RESOURCE_BINDED, 0);

    // Unbinding everything returns every device object the targets hold.
    for (IRenderTarget* t : made) render()->unBindRenderTarget(t);
    // The baseline is taken with every target unbound. After another reset and unbind the count
    // has to match; a single object lost on the way would give left + 1.
    const uint32_t left = render()->getResourceContainer()->getDeviceObjectCount();
    rec().clear();
    render()->reset();
    for (IRenderTarget* t : made) render()->unBindRenderTarget(t);
    EXPECT_EQ(render()->getResourceContainer()->getDeviceObjectCount(), left);
}

TEST_F(RenderTargets, DumpsNameTheirFiles)
{
    cTempFolder folder;
    LogScope log;
    cRenderTarget* mrt = make(8, 8, 12);
    mrt->addSubRenderTarget(make(8, 8, 0));
    mrt->addSubRenderTarget(make(8, 8, 0));
    render()->setRenderTarget(mrt);
    const std::string out = folder.file("out.tga");
    // A target with sub targets writes one file for each, with the index put before the extension:
    // out.tga becomes out_subRT_0.tga and out_subRT_1.tga.
    render()->saveRenderTargetTextureToFile(mrt, out.c_str());
    EXPECT_TRUE(log->contains("RenderTarget data saved to: " + folder.file("out_subRT_0.tga")));
    EXPECT_TRUE(log->contains("RenderTarget data saved to: " + folder.file("out_subRT_1.tga")));
    // With no dot in the name there is no extension to put the index before, and the check is
    // logged.
    render()->saveRenderTargetTextureToFile(mrt, "nodot");
    EXPECT_TRUE(log->contains("ext != NULL"));

    // A cube dumps its faces one under the other in one file.
    cRenderTarget* cube = make(16, 16, 7);
    for (int i = 0; i < 6; ++i) cube->addSubRenderTarget(make(16, 16, RENDER_TARGET_CUBE_FACE));
    render()->setRenderTarget(cube->getSubRenderTarget(0));
    const std::string cubeFile = folder.file("cube.tga");
    render()->saveRenderTargetTextureToFile(cube, cubeFile.c_str());
    std::FILE* f = std::fopen(cubeFile.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the 18 + 16 * 96 * 4 = 6162 bytes expected, so a file that is too long shows up
    // in the size check instead of being cut to fit.
    std::vector<uint8_t> bytes(20000);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    ASSERT_EQ(bytes.size(), 18u + 16u * 96u * 4u);
    // TGA header fields: type 2 is uncompressed true colour, width and height are little-endian
    // pairs, and the height is 6 faces * 16 = 96. The last byte, 0x28, means 8 alpha bits and a
    // top-left origin.
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 16);
    EXPECT_EQ(bytes[14] | (bytes[15] << 8), 96);
    EXPECT_EQ(bytes[16], 32);
    EXPECT_EQ(bytes[17], 0x28);
    EXPECT_FALSE(log->contains("size =="));

    // Never set, so it has no texture to read, and the save has to log a failure.
    cRenderTarget* unbound = make(8, 8, 0);
    render()->saveRenderTargetTextureToFile(unbound, folder.file("x.tga").c_str());
    EXPECT_TRUE(log->contains("Failed to save renderTarget data to"));
    render()->setRenderTarget(nullptr);
}

namespace {

// Runs on the OpenGL back end, where real pixels can be read back, while the recording tests above
// compare calls.
class RenderTargetsGl : public TargetsBase {
protected:
    void SetUp() override { openOn(d3d9::eBackend::OpenGL, 64, 64); }
    // Gives 0 when the read fails or the point lies outside the back buffer. That has the same
    // colour bytes as black, so the checks for red are what prove the read worked.
    uint32_t pixel(int x, int y)
    {
        UINT w = 0, h = 0;
        std::vector<uint32_t> all = readBackBuffer(fx.device(), w, h);
        if (all.empty() || UINT(x) >= w || UINT(y) >= h) return 0;
        // Rows follow one another: on a buffer 64 wide, (8, 16) is element 16 * 64 + 8 = 1032.
        return all[size_t(y) * w + size_t(x)];
    }
};

} // namespace

TEST_F(RenderTargetsGl, ADisplayedTargetLandsWhereItsQuadIs)
{
    cRenderTarget* target = make(20, 12, 0, 8, 16);
    render()->setClearColor(0xFF, 0x00, 0x00);
    // Setting the target clears it to red, and nothing else is drawn on it.
    render()->setRenderTarget(target);
    render()->beginRenderWindow(&fx.window);
    render()->displayRenderTarget(target);

    // The quad covers x from 8 to 8 + 20 - 1 = 27 and y from 16 to 16 + 12 - 1 = 27, so these are
    // its first and last pixels.
    EXPECT_TRUE(rgbNear(pixel(8, 16), 0xFFFF0000));
    EXPECT_TRUE(rgbNear(pixel(27, 27), 0xFFFF0000));
    // The first four points lie one pixel outside the left, top, right and bottom edges, so a quad
    // that is off by a single pixel fails; the fifth is well away from it.
    for (auto [x, y] : {std::pair{7, 16}, std::pair{8, 15}, std::pair{28, 20}, std::pair{10, 28}, std::pair{40, 40}})
        EXPECT_TRUE(rgbNear(pixel(x, y), 0xFF000000)) << x << ", " << y;
}
