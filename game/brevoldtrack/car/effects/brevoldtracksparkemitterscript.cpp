/*
 * Runs the sparks of one contact slot, writing them into the position and size buffers the record
 * points to. createEnvironment zeroes the record, init loads the settings from the ini file, step
 * does the work and exit frees what was obtained. Each step ages the live sparks, drops the dead
 * ones and redraws the rest, then adds new sparks while the generate flag is set. The tSpark array
 * and both buffers share one index: spark i owns points i * 10 to i * 10 + 9, so whatever moves a
 * spark must move all three.
 */
#include "game/brevoldtrack/car/effects/brevoldtracksparkemitterscript.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/config/configloader.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

using tSpark = cBrevoldTrackSparkEmitterScript::tSpark;
constexpr const char* CLASS_NAME = "cBrevoldTrackSparkEmitterScript";
constexpr const char* CONFIG_FILE = "ini\\spark.ini";
constexpr uint32_t MAX_SPARKS = cBrevoldTrackSparkEmitterScript::MAX_SPARKS;
constexpr uint32_t PPS = cBrevoldTrackSparkEmitterScript::POINTS_PER_SPARK;
constexpr float NO_POSITION = cBrevoldTrackSparkEmitterScript::NO_POSITION;

struct tVec {
    float x, y, z;
};
tVec operator+(tVec a, tVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
tVec operator-(tVec a, tVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
tVec operator*(tVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
tVec operator/(tVec a, float s) { return {a.x / s, a.y / s, a.z / s}; }
tVec cross(tVec a, tVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of being divided by zero; the cross product of
// parallel vectors is one source of it.
tVec normalise(tVec a)
{
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0.0f ? a / l : a;
}
tVec load(const float* p) { return {p[0], p[1], p[2]}; }
void store(float* p, tVec v)
{
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

// ((random mod 2000) - 1000) / 1000 per component, in [-1, 1).
tVec randomVector()
{
    tVec v;
    v.x = float(krvRand() % 2000 - 1000) * 0.001f;
    v.y = float(krvRand() % 2000 - 1000) * 0.001f;
    v.z = float(krvRand() % 2000 - 1000) * 0.001f;
    return v;
}

// Each point takes four floats, so spark 3, point 2 starts at float (3 * 10 + 2) * 4 = 128.
float* pointOf(float* positions, uint32_t spark, uint32_t j) { return positions + (spark * PPS + j) * 4; }

void setPoint(float* positions, uint32_t spark, uint32_t j, tVec v)
{
    float* p = pointOf(positions, spark, j);
    store(p, v);
    p[3] = 0.0f;
}

} // namespace

cBrevoldTrackSparkEmitterScript::cBrevoldTrackSparkEmitterScript() : cGameScript(CLASS_NAME, {}, {}) {}

// Rounds the time left down to a whole tenth and counts back from 8, so the trail grows as the
// spark ages: 0.05 s gives 8 and 0.35 s gives 4. The second is not 5 because 0.1f is a little
// above 0.1, which puts raw just under 5, and the cast cuts it off.
int32_t cBrevoldTrackSparkEmitterScript::trailTarget(float time)
{
    const double d = double(0.1f);
    const double t = double(time);
    const double raw = 8.0 - 10.0 * (t - std::fmod(t, d));
    // Limits raw before the cast, as converting a double that does not fit an int32_t is undefined
    // in C++.
    const int32_t target = raw < -1.0e6 ? -1000000 : raw > 1.0e6 ? 1000000 : int32_t(raw);
    return target < 1 ? 1 : target > int32_t(PPS) ? int32_t(PPS) : target;
}

IScriptEnvironment* cBrevoldTrackSparkEmitterScript::createEnvironment()
{
    const char* method = "cBrevoldTrackSparkEmitterScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackSparkEmitterScriptNativeStruct::STRUCT_NAME);
    if (auto* spark = cBrevoldTrackSparkEmitterScriptNativeStruct::of(environment))
        std::memset(static_cast<void*>(spark), 0, sizeof(*spark));
    return environment;
}

void cBrevoldTrackSparkEmitterScript::init(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSparkEmitterScript::init";
    tBrevoldTrackSparkRecord* s = cBrevoldTrackSparkEmitterScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, method, s != NULL)) return;
    // No contact yet: the first one starts the broken sparks' path where it is.
    s->prevContactPosition[0] = s->prevContactPosition[1] = s->prevContactPosition[2] = NO_POSITION;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        s->configResource = loader->load(CONFIG_FILE);
        if (s->configResource) {
            s->configResource->setBase(environment);
            s->configResource->load();
        }
    }
}

void cBrevoldTrackSparkEmitterScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackSparkRecord* s = cBrevoldTrackSparkEmitterScriptNativeStruct::of(environment);
    if (!s) return;
    // Pairs with the calloc in step. The null pointer makes a later step allocate again rather
    // than use freed memory.
    std::free(s->sparks);
    s->sparks = nullptr;
    s->nSparks = 0;
    releaseKernelObject(s->configResource);
    s->configResource = nullptr;
}

