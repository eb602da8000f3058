#pragma once
#include "implementation/kernel/base.h"

class IObject;

// Holders that create and own one scene object.
class cObjectHolder : public cBase {
public:
    ~cObjectHolder() override;
    void print() override {}
    virtual IObject* getObject() { return object; }

protected:
    explicit cObjectHolder(IObject* owned) : object(owned) {}
    cObjectHolder(const cObjectHolder&) = delete;
    cObjectHolder& operator=(const cObjectHolder&) = delete;

    IObject* object;
};

// A light in the scene: the object carries a light component (type 0) and a
// space partition component.
class cLight : public cObjectHolder {
public:
    cLight();
};

// A bare object for a particle.
class cParticle : public cObjectHolder {
public:
    cParticle();
};

// The object of a light holder, made as cLight does, with the given light type.
IObject* createLightObject(int32_t lightType);

cBase* createLight();
cBase* createParticle();
