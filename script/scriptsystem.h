#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/script/iscriptsystem.h"

// Finds scripts by name and runs them: initialise once, step every pass, exit
// once, and calls of a script function by name with a text argument.
class cScriptSystem : public IScriptSystem {
public:
    cScriptSystem();
    ~cScriptSystem() override;
    cScriptSystem(const cScriptSystem&) = delete;
    cScriptSystem& operator=(const cScriptSystem&) = delete;

    void print() override {}
    void addScriptComponent(IScriptComponent* component) override;
    uint32_t getNScriptComponent() override;
    void registerScriptResource(IScriptResource* resource, const char* scriptName) override;
    void unregisterScriptResource(IScriptResource* resource) override;
    IScriptResource* getScriptResource(const char* scriptName) override;
    void initScript(IScriptComponent* component) override;
    void exitScript(IScriptComponent* component) override;
    void execute(IScriptComponent* component) override;
    int32_t callFunction(IScriptComponent* component, const char* function, const char* text) override;
    IScriptComponent* getScriptComponent(uint32_t index) override;
    void reserved() override {}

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
