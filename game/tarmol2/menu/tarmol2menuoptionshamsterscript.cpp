/*
 * Runs one hamster as a small state machine: hidden, coming up, standing, going down and hidden
 * again. step feeds the frame time to stepHamster, which counts the timer, moves the object along
 * popUpCurve and calls resetTimer after each change of state. Clicks and the page's hide call
 * arrive through callFunction. A clicked hamster that has sunk sets its flag in the options page's
 * record, and that page's step looks for all three flags at once. init must run first, because it
 * supplies the id, the resting position, the travel and the pointer to that record.
 */
#include "game/tarmol2/menu/tarmol2menuoptionshamsterscript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/tarmol2/menu/tarmol2menuoptionspagescript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuOptionsHamsterScriptNativeStruct;
// Unit vectors for the way up: the first leans 18 degrees towards positive x, the second is
// upright and the third leans 6 degrees towards negative x.
const float DIRECTIONS[NUM_HAMSTERS][2] = {{0.309017f, 0.951057f}, {0.0f, 1.0f}, {-0.104528f, 0.994522f}};

// Writes straight into the options page's record. The id check keeps a hamster without a valid id
// from writing past the three flags.
void setHidden(tRecord* stmp, bool hidden)
{
    auto* options = static_cast<cTarmol2MenuOptionsPageScriptNativeStruct*>(stmp->optionsData);
    if (options && stmp->hamsterId < NUM_HAMSTERS) options->hamstersHidden[stmp->hamsterId] = hidden;
}

// c is the height factor: 0 puts the object one full translation below its rest, 1 at rest, and
// 1.06 overshoots by 6 percent of the translation. z stays as init read it.
void place(tRecord* stmp, float c)
{
    tarmol2MoveObject(stmp->object, stmp->position[0] + stmp->translation[0] * (c - 1.0f),
                      stmp->position[1] + stmp->translation[1] * (c - 1.0f), stmp->position[2]);
}

} // namespace

cTarmol2MenuOptionsHamsterScriptNativeStructDescription::cTarmol2MenuOptionsHamsterScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuOptionsHamsterScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(object, "IObject*");
    MEMBER(optionsData, "void*");
    MEMBER(timer, "float");
    MEMBER(position, "float[3]");
    MEMBER(translation, "float[3]");
    MEMBER(state, "uint8");
    MEMBER(hamsterId, "uint8");
    MEMBER(buttonWasPressed, "bool");
    MEMBER(padding, "char[1]");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuOptionsHamsterScriptNativeStruct));
}

void cTarmol2MenuOptionsHamsterScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuOptionsHamsterScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    unsigned id = NUM_HAMSTERS;
    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    // "menu_hamster2" gives result 1 and id 2. "menu_hamster3" also parses, but its id is out of
    // range and is refused like a name without a number.
    const int result = name ? std::sscanf(name, "menu_hamster%u", &id) : 0;
    if (result != 1 || id >= NUM_HAMSTERS) {
        KASSERT(MODULE_GAME, method, result == 1 && id < NUM_HAMSTERS);
        // Without an id the hamster has no direction and no flag of its own.
        stmp->hamsterId = uint8_t(NUM_HAMSTERS);
    } else {
        stmp->hamsterId = uint8_t(id);
    }
    // This is the raised position; the hidden one is derived from it by subtracting the
    // translation.
    tarmol2ObjectPosition(stmp->object, stmp->position);
    auto* render = stmp->object ? static_cast<IRenderComponent*>(stmp->object->getComponent(OBJECT_RENDER_COMPONENT))
                                : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(-1.0f) : nullptr;
    if (geometry && stmp->hamsterId < NUM_HAMSTERS) {
        Vector4 lo, hi;
        geometry->getMinMax(&lo, &hi);
        // The travel scales with the model's bounding box, so a hamster sinks by about its own
        // height whatever the size of its mesh.
        stmp->translation[0] = (hi.x - lo.x) * DIRECTIONS[stmp->hamsterId][0];
        stmp->translation[1] = (hi.y - lo.y) * DIRECTIONS[stmp->hamsterId][1];
    }
    IScriptEnvironment* options = tarmol2MenuEnvironment("options");
    // The record is fetched by name as an untyped pointer, which setHidden casts back. It stays
    // null when the options page has no environment, and the flags are then not written.
    stmp->optionsData = options ? options->getParameter(cTarmol2MenuOptionsPageScript::RECORD_NAME) : nullptr;
}

