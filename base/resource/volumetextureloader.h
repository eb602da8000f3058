/*
 * Declares a cache that hands out one texture for each distinct requested name and owns the
 * strings it keeps.
 */
#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"
#include "implementation/kernel/countedarray.h"

// Volume textures cached by the name they were requested with.
class cVolumeTextureLoader : public cBase {
public:
    cVolumeTextureLoader();
    ~cVolumeTextureLoader() override;
    // A copy would delete the same folder and name strings twice.
    cVolumeTextureLoader(const cVolumeTextureLoader&) = delete;
    cVolumeTextureLoader& operator=(const cVolumeTextureLoader&) = delete;

    void print() override {}
    virtual ITexture* load(const char* name);
    virtual void clear();
    virtual void reloadAll();
    virtual void setTextureDirectory(const char* folder);

    uint32_t getCount() const { return textures.count; }

private:
    char* folder;
    tCountedArray<ITexture*> textures;
    // names[i] is the key of textures[i].
    tCountedArray<char*> names;
};

cBase* createVolumeTextureLoader();
