/*
 * Writes a small ini text to a temporary m.ini, loads it through cMaterialConfigResource, and
 * checks the render state set on the material and the shader and texture list held by the
 * resource. The kernel context and the config reader factory must be in place before a load.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/configreader.h"
#include "base/resource/material.h"
#include "base/resource/materialconfigresource.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class MaterialConfig : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        resource.setBase(&material);
    }
    void TearDown() override { destroyKernelContext(); }
    void load(const std::string& text)
    {
        resource.setFilename(folder.write("m.ini", text).c_str());
        resource.load();
    }

    cTempFolder folder;
    cMaterial material;
    cMaterialConfigResource resource;
};

} // namespace

TEST_F(MaterialConfig, RenderStateNamesAreExact)
{
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"ALPHA_BLEND", 7},
        {"WINDOW", 21},
        {"alpha_blend", 5},  // a known name in lower case changes nothing
        {"ALPHA_BLEND2", 5}, // nor does a longer one
        {"", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set back before each load, so that a 5 afterwards means this text changed nothing,
        // whatever the case before it did.
        material.setRenderState(5);
        load(std::string("renderState = ") + c.text + "\n");
        EXPECT_EQ(material.getRenderState(), c.expected);
    }
}

TEST_F(MaterialConfig, ReloadReplacesTheTextureListAndWithoutAReaderKeepsTheDefaultShader)
{
    // nTexture alone fixes the size of the list: three entries exist although only the last has
    // keys.
    load("shader = water\nnTexture = 3\ntexture_2_filename = foam.dds\ntexture_2_addressmode = mirror\n");
    EXPECT_STREQ(resource.getShaderName(), "water");
    ASSERT_EQ(resource.getTextureCount(), 3u);
    EXPECT_EQ(resource.getTextureAddressMode(2), 2u);
    // The missing shader key brings back "complex" instead of keeping "water" from the load
    // before.
    load("nTexture = 1\ntexture_0_addressmode = clamp\n");
    EXPECT_STREQ(resource.getShaderName(), "complex");
    ASSERT_EQ(resource.getTextureCount(), 1u);
    EXPECT_EQ(resource.getTextureAddressMode(0), 1u);

    LogScope log;
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    // The load fails for want of a reader but has already dropped the old list, so even index 0 is
    // now out of range and reads as 0.
    resource.load();
    EXPECT_TRUE(log->contains("configReader != NULL"));
    EXPECT_STREQ(resource.getShaderName(), "complex");
    EXPECT_EQ(resource.getTextureCount(), 0u);
    EXPECT_EQ(resource.getTextureAddressMode(0), 0u);
    EXPECT_TRUE(log->contains("index < nTexture"));
}
