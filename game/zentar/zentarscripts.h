#pragma once
#include <cstdint>

#include "implementation/script/iscript.h"

// The turning battle cruiser and planet of the space game: each turns its
// owner by the kernel clock.
class cZentarClockScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 1; }
    uint32_t getNumDependents() override { return 1; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

protected:
    explicit cZentarClockScript(const char* className) : className(className) {}
    const char* className;
};

// Turns about z at one radian a second.
class cZentarBattleCruiserScript : public cZentarClockScript {
public:
    cZentarBattleCruiserScript() : cZentarClockScript("cZentarBattleCruiserScript") {}
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
};

// Spins in place at (-5000, 0, 0).
class cZentarPlanetScript : public cZentarClockScript {
public:
    cZentarPlanetScript() : cZentarClockScript("cZentarPlanetScript") {}
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
};

// Owns one clock script and reports the resource type the game gives it (the
// planet is the ship's target, type 2).
template <typename Script>
class tZentarScriptResource : public IScriptResource {
public:
    explicit tZentarScriptResource(int32_t type = 0) : resourceType(type) {}
    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return &script; }
    int32_t getResourceType() override { return resourceType; }

private:
    int32_t resourceType;
    Script script;
};
