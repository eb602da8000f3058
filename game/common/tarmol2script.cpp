/*
 * Gives scripts their environments and the objects they draw, and turns an object's address into
 * text and back. An environment gets one record, sized from the native struct's description and
 * zeroed. A drawn object is assembled from an object, a render component, level-of-detail data and
 * a material, and its release takes the same parts back.
 */
#include "game/common/tarmol2script.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/resource/materialmanager.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/render/irendertarget.h"
#include "script/nativestructcontainer.h"

int32_t cTarmol2Script::getBlocker(uint32_t index)
{
    const std::string method = std::string(className) + "::getBlocker";
    KASSERT(MODULE_GAME, method.c_str(), index < nBlockers);
    // The script system never asks past the count; answer the timer then.
    if (index >= nBlockers) return SCRIPT_DEPENDENCY_TIMER;
    return blockers[index];
}

int32_t cTarmol2Script::getDependent(uint32_t index)
{
    (void)index;
    return SCRIPT_DEPENDENCY_UNSUPPORTED;
}

IScriptEnvironment* cTarmol2Script::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    // A script without a record name gets a bare environment, which is a valid result and not a
    // failure.
    if (!environment || !recordName) return environment;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, recordName);
    // The struct's own parameter has no size: the description knows the record's.
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs ? structs->getStruct(recordName) : nullptr;
    if (!description) return environment;
    const uint32_t size = description->getStructSize();
    // Scripts start from all zero bytes here, so the record must be plain data for which that is a
    // valid state.
    if (void* record = environment->checkedField(recordName, scriptTypeBit(SCRIPT_PARAMETER_NATIVE_STRUCT), size,
                                                 "a record", "cTarmol2Script::createEnvironment"))
        std::memset(record, 0, size);
    return environment;
}

IObject* createTarmol2DrawnObject(IRenderTarget* target, const char* materialName, IGeometry* geometry, float z)
{
    auto* object = createKernelObject<IObject>(ClassID::OBJECT);
    if (!object) return nullptr;
    if (ITransform* transform = object->getTransform()) transform->setPosition(Vector4(0, 0, z, 0));
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* material = materials ? materials->getMaterial(materialName, LOD_KEY_DEFAULT) : nullptr;
    auto* lod = createKernelObject<ILodData>(ClassID::LOD_DATA);
    // Made only when the detail data exists, so the one test below covers both failures.
    auto* render = lod ? createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT) : nullptr;
    if (!render) {
        releaseKernelObject(lod);
        if (material) materials->releaseMaterial(material);
        // The object still comes back, only with nothing to draw; the release copes with the
        // missing component.
        return object;
    }
    lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
    render->setLodData(lod);
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    if (target) target->addRenderComponent(render);
    return object;
}

// Undoes createDrawnObject; the geometry stays with its owner.
void releaseTarmol2DrawnObject(IRenderTarget* target, IObject* object)
{
    if (!object) return;
    auto* render = static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
    // Read out now, because the render component is released with the object and the way to these
    // two goes with it.
    ILodData* lod = render ? render->getLodData() : nullptr;
    IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
    if (render && target) target->removeRenderComponent(render);
    releaseKernelObject(object); // releases its render component
    releaseKernelObject(lod);
    if (material)
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) materials->releaseMaterial(material);
}

void formatTarmol2ObjectId(char* out, size_t outSize, const void* object)
{
    // Padded to 16 digits: address 0x1f gives 0x000000000000001f, which takes 19 bytes with the
    // terminator; a smaller buffer gets a cut text.
    if (out && outSize) std::snprintf(out, outSize, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(object));
}

bool parseTarmol2ObjectId(const char* text, void** object)
{
    if (!text || !object || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    uintptr_t value = 0;
    int consumed = 0;
    // The %n records how far the scan got and is not counted in the result, so 1 means the number
    // was read. For 0x1f that is value 31 and 4 characters, with the terminator at text[4]; 0x1fg
    // stops at the same place, finds g and is refused. On failure the caller's pointer stays
    // untouched.
    if (std::sscanf(text, "0%*[xX]%" SCNxPTR "%n", &value, &consumed) != 1 || text[consumed] != '\0') return false;
    *object = reinterpret_cast<void*>(value);
    return true;
}
