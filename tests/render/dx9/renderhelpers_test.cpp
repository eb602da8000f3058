// The material, texture and draw helpers, seen through the renderer
// operations they call: a renderer that logs those calls and keeps its caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes.h"
#include "implementation/base/icursor.h"
#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "platform/d3d9/d3d9layer.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"
#include "support/logcapture.h"
#include "testgeometry.h"

using namespace rendertest;

namespace {

// A texture without pixels that begins loaded but not bound. Tests change its state flags and
// format to steer the helpers, and the name identifies it in the call log.
class cHelperTexture : public tResourceState<ITexture, RESOURCE_LOADED> {
public:
    uint32_t format = ITexture::RGBA;
    const char* name;
    explicit cHelperTexture(const char* n = "t") : name(n) {}
    void print() override {}
    void echo() override {}
    void preload() override {}
    uint32_t getFormat() override { return format; }
    uint16_t getWidth() override { return 1; }
    uint16_t getHeight() override { return 1; }
    void* getData(uint32_t, uint32_t) override { return nullptr; }
    uint32_t getDataSize() override { return 0; }
    uint8_t getSurfaceCount() override { return 1; }
    uint8_t getMipMapCount() override { return 0; }
    void setRenderDebugMessage(const char*) override {}
};

// A material whose answers are plain fields. It does not own its textures or shader, so they must
// outlive its use. An index past the end gives a null texture or address mode 0, which lets a test
// list textures and leave addressModes empty.
class cHelperMaterial : public cFakeMaterial {
public:
    // Returned as the render state, which the renderer takes as the blend mode.
    uint32_t mode = 3;
    std::vector<ITexture*> textures;
    std::vector<uint32_t> addressModes;
    IShader* shader = nullptr;
    uint8_t getNTexture() override { return uint8_t(textures.size()); }
    ITexture* getTexture(uint8_t i) override { return i < textures.size() ? textures[i] : nullptr; }
    uint32_t getTextureAddressMode(uint8_t i) override { return i < addressModes.size() ? addressModes[i] : 0; }
    IShader* getShader() override { return shader; }
    uint32_t getRenderState() override { return mode; }
};

// Widening to int64_t gives bool, uint8_t and the signed types one format: true is logged as 1 and
// mode 255 as 255.
std::string num(int64_t v) { return std::to_string(v); }

// Logs every operation the helpers call. State operations still reach the
// renderer's caches; binding and the draw protocol are only logged (binding
// marks the resource bound, as the renderer would).
class cLoggingRender : public cWin32DX9Render {
public:
    // Entries in call order. Tests clear the list between steps so that each expectation covers
    // one operation.
    std::vector<std::string> calls;
    void log(std::string entry) { calls.push_back(std::move(entry)); }

