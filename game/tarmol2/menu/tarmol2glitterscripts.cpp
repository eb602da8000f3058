/*
 * Runs two spark effects as particle scripts: a single burst at a menu castle and a steady sparkle
 * at the mouse. Both keep their particles in arrays inside the script's record, which
 * createEnvironment allocates and destroyEnvironment frees, and both place sparks with the same
 * helper. tarmol2BurstCastleGlitter creates an emitter by script name, then writes colour ranges
 * and position into its record; the first step afterwards scatters the sparks from those values.
 * Later steps move, slow and fade them until none is alive, when the level is asked to remove the
 * emitter. The mouse effect instead restarts each spark whose life runs out.
 */
#include "game/tarmol2/menu/tarmol2glitterscripts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "implementation/base/iobject.h"
#include "implementation/base/iparticleemitter.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/kerneltimer.h"
#include "platform/math/vectormath.h"
#include "script/registeronce.h"

namespace {

using tCastle = Tarmol2MenuCastleGlitterScriptNativeStruct;
using tMouse = Tarmol2MouseGlitterScriptNativeStruct;

// Both records store this pointer itself; the literal lasts as long as the program, so
// destroyEnvironment has nothing to free for it.
constexpr const char* MATERIAL = "/effects/debris";
constexpr float PI = 3.1415927f;

// Room for n zeroed elements of 16 bytes (aligned) or of 4; count = capacity = n.
void makeArray(IScript::tArray* array, uint32_t n, uint32_t elementSize)
{
    if (elementSize == 16) {
        IScript::tArray::init(array, n);
    } else {
        // If calloc fails, capacity and therefore count become 0, and arraysHold then keeps the
        // step methods away from the array.
        array->data = std::calloc(n, elementSize);
        array->capacity = array->data ? n : 0;
        array->elementSize = elementSize;
        // Marks the block as plain calloc memory.
        array->aligned = 0;
    }
    array->count = array->capacity;
}

Vector4* vectors(IScript::tArray& array)
{
    return static_cast<Vector4*>(array.data);
}

// For the arrays with 4-byte elements, the rotations and life times; the 16-byte ones go through
// vectors.
float* floats(IScript::tArray& array)
{
    return static_cast<float*>(array.data);
}

// The engine's generator as a fraction in [0, 1).
float fraction()
{
    // Ten thousand even steps: a draw of 12345 leaves 2345 and gives about 0.2345. The highest
    // result is about 0.9999.
    return float(krvRand() % 10000) * 0.0001f;
}

// The start of a spark: within 15 pixels right of and below the emitter, a
// colour from the ranges, and one of three sizes (60, 25 and 15 in a hundred).
template <typename Record>
void placeSpark(Record* stmp, uint32_t i)
{
    // The division by 32767 maps draws from 0 to 32767 onto 0 to 15 pixels.
    const float x = stmp->emitterPosition[0] + float(krvRand()) * 15.0f / 32767.0f;
    const float y = stmp->emitterPosition[1] - float(krvRand()) * 15.0f / 32767.0f;
    vectors(stmp->particlePositions)[i] = Vector4(x, y, stmp->emitterPosition[2], 0.0f);
    // Each channel is drawn on its own, so the hue varies as well as the brightness. With a range
    // of 0.5 to 1, a fraction of 0.4 gives 0.7.
    const float r = stmp->randomColorRMin + (stmp->randomColorRMax - stmp->randomColorRMin) * fraction();
    const float g = stmp->randomColorGMin + (stmp->randomColorGMax - stmp->randomColorGMin) * fraction();
    const float b = stmp->randomColorBMin + (stmp->randomColorBMax - stmp->randomColorBMin) * fraction();
    // Alpha starts at 1, so a spark placed anew is opaque again.
    vectors(stmp->particleColors)[i] = Vector4(r, g, b, 1.0f);
    const int32_t n = krvRand() % 100;
    // One draw decides the size: 0 to 59 gives 2, 60 to 84 gives 3 and 85 to 99 gives 4.
    const float s = n < 60 ? 2.0f : n < 85 ? 3.0f : 4.0f;
    vectors(stmp->particleScales)[i] = Vector4(s, s, 1.0f, 0.0f);
}

// Whether every array of the record holds its particles.
template <typename Record>
bool arraysHold(Record* stmp)
{
    // Velocities are left out because the mouse record has none; the castle's stepGlitter checks
    // its own.
    for (const IScript::tArray* a : {&stmp->particlePositions, &stmp->particleScales, &stmp->particleColors,
                                     &stmp->particleZRotations, &stmp->particleLifeTimes})
        if (!a->data || a->count < stmp->nParticles) return false;
    return true;
}

// The cast from the parameter is unchecked, so Record has to be the type registered under the
// given name. A null environment gives null, which the callers test for.
template <typename Record>
Record* recordOf(IScriptEnvironment* environment, const char* name)
{
    return environment ? static_cast<Record*>(environment->getParameter(name)) : nullptr;
}

} // namespace

