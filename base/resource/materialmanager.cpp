/*
 * Hands out materials by name and pass key, sharing one that matches and building one from its ini
 * file when none does. A new material takes its values from the config, then gets an ID, its own
 * textures, a shader and the scene-wide textures, and is stored with a reference count of 1.
 * Releasing counts down and takes the material apart on the last reference. Material names are
 * compared without regard to case. Shadow and reflection settings act only on materials built
 * later, so they belong before getMaterial.
 */
#include "base/resource/materialmanager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/config/configloader.h"
#include "base/resource/materialconfigresource.h"
#include "base/resource/filetexture.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "implementation/base/imaterial.h"
#include "base/resource/renderbinding.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// -1 acts as a wildcard among keys from -1 up: a stored -1 serves a request for 0, and the other
// way round. Keys below -1, such as -3, match only themselves, so those passes never share an
// ordinary material.
bool keysMatch(float stored, float requested)
{
    return stored == requested || (stored == -1.0f && requested >= -1.0f) || (requested == -1.0f && stored >= -1.0f);
}

} // namespace

cMaterialManager::cMaterialManager()
{
    classId = ClassID::MATERIAL_MANAGER;
}

cMaterialManager::~cMaterialManager()
{
    for (uint32_t i = 0; i < changes.count; ++i) {
        delete[] changes[i].name;
        delete[] changes[i].replacement;
    }
    for (uint8_t i = 0; i < ids.count; ++i) delete[] ids[i].name;
    delete[] reflectionTextureName;
    delete[] shadowDefine;
    // Materials still referenced belong to their holders; only the entries go.
    for (uint32_t i = 0; i < entries.count; ++i) {
        delete[] entries[i].name;
        delete entries[i].config;
    }
}

bool cMaterialManager::trim(const char* inputStr, char* outputStr, uint32_t outputSize)
{
    static const char* method = "cMaterialManager::trim";
    if (!KCHECK(MODULE_BASE, method, inputStr != NULL)) return false;
    if (!KCHECK(MODULE_BASE, method, outputStr != NULL)) return false;
    // The copies below need separate buffers; memcpy and snprintf do not allow source and target
    // to overlap.
    if (!KCHECK(MODULE_BASE, method, inputStr != outputStr)) return false;
    if (outputSize == 0) return false;
    const char* first = std::strchr(inputStr, '"');
    const char* last = std::strrchr(inputStr, '"');
    // A lone quote makes first and last equal and falls through to the plain copy. With the word
    // wood in quotes they stand at 0 and 5, which gives a length of 4.
    if (first && last != first) {
        const size_t length = size_t(last - first - 1);
        // An equal size is refused too, because the terminator needs one byte more: 4 characters
        // take a buffer of 5.
        if (length >= outputSize) {
            KLOG_ERR(MODULE_BASE, method, "Buffer too small!");
            KASSERT_FAILED(MODULE_BASE, method);
            return false;
        }
        std::memcpy(outputStr, first + 1, length);
        outputStr[length] = 0;
        return true;
    }
    std::snprintf(outputStr, outputSize, "%s", inputStr);
    return true;
}

// Picks the ID in this order: a configured one from 0 to 119, the one the name already has, then
// the first free one from FIRST_AUTOMATIC_ID up. Records go by name and not by pass key, so the
// shadow variant and the normal variant of a material share an ID.
void cMaterialManager::assignId(IMaterial* material, const char* name, int32_t configured)
{
    static const char* method = "cMaterialManager::getMaterial";
    int32_t slot = -1;
    for (uint8_t i = 0; i < ids.count; ++i)
        if (strcasecmp(ids[i].name, name) == 0) {
            slot = i;
            break;
        }
    // NO_ID stands for a name without a record. It lies outside the configured range accepted
    // below, so the comparison there cannot mistake it for a real ID.
    uint8_t id = slot >= 0 ? ids[uint8_t(slot)].id : NO_ID;
    if (configured >= int32_t(ID_TABLE_SIZE) && configured <= 254) {
        // The in-use table covers 0..119 only; such an ID could be handed out twice.
        KLOG_ERR(MODULE_BASE, method, "Material ID %d of <%s> is beyond %u", configured, name, ID_TABLE_SIZE - 1);
        configured = -1;
    }
    // -1 and values above 254 skip this block, which leaves the name's present ID or an automatic
    // one. A configured ID equal to the present one needs no new record.
    if (configured >= 0 && configured <= 254 && uint8_t(configured) != id) {
        id = uint8_t(configured);
        idInUse[id] = true;
        if (slot < 0) {
            if (ids.append(tId{duplicateString(name), id})) slot = ids.count - 1;
        } else {
            ids[uint8_t(slot)].id = id;
        }
    }
    // Only a name with neither a record nor a usable configured ID gets here.
    if (id == NO_ID) {
        for (uint32_t candidate = FIRST_AUTOMATIC_ID; candidate < ID_TABLE_SIZE; ++candidate)
            if (!idInUse[candidate]) {
                id = uint8_t(candidate);
                break;
            }
        if (id == NO_ID) {
            KLOG_WRN(MODULE_BASE, method, "No free material ID for <%s>", name);
            // This 0 is neither marked in use nor recorded, so a later build under the same name
            // searches again.
            id = 0;
        } else {
            idInUse[id] = true;
            ids.append(tId{duplicateString(name), id});
        }
    }
    material->setMaterialId(id);
}

