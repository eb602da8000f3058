#pragma once
#include "game/common/gamescript.h"

class IObject;
class IScriptEnvironment;

// The race's impression of speed without a screen pass: a HUD border that
// closes in while nitro burns, and speed streaks whose strength follows the
// camera's speed during a burn and whose shape jitters every step.
class cBrevoldTrackFakePostEffect : public cGameScript {
public:
    cBrevoldTrackFakePostEffect();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
};

class cBrevoldTrackFakePostEffectResource : public tOwnedScriptResource<cBrevoldTrackFakePostEffect> {};

// The intensity an object's material reads: the visibility value of its
// space partition component's near data; null without one.
float* brevoldTrackObjectIntensity(IObject* object);
