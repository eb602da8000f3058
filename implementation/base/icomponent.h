#pragma once
#include "implementation/base/idependencynode.h"

class IObject;

// A dependency node that belongs to one scene object.
class IComponent : public IDependencyNode {
public:
    IComponent() { classId = ClassID::COMPONENT; }
    // The object calls it whenever it puts the component into one of its slots;
    // the component keeps the owner without owning it.
    virtual void setObject(IObject* owner) = 0;
};
