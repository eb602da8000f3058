/*
 * Keeps the levels of one surface in three parallel arrays and picks a geometry or material for a
 * key. Each object registers with the LOD data container when built and leaves it when destroyed,
 * which lets the container load and bind in bulk. Lookups compare against stored keys, so callers
 * pass distances already squared, whereas setLevel and removeLevel take plain distances and square
 * them.
 */
#include "base/resource/loddata.h"

#include <cfloat>
#include <cstdlib>

#include "base/resource/materialmanager.h"
#include "base/resource/renderbinding.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

ILodDataContainer* container()
{
    // Without a kernel context the LOD data still works, only unregistered.
    return kernelContext ? dynamic_cast<ILodDataContainer*>(getKernelService(ClassID::LOD_DATA_CONTAINER)) : nullptr;
}

// Distances are compared squared; pass keys and the default key stay as given.
float storedKey(float key)
{
    // A distance of 10 is stored as 100, while a key of -2 stays -2.
    return key > 0.0f ? key * key : key;
}

bool isLoadedOrBound(IResource* resource)
{
    return (resource->getStateFlags() & (RESOURCE_LOADED | RESOURCE_BINDED)) != 0;
}

template <typename T>
bool growTo(T*& array, uint32_t count)
{
    // On failure the old block stays valid and in place. The entries are moved as raw bytes, so T
    // must be a plain type such as a pointer or float.
    T* grown = static_cast<T*>(std::realloc(array, sizeof(T) * count));
    if (!grown) return false;
    array = grown;
    return true;
}

} // namespace

cLodData::cLodData() : maxDistance(FLT_MAX)
{
    classId = ClassID::LOD_DATA;
    if (ILodDataContainer* lods = container()) lods->addLodData(this);
}

cLodData::~cLodData()
{
    std::free(geometries);
    std::free(materials);
    std::free(keys);
    if (ILodDataContainer* lods = container()) lods->removeLodData(this);
}

void cLodData::setLevel(float key, IGeometry* geometry, IMaterial* material)
{
    key = storedKey(key);
    for (uint8_t i = 0; i < nLodLevel; ++i) {
        if (keys[i] != key) continue;
        // Replacing a level gives up the reference to the old material. Setting the same material
        // again must not release it, as the level goes on using it.
        if (materials[i] && materials[i] != material) {
            if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
                manager->releaseMaterial(materials[i]);
        }
        geometries[i] = geometry;
        materials[i] = material;
        return;
    }
    // The level count is a byte: a level beyond it would wrap the count.
    if (!KCHECK(MODULE_BASE, "cLodData::setLevel", nLodLevel < MAX_LEVELS)) return;
    uint32_t count = uint32_t(nLodLevel) + 1;
    // If a later array fails to grow, the earlier ones are merely larger than needed; nLodLevel is
    // unchanged, so the levels stay consistent.
    if (!growTo(geometries, count) || !growTo(materials, count) || !growTo(keys, count)) {
        KLOG_ERR(MODULE_BASE, "cLodData::setLevel", "Out of memory for %u levels", count);
        return;
    }
    geometries[nLodLevel] = geometry;
    materials[nLodLevel] = material;
    keys[nLodLevel] = key;
    ++nLodLevel;
}

void cLodData::removeLevel(float key)
{
    // Squared as in setLevel, or a distance would not match its stored key. The material of a
    // removed level is left to the owner to release.
    key = storedKey(key);
    uint8_t i = 0;
    while (i < nLodLevel) {
        if (keys[i] != key) {
            ++i;
            continue;
        }
        // The last level takes the place; it is looked at again.
        --nLodLevel;
        geometries[i] = geometries[nLodLevel];
        materials[i] = materials[nLodLevel];
        keys[i] = keys[nLodLevel];
    }
}

void cLodData::setMaxDistance(float distance)
{
    maxDistance = distance * distance;
}