    // A test's own call to getMaterial is logged too, so checks on the exact log or its last entry
    // have to come before it.
    IMaterial* getMaterial() override
    {
        log("getMaterial");
        return cWin32DX9Render::getMaterial();
    }
    void setBlendMode(uint8_t m) override
    {
        // Logged before forwarding, so anything the base method calls in turn would appear after
        // this entry.
        log("blendMode " + num(m));
        cWin32DX9Render::setBlendMode(m);
    }
    void setAlphaTestEnable(bool on) override
    {
        log("alphaTest " + num(on));
        cWin32DX9Render::setAlphaTestEnable(on);
    }
    void setAlphaBlendEnable(bool on) override
    {
        log("alphaBlend " + num(on));
        cWin32DX9Render::setAlphaBlendEnable(on);
    }
    void setBlendFactors(int32_t s, int32_t d) override
    {
        log("blend " + num(s) + " " + num(d));
        cWin32DX9Render::setBlendFactors(s, d);
    }
    void setColorWriteEnable(uint8_t m) override
    {
        log("colorWrite " + num(m));
        cWin32DX9Render::setColorWriteEnable(m);
    }
    void setCullMode(int32_t m) override
    {
        log("cull " + num(m));
        cWin32DX9Render::setCullMode(m);
    }
    void setZEnable(bool on) override
    {
        log("z " + num(on));
        cWin32DX9Render::setZEnable(on);
    }
    void setZWriteEnable(bool on) override
    {
        log("zWrite " + num(on));
        cWin32DX9Render::setZWriteEnable(on);
    }
    void setAlphaFunc(int32_t f, uint8_t r) override
    {
        log("alphaFunc " + num(f) + " " + num(r));
        cWin32DX9Render::setAlphaFunc(f, r);
    }
    // The cast to cHelperTexture holds only because every texture in these tests is one; another
    // ITexture type here would be undefined behaviour.
    void setChannelTexture(uint8_t c, ITexture* t) override
    {
        log("channel " + num(c) + " " + (t ? static_cast<cHelperTexture*>(t)->name : "null"));
        cWin32DX9Render::setChannelTexture(c, t);
    }
    void setSamplerAddress(uint8_t c, int32_t m) override
    {
        log("address " + num(c) + " " + num(m));
        cWin32DX9Render::setSamplerAddress(c, m);
    }
    void setMaterialParameters(IMaterial* m) override
    {
        log(std::string("parameters ") + (m ? "material" : "null"));
        cWin32DX9Render::setMaterialParameters(m);
    }
    void setShader(IShader* s) override
    {
        log(std::string("shader ") + (s ? "shader" : "null"));
        cWin32DX9Render::setShader(s);
    }
    // Does not forward, so no device resource is made. The flag still has to be set, because the
    // helpers decide from it what to bind and what to unbind.
    void bindTexture(ITexture* t) override
    {
        log(std::string("bindTexture ") + static_cast<cHelperTexture*>(t)->name);
        t->setStateFlags(uint8_t(t->getStateFlags() | RESOURCE_BINDED));
    }
    void unbindTexture(ITexture* t) override
    {
        log(std::string("unbindTexture ") + static_cast<cHelperTexture*>(t)->name);
        // Clears only the bound bit and keeps the loaded one, so the texture can be bound again.
        // The cast is there because the operators work in int.
        t->setStateFlags(uint8_t(t->getStateFlags() & ~RESOURCE_BINDED));
    }
    void bindShader(IShader* s) override
    {
        log("bindShader");
        s->setStateFlags(uint8_t(s->getStateFlags() | RESOURCE_BINDED));
    }
    void unbindShader(IShader* s) override
    {
        log("unbindShader");
        s->setStateFlags(uint8_t(s->getStateFlags() & ~RESOURCE_BINDED));
    }
    // From here on only whether a pointer was given is logged, not what it points to, and nothing
    // reaches the renderer.
    void setWorldMatrix(const Matrix4* m) override { log(std::string("world ") + (m ? "matrix" : "null")); }
    void setGeometry(IGeometry* g) override { log(std::string("geometry ") + (g ? "geometry" : "null")); }
    void setLightData(cNearData* l) override { log(std::string("lights ") + (l ? "set" : "null")); }
    void setSkinData(ISkinData* s) override { log(std::string("skin ") + (s ? "set" : "null")); }
    void setUvData(IUvData* u) override { log(std::string("uv ") + (u ? "set" : "null")); }
    void setDamageData(IDamageData* d) override { log(std::string("damage ") + (d ? "set" : "null")); }
    void setHistoryComponent(IHistoryComponent* h) override { log(std::string("history ") + (h ? "set" : "null")); }
    void setQuery(uint8_t id) override { log("query " + num(id)); }
    // Tenths as whole numbers keep float formatting out of the expected strings: 0.5 is logged as
    // 5 and 1.0 as 10. The pointer is read without a check, so every draw helper must supply a
    // colour.
    void setColor(const Vector4* c) override
    {
        log("color " + num(int(c->x * 10)) + " " + num(int(c->y * 10)) + " " + num(int(c->z * 10)) + " " +
            num(int(c->w * 10)));
    }
    void commit() override { log("commit"); }
    void renderMesh() override { log("renderMesh"); }
    void doRenderIntermediate() override { log("doRenderIntermediate"); }
    void doRenderQuery() override { log("doRenderQuery"); }
};

// Tells the state calls of a blend preset from the rest by prefix. The space in "blend " keeps
// "blendMode 7" out, and the space in "z " keeps it apart from "zWrite", which has its own entry.
bool isPresetCall(const std::string& c)
{
    for (const char* prefix : {"alphaTest", "alphaBlend", "blend ", "colorWrite", "cull", "z ", "zWrite", "alphaFunc"})
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

// Runs the renderer on the recording back end, so state changes need no real graphics device. The
// renderer is created after the kernel context and deleted before it.
class RenderHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The back end is chosen and its recorder emptied before the renderer exists, so nothing
        // carries over from an earlier test.
        d3d9::selectBackend(d3d9::eBackend::Recording);
        d3d9::recorder().reset();
        createKernelContext();
        render = new cLoggingRender();
        shaderData = allocRenderData<tShaderRenderData>();
        // The fake shader only points at this block; the fixture allocates it and frees it in
        // TearDown.
        shader.renderData = shaderData;
    }
    void TearDown() override
    {
        delete render;
        freeRenderData(shaderData);
        destroyKernelContext();
        // Leaves OpenGL selected for whatever runs next in the same process.
        d3d9::selectBackend(d3d9::eBackend::OpenGL);
    }
    // The state calls alone, still in call order, so comparing the result checks the sequence as
    // well as the values.
    std::vector<std::string> presetCalls() const
    {
        std::vector<std::string> out;
        for (const auto& c : render->calls)
            if (isPresetCall(c)) out.push_back(c);
        return out;
    }

