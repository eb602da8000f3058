/*
 * Turns the keys of a scene or light configuration into calls on the renderer, the sun object, the
 * light components and the space-partition manager. Nothing is stored here: the caller keeps a
 * tLightEntry per light, and its inManager flag carries the registration state from configureLight
 * to releaseLight. A light goes from makeLight through configureLight to releaseLight. Services
 * are looked up at each use, and a missing one only skips its own step.
 */
#include "base/config/sceneconfig.h"

#include <cfloat>
#include <cstdio>
#include <string>

#include "base/config/configreader.h"
#include "base/object/objectholders.h"
#include "base/scene/sunobject.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/base/settingstargets.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamerasun.h"
#include "implementation/render/icamerawhite.h"
#include "implementation/render/irender.h"

namespace sceneconfig {

namespace {

ISpacePartitionManager* spacePartitionManager()
{
    return kernelContext ? dynamic_cast<ISpacePartitionManager*>(getKernelService(ClassID::SPACE_PARTITION_MANAGER))
                         : nullptr;
}

std::string keyOf(const char* prefix, const char* name)
{
    return std::string(prefix) + name;
}

// The white camera takes the renderer's own light class. Every light
// component the kernel makes is one, and that class adds nothing in front of
// its ILightComponent part, so the address is the same.
cLightComponent* asRenderLight(ILightComponent* light)
{
    return reinterpret_cast<cLightComponent*>(light);
}

} // namespace

void applySceneValues(cConfigReader* r)
{
    IRender* render = kernelContext ? dynamic_cast<IRender*>(getKernelService(ClassID::RENDER)) : nullptr;
    // Read in the file's key order whatever the renderer, so a missing
    // renderer changes nothing but the push.
    {
        // Reading into locals fixes the key order; reads placed directly in the argument list
        // would run in an unspecified order. The setters here take their values the other way
        // round from the reading order.
        float b = r->getFloat("fog_color_b", 1.0f);
        float g = r->getFloat("fog_color_g", 1.0f);
        float red = r->getFloat("fog_color_r", 1.0f);
        if (render) render->setFogColor(red, g, b);
    }
    {
        float start = r->getFloat("sky_fog_start", 0.0f);
        float height = r->getFloat("sky_fog_height", 0.0f);
        float distance = r->getFloat("sky_fog_distance", 0.0f);
        if (render) render->setSkyFog(distance, height, start);
    }
    {
        float start = r->getFloat("object_fog_start", 0.0f);
        float height = r->getFloat("object_fog_height", 0.0f);
        float distance = r->getFloat("object_fog_distance", 0.0f);
        if (render) render->setObjectFog(distance, height, start);
    }
    {
        float maximum = r->getFloat("bloom_max", 1.0f);
        float minimum = r->getFloat("bloom_min", 0.0f);
        float factor = r->getFloat("bloom_factor", 1.0f);
        if (render) render->setBloom(factor, minimum, maximum);
    }
    {
        float maximum = r->getFloat("specular_bloom_max", 1.0f);
        float minimum = r->getFloat("specular_bloom_min", 0.0f);
        float factor = r->getFloat("specular_bloom_factor", 1.0f);
        if (render) render->setSpecularBloom(factor, minimum, maximum);
    }
    {
        float correct = r->getFloat("colorcorrect_factor", 1.0f);
        float colour = r->getFloat("color_factor", 1.0f);
        if (render) render->setColorFactors(colour, correct);
    }
    {
        float blend = r->getFloat("global_vertexcolor_blend", 1.0f);
        if (render) render->setGlobalVertexColorBlend(blend);
    }
    float hardness = r->getFloat("shadowHardness", 0.5f);
    // The largest float leaves the renderer's fade factor as it is.
    if (auto* settings = settingsTarget<IRenderSettings>(ClassID::RENDER)) settings->setShadowParameters(hardness, FLT_MAX);
}

void placeSun(cConfigReader* r, cSunObject* sun)
{
    // Without a sun the three keys are not read at all.
    if (!sun) return;
    float x = r->getFloat("sun_posX", 0.0f);
    float y = r->getFloat("sun_posY", 0.0f);
    float z = r->getFloat("sun_posZ", 0.0f);
    sun->setPosition(Vector4(x, y, z, 0.0f));
}

// Example: start (0, 10, 0) and end (0, 0, 0) differ by (0, -10, 0), squared length 100, and give
// about (0, -1, 0). With equal defaults, a file that has none of the six keys ends in the
// fallback.
Vector3 readDirection(cConfigReader* r, const char* prefix, const Vector3& startDefault, const Vector3& endDefault)
{
    Vector3 start(r->getFloat(keyOf(prefix, "startX").c_str(), startDefault.x),
                  r->getFloat(keyOf(prefix, "startY").c_str(), startDefault.y),
                  r->getFloat(keyOf(prefix, "startZ").c_str(), startDefault.z));
    Vector3 end(r->getFloat(keyOf(prefix, "endX").c_str(), endDefault.x),
                r->getFloat(keyOf(prefix, "endY").c_str(), endDefault.y),
                r->getFloat(keyOf(prefix, "endZ").c_str(), endDefault.z));
    Vector3 difference(end.x - start.x, end.y - start.y, end.z - start.z);
    // Squaring can overflow to infinity, for a difference of 1e20 for example, and a NaN fails the
    // > 0 test; both take the fallback below.
    float squared = dot(difference, difference);
    // A zero vector has no direction: normalising it would give NaNs that
    // spread into every lit pixel.
    if (!(squared > 0.0f) || squared > FLT_MAX) return Vector3(0.0f, -1.0f, 0.0f);
    return normalizeApprox(difference);
}

// Straight down gives the rows (1, 0, 0), (0, -1, 0), (0, 0, 1): only the middle row carries the
// direction. A light without object or transform is left alone.
void orientLight(cLight* light, const Vector3& direction)
{
    IObject* object = light ? light->getObject() : nullptr;
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (transform) transform->setRotation(Matrix3(Vector3(1.0f, 0.0f, 0.0f), direction, Vector3(0.0f, 0.0f, 1.0f)));
}

ILightComponent* lightComponentOf(cLight* light)
{
    IObject* object = light ? light->getObject() : nullptr;
    return object ? dynamic_cast<ILightComponent*>(object->getComponent(OBJECT_LIGHT_COMPONENT)) : nullptr;
}

cLight* makeLight()
{
    cBase* made = getKernelObject(ClassID::LIGHT);
    auto* light = dynamic_cast<cLight*>(made);
    if (made && !light) {
        KLOG_ERR(MODULE_BASE, "sceneconfig::makeLight", "The light factory made class %d", int(made->classId));
        // An object of another class has no owner once the cast fails, so it is released and the
        // caller gets null.
        releaseKernelObject(made);
    }
    return light;
}

// The component leaves the manager before its holder is deleted, or the manager would keep listing
// it. The entry is const and keeps its old pointer, so the caller has to drop it afterwards.
void releaseLight(const tLightEntry& entry)
{
    if (!entry.light) return;
    ILightComponent* component = lightComponentOf(entry.light);
    if (component && entry.inManager)
        if (ISpacePartitionManager* manager = spacePartitionManager()) manager->removeLightComponent(component);
    releaseKernelObject(entry.light);
}

bool isDirectional(cConfigReader* r, uint8_t index, const char* method)
{
    char key[KEY_SIZE];
    std::snprintf(key, sizeof(key), "light%d_type", int(index));
    // A missing key counts as directional. The returned text has to be deleted here.
    char* type = r->getString(key, "directional");
    bool directional = std::string(type) == "directional";
    delete[] type;
    if (!directional) KASSERT_FAILED(MODULE_BASE, method);
    return directional;
}

// entry must not be null, though entry->light may be: the keys are then still read and the
// component steps skipped. Repeated calls with the same entry update the light.
void configureLight(cConfigReader* r, uint8_t index, uint8_t specularIndex, tLightEntry* entry, cSunObject* sun)
{
    cLight* light = entry->light;
    char prefix[KEY_SIZE];
    std::snprintf(prefix, sizeof(prefix), "light%d_", int(index));
    Vector3 direction = readDirection(r, prefix, Vector3(0, 0, 0), Vector3(0, 0, 0));
    orientLight(light, direction);
    const bool specular = index == specularIndex;
    // Only the specular light steers the sun, so the sun follows that one light's keys.
    if (specular && sun) sun->setDirection(Vector4(direction, 0.0f));

    ILightComponent* component = lightComponentOf(light);
    if (component && !entry->inManager)
        if (ISpacePartitionManager* manager = spacePartitionManager()) {
            manager->addLightComponent(component);
            // Set only after the add went to a manager; without one it stays 0 and the next call
            // tries again.
            entry->inManager = 1;
        }

    char key[KEY_SIZE];
    auto value = [&](const char* name, float fallback) {
        std::snprintf(key, sizeof(key), "light%d_%s", int(index), name);
        return r->getFloat(key, fallback);
    };
    float red = value("color_r", 1.0f);
    float green = value("color_g", 1.0f);
    float blue = value("color_b", 1.0f);
    float energy = value("energy", 1.0f);
    if (!component) return;
    component->setColor(Vector4(red, green, blue, 0.0f));
    component->setEnergy(energy);
    component->setSpecular(specular ? 1 : 0);
    component->setShadowCaster(false);
}

void giveLight(cBase* camera, ILightComponent* light)
{
    // The sun interface is tested first, so an object with both interfaces gets the light only
    // through ICameraSun.
    if (auto* sun = dynamic_cast<ICameraSun*>(camera)) {
        sun->setLight(light);
    } else if (auto* white = dynamic_cast<ICameraWhite*>(camera)) {
        // asRenderLight does no check of its own, so the class is tested before the pointer is
        // reinterpreted. A null light skips the test and is passed on as null.
        if (light && light->classId != ClassID::LIGHT_COMPONENT) {
            KLOG_ERR(MODULE_BASE, "sceneconfig::giveLight", "Light of class %d is not the renderer's light",
                     int(light->classId));
            return;
        }
        white->setLight(asRenderLight(light));
    }
}

} // namespace sceneconfig
