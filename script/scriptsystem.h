#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class IScriptComponent;
class IScriptResource;

// Finds scripts by name and runs them: initialise once, step every pass, exit
// once, and calls of a script function by name with a text argument.
class cScriptSystem : public cBase {
public:
    cScriptSystem();
    ~cScriptSystem() override;
    cScriptSystem(const cScriptSystem&) = delete;
    cScriptSystem& operator=(const cScriptSystem&) = delete;

    void print() override {}
    void echo() override {}
    virtual void addScriptComponent(IScriptComponent* component);
    virtual uint32_t getNScriptComponent();
    virtual void registerScriptResource(IScriptResource* resource, const char* scriptName);
    virtual void unregisterScriptResource(IScriptResource* resource);
    virtual IScriptResource* getScriptResource(const char* scriptName);
    virtual void initScript(IScriptComponent* component);
    virtual void exitScript(IScriptComponent* component);
    virtual void execute(IScriptComponent* component);
    virtual int32_t callFunction(IScriptComponent* component, const char* function, const char* text);
    virtual IScriptComponent* getScriptComponent(uint32_t index);
    virtual void reserved() {}

    // A destroyed component leaves the list, so it is never handed out.
    void removeScriptComponent(IScriptComponent* component);
    uint32_t getNScriptResource() const { return resources.count; }

private:
    struct tEntry {
        IScriptResource* resource;
        char* name;
    };
    tCountedArray<IScriptComponent*> components;
    tCountedArray<tEntry> resources;
};

cBase* createScriptSystem();

// Forward to the SCRIPT_SYSTEM service; null / 0 while there is none.
IScriptComponent* getScriptComponent(uint32_t index);
uint32_t getNScriptComponent();
