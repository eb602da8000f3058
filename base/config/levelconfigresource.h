#pragma once
#include "implementation/base/iconfigresource.h"

class cSunObject;

// The look of a level from its "ini\level_*" file: the renderer's fog, bloom,
// colour and shadow values, and where the sun stands.
class cLevelConfigResource : public IConfigResource {
public:
    cLevelConfigResource() = default;
    ~cLevelConfigResource() override;
    cLevelConfigResource(const cLevelConfigResource&) = delete;
    cLevelConfigResource& operator=(const cLevelConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    // Only "sunObject".
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }
    cBase* getSunObject() const { return sunObject; }

private:
    char* fileName = nullptr;
    cBase* sunObject = nullptr;
};

IConfigResource* makeLevelConfigResource();
