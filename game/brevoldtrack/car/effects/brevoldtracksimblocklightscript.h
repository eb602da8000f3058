#pragma once
#include <cstdint>

#include "game/common/gamescript.h"

class IScriptEnvironment;

// The blinking lights of the race's blocker obstacles: every flash time each
// light jumps to the next of four heights, so it runs down its blocker, and
// grows with its distance to the camera so that it shows from afar.
class cBrevoldTrackSimblockLightScript : public cGameScript {
public:
    static constexpr uint32_t MAX_LIGHTS = 80;
    static constexpr float HEIGHTS[4] = {1.31f, 0.97f, 0.64f, 0.31f};

    cBrevoldTrackSimblockLightScript();
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
};

class cBrevoldTrackSimblockLightScriptResource : public tOwnedScriptResource<cBrevoldTrackSimblockLightScript> {};
