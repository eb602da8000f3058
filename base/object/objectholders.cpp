/*
 * Creates scene objects for holders that release them on destruction; the light variant also fills
 * the light and space partition slots before the holder takes the object over.
 */
#include "base/object/objectholders.h"

#include "implementation/base/iobject.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/kernel/kernelcontext.h"

cObjectHolder::~cObjectHolder()
{
    if (object) releaseKernelObject(object);
}

IObject* createLightObject(int32_t lightType)
{
    auto* object = createKernelObject<IObject>(ClassID::OBJECT);
    // The object is made first, so no component is created without something to own it.
    if (!object) return nullptr;
    auto* space = createKernelObject<IComponent>(ClassID::SPACE_PARTITION_COMPONENT);
    auto* light = createKernelObject<IComponent>(ClassID::LIGHT_COMPONENT);
    if (auto* typed = dynamic_cast<ILightComponent*>(light)) typed->setLightType(lightType);
    // A component that could not be created leaves its slot empty, and the object is still
    // returned.
    if (light) object->setComponent(OBJECT_LIGHT_COMPONENT, light);
    if (space) object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
    return object;
}

cLight::cLight() : cObjectHolder(createLightObject(0))
{
    classId = ClassID::LIGHT;
}

cParticle::cParticle() : cObjectHolder(createKernelObject<IObject>(ClassID::OBJECT))
{
    classId = ClassID::PARTICLE;
}

cBase* createLight()
{
    return new cLight();
}

cBase* createParticle()
{
    return new cParticle();
}
