/*
 * Keeps a list of LOD data, which it does not own, and runs loading and binding over all of them,
 * logging the time taken. cLodData objects add and remove themselves in their constructor and
 * destructor. The two modifiers are stored here and reach the LOD data during preload. bindAll
 * takes only what is already loaded, so a preload has to come before it.
 */
#include "base/resource/loddatacontainer.h"

#include <cstdlib>

#include "base/resource/renderbinding.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"

namespace {

void logElapsed(const char* method, uint64_t start)
{
    // Logs the start and the difference in the timer's own units, without conversion.
    const uint64_t now = getPerformanceTime();
    KLOG_DBG(MODULE_BASE, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(now - start));
}

// A material is as far loaded and bound as the least of its shader and textures.
uint8_t materialFlags(IMaterial* material)
{
    IShader* shader = material->getShader();
    // Without a shader there is nothing the renderer could bind.
    if (!shader) return 0;
    uint8_t flags = shader->getStateFlags();
    for (uint8_t t = 0; t < material->getNTexture(); ++t) {
        ITexture* texture = material->getTexture(t);
        if (!texture) continue;
        uint8_t textureFlags = texture->getStateFlags();
        if (textureFlags < flags) flags = uint8_t(flags & textureFlags);
    }
    return flags;
}

} // namespace

cLodDataContainer::cLodDataContainer()
{
    classId = ClassID::LOD_DATA_CONTAINER;
}

cLodDataContainer::~cLodDataContainer()
{
    // Frees the list alone; the LOD data belong to others.
    std::free(lodData);
}

void cLodDataContainer::preload()
{
    const uint64_t start = getPerformanceTime();
    for (uint32_t i = 0; i < nLodData; ++i) {
        // The container's setters only store a modifier, so a changed option takes effect with the
        // next preload. Until then, LOD data created in between work with their own default of 1.
        lodData[i]->setOffModifier(offModifier);
        lodData[i]->setLodModifier(lodModifier);
        lodData[i]->preload();
    }
    logElapsed("cLodDataContainer::preload", start);
}

void cLodDataContainer::preloadGeometries()
{
    const uint64_t start = getPerformanceTime();
    for (uint32_t i = 0; i < nLodData; ++i) lodData[i]->preloadGeometries();
    logElapsed("cLodDataContainer::preloadGeometries", start);
}

void cLodDataContainer::bindAll()
{
    const uint64_t start = getPerformanceTime();
    // Without a renderer nothing is bound and only the time is logged.
    if (IRenderResources* render = renderResources()) {
        for (uint32_t i = 0; i < nLodData; ++i) {
            // Just the level chosen by the default key is bound here; LOD data for which that key
            // finds no level are skipped.
            IGeometry* geometry = lodData[i]->getGeometry(LOD_KEY_DEFAULT);
            if (!geometry) continue;
            uint8_t flags = geometry->getStateFlags();
            // Skips what has no data yet and what the renderer already holds.
            if ((flags & RESOURCE_LOADED) && !(flags & RESOURCE_BINDED)) render->bindGeometry(geometry);
        }
        for (uint32_t i = 0; i < nLodData; ++i) {
            IMaterial* material = lodData[i]->getMaterial(LOD_KEY_DEFAULT);
            if (!material) continue;
            uint8_t flags = materialFlags(material);
            if ((flags & RESOURCE_LOADED) && !(flags & RESOURCE_BINDED)) render->bindMaterial(material);
        }
    }
    logElapsed("cLodDataContainer::bindAll", start);
}

void cLodDataContainer::unbindLodData(ILodData* data)
{
    ILodData* lodData = data;
    if (!KCHECK(MODULE_BASE, "cLodDataContainer::unbindLodData", lodData != NULL)) return;
    // Gives up the render resources only; the LOD data stays in the list.
    lodData->unbind();
}

uint32_t cLodDataContainer::addLodData(ILodData* data)
{
    // This local hides the member array of the same name, which is therefore reached through this.
    ILodData* lodData = data;
    if (!KCHECK(MODULE_BASE, "cLodDataContainer::addLodData", lodData != NULL)) return nLodData;
    // Each LOD data is listed once, so removeLodData may stop at the first match.
    for (uint32_t i = 0; i < nLodData; ++i)
        if (this->lodData[i] == lodData) return i;
    // Removing keeps the memory: with capacity 5 and one entry removed, the next addition needs no
    // new block.
    if (nLodData == capacity) {
        auto* grown = static_cast<ILodData**>(std::realloc(this->lodData, sizeof(ILodData*) * (size_t(nLodData) + 1)));
        if (!grown) {
            KLOG_ERR(MODULE_BASE, "cLodDataContainer::addLodData", "Out of memory for %u LOD data", nLodData + 1);
            return nLodData;
        }
        this->lodData = grown;
        capacity = nLodData + 1;
    }
    this->lodData[nLodData++] = lodData;
    return nLodData;
}

void cLodDataContainer::removeLodData(ILodData* data)
{
    ILodData* lodData = data;
    if (!KCHECK(MODULE_BASE, "cLodDataContainer::removeLodData", lodData != NULL)) return;
    for (uint32_t i = 0; i < nLodData; ++i) {
        if (this->lodData[i] != lodData) continue;
        // The last entry fills the gap, so order and indices change. A removal during one of the
        // loops above would make it pass over the moved entry. When the last entry itself is
        // removed, it is merely copied onto itself.
        this->lodData[i] = this->lodData[--nLodData];
        return;
    }
}

cBase* createLodDataContainer()
{
    return new cLodDataContainer();
}

void preloadLodDataService()
{
    // Does nothing when the kernel is not running or offers no such service.
    if (!kernelContext) return;
    if (auto* lods = dynamic_cast<ILodDataContainer*>(getKernelService(ClassID::LOD_DATA_CONTAINER))) lods->preload();
}
