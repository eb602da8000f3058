#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "base/config/sceneconfig.h"
#include "implementation/kernel/countedarray.h"

class cLight;

// A set of directional lights and the shadow-casting light from an
// "ini\lights_*" file. Every load makes the lights afresh; the shadow caster
// is made once and kept.
class cLightConfigResource : public IConfigResource {
public:
    static constexpr uint32_t MAX_LIGHTS = 255;

    cLightConfigResource() = default;
    ~cLightConfigResource() override;
    cLightConfigResource(const cLightConfigResource&) = delete;
    cLightConfigResource& operator=(const cLightConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    // "sunCamera", "sunObject" or "whiteObject".
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }
    uint32_t getNumLights() const { return lights.count; }
    // Null for an entry whose light was skipped.
    cLight* getLight(uint32_t index) const { return index < lights.count ? lights[index].light : nullptr; }
    cLight* getShadowCaster() const { return shadowCaster; }

private:
    void releaseLights();

    char* fileName = nullptr;
    cBase* sunCamera = nullptr;
    cBase* whiteCamera = nullptr;
    cBase* sunObject = nullptr;
    tCountedArray<sceneconfig::tLightEntry> lights;
    cLight* shadowCaster = nullptr;
};

IConfigResource* makeLightConfigResource();
