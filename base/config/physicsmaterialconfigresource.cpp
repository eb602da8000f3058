/*
 * Sets the surface values of one physics material from a file. load reads the keys through a
 * reader created for that one call, finds the material by casting the base object, and hands the
 * values to its setters. Absent keys are not skipped: numbers fall back to 0 and combine modes to
 * average, so a load replaces earlier values.
 */
#include "base/config/physicsmaterialconfigresource.h"

#include <cstring>

#include "base/config/configreader.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysicsmaterial.h"

namespace {

// The names of the combine modes, compared exactly; -1 for any other text.
int32_t combineMode(const char* name)
{
    // The position is the mode number given to the material, so the order is fixed: multiply gives
    // 2.
    static const char* const names[] = {"average", "min", "multiply", "max"};
    for (int32_t i = 0; i < 4; ++i)
        if (name && std::strcmp(name, names[i]) == 0) return i;
    return -1;
}

} // namespace

cPhysicsMaterialConfigResource::~cPhysicsMaterialConfigResource()
{
    // The base is borrowed and not released.
    delete[] fileName;
}

void cPhysicsMaterialConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cPhysicsMaterialConfigResource::load()
{
    static const char* method = "cPhysicsMaterialConfigResource::load";
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;

    // The setters exist only on a physics material; another base is read
    // but left alone.
    auto* material = dynamic_cast<IPhysicsMaterial*>(base);
    if (!material) {
        KLOG_ERR(MODULE_BASE, method, "No physics material to configure from <%s>", fileName ? fileName : "(null)");
        // This early way out must release the reader too.
        releaseKernelObject(configReader);
        return;
    }
    int32_t anisotropy = r->getInt("anisotropy", 0);
    float dynamicFriction = r->getFloat("dynamicFriction", 0.0f);
    float staticFriction = r->getFloat("staticFriction", 0.0f);
    float restitution = r->getFloat("restitution", 0.0f);
    float dynamicFrictionV = r->getFloat("dynamicFrictionV", 0.0f);
    float staticFrictionV = r->getFloat("staticFrictionV", 0.0f);
    Vector4 direction(r->getFloat("dirOfAnisotropyX", 0.0f), r->getFloat("dirOfAnisotropyY", 0.0f),
                      r->getFloat("dirOfAnisotropyZ", 0.0f), 0.0f);

    // Only exactly 1 turns anisotropy on; 2 counts as off.
    material->setAnisotropic(anisotropy == 1);
    material->setDirOfAnisotropy(direction);
    material->setDynamicFriction(dynamicFriction);
    material->setDynamicFrictionV(dynamicFrictionV);
    material->setStaticFriction(staticFriction);
    material->setStaticFrictionV(staticFrictionV);
    material->setRestitution(restitution);

    char* friction = r->getString("frictionCombine", "average");
    char* bounce = r->getString("restitutionCombine", "average");
    int32_t frictionMode = combineMode(friction);
    int32_t restitutionMode = combineMode(bounce);
    // An unknown word such as Min gives -1 and leaves the material's current mode, while an absent
    // key sets average, mode 0.
    if (frictionMode >= 0) material->setFrictionCombineMode(frictionMode);
    if (restitutionMode >= 0) material->setRestitutionCombineMode(restitutionMode);
    // The strings are freed only now, after combineMode has compared them.
    delete[] friction;
    delete[] bounce;
    releaseKernelObject(configReader);
}

IConfigResource* makePhysicsMaterialConfigResource()
{
    return new cPhysicsMaterialConfigResource();
}