// Names and type strings must follow the struct's fields. The spelling config_f_lifTimeMax also
// appears as a key in createEnvironment; a key that differs from the one in the settings file
// reads as 0.
cTarmol2MenuCastleGlitterScriptNativeStructDescription::cTarmol2MenuCastleGlitterScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(Tarmol2MenuCastleGlitterScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(configResource, "IConfigResource*");
    M(emitter, "IParticleEmitter*");
    M(nParticles, "uint16");
    M(startIndex, "uint16");
    M(endIndex, "uint16");
    M(maxNumberOfParticles, "uint16");
    M(particlePositions, "IScript::tArray");
    M(particleVelocities, "IScript::tArray");
    M(particleScales, "IScript::tArray");
    M(particleColors, "IScript::tArray");
    M(particleZRotations, "IScript::tArray");
    M(particleLifeTimes, "IScript::tArray");
    M(emitterPosition, "float[3]");
    M(emitterMaterialName, "const char*");
    M(randomColorRMin, "float");
    M(randomColorRMax, "float");
    M(randomColorGMin, "float");
    M(randomColorGMax, "float");
    M(randomColorBMin, "float");
    M(randomColorBMax, "float");
    M(isInitialized, "bool");
    // With the bool before it this fills four bytes, so the floats that follow start on a
    // four-byte boundary.
    M(padding, "char[3]");
    M(config_f_startVelocity, "float");
    M(config_f_gravity, "float");
    M(config_f_lifeTimeMin, "float");
    M(config_f_lifTimeMax, "float");
    M(config_f_dragConstant, "float");
    M(config_f_fadeTime, "float");
    M(endPadding, "char[4]");
#undef M
}

// Unlike the castle's record, this one has no velocities, settings or isInitialized: its sparks
// stay where they were placed and start through their life times.
cTarmol2MouseGlitterScriptNativeStructDescription::cTarmol2MouseGlitterScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(Tarmol2MouseGlitterScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(emitter, "IParticleEmitter*");
    M(nParticles, "uint16");
    M(startIndex, "uint16");
    M(endIndex, "uint16");
    M(maxNumberOfParticles, "uint16");
    M(particlePositions, "IScript::tArray");
    M(particleScales, "IScript::tArray");
    M(particleColors, "IScript::tArray");
    M(particleZRotations, "IScript::tArray");
    M(particleLifeTimes, "IScript::tArray");
    M(emitterPosition, "float[3]");
    M(emitterMaterialName, "const char*");
    M(randomColorRMin, "float");
    M(randomColorRMax, "float");
    M(randomColorGMin, "float");
    M(randomColorGMax, "float");
    M(randomColorBMin, "float");
    M(randomColorBMax, "float");
#undef M
}

// If the record is missing, the environment is returned without arrays, and step leaves early
// because recordOf finds nothing.
IScriptEnvironment* cTarmol2MenuCastleGlitterScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = recordOf<tCastle>(environment, RECORD_NAME);
    if (!stmp) return environment;
    // The burst's settings, by member name; a missing file leaves them 0.
    if (auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER)) {
        // When loading fails and the life times stay 0, no spark counts as alive in the first
        // step, so the burst ends at once.
        if (reader->load(INI_FILE, false)) {
            const struct {
                const char* key;
                float* value;
            } keys[] = {{"config_f_startVelocity", &stmp->config_f_startVelocity},
                        {"config_f_gravity", &stmp->config_f_gravity},
                        {"config_f_lifeTimeMin", &stmp->config_f_lifeTimeMin},
                        {"config_f_lifTimeMax", &stmp->config_f_lifTimeMax},
                        {"config_f_dragConstant", &stmp->config_f_dragConstant},
                        {"config_f_fadeTime", &stmp->config_f_fadeTime}};
            // A key absent from the file also gives 0.
            for (const auto& k : keys) *k.value = reader->getFloat(k.key, 0.0f);
        }
        releaseKernelObject(reader);
    }
    stmp->startIndex = 0;
    // The range from startIndex to endIndex spans every particle from the start; sparks that die
    // are not taken out of it.
    stmp->nParticles = stmp->endIndex = stmp->maxNumberOfParticles = PARTICLES;
    for (IScript::tArray* a : {&stmp->particlePositions, &stmp->particleVelocities, &stmp->particleScales,
                               &stmp->particleColors})
        makeArray(a, PARTICLES, 16);
    makeArray(&stmp->particleZRotations, PARTICLES, 4);
    makeArray(&stmp->particleLifeTimes, PARTICLES, 4);
    stmp->emitterMaterialName = MATERIAL;
    return environment;
}

