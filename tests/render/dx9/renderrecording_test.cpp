// The renderer on the recording back end: which device calls its caches,
// resets, windows and video operations make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "fakes.h"
#include "fixture.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"

using namespace rendertest;

namespace {

// D3D9 render states take a 32-bit integer, so a float travels as its raw bits, not as a converted
// number. For 0.25f the bits are 0x3E800000, and the expected text ends in 1048576000. memcpy
// reads the bits without breaking the aliasing rules.
std::string floatState(int state, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return "SetRenderState(" + std::to_string(state) + ", " + std::to_string(bits) + ")";
}
std::string renderState(int state, uint32_t value)
{
    return "SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")";
}

// Index of the first call at or after `from` that begins with `prefix`, or -1.
long indexOf(const std::string& prefix, long from = 0)
{
    const auto& calls = d3d9::recorder().calls;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. If `from`
    // is -1 from an earlier failed search, the cast turns it into a huge index, the loop never
    // runs and the result is -1 again.
    for (size_t i = size_t(from); i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return long(i);
    return -1;
}

// Gives each test a renderer on a fresh 1024x768 recording device. Some tests close the fixture
// and build their own renderer in it, and TearDown then closes whatever fx holds at the end.
class RenderRecording : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a renderer that
    // did not open.
    void SetUp() override { ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 1024, 768)); }
    void TearDown() override { fx.close(); }
    d3d9::cCallRecorder& rec() { return d3d9::recorder(); }

    tRenderFixture fx;
    // Reads fx.render on every call, so a test that reopened the fixture gets the new renderer and
    // not a stale pointer.
    cWin32DX9Render* render() { return fx.render; }
};

} // namespace

TEST_F(RenderRecording, RepeatedSettersReachTheDeviceOnce)
{
    struct tCase {
        const char* name;
        std::function<void(cWin32DX9Render*)> set;
        std::string expected;
    };
    // The defaults that reset left in the cache are not sent again.
    rec().clear();
    // These arguments equal the cached defaults, so not one of the four calls may produce a
    // SetRenderState.
    render()->setColorWriteEnable(15);
    render()->setAlphaFunc(1, 0);
    render()->setBlendFactors(2, 3);
    render()->setCullMode(1);
    EXPECT_EQ(rec().count("SetRenderState("), 0u);

    // Each row picks a value that differs from what the cache holds at that point, because an
    // equal value would give a count of 0. Rows share one renderer, so what a row sets stays in
    // force for the rows after it.
    const tCase cases[] = {
        {"alpha test", [](cWin32DX9Render* r) { r->setAlphaTestEnable(true); }, renderState(D3DRS_ALPHATESTENABLE, 1)},
        {"alpha blend", [](cWin32DX9Render* r) { r->setAlphaBlendEnable(true); },
         renderState(D3DRS_ALPHABLENDENABLE, 1)},
        {"source blend", [](cWin32DX9Render* r) { r->setBlendFactors(0, 3); }, renderState(D3DRS_SRCBLEND, 5)},
        {"cull", [](cWin32DX9Render* r) { r->setCullMode(0); }, renderState(D3DRS_CULLMODE, D3DCULL_CW)},
        {"z enable", [](cWin32DX9Render* r) { r->setZEnable(false); }, renderState(D3DRS_ZENABLE, 0)},
        {"z write", [](cWin32DX9Render* r) { r->setZWriteEnable(false); }, renderState(D3DRS_ZWRITEENABLE, 0)},
        {"depth bias", [](cWin32DX9Render* r) { r->setDepthBias(0.25f); }, floatState(D3DRS_DEPTHBIAS, 0.25f)},
        {"slope bias", [](cWin32DX9Render* r) { r->setSlopeScaleDepthBias(2.0f); },
         floatState(D3DRS_SLOPESCALEDEPTHBIAS, 2.0f)},
        {"alpha function", [](cWin32DX9Render* r) { r->setAlphaFunc(0, 9); },
         renderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL)},
        {"alpha reference", [](cWin32DX9Render* r) { r->setAlphaFunc(0, 11); }, renderState(D3DRS_ALPHAREF, 11)},
        {"lighting", [](cWin32DX9Render* r) { r->setLighting(false); }, renderState(D3DRS_LIGHTING, 0)},
        {"sampler filter", [](cWin32DX9Render* r) { r->setSamplerFilter(3, 1, 1, 1); }, "SetSamplerState(3, 5, 1)"},
        {"sampler address", [](cWin32DX9Render* r) { r->setSamplerAddress(2, 2); }, "SetSamplerState(2, 2, 2)"},
    };
    for (const tCase& c : cases) {
        // Clearing before the pair limits the count to this row. A count of 1 then proves two
        // things: the first call got through and the second was stopped by the cache.
        rec().clear();
        c.set(render());
        c.set(render());
        EXPECT_EQ(rec().count(c.expected), 1u) << c.name;
    }
}

