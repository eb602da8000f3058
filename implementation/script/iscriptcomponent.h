#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"

class IScriptResource;
class IScriptEnvironment;

// Script component states.
enum SCRIPT_COMPONENT_STATE : int32_t {
    SCRIPT_STATE_INIT = 0,    // not yet initialised
    SCRIPT_STATE_RUNNING = 1,
    SCRIPT_STATE_EXITING = 3,
    SCRIPT_STATE_RESERVED = 4
};

// Brings one script to life for one owner object.
class IScriptComponent : public IComponent {
public:
    IScriptComponent() { classId = ClassID::SCRIPT_COMPONENT; }
    virtual void setResource(IScriptResource* resource) = 0;
    virtual IScriptResource* getResource() = 0;
    virtual IScriptEnvironment* getEnvironment() = 0;
    virtual int32_t getState() = 0;
    virtual void setState(int32_t state) = 0;
    virtual IObject* getObject() = 0;
};
