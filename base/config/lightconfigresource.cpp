/*
 * Builds a set of directional lights from a config file, together with one light that casts
 * shadows and is shared with up to two cameras. The cameras and the sun are registered by name
 * before load, which replaces the whole set but only turns the existing shadow caster. This object
 * owns the lights and the caster, while the cameras and the sun are borrowed.
 */
#include "base/config/lightconfigresource.h"

#include <cstring>

#include "base/config/configreader.h"
#include "base/config/sceneconfig.h"
#include "base/object/objectholders.h"
#include "base/scene/sunobject.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

cLightConfigResource::~cLightConfigResource()
{
    // The cameras let go of the caster's light before the caster is released, so neither is left
    // holding a light that is gone.
    if (sunCamera) sceneconfig::giveLight(sunCamera, nullptr);
    if (whiteCamera) sceneconfig::giveLight(whiteCamera, nullptr);
    if (shadowCaster) releaseKernelObject(shadowCaster);
    releaseLights();
    delete[] fileName;
}

void cLightConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cLightConfigResource::setBase(cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cLightConfigResource::setBase");
}

void cLightConfigResource::addBaseNamed(const char* name, cBase* object)
{
    // A null name becomes an empty one, which matches none of the three names and ends in the
    // failed assertion instead of reaching strcmp.
    if (!name) name = "";
    if (std::strcmp(name, "sunCamera") == 0)
        sunCamera = object;
    else if (std::strcmp(name, "sunObject") == 0)
        sunObject = object;
    else if (std::strcmp(name, "whiteObject") == 0)
        whiteCamera = object;
    else
        KASSERT_FAILED(MODULE_BASE, "cLightConfigResource::addBaseNamed");
}

void cLightConfigResource::releaseLights()
{
    for (uint32_t i = 0; i < lights.count; ++i) sceneconfig::releaseLight(lights[i]);
    lights.clear();
}

void cLightConfigResource::load()
{
    static const char* method = "cLightConfigResource::load";
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;
    auto* sun = dynamic_cast<cSunObject*>(sunObject);

    releaseLights();
    // An 8-bit index runs over the lights: more than 255 could never be made.
    int32_t numLight = r->getInt("numLight", 0);
    if (numLight < 0) numLight = 0;
    if (numLight > int32_t(MAX_LIGHTS)) {
        KLOG_WRN(MODULE_BASE, method, "numLight %d above %u in <%s>", numLight, MAX_LIGHTS, fileName ? fileName : "");
        numLight = int32_t(MAX_LIGHTS);
    }
    // Only the low byte is kept: 257 becomes 1, and -1 becomes 255, an index the loop below does
    // not reach because its last is 254.
    const uint8_t specularIndex = uint8_t(r->getInt("light_specular", 0) & 0xFF);

    for (uint8_t i = 0; i < uint32_t(numLight); ++i) {
        cLight* light = sceneconfig::isDirectional(r, i, method) ? sceneconfig::makeLight() : nullptr;
        ILightComponent* lightComponent = sceneconfig::lightComponentOf(light);
        sceneconfig::tLightEntry entry{light, 0};
        // A light that is not directional or has no light component still gets an entry, with a
        // null light, so that positions in the set follow the numbers in the file.
        if (KCHECK(MODULE_BASE, method, lightComponent != NULL)) {
            sceneconfig::configureLight(r, i, specularIndex, &entry, sun);
        } else if (light) {
            releaseKernelObject(light);
            entry.light = nullptr;
        }
        // A refused entry is not in the set, so releaseLights would miss it; it is released here.
        if (!lights.append(entry)) sceneconfig::releaseLight(entry);
    }

    // sunCamera receives the light only when the caster is made, so it has to be registered before
    // the first load. whiteCamera is given the light on every load.
    if (!shadowCaster) {
        shadowCaster = sceneconfig::makeLight();
        ILightComponent* casterLight = sceneconfig::lightComponentOf(shadowCaster);
        if (casterLight) casterLight->setShadowCaster(true);
        if (sunCamera) sceneconfig::giveLight(sunCamera, casterLight);
    }
    if (whiteCamera) sceneconfig::giveLight(whiteCamera, sceneconfig::lightComponentOf(shadowCaster));

    Vector3 direction = sceneconfig::readDirection(r, "light_shadowCaster_", Vector3(0.0f, 0.0f, 0.0f),
                                                   Vector3(-1.0f, 1.0f, 1.0f));
    sceneconfig::orientLight(shadowCaster, direction);
    releaseKernelObject(configReader);
}

IConfigResource* makeLightConfigResource()
{
    return new cLightConfigResource();
}