    cLoggingRender* render = nullptr;
    cFakeShader shader;
    tShaderRenderData* shaderData = nullptr;
};

} // namespace

TEST_F(RenderHelpers, EachBlendModeAppliesItsPreset)
{
    // Blend modes that share one preset, with the state calls expected for each of them.
    struct tRow {
        std::vector<uint32_t> modes;
        std::vector<std::string> calls;
    };
    // Builds the expected calls in the order the renderer makes them. The alpha function appears
    // only with alpha testing and the factors only where a string is given. For mode 6 this yields
    // alphaTest 1, alphaFunc 0 128, alphaBlend 0, colorWrite 15, cull 1, z 1, zWrite 1.
    auto row = [](bool test, bool blend, const char* factors, int cull, bool z, bool zWrite) {
        std::vector<std::string> c{"alphaTest " + num(test)};
        if (test) c.push_back("alphaFunc 0 128");
        c.push_back("alphaBlend " + num(blend));
        if (factors) c.push_back(std::string("blend ") + factors);
        c.push_back("colorWrite 15");
        c.push_back("cull " + num(cull));
        c.push_back("z " + num(z));
        c.push_back("zWrite " + num(zWrite));
        return c;
    };
    // The rows together cover every mode from 1 to 22 once.
    const tRow rows[] = {
        {{1, 3}, row(false, false, nullptr, 1, true, true)},
        {{2}, row(false, false, nullptr, 1, false, false)},
        {{4}, row(false, true, "0 1", 2, true, false)},
        {{5}, row(false, true, "0 1", 1, true, true)},
        {{6}, row(true, false, nullptr, 1, true, true)},
        {{7, 9, 13, 15, 17}, row(false, true, "0 1", 1, true, false)},
        {{8}, row(false, true, "0 1", 2, true, true)},
        {{10}, row(false, true, "2 2", 1, true, false)},
        {{11}, row(false, true, "2 2", 2, true, false)},
        {{12, 21}, row(false, false, nullptr, 1, false, true)},
        {{14, 16, 18}, row(false, true, "2 2", 1, false, false)},
        {{19}, row(false, true, "2 2", 2, true, false)},
        {{20}, row(false, true, "0 1", 1, false, true)},
        {{22}, row(false, true, "2 2", 1, false, true)},
    };
    for (const tRow& r : rows)
        for (uint32_t mode : r.modes) {
            cHelperMaterial material;
            material.mode = mode;
            // A null material in between always forces the next preset.
            render->setMaterial(nullptr);
            // Drops the calls made by the null material, which would otherwise stand at the front
            // of the log.
            render->calls.clear();
            render->setMaterial(&material);
            // The current material is looked up first, then the mode is stored, and only after
            // that do the preset's states follow.
            EXPECT_EQ(render->calls.front(), "getMaterial") << mode;
            EXPECT_EQ(render->calls[1], "blendMode " + num(mode)) << mode;
            EXPECT_EQ(presetCalls(), r.calls) << mode;
            EXPECT_EQ(render->getBlendMode(), mode);
        }
}

