#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "implementation/script/iscript.h"

// What the games' stateless scripts share: their blocker and dependent kinds
// as fixed lists, environments released through the kernel, and no functions.
class cGameScript : public IScript {
public:
    static constexpr uint32_t MAX_LINKS = 4;

    void print() override {}
    uint32_t getNumBlockers() override { return nBlocker; }
    uint32_t getNumDependents() override { return nDependent; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

protected:
    // `className` names the assertions, as "<className>::getBlocker".
    cGameScript(const char* className, std::initializer_list<int32_t> blockerKinds,
                std::initializer_list<int32_t> dependentKinds);

private:
    std::string blockerMethod;
    std::string dependentMethod;
    int32_t blockers[MAX_LINKS] = {};
    int32_t dependents[MAX_LINKS] = {};
    uint32_t nBlocker = 0;
    uint32_t nDependent = 0;
};

// A resource that owns one script and reports a fixed resource type.
template <typename Script>
class tOwnedScriptResource : public IScriptResource {
public:
    explicit tOwnedScriptResource(int32_t type = 0) : resourceType(type) {}
    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return resourceType; }

private:
    int32_t resourceType;
    Script script;
};