void cBrevoldTrackSparkEmitterScript::step(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSparkEmitterScript::step";
    tBrevoldTrackSparkRecord* s = cBrevoldTrackSparkEmitterScriptNativeStruct::of(environment);
    if (!s || s->paused) return;
    auto* positions = static_cast<float*>(s->particlePos);
    auto* sizes = static_cast<float*>(s->particleSize);
    if (!positions || !sizes) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    const float w = s->sparkWidth * s->sparkWidthModifier;
    const float wb = s->sparkBrokenWidth * s->sparkWidthModifier;
    const float v = s->sparkSpeed * s->spartSpeedModifier;
    const tVec N = load(s->contactNormal);
    const tVec S = {s->sparkStartDirectionX, s->sparkStartDirectionY, s->sparkStartDirectionZ};
    const tVec C = load(s->contactPosition);

    if (!s->sparks) {
        s->sparks = std::calloc(MAX_SPARKS, sizeof(tSpark));
        if (!s->sparks) {
            KLOG_ERR(MODULE_GAME, method, "No memory for the spark records");
            return;
        }
        // The buffers must hold 1000 points: 4000 floats of positions and 1000 sizes.
        std::memset(positions, 0, MAX_SPARKS * PPS * 4 * sizeof(float));
        for (uint32_t i = 0; i < MAX_SPARKS * PPS; ++i) sizes[i] = w;
        s->nSparks = 0;
    }
    auto* sparks = static_cast<tSpark*>(s->sparks);
    uint32_t nSparks = s->nSparks < MAX_SPARKS ? s->nSparks : MAX_SPARKS;

    for (uint32_t i = 0; i < nSparks;) {
        tSpark& spark = sparks[i];
        spark.time -= dt;
        if (spark.time < 0.0f) {
            // The last live spark moves into the hole; the buffer slots stay put.
            const uint32_t last = nSparks - 1;
            if (last != i) {
                spark = sparks[last];
                std::memcpy(pointOf(positions, i, 0), pointOf(positions, last, 0), PPS * 4 * sizeof(float));
                std::memcpy(sizes + i * PPS, sizes + last * PPS, PPS * sizeof(float));
            }
            --nSparks;
            // i is not advanced, so the spark just moved into this slot is aged and drawn in the
            // same pass.
            continue;
        }
        if (spark.kind == KIND_BROKEN) {
            const float life = s->sparkLife / 3.0f;
            for (uint32_t j = 0; j < PPS; ++j) {
                // p is the place on the curve: the seconds since the spark began, shifted by 0.05
                // per point. Point 5 sits at the spark's age, point 0 leads it by 0.25 and point 9
                // trails it by 0.2, so p can fall outside 0 to 1 and the curve is then extended
                // past its ends.
                const float p = life - ((float(j) - 5.0f) * 0.05f + spark.time);
                const float q = 1.0f - p;
                const float c[6] = {q * q * q * q * q,         5 * q * q * q * q * p,     10 * q * q * q * p * p,
                                    10 * q * q * p * p * p,    5 * q * p * p * p * p,     p * p * p * p * p};
                tVec point = {0.0f, 0.0f, 0.0f};
                for (int k = 0; k < 6; ++k) point = point + load(spark.control[k]) * c[k];
                setPoint(positions, i, j, point);
                sizes[i * PPS + j] = wb;
            }
        } else {
            const int32_t target = trailTarget(spark.time);
            // n can be negative: a new spark has count 2, and with more than 0.7 s left the target
            // is 1. The growth loop then does nothing and count drops to 1, never lower, so c - 1
            // and count - 1 stay valid indices.
            const int32_t n = target - int32_t(spark.count);
            // A straight spark keeps its direction. A curved one starts from the current contact
            // normal and subtracts more of its direction as the time left drops, 0.3 of it at 0.5
            // s.
            const tVec D = spark.kind == KIND_STRAIGHT ? load(spark.direction)
                                                       : N - load(spark.direction) * (0.8f - spark.time);
            for (int32_t k = 0; k < n; ++k) {
                const uint32_t c = spark.count + uint32_t(k);
                setPoint(positions, i, c, load(pointOf(positions, i, c - 1)) + D * (spark.speed * dt));
                sizes[i * PPS + c] = w;
            }
            spark.count = uint8_t(int32_t(spark.count) + n);
            const tVec tail = load(pointOf(positions, i, spark.count - 1u));
            for (uint32_t c = spark.count; c < PPS; ++c) setPoint(positions, i, c, tail);
        }
        ++i;
    }

    if (!s->generate) {
        s->prevContactPosition[0] = s->prevContactPosition[1] = s->prevContactPosition[2] = NO_POSITION;
    } else {
        if (s->prevContactPosition[0] == NO_POSITION && s->prevContactPosition[1] == NO_POSITION &&
            s->prevContactPosition[2] == NO_POSITION)
            store(s->prevContactPosition, C);
        // A frame longer than one second makes no sparks and leaves the carried time and the last
        // contact alone.
        if (dt <= 1.0f) {
            const float a = dt + s->remTime;
            const float amount = s->sparkAmount * a;
            const uint32_t m = std::isfinite(amount) && std::fabs(amount) < 2.0e9f ? uint32_t(int32_t(amount)) & 0xFFu : 0u;
            // Carries the unused time to the next frame, at 0.01 s per spark. With sparkAmount 100
            // and a of 0.016 s, amount is 1.6, so one spark is made and 0.006 s is carried.
            s->remTime = a - float(m) * 0.01f;
            if (nSparks + m <= MAX_SPARKS) {
                const tVec prev = load(s->prevContactPosition);
                for (uint32_t k = 0; k < m; ++k) {
                    tSpark& spark = sparks[nSparks];
                    std::memset(&spark, 0, sizeof spark);
                    const tVec R = randomVector();
                    const int32_t t = krvRand() % 100;
                    // The chances are running totals: with 30 and 70, t below 30 is straight, 30
                    // to 69 curved and 70 or more broken.
                    spark.kind = t < int32_t(s->sparkChanceToStraight) ? KIND_STRAIGHT
                                 : t < int32_t(s->sparkChanceToCurve)  ? KIND_CURVED
                                                                       : KIND_BROKEN;
                    spark.count = 2;
                    spark.time = spark.kind == KIND_BROKEN ? s->sparkLife * 0.33333334f : s->sparkLife;
                    spark.speed = v;
                    tVec direction = R;
                    if (spark.kind == KIND_STRAIGHT) {
                        // The normal outweighs the random part 11 to 1, so straight sparks spread
                        // narrowly around it before the start direction is averaged in.
                        direction = ((normalise((R + N) / 2.0f * s->sparkStraightLength) + N * 11.0f) / 12.0f + S) / 2.0f;
                    } else if (spark.kind == KIND_CURVED) {
                        // The cross product lies across the normal, so curved sparks set off
                        // sideways; a larger sparkCurveRandom pulls them towards the normal.
                        const tVec r = normalise(R);
                        direction = ((normalise(cross(r, N)) + N * s->sparkCurveRandom) / (s->sparkCurveRandom + 1.0f) *
                                         s->sparkCurveLength +
                                     S) /
                                    2.0f;
                    } else {
                        // Spreads the batch along the way from the last contact to this one: four
                        // sparks start at 0.25, 0.5, 0.75 and 1 of it, so a fast contact leaves no
                        // bunches.
                        store(spark.control[0], prev + (C - prev) * (float(k + 1) / float(m)));
                        const tVec U = normalise(randomVector());
                        for (int c = 1; c < 6; ++c)
                            store(spark.control[c], C + (normalise(randomVector()) + U) * s->sparkBrokenLength);
                    }
                    store(spark.direction, direction);
                    setPoint(positions, nSparks, 0, C);
                    const tVec head = C + direction;
                    for (uint32_t j = 1; j < PPS; ++j) setPoint(positions, nSparks, j, head);
                    for (uint32_t j = 0; j < PPS; ++j) sizes[nSparks * PPS + j] = spark.kind == KIND_BROKEN ? wb : w;
                    ++nSparks;
                }
                store(s->prevContactPosition, C);
            }
        }
    }
    s->nSparks = nSparks;
    // particleNum counts points, not sparks: 12 live sparks report 120.
    if (s->particleNum) *s->particleNum = nSparks * PPS;
}