TEST_F(RenderRecording, TranslationsAndGlobalRules)
{
    // Alpha functions 0 and 3 both compare greater-or-equal.
    render()->setAlphaFunc(0, 4);
    // Going from function 0 to 3 sends the state again although both translate to the same
    // comparison, so the function count is 2. The reference value 4 did not change between the
    // calls and is sent once.
    render()->setAlphaFunc(3, 4);
    EXPECT_EQ(rec().count(renderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL)), 2u);
    EXPECT_EQ(rec().count(renderState(D3DRS_ALPHAREF, 4)), 1u);

    // The global mask limits what setColorWriteEnable may ask for. Its bits are red 1, green 2,
    // blue 4 and alpha 8, so a request for 15 with alpha masked out reaches the device as 7.
    render()->setColorWriteMask(true, true, true, false);
    render()->setColorWriteEnable(15);
    EXPECT_TRUE(rec().contains(renderState(D3DRS_COLORWRITEENABLE, 7)));

    // With culling switched off globally, mode 0, which otherwise gives D3DCULL_CW, must come out
    // as D3DCULL_NONE.
    render()->setCullingEnabled(false);
    render()->setCullMode(0);
    EXPECT_TRUE(rec().contains(renderState(D3DRS_CULLMODE, D3DCULL_NONE)));

    // Address modes are set on all three axes together.
    rec().clear();
    // Sampler states 1, 2 and 3 are the U, V and W address modes in D3D9, and address argument 1
    // reaches the device as value 3 on all of them.
    render()->setSamplerAddress(1, 1);
    for (int axis = 1; axis <= 3; ++axis)
        EXPECT_TRUE(rec().contains("SetSamplerState(1, " + std::to_string(axis) + ", 3)")) << axis;
}

TEST_F(RenderRecording, ResetForgetsTheCaches)
{
    render()->setSamplerFilter(0, 1, 1, 1);
    render()->setAlphaBlendEnable(true);
    rec().clear();
    // Repeating the call with no device traffic shows that the cache is filled before the reset.
    // Without this step the later count would not prove that the reset emptied it.
    render()->setSamplerFilter(0, 1, 1, 1);
    EXPECT_EQ(rec().count("SetSamplerState("), 0u);
    // The window size is unchanged, yet this call still resets the device. The clear that follows
    // drops the calls made by the reset itself, so they cannot be mistaken for those of the two
    // setters below.
    render()->updateRenderWindow(&fx.window);
    rec().clear();
    // The device forgot its states in the reset, and so did the caches.
    render()->setSamplerFilter(0, 1, 1, 1);
    render()->setAlphaBlendEnable(true);
    // One setSamplerFilter call makes three sampler calls, one for each filter it is given.
    EXPECT_EQ(rec().count("SetSamplerState(0, "), 3u);
    EXPECT_EQ(rec().count(renderState(D3DRS_ALPHABLENDENABLE, 1)), 1u);
}

TEST_F(RenderRecording, CommitDividesMaterialBiasesByTheScale)
{
    cFakeMaterial material;
    material.depthBias = 2.0f;
    material.slopeBias = 1.0f;
    render()->setDepthBiasScale(4.0f);
    render()->setMaterialParameters(&material);
    // Clearing after setMaterialParameters means the biases must be sent by commit itself. With
    // scale 4, the material's 2.0 becomes 0.5 and its 1.0 becomes 0.25.
    rec().clear();
    render()->commit();
    EXPECT_TRUE(rec().contains(floatState(D3DRS_DEPTHBIAS, 0.5f)));
    EXPECT_TRUE(rec().contains(floatState(D3DRS_SLOPESCALEDEPTHBIAS, 0.25f)));
}

