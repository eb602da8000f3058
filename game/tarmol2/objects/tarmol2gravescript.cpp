/*
 * Runs one zombie grave as a timed cycle on a record kept in the script environment. init reads
 * the settings, makes the glow object and draws the first sleep; step moves a grave that lies too
 * near the border, waits out the level's fade-in, then lets wake count wakeTimer down through
 * sleep and flashes to the opening animation. When that animation ends, step calls spawnZombie,
 * which draws the next sleep. callFunction ends the cycle by clearing tainted, after which step
 * returns before wake. Relocation, spawning and capture share pos, so placeGrave writes it
 * together with the scene objects.
 */
#include "game/tarmol2/objects/tarmol2gravescript.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"

using namespace tarmol2obj;

namespace {
using tRecord = cTarmol2GraveScriptNativeStruct;

const char* const GATE_SCRIPTS[] = {"tarmol2GateScript", "tarmol2GateDarkScript"};

// Maps 0 to 0.0 and 32767 to 1.0, so both ends of a range drawn with it can come up.
float random01(int32_t random) { return float(random) / 32767.0f; }

// The record of a grave's script component; null for anything else.
tRecord* graveRecordOf(IScriptComponent* component)
{
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    return environment ? static_cast<tRecord*>(environment->getParameter(cTarmol2GraveScript::RECORD_NAME)) : nullptr;
}

// Tests a point against an area given as a list of corners: inside it, or within radius of one of
// its segments. closed affects the segment test alone, adding the one from the last corner back to
// the first; the inside test runs for three or more points either way.
bool nearOrInside(const Vector4* points, uint32_t count, const Vector4& at, float radius, bool closed)
{
    if (!points || count == 0) return false;
    if (count >= 3 && pointInPolygon2D(at, points, count, false)) return true;
    // Four points give four segments when closed and three when open. Two points give one in both
    // cases, as a way back would repeat it.
    const uint32_t segments = closed && count >= 3 ? count : count - 1;
    for (uint32_t k = 0; k < segments; ++k) {
        const Vector4 a(points[k].x, points[k].y, 0, 0), b(points[(k + 1) % count].x, points[(k + 1) % count].y, 0, 0);
        if (isPointNearSegment2D(at, a, b, radius)) return true;
    }
    // A single point has no segments, so it is tested as a segment of zero length, which is a
    // plain distance check.
    return count == 1 && isPointNearSegment2D(at, points[0], points[0], radius);
}

bool nearAny(Vector4* const* lists, const uint32_t* counts, uint32_t nList, const Vector4& at, float radius,
             bool closed)
{
    if (!lists || !counts) return false;
    for (uint32_t i = 0; i < nList; ++i)
        if (nearOrInside(lists[i], counts[i], at, radius, closed)) return true;
    return false;
}

// Asks each gate script in the level whether it blocks the spot. The answer must be exactly 1,
// because callScript also returns 0 when it can't make the call.
bool gateInTheWay(ILevel* level, float x, float y, float radius)
{
    auto* castle = dynamic_cast<cLevel*>(level);
    if (!castle) return false;
    // The same point is written twice, as both ends of the stretch that the gate is asked about.
    char text[160];
    std::snprintf(text, sizeof(text), "%f, %f, %f, %f, isMoved=0, radius=%f", double(x), double(y), double(x),
                  double(y), double(radius));
    for (const char* name : GATE_SCRIPTS)
        for (uint32_t i = 0, n = castle->getNScriptComponent(name); i < n; ++i)
            if (callScript(castle->getScriptComponent(name, i), "isGateInTheWay", text) == 1) return true;
    return false;
}

bool tooCloseToAnotherGrave(const tRecord* stmp, float x, float y)
{
    auto* castle = dynamic_cast<cLevel*>(stmp->level);
    if (!castle) return false;
    // This grave's own radius stands for both graves. With a physicalRadius of 15 and a clearance
    // of 15 the centres must be more than 45 apart.
    const float reach = 2.0f * float(stmp->physicalRadius) + stmp->safeDidistanceFromObjects;
    for (uint32_t i = 0, n = castle->getNScriptComponent(cTarmol2GraveScript::SCRIPT_NAME); i < n; ++i) {
        const tRecord* other = graveRecordOf(castle->getScriptComponent(cTarmol2GraveScript::SCRIPT_NAME, i));
        if (!other) {
            KLOG_ERR(MODULE_GAME, "cTarmol2GraveScript::relocate", "tarmol2GraveScript not found.");
            KASSERT(MODULE_GAME, "cTarmol2GraveScript::relocate", other != NULL);
            continue;
        }
        // The level's list holds this grave too, and its distance to itself would rule out spots
        // close to where it stands now.
        if (other == stmp) continue;
        const float dx = other->pos[0] - x, dy = other->pos[1] - y;
        // Written as a negated "greater than", so a distance of exactly reach, or one that is NaN,
        // counts as too close.
        if (!(dx * dx + dy * dy > reach * reach)) return true;
    }
    return false;
}

// Moves the grave and its glow together and keeps pos in step with them. Moving the object alone
// would leave captures and new zombies at the old spot. initPosition is not touched.
void placeGrave(tRecord* stmp, float x, float y)
{
    place(stmp->object, x, y, cTarmol2GraveScript::GRAVE_Z);
    stmp->pos[0] = x;
    stmp->pos[1] = y;
    place(stmp->flashObject, x, y + cTarmol2GraveScript::FLASH_OFFSET_Y, cTarmol2GraveScript::FLASH_Z);
}

// Measures the model's local box, so the result doesn't depend on where the grave stands. Without
// a space partition component the radius is 0, and relocation then treats the grave as a point.
uint8_t physicalRadiusFromModel(IObject* object)
{
    auto* space =
        object ? static_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
               : nullptr;
    if (!space) return 0;
    Vector4 lo, hi;
    space->getLocalBox(&lo, &hi);
    return cTarmol2GraveScript::physicalRadiusOf(hi.x - lo.x, hi.y - lo.y);
}

// Index of the first flash to play, as flashes are counted down to 0: three flashes start at 2.
// Zero stays 0 instead of wrapping round to 255 in the byte that stores it.
uint32_t flashCountOf(uint8_t nFlashes) { return nFlashes ? nFlashes - 1u : 0u; }

} // namespace

