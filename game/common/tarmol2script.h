#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptenvironment.h"

// What every castle script shares: a stateless class whose per-object data is
// one plain record in the environment it makes, found there by the record's
// name. `className` names the class in logged checks; `recordName` is the
// native struct the environment holds (null for scripts without a record).
class cTarmol2Script : public IScript {
public:
    cTarmol2Script(const char* className, const char* recordName, uint32_t nBlocker = 1)
        : className(className), recordName(recordName), nBlockers(nBlocker)
    {
        blockers = static_cast<int32_t*>(std::calloc(nBlocker ? nBlocker : 1, sizeof(int32_t)));
        if (!blockers) nBlockers = 0;
        // Level-object scripts run after the timer node and block nothing.
        for (uint32_t i = 0; i < nBlockers; ++i) blockers[i] = SCRIPT_DEPENDENCY_TIMER;
    }
    ~cTarmol2Script() override { std::free(blockers); }
    cTarmol2Script(const cTarmol2Script&) = delete;
    cTarmol2Script& operator=(const cTarmol2Script&) = delete;

    void print() override {}
    uint32_t getNumBlockers() override { return nBlockers; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override { releaseKernelObject(environment); }
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    const char* getRecordName() const { return recordName; }

protected:
    // The record of an environment made by createEnvironment; null otherwise.
    void* getRecord(IScriptEnvironment* environment) const
    {
        // Only the script that made it knows the record's type; each casts it
        // to that type, so the untyped address is what there is to give.
        return environment && recordName ? environment->getParameter(recordName) : nullptr;
    }

    const char* className;
    const char* recordName;
    int32_t* blockers = nullptr;
    uint32_t nBlockers = 0;
};

class IGeometry;
class IObject;
class IRenderTarget;

// An object named in a call text by its address: "0x" and every hex digit of
// the pointer. Parsing takes exactly that form back; false for anything else.
void formatTarmol2ObjectId(char* out, size_t outSize, const void* object);
bool parseTarmol2ObjectId(const char* text, void** object);

// An object that draws the geometry with the material at depth z, its render
// component added to the target; the geometry stays with the caller.
IObject* createTarmol2DrawnObject(IRenderTarget* target, const char* materialName, IGeometry* geometry, float z);
// Undoes createTarmol2DrawnObject.
void releaseTarmol2DrawnObject(IRenderTarget* target, IObject* object);

// Owns the one instance of a castle script class.
template <typename Script>
class tTarmol2ScriptResource : public IScriptResource {
public:
    tTarmol2ScriptResource() : script(new (std::nothrow) Script()) {}
    ~tTarmol2ScriptResource() override { delete script; }
    tTarmol2ScriptResource(const tTarmol2ScriptResource&) = delete;
    tTarmol2ScriptResource& operator=(const tTarmol2ScriptResource&) = delete;

    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }

private:
    Script* script;
};