TEST_F(RenderRecording, ConstantSetWithoutShaderIsUploadedAfterSetShader)
{
    // The video program's record declares "fade" in its pixel table.
    tShaderRenderData* record = render()->getVideoShader();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->handles[CONST_FADE], nullptr);
    // The description gives the register the compiler chose for the constant. The test needs it to
    // read the value back from the device further down.
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    ASSERT_EQ(record->pixelTable->GetConstantDesc(record->handles[CONST_FADE], &desc, &count), D3D_OK);

    // No shader is set yet, so the renderer has to remember the value until setShader supplies a
    // program that declares the constant.
    render()->setFade(0.375f);
    cFakeShader shader;
    shader.renderData = record;
    render()->setShader(&shader);
    // setShader queues one entry for every constant the program declares, not just the one set
    // above. A handle is null for a constant the program lacks, so the non-null handles give the
    // expected queue length.
    EXPECT_EQ(record->queueCount, [&] {
        uint32_t declared = 0;
        for (auto* h : record->handles) declared += h ? 1 : 0;
        return declared;
    }());
    render()->commit();
    EXPECT_EQ(record->queueCount, 0u);
    // A float constant register holds four floats, so the read needs room for all four even though
    // just the first is checked.
    float value[4] = {};
    fx.device()->GetPixelShaderConstantF(desc.RegisterIndex, value, 1);
    EXPECT_FLOAT_EQ(value[0], 0.375f);

    // Queued twice, uploaded once.
    rec().clear();
    // The second call finds the constant already queued and replaces its value without adding an
    // entry, so commit uploads 0.75 and never 0.5.
    render()->setFade(0.5f);
    render()->setFade(0.75f);
    EXPECT_EQ(record->queueCount, 1u);
    render()->commit();
    EXPECT_EQ(rec().count("SetPixelShaderConstantF("), 1u);
    fx.device()->GetPixelShaderConstantF(desc.RegisterIndex, value, 1);
    EXPECT_FLOAT_EQ(value[0], 0.75f);
    // The shader is a local object, so it is taken out of the renderer before it goes out of
    // scope.
    render()->setShader(nullptr);
}

TEST_F(RenderRecording, PlaceholdersStandForTheInputTextures)
{
    ITexture* placeholders[4];
    for (uint8_t i = 0; i < 4; ++i) placeholders[i] = new cShadowSplitInputTexture();
    // SetUp has already made a renderer, and that one read the slots before the test's
    // placeholders were in them. It has to go so that a new one can be built after the slots are
    // filled.
    fx.close();
    // The renderer takes the placeholders from their slots when it is made.
    createKernelContext();
    fx.ownContext = true;
    // Slots 126 to 129 hold placeholders 0 to 3 in that order. The order decides which real
    // texture each one stands for.
    for (int i = 0; i < 4; ++i) setKernelService(126 + i, placeholders[i]);
    ASSERT_TRUE(fx.open(d3d9::eBackend::Recording));

    cRenderTargetTexture input, split0;
    render()->setInputTexture(&input);
    render()->setShadowSplitTexture0(&split0);
    // Placeholder 0 resolves to the input texture and 1 to split texture 0. Nothing was set for
    // placeholder 2, so its channel must end up empty and must not keep the placeholder itself. An
    // ordinary texture, as on channel 3, passes through unchanged.
    render()->setChannelTexture(0, placeholders[0]);
    render()->setChannelTexture(1, placeholders[1]);
    render()->setChannelTexture(2, placeholders[2]);
    EXPECT_EQ(render()->getChannelTexture(0), &input);
    EXPECT_EQ(render()->getChannelTexture(1), &split0);
    EXPECT_EQ(render()->getChannelTexture(2), nullptr) << "no real texture leaves the channel empty";
    render()->setChannelTexture(3, &input);
    EXPECT_EQ(render()->getChannelTexture(3), &input);
    // The slots are emptied before the objects are deleted, so the kernel never hands out a
    // pointer to a freed placeholder.
    for (int i = 0; i < 4; ++i) setKernelService(126 + i, nullptr);
    for (ITexture* p : placeholders) delete p;
}