// Chooses the shader from the configured name and the pass key, then lets parts of that name
// decide the extras. It must run after config->load, because it may override the render state, and
// after the config's textures are added, because it appends behind them.
void cMaterialManager::addShaderAndExtras(IMaterial* material, const char* configuredShader, float passKey)
{
    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    char shaderName[128];
    if (!trim(configuredShader ? configuredShader : "", shaderName, sizeof(shaderName))) shaderName[0] = 0;
    IShader* shader = nullptr;
    const int key = int(passKey);
    // These four keys select a separate shader and skip the whole else branch, so such a material
    // gets no scene-wide textures, defines or render state here.
    const bool variant = passKey == -3.0f || passKey == -7.0f || passKey == -8.0f || passKey == -5.0f;
    if (variant) {
        // Keeps the part before the first underscore and adds the pass suffix. For
        // complex_reflection_alphablend and key -3 this gives complex, then complex_shadow, then
        // complex_shadow_alphablend.
        std::string base = shaderName;
        size_t cut = base.find('_');
        if (cut != std::string::npos) base.resize(cut);
        const char* suffix = key == -3 ? "_shadow" : key == -7 ? "_depth" : key == -8 ? "_depth_stencil" : "_cube";
        base += suffix;
        if (std::strstr(shaderName, "_alphablend")) base += "_alphablend";
        if (shaders) shader = shaders->getShader(base.c_str());
    } else {
        if (shaders) shader = shaders->getShader(shaderName);
        // Overrides a renderState from the ini file. 6 and 7 are the values the config table gives
        // ALPHA_TEST and ALPHA_BLEND; a name with both parts ends up with 7.
        if (std::strstr(shaderName, "_alphatest")) material->setRenderState(6);
        if (std::strstr(shaderName, "_alphablend")) material->setRenderState(7);
        if (std::strstr(shaderName, "_reflection")) {
            // A texture set directly wins over one set by name. The named one comes from the
            // texture loader, so releaseMaterial hands it back there.
            if (reflectionTexture) {
                if (shader) shader->addDefine("REFLECTION");
                material->addTexture(reflectionTexture, 0);
            } else if (reflectionTextureName) {
                if (shader) shader->addDefine("REFLECTION");
                auto* loader = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
                if (loader) material->addTexture(loader->load(reflectionTextureName), 0);
            }
        }
        // The append order fixes the texture indices: own textures, reflection, shadow, splits,
        // trailing. With two own textures and no reflection, the shadow texture gets index 2.
        if (!std::strstr(shaderName, "_noshadow") && !std::strstr(shaderName, "flatdisplay_")) {
            if (shadowDefine && shader) {
                shader->addDefine(shadowDefine);
                shader->addDefine("DYNAMIC_SHADOW");
            }
            if (shadowTexture) material->addTexture(shadowTexture, 0);
            for (uint8_t i = 0; i < shadowSplitTextures.count; ++i) material->addTexture(shadowSplitTextures[i], 0);
            if (trailingTexture) material->addTexture(trailingTexture, 0);
        }
        if (passKey == -2.0f && shader) shader->addDefine("GLOW");
    }
    material->setShader(shader);
}

