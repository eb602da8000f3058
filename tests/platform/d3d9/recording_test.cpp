// The recording back end: call log, scripted answers, device loss, and what
// the layer's state cache hands to the GPU at draw time ("gpu ..." entries).
#include <gtest/gtest.h>

#include "fixture.h"
#include "support/logcapture.h"

using namespace d3d9test;

namespace {

// Each test starts on a 32 x 16 device with the vertex buffer bound, a scene open, one draw
// already done and an empty log. That first draw brings the cache in step with the GPU, so later
// "gpu" entries come from the test's own changes. A test that ends the scene begins it again
// before it finishes.
class D3D9Recording : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs.
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 32, 16));
        device = fx.device;
        // 80 bytes hold four vertices of 20 bytes each: three position floats and two texture
        // coordinate floats. The managed pool matters as well, because the buffer must survive the
        // Reset calls in the tests without blocking them.
        ASSERT_EQ(device->CreateVertexBuffer(80, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &quad,
                                             nullptr),
                  D3D_OK);
        device->SetStreamSource(0, quad, 0, 20);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        device->BeginScene();
        draw(); // the first draw sends everything
        rec().clear();
    }
    void TearDown() override {
        release(quad);
        fx.close();
    }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }
    // Two strip triangles use all four vertices of the buffer. A failed ASSERT in this helper
    // leaves only the helper, so the calling test records the failure and runs on.
    void draw() { ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK); }

    tDeviceFixture fx;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* quad = nullptr;
};

TEST_F(D3D9Recording, LogsEveryCallWithItsArguments) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetSamplerState(3, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    // The log holds numeric enum values: 22 is D3DRS_CULLMODE and 1 is D3DCULL_NONE. No draw is
    // needed for these entries, since calls are logged when made and only the "gpu" entries wait
    // for a draw.
    EXPECT_TRUE(rec().contains("SetRenderState(22, 1)"));
    EXPECT_TRUE(rec().contains("SetSamplerState(3, 1, 3)"));
    // The rectangle pointer has no place in the entry: 0 is the rectangle count and the 1 after it
    // is D3DCLEAR_TARGET.
    EXPECT_TRUE(rec().contains("Clear(0, 1, 0xFF102030, 1.000000, 0)"));
}

// Pins down that the comparison is made at draw time against the value last applied, not at each
// SetRenderState. Setting CW and then CCW over an applied CCW therefore sends nothing, though both
// calls changed the pending value.
TEST_F(D3D9Recording, StateReachesTheGpuOnlyWhenItChangedByTheDraw) {
    struct tCase {
        const char* what;
        std::vector<DWORD> values; // set in order before one draw
        size_t expectedGpuCalls;
    } cases[] = {
        {"same as applied", {D3DCULL_CCW}, 0},
        {"set twice to a new value", {D3DCULL_NONE, D3DCULL_NONE}, 1},
        {"changed and changed back", {D3DCULL_CW, D3DCULL_CCW}, 0},
        {"last of several wins", {D3DCULL_NONE, D3DCULL_CW, D3DCULL_NONE}, 1},
    };
    for (const tCase& c : cases) {
        // Every case starts from an applied CCW. The draw pushes it through and the clear drops
        // its entries, so a case doesn't depend on what the one before it left behind.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        draw();
        rec().clear();
        for (DWORD v : c.values) device->SetRenderState(D3DRS_CULLMODE, v);
        draw();
        // The trailing space in the pattern ends the state number, so a longer number that begins
        // with 22 can't match.
        EXPECT_EQ(rec().count("gpu RS 22 "), c.expectedGpuCalls) << c.what;
        if (c.expectedGpuCalls) {
            // For the last case this looks for "gpu RS 22 1": the final NONE was sent, not the CW
            // set between.
            EXPECT_TRUE(rec().contains("gpu RS 22 " + std::to_string(c.values.back()))) << c.what;
        }
    }
}

