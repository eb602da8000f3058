/*
 * Keeps a cache from names to shaders and controls how long each shader lives. getShader() makes a
 * missing entry, createShader() puts a new object in place of an old one, and reloadShader()
 * refreshes the existing object so that pointers to it stay valid. Several names may lead to one
 * shader, so replacing and releasing treat all of its entries together. Folder and global defines
 * are read at the moment a shader is made, so both have to be set before the first request.
 */
#include "base/resource/shadermanager.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/resource/fileshader.h"
#include "base/resource/renderbinding.h"
#include "base/resource/resourcefile.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Later tests overrule earlier ones, so their order matters: "display_additive" first gets 1 and
// ends with 10, and "flare_additive" ends with 18. The first two match anywhere in the name, the
// third at its start and the rest the whole name.
uint32_t renderStateForName(const char* name)
{
    uint32_t state = 3;
    auto is = [name](const char* text) { return std::strcmp(name, text) == 0; };
    if (std::strstr(name, "display")) state = 1;
    if (std::strstr(name, "additive")) state = 10;
    if (std::strncmp(name, "flare", 5) == 0) state = 18;
    if (is("glass") || is("decal") || is("cursor") || is("window_notexture")) state = 7;
    if (is("sky")) state = 2;
    if (is("particle")) state = 17;
    if (is("polygonemitter")) state = 4;
    if (is("sparkemitter")) state = 19;
    if (is("flat")) state = 6;
    if (is("spotShadow")) state = 9;
    if (is("window")) state = 21;
    return state;
}

void unbindAndDelete(IShader* shader)
{
    // Unbinding comes first, while the shader object still exists.
    if (IRenderResources* render = renderResources()) render->unbindShader(shader);
    releaseKernelObject(shader);
}

} // namespace

void reloadShaderResource(IShader* shader)
{
    if (!shader) return;
    if (IRenderResources* render = renderResources()) render->unbindShader(shader);
    // The loaded flag is cleared before preload(), so the shader does not count as loaded while
    // its source is read again.
    shader->setStateFlags(uint8_t(shader->getStateFlags() & ~RESOURCE_LOADED));
    shader->preload();
}

cShaderManager::cShaderManager() : folder(duplicateString("shaders"))
{
    classId = ClassID::SHADER_MANAGER;
}

// Each release removes at least one entry, which ends the loop. The name passed in belongs to the
// entry being freed.
cShaderManager::~cShaderManager()
{
    while (entries.count) releaseShader(entries[0].name);
    for (uint8_t i = 0; i < globalDefines.count; ++i) delete[] globalDefines[i];
    delete[] folder;
}

cFileShader* cShaderManager::makeShader(const char* fileName)
{
    // With the default folder, "sky" gives "shaders/sky". The new shader is not in the cache until
    // the caller adds it.
    std::string path = std::string(folder ? folder : "") + "/" + fileName;
    return new cFileShader(path.c_str());
}

IShader* cShaderManager::getShader(const char* name)
{
    if (!KCHECK(MODULE_BASE, "cShaderManager::getShader", name != NULL)) return nullptr;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) return entries[i].shader;
    cFileShader* shader = makeShader(name);
    shader->setRenderState(renderStateForName(name));
    for (uint8_t i = 0; i < globalDefines.count; ++i) shader->addDefine(globalDefines[i]);
    entries.append(tEntry{duplicateString(name), shader});
    return shader;
}

char* cShaderManager::readShaderFile(const char* name, uint32_t* size)
{
    if (size) *size = 0;
    std::string path = std::string(folder ? folder : "") + "/" + (name ? name : "");
    std::vector<uint8_t> bytes;
    if (!readResourceFile(path.c_str(), bytes)) return nullptr;
    // An empty file still gives a one-byte buffer, so null is left to mean that reading failed.
    char* buffer = new char[bytes.empty() ? 1 : bytes.size()];
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    if (size) *size = uint32_t(bytes.size());
    return buffer;
}

void cShaderManager::releaseShader(const char* name)
{
    if (!name) return;
    IShader* shader = nullptr;
    for (uint32_t i = 0; i < entries.count && !shader; ++i)
        if (std::strcmp(entries[i].name, name) == 0) shader = entries[i].shader;
    if (!shader) return;
    // From here on name must not be read, since it may be the string freed below. Walking
    // backwards suits the swapping erase: the entry moved into slot i comes from the end and has
    // already been checked.
    for (uint32_t i = entries.count; i-- > 0;)
        if (entries[i].shader == shader) {
            delete[] entries[i].name;
            entries.eraseSwappingLast(i);
        }
    unbindAndDelete(shader);
}

IShader* cShaderManager::createShader(const char* name, const char* fileName, const char* const* defines,
                                      uint32_t renderState)
{
    if (!KCHECK(MODULE_BASE, "cShaderManager::createShader", name != NULL && fileName != NULL)) return nullptr;
    cFileShader* shader = makeShader(fileName);
    bool found = false;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) {
            // The old object is deleted, so pointers to it handed out earlier become invalid. The
            // entries are redirected first, which leaves none of them on the deleted shader.
            IShader* old = entries[i].shader;
            // Other names may still point at the old shader: they follow the new one.
            for (uint32_t j = 0; j < entries.count; ++j)
                if (entries[j].shader == old) entries[j].shader = shader;
            unbindAndDelete(old);
            found = true;
            break;
        }
    if (!found) {
        shader->setRenderState(renderStateForName(name));
        for (uint8_t i = 0; i < globalDefines.count; ++i) shader->addDefine(globalDefines[i]);
        entries.append(tEntry{duplicateString(name), shader});
    }
    for (; defines && *defines; ++defines) shader->addDefine(*defines);
    if (renderState != 255) shader->setRenderState(renderState);
    return shader;
}

IShader* cShaderManager::reloadShader(const char* name, const char* fileName, uint32_t renderState)
{
    if (!KCHECK(MODULE_BASE, "cShaderManager::reloadShader", name != NULL && fileName != NULL)) return nullptr;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) {
            IShader* shader = entries[i].shader;
            // The cache holds the general interface, and the render state can be set only on a
            // file shader. fileName is used only when the name is not cached yet.
            if (auto* file = dynamic_cast<cFileShader*>(shader); file && renderState != 255)
                file->setRenderState(renderState);
            reloadShaderResource(shader);
            return shader;
        }
    return createShader(name, fileName, nullptr, renderState);
}

void cShaderManager::setShaderDirectory(const char* text)
{
    // Affects paths built from now on; shaders already in the cache are not made again.
    delete[] folder;
    folder = duplicateString(text);
}

void cShaderManager::addGlobalShaderDefine(const char* define)
{
    static const char* method = "cShaderManager::addGlobalShaderDefine";
    if (!KCHECK(MODULE_BASE, method, define != NULL)) return;
    for (uint8_t i = 0; i < globalDefines.count; ++i)
        if (std::strcmp(globalDefines[i], define) == 0) return;
    // The count is 8 bits wide, so a 256th entry would wrap it to zero.
    const uint32_t nGlobalDefine = globalDefines.count;
    if (!KCHECK(MODULE_BASE, method, nGlobalDefine < 255)) return;
    globalDefines.append(duplicateString(define));
}

cBase* createShaderManager()
{
    return new cShaderManager();
}