// Adds one reference to a shared or new material, which the caller gives back through
// releaseMaterial. Null comes only from a null name or when no material can be created. Without a
// config the result is still a material, with default values and the complex shader.
IMaterial* cMaterialManager::getMaterial(const char* requested, float passKey)
{
    static const char* method = "cMaterialManager::getMaterial";
    if (!KCHECK(MODULE_BASE, method, requested != NULL)) return nullptr;
    const char* name = requested;
    // Replaces once and does not follow a chain: with a changed to b and b changed to c, a request
    // for a gives b.
    for (uint32_t i = 0; i < changes.count; ++i)
        if (strcasecmp(changes[i].name, name) == 0) {
            name = changes[i].replacement;
            break;
        }
    for (uint32_t i = 0; i < entries.count; ++i)
        if (strcasecmp(entries[i].name, name) == 0 && keysMatch(entries[i].passKey, passKey)) {
            ++entries[i].referenceCount;
            return entries[i].material;
        }
    IMaterial* material = createKernelObject<IMaterial>(ClassID::MATERIAL);
    if (!material) {
        KLOG_ERR(MODULE_BASE, method, "No material factory for <%s>", name);
        return nullptr;
    }
    // The entry owns its name copy; the change list may replace the text it came from.
    char* nameCopy = duplicateString(name);
    name = nameCopy;

    char path[1024];
    // A leading slash already serves as the separator, so /wood and wood both read
    // ini/material/wood.ini. They remain separate entries all the same, because the lookup
    // compares the names.
    std::snprintf(path, sizeof(path), name[0] == '/' ? "ini/material%s.ini" : "ini/material/%s.ini", name);
    cMaterialConfigResource* config = nullptr;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        IConfigResource* made = loader->load(path);
        config = dynamic_cast<cMaterialConfigResource*>(made);
        // The loaded resource is owned here, so one of another type is deleted at once and the
        // material goes on without a config.
        if (!config) delete made;
    }
    if (config) {
        // setBase must come first, since load writes the values into the attached material.
        config->setBase(material);
        config->load();
    }
    assignId(material, name, config ? config->getMaterialId() : -1);

    auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
    const uint32_t nTexture = config ? config->getTextureCount() : 0;
    for (uint32_t k = 0; k < nTexture; ++k) {
        char fileName[256];
        if (!trim(config->getTextureFilename(k), fileName, sizeof(fileName))) continue;
        ITexture* texture = textures ? textures->load(fileName) : nullptr;
        // A texture that fails to load is left out and later ones move up: if the second of three
        // is missing, the third gets index 1. Its address mode still comes from its config index
        // k.
        if (texture) material->addTexture(texture, config->getTextureAddressMode(k));
    }
    addShaderAndExtras(material, config ? config->getShaderName() : "complex", passKey);

    // The entry takes over nameCopy and config; releaseMaterial deletes both with the last
    // reference.
    entries.append(tEntry{nameCopy, passKey, material, config, 1});
    return material;
}

// The four textures are looked up once, on the first call, and the results are kept, null
// included.
bool cMaterialManager::isPlaceholder(ITexture* texture)
{
    if (!placeholdersFound) {
        placeholdersFound = true;
        placeholders[0] = kernelService<ITexture>(ClassIDs::RENDER_TARGET_INPUT_TEXTURE);
        placeholders[1] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_0);
        placeholders[2] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_1);
        placeholders[3] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_2);
    }
    for (ITexture* p : placeholders)
        if (p && p == texture) return true;
    return false;
}