// The flashes are the last part of the wait, so their time is added on top of the sleep. With 5 to
// 15 seconds of sleep and three flashes of one second, the result runs from 8 to 18.
float cTarmol2GraveScript::wakeTime(const tRecord* stmp, int32_t random)
{
    return stmp->wakeTimeMin + random01(random) * (stmp->wakeTimeMax - stmp->wakeTimeMin) +
           float(stmp->nFlashes) * stmp->flashDuration;
}

// The comparisons include equality: with an area that starts at 0 and a radius of 10, x = 10 is
// near and x = 10.5 is not.
bool cTarmol2GraveScript::nearBorder(float x, float y, float radius, const uint16_t* areaMin, const uint16_t* areaMax)
{
    return float(areaMin[0]) >= x - radius || float(areaMin[1]) >= y - radius || x + radius >= float(areaMax[0]) ||
           y + radius >= float(areaMax[1]);
}

uint8_t cTarmol2GraveScript::physicalRadiusOf(float dx, float dy)
{
    // Converting a float outside 0 to 255 to a byte is undefined in C++, so NaN and negative
    // extents become 0 and large ones 255 before the cast drops the fraction.
    auto whole = [](float v) -> uint8_t { return std::isnan(v) || v <= 0.0f ? 0 : v >= 255.0f ? 255 : uint8_t(v); };
    const uint8_t x = whole(dx), y = whole(dy);
    // 31 by 30 compares as 30 against 30, a tie that takes y and gives 15; 33 by 30 takes x and
    // gives 16. The result can't exceed 127.
    return uint8_t(((x & 0xfe) > (y & 0xfe) ? x : y) / 2);
}

void cTarmol2GraveScript::zombieCue(int32_t random, char* out, uint32_t outSize)
{
    // The % operator keeps the sign of its left side, so 8 is added and the remainder taken again:
    // -3 becomes 5, and n stays within 0 to 7.
    const int32_t n = ((random % 8) + 8) % 8;
    if (n == 0)
        std::snprintf(out, outSize, "Zombie");
    else
        std::snprintf(out, outSize, "Zombie%d", int(n));
}

// A triangle that is 0 at both ends of a flash and 1 in the middle. For a flash of one second, f =
// 0.25 gives 0.5 and f = 0.5 gives 1.
float cTarmol2GraveScript::flashAlpha(float f, float flashDuration)
{
    const float half = flashDuration / 2.0f;
    return clamp01(1.0f - std::fabs(half - f) / half);
}

