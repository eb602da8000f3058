#pragma once
// A configurable script for the script and scene tests: it adds the listed
// parameters, names the listed dependency kinds, counts its calls and can run
// a step function of the test's choosing.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptenvironment.h"

class cTestScript : public IScript {
public:
    std::vector<std::pair<int32_t, std::string>> parameters;
    std::vector<int32_t> blockers;
    std::vector<int32_t> dependents;
    std::vector<IDependencyNode*> userBlockers;
    std::vector<IDependencyNode*> userDependents;
    bool disabled = false;
    int nInit = 0, nStep = 0, nExit = 0, nCreated = 0, nDestroyed = 0;
    std::string lastFunction, lastText;
    std::function<void(IScriptEnvironment*)> onInit, onStep;
    std::vector<std::string> calls; // "init", "step", "exit" in order

    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return uint32_t(blockers.size()); }
    uint32_t getNumDependents() override { return uint32_t(dependents.size()); }
    int32_t getBlocker(uint32_t i) override { return blockers[i]; }
    int32_t getDependent(uint32_t i) override { return dependents[i]; }
    IDependencyNode* getUserDefinedBlocker(uint32_t i) override
    {
        return i < userBlockers.size() ? userBlockers[i] : nullptr;
    }
    IDependencyNode* getUserDefinedDependent(uint32_t i) override
    {
        return i < userDependents.size() ? userDependents[i] : nullptr;
    }
    IScriptEnvironment* createEnvironment() override
    {
        auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        for (auto& [type, name] : parameters) environment->addParameter(type, name.c_str());
        ++nCreated;
        return environment;
    }
    void destroyEnvironment(IScriptEnvironment* environment) override
    {
        ++nDestroyed;
        delete environment;
    }
    bool isDisabled() override { return disabled; }
    void init(IScriptEnvironment* environment) override
    {
        ++nInit;
        calls.push_back("init");
        if (onInit) onInit(environment);
    }
    void step(IScriptEnvironment* environment) override
    {
        ++nStep;
        calls.push_back("step");
        if (onStep) onStep(environment);
    }
    void exit(IScriptEnvironment*) override
    {
        ++nExit;
        calls.push_back("exit");
    }
    // "double" answers twice its number argument; anything else is unknown (-1).
    int32_t callFunction(IScriptEnvironment*, const char* function, const char* text) override
    {
        lastFunction = function ? function : "";
        lastText = text ? text : "";
        if (lastFunction == "double") return 2 * std::stoi(lastText);
        return -1;
    }
};