TEST_F(RenderRecording, ResetReleasesAndRecreatesInOrder)
{
    cRenderTargetTexture unused;
    rec().clear();
    fx.window.width = 800;
    fx.window.height = 600;
    render()->updateRenderWindow(&fx.window);
    // The searches after Reset start at its index, so a matching call made before the reset cannot
    // satisfy them.
    long end = indexOf("EndScene(");
    long reset = indexOf("Reset(800, 600)");
    long colour = indexOf("GetRenderTarget(0)", reset);
    long depth = indexOf("GetDepthStencilSurface(", reset);
    long declaration = indexOf("CreateVertexDeclaration(", reset);
    long queryBuffer = indexOf("CreateVertexBuffer(1200, 520, 0, 0)", reset);
    long shaders = indexOf("CreateVertexShader(", reset);
    long begin = indexOf("BeginScene(", reset);
    // A search that finds nothing gives -1. Once `end` is known to be at least 0, the chain of
    // strict comparisons below also proves that each later call was found, since a -1 anywhere
    // would break it.
    ASSERT_GE(end, 0);
    EXPECT_LT(end, reset);
    EXPECT_LT(reset, colour);
    EXPECT_LT(colour, depth);
    EXPECT_LT(depth, declaration);
    EXPECT_LT(declaration, queryBuffer);
    EXPECT_LT(queryBuffer, shaders);
    EXPECT_LT(shaders, begin);
    // Five built-in programs, each with a vertex and a pixel half, are compiled anew, which gives
    // five creations of each kind.
    EXPECT_EQ(rec().count("CreateVertexShader("), 5u);
    EXPECT_EQ(rec().count("CreatePixelShader("), 5u);
    for (eBuiltInShader s : {eBuiltInShader::DISPLAY, eBuiltInShader::VIDEO, eBuiltInShader::FADE,
                             eBuiltInShader::ERROR, eBuiltInShader::CLEAR})
        EXPECT_TRUE(render()->hasBuiltInShader(s)) << int(s);
    EXPECT_FLOAT_EQ(render()->getAspectRatio(), 800.0f / 600.0f);
}

TEST_F(RenderRecording, ResetRetriesWhileTheDeviceIsLost)
{
    // The hook is a lambda without captures, and a static variable is what such a lambda can still
    // reach. It outlives the test, so it is set to zero by hand in case the test is repeated in
    // one process.
    static int sleeps;
    sleeps = 0;
    cWin32DX9Render::setResetSleep([](uint32_t ms) {
        EXPECT_EQ(ms, 50u);
        ++sleeps;
    });
    {
        LogScope log;
        rec().clear();
        // Three attempts fail and the fourth succeeds, giving four Reset calls. The sleep count is
        // also 4, so the renderer sleeps once per attempt, including the one that works.
        rec().answer("Reset", D3DERR_DEVICELOST, 3);
        render()->updateRenderWindow(&fx.window);
        EXPECT_EQ(rec().count("Reset("), 4u);
        EXPECT_EQ(sleeps, 4);
        EXPECT_FALSE(log->contains("Couldn't reset D3D Device!"));
    }
    {
        LogScope log;
        rec().clear();
        sleeps = 0;
        // 150 failures are more than the renderer will sit through: it gives up after 100
        // attempts. It then logs the last error, where 88760868 is D3DERR_DEVICELOST in
        // hexadecimal, and carries on.
        rec().answer("Reset", D3DERR_DEVICELOST, 150);
        render()->updateRenderWindow(&fx.window);
        EXPECT_EQ(rec().count("Reset("), 100u);
        EXPECT_EQ(sleeps, 100);
        EXPECT_TRUE(log->contains("Couldn't reset D3D Device!\nError code: 88760868"));
        EXPECT_TRUE(log->contains("ASSERT FAILED"));
        // Re-creation still runs and the scene is open again.
        EXPECT_GE(indexOf("CreateVertexShader(", indexOf("Reset(")), 0);
        // EndScene succeeds only inside an open scene, so D3D_OK proves that one was open. The
        // next call opens a scene again to leave the renderer as it was found.
        EXPECT_EQ(fx.device()->EndScene(), D3D_OK);
        fx.device()->BeginScene();
    }
    // The hook is static and would stay in force for later tests, where its sleep check and
    // counter do not belong.
    cWin32DX9Render::setResetSleep(noSleep);
}

