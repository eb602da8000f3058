#pragma once
#include "implementation/base/icomponent.h"

class ITransform;

// The component slots of a scene object. The object releases what it holds in
// every slot but SCRIPT and INPUT, which belong to whoever created them.
enum OBJECT_COMPONENT_SLOT : int32_t {
    OBJECT_PHYSICS_COMPONENT = 0,
    OBJECT_RENDER_COMPONENT = 1,
    OBJECT_SPACE_PARTITION_COMPONENT = 2,
    OBJECT_TREE_COMPONENT = 3,
    OBJECT_LIGHT_COMPONENT = 4,
    OBJECT_SCRIPT_COMPONENT = 5,
    OBJECT_INPUT_COMPONENT = 6,
    OBJECT_SKINANIM_COMPONENT = 7,
    OBJECT_HISTORY_COMPONENT = 8,
    OBJECT_UVANIM_COMPONENT = 9,
    OBJECT_COMPONENT_SLOTS = 10
};

// The scene object: component slots, a transform, an object name and a user value.
class IObject : public IDependencyNode {
public:
    IObject() { classId = ClassID::OBJECT; }
    virtual void setComponent(int32_t index, IComponent* component) = 0;
    virtual IComponent* detachComponent(int32_t index) = 0;
    virtual IComponent* getComponent(int32_t index) = 0;
    virtual void setTransform(ITransform* transform) = 0;
    virtual ITransform* getTransform() = 0;
    virtual void setObjectName(const char* name) = 0;
    virtual const char* getObjectName() = 0;
    virtual void reset() = 0;
    virtual int32_t getUserValue() = 0;
    virtual void setUserValue(int32_t value) = 0;
};
