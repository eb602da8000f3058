#pragma once
#include <cstdint>

#include "game/common/gamescript.h"

class IScriptEnvironment;

// Lays the skid-mark trail of one wheel into the ring of points that the
// skid-mark emitter owns and draws. Points are strip points (x, y, z, 0);
// BREAK_MARKER in x, y, z starts a new strip after it, END_MARKER is the write
// head after the newest point, an all-zero entry is empty.
class cBrevoldTrackSkidmarkScript : public cGameScript {
public:
    static constexpr uint32_t NUM_POINTS = 1000;
    static constexpr float BREAK_MARKER = 1.0e9f;
    static constexpr float END_MARKER = 2.0e9f;
    static constexpr float POINT_LIFE = 10.0f;
    static constexpr float FADE_TIME = 3.0f;
    static constexpr float LIFT = 0.05f;
    static constexpr float MIN_STEP = 0.03f;

    cBrevoldTrackSkidmarkScript();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;

    uint32_t getHead() const { return head; }
    bool isEmitting() const { return emitting != 0; }

private:
    struct tPoint {
        float life;
        uint8_t alive;
    };

    uint32_t head = 0;
    tPoint points[NUM_POINTS] = {};
    float lastPosition[3] = {};
    uint8_t emitting = 0;
};

class cBrevoldTrackSkidmarkScriptResource : public tOwnedScriptResource<cBrevoldTrackSkidmarkScript> {};