// The arrays hang off the record, which is reached through the environment, so they must be freed
// before the environment is released.
void cTarmol2MenuCastleGlitterScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = recordOf<tCastle>(environment, RECORD_NAME))
        for (IScript::tArray* a : {&stmp->particlePositions, &stmp->particleVelocities, &stmp->particleScales,
                                   &stmp->particleColors, &stmp->particleZRotations, &stmp->particleLifeTimes})
            IScript::tArray::freeArray(a);
    releaseKernelObject(environment);
}

// Returns whether a spark was alive when the pass began. A spark that expires in this pass still
// counts, so false follows one pass later. Missing or short arrays give false as well, which makes
// step remove the emitter.
bool cTarmol2MenuCastleGlitterScript::stepGlitter(tCastle* stmp, float dt)
{
    if (!stmp || !arraysHold(stmp) || !stmp->particleVelocities.data || stmp->particleVelocities.count < stmp->nParticles)
        return false;
    Vector4* positions = vectors(stmp->particlePositions);
    Vector4* velocities = vectors(stmp->particleVelocities);
    Vector4* colours = vectors(stmp->particleColors);
    float* rotations = floats(stmp->particleZRotations);
    float* lives = floats(stmp->particleLifeTimes);
    // The setup waits for the first step because the colour ranges and the emitter position are
    // written into the record after createEnvironment has run. Placing the sparks earlier would
    // miss those values.
    if (!stmp->isInitialized) {
        for (uint32_t i = 0; i < stmp->nParticles; ++i) {
            lives[i] = stmp->config_f_lifeTimeMin +
                       (stmp->config_f_lifTimeMax - stmp->config_f_lifeTimeMin) * float(krvRand()) / 32767.0f;
            placeSpark(stmp, i);
            // Picks a point in a square around the origin and scales it to length 1: a = 0.75 and
            // b = 0.5 give (0.5, 0), which becomes (1, 0).
            const float a = fraction(), b = fraction();
            Vector4 direction(2.0f * a - 1.0f, 2.0f * b - 1.0f, 0.0f, 0.0f);
            const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
            // Guards against dividing by zero; a spark drawn at the very centre gets no speed of
            // its own and is moved by gravity alone.
            if (length > 0.0f) direction = Vector4(direction.x / length, direction.y / length, 0.0f, 0.0f);
            // Between 1 and just under 10 times the configured start velocity, which spreads the
            // burst out in depth instead of forming a ring.
            const float speed = (1.0f + 9.0f * fraction()) * stmp->config_f_startVelocity;
            velocities[i] = Vector4(direction.x * speed, direction.y * speed, 0.0f, 0.0f);
        }
        stmp->isInitialized = true;
    }
    bool alive = false;
    for (uint32_t i = 0; i < stmp->nParticles; ++i) {
        // Dead sparks are skipped for good, and so is one whose life is NaN, since the comparison
        // is then false.
        if (!(lives[i] > 0.0f)) continue;
        alive = true;
        lives[i] -= dt;
        // Half a turn per second, in radians.
        rotations[i] += dt * PI;
        Vector4& v = velocities[i];
        // The move uses the velocity from before this pass's drag and gravity; swapping the two
        // steps would change the flight path slightly.
        positions[i] = Vector4(positions[i].x + dt * v.x, positions[i].y + dt * v.y, positions[i].z, 0.0f);
        const float drag = 0.5f * stmp->config_f_dragConstant;
        // Drag takes a share of the speed on both axes, gravity pulls y down. With a drag constant
        // of 2, an x speed of 10 and a dt of 0.1, the x speed falls to 9.
        v = Vector4(v.x + dt * (-drag * v.x), v.y + dt * (-stmp->config_f_gravity - drag * v.y), 0.0f, 0.0f);
        // Fades in proportion to the life left: 0.1 seconds with a fade time of 0.5 gives an alpha
        // of 0.2. The max keeps alpha from going negative in the pass where the life drops below
        // zero.
        if (lives[i] < stmp->config_f_fadeTime) colours[i].w = std::max(lives[i], 0.0f) / stmp->config_f_fadeTime;
    }
    return alive;
}

// The removal is a method of cLevel, hence the cast; with a level of another type the emitter
// stays. It is delayed because this script belongs to the emitter being removed.
void cTarmol2MenuCastleGlitterScript::step(IScriptEnvironment* environment)
{
    auto* stmp = recordOf<tCastle>(environment, RECORD_NAME);
    if (!stmp) return;
    // The last spark is out: the level takes the emitter away after this pass.
    if (!stepGlitter(stmp, cWin32KernelTimer::frameSeconds()))
        if (auto* level = dynamic_cast<cLevel*>(stmp->level)) level->delayedDestroyParticleEmitter(stmp->emitter);
}

