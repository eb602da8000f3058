#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "base/config/sceneconfig.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

class cLight;

// The look and the lights of a scene from an "ini\environment\*" file: the
// level's renderer values and sun, a set of directional lights, the shadow
// caster for the sun and white cameras, the lens-flare scales and the
// level's material substitutions. Owns its lights; reloading with the same
// light count keeps them and only changes their values.
class cEnvironmentConfigResource : public IConfigResource {
public:
    static constexpr uint32_t MAX_LIGHTS = 255;
    static constexpr uint32_t NUM_LENSFLARE = 4;
    static constexpr uint32_t MATERIAL_NAME_SIZE = 256;

    cEnvironmentConfigResource() = default;
    ~cEnvironmentConfigResource() override;
    cEnvironmentConfigResource(const cEnvironmentConfigResource&) = delete;
    cEnvironmentConfigResource& operator=(const cEnvironmentConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    // "sunCamera" (added to the list), "sunObject", "whiteCamera",
    // "lensFlareScriptEnvironment" or "level".
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }
    uint32_t getNumLights() const { return lights.count; }
    cLight* getLight(uint32_t index) const { return index < lights.count ? lights[index].light : nullptr; }
    cLight* getShadowCaster() const { return shadowCaster; }
    uint8_t getNumSunCameras() const { return sunCameras.count; }
    cBase* getLevel() const { return level; }
    // The level's sun direction from the last load; it stays here until the
    // level takes it.
    const Vector3& getSunDirection() const { return sunDirection; }

private:
    void resizeLights(uint32_t count);

    char* fileName = nullptr;
    cBase* level = nullptr;
    cBase* sunObject = nullptr;
    cBase* whiteCamera = nullptr;
    cBase* lensFlareEnvironment = nullptr;
    tCountedArray<cBase*, uint8_t> sunCameras;
    tCountedArray<sceneconfig::tLightEntry> lights;
    cLight* shadowCaster = nullptr;
    Vector3 sunDirection;
};

IConfigResource* makeEnvironmentConfigResource();