float cLodData::getMaxDistance()
{
    // The modifier scales the squared distance: a maximum of 100 is held as 10000, and a modifier
    // of 4 gives 40000, which is a distance of 200.
    return offModifier * maxDistance;
}

int32_t cLodData::findLevel(float key) const
{
    int32_t found = -1;
    for (uint8_t i = 0; i < nLodLevel; ++i) {
        // Keys from -1 up are thresholds, lower ones match only when equal, and the last match in
        // array order wins. With stored keys 0, 100 and 400, key 150 selects level 1; a
        // lodModifier of 2 lifts the threshold of 100 to 200, and level 0 is selected.
        if ((keys[i] >= -1.0f && key >= lodModifier * keys[i]) || key == keys[i]) found = i;
    }
    return found;
}

IGeometry* cLodData::getGeometry(float key)
{
    int32_t distIdx = findLevel(key);
    if (distIdx < 0) return nullptr;
    // A level may have been set without a geometry, so callers have to expect null here too.
    logCheck(geometries[distIdx] != nullptr, MODULE_BASE, "cLodData::getGeometry", "geometry[distIdx] != NULL",
             __FILE__, __LINE__);
    return geometries[distIdx];
}

IMaterial* cLodData::getMaterial(float key)
{
    int32_t distIdx = -1;
    // An equal key goes before the thresholds: with stored keys 100 and 0 in that order, key 100
    // takes the first level, where findLevel would take the second.
    for (uint8_t i = 0; i < nLodLevel; ++i)
        if (keys[i] == key) distIdx = i;
    if (distIdx < 0) distIdx = findLevel(key);
    if (distIdx < 0) return nullptr;
    logCheck(materials[distIdx] != nullptr, MODULE_BASE, "cLodData::getMaterial", "material[distIdx] != NULL",
             __FILE__, __LINE__);
    return materials[distIdx];
}

IMaterial* cLodData::getMaterialByIndex(uint8_t lodLevelIdx)
{
    if (!KCHECK(MODULE_BASE, "cLodData::getMaterialByIndex", lodLevelIdx < nLodLevel)) return nullptr;
    return materials[lodLevelIdx];
}

void cLodData::preload()
{
    for (uint8_t i = 0; i < nLodLevel; ++i) {
        if (geometries[i] && !isLoadedOrBound(geometries[i])) geometries[i]->preload();
        IMaterial* material = materials[i];
        if (!material) continue;
        IShader* shader = material->getShader();
        // The material counts as ready only if its shader and textures are. One texture neither
        // loaded nor bound clears both flags and causes a preload, as does a missing shader; a
        // texture that is loaded but unbound clears only the bound flag.
        uint8_t flags = shader ? shader->getStateFlags() : 0;
        for (uint8_t t = 0; t < material->getNTexture(); ++t) {
            ITexture* texture = material->getTexture(t);
            if (!texture) continue;
            uint8_t textureFlags = texture->getStateFlags();
            if (!(textureFlags & RESOURCE_BINDED)) flags = uint8_t(flags & ~RESOURCE_BINDED);
            if (!(textureFlags & (RESOURCE_LOADED | RESOURCE_BINDED))) flags = uint8_t(flags & ~RESOURCE_LOADED);
        }
        if (!(flags & (RESOURCE_LOADED | RESOURCE_BINDED))) material->preload();
    }
}

void cLodData::preloadGeometries()
{
    for (uint8_t i = 0; i < nLodLevel; ++i)
        if (geometries[i] && !isLoadedOrBound(geometries[i])) geometries[i]->preload();
}

void cLodData::unbind()
{
    IRenderResources* render = renderResources();
    if (!render) return;
    for (uint8_t i = 0; i < nLodLevel; ++i) {
        // Only bound geometries are passed on, while materials go to the renderer whatever their
        // state.
        if (geometries[i] && (geometries[i]->getStateFlags() & RESOURCE_BINDED)) render->unbindGeometry(geometries[i]);
        if (materials[i]) render->unbindMaterial(materials[i]);
    }
}

cBase* createLodData()
{
    return new cLodData();
}
