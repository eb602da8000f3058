#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/script/iscriptcomponent.h"
#include "platform/math/vectormath.h"

class IScript;

// Binds a script resource, the environment its script made for this component
// and an owner object. Each pass it feeds the owner's world position in, runs
// the script by state, and writes changed placements back to the owner.
class cScriptComponent : public tNodeState<IScriptComponent> {
public:
    cScriptComponent();
    ~cScriptComponent() override;
    cScriptComponent(const cScriptComponent&) = delete;
    cScriptComponent& operator=(const cScriptComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override;
    void setResource(IScriptResource* resource) override;
    IScriptResource* getResource() override { return resource; }
    IScriptEnvironment* getEnvironment() override { return environment; }
    int32_t getState() override { return state; }
    void setState(int32_t newState) override { state = newState; }
    IObject* getObject() override { return object; }

protected:
    IDependencyNode* findBlocker(uint32_t index);
    IDependencyNode* findDependent(uint32_t index);

    IScriptResource* resource = nullptr;
    IScript* script = nullptr;
    IScriptEnvironment* environment = nullptr;
    IObject* object = nullptr;
    int32_t state = 0;
    // The owner's world matrix, kept current by its transform.
    Matrix4 ownerMatrix = Matrix4::identity();
};

cBase* createScriptComponent();