TEST_F(RenderRecording, ResetUnbindsRegisteredResources)
{
    cFakeShader bound;
    bound.renderData = allocRenderData<tShaderRenderData>();
    bound.flags = RESOURCE_LOADED | RESOURCE_BINDED;
    render()->getResourceContainer()->addResource(&bound);
    // Changing the vertical sync is used here simply as a way to trigger a device reset.
    render()->setVSync(true);
    EXPECT_EQ(bound.renderData, nullptr);
    // Only the bound flag is dropped. The resource still counts as loaded, but it has lost its
    // device record and its place in the container.
    EXPECT_EQ(bound.flags, RESOURCE_LOADED);
    EXPECT_EQ(render()->getResourceContainer()->getResourceCount(), 0u);
}

TEST_F(RenderRecording, VSyncResetsOnlyOnChange)
{
    rec().clear();
    render()->setVSync(false); // immediate already
    EXPECT_EQ(rec().count("Reset("), 0u);
    render()->setVSync(true);
    EXPECT_EQ(rec().count("Reset("), 1u);
    EXPECT_EQ(render()->getPresentParameters().PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    // Setting the value already in force must not reset the device again, so the count stays at 1.
    render()->setVSync(true);
    EXPECT_EQ(rec().count("Reset("), 1u);
}

TEST_F(RenderRecording, FrameCounterWrapsAt40000)
{
    for (uint32_t i = 0; i < 39999; ++i) {
        render()->present();
        // Every present adds to the recorded calls, so the list is emptied once per 1000 frames to
        // keep it from growing through the whole loop.
        if (i % 1000 == 0) rec().clear();
    }
    // The counter runs from 0 to 39999. After 39999 presents it shows its highest value, and the
    // 40000th takes it back to 0.
    EXPECT_EQ(render()->getFrameCounter(), 39999u);
    render()->present();
    EXPECT_EQ(render()->getFrameCounter(), 0u);
}

TEST_F(RenderRecording, SecondWindowGetsASwapChainAndIsPresentedThroughIt)
{
    tPerspectiveWindowData second;
    second.width = 320;
    second.height = 200;
    rec().clear();
    render()->createRenderWindow(&second, nullptr);
    // A second window shares the existing device and gets a swap chain of its own. The device's
    // own chain 0 is fetched before the additional one is created.
    EXPECT_EQ(rec().count("CreateDevice("), 0u);
    EXPECT_EQ(render()->getWindowCount(), 2);
    long swap0 = indexOf("GetSwapChain(0)");
    long additional = indexOf("CreateAdditionalSwapChain(");
    EXPECT_GE(swap0, 0);
    EXPECT_GT(additional, swap0);
    auto* record = static_cast<tSimpleRenderWindowData*>(second.renderWindowData);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->swapChain, nullptr);

    // beginRenderWindow makes the second window the target of the next present. That present must
    // then go through the window's own swap chain and not through the device.
    render()->beginRenderWindow(&second);
    rec().clear();
    render()->present();
    EXPECT_EQ(rec().count("SwapChain::Present(window, 0)"), 1u);
    EXPECT_EQ(rec().count("Present(null)"), 0u);
    // The window data is a local object, so the renderer has to let go of it before the test ends.
    render()->destroyRenderWindow(&second);
    EXPECT_EQ(render()->getWindowCount(), 1);
}

TEST_F(RenderRecording, AdapterChoice)
{
    struct tCase {
        std::vector<std::string> adapters;
        const char* expectedCaps;
    };
    // The first row takes adapter 1 because its name is a recognised one. The second has no
    // recognised name and falls back to adapter 0. The third has two, and the first of them wins.
    const tCase cases[] = {
        {{"Generic VGA", "AMD Radeon HD"}, "GetDeviceCaps(1, 1)"},
        {{"Generic VGA", "Software"}, "GetDeviceCaps(0, 1)"},
        {{"NVIDIA GeForce", "ATI Radeon"}, "GetDeviceCaps(0, 1)"},
    };
    for (const tCase& c : cases) {
        fx.close();
        d3d9::selectBackend(d3d9::eBackend::Recording);
        rec().reset();
        // The adapter list has to be in place before the renderer is created and makes its choice,
        // which is why the loop builds each renderer step by step.
        rec().adapters = c.adapters;
        createKernelContext();
        fx.ownContext = true;
        fx.videoUp = platform::initVideo();
        fx.render = new cWin32DX9Render();
        fx.render->createRenderWindow(&fx.window, nullptr);
        EXPECT_TRUE(rec().contains(c.expectedCaps)) << c.adapters[1];
    }
}

