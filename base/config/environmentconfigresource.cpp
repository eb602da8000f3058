/*
 * Applies one environment ini file to a scene: renderer values, sun, directional lights, shadow
 * caster, lens-flare scales and material substitutions. The file name and scene objects are handed
 * over first, through setFilename and addBaseNamed; load then opens a reader, works through the
 * groups in turn and releases the reader at the end. The light holders and the shadow caster stay
 * with the object between loads, so a later load changes their values instead of making new ones.
 * Setting up a single light is left to the sceneconfig functions, while this code settles the
 * counts, the order and which objects take part.
 */
#include "base/config/environmentconfigresource.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/config/sceneconfig.h"
#include "base/object/objectholders.h"
#include "base/resource/materialmanager.h"
#include "base/scene/sunobject.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

// One of the lens-flare script's float arrays, or none when the parameter is
// missing or is not an array of one float per flare.
float* floatArray(IScriptEnvironment* environment, const char* name, uint32_t* count)
{
    using tFlareFloats = float[cEnvironmentConfigResource::NUM_LENSFLARE];
    *count = 0;
    // On both early returns the count stays 0, so the caller's index test skips every write and
    // the null pointer is never used.
    if (!environment->hasParameter(name)) return nullptr;
    tFlareFloats* values = environment->fieldAddress<tFlareFloats>(name, "cEnvironmentConfigResource::load");
    if (!values) return nullptr;
    *count = cEnvironmentConfigResource::NUM_LENSFLARE;
    // The array decays to a pointer to its first float, which the caller may index from 0 to 3.
    return *values;
}

} // namespace

// The cameras are given a null light before the shadow caster is released, so the release comes
// after they have been detached. They are not released here, and those listed must still exist
// when this runs.
cEnvironmentConfigResource::~cEnvironmentConfigResource()
{
    for (uint8_t i = 0; i < sunCameras.count; ++i) sceneconfig::giveLight(sunCameras[i], nullptr);
    if (whiteCamera) sceneconfig::giveLight(whiteCamera, nullptr);
    if (shadowCaster) releaseKernelObject(shadowCaster);
    resizeLights(0);
    delete[] fileName;
}

void cEnvironmentConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cEnvironmentConfigResource::setBase(cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cEnvironmentConfigResource::setBase");
}

// Sun cameras accumulate in a list, while each other role holds one object and a second call
// replaces the first. Nothing is applied here; an object added after a load takes effect at the
// next one.
void cEnvironmentConfigResource::addBaseNamed(const char* name, cBase* object)
{
    static const char* method = "cEnvironmentConfigResource::addBaseNamed";
    // strcmp needs a real string, so a null name is replaced before the comparisons.
    if (!name) name = "";
    if (std::strcmp(name, "sunCamera") == 0) {
        if (!sunCameras.append(object))
            KLOG_ERR(MODULE_BASE, method, "Sun camera not added: %u sun cameras listed", unsigned(sunCameras.count));
    } else if (std::strcmp(name, "sunObject") == 0) {
        sunObject = object;
    } else if (std::strcmp(name, "whiteCamera") == 0) {
        whiteCamera = object;
    } else if (std::strcmp(name, "lensFlareScriptEnvironment") == 0) {
        cBase* base = object;
        // Null is accepted and clears the role. load casts the object again, so one that is no
        // script environment is skipped there.
        if (base) KASSERT(MODULE_BASE, method, base->classId == ClassID::SCRIPT_ENVIRONMENT);
        lensFlareEnvironment = object;
    } else if (std::strcmp(name, "level") == 0) {
        level = object;
    } else {
        KASSERT_FAILED(MODULE_BASE, method);
    }
}

void cEnvironmentConfigResource::resizeLights(uint32_t count)
{
    // Lights go from the end, each released before its entry is erased, so the remaining ones keep
    // the index that their ini keys use. Going from 5 to 3 drops lights 4 and 3 and leaves 0 to 2
    // untouched.
    while (lights.count > count) {
        sceneconfig::releaseLight(lights[lights.count - 1]);
        lights.eraseKeepingOrder(lights.count - 1);
    }
    // A holder the factory could not make stays an empty entry: the light is
    // then logged as unconfigured on each load.
    while (lights.count < count)
        if (!lights.append(sceneconfig::tLightEntry{sceneconfig::makeLight(), 0})) break;
}

