/*
 * Turns the movement of one wheel into strips of points in a ring of 1000 entries, and ages those
 * points until they vanish. The positions and colours live in the emitter's buffers, while life
 * and alive flags sit in the script's own array under the same index, so both sides must change
 * together. Each unpaused step first retires old points, then reads the wheel position, and last
 * either lays one point or ends the strip. init must run before the first step, as it clears both
 * sides.
 */
#include "game/common/brevoldtrackskidmarkscript.h"

#include <cmath>
#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

constexpr const char* CLASS_NAME = "cBrevoldTrackSkidmarkScript";
constexpr int32_t BLOCKER_TIMER = 0;
constexpr int32_t DEPENDENT_OWNER = 1;

// The emitter's buffers, read from the environment; null until the emitter
// has bound them, and a field of the wrong size counts as unbound.
template <typename T>
T* boundPointer(IScriptEnvironment* environment, const char* name)
{
    T* pointer = nullptr;
    if (environment->hasParameter(name)) environment->readField(name, &pointer);
    return pointer;
}

int32_t readInt(IScriptEnvironment* environment, const char* name)
{
    // An absent parameter reads as 0, which step takes as not paused and not generating.
    return environment->hasParameter(name) ? environment->fieldOr(name, int32_t(0)) : 0;
}

void setEntry(float* positions, uint32_t index, float x, float y, float z)
{
    float* p = positions + index * 4;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = 0.0f;
}

// x, y and z all get the marker, but step tests x alone. The exact comparison holds because the
// constant is stored unchanged.
void setMarker(float* positions, uint32_t index, float marker) { setEntry(positions, index, marker, marker, marker); }

} // namespace

cBrevoldTrackSkidmarkScript::cBrevoldTrackSkidmarkScript() : cGameScript(CLASS_NAME, {BLOCKER_TIMER}, {DEPENDENT_OWNER})
{
}

IScriptEnvironment* cBrevoldTrackSkidmarkScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    // init and step look these parameters up by name, so the strings must stay equal in all three
    // places.
    environment->addParameter(SCRIPT_PARAMETER_OWNER_POSITION, "worldPos");
    environment->addParameter(SCRIPT_PARAMETER_POINTER_2, "particlePos");
    environment->addParameter(SCRIPT_PARAMETER_POINTER_3, "particleColor");
    environment->addParameter(SCRIPT_PARAMETER_POINTER_4, "nParticle");
    environment->addParameter(SCRIPT_PARAMETER_INT32, "generate");
    environment->addParameter(SCRIPT_PARAMETER_INT32, "paused");
    return environment;
}

void cBrevoldTrackSkidmarkScript::init(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSkidmarkScript::init";
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return;
    std::memset(points, 0, sizeof points);
    if (auto* positions = boundPointer<float>(environment, "particlePos"))
        std::memset(positions, 0, NUM_POINTS * 4 * sizeof(float));
    if (auto* colors = boundPointer<float>(environment, "particleColor"))
        for (uint32_t i = 0; i < NUM_POINTS * 4; ++i) colors[i] = 1.0f;
    if (auto* count = boundPointer<uint32_t>(environment, "nParticle")) *count = 0;
    lastPosition[0] = lastPosition[1] = lastPosition[2] = 0.0f;
    head = 0;
    emitting = 0;
}

void cBrevoldTrackSkidmarkScript::step(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackSkidmarkScript::step";
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return;
    // Leaving here freezes everything: no point ages, and lastPosition and emitting stay as they
    // are, so a strip can go on after the pause.
    if (readInt(environment, "paused")) return;
    float* positions = boundPointer<float>(environment, "particlePos");
    float* colors = boundPointer<float>(environment, "particleColor");
    if (!positions || !colors) {
        KLOG_ERR(MODULE_GAME, method, "Skid-mark emitter buffers are not bound");
        return;
    }
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;

    for (uint32_t i = 0; i < NUM_POINTS; ++i) {
        tPoint& point = points[i];
        if (!point.alive) continue;
        point.life -= dt;
        if (point.life > 0.0f) {
            // The factor is 1 / FADE_TIME: alpha stays 1 until 3 seconds are left, then falls
            // evenly, with 1.5 seconds giving 0.5.
            if (point.life < FADE_TIME) colors[i * 4 + 3] = point.life * 0.33333334f;
            continue;
        }
        point.alive = 0;
        // The entry before the oldest point is its strip's break; in a full
        // ring it is the write head, whose end marker must survive.
        const uint32_t previous = i == 0 ? NUM_POINTS - 1 : i - 1;
        if (positions[previous * 4] != END_MARKER) setEntry(positions, previous, 0.0f, 0.0f, 0.0f);
        // The expired point becomes the break in front of the next younger one, so the strip stays
        // well formed while it shortens from its old end.
        setMarker(positions, i, BREAK_MARKER);
        const uint32_t next = (i + 1) % NUM_POINTS;
        // An end marker right behind means this was the strip's last point, so both entries are
        // emptied and nothing of the strip remains.
        if (positions[next * 4] == END_MARKER) {
            setEntry(positions, i, 0.0f, 0.0f, 0.0f);
            setEntry(positions, next, 0.0f, 0.0f, 0.0f);
        }
    }

    float current[3] = {0.0f, 0.0f, 0.0f};
    if (environment->hasParameter("worldPos") && environment->readField("worldPos", &current)) {
        // The lift is written back into the parameter: the wheel's transform
        // refreshes it only when the wheel moves.
        current[1] += LIFT;
        environment->writeField("worldPos", current);
    }
    const float dx = current[0] - lastPosition[0];
    const float dy = current[1] - lastPosition[1];
    const float dz = current[2] - lastPosition[2];
    // Stored before the test below, so the distance is measured from step to step, not from the
    // last point laid. A step of 0.02 ends the strip even with generate set.
    std::memcpy(lastPosition, current, sizeof current);

    if (!readInt(environment, "generate") || std::sqrt(dx * dx + dy * dy + dz * dz) < MIN_STEP) {
        emitting = 0;
        return;
    }
    uint32_t index = head;
    if (!emitting) {
        // A new strip leaves the old end marker in place and puts its break behind it. On a fresh
        // ring with head 0, the break goes to 1, the first point to 2 and the end marker to 3; the
        // next step then overwrites 3 with a point and moves the marker to 4.
        const uint32_t breakAt = (head + 1) % NUM_POINTS;
        setMarker(positions, breakAt, BREAK_MARKER);
        // After a wrap an old point may still be alive under the break; left so, its expiry would
        // overwrite entries of the new strip.
        points[breakAt].alive = 0;
        index = (breakAt + 1) % NUM_POINTS;
    }
    setEntry(positions, index, current[0], current[1], current[2]);
    float* colour = colors + index * 4;
    // The entry may have been used before and still hold a faded alpha.
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    points[index].life = POINT_LIFE;
    points[index].alive = 1;
    head = (index + 1) % NUM_POINTS;
    // Once the ring wraps a marker lands on an old point; that point is gone,
    // and its record must not age on and later wipe its neighbours.
    setMarker(positions, head, END_MARKER);
    points[head].alive = 0;
    emitting = 1;
}
