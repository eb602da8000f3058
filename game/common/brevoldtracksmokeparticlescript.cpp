/*
 * Simulates the smoke puffs of one wheel, with sprite data in the emitter's buffers and life and
 * velocity in the script's own array under the same index. init loads the settings and builds a
 * table of offsets; each step then ages and moves the live puffs, closes gaps, adds new puffs at
 * the end and writes the count back. Everything from index 0 up to that count is alive, and both
 * the removal and the emission rely on it. exit gives the settings resource back and has to run
 * while the environment still exists.
 */
#include "game/common/brevoldtracksmokeparticlescript.h"

#include <cmath>
#include <cstring>

#include "base/config/configloader.h"
#include "game/common/brevoldtracksmokeparticledata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

constexpr const char* CLASS_NAME = "cBrevoldTrackSmokeParticleScript";
constexpr const char* CONFIG_FILE = "ini\\smoke.ini";
constexpr int32_t BLOCKER_TIMER = 0;
constexpr int32_t DEPENDENT_OWNER = 1;
constexpr float DEG_TO_RAD = 0.017453292f;

float random01()
{
    // Gives 0 to 1 as long as krvRand stays within 0 to 32767.
    return float(krvRand()) / 32767.0f;
}

float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer no time passes: puffs neither age nor move, and no new emission time builds
    // up.
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

void moveEntry(float* buffer, uint32_t to, uint32_t from)
{
    std::memcpy(buffer + to * 4, buffer + from * 4, 4 * sizeof(float));
}

} // namespace

cBrevoldTrackSmokeParticleScript::cBrevoldTrackSmokeParticleScript()
    : cGameScript(CLASS_NAME, {BLOCKER_TIMER}, {DEPENDENT_OWNER})
{
}

IScriptEnvironment* cBrevoldTrackSmokeParticleScript::createEnvironment()
{
    const char* method = "cBrevoldTrackSmokeParticleScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT,
                              cBrevoldTrackSmokeParticleScriptNativeStruct::STRUCT_NAME);
    // Clearing the record makes the buffer pointers null and the flags 0, and step does nothing
    // until the buffers are set.
    if (auto* smoke = cBrevoldTrackSmokeParticleScriptNativeStruct::of(environment))
        std::memset(static_cast<void*>(smoke), 0, sizeof(*smoke));
    return environment;
}

void cBrevoldTrackSmokeParticleScript::init(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSmokeParticleScript::init";
    tBrevoldTrackSmokeRecord* smoke = cBrevoldTrackSmokeParticleScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, method, smoke != NULL)) return;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        // The record holds this resource until exit releases it, so a second init needs an exit
        // before it or the first resource is lost.
        smoke->configResource = loader->load(CONFIG_FILE);
        if (smoke->configResource) {
            smoke->configResource->setBase(environment);
            smoke->configResource->load();
        }
    }
    emitAccumulator = 0.0f;
    std::memset(prevEmitterPosition, 0, sizeof prevEmitterPosition);
    std::memset(particles, 0, sizeof particles);
    // Three rings of fifteen points, 0.3, 0.2 and 0.1 out, each a little ragged.
    static const float ringRadius[3] = {0.3f, 0.2f, 0.1f};
    for (uint32_t ring = 0; ring < 3; ++ring)
        for (uint32_t k = 0; k < 15; ++k) {
            // Fifteen points at 24 degrees close the circle, the last at 336. Entry 16 is ring 1,
            // k = 1: 24 degrees, at a radius of 0.2 to 0.25 drawn separately for each axis.
            const float a = float(24 * k) * DEG_TO_RAD;
            const float r1 = random01();
            const float r2 = random01();
            spreadTable[ring * 15 + k][0] = (ringRadius[ring] + r1 * 0.05f) * std::sin(a);
            spreadTable[ring * 15 + k][1] = (ringRadius[ring] + r2 * 0.05f) * std::cos(a);
        }
}