void cEnvironmentConfigResource::load()
{
    static const char* method = "cEnvironmentConfigResource::load";
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;
    auto* sun = dynamic_cast<cSunObject*>(sunObject);

    sceneconfig::applySceneValues(r);
    sceneconfig::placeSun(r, sun);

    // The lights are counted by an 8-bit index: more than 255 could never be
    // configured.
    int32_t numLight = r->getInt("numLight", 0);
    // The clamp has to come before the unsigned cast below, which would turn -1 into 4294967295.
    if (numLight < 0) numLight = 0;
    if (numLight > int32_t(MAX_LIGHTS)) {
        KLOG_WRN(MODULE_BASE, method, "numLight %d above %u in <%s>", numLight, MAX_LIGHTS, fileName ? fileName : "");
        numLight = int32_t(MAX_LIGHTS);
    }
    resizeLights(uint32_t(numLight));
    // Only the low byte is kept, so -1 becomes 255, which is above the highest possible light
    // index of 254, and 256 becomes 0.
    const uint8_t specularIndex = uint8_t(r->getInt("light_specular", 0) & 0xFF);

    // The 8-bit index relies on the limit above: with 256 lights it would wrap from 255 to 0 and
    // the loop would not end.
    for (uint8_t i = 0; i < lights.count; ++i) {
        ILightComponent* lightComponent =
            sceneconfig::isDirectional(r, i, method) ? sceneconfig::lightComponentOf(lights[i].light) : nullptr;
        // A light that is not directional, or whose holder has no component, is skipped but keeps
        // its slot, so the lights after it still match their numbers in the file.
        if (!KCHECK(MODULE_BASE, method, lightComponent != NULL)) continue;
        sceneconfig::configureLight(r, i, specularIndex, &lights[i], sun);
    }

    // The caster is made once and kept, but the cameras are given its light on every load, which
    // also reaches those added since the last one.
    if (!shadowCaster) shadowCaster = sceneconfig::makeLight();
    ILightComponent* casterLight = sceneconfig::lightComponentOf(shadowCaster);
    if (casterLight) casterLight->setShadowCaster(true);
    for (uint8_t i = 0; i < sunCameras.count; ++i) sceneconfig::giveLight(sunCameras[i], casterLight);
    if (whiteCamera) sceneconfig::giveLight(whiteCamera, casterLight);

    sunDirection = sceneconfig::readDirection(r, "light_shadowCaster_", Vector3(0.0f, 0.0f, 0.0f),
                                              Vector3(-1.0f, 1.0f, 1.0f));
    sceneconfig::orientLight(shadowCaster, sunDirection);
    // The level object has no sun-direction setter yet; the direction is kept
    // in getSunDirection until it has one.

    if (auto* environment = dynamic_cast<IScriptEnvironment*>(lensFlareEnvironment)) {
        uint32_t nLength = 0, nImage = 0;
        float* lengthScale = floatArray(environment, "lengthScale", &nLength);
        float* imageScale = floatArray(environment, "imageScale", &nImage);
        KCHECK(MODULE_BASE, method, lengthScale != NULL);
        KCHECK(MODULE_BASE, method, imageScale != NULL);
        char key[sceneconfig::KEY_SIZE];
        // The two arrays are guarded separately, so a missing one does not stop the other from
        // being filled. Flare 2 reads "lensFlare_lengthScale2", or 0.0 without it, and
        // "lensFlare_imageScale2", or 0.1.
        for (uint32_t j = 0; j < NUM_LENSFLARE; ++j) {
            std::snprintf(key, sizeof(key), "lensFlare_lengthScale%u", unsigned(j));
            float length = r->getFloat(key, 0.0f);
            std::snprintf(key, sizeof(key), "lensFlare_imageScale%u", unsigned(j));
            float image = r->getFloat(key, 0.1f);
            if (j < nLength) std::memcpy(lengthScale + j, &length, sizeof(float));
            if (j < nImage) std::memcpy(imageScale + j, &image, sizeof(float));
        }
    }

    // The context is tested first because the service lookup depends on it. Without a manager the
    // pairs are still read, but none is applied.
    auto* materials = kernelContext ? dynamic_cast<cMaterialManager*>(getKernelService(ClassID::MATERIAL_MANAGER))
                                    : nullptr;
    const int32_t nChange = r->getNumStringOperandPair("materialchanges");
    char name[MATERIAL_NAME_SIZE];
    char replacement[MATERIAL_NAME_SIZE];
    for (int32_t i = 0; i < nChange; ++i) {
        // The reader logs a pair that does not fit.
        if (!r->getStringOperandPair("materialchanges", i, name, sizeof(name), replacement, sizeof(replacement)))
            continue;
        if (materials) materials->setMaterialChange(name, replacement);
    }
    // The reader must live until the last lookup above.
    releaseKernelObject(configReader);
}

IConfigResource* makeEnvironmentConfigResource()
{
    return new cEnvironmentConfigResource();
}