TEST_F(D3D9Recording, SamplerStatesAndTexturesAreCachedPerUnit) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    device->SetSamplerState(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(5, D3DSAMP_MAGFILTER, D3DTEXF_POINT); // the default: nothing to send
    device->SetTexture(2, texture);
    device->SetTexture(2, texture);
    draw();
    // Comparing the whole list also proves that unit 5 sent nothing. The one entry reads unit 2,
    // state 5 (MAGFILTER), value 2 (LINEAR), and the repeated call added no second entry.
    EXPECT_EQ(rec().matching("gpu SAMP"), std::vector<std::string>{"gpu SAMP 2 5 2"});
    // A bound texture is logged as "obj", not as an address, so the expected text is the same on
    // every run.
    EXPECT_EQ(rec().matching("gpu TEX"), std::vector<std::string>{"gpu TEX 2 obj"});
    rec().clear();
    draw();
    EXPECT_EQ(rec().count("gpu SAMP"), 0u);
    EXPECT_EQ(rec().count("gpu TEX"), 0u);
    // Releasing a bound texture unbinds it: the unit goes back to null.
    release(texture);
    // Starts from a non-null dummy, so the null checked below can only have been written by
    // GetTexture.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    device->GetTexture(2, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(D3D9Recording, ResetResendsEveryStateAtTheNextDraw) {
    // Applies a value other than the default, so the test can tell a state restored by Reset from
    // one that was merely kept.
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    draw();
    device->EndScene();
    ASSERT_EQ(device->Reset(&fx.params), D3D_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, 1u); // back to the default
    // Reset drops the stream and vertex format bindings, so they are set again before the draw.
    // The buffer itself lives on in the managed pool.
    device->SetStreamSource(0, quad, 0, 20);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->BeginScene();
    rec().clear();
    draw();
    // All states go out, even those whose value is the same as before the Reset: the cache may
    // assume nothing about the GPU afterwards. State 14 is ZWRITEENABLE, sent with its default of
    // 1 in place of the earlier 0.
    EXPECT_EQ(rec().count("gpu RS "), 20u);
    EXPECT_TRUE(rec().contains("gpu RS 14 1"));
    EXPECT_EQ(rec().count("gpu SAMP "), 20u * 8u);
    EXPECT_TRUE(rec().contains("gpu VIEWPORT 0 0 32 16"));
}

TEST_F(D3D9Recording, SetRenderTargetZeroResetsTheViewport) {
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), D3D_OK);
    // Differs from the full 8 x 4 target in position and size, so a viewport that was not reset
    // shows up in the checks.
    D3DVIEWPORT9 small{1, 1, 2, 2, 0.0f, 1.0f};
    device->SetViewport(&small);
    device->SetRenderTarget(0, target);
    D3DVIEWPORT9 v{};
    device->GetViewport(&v);
    EXPECT_EQ(v.X, 0u);
    EXPECT_EQ(v.Width, 8u);
    EXPECT_EQ(v.Height, 4u);
    // Puts the small viewport back first; otherwise the width of 2 expected after binding index 1
    // would prove nothing.
    device->SetViewport(&small);
    device->SetRenderTarget(1, target); // other indices leave it alone
    device->GetViewport(&v);
    EXPECT_EQ(v.Width, 2u);
    // Index 0 must always hold a target, so null is refused there.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    release(target);
}