TEST_F(RenderHelpers, BlendModesWithoutPreset)
{
    // All four modes are stored without touching a state, but 0 and 23 also log a failed assertion
    // while 24 and 200 pass silently.
    for (uint32_t mode : {0u, 23u, 24u, 200u}) {
        // A fresh scope for each mode, so the count below belongs to that mode alone.
        LogScope log;
        cHelperMaterial material;
        material.mode = mode;
        render->setMaterial(nullptr);
        render->calls.clear();
        render->setMaterial(&material);
        EXPECT_TRUE(presetCalls().empty()) << mode;
        EXPECT_EQ(render->getBlendMode(), mode) << mode;
        EXPECT_EQ(log->count("ASSERT FAILED"), (mode == 0 || mode == 23) ? 1u : 0u) << mode;
    }
}

TEST_F(RenderHelpers, RepeatedMaterialAndRepeatedModeTouchNothing)
{
    cHelperTexture a("a");
    cHelperMaterial first, second;
    first.mode = second.mode = 7;
    first.textures = {&a};
    first.shader = &shader;
    render->setMaterial(&first);
    render->calls.clear();
    render->setMaterial(&first);
    // Setting the same material pointer again stops after the lookup: no textures, parameters or
    // shader are sent.
    EXPECT_EQ(render->calls, std::vector<std::string>{"getMaterial"});

    // Same blend mode: no preset, even though other code changed a state since.
    render->setZWriteEnable(true);
    render->calls.clear();
    render->setMaterial(&second);
    EXPECT_TRUE(presetCalls().empty());
    EXPECT_EQ(render->getMaterial(), &second);

    // A null material: mode 255, parameters and shader cleared, channels kept.
    render->calls.clear();
    // The exact list also shows that no channel call is made.
    render->setMaterial(nullptr);
    EXPECT_EQ(render->calls,
              (std::vector<std::string>{"getMaterial", "blendMode 255", "parameters null", "shader null"}));
}

TEST_F(RenderHelpers, TexturesGoToTheirChannelsAndTheRestAreEmptied)
{
    cHelperTexture t[5];
    const char* names[5] = {"t0", "t1", "t2", "t3", "t4"};
    for (int i = 0; i < 5; ++i) t[i].name = names[i];
    cHelperMaterial five, three;
    // Moving from five to three covers each case: channel 0 keeps t0, channels 1 and 2 swap their
    // textures, and channels 3 and 4 lose theirs.
    five.textures = {&t[0], &t[1], &t[2], &t[3], &t[4]};
    three.textures = {&t[0], &t[2], &t[1]};
    three.addressModes = {1, 5, 2};
    three.shader = &shader;
    // Fills channels 0 to 4 first; the log is then cleared so that only the change to the second
    // material is seen.
    render->setMaterial(&five);
    render->calls.clear();
    render->setMaterial(&three);
    std::vector<std::string> channelCalls;
    // Keeps channel, address, shader and parameter calls in one list, because their order relative
    // to each other is part of what is checked.
    for (const auto& c : render->calls)
        if (c.rfind("channel", 0) == 0 || c.rfind("address", 0) == 0 || c.rfind("shader", 0) == 0 ||
            c.rfind("parameters", 0) == 0)
            channelCalls.push_back(c);
    // Channel 0 already holds t0; an address mode of 5 is sent as wrap; only
    // the channels that held a texture are emptied.
    EXPECT_EQ(channelCalls, (std::vector<std::string>{"address 0 1", "channel 1 t2", "address 1 0", "channel 2 t1",
                                                      "address 2 2", "channel 3 null", "channel 4 null",
                                                      "parameters material", "shader shader"}));
    // Channels 5 to 15 never held a texture, so they are null although no call was logged for
    // them.
    for (uint8_t c = 3; c < 16; ++c) EXPECT_EQ(render->getChannelTexture(c), nullptr);

    // The null material leaves the channels as they are.
    render->setMaterial(nullptr);
    // Still t2, the second texture of the last material. Since the channels keep plain pointers
    // after a null material, a texture must not be destroyed on the assumption that it has left
    // its channel.
    EXPECT_EQ(render->getChannelTexture(1), &t[2]);
}