// Reads the state, so callers set the new state first. With r = 16384 a hidden hamster waits about
// 1 second and a standing one about 12.5 seconds.
void cTarmol2MenuOptionsHamsterScript::resetTimer(tRecord* stmp)
{
    const float r = float(krvRand());
    switch (stmp->state) {
    case tRecord::HIDDEN: stmp->timer = r * 2.0f / 32767.0f; break;
    case tRecord::COMING_UP: stmp->timer = 0.0f; break;
    case tRecord::STANDING: stmp->timer = r * 5.0f / 32767.0f + 10.0f; break;
    default: stmp->timer = RISE_TIME; break;
    }
}

// Two pieces that meet at t = 0.3. The parabola climbs from 0 at t = 0 to 1.06 at t = 0.3, then
// the fourth-power piece settles from 1.06 to exactly 1 at t = 0.4, where u is 0. Only the two
// moving states have a curve.
float cTarmol2MenuOptionsHamsterScript::popUpCurve(const tRecord* stmp)
{
    if (stmp->state != tRecord::COMING_UP && stmp->state != tRecord::GOING_DOWN) return 0.0f;
    const float t = stmp->timer;
    if (t < 0.3f) return 1.06f - 11.777776f * (t - 0.3f) * (t - 0.3f);
    const float u = (t - 0.4f) / 0.1f;
    return 1.0f + 0.06f * u * u * u * u;
}

void cTarmol2MenuOptionsHamsterScript::stepHamster(tRecord* stmp, float dt)
{
    switch (stmp->state) {
    case tRecord::HIDDEN:
        stmp->timer -= dt;
        if (stmp->timer < 0.0f) {
            stmp->state = tRecord::COMING_UP;
            resetTimer(stmp);
            // Coming up takes the flag back, so the three hamsters must be down at the same moment
            // to count for the options page.
            setHidden(stmp, false);
        }
        break;
    case tRecord::COMING_UP:
        stmp->timer += dt;
        if (stmp->timer < RISE_TIME) {
            place(stmp, popUpCurve(stmp));
        } else {
            stmp->state = tRecord::STANDING;
            resetTimer(stmp);
        }
        break;
    case tRecord::STANDING:
        stmp->timer -= dt;
        if (stmp->timer < 0.0f) {
            stmp->state = tRecord::GOING_DOWN;
            resetTimer(stmp);
        }
        break;
    // Going down runs the timer backwards from at most RISE_TIME to 0, which plays the same curve
    // in reverse, including the small overshoot at 0.3.
    default:
        stmp->timer -= dt;
        if (stmp->timer > 0.0f) {
            place(stmp, popUpCurve(stmp));
        } else {
            stmp->state = tRecord::HIDDEN;
            resetTimer(stmp);
            // Only a clicked hamster raises its flag; one that sank by itself does not. Clearing
            // the click here makes each flag need a new one.
            if (stmp->buttonWasPressed) {
                setHidden(stmp, true);
                stmp->buttonWasPressed = false;
            }
        }
        break;
    }
}

void cTarmol2MenuOptionsHamsterScript::step(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) stepHamster(stmp, cWin32KernelTimer::frameSeconds());
}

void cTarmol2MenuOptionsHamsterScript::mouseClick(tRecord* stmp)
{
    if (stmp->state == tRecord::COMING_UP) {
        // The timer is kept on purpose of continuity: a hamster clicked 0.1 seconds into its rise
        // sinks from that very height and needs 0.1 seconds, while a reset would make it jump to
        // the top first.
        stmp->state = tRecord::GOING_DOWN;
        tarmol2PlayCue("gopher");
    } else if (stmp->state == tRecord::STANDING) {
        stmp->state = tRecord::GOING_DOWN;
        resetTimer(stmp);
        tarmol2PlayCue("gopher");
    }
    stmp->buttonWasPressed = true;
}

// Puts the object where place would with a factor of 0, without waiting for the sinking movement.
void cTarmol2MenuOptionsHamsterScript::hide(tRecord* stmp)
{
    stmp->state = tRecord::HIDDEN;
    resetTimer(stmp);
    tarmol2MoveObject(stmp->object, stmp->position[0] - stmp->translation[0], stmp->position[1] - stmp->translation[1],
                      stmp->position[2]);
}

int32_t cTarmol2MenuOptionsHamsterScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "mouseClick") == 0) {
        mouseClick(stmp);
        return -1;
    }
    if (std::strcmp(name, "hide") == 0) {
        hide(stmp);
        return 1;
    }
    return 0;
}