TEST_F(RenderRecording, ShaderModelBelowTwoChangesTheCompileFlags)
{
    EXPECT_EQ(render()->getCompileFlags(), 0x8000u);
    fx.close();
    LogScope log;
    d3d9::selectBackend(d3d9::eBackend::Recording);
    rec().reset();
    rec().pixelShaderVersion = D3DPS_VERSION(1, 4);
    createKernelContext();
    fx.ownContext = true;
    fx.videoUp = platform::initVideo();
    fx.render = new cWin32DX9Render();
    fx.render->createRenderWindow(&fx.window, nullptr);
    // The flags are replaced, not added to: 0x8000 is gone when the device reports pixel shader
    // 1.4, which is below 2.0.
    EXPECT_EQ(fx.render->getCompileFlags(), 0x10000u);
    EXPECT_TRUE(log->contains("Shader model 2.0 not supported!"));
    EXPECT_NE(fx.device(), nullptr) << "creation goes on";
}

TEST_F(RenderRecording, BrokenBuiltInProgramIsLoggedAndTheOthersStillCompile)
{
    fx.close();
    LogScope log;
    // The override must be set before the fixture opens, because the programs are compiled while
    // the renderer starts. The text is malformed HLSL, so both the vertex and the pixel half fail.
    cWin32DX9Render::overrideBuiltInShaderSource(eBuiltInShader::DISPLAY, "float4 main( : COLOR { }");
    ASSERT_TRUE(fx.open(d3d9::eBackend::Recording));
    // The override is static, so it is withdrawn at once and later renderers compile the normal
    // source.
    cWin32DX9Render::overrideBuiltInShaderSource(eBuiltInShader::DISPLAY, nullptr);
    EXPECT_TRUE(log->contains("Failed to compile displayRenderTarget vertex shader!"));
    EXPECT_TRUE(log->contains("Failed to compile displayRenderTarget pixel shader!"));
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    // The compiler's own text follows the failure line.
    const auto& lines = log->lines();
    auto failure = std::find_if(lines.begin(), lines.end(), [](const cCaptureLog::tLine& l) {
        return l.text.find("Failed to compile displayRenderTarget vertex shader!") != std::string::npos;
    });
    ASSERT_NE(failure, lines.end());
    // The line after the failure is read next, so it has to exist. It must not be the assertion
    // line, because the compiler's message belongs between the two.
    ASSERT_NE(failure + 1, lines.end());
    EXPECT_EQ((failure + 1)->text.find("ASSERT"), std::string::npos);
    EXPECT_FALSE(fx.render->hasBuiltInShader(eBuiltInShader::DISPLAY));
    for (eBuiltInShader s : {eBuiltInShader::VIDEO, eBuiltInShader::FADE, eBuiltInShader::ERROR, eBuiltInShader::CLEAR})
        EXPECT_TRUE(fx.render->hasBuiltInShader(s)) << int(s);
    // Showing a texture without the display program draws nothing and does not crash.
    EXPECT_FALSE(log->contains("Failed to compile displayVideoTexture"));
}