// Reads the phase off wakeTimer: at or above the total flash time the grave sleeps, below it the
// grave flashes, and at zero or less it waits to open. After opening, the timer stays at zero or
// less until spawnZombie draws a new one, and wasAnimationFinished blocks a second opening
// meanwhile.
bool cTarmol2GraveScript::wake(tRecord* stmp, float dt, uint32_t nZombies, bool animationEnded, int32_t random)
{
    const float flashes = float(stmp->nFlashes) * stmp->flashDuration;
    if (stmp->wakeTimer >= flashes) {
        stmp->wakeTimer -= dt;
        // True just on the step that crosses from sleep into flashing, so the zombie limit is
        // checked once per cycle and can't stop flashes that have begun.
        if (stmp->wakeTimer < flashes) {
            if (nZombies < MAX_ZOMBIES) {
                stmp->flashCounter = uint8_t(flashCountOf(stmp->nFlashes));
                show(stmp->level, stmp->flashObject);
                setAlpha(stmp->flashObject, 0.0f);
            } else {
                // With the level full the grave goes back to sleep for a whole new wait, and the
                // glow stays hidden.
                stmp->wakeTimer = wakeTime(stmp, random);
            }
        }
        return false;
    }
    if (stmp->wakeTimer > 0.0f) {
        stmp->wakeTimer -= dt;
        // Time left in the current flash. With one-second flashes and flashCounter 2, a timer of
        // 2.5 gives f = 0.5, the brightest moment. At 1.9 f would be -0.1, so the counter drops to
        // 1 and f becomes 0.9.
        float f = stmp->wakeTimer - float(stmp->flashCounter) * stmp->flashDuration;
        if (f < 0.0f && stmp->flashCounter > 0) {
            --stmp->flashCounter;
            f = stmp->wakeTimer - float(stmp->flashCounter) * stmp->flashDuration;
        }
        setAlpha(stmp->flashObject, flashAlpha(f, stmp->flashDuration));
    }
    // Waits for a running animation to end first, since starting another would cut it off. The
    // timer is left alone, so this test comes round again on the next step.
    if (stmp->wakeTimer <= 0.0f && stmp->wasAnimationFinished && animationEnded) {
        hide(stmp->level, stmp->flashObject);
        playOnce(stmp->object, "(default)");
        stmp->wasAnimationFinished = false;
        return true;
    }
    return false;
}

// Water and swamps are tested as open lines and walls as closed ones, but a point inside an area
// of three or more corners is refused for all three. Without rules there is nothing to avoid.
bool cTarmol2GraveScript::clearOfAreas(const cTarmol2GameScriptNativeStruct* rules, float x, float y, float radius)
{
    if (!rules) return true;
    const Vector4 at(x, y, 0.0f, 0.0f);
    return !nearAny(rules->waterPoints, rules->nWaterPoints, rules->nWaters, at, radius, false) &&
           !nearAny(rules->swampPoints, rules->nSwampPoints, rules->nSwamps, at, radius, false) &&
           !nearAny(rules->wallPoints, rules->nWallPoints, rules->nWalls, at, radius, true);
}

bool cTarmol2GraveScript::captureReaches(const Vector4* polygon, uint32_t count, float x, float y, float radius)
{
    return nearOrInside(polygon, count, Vector4(x, y, 0.0f, 0.0f), radius, false);
}

// Draws random spots until one is free of areas, gates and other graves. If the tries run out the
// grave keeps its place, and step clears needRelocation either way, so the search is not repeated.
void cTarmol2GraveScript::relocate(tRecord* stmp, cTarmol2GameScriptNativeStruct* rules)
{
    if (!rules) return;
    const float r = float(stmp->physicalRadius);
    const float minX = rules->gameAreaMin[0], minY = rules->gameAreaMin[1];
    // The span is shortened by a radius at both ends to keep the whole grave inside: from 0 to
    // 1024 with r = 15, x falls between 15 and 1009.
    const float spanX = float(rules->gameAreaMax[0]) - minX - 2.0f * r;
    const float spanY = float(rules->gameAreaMax[1]) - minY - 2.0f * r;
    for (uint32_t attempt = 0; attempt < MAX_RELOCATION_ATTEMPTS; ++attempt) {
        const float x = minX + r + random01(krvRand()) * spanX;
        const float y = minY + r + random01(krvRand()) * spanY;
        if (!clearOfAreas(rules, x, y, r) || gateInTheWay(stmp->level, x, y, r) || tooCloseToAnotherGrave(stmp, x, y))
            continue;
        placeGrave(stmp, x, y);
        return;
    }
    KLOG_ERR(MODULE_GAME, "cTarmol2GraveScript::relocate", "No free place for the grave at %.0f, %.0f: it stays",
             double(stmp->pos[0]), double(stmp->pos[1]));
}