TEST_F(D3D9Recording, ScriptedAnswersReplaceTheNextCalls) {
    // The last argument is how many calls get the answer: the first two CreateTexture calls fail,
    // and the third runs for real and creates the texture.
    rec().answer("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 2);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    EXPECT_NE(texture, nullptr);
    // Replaced calls are logged like real ones, so all three count. The format is logged by name
    // and the closing 0 is D3DPOOL_DEFAULT.
    EXPECT_EQ(rec().count("CreateTexture(8, 8, 1, 0, A8R8G8B8, 0)"), 3u);
    release(texture);
}

TEST_F(D3D9Recording, DeviceLossAnswersLostThenNotResetUntilAReset) {
    device->EndScene();
    // Four of the calls below answer DEVICELOST although 3 is passed, so the argument is not
    // simply the number of lost answers. Keep the order of these calls, as the step to NotReset
    // depends on it.
    d3d9::forceDeviceLoss(device, 3);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Reset fails while the device is still lost. It succeeds only after TestCooperativeLevel has
    // reported DEVICENOTRESET, which is the order an application's recovery loop must follow.
    EXPECT_EQ(device->Reset(&fx.params), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(d3d9::deviceState(device), d3d9::eDeviceState::NotReset);
    EXPECT_EQ(device->Reset(&fx.params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
}

TEST_F(D3D9Recording, ResetRefusesWhileDefaultPoolObjectsLive) {
    LogScope log;
    device->EndScene();
    IDirect3DTexture9* defaultTexture = nullptr;
    IDirect3DTexture9* managedTexture = nullptr;
    IDirect3DSwapChain9* chain = nullptr;
    device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &defaultTexture, nullptr);
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managedTexture, nullptr);
    // Works on a copy because the call takes a non-const pointer and may write to the structure,
    // while fx.params is needed unchanged for the Reset calls.
    D3DPRESENT_PARAMETERS p = fx.params;
    ASSERT_EQ(device->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
    // The device's own back buffer, held once more by the application, counts too.
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The managed texture is absent because it doesn't block a Reset. The comparison depends on
    // order, and that isn't creation order: the texture was made first but is listed last.
    EXPECT_EQ(d3d9::liveDefaultPoolObjects(device),
              (std::vector<std::string>{"additional swap chain (1 references)", "back buffer (1 references)",
                                        "texture (1 references)"}));
    EXPECT_EQ(device->Reset(&fx.params), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log->contains("default-pool object still alive: texture (1 references)"));
    release(defaultTexture);
    release(chain);
    release(back);
    // Succeeds with managedTexture still alive, and shows that the refused Reset left the device
    // usable.
    EXPECT_EQ(device->Reset(&fx.params), D3D_OK);
    release(managedTexture);
    device->BeginScene();
}

TEST_F(D3D9Recording, ScenesMustBalanceAndDrawsStayInside) {
    LogScope log;
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL); // already inside
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log->contains("draw outside BeginScene/EndScene"));
    // The refused draw stops before the GPU stage, and SetUp cleared the entry of its own draw, so
    // none remain.
    EXPECT_EQ(rec().count("gpu DRAW"), 0u);
    device->BeginScene();
}

TEST_F(D3D9Recording, InvalidCallsAreRefused) {
    IDirect3DSurface9* target = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    std::vector<DWORD> foreignCode{0xFFFE0300, 0, 0, 0};
    // The calls run while the array is being built, so all results are in before the loop checks
    // the first one. Among the limits: an 8 x 8 texture has at most four levels (8, 4, 2, 1), and
    // ten constants from register 250 would end at 260, past the 256 available.
    struct tCase {
        const char* what;
        HRESULT result;
    } cases[] = {
        {"managed render target",
         device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)},
        {"zero size", device->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)},
        {"too many levels", device->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)},
        {"depth format without depth usage",
         device->CreateTexture(8, 8, 1, 0, D3DFMT_D24X8, D3DPOOL_DEFAULT, &texture, nullptr)},
        {"render target of a depth format",
         device->CreateRenderTarget(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr)},
        {"sampler out of range", device->SetSamplerState(16, D3DSAMP_MAGFILTER, D3DTEXF_POINT)},
        {"render target index out of range", device->SetRenderTarget(4, nullptr)},
        {"constants past the register file", device->SetVertexShaderConstantF(250, std::vector<float>(40).data(), 10)},
        {"index draw without indices", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)},
        {"foreign shader code", device->CreateVertexShader(foreignCode.data(), &shader)},
    };
    for (const tCase& c : cases) EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    // The creating calls share these pointers, so null here shows that no refused call handed out
    // an object.
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(shader, nullptr);
    // Depth clears need a depth surface.
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A colour clear still works without a depth surface; it is the ZBUFFER flag that needs one.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

