#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IScriptComponent;
class IScriptResource;

// The SCRIPT_SYSTEM service as the layers below the script library see it:
// finds scripts by name and runs them, and calls a script function by name
// with a text argument.
class IScriptSystem : public cBase {
public:
    IScriptSystem() { classId = ClassID::SCRIPT_SYSTEM; }

    virtual void addScriptComponent(IScriptComponent* component) = 0;
    virtual uint32_t getNScriptComponent() = 0;
    virtual void registerScriptResource(IScriptResource* resource, const char* scriptName) = 0;
    virtual void unregisterScriptResource(IScriptResource* resource) = 0;
    virtual IScriptResource* getScriptResource(const char* scriptName) = 0;
    virtual void initScript(IScriptComponent* component) = 0;
    virtual void exitScript(IScriptComponent* component) = 0;
    virtual void execute(IScriptComponent* component) = 0;
    virtual int32_t callFunction(IScriptComponent* component, const char* function, const char* text) = 0;
    virtual IScriptComponent* getScriptComponent(uint32_t index) = 0;
    virtual void reserved() = 0;
};