TEST_F(RenderHelpers, ChannelsBeyondSixteenAreRefused)
{
    LogScope log;
    cHelperTexture t("t");
    // Valid channels are 0 to 15, so 16 is the first one refused. The assertion is logged and the
    // call returns before any channel or address is set.
    render->setTexture(&t, 16);
    EXPECT_TRUE(log->contains("ASSERT channel < MAX_TEXTURE_CHANNEL"));
    EXPECT_TRUE(render->calls.empty());

    cHelperMaterial many;
    // Seventeen entries use indices 0 to 16, so just the last one is refused, which gives exactly
    // one assertion.
    many.textures.assign(17, &t);
    log->clear();
    render->setMaterial(&many);
    EXPECT_EQ(log->count("ASSERT channel < MAX_TEXTURE_CHANNEL"), 1u);
    // With no address modes listed every channel would get mode 0, so this is the entry a
    // seventeenth texture would have left.
    for (const auto& c : render->calls) EXPECT_NE(c, "address 16 0");
}

TEST_F(RenderHelpers, BindAndUnbindMaterial)
{
    // Four textures for the four combinations of ordinary or render target, and bound or not.
    cHelperTexture unbound("unbound"), bound("bound"), target("target"), boundTarget("boundTarget");
    bound.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    target.format = ITexture::RENDER_TARGET;
    boundTarget.format = ITexture::RENDER_TARGET;
    boundTarget.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    // Loaded but not bound, so bindMaterial has a reason to bind the shader.
    shader.flags = RESOURCE_LOADED;
    cHelperMaterial material;
    material.textures = {&unbound, &bound, &target, &boundTarget};
    material.shader = &shader;

    // Every unbound texture, render-target textures included, then the shader.
    render->bindMaterial(&material);
    EXPECT_EQ(render->calls, (std::vector<std::string>{"bindTexture unbound", "bindTexture target", "bindShader"}));

    // Render-target textures stay; everything else bound is released.
    render->calls.clear();
    // The texture named "unbound" is released here because the logging bindTexture marked it bound
    // in the step before.
    render->unbindMaterial(&material);
    EXPECT_EQ(render->calls,
              (std::vector<std::string>{"unbindTexture unbound", "unbindTexture bound", "unbindShader"}));
    EXPECT_TRUE(target.getStateFlags() & RESOURCE_BINDED);

    render->calls.clear();
    // The flags were cleared by the first call, so a second one finds nothing to release and is
    // harmless.
    render->unbindMaterial(&material);
    EXPECT_TRUE(render->calls.empty());
}

