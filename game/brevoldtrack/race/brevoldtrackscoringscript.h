#pragma once
#include <cstdint>

#include "implementation/script/iscript.h"

struct tBrevoldTrackScoringRecord;

// The score of one car: speed pays continuously; drifting, drafting and the
// level's scoring objects pay a pending amount once it has stopped growing;
// walls cost; the score charges the nitro and firing it spends the score.
// With a HUD environment it also drives the score part of the HUD.
//
// The item tables (the level's scoring objects by type, with a touched flag
// each) are shared by every live scoring script, so an object pays only the
// first car that touches it until the race puts it back.
class cBrevoldTrackScoringScript : public IScript {
public:
    static constexpr float MAX_SCORE = 99999.0f;
    static constexpr float SPEED_START = 0.2f;

    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override;
    int32_t getDependent(uint32_t) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    // "updateScore" runs a scoring pass with the text ("f" pays every pending amount at once).
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static tBrevoldTrackScoringRecord* getRecord(IScriptEnvironment* environment);
    static void updateScore(IScriptEnvironment* environment, const char* text);
    // Live scoring scripts sharing the item tables (0 once the last has gone).
    static uint32_t getUseCount();
};

class cBrevoldTrackScoringScriptResource : public IScriptResource {
public:
    cBrevoldTrackScoringScriptResource() : script(new cBrevoldTrackScoringScript()) {}
    ~cBrevoldTrackScoringScriptResource() override { delete script; }
    cBrevoldTrackScoringScriptResource(const cBrevoldTrackScoringScriptResource&) = delete;
    cBrevoldTrackScoringScriptResource& operator=(const cBrevoldTrackScoringScriptResource&) = delete;

    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }

private:
    cBrevoldTrackScoringScript* script;
};