// Returns the references left, and 0 as well for a null or unknown material. On the last reference
// the order matters: the ID is settled while the name can still be compared, the render binding
// goes before the textures, and the material goes after its texture list has been walked.
uint32_t cMaterialManager::releaseMaterial(IMaterial* material)
{
    static const char* method = "cMaterialManager::releaseMaterial";
    if (!KCHECK(MODULE_BASE, method, material != NULL)) return 0;
    for (uint32_t i = 0; i < entries.count; ++i) {
        tEntry& entry = entries[i];
        if (entry.material != material) continue;
        tEntry* loadedMaterials = entries.items;
        if (!KCHECK(MODULE_BASE, method, loadedMaterials[i].referenceCount > 0)) return 0;
        if (--entry.referenceCount > 0) return entry.referenceCount;

        // Other pass keys of the same name share its ID: it stays taken while one of them lives.
        const uint8_t id = material->getMaterialId();
        // Without this check, releasing a shadow variant would free the ID that the normal
        // material of the same name still uses.
        bool idShared = false;
        for (uint32_t j = 0; j < entries.count; ++j)
            if (j != i && strcasecmp(entries[j].name, entry.name) == 0 && entries[j].material->getMaterialId() == id)
                idShared = true;
        if (!idShared) {
            if (id < ID_TABLE_SIZE) idInUse[id] = false;
            for (uint8_t k = 0; k < ids.count; ++k)
                if (ids[k].id == id) {
                    delete[] ids[k].name;
                    ids.eraseSwappingLast(k);
                    break;
                }
        }
        delete[] entry.name;
        delete entry.config;
        if (IRenderResources* render = renderResources()) render->unbindMaterial(material);
        auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
        for (uint8_t t = 0; t < material->getNTexture(); ++t) {
            ITexture* texture = material->getTexture(t);
            if (!texture || texture->getFormat() == ITexture::RENDER_TARGET || isPlaceholder(texture)) continue;
            // Scene-wide textures the manager added are not the loader's.
            if (texture == reflectionTexture || texture == shadowTexture || texture == trailingTexture ||
                shadowSplitTextures.find(texture) >= 0)
                continue;
            // One release per list entry matches the one load call made for it when the material
            // was built.
            if (textures) textures->releaseTexture(texture);
        }
        releaseKernelObject(material);
        // entry refers into this array, so it must not be used after this line.
        entries.eraseSwappingLast(i);
        return 0;
    }
    KLOG_WRN(MODULE_BASE, method, "Material not found in materialManager!");
    return 0;
}

// Keeps one replacement per name: a second call swaps the text in place. Materials already handed
// out stay as they are; only later getMaterial calls see the change.
void cMaterialManager::setMaterialChange(const char* name, const char* replacement)
{
    if (!KCHECK(MODULE_BASE, "cMaterialManager::setMaterialChange", name != NULL && replacement != NULL)) return;
    for (uint32_t i = 0; i < changes.count; ++i)
        if (strcasecmp(changes[i].name, name) == 0) {
            delete[] changes[i].replacement;
            changes[i].replacement = duplicateString(replacement);
            return;
        }
    changes.append(tChange{duplicateString(name), duplicateString(replacement)});
}

// A null or unknown name is ignored. A material loaded under the replacement stays, since its
// entry has its own copy of the name.
void cMaterialManager::removeMaterialChange(const char* name)
{
    if (!name) return;
    for (uint32_t i = 0; i < changes.count; ++i)
        if (strcasecmp(changes[i].name, name) == 0) {
            delete[] changes[i].name;
            delete[] changes[i].replacement;
            changes.eraseSwappingLast(i);
            return;
        }
}

// The name takes effect only while no reflection texture is set directly.
void cMaterialManager::setReflectionTextureName(const char* name)
{
    delete[] reflectionTextureName;
    reflectionTextureName = duplicateString(name);
}

// The count is a uint8_t, hence the limit. Materials receive the splits in the order of these
// calls.
void cMaterialManager::addShadowSplitTexture(ITexture* texture)
{
    if (!KCHECK(MODULE_BASE, "cMaterialManager::addShadowSplitTexture", shadowSplitTextures.count < 255)) return;
    shadowSplitTextures.append(texture);
}

// While this is set, shaders that take shadows get it together with DYNAMIC_SHADOW; without it
// they get neither.
void cMaterialManager::setShadowDefine(const char* define)
{
    delete[] shadowDefine;
    shadowDefine = duplicateString(define);
}

// 0 means that the manager has no entry for the material, since an entry is removed when its count
// reaches 0.
uint32_t cMaterialManager::getReferenceCount(IMaterial* material) const
{
    for (uint32_t i = 0; i < entries.count; ++i)
        if (entries[i].material == material) return entries[i].referenceCount;
    return 0;
}

// The text belongs to the entry, so the pointer ends with the last releaseMaterial. Where a change
// applied, this is the replacement and not the requested name.
const char* cMaterialManager::getEntryName(IMaterial* material) const
{
    for (uint32_t i = 0; i < entries.count; ++i)
        if (entries[i].material == material) return entries[i].name;
    return nullptr;
}

void cMaterialManager::print()
{
    static const char* method = "cMaterialManager::print";
    KLOG_PRINT(MODULE_BASE, method, "[ Loaded materials and reference counts ]");
    for (uint32_t i = 0; i < entries.count; ++i)
        KLOG_PRINT(MODULE_BASE, method, "%d - %s", int(entries[i].referenceCount), entries[i].name);
    KLOG_PRINT(MODULE_BASE, method, "--------------------");
}

cBase* createMaterialManager()
{
    return new cMaterialManager();
}