void cTarmol2GraveScript::spawnZombie(tRecord* stmp, cTarmol2GameScriptNativeStruct* rules)
{
    static const char* method = "cTarmol2GraveScript::spawnZombie";
    // Drawn before anything can fail, so a grave whose zombie could not be made still goes back to
    // sleep instead of opening again at once.
    stmp->wakeTimer = wakeTime(stmp, krvRand());
    IObject* zombie = duplicate(stmp->level, ZOMBIE_MODEL, "zombie");
    tellRules(stmp->level, "collectCapturableObjectScriptComponents");
    IScriptComponent* script = scriptOf(zombie);
    auto* record = script && script->getEnvironment()
                       ? static_cast<cTarmol2ZombieScriptNativeStruct*>(
                             script->getEnvironment()->getParameter(cTarmol2ZombieScript::RECORD_NAME))
                       : nullptr;
    if (!record) {
        KLOG_ERR(MODULE_GAME, method, "Cannot find the script component of the zombies");
        KASSERT(MODULE_GAME, method, record != NULL);
    } else {
        // The zombie gets the grave's current place, which after a relocation differs from the
        // grave's own initPosition.
        record->initPosition[0] = stmp->pos[0];
        record->initPosition[1] = stmp->pos[1];
        // The shared count that step hands to wake for the MAX_ZOMBIES check. It goes up just when
        // the zombie's record was found.
        if (rules) ++rules->nZombies;
        KLOG_MSG(MODULE_GAME, method, "A zombie leaves the grave at %.0f, %.0f", double(stmp->pos[0]),
                 double(stmp->pos[1]));
    }
    if (tarmol2Sound()) {
        char cue[16];
        zombieCue(krvRand(), cue, sizeof(cue));
        playCue(cue);
    }
}

void cTarmol2GraveScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2GraveScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->levelScriptEnvironment = rulesEnvironmentOf(stmp->level);
    if (!KCHECK(MODULE_GAME, method, stmp->object != NULL)) return;
    // Read from the world matrix before anything is moved. Its height is dropped in favour of
    // GRAVE_Z.
    const Vector4 at = worldPositionOf(stmp->object);
    stmp->initPosition[0] = at.x;
    stmp->initPosition[1] = at.y;
    stmp->initPosition[2] = GRAVE_Z;
    stmp->physicalRadius = physicalRadiusFromModel(stmp->object);
    char name[48];
    std::snprintf(name, sizeof(name), "grave_lightsup_%u", unsigned(tarmol2Random() & 0xffff));
    stmp->flashObject = duplicate(stmp->level, FLASH_MODEL, name);
    setAlpha(stmp->flashObject, 0.0f);
    hide(stmp->level, stmp->flashObject);
    // Comes after the glow is made, because it places both objects.
    placeGrave(stmp, at.x, at.y);

    // These values stand if no config reader can be had. The same numbers are passed again below
    // for keys the reader does not supply.
    stmp->tainted = true;
    stmp->radius = 10.0f;
    stmp->wakeTimeMin = 5.0f;
    stmp->wakeTimeMax = 15.0f;
    stmp->safeDidistanceFromObjects = 15.0f;
    stmp->flashDuration = 1.0f;
    stmp->nFlashes = 3;
    if (cConfigReader* reader = openConfig("grave.ini")) {
        stmp->radius = reader->getFloat("radius", 10.0f);
        stmp->wakeTimeMin = reader->getFloat("wakeTimeMin", 5.0f);
        stmp->wakeTimeMax = reader->getFloat("wakeTimeMax", 15.0f);
        stmp->safeDidistanceFromObjects = reader->getFloat("safeDidistanceFromObjects", 15.0f);
        stmp->flashDuration = reader->getFloat("graveFlashDuration", 1.0f);
        // Held in one byte, so the setting must stay within 0 to 255.
        stmp->nFlashes = uint8_t(reader->getInt("nFlashes", 3));
        closeConfig(reader);
    }
    // Must follow the settings, which wakeTime reads from the record.
    stmp->wakeTimer = wakeTime(stmp, krvRand());
    stmp->flashCounter = uint8_t(flashCountOf(stmp->nFlashes));
    stmp->wasAnimationFinished = true;
    const cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp->levelScriptEnvironment);
    // The border test uses the configured radius, whereas relocate keeps clear by the
    // physicalRadius taken from the model. Without rules the area is unknown and the grave stays
    // put.
    stmp->needRelocation = rules && nearBorder(at.x, at.y, stmp->radius, rules->gameAreaMin, rules->gameAreaMax);
}

