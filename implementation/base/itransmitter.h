#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class IObject;
class IScriptEnvironment;

// Keeps the state of a networked race equal on every machine: registered
// script fields and the race's scene objects.
class ITransmitter : public IDependencyNode {
public:
    ITransmitter() { classId = ClassID::TRANSMITTER; }
    virtual bool start() = 0;
    virtual bool stop() = 0;
    // `flag` is not used.
    virtual void registerObject(const char* name, IObject* object, uint8_t flag, uint8_t userId) = 0;
    virtual void unregisterObject(IObject* object) = 0;
    // A name may carry its owner as "<USERID>n</>".
    virtual void registerScriptEnvironment(IScriptEnvironment* environment, const char* name) = 0;
    virtual void unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name) = 0;
};
