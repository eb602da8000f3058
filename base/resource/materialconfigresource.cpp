/*
 * Reads one material's ini file through a config reader and splits the result: numeric values and
 * the render state go straight into the attached material, while the shader name, ID and texture
 * list stay here to be asked for. setFilename and setBase must come before load; without a
 * material the values are read and dropped. Each load frees the lists of the one before, so the
 * shader and texture names handed out last only until the next load or the destructor.
 */
#include "base/resource/materialconfigresource.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "implementation/base/imaterial.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// load compares these names case-sensitively and leaves the material's state alone for a name not
// listed, such as its own fallback NUM_RENDERSTATES.
const struct {
    const char* text;
    uint32_t value;
} renderStates[] = {
    {"NO_ZTEST_NO_ZWRITE", 2}, {"FLAT", 3},       {"POLYGON_EMITTER", 4}, {"ALPHA_TEST", 6},
    {"ALPHA_BLEND", 7},        {"SPOT_SHADOW", 9}, {"ADDITIVE", 10},       {"NO_Z_TEST", 12},
    {"NO_Z_TEST_ALPHA_BLEND", 13}, {"TEXT_2D", 15}, {"LENS_FLARE", 16},   {"PARTICLE", 17},
    {"FLARE", 18},             {"SPARK_EMITTER", 19}, {"WINDOW", 21},
};

// Matching is case-sensitive, so Clamp is logged as unsupported and becomes 0, the same as repeat.
uint32_t addressModeOf(const char* text)
{
    if (std::strcmp(text, "repeat") == 0) return 0;
    if (std::strcmp(text, "clamp") == 0) return 1;
    if (std::strcmp(text, "mirror") == 0) return 2;
    KLOG_WRN(MODULE_BASE, "cMaterialConfigResource::load", "Unsupported texture address mode: %s", text);
    return 0;
}

} // namespace

// The default name exists from the start, so getShaderName has a value even if load never runs.
cMaterialConfigResource::cMaterialConfigResource() : shaderName(duplicateString("complex")) {}

cMaterialConfigResource::~cMaterialConfigResource()
{
    freeLists();
    delete[] shaderName;
    delete[] fileName;
}

// Frees by nTexture, so the count must match the filled part of textureNames. Resetting the
// pointers and the count lets load and the destructor both call it, however often.
void cMaterialConfigResource::freeLists()
{
    for (uint32_t i = 0; i < nTexture; ++i) delete[] textureNames[i];
    delete[] textureNames;
    delete[] addressModes;
    textureNames = nullptr;
    addressModes = nullptr;
    nTexture = 0;
}

void cMaterialConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

// Only the pointer is kept, so the material must still exist at the next load. Null detaches it.
void cMaterialConfigResource::setBase(cBase* object)
{
    base = object;
    if (base) KASSERT(MODULE_BASE, "cMaterialConfigResource::setBase", base->classId == ClassID::MATERIAL);
}

void cMaterialConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cMaterialConfigResource::addBaseNamed");
}

const char* cMaterialConfigResource::getTextureFilename(uint32_t index)
{
    if (!KCHECK(MODULE_BASE, "cMaterialConfigResource::getTextureFilename", index < nTexture)) return "";
    return textureNames[index];
}

uint32_t cMaterialConfigResource::getTextureAddressMode(uint32_t index)
{
    if (!KCHECK(MODULE_BASE, "cMaterialConfigResource::getTextureAddressMode", index < nTexture)) return 0;
    return addressModes[index];
}

