/*
 * Declares the cache that links material names to live materials. Callers set up the scene-wide
 * textures and name changes first, then pair each getMaterial with one releaseMaterial. Behind
 * this stand three lists, for entries with reference counts, name changes and IDs by name, and a
 * table that marks the IDs taken.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/kernel/base.h"

class IMaterial;
class ITexture;
class cMaterialConfigResource;

// Materials shared by name and pass key, with their configured IDs and the
// scene-wide textures every new material receives.
class cMaterialManager : public cBase {
public:
    // IDs index idInUse directly, so one must be below 120 before it is marked or cleared there.
    static constexpr uint32_t ID_TABLE_SIZE = 120;
    // The search for a free ID begins here, so 0 to 9 come from ini files, apart from the fallback
    // 0 when the table is full.
    static constexpr uint8_t FIRST_AUTOMATIC_ID = 10;
    static constexpr uint8_t NO_ID = 255;

    cMaterialManager();
    ~cMaterialManager() override;
    cMaterialManager(const cMaterialManager&) = delete;
    cMaterialManager& operator=(const cMaterialManager&) = delete;

    void print() override;
    virtual IMaterial* getMaterial(const char* name, float passKey);
    virtual uint32_t releaseMaterial(IMaterial* material);
    virtual void setMaterialChange(const char* name, const char* replacement);
    virtual void removeMaterialChange(const char* name);
    // Only the pointer is stored. releaseMaterial also compares against it to tell which textures
    // not to give back to the loader.
    virtual void setReflectionTexture(ITexture* texture) { reflectionTexture = texture; }
    virtual void setReflectionTextureName(const char* name);
    virtual void setShadowTexture(ITexture* texture) { shadowTexture = texture; }
    virtual void addShadowSplitTexture(ITexture* texture);
    virtual void setShadowDefine(const char* define);
    virtual void setTrailingTexture(ITexture* texture) { trailingTexture = texture; }

    // Between the first and the last double quote when there are two, else the
    // whole input; false (nothing written) when the text does not fit.
    static bool trim(const char* input, char* output, uint32_t outputSize);

    uint32_t getReferenceCount(IMaterial* material) const;
    const char* getEntryName(IMaterial* material) const;
    uint32_t getCount() const { return entries.count; }
    // Meant for walking from 0 to getCount() - 1. A release can move entries, so an index should
    // not be kept across one.
    IMaterial* getEntryMaterial(uint32_t index) const { return index < entries.count ? entries[index].material : nullptr; }

private:
    // Owns name and config. The material is released when referenceCount reaches 0.
    struct tEntry {
        char* name;
        float passKey;
        IMaterial* material;
        cMaterialConfigResource* config;
        uint32_t referenceCount;
    };
    struct tChange {
        char* name;
        char* replacement;
    };
    struct tId {
        char* name;
        uint8_t id;
    };
    void assignId(IMaterial* material, const char* name, int32_t configured);
    void addShaderAndExtras(IMaterial* material, const char* configuredShader, float passKey);
    bool isPlaceholder(ITexture* texture);

    tCountedArray<tEntry> entries;
    tCountedArray<tChange> changes;
    tCountedArray<tId, uint8_t> ids;
    bool idInUse[ID_TABLE_SIZE] = {};
    ITexture* reflectionTexture = nullptr;
    char* reflectionTextureName = nullptr;
    ITexture* shadowTexture = nullptr;
    char* shadowDefine = nullptr;
    tCountedArray<ITexture*, uint8_t> shadowSplitTextures;
    ITexture* trailingTexture = nullptr;
    ITexture* placeholders[4] = {};
    // Needed beside the array, because null is a possible lookup result and could not show that
    // the lookup was done.
    bool placeholdersFound = false;
};

cBase* createMaterialManager();
