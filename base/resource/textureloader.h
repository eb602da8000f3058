/*
 * Declares a reference-counted texture cache in which load adds a reference and releaseTexture
 * drops one, the last release deleting the texture.
 */
#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"
#include "implementation/kernel/countedarray.h"

// File textures shared by the name they were requested with.
class cTextureLoader : public cBase {
public:
    cTextureLoader();
    ~cTextureLoader() override;
    cTextureLoader(const cTextureLoader&) = delete;
    cTextureLoader& operator=(const cTextureLoader&) = delete;

    void print() override;
    virtual ITexture* load(const char* name);
    virtual uint32_t releaseTexture(ITexture* texture);
    virtual void reloadAll();
    virtual void setTextureDirectory(const char* folder);

    // 0 when the texture is not cached.
    uint32_t getReferenceCount(ITexture* texture) const;
    uint32_t getCount() const { return entries.count; }

private:
    // The name is an owned copy, freed with the entry. An entry stays in the list only while its
    // count is above zero.
    struct tEntry {
        char* name;
        ITexture* texture;
        uint32_t referenceCount;
    };
    char* folder;
    tCountedArray<tEntry> entries;
};

cBase* createTextureLoader();