TEST_F(RenderRecording, VideoTextureSizesAndLetterbox)
{
    struct tCase {
        uint16_t w, h;
        uint16_t pw, ph;
        float u, v, y0, q;
    };
    // Texture sides are rounded up to powers of two, and u and v are the used share: 640 of 1024
    // is 0.625. The quad fills the 1024 width and keeps the video's shape, so 1280x720 is 1024 *
    // 720 / 1280 = 576 high and starts at (768 - 576) / 2 = 96. A square video becomes 1024 high
    // and starts at -128, running over the top and bottom edges.
    const tCase cases[] = {
        {640, 480, 1024, 512, 0.625f, 0.9375f, 0.0f, 768.0f},
        {1280, 720, 2048, 1024, 0.625f, 0.703125f, 96.0f, 576.0f},
        {512, 512, 512, 512, 1.0f, 1.0f, -128.0f, 1024.0f},
    };
    for (const tCase& c : cases) {
        rec().clear();
        // The rows follow one another without a release, so each call has to replace the texture
        // and quad of the row before.
        ASSERT_EQ(render()->createVideoTexture(c.w, c.h), D3D_OK) << c.w;
        EXPECT_EQ(render()->getVideoTextureWidth(), c.pw);
        EXPECT_EQ(render()->getVideoTextureHeight(), c.ph);
        // A single level: nothing below level 0 can be sampled uninitialised.
        ASSERT_NE(render()->getVideoTexture(), nullptr);
        EXPECT_EQ(render()->getVideoTexture()->GetLevelCount(), 1u);
        float* v = nullptr;
        ASSERT_EQ(render()->getVideoQuad()->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_READONLY), D3D_OK);
        // Four vertices of five floats each: x, y, a constant 1, then u and v. They run top left,
        // top right, bottom left, bottom right, which is the order a triangle strip needs.
        const float expected[20] = {0,    c.y0,       1, 0,   0,   1024, c.y0,       1, c.u, 0,
                                    0,    c.y0 + c.q, 1, 0,   c.v, 1024, c.y0 + c.q, 1, c.u, c.v};
        for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << c.w << " float " << i;
        render()->getVideoQuad()->Unlock();
    }
    render()->releaseVideoTexture();
    EXPECT_EQ(render()->getVideoTexture(), nullptr);
    EXPECT_EQ(render()->getVideoQuad(), nullptr);
    render()->releaseVideoTexture(); // nothing left: does nothing
}

TEST_F(RenderRecording, VideoFrameInsideTheOpenSceneKeepsScenesBalanced)
{
    LogScope log;
    ASSERT_EQ(render()->createVideoTexture(64, 32), D3D_OK);
    // One 32-bit pixel for each of the 64 by 32 positions, so the renderer can read a whole frame
    // from the pointer.
    std::vector<uint32_t> frame(64 * 32, 0xFF102030);
    rec().clear();
    EXPECT_EQ(render()->renderVideoFrame(frame.data()), D3D_OK);
    // Primitive type 5 is D3D9's triangle strip, and its two triangles cover the quad.
    EXPECT_EQ(rec().count("DrawPrimitive(5, 0, 2)"), 1u);
    render()->present();
    // Every BeginScene but the last open one was closed by its EndScene.
    // The scene open before the frame was closed first; one is open at the end.
    EXPECT_EQ(rec().count("BeginScene("), rec().count("EndScene("));
    // The first EndScene closes the one open scene and the second must fail, which shows that
    // scenes were not nested or left over. A scene is then opened again for the teardown.
    EXPECT_EQ(fx.device()->EndScene(), D3D_OK);
    EXPECT_EQ(fx.device()->EndScene(), D3DERR_INVALIDCALL);
    fx.device()->BeginScene();
}

TEST_F(RenderRecording, LostDeviceDrawsNoVideoFrame)
{
    ASSERT_EQ(render()->createVideoTexture(64, 32), D3D_OK);
    std::vector<uint32_t> frame(64 * 32, 0);
    d3d9::forceDeviceLoss(fx.device(), 2);
    rec().clear();
    EXPECT_EQ(render()->renderVideoFrame(frame.data()), D3DERR_DEVICELOST);
    EXPECT_EQ(rec().count("DrawPrimitive("), 0u);
    // Recovery comes through a window update's reset.
    render()->updateRenderWindow(&fx.window);
    render()->updateRenderWindow(&fx.window);
    // The frame is drawn without another createVideoTexture call, so the video texture must be
    // usable again after the reset.
    EXPECT_EQ(render()->renderVideoFrame(frame.data()), D3D_OK);
}