void cMaterialConfigResource::load()
{
    static const char* method = "cMaterialConfigResource::load";
    freeLists();
    delete[] shaderName;
    shaderName = nullptr;
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) {
        // The old name is already gone at this point, so the default is put back before leaving;
        // the texture list stays empty.
        shaderName = duplicateString("complex");
        return;
    }
    configReader->load(fileName, false);
    // Null when nothing is attached or the object is no IMaterial; each write to the material
    // below is then skipped.
    IMaterial* m = dynamic_cast<IMaterial*>(base);
    auto value = [&](const char* key, float fallback, void (IMaterial::*set)(float)) {
        float v = configReader->getFloat(key, fallback);
        if (m) (m->*set)(v);
    };
    value("diffuse_r", 1.0f, &IMaterial::setDiffuseR);
    value("diffuse_g", 1.0f, &IMaterial::setDiffuseG);
    value("diffuse_b", 1.0f, &IMaterial::setDiffuseB);
    value("specular_r", 1.0f, &IMaterial::setSpecularR);
    value("specular_g", 1.0f, &IMaterial::setSpecularG);
    value("specular_b", 1.0f, &IMaterial::setSpecularB);
    value("hardness", 128.0f, &IMaterial::setHardness);
    value("reflection", 1.0f, &IMaterial::setReflection);
    value("reflectionFactor", 1.0f, &IMaterial::setReflectionFactor);
    value("detail_map_scale_x", 24.0f, &IMaterial::setDetailMapScaleX);
    value("detail_map_scale_y", 24.0f, &IMaterial::setDetailMapScaleY);
    value("rim_strength", 0.1f, &IMaterial::setRimStrength);
    value("rim_specular", 0.8f, &IMaterial::setRimSpecular);
    value("vertexcolor_blend", 1.0f, &IMaterial::setVertexcolorBlend);
    value("specularGlow_factor", 1.0f, &IMaterial::setSpecularGlowFactor);
    value("rim_reflection", 0.1f, &IMaterial::setRimReflection);
    value("depthBiasSlopeScaled", 0.0f, &IMaterial::setDepthBiasSlopeScaled);
    value("depthBias", 0.0f, &IMaterial::setDepthBias);

    materialId = configReader->getInt("materialID", -1);

    float tile = configReader->getFloat("normalmapTile", 2.8f);
    const int32_t tolerance = configReader->getInt("normalmapTileTolerancePercentage", 0);
    if (tolerance != 0) {
        // Spreads the tile around its configured value. With tile 2 and tolerance 50, d is 1 and
        // steps is 200, so the result runs from 1.00 to 2.99 in steps of 0.01.
        const float d = float(tolerance) * 0.01f * tile;
        const int32_t steps = int32_t(d * 200.0f);
        // A very small tolerance rounds steps down to 0, which must not reach the modulo.
        if (steps != 0) tile = tile - d + float(krvRand() % steps) * 0.01f;
    }
    if (m) m->setNormalmapTile(tile);

    shaderName = configReader->getString("shader", "complex");

    // Strings from getString are owned by the caller: state and mode are freed right after use,
    // the shader and texture names are kept as members.
    char* state = configReader->getString("renderState", "NUM_RENDERSTATES");
    for (const auto& row : renderStates)
        if (std::strcmp(state, row.text) == 0 && m) m->setRenderState(row.value);
    delete[] state;

    int32_t count = configReader->getInt("nTexture", 0);
    if (count < 0) count = 0;
    // 255 is also the most a cMaterial can hold. An nTexture of 300 is logged and cut to 255, and
    // a negative one counts as 0.
    if (count > 255) {
        KLOG_WRN(MODULE_BASE, method, "nTexture %d above 255 in <%s>", count, fileName ? fileName : "");
        count = 255;
    }
    nTexture = uint32_t(count);
    // At least one element is allocated, so both pointers are non-null after a full load even
    // without textures.
    textureNames = new char*[nTexture ? nTexture : 1];
    addressModes = new uint32_t[nTexture ? nTexture : 1];
    char key[64];
    for (uint32_t k = 0; k < nTexture; ++k) {
        std::snprintf(key, sizeof(key), "texture_%d_filename", int(k));
        textureNames[k] = configReader->getString(key, "");
        std::snprintf(key, sizeof(key), "texture_%d_addressmode", int(k));
        char* mode = configReader->getString(key, "repeat");
        addressModes[k] = addressModeOf(mode);
        delete[] mode;
    }
    releaseKernelObject(configReader);
}

IConfigResource* makeMaterialConfigResource()
{
    return new cMaterialConfigResource();
}
