/*
 * Keeps one texture per requested name: load searches the names already seen and builds a file
 * texture under the current folder only on a miss. textures and names grow and empty together, so
 * one index serves both. A changed folder affects only names not yet cached.
 */
#include "base/resource/volumetextureloader.h"

#include <cstring>
#include <string>

#include "base/resource/filevolumetexture.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

cVolumeTextureLoader::cVolumeTextureLoader() : folder(duplicateString("textures"))
{
    classId = ClassID::VOLUME_TEXTURE_LOADER;
}

cVolumeTextureLoader::~cVolumeTextureLoader()
{
    clear();
    delete[] folder;
}

ITexture* cVolumeTextureLoader::load(const char* name)
{
    if (!KCHECK(MODULE_BASE, "cVolumeTextureLoader::load", name != NULL)) return nullptr;
    for (uint32_t i = 0; i < names.count; ++i)
        if (std::strcmp(names[i], name) == 0) return textures[i];
    std::string path = folder ? folder : "";
    if (name[0] == '/') {
        path += name;
    } else {
        KLOG_WRN(MODULE_BASE, "cVolumeTextureLoader::load", "Texture name should start with '/' character! <%s>", name);
        path += "/";
        path += name;
    }
    ITexture* texture = new cFileVolumeTexture(path.c_str());
    textures.append(texture);
    // The key is the name as requested, not the resolved path: with folder "textures", "/fog" and
    // "fog" both resolve to "textures/fog" but take two entries.
    names.append(duplicateString(name));
    return texture;
}

void cVolumeTextureLoader::clear()
{
    for (uint32_t i = 0; i < textures.count; ++i) {
        releaseKernelObject(textures[i]);
        delete[] names[i];
    }
    textures.clear();
    names.clear();
}

void cVolumeTextureLoader::reloadAll()
{
    for (uint32_t i = 0; i < textures.count; ++i) {
        // The flags change before preload runs, so it starts with RESOURCE_LOADED off and
        // RESOURCE_RELOADED on.
        textures[i]->setStateFlags(uint8_t((textures[i]->getStateFlags() & ~RESOURCE_LOADED) | RESOURCE_RELOADED));
        textures[i]->preload();
    }
}

void cVolumeTextureLoader::setTextureDirectory(const char* text)
{
    delete[] folder;
    folder = duplicateString(text);
}

cBase* createVolumeTextureLoader()
{
    return new cVolumeTextureLoader();
}