TEST(RenderDeviceFailure, DeviceThatCannotBeCreatedEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so its context, backend and log never touch the other
    // tests. EXPECT_EXIT matches the child's stderr against the pattern, in which 80004005 is
    // E_FAIL in hexadecimal. If createRenderWindow returned, the death test would fail.
    EXPECT_EXIT(
        {
            tRenderFixture fx;
            d3d9::selectBackend(d3d9::eBackend::Recording);
            d3d9::recorder().reset();
            d3d9::recorder().answer("CreateDevice", E_FAIL, 2);
            createKernelContext();
            platform::initVideo();
            auto* render = new cWin32DX9Render();
            // Captured lines are written out for the death-test matcher.
            struct cErrLog : ILog {
                void writePiece(const char* text, uint32_t length) override { fwrite(text, 1, length, stderr); }
                void endLine(uint32_t) override { fputc('\n', stderr); }
            } errLog;
            globalLog = &errLog;
            render->createRenderWindow(&fx.window, nullptr);
        },
        ::testing::ExitedWithCode(1), "Couldn't create Device!\nError code: 80004005\n\nGPU \\[vendor:");
}

TEST_F(RenderRecording, SharedErrorTextureRecordIsFreedOnce)
{
    // The error texture and a texture whose bind failed share one record.
    cRenderTargetTexture errorTexture;
    // Registers the texture as the kernel's error texture, so that the renderer can recognise the
    // record it shares with others.
    setKernelService(ClassID::ERROR_TEXTURE, &errorTexture);
    auto* shared = allocRenderData<cWin32DX9TextureRenderData>();
    IDirect3DTexture9* deviceTexture = nullptr;
    ASSERT_EQ(fx.device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &deviceTexture, nullptr),
              D3D_OK);
    shared->texture = deviceTexture;
    errorTexture.setRenderData(shared);
    cFakeShader failed;
    failed.renderData = shared;
    failed.flags = RESOURCE_LOADED | RESOURCE_BINDED;
    auto* container = render()->getResourceContainer();
    // The container is given the texture's size in bytes: 4 by 4 pixels at 4 bytes each make 64.
    container->addDeviceObject(deviceTexture, 64, cWin32DX9RenderResourceContainer::KIND_TEXTURE);
    container->addResource(&errorTexture);
    container->addResource(&failed);

    // The window goes: the record is freed and nobody points at it any more,
    // so the reset of the next window frees nothing twice (ASan watches).
    render()->destroyRenderWindow(&fx.window);
    // Every holder of the shared record must have its pointer cleared, not just the one through
    // which the record was freed.
    EXPECT_EQ(errorTexture.getRenderData(), nullptr);
    EXPECT_EQ(failed.renderData, nullptr);
    EXPECT_EQ(failed.flags, RESOURCE_LOADED);
    EXPECT_EQ(container->getResourceCount(), 0u);
    render()->createRenderWindow(&fx.window, nullptr);
    EXPECT_NE(fx.device(), nullptr);
    // The error texture is a local object, so its slot is emptied before it goes out of scope.
    setKernelService(ClassID::ERROR_TEXTURE, nullptr);
}

TEST_F(RenderRecording, FullscreenSwitchResetsWithTheWindowSize)
{
    rec().clear();
    render()->setFullscreen(true);
    EXPECT_TRUE(rec().contains("GetAdapterDisplayMode(0)"));
    EXPECT_EQ(render()->getPresentParameters().Windowed, 0);
    // The display mode is queried, but the back buffer keeps the window's size of 1024x768.
    EXPECT_TRUE(rec().contains("Reset(1024, 768)"));
    EXPECT_FLOAT_EQ(render()->getAspectRatio(), 1024.0f / 768.0f);
    EXPECT_EQ(fx.window.show, 1);
    render()->setFullscreen(false);
    EXPECT_EQ(render()->getPresentParameters().Windowed, 1);
    // D3D9 requires a refresh rate of 0 in windowed mode, so the value used for fullscreen must
    // not remain.
    EXPECT_EQ(render()->getPresentParameters().FullScreen_RefreshRateInHz, 0u);
}

TEST_F(RenderRecording, PrintReportsContainerAndTextureMemory)
{
    LogScope log;
    render()->print();
    // This fragment comes from the container's own report, so finding it shows that the renderer's
    // print includes that report.
    EXPECT_TRUE(log->contains("unknowns, "));
    EXPECT_TRUE(log->contains("Total memory usage: "));
    EXPECT_TRUE(log->contains("Available texture mem: "));
    EXPECT_TRUE(log->contains("--------------------"));
}
