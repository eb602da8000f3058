/*
 * Lets a script be handled as a resource: the resource takes over a script made with new, and
 * getScript lends it out without giving up ownership.
 */
#pragma once
#include "implementation/script/iscript.h"

// The ordinary script resource: holds one script and deletes it with itself.
class cScriptResource : public IScriptResource {
public:
    static constexpr int32_t SCRIPT = 0;

    explicit cScriptResource(IScript* script, int32_t type = SCRIPT) : script(script), type(type) {}
    ~cScriptResource() override { delete script; }
    // A copy would delete the same script twice.
    cScriptResource(const cScriptResource&) = delete;
    cScriptResource& operator=(const cScriptResource&) = delete;

    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return type; }

private:
    IScript* script;
    int32_t type;
};
