#pragma once
#include <cstdint>

#include "game/common/gamescript.h"

class IScriptEnvironment;

// The tyre smoke of one wheel: emits puffs at the configured rate while its
// `generate` flag is set, moves, grows, recolours and fades them, and keeps
// the live puffs packed at the front of the smoke emitter's sprite buffers.
class alignas(16) cBrevoldTrackSmokeParticleScript : public cGameScript {
public:
    static constexpr uint32_t MAX_PARTICLES = 1000;
    static constexpr uint32_t SPREAD_ENTRIES = 45;

    cBrevoldTrackSmokeParticleScript();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    float getEmitAccumulator() const { return emitAccumulator; }
    const float* getSpreadEntry(uint32_t k) const { return spreadTable[k % SPREAD_ENTRIES]; }

private:
    struct tParticle {
        float velocity[4];
        float life;
    };

    float spreadTable[SPREAD_ENTRIES][2] = {};
    float emitAccumulator = 0.0f;
    float prevEmitterPosition[4] = {};
    tParticle particles[MAX_PARTICLES] = {};
};

class cBrevoldTrackSmokeParticleScriptResource : public tOwnedScriptResource<cBrevoldTrackSmokeParticleScript> {};
