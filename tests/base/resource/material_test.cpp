/*
 * Tests the way from a material name and LOD key to a finished material: the manager applies name
 * changes, reads the ini file, picks a shader variant for the key, and attaches textures, defines
 * and an ID. Texture loader, shader manager and material factory are found through the kernel, so
 * the fixture registers them first. Pointer comparisons show when a material or shader is shared,
 * and reference counts show when it is let go. The config resource and the error material are
 * tested on their own, without the manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/configloader.h"
#include "base/resource/errormaterial.h"
#include "base/resource/errortexture.h"
#include "base/resource/filetexture.h"
#include "base/resource/material.h"
#include "base/resource/materialconfigresource.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

// The members are destroyed in reverse order: the manager first, then the shader manager and
// texture loader it uses, and last the services with the kernel context.
class MaterialManager : public testing::Test {
protected:
    MaterialManager()
    {
        setKernelService(ClassID::TEXTURE_LOADER, &textures);
        setKernelService(ClassID::SHADER_MANAGER, &shaders);
        setKernelFactory(ClassID::MATERIAL, createMaterial);
    }
    // The manager leaves materials to their holders: the test is the holder.
    ~MaterialManager() override
    {
        while (manager.getCount()) manager.releaseMaterial(manager.getEntryMaterial(0));
    }
    // The name may contain folders, as in "cars/body", which are created on the way.
    void ini(const std::string& name, const std::string& text) { services.write("ini/material/" + name + ".ini", text); }
    ITexture* texture(IMaterial* m, uint8_t i) { return m->getTexture(i); }
    // The cast is unchecked, so the index must belong to a texture that really is a cFileTexture.
    const char* textureName(IMaterial* m, uint8_t i) { return static_cast<cFileTexture*>(m->getTexture(i))->getName(); }

    cResourceServices services;
    cTextureLoader textures;
    cShaderManager shaders;
    cMaterialManager manager;
};

TEST_F(MaterialManager, IniBindsTexturesShaderAndValues)
{
    ini("rock", R"([material]
shader = complex_reflection
renderState = ALPHA_TEST
nTexture = 2
texture_0_filename = "/rock/diffuse.dds"
texture_1_filename = /rock/normal.dds
texture_1_addressmode = clamp
diffuse_r = 0.5
hardness = 64
rim_strength = 0.25
unknown_key = 17
)");
    services.write("textures/rock/diffuse.dds", "");
    services.write("shaders/complex_reflection.shader", "// source");
    // Reflection texture, shadow define and shadow texture are set before getMaterial, since they
    // become part of the material while it is built.
    manager.setReflectionTextureName("/sky/reflect.dds");
    manager.setShadowDefine("SIMPLE_SHADOW");
    cFileTexture shadow("textures/shadow.dds");
    manager.setShadowTexture(&shadow);

    IMaterial* m = manager.getMaterial("rock", -1.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->getDiffuseR(), 0.5f);
    // Values missing from the ini keep their defaults: diffuse green 1.0, detail map scale 24,
    // normal map tile 2.8. The unknown key does no harm.
    EXPECT_FLOAT_EQ(m->getDiffuseG(), 1.0f);
    EXPECT_FLOAT_EQ(m->getHardness(), 64.0f);
    EXPECT_FLOAT_EQ(m->getRimStrength(), 0.25f);
    EXPECT_FLOAT_EQ(m->getDetailMapScaleX(), 24.0f);
    EXPECT_FLOAT_EQ(m->getNormalmapTile(), 2.8f);
    EXPECT_EQ(m->getRenderState(), 6u);
    // Two configured textures, then the reflection and the shadow texture.
    ASSERT_EQ(m->getNTexture(), 4);
    // Quotes are stripped, and the name gets the "textures" prefix whether or not it was quoted.
    EXPECT_STREQ(textureName(m, 0), "textures/rock/diffuse.dds");
    EXPECT_STREQ(textureName(m, 1), "textures/rock/normal.dds");
    EXPECT_EQ(m->getTextureAddressMode(0), 0u);
    EXPECT_EQ(m->getTextureAddressMode(1), 1u);
    EXPECT_STREQ(textureName(m, 2), "textures/sky/reflect.dds");
    EXPECT_EQ(texture(m, 3), &shadow);

    IShader* shader = m->getShader();
    // The shader manager gives the same object for the same name, so comparing pointers is enough.
    // The defines must come in this order, with the string from setShadowDefine in the middle.
    ASSERT_EQ(shader, shaders.getShader("complex_reflection"));
    ASSERT_EQ(shader->getNDefine(), 3);
    EXPECT_STREQ(shader->getDefines()[0], "REFLECTION");
    EXPECT_STREQ(shader->getDefines()[1], "SIMPLE_SHADOW");
    EXPECT_STREQ(shader->getDefines()[2], "DYNAMIC_SHADOW");

    m->preload();
    EXPECT_NE(texture(m, 0)->getStateFlags() & RESOURCE_LOADED, 0);
    EXPECT_STREQ(shader->getSource(), "// source");

    EXPECT_EQ(textures.getReferenceCount(texture(m, 0)), 1u);
    // Saved now because m cannot be asked for it after its last release.
    ITexture* reflect = texture(m, 2);
    // Names ignore case, and a distance key of 250 shares the material made for the default key,
    // so this adds a reference instead of an entry.
    IMaterial* again = manager.getMaterial("ROCK", 250.0f);
    EXPECT_EQ(again, m);
    EXPECT_EQ(manager.getReferenceCount(m), 2u);
    EXPECT_EQ(manager.releaseMaterial(m), 1u);
    // The material is gone here, before the local shadow texture it points to is destroyed at the
    // end of the test.
    EXPECT_EQ(manager.releaseMaterial(m), 0u);
    EXPECT_EQ(textures.getCount(), 0u) << "its loader textures went with it";
    EXPECT_EQ(textures.getReferenceCount(reflect), 0u);
    LogScope log;
    // The last valid release returned 0 as well, so the log message is what marks an unknown
    // material.
    EXPECT_EQ(manager.releaseMaterial(m), 0u);
    EXPECT_TRUE(log->contains("Material not found in materialManager!"));
}

TEST_F(MaterialManager, PassKeysShareOrSeparate)
{
    IMaterial* a = manager.getMaterial("rock", -1.0f);
    EXPECT_EQ(manager.getMaterial("rock", 250.0f), a);
    // Unlike "rock", "tree" has no material under the default key, so its two distances get
    // separate entries. With the shadow key of "rock" that makes 4.
    IMaterial* near = manager.getMaterial("tree", 100.0f);
    IMaterial* far = manager.getMaterial("tree", 200.0f);
    EXPECT_NE(near, far);
    EXPECT_NE(manager.getMaterial("rock", -3.0f), a);
    EXPECT_EQ(manager.getCount(), 4u);
}

TEST_F(MaterialManager, ChangesAndPathsPickTheIniFile)
{
    ini("locked_inner", "shader = locked\n");
    ini("cars/body", "shader = paint\n");
    manager.setMaterialChange("car_inner", "other");
    // The second change for the same name, in other case, replaces the first. The entry is then
    // kept under the new name, which also selects the ini file.
    manager.setMaterialChange("CAR_INNER", "locked_inner");
    IMaterial* inner = manager.getMaterial("car_inner", -1.0f);
    EXPECT_STREQ(manager.getEntryName(inner), "locked_inner");
    EXPECT_EQ(inner->getShader(), shaders.getShader("locked"));
    manager.removeMaterialChange("car_inner");
    // Once the change is removed, the name gets an entry of its own, although the earlier material
    // still exists.
    EXPECT_NE(manager.getMaterial("car_inner", -1.0f), inner);

    // The leading slash is dropped when the ini path is formed, giving ini/material/cars/body.ini.
    IMaterial* body = manager.getMaterial("/cars/body", -1.0f);
    EXPECT_EQ(body->getShader(), shaders.getShader("paint"));
    // Without a file the resource's defaults hold.
    EXPECT_EQ(manager.getMaterial("nothing", -1.0f)->getShader(), shaders.getShader("complex"));
}

TEST_F(MaterialManager, PassVariantsOfTheShader)
{
    ini("glassy", "shader = complex_alphablend\n");
    ini("plain", "shader = simple\n");
    const struct {
        const char* material;
        float key;
        const char* shader;
    } cases[] = {
        {"glassy", -3.0f, "complex_shadow_alphablend"}, {"plain", -3.0f, "simple_shadow"},
        {"plain", -7.0f, "simple_depth"},               {"plain", -8.0f, "simple_depth_stencil"},
        {"plain", -5.0f, "simple_cube"},
    };
    for (const auto& c : cases) {
        IMaterial* m = manager.getMaterial(c.material, c.key);
        // The pass name is put before an "_alphablend" ending, as in "complex_shadow_alphablend",
        // and otherwise appended. The key therefore selects a different shader, not a define.
        EXPECT_EQ(m->getShader(), shaders.getShader(c.shader)) << c.shader;
    }
    // The ini sets no render state; it follows from the alpha blend shader.
    EXPECT_EQ(manager.getMaterial("glassy", -1.0f)->getRenderState(), 7u);
    // The glow key adds a define to the shader, in contrast to the passes above.
    IMaterial* glow = manager.getMaterial("plain", -2.0f);
    ASSERT_EQ(glow->getShader()->getNDefine(), 1);
    EXPECT_STREQ(glow->getShader()->getDefines()[0], "GLOW");
}

TEST_F(MaterialManager, MaterialIds)
{
    IMaterial* a = manager.getMaterial("a", -1.0f);
    IMaterial* b = manager.getMaterial("b", -1.0f);
    IMaterial* c = manager.getMaterial("c", -1.0f);
    // Automatic IDs start at 10 and the lowest free one is taken, so releasing b makes 11
    // available to "d".
    EXPECT_EQ(a->getMaterialId(), 10);
    EXPECT_EQ(b->getMaterialId(), 11);
    EXPECT_EQ(c->getMaterialId(), 12);
    manager.releaseMaterial(b);
    EXPECT_EQ(manager.getMaterial("d", -1.0f)->getMaterialId(), 11);

    ini("fixed", "materialID = 3\n");
    EXPECT_EQ(manager.getMaterial("fixed", -1.0f)->getMaterialId(), 3);
    // Another key of the same name keeps the name's ID, also after the other goes.
    IMaterial* shadowA = manager.getMaterial("a", -3.0f);
    EXPECT_EQ(shadowA->getMaterialId(), 10);
    manager.releaseMaterial(shadowA);
    // 10 is still held by the first "a" after its shadow variant goes, and 11 and 12 belong to "d"
    // and "c", so the next free ID is 13.
    EXPECT_EQ(manager.getMaterial("e", -1.0f)->getMaterialId(), 13);
    EXPECT_EQ(manager.getMaterial("fixed", -3.0f)->getMaterialId(), 3);

    LogScope log;
    ini("beyond", "materialID = 150\n");
    IMaterial* beyond = manager.getMaterial("beyond", -1.0f);
    // An ID beyond the limit is logged and dropped, and the material gets the next automatic one,
    // as if the ini had named none.
    EXPECT_EQ(beyond->getMaterialId(), 14);
    EXPECT_TRUE(log->contains("Material ID 150 of <beyond> is beyond 119"));
}

TEST_F(MaterialManager, TrimTakesTheQuotedPart)
{
    char out[8];
    EXPECT_TRUE(cMaterialManager::trim("  \"a b\" x", out, sizeof(out)));
    EXPECT_STREQ(out, "a b");
    EXPECT_TRUE(cMaterialManager::trim("plain", out, sizeof(out)));
    EXPECT_STREQ(out, "plain");
    // A single quote mark does not start a quoted part, so the text is copied as it is and cut to
    // seven characters plus the terminator.
    EXPECT_TRUE(cMaterialManager::trim("one\"only", out, sizeof(out)));
    EXPECT_STREQ(out, "one\"onl");
    LogScope log;
    // A quoted part that does not fit fails instead of being cut: eight characters need nine
    // bytes.
    EXPECT_FALSE(cMaterialManager::trim("\"12345678\"", out, sizeof(out)));
    EXPECT_TRUE(log->contains("Buffer too small!"));
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
}

TEST(MaterialConfigResource, ReadsValuesAndTextureList)
{
    cResourceServices services;
    std::string path = services.write("ini/material/m.ini", R"(nTexture = 2
texture_0_filename = a.dds
texture_1_addressmode = sideways
normalmapTile = 2.0
normalmapTileTolerancePercentage = 10
renderState = FLARE
materialID = 7
)");
    IConfigResource* made = services.configLoader.load("ini/material/m.ini");
    auto* resource = dynamic_cast<cMaterialConfigResource*>(made);
    ASSERT_NE(resource, nullptr);
    cMaterial material;
    // The material must be set before load, which writes the values it reads into it.
    resource->setBase(&material);
    LogScope log;
    resource->load();
    EXPECT_TRUE(log->contains("Unsupported texture address mode: sideways"));
    EXPECT_EQ(resource->getTextureCount(), 2u);
    EXPECT_STREQ(resource->getTextureFilename(0), "a.dds");
    // Texture 1 has an address mode but no file name, so its name reads as empty. The unsupported
    // mode falls back to 0.
    EXPECT_STREQ(resource->getTextureFilename(1), "");
    EXPECT_EQ(resource->getTextureAddressMode(1), 0u);
    EXPECT_STREQ(resource->getShaderName(), "complex");
    EXPECT_EQ(resource->getMaterialId(), 7);
    EXPECT_EQ(material.getRenderState(), 18u);
    // 2.0 within 10 %: 1.8 .. 2.19 in steps of 0.01.
    EXPECT_GE(material.getNormalmapTile(), 1.8f - 1e-4f);
    EXPECT_LE(material.getNormalmapTile(), 2.2f);
    EXPECT_STREQ(resource->getTextureFilename(2), "");
    EXPECT_TRUE(log->contains("index < nTexture"));
    // Loading again starts the texture list afresh; appending would give 4.
    resource->load();
    EXPECT_EQ(resource->getTextureCount(), 2u);

    cFileTexture notMaterial("x");
    resource->setBase(&notMaterial);
    EXPECT_TRUE(log->contains("base->classId == ClassID::MATERIAL"));
    // The caller owns what the config loader returns, and deletes it here while both base objects
    // still exist.
    delete resource;
}

TEST(ErrorMaterial, FixedValuesAndTheErrorTexture)
{
    cResourceServices services;
    cErrorTexture errorTexture;
    // Registered before the material is made, so that the material can pick it up as its one
    // texture.
    setKernelService(ClassID::ERROR_TEXTURE, &errorTexture);
    cErrorMaterial m;
    ASSERT_EQ(m.getNTexture(), 1);
    EXPECT_EQ(m.getTexture(0), &errorTexture);
    EXPECT_FLOAT_EQ(m.getReflectionFactor(), 0.0f);
    EXPECT_FLOAT_EQ(m.getVertexcolorBlend(), 1.0f);
    m.setHardness(5);
    // The setter is ignored and the fixed value stays.
    EXPECT_FLOAT_EQ(m.getHardness(), 128.0f);
    EXPECT_EQ(m.getRenderState(), 3u);
    m.preload();
    EXPECT_NE(errorTexture.getStateFlags() & RESOURCE_LOADED, 0);
    EXPECT_NE(m.getShader()->getStateFlags() & RESOURCE_LOADED, 0);
    LogScope log;
    m.setShader(nullptr);
    m.setRenderState(7);
    // The log scope opens after setHardness, so the two asserts belong to setShader and
    // setRenderState.
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_EQ(m.getTextureAddressMode(0), 0u);
}

} // namespace
