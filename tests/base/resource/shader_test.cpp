/*
 * Exercises the shader manager and the shaders it hands out, with cResourceServices standing
 * behind them for files and rendering. A name goes to getShader, which yields a cached object
 * whose source stays unread until preload, so a test writes the shader file first and preloads
 * afterwards. Releasing or recreating a name changes the cache, and the renderer's call counts
 * show the unbinding that goes with it. The last test works on global object tracking, which is
 * set up before its objects exist and shut down after they are gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/resource/builtinshader.h"
#include "base/resource/fileshader.h"
#include "base/resource/shadermanager.h"
#include "implementation/kernel/objecttracking.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

class ShaderManager : public testing::Test {
protected:
    // Declared before the manager, so the services exist when it is built and outlive it on
    // teardown.
    cResourceServices services;
    cShaderManager manager;
};

TEST_F(ShaderManager, RenderStateFollowsTheName)
{
    // Overlapping names pin down which match wins: "flare_display" gets the flare state 18, not
    // the 1 of "display_blur", and "glass2" gets 3 like "complex" although "glass" gets 7.
    const struct {
        const char* name;
        uint32_t state;
    } cases[] = {
        {"display_blur", 1}, {"car_additive", 10}, {"flare_big", 18}, {"glass", 7},      {"glass2", 3},
        {"cursor", 7},       {"sky", 2},           {"particle", 17},  {"polygonemitter", 4}, {"sparkemitter", 19},
        {"flat", 6},         {"spotShadow", 9},    {"window", 21},    {"complex", 3},    {"flare_display", 18},
    };
    for (const auto& c : cases) EXPECT_EQ(manager.getShader(c.name)->getRenderState(), c.state) << c.name;
}

TEST_F(ShaderManager, CachesByNameUntilReleased)
{
    IShader* a = manager.getShader("complex");
    EXPECT_EQ(manager.getShader("complex"), a);
    EXPECT_EQ(a->getStateFlags(), 0) << "users preload";
    EXPECT_STREQ(static_cast<cFileShader*>(a)->getName(), "shaders/complex");
    manager.releaseShader("complex");
    EXPECT_EQ(manager.getCount(), 0u);
    IShader* b = manager.getShader("complex");
    // A new object may reuse an old address, so comparing b with a would prove nothing; the count
    // going to 0 and back to 1 shows the release.
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(manager.getCount(), 1u);
    manager.releaseShader("unknown");
    EXPECT_EQ(manager.getCount(), 1u);
}

TEST_F(ShaderManager, DefinesAreStoredOnceAndGlobalsReachOnlyNewShaders)
{
    IShader* before = manager.getShader("early");
    manager.addGlobalShaderDefine("DETAIL_MAPS");
    manager.addGlobalShaderDefine("DETAIL_MAPS");
    IShader* after = manager.getShader("late");
    EXPECT_EQ(before->getNDefine(), 0);
    ASSERT_EQ(after->getNDefine(), 1);
    EXPECT_STREQ(after->getDefines()[0], "DETAIL_MAPS");
    after->addDefine("GLOW");
    after->addDefine("GLOW");
    EXPECT_EQ(after->getNDefine(), 2);
}

TEST_F(ShaderManager, PreloadReadsTheShaderFile)
{
    services.write("shaders/water.shader", "float4 main() : COLOR { return 0; }");
    IShader* s = manager.getShader("water");
    s->preload();
    EXPECT_STREQ(s->getSource(), "float4 main() : COLOR { return 0; }");
    EXPECT_NE(s->getStateFlags() & RESOURCE_LOADED, 0);
    // Starting from 1 shows that the call itself writes 0 when there is no compiled code.
    uint32_t size = 1;
    EXPECT_EQ(s->getVertexCode(&size), nullptr);
    EXPECT_EQ(size, 0u);

    LogScope log;
    IShader* missing = manager.getShader("missing");
    missing->preload();
    EXPECT_EQ(missing->getSource(), nullptr);
    // The loaded flag is set even though the file is missing: it says that preload ran, and the
    // null source tells of the failure.
    EXPECT_NE(missing->getStateFlags() & RESOURCE_LOADED, 0);
    EXPECT_TRUE(log->contains("Failed to open file:shaders/missing.shader"));

    missing->addDefine("SKIN");
    missing->setRenderDebugMessage("line 3: bad");
    EXPECT_TRUE(log->contains("shader compile failed <shaders/missing>"));
    EXPECT_TRUE(log->contains("error: line 3: bad"));
    EXPECT_TRUE(log->contains("define: SKIN"));

    uint32_t fileSize = 0;
    char* bytes = manager.readShaderFile("water.shader", &fileSize);
    ASSERT_NE(bytes, nullptr);
    // The text has 35 characters, so no terminator is counted. The caller owns the array and frees
    // it with delete[].
    EXPECT_EQ(fileSize, 35u);
    delete[] bytes;
    EXPECT_EQ(manager.readShaderFile("none.shader", &fileSize), nullptr);
    EXPECT_EQ(fileSize, 0u);
}

TEST_F(ShaderManager, CreateShaderReplacesByName)
{
    services.useRenderer();
    const char* defines[] = {"FLAT_COLOR", nullptr};
    IShader* flat = manager.createShader("flat", "simple", defines, 7);
    // The state passed in wins over the name: getShader would give "flat" the state 6.
    EXPECT_EQ(flat->getRenderState(), 7u);
    EXPECT_STREQ(static_cast<cFileShader*>(flat)->getName(), "shaders/simple");
    ASSERT_EQ(flat->getNDefine(), 1);
    EXPECT_EQ(manager.getShader("flat"), flat);

    services.renderer.bindShader(flat);
    IShader* again = manager.createShader("flat", "other", nullptr, 255);
    EXPECT_EQ(manager.getShader("flat"), again);
    EXPECT_EQ(services.renderer.count("unbindShader"), 1u);
    EXPECT_EQ(manager.getCount(), 1u);
}

TEST(DeviceResources, ReloadUnbindsAndReadsShadersAgain)
{
    initObjectTracking();
    {
        cResourceServices services;
        services.useRenderer();
        setDeviceResourceReloader(reloadShaderResource);
        services.write("shaders/a.shader", "one");
        cShaderManager manager;
        IShader* a = manager.getShader("a");
        cBuiltInShader builtIn;
        // The built-in shader is counted beside the manager's one, without going through the
        // manager.
        EXPECT_EQ(getDeviceResourceCount(), 2u);
        a->preload();
        services.renderer.bindShader(a);
        services.write("shaders/a.shader", "two");
        reloadDeviceResources();
        EXPECT_STREQ(a->getSource(), "two");
        EXPECT_EQ(a->getStateFlags() & RESOURCE_BINDED, 0);
        EXPECT_NE(a->getStateFlags() & RESOURCE_LOADED, 0);
        // Two unbind calls are expected although the test binds just one of the two shaders.
        EXPECT_EQ(services.renderer.count("unbindShader"), 2u);
        EXPECT_NE(std::strstr(builtIn.getSource(), "matWorld"), nullptr);
        setDeviceResourceReloader(nullptr);
    }
    // The inner block has ended, so the manager and both shaders are destroyed and must have left
    // the count.
    EXPECT_EQ(getDeviceResourceCount(), 0u);
    shutdownObjectTracking();
}

} // namespace