TEST_F(RenderHelpers, DrawHelpersIssueTheProtocolInOrder)
{
    cHelperMaterial material;
    cTestGeometry geometry;
    const Matrix4 world = Matrix4::identity();
    const Vector4 colour(0.5f, 0.2f, 0.1f, 1.0f);
    // The log without the traffic of switching materials, which depends on what was set before.
    // What remains is the fixed sequence that each draw must issue.
    auto protocol = [this]() {
        std::vector<std::string> out;
        for (const auto& c : render->calls)
            if (!isPresetCall(c) && c.rfind("getMaterial", 0) != 0 && c.rfind("blendMode", 0) != 0 &&
                c.rfind("channel", 0) != 0 && c.rfind("parameters", 0) != 0 && c.rfind("shader", 0) != 0)
                out.push_back(c);
        return out;
    };

    // The five missing inputs are still sent as null, so data from an earlier draw cannot leak
    // into this one. The query id is 255 when the draw is not a query.
    render->drawMesh(&world, &colour, nullptr, nullptr, nullptr, nullptr, nullptr, &geometry, &material);
    EXPECT_EQ(protocol(), (std::vector<std::string>{"world matrix", "geometry geometry", "lights null", "skin null",
                                                    "uv null", "damage null", "history null", "query 255",
                                                    "color 5 2 1 10", "commit", "renderMesh"}));
    EXPECT_EQ(render->getMaterial(), &material);
    // The material comes between the geometry and the per-draw data.
    const auto& calls = render->calls;
    // Position of the first matching entry, so later repeats, such as the getMaterial logged by
    // the check above, do not disturb the comparison.
    auto at = [&calls](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(at("geometry geometry"), at("getMaterial"));
    EXPECT_LT(at("parameters material"), at("lights null"));

    render->calls.clear();
    // Takes no colour, so opaque white is sent: 1.0 in each component, logged as 10.
    render->drawIntermediate(&world, &geometry, &material);
    EXPECT_EQ(protocol(), (std::vector<std::string>{"world matrix", "geometry geometry", "lights null", "skin null",
                                                    "uv null", "damage null", "history null", "query 255",
                                                    "color 10 10 10 10", "commit", "doRenderIntermediate"}));

    render->calls.clear();
    // A query has neither geometry nor world matrix. Both are cleared explicitly, geometry first,
    // which is the reverse of the mesh order, and the id 7 takes the place of 255.
    render->drawQuery(7);
    EXPECT_EQ(protocol(), (std::vector<std::string>{"geometry null", "world null", "lights null", "skin null",
                                                    "uv null", "damage null", "history null", "query 7",
                                                    "color 10 10 10 10", "commit", "doRenderQuery"}));
    // drawQuery also drops the material, which resets the blend mode, so the next material has to
    // apply its preset again.
    EXPECT_EQ(render->getMaterial(), nullptr);
    EXPECT_EQ(render->getBlendMode(), IRender::NO_BLEND_MODE);
}

namespace {

// A cursor that hands back whatever geometry and material the test gives it, without owning them.
class cTestCursor : public ICursor {
public:
    IGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    // Identity with a translation of (10, 20, 0) in the last four elements.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    void print() override {}
    void echo() override {}
    void setPosition(const Vector4&) override {}
    void setScale(float) override {}
    void setCursorState(uint8_t) override {}
    uint8_t getCursorState() override { return 0; }
    IGeometry* getGeometry() override { return geometry; }
    IMaterial* getMaterial() override { return material; }
    void setGeometry(IGeometry* g) override { geometry = g; }
    void setMaterial(IMaterial* m) override { material = m; }
    const float* getWorldMatrix() override { return matrix; }
};

} // namespace

TEST_F(RenderHelpers, ScreenMeshBindsWhatIsLoadedAndDrawsWhite)
{
    tPerspectiveWindowData window;
    window.width = 200;
    window.height = 100;
    // Binding geometry is not overridden by the logging renderer, so this test needs a window and
    // a device, unlike the others.
    render->createRenderWindow(&window, nullptr);
    ASSERT_NE(render->getDevice(), nullptr);

    cTestGeometry quad;
    // One triangle: three vertices of three floats make the nine positions.
    quad.vertexCount = 3;
    quad.positions.assign(9, 0.0f);
    quad.indices = {0, 1, 2};
    cHelperTexture texture("cursor");
    cHelperMaterial material;
    material.textures = {&texture};
    cTestCursor cursor;
    cursor.geometry = &quad;
    cursor.material = &material;

    // Anything not even loaded: nothing is drawn.
    quad.setStateFlags(0);
    render->calls.clear();
    render->displayScreenMesh(&cursor);
    EXPECT_TRUE(render->calls.empty());
    EXPECT_FALSE(quad.getStateFlags() & RESOURCE_BINDED);
    quad.setStateFlags(RESOURCE_LOADED);
    texture.setStateFlags(0);
    render->displayScreenMesh(&cursor);
    EXPECT_TRUE(render->calls.empty());

    texture.setStateFlags(RESOURCE_LOADED);
    render->displayScreenMesh(&cursor);
    EXPECT_TRUE(quad.getStateFlags() & RESOURCE_BINDED);
    ASSERT_FALSE(render->calls.empty());
    // Binding comes before any drawing state is set.
    EXPECT_EQ(render->calls.front(), "bindTexture cursor");
    const auto& calls = render->calls;
    // Searches through a reference to the live log, so it also serves the second draw after the
    // clear.
    auto has = [&calls](const std::string& c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); };
    EXPECT_TRUE(has("color 10 10 10 10"));
    EXPECT_TRUE(has("renderMesh"));
    // The draw ends by setting a null material, whose last step clears the shader. This is checked
    // before getMaterial below, which would add an entry of its own.
    EXPECT_EQ(calls.back(), "shader null");
    EXPECT_EQ(render->getMaterial(), nullptr);
    EXPECT_EQ(render->getBlendMode(), IRender::NO_BLEND_MODE);

    // Bound by now: drawn again without binding anything.
    render->calls.clear();
    render->displayScreenMesh(&cursor);
    EXPECT_FALSE(has("bindTexture cursor"));
    EXPECT_TRUE(has("renderMesh"));

    // The geometry was really bound to the device, so it is released before the window goes. The
    // texture needs no such step, since its binding was only logged.
    render->unbindGeometry(&quad);
    render->destroyRenderWindow(&window);
}