// The zeroed life times do the setup here: the first step with a positive dt takes them below 0,
// so stepGlitter places every spark.
IScriptEnvironment* cTarmol2MouseGlitterScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = recordOf<tMouse>(environment, RECORD_NAME);
    if (!stmp) return environment;
    stmp->startIndex = 0;
    stmp->nParticles = stmp->endIndex = stmp->maxNumberOfParticles = PARTICLES;
    for (IScript::tArray* a : {&stmp->particlePositions, &stmp->particleScales, &stmp->particleColors})
        makeArray(a, PARTICLES, 16);
    makeArray(&stmp->particleZRotations, PARTICLES, 4);
    makeArray(&stmp->particleLifeTimes, PARTICLES, 4);
    stmp->emitterMaterialName = MATERIAL;
    return environment;
}

void cTarmol2MouseGlitterScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = recordOf<tMouse>(environment, RECORD_NAME))
        for (IScript::tArray* a : {&stmp->particlePositions, &stmp->particleScales, &stmp->particleColors,
                                   &stmp->particleZRotations, &stmp->particleLifeTimes})
            IScript::tArray::freeArray(a);
    releaseKernelObject(environment);
}

// A spark stays put while the emitter position may move on, so the sparks left behind form a
// trail. Each lives up to half a second, and the random life times keep them from restarting
// together. A restarted spark keeps its rotation.
void cTarmol2MouseGlitterScript::stepGlitter(tMouse* stmp, float dt)
{
    // The null test belongs here because step passes on the result of recordOf unchecked.
    if (!stmp || !arraysHold(stmp)) return;
    float* rotations = floats(stmp->particleZRotations);
    float* lives = floats(stmp->particleLifeTimes);
    for (uint32_t i = 0; i < stmp->nParticles; ++i) {
        lives[i] -= dt;
        if (lives[i] < 0.0f) {
            lives[i] = float(krvRand()) * 0.5f / 32767.0f;
            placeSpark(stmp, i);
        } else {
            rotations[i] += dt * PI;
        }
    }
}

void cTarmol2MouseGlitterScript::step(IScriptEnvironment* environment)
{
    stepGlitter(recordOf<tMouse>(environment, RECORD_NAME), cWin32KernelTimer::frameSeconds());
}

// The record descriptions are registered before the scripts that refer to them by RECORD_NAME.
void registerTarmol2GlitterScripts(cScriptSystem* scripts, cNativeStructContainer* structs)
{
    registerNativeStructOnce<cTarmol2MenuCastleGlitterScriptNativeStructDescription>(
        structs, cTarmol2MenuCastleGlitterScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MouseGlitterScriptNativeStructDescription>(
        structs, cTarmol2MouseGlitterScript::RECORD_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuCastleGlitterScript>>(
        scripts, cTarmol2MenuCastleGlitterScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MouseGlitterScript>>(
        scripts, cTarmol2MouseGlitterScript::SCRIPT_NAME);
}

// Returns null if the level is not a cLevel or no emitter was made. The emitter is removed through
// its own script once the sparks are out, so callers must not hold on to the pointer beyond that.
IParticleEmitter* tarmol2BurstCastleGlitter(ILevel* level, IObject* at)
{
    auto* owner = dynamic_cast<cLevel*>(level);
    IParticleEmitter* emitter = owner ? owner->createParticleEmitter(cTarmol2MenuCastleGlitterScript::SCRIPT_NAME) : nullptr;
    if (!emitter) return nullptr;
    const Vector4 from = tarmol2WorldPosition(at);
    if (IObject* object = emitter->getObject())
        if (ITransform* transform = object->getTransform()) transform->setPosition(Vector4(from.x, from.y, 1.0f, 0.0f));
    IObject* object = emitter->getObject();
    // If the object or its script component is missing, the record is null and the emitter is
    // returned without colours or start position.
    auto* component = object ? dynamic_cast<IScriptComponent*>(object->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
    auto* stmp = recordOf<tCastle>(component ? component->getEnvironment() : nullptr,
                                   cTarmol2MenuCastleGlitterScript::RECORD_NAME);
    if (stmp) {
        // Every channel ranges from 0.5 to 1, which gives light, pastel sparks.
        stmp->randomColorRMin = stmp->randomColorGMin = stmp->randomColorBMin = 0.5f;
        stmp->randomColorRMax = stmp->randomColorGMax = stmp->randomColorBMax = 1.0f;
        // The sparks start where the object stands, before the transform
        // next writes the position in.
        stmp->emitterPosition[0] = from.x;
        stmp->emitterPosition[1] = from.y;
        stmp->emitterPosition[2] = 1.0f;
    }
    KLOG_MSG(MODULE_GAME, "tarmol2BurstCastleGlitter", "Glitter bursts at %.0f, %.0f", double(from.x), double(from.y));
    return emitter;
}
