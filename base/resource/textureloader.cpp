/*
 * Caches file textures by requested name and counts how many holders each one has. The first load
 * of a name builds a path below the texture folder and creates the texture; later loads return the
 * same object. Each load is paired with a releaseTexture, and the last release unbinds and deletes
 * the texture.
 */
#include "base/resource/textureloader.h"

#include <cstring>
#include <string>

#include "base/resource/filetexture.h"
#include "base/resource/renderbinding.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

cTextureLoader::cTextureLoader() : folder(duplicateString("textures"))
{
    classId = ClassID::TEXTURE_LOADER;
}

cTextureLoader::~cTextureLoader()
{
    // Textures still referenced belong to their holders until they release them.
    for (uint32_t i = 0; i < entries.count; ++i) delete[] entries[i].name;
    delete[] folder;
}

// The key is the name exactly as requested. With the folder "textures", "/a.tga" and "a.tga" both
// give the path "textures/a.tga" but are cached as two entries.
ITexture* cTextureLoader::load(const char* name)
{
    if (!KCHECK(MODULE_BASE, "cTextureLoader::load", name != NULL)) return nullptr;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) {
            ++entries[i].referenceCount;
            return entries[i].texture;
        }
    std::string path = folder ? folder : "";
    if (name[0] == '/') {
        path += name;
    } else {
        KLOG_WRN(MODULE_BASE, "cTextureLoader::load", "Texture name should start with '/' character! <%s>", name);
        path += "/";
        path += name;
    }
    // The entry keeps its own copy of the name, so the caller's string may go away. The count
    // starts at 1 for this caller.
    tEntry entry{duplicateString(name), new cFileTexture(path.c_str()), 1};
    entries.append(entry);
    return entry.texture;
}

// Returns the references that remain: 0 after the last one, and also for a null or unknown
// texture.
uint32_t cTextureLoader::releaseTexture(ITexture* texture)
{
    static const char* method = "cTextureLoader::releaseTexture";
    if (!KCHECK(MODULE_BASE, method, texture != NULL)) return 0;
    for (uint32_t i = 0; i < entries.count; ++i) {
        if (entries[i].texture != texture) continue;
        tEntry* loadedTextures = entries.items;
        if (!KCHECK(MODULE_BASE, method, loadedTextures[i].referenceCount > 0)) return 0;
        if (--entries[i].referenceCount > 0) return entries[i].referenceCount;
        // The renderer is given the texture while the object still exists, so this comes before
        // the delete.
        if (IRenderResources* render = renderResources()) render->unbindTexture(texture);
        delete[] entries[i].name;
        delete entries[i].texture;
        entries.eraseSwappingLast(i);
        return 0;
    }
    KLOG_WRN(MODULE_BASE, method, "Texture not found in textureLoader!");
    return 0;
}

uint32_t cTextureLoader::getReferenceCount(ITexture* texture) const
{
    for (uint32_t i = 0; i < entries.count; ++i)
        if (entries[i].texture == texture) return entries[i].referenceCount;
    return 0;
}

void cTextureLoader::reloadAll()
{
    for (uint32_t i = 0; i < entries.count; ++i) {
        ITexture* texture = entries[i].texture;
        // The flags change before preload so that it finds the texture marked as not loaded; the
        // other flags are kept.
        texture->setStateFlags(uint8_t((texture->getStateFlags() & ~RESOURCE_LOADED) | RESOURCE_RELOADED));
        texture->preload();
    }
}

// Affects only textures created from now on. A name already in the cache still returns its
// existing texture.
void cTextureLoader::setTextureDirectory(const char* text)
{
    delete[] folder;
    folder = duplicateString(text);
}

void cTextureLoader::print()
{
    static const char* method = "cTextureLoader::print";
    KLOG_PRINT(MODULE_BASE, method, "[ Loaded textures and reference counts ]");
    for (uint32_t i = 0; i < entries.count; ++i)
        KLOG_PRINT(MODULE_BASE, method, "%d - %s", int(entries[i].referenceCount), entries[i].name);
    KLOG_PRINT(MODULE_BASE, method, "--------------------");
}

cBase* createTextureLoader()
{
    return new cTextureLoader();
}