void cTarmol2GraveScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2GraveScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp->levelScriptEnvironment);
    if (stmp->needRelocation) {
        relocate(stmp, rules);
        stmp->needRelocation = false;
    }
    if (!rules) return;
    if (stepEndsInFadeIn(rules, [&](float alpha) { setAlpha(stmp->object, alpha); })) return;
    // Returning here freezes wakeTimer. A real pause also halts the animation; under timeStopped
    // or monsterStop an opening already under way plays on, but its zombie waits until the stop is
    // over.
    if (rules->paused || rules->timeStopped || rules->monsterStop || !stmp->tainted) {
        pauseAnimation(stmp->object, rules->paused != 0);
        return;
    }
    wake(stmp, deltaSeconds(), rules->nZombies, animationFinished(stmp->object), krvRand());
    pauseAnimation(stmp->object, false);
    // An object without an animation component counts as finished, so its zombie comes out in the
    // same step in which wake opened the grave.
    if (!stmp->wasAnimationFinished && animationFinished(stmp->object)) {
        if (cUvAnimComponent* uv = uvOf(stmp->object)) {
            const uint8_t id = uv->getAnimationId("(default)");
            // Holds the last frame of the opening: a start of 4 and a length of 10 give frame 13.
            // The length check keeps the sum from pointing before the start.
            if (id != 255 && uv->getAnimationLength(id) > 0)
                uv->setActiveFrame(uint16_t(uv->getAnimationStartingFrame(id) + uv->getAnimationLength(id) - 1));
        }
        stmp->wasAnimationFinished = true;
        spawnZombie(stmp, rules);
    }
}

void cTarmol2GraveScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // init made the glow as a separate instance, so it is removed separately. deleteInstance copes
    // with a level that is already letting go of its instances.
    if (stmp) deleteInstance(stmp->level, stmp->flashObject);
}

// Returns 0 for a function it doesn't handle and 1 for one it does, including a capture that
// misses or a grave cleansed before.
int32_t cTarmol2GraveScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        setAlpha(stmp->object, 0.0f);
        return 1;
    }
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->tainted) return 1;
    // The text "true" cleanses the grave wherever the capture lies; any other text, or none, needs
    // the captured polygon to reach it.
    if (!text || std::strcmp(text, "true") != 0) {
        // A capture that misses the grave leaves it tainted and still stands:
        // the rules take -1 as a refusal of the whole capture.
        ICaptureArea* area = captureAreaOf(stmp->levelScriptEnvironment);
        if (!area || !captureReaches(area->getCapturedPoints(), area->getNCapturedPoint(), stmp->pos[0], stmp->pos[1],
                                     stmp->radius))
            return 1;
    }
    // Cleared before the rules are told, so a further capture call made from there returns early
    // and can't report the grave twice.
    stmp->tainted = false;
    hide(stmp->level, stmp->object);
    hide(stmp->level, stmp->flashObject);
    tellRulesAt(stmp->level, "graveCapturedAtPosition", stmp->pos[0], stmp->pos[1]);
    playCue("graveCleansed");
    KLOG_MSG(MODULE_GAME, "cTarmol2GraveScript::callFunction", "Grave cleansed at %.0f, %.0f", double(stmp->pos[0]),
             double(stmp->pos[1]));
    return 1;
}

// Lists the record's fields by name and type in the order in which the struct declares them. A
// field added to the struct needs its row at the same place here.
cTarmol2GraveScriptNativeStructDescription::cTarmol2GraveScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GraveScriptNativeStruct, field, type)
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(flashObject, "IObject*");
    M(initPosition, "float[3]");
    M(pos, "float[2]");
    M(wakeTimer, "float");
    M(wakeTimeMin, "float");
    M(wakeTimeMax, "float");
    M(radius, "float");
    M(safeDidistanceFromObjects, "float");
    M(flashDuration, "float");
    M(tainted, "bool");
    M(needRelocation, "bool");
    M(physicalRadius, "uint8");
    M(nFlashes, "uint8");
    M(flashCounter, "uint8");
    M(wasAnimationFinished, "bool");
    M(padding, "char[2]");
#undef M
    // With 8-byte pointers the fields end at byte 84 while the struct takes 88, so the full size
    // is passed on as well.
    addTailPadding(sizeof(cTarmol2GraveScriptNativeStruct));
}