void cBrevoldTrackSmokeParticleScript::step(IScriptEnvironment* environment)
{
    tBrevoldTrackSmokeRecord* smoke = cBrevoldTrackSmokeParticleScriptNativeStruct::of(environment);
    if (!smoke || smoke->paused) return;
    float* positions = smoke->particlePos;
    float* colors = smoke->particleColor;
    float* rotSizes = smoke->particleRotSize;
    if (!positions || !colors || !rotSizes || !smoke->nParticle) return;
    const float dt = frameTime();
    // Elements 12 to 14 of the matrix are taken as the emitter's position.
    const float* C = smoke->objectMatrix + 12;
    // The emitter's count is outside input as far as this script goes: never
    // walk past the buffers.
    uint32_t n = *smoke->nParticle < MAX_PARTICLES ? *smoke->nParticle : MAX_PARTICLES;

    // i moves on only past a live puff. A puff moved into a gap comes from behind i and has not
    // been aged yet, so each one loses dt exactly once per step.
    for (uint32_t i = 0; i < n;) {
        tParticle& particle = particles[i];
        particle.life -= dt;
        if (particle.life > 0.0f) {
            float* p = positions + i * 4;
            // Moves with the velocity from before this step's change, which is applied below.
            for (int c = 0; c < 3; ++c) p[c] += particle.velocity[c] * dt;
            const float q1 = float(krvRand() % 50 - 25);
            const float q2 = float(krvRand() % 50 - 25);
            // For draws of 0 to 49 the jitter runs from -25 to 24, a seventh of which is about
            // -3.57 to 3.43, times scatter. Only x and z get it; the height changes evenly.
            particle.velocity[0] += (smoke->deltaVelocity_x + q1 * smoke->scatter * 0.14285715f) * dt;
            particle.velocity[1] += smoke->deltaVelocity_y * dt;
            particle.velocity[2] += (smoke->deltaVelocity_z + q2 * smoke->scatter * 0.14285715f) * dt;
            float* colour = colors + i * 4;
            colour[0] += smoke->deltaColor_r * dt;
            colour[1] += smoke->deltaColor_g * dt;
            colour[2] += smoke->deltaColor_b * dt;
            // Alpha is the share of life left, 1 second of 4 giving 0.25. It divides by the
            // record's present life, not the one the puff was born with.
            colour[3] = particle.life / smoke->life;
            float* rs = rotSizes + i * 4;
            rs[0] += smoke->deltaRotation * dt;
            rs[1] += smoke->deltaSize_x * dt;
            rs[2] += smoke->deltaSize_y * dt;
            ++i;
            continue;
        }
        // Keep the live puffs packed: the last one fills the hole and is looked at next.
        --n;
        moveEntry(positions, i, n);
        moveEntry(colors, i, n);
        moveEntry(rotSizes, i, n);
        // With three puffs and the one at 1 expired, n becomes 2, entry 2 moves to 1, and 1 is
        // looked at again. All three buffers and the particle must move together.
        particles[i] = particles[n];
    }

    if (smoke->generate) {
        emitAccumulator += dt;
        if (n < MAX_PARTICLES) {
            // No rate means an endless period: nothing is taken out.
            const float period = smoke->numGenerateParticle > 0.0f ? 1.0f / smoke->numGenerateParticle : INFINITY;
            uint32_t j = 0;
            // At 50 puffs a second the period is 0.02: a step of 0.05 from an empty accumulator
            // yields two puffs and leaves 0.01 for the next step.
            while (std::isfinite(period) && emitAccumulator > period) {
                emitAccumulator -= period;
                ++j;
            }
            // Emission fills up to 999 puffs at most: with n = 990 and j = 20, only 9 are made.
            // The time of the others is already taken out, so they are not made up later. The test
            // on n above keeps this subtraction from wrapping.
            if (n + j >= MAX_PARTICLES) j = MAX_PARTICLES - 1 - n;
            float m[3] = {0.0f, 0.0f, 0.0f};
            // The puffs are spread along the path since the last step, so a fast wheel leaves no
            // clumps. From x = 0 to 1 with j = 4 they start at 0.25, 0.5, 0.75 and 1, before the
            // scatter.
            if (j > 0)
                for (int c = 0; c < 3; ++c) m[c] = (C[c] - prevEmitterPosition[c]) / float(j);
            for (uint32_t k = 1; k <= j; ++k) {
                // The cast comes before the remainder so that the index cannot be negative.
                const float* spread = spreadTable[uint32_t(krvRand()) % SPREAD_ENTRIES];
                float* p = positions + n * 4;
                p[0] = prevEmitterPosition[0] + float(k) * m[0] + spread[0] * smoke->scatter;
                p[1] = prevEmitterPosition[1] + float(k) * m[1] + 0.05f * smoke->scatter;
                p[2] = prevEmitterPosition[2] + float(k) * m[2] + spread[1] * smoke->scatter;
                p[3] = 0.0f;
                float* colour = colors + n * 4;
                colour[0] = smoke->initColor_r;
                colour[1] = smoke->initColor_g;
                colour[2] = smoke->initColor_b;
                colour[3] = 1.0f;
                float* rs = rotSizes + n * 4;
                rs[0] = 0.0f;
                rs[1] = smoke->initSize_x;
                rs[2] = smoke->initSize_y;
                rs[3] = 0.0f;
                particles[n].life = smoke->life;
                particles[n].velocity[0] = smoke->initVelocity_x;
                particles[n].velocity[1] = smoke->initVelocity_y;
                particles[n].velocity[2] = smoke->initVelocity_z;
                particles[n].velocity[3] = 0.0f;
                ++n;
            }
        }
    }
    // Done even when nothing is generated, so that smoke starting again begins at the wheel and
    // not where it last stopped.
    for (int c = 0; c < 3; ++c) prevEmitterPosition[c] = C[c];
    prevEmitterPosition[3] = 0.0f;
    *smoke->nParticle = n;
}

void cBrevoldTrackSmokeParticleScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackSmokeRecord* smoke = cBrevoldTrackSmokeParticleScriptNativeStruct::of(environment);
    if (!smoke) return;
    releaseKernelObject(smoke->configResource);
    // Leaves no pointer in the record to a resource this script has given up.
    smoke->configResource = nullptr;
}
