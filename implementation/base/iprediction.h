#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class IObject;

// Steers the cars of remote players towards the states received for them.
class IPrediction : public IDependencyNode {
public:
    IPrediction() { classId = ClassID::PREDICTION; }
    // The index the car's states are handed over with.
    virtual uint8_t registerCar(IObject* object) = 0;
    virtual void unregisterCar(IObject* object) = 0;
};
