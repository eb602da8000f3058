/*
 * Declares the config resource that sits between a material's ini file and the material manager. A
 * caller attaches the file name and the material, runs load, then reads back the shader name, the
 * ID and the texture entries, by index below getTextureCount.
 */
#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/countedarray.h"

class IMaterial;

// Sets a material's values from its ini file and keeps the shader name, the
// configured ID and the texture list for the material manager.
class cMaterialConfigResource : public IConfigResource {
public:
    cMaterialConfigResource();
    ~cMaterialConfigResource() override;
    cMaterialConfigResource(const cMaterialConfigResource&) = delete;
    cMaterialConfigResource& operator=(const cMaterialConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase*) override {}

    const char* getFilename() const { return fileName; }
    const char* getShaderName() const { return shaderName; }
    int32_t getMaterialId() const { return materialId; }
    uint32_t getTextureCount() const { return nTexture; }
    const char* getTextureFilename(uint32_t index);
    uint32_t getTextureAddressMode(uint32_t index);

private:
    void freeLists();

    char* fileName = nullptr;
    // Not owned: the destructor leaves the attached object alone.
    cBase* base = nullptr;
    char* shaderName;
    uint32_t nTexture = 0;
    char** textureNames = nullptr;
    uint32_t* addressModes = nullptr;
    // -1 means that no ID is configured, which leaves the choice to cMaterialManager::assignId.
    int32_t materialId = -1;
};

IConfigResource* makeMaterialConfigResource();
