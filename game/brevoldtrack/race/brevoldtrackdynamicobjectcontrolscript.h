#pragma once
#include "game/common/gamescript.h"

class IObject;
class IScriptEnvironment;

// Props the player's car hits fly off convincingly: near the car they are
// lifted and then pushed along the car for one second of physics steps, far
// from it they spin; every prop near the car is tinted by its distance.
// Runs as the physics service's step node, once per 0.01 s step.
class cBrevoldTrackDynamicObjectControlScript : public cGameScript {
public:
    static constexpr uint32_t ARRAY_CAPACITY = 500;
    static constexpr float PUSH_DISTANCE = 20.0f;
    static constexpr float TINT_DISTANCE = 65.0f;
    static constexpr float STEP = 0.01f;

    cBrevoldTrackDynamicObjectControlScript();
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
};

class cBrevoldTrackDynamicObjectControlScriptResource
    : public tOwnedScriptResource<cBrevoldTrackDynamicObjectControlScript> {};
