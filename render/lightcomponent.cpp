/*
 * Creates lights with an identity world matrix; resolving one only marks it valid.
 */
#include "render/lightcomponent.h"

cLightComponent::cLightComponent() : worldMatrix(Matrix4::identity())
{
    classId = ClassID::LIGHT_COMPONENT;
}

bool cLightComponent::resolve()
{
    valid = 1;
    return true;
}

cBase* createLightComponent()
{
    return new cLightComponent();
}
