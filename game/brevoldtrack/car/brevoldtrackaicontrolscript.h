#pragma once
#include <cstdint>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/script/iscript.h"

// The AI driver of one car: two look-ahead rays from the car's sides turn the
// free road ahead into gas, brake and steering; nitro on its own for the
// drivers that like it; during a flying start it follows the route at a
// limited speed instead. The car's script component steps it while the car
// is under AI control. One instance per car, as it remembers the last step.
class cBrevoldTrackAiControlScript : public IScript {
public:
    using tAi = cBrevoldTrackAiControlScriptNativeStruct::tStruct;
    static constexpr uint32_t RAY_MASK = 108;
    static constexpr uint32_t RAY_MASK_DEATH_CORNER = 100;
    static constexpr uint32_t RAY_MASK_PAST_CARS = 96;

    // With the debug-render service: the look-ahead rays and a trail of the
    // pedal, drift and steering bars.
    cBrevoldTrackAiControlScript();
    ~cBrevoldTrackAiControlScript() override;
    cBrevoldTrackAiControlScript(const cBrevoldTrackAiControlScript&) = delete;
    cBrevoldTrackAiControlScript& operator=(const cBrevoldTrackAiControlScript&) = delete;
    // The trail's bars a line list keeps before it starts again.
    static constexpr uint32_t MAX_TRAIL_BARS = 3000;

    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    // What the rays found, for the drive rules (dA from the first side, dB from the other).
    struct tLookAhead {
        float dA;
        float dB;
        bool reaimed; // the re-aim condition held
    };
    // The drive rules once the free distances are known; `dt` is the frame time.
    void drive(tAi* ai, const tLookAhead& look, float dt);

private:
    void flyingStart(tAi* ai);
    void raceDrive(tAi* ai, float dt);

    void drawBars(const tAi* ai, float gas, float brake, float drift, float steer);
    // The debug lines while their service stands.
    IIntermediateLineObject* debugList(IIntermediateLineObject* list, cDebugRenderHandle& render);

    float lastPosition[3] = {};
    float lastFreeDistance = 0.0f;
    cDebugRenderHandle rayRender, logRender;
    IIntermediateLineObject* rayLines = nullptr;
    // Gas, brake, drift and steering.
    IIntermediateLineObject* logLines[4] = {};
    uint32_t nTrailBars = 0;
};
