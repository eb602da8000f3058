#pragma once
#include <cstdint>

#include "game/common/gamescript.h"

class IScriptEnvironment;

// The sparks of one contact slot of a car: up to 100 sparks of ten trail
// points each, straight, curved or "broken" (running along a random quintic
// curve around the contact), written into the spark emitter's buffers with
// the live sparks packed at the front.
class cBrevoldTrackSparkEmitterScript : public cGameScript {
public:
    static constexpr uint32_t MAX_SPARKS = 100;
    static constexpr uint32_t POINTS_PER_SPARK = 10;
    static constexpr float NO_POSITION = 3.4028235e38f;

    enum : uint8_t { KIND_STRAIGHT = 0, KIND_CURVED = 1, KIND_BROKEN = 2 };

    struct tSpark {
        uint8_t kind;
        float time;
        float speed;
        float direction[3];
        float control[6][3];
        uint8_t count;
    };

    cBrevoldTrackSparkEmitterScript();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    // The trail target of a straight or curved spark with `time` left, kept
    // to the spark's ten points: lives longer than 0.7 s would otherwise ask
    // for no points at all, or fewer than none.
    static int32_t trailTarget(float time);
};

class cBrevoldTrackSparkEmitterScriptResource : public tOwnedScriptResource<cBrevoldTrackSparkEmitterScript> {};
