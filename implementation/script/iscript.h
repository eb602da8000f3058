#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/script/iscriptenvironment.h"

class IDependencyNode;
class IScriptEnvironment;

// How a script component interprets the dependency kinds a script names.
enum SCRIPT_DEPENDENCY_KIND : int32_t {
    SCRIPT_DEPENDENCY_TIMER = 0,        // blocker: the TIMER service
    SCRIPT_DEPENDENCY_OWNER = 1,        // dependent: the owner object
    SCRIPT_DEPENDENCY_OWNER_INPUT = 2,  // blocker: the owner's input component
    SCRIPT_DEPENDENCY_USER_DEFINED = 3, // getUserDefinedBlocker / getUserDefinedDependent
    SCRIPT_DEPENDENCY_UNSUPPORTED = 4
};

// A stateless script class: every instance's data lives in the environment it
// creates for each script component, and every operation receives it.
class IScript : public cBase {
public:
    // A growable array that may be a script parameter or a native-struct member.
    struct tArray {
        void* data;
        uint32_t count;
        uint32_t capacity;
        uint32_t elementSize;
        uint8_t aligned;

        // Room for n zeroed 16-byte elements, 16-byte aligned. Refused (logged)
        // while the array still holds data, which would otherwise be lost.
        static void init(tArray* array, uint32_t n);
        static void freeArray(tArray* array);
    };

    IScript() { classId = ClassID::SCRIPT; }

    virtual uint32_t getNumBlockers() = 0;
    virtual uint32_t getNumDependents() = 0;
    virtual int32_t getBlocker(uint32_t index) = 0;
    virtual int32_t getDependent(uint32_t index) = 0;
    virtual IDependencyNode* getUserDefinedBlocker(uint32_t index)
    {
        (void)index;
        return nullptr;
    }
    virtual IDependencyNode* getUserDefinedDependent(uint32_t index)
    {
        (void)index;
        return nullptr;
    }
    virtual IScriptEnvironment* createEnvironment() = 0;
    virtual void destroyEnvironment(IScriptEnvironment* environment) = 0;
    // A disabled script is never initialised, stepped, exited or called.
    virtual bool isDisabled() = 0;
    virtual void init(IScriptEnvironment* environment) = 0;
    virtual void step(IScriptEnvironment* environment) = 0;
    virtual void exit(IScriptEnvironment* environment) = 0;
    virtual int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) = 0;
};

// Holds one script (and owns it); registered by name in the script system.
class IScriptResource : public cBase {
public:
    static constexpr int32_t UNKNOWN = 1;

    IScriptResource() { classId = ClassID::SCRIPT_RESURCE; }
    virtual void reservedResourceOp() = 0;
    virtual IScript* getScript() = 0;
    virtual int32_t getResourceType() = 0;
    virtual void reservedResourceHook(int32_t a, int32_t b)
    {
        (void)a;
        (void)b;
    }
};

template <>
struct tScriptField<IScript::tArray> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_ARRAY);
    static constexpr const char* kind = "an array";
};