TEST_F(D3D9Recording, LocksHandOutTheLevelAndCheckTheirBounds) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // A level count of 0 asks for the full chain: 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    rec().clear();
    D3DLOCKED_RECT locked{};
    // Right and bottom are exclusive. On level 1 the first rectangle covers columns 2 and 3 of
    // both rows; on level 0 the second reaches column 9 of a level 8 wide.
    RECT inside{2, 0, 4, 2}, outside{6, 0, 9, 1};
    ASSERT_EQ(texture->LockRect(1, &locked, &inside, 0), D3D_OK);
    // The pitch spans the whole level row, 4 texels of 4 bytes, and not the 8 bytes of the locked
    // part.
    EXPECT_EQ(locked.Pitch, 16); // level 1 is 4 x 2
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    // Locking sends nothing. The upload happens at UnlockRect, once the caller has finished
    // writing.
    EXPECT_EQ(rec().count("gpu UPLOAD"), 0u);
    EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(rec().matching("gpu UPLOAD"), std::vector<std::string>{"gpu UPLOAD 0 1"});
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(4, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // Render targets are read through GetRenderTargetData, not locked.
    IDirect3DSurface9* target = nullptr;
    device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr);
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
    void* data = nullptr;
    // 90 + 20 is 110, past the 100 bytes of the buffer.
    EXPECT_EQ(buffer->Lock(90, 20, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK); // 0, 0 locks it all
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    release(buffer);
    release(target);
    release(texture);
}

TEST_F(D3D9Recording, ObjectsKeepTheirDeviceAlive) {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSwapChain9* chain = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->GetSwapChain(0, &chain);
    // Goes first, so that the texture, back buffer and swap chain are what keeps the device alive
    // below.
    release(quad);
    EXPECT_GT(device->Release(), 0u); // the application's last own reference
    // Both pointers are cleared because the test has given up its reference; TearDown must not
    // release the device a second time.
    fx.device = device = nullptr;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    release(chain);
    release(back);
    release(texture); // the device goes with its last object
}

TEST_F(D3D9Recording, AdaptersAndCapsComeFromTheScript) {
    rec().adapters = {"Software", "NVIDIA GeForce"};
    // Set after the device was created, yet it shows in the profile below, so the version is read
    // when asked for. The vertex shader version isn't changed and stays at 3.0.
    rec().pixelShaderVersion = D3DPS_VERSION(1, 4);
    EXPECT_EQ(fx.d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(fx.d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "NVIDIA GeForce");
    // Two adapters make 0 and 1 the valid indices.
    EXPECT_EQ(fx.d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_STREQ(D3DXGetPixelShaderProfile(device), "ps_1_4");
    EXPECT_STREQ(D3DXGetVertexShaderProfile(device), "vs_3_0");
}

TEST_F(D3D9Recording, OcclusionQueriesAnswerFromTheScript) {
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    rec().queryPixels = 42;
    // S_FALSE means the result isn't ready yet. It counts as a success code, so a polling loop
    // must compare with S_OK and not use SUCCEEDED. Two such answers make the third GetData the
    // first to deliver the scripted 42.
    rec().answer("GetData", S_FALSE, 2);
    query->Issue(D3DISSUE_BEGIN);
    draw();
    query->Issue(D3DISSUE_END);
    DWORD pixels = 0;
    EXPECT_EQ(query->GetData(&pixels, 4, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(query->GetData(&pixels, 4, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(query->GetData(&pixels, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(pixels, 42u);
    release(query);
}

} // namespace

// The counts follow what reaches the driver: a state set again to its value,
// or a draw the device refuses, costs the driver nothing and is not counted.
TEST_F(D3D9Recording, DrawCountsFollowWhatReachesTheDriver)
{
    // The test compares differences, so counts left from SetUp's draw or from earlier tests don't
    // matter.
    const d3d9::tDrawCounts before = d3d9::drawCounts();
    draw();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW); // as applied
    draw();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    draw();
    // Refused for want of an index buffer, so its vertices and primitives must not appear in the
    // totals below.
    EXPECT_NE(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK); // no indices
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const d3d9::tDrawCounts after = d3d9::drawCounts();
    EXPECT_EQ(after.draws - before.draws, 3u);
    EXPECT_EQ(after.vertices - before.vertices, 12u); // a four-corner strip each
    EXPECT_EQ(after.primitives - before.primitives, 6u);
    // Only the switch from CCW to NONE counts; setting CCW again matched what SetUp's draw had
    // applied.
    EXPECT_EQ(after.stateChanges - before.stateChanges, 1u);
    EXPECT_EQ(after.frames - before.frames, 1u);
    device->BeginScene();
}
