/*
 * Controls a gate that stays shut until the player captures the key with the same number. init
 * finds the key, builds the gate's outline and duplicates an opening effect, whose script receives
 * the address of doOpen. A capture only starts that effect; step removes the gate once doOpen has
 * been set. Until then isGateInTheWay answers whether a move is blocked, using the outline.
 */
#include "game/tarmol2/objects/tarmol2gatedarkscript.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/scene/polygon2d.h"
#include "implementation/base/ilevel.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/script/iscriptcomponent.h"

using namespace tarmol2obj;

// Indexed by gateId, so the order must match the numbers in the object names: a gate ending in
// ".003" has to carry "Orange" in its name.
const char* const tarmol2GateColors[8] = {"Yellow", "Green", "Blue", "Orange", "Red", "Pink", "Black", "White"};

namespace {
using tRecord = cTarmol2GateDarkScriptNativeStruct;

Vector4 f(float x, float y) { return Vector4(x, y, -0.5f, 0.0f); }
} // namespace

// Two orientations of three rows, three columns and two flags make 36 entries. gateFlagOffsetIndex
// relies on exactly this order.
const Vector4 GATE_FLAG_OFFSETS[36] = {
    // lying gates, bottom third to top third; per third of the width the two flags
    f(-28, 12), f(43, 12), f(-23, 12), f(47, 12), f(-19, 12), f(51, 12),
    f(-28, 11), f(43, 11), f(-23, 11), f(47, 11), f(-19, 11), f(51, 11),
    f(-28, -11), f(43, -11), f(-23, -11), f(47, -11), f(-19, -11), f(51, -11),
    // upright gates
    f(10, 50), f(10, -22), f(15, 50), f(15, -22), f(20, 50), f(20, -22),
    f(10, 43), f(10, -29), f(15, 43), f(15, -29), f(20, 43), f(20, -29),
    f(10, 27), f(10, -45), f(15, 27), f(15, -45), f(20, 27), f(20, -45),
};

// Divides the 1280 x 800 area into thirds. An upright gate at (700, 100) is in column 1 and row 0,
// so its first flag is 18 + 6 * 2 + 2 * 1 = 32.
uint32_t gateFlagOffsetIndex(bool upright, float x, float y, uint32_t flag)
{
    int32_t row = 3 * tarmol2obj::wholePixels(y) / 800, col = 3 * tarmol2obj::wholePixels(x) / 1280;
    // Positions on or beyond the edge are clamped, as y = 800 would give row 3 and an index
    // outside the table.
    row = row < 0 ? 0 : row > 2 ? 2 : row;
    col = col < 0 ? 0 : col > 2 ? 2 : col;
    return uint32_t(18 * (upright ? 1 : 0) + 6 * (2 - row) + 2 * col) + (flag ? 1u : 0u);
}

cTarmol2GateDarkScriptNativeStructDescription::cTarmol2GateDarkScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GateDarkScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(triggerObj, "IObject*");
    M(flashObject, "IObject*");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(triggerPosition, "float[2]");
    M(isGateClosed, "uint8");
    M(gateId, "uint8");
    M(doOpen, "uint8");
    M(padding, "char[1]");
    M(gateBoundaries, "Vector3*");
#undef M
    addTailPadding(sizeof(cTarmol2GateDarkScriptNativeStruct));
}

uint8_t cTarmol2GateDarkScript::quarterTurn(float angle) { return turnsOf(angle, PI / 4.0f, 2.0f / PI); }

// Links gate and key by the number after the dot, so "gate.003" looks for "key.003". A name
// without a number gives 0, which is also a valid id, and leaves triggerObj as it was.
uint8_t cTarmol2GateDarkScript::findKey(tRecord* stmp)
{
    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    const char* dot = name ? std::strchr(name, '.') : nullptr;
    unsigned number = 0;
    if (!dot || std::sscanf(dot + 1, "%3u", &number) != 1) return 0;
    char keyName[16];
    std::snprintf(keyName, sizeof(keyName), "key.%03u", number);
    if (IObject* key = stmp->level ? stmp->level->getInstanceByName(keyName) : nullptr) {
        stmp->triggerObj = key;
        show(stmp->level, key);
        setAlpha(key, 1.0f);
        // The key keeps its x and y and only moves to KEY_Z; its position is stored as the centre
        // for the capture test.
        const Vector4 at = worldPositionOf(key);
        stmp->triggerPosition[0] = at.x;
        stmp->triggerPosition[1] = at.y;
        place(key, at.x, at.y, KEY_Z);
        if (ITransform* transform = key->getTransform()) transform->setRotation(Matrix3::identity());
        setFrame(key, uint16_t(number));
    }
    KASSERT(MODULE_GAME, "cTarmol2GateDarkScript::findKey", number < 8);
    return uint8_t(number);
}

void cTarmol2GateDarkScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2GateDarkScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = rulesEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    show(stmp->level, stmp->object);
    stmp->initPosition[2] = GATE_Z;
    place(stmp->object, x, y, GATE_Z);
    // The heading is reduced to a whole number of quarter turns, since the outline below is only
    // built for upright and lying gates.
    const uint8_t q = quarterTurn(headingOf(stmp->initRotation));
    rotateZ(stmp->object, float(q) * HALF_PI);
    playLoop(stmp->object);

    // Frees the outline of an earlier init, so the field must hold null or an array from new[]. If
    // the allocation fails, the gate blocks nothing.
    delete[] stmp->gateBoundaries;
    stmp->gateBoundaries = new (std::nothrow) Vector4[4];
    // An even quarter turn is upright, with half sizes 7 and 35. At (100, 200) the outline spans x
    // 93-107 and y 165-235. The corners run around the rectangle, as the edge tests join
    // neighbours.
    const bool upright = q % 2 == 0;
    const float w = upright ? 7.0f : 35.0f, h = upright ? 35.0f : 7.0f;
    if (stmp->gateBoundaries) {
        stmp->gateBoundaries[0] = Vector4(x - w, y - h, GATE_Z, 0);
        stmp->gateBoundaries[1] = Vector4(x + w, y - h, GATE_Z, 0);
        stmp->gateBoundaries[2] = Vector4(x + w, y + h, GATE_Z, 0);
        stmp->gateBoundaries[3] = Vector4(x - w, y + h, GATE_Z, 0);
    }
    stmp->isGateClosed = 1;
    stmp->doOpen = 0;
    // Must come before the effect is set up, which receives both gateId and the triggerObj found
    // here.
    stmp->gateId = findKey(stmp);
    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    if (stmp->gateId < 8)
        KASSERT(MODULE_GAME, method, name && strstr(stmp->object->getObjectName(), tarmol2GateColors[stmp->gateId]) != NULL);

    stmp->flashObject = duplicate(stmp->level, "/Common/key/gate_open", nullptr);
    IScriptComponent* opening = scriptOf(stmp->flashObject);
    IScriptEnvironment* env = opening ? opening->getEnvironment() : nullptr;
    if (env && env->hasParameter("gatePos")) {
        const float gatePos[2] = {x, y};
        env->writeField("gatePos", gatePos, method);
        env->writeField("gateId", stmp->gateId, method);
        env->writeField("orientation", uint8_t(upright ? 1 : 0), method);
        env->writeField("triggerObj", stmp->triggerObj, method);
        env->writeField("state", uint8_t(0), method);
        // The effect gets a pointer into this record, so the record must not move or go away while
        // the effect can still write to it.
        env->writeField("doOpenPtr", &stmp->doOpen, method);
    }
}

void cTarmol2GateDarkScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    cTarmol2GameScriptNativeStruct* game = rulesOf(stmp->gameScriptEnvironment);
    if (!game) return;
    if (stepEndsInFadeIn(game, [&](float alpha) {
            setAlpha(stmp->object, alpha);
            setAlpha(stmp->triggerObj, alpha);
        }))
        return;
    // Clearing isGateClosed makes this run once and also ends the blocking in isGateInTheWay.
    if (stmp->isGateClosed && stmp->doOpen) {
        stmp->isGateClosed = 0;
        hide(stmp->level, stmp->object);
    }
    pauseAnimation(stmp->object, game->paused || !stmp->isGateClosed);
}

// Answers 1 for blocked and -1 for free, because callFunction uses 0 for an unknown message.
int32_t cTarmol2GateDarkScript::isGateInTheWay(const tRecord* stmp, const char* text)
{
    float ax = 0, ay = 0, bx = 0, by = 0, radius = 0;
    int isMoved = 0;
    // The two points are required, isMoved and radius optional: "10, 20, 30, 40" reads 4 values,
    // and adding ", isMoved=1, radius=5" makes 6.
    const int read = text ? std::sscanf(text, "%f, %f, %f, %f, isMoved=%d, radius=%f", &ax, &ay, &bx, &by,
                                        &isMoved, &radius)
                          : 0;
    if (read < 4 || read > 6) {
        KASSERT(MODULE_GAME, "cTarmol2GateDarkScript::isGateInTheWay", read == 4 || read == 5 || read == 6);
        // Without both points there is no move to test.
        return -1;
    }
    if (!stmp->isGateClosed || !stmp->gateBoundaries) return -1;
    const Vector4* corners = stmp->gateBoundaries;
    const Vector4 a(ax, ay, 0, 0), b(bx, by, 0, 0);
    if (pointInPolygon2D(b, corners, 4, false)) return 1;
    // Catches a move that starts and ends outside but passes through the gate, which is only 14
    // units thick.
    if (isMoved && isPolylineCrossingSegment2D(corners, a, b, 4)) return 1;
    // Also blocks an end point that is outside but closer to an edge than the mover's radius. The
    // modulo joins the last corner to the first.
    if (read == 6 && radius != 0.0f) {
        for (uint32_t i = 0; i < 4; ++i) {
            const Vector4 c0(corners[i].x, corners[i].y, 0, 0), c1(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0, 0);
            if (isPointNearSegment2D(b, c0, c1, radius)) return 1;
        }
    }
    return -1;
}

int32_t cTarmol2GateDarkScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "isGateInTheWay") == 0) return isGateInTheWay(stmp, text);
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        setAlpha(stmp->object, 0.0f);
        setAlpha(stmp->triggerObj, 0.0f);
        return 1;
    }
    if (std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (!stmp->triggerObj || !stmp->isGateClosed) return 1;
    if (!insideCapture(captureAreaOf(stmp->gameScriptEnvironment), stmp->triggerPosition[0],
                       stmp->triggerPosition[1], KEY_RADIUS))
        return 1;
    tellRulesAt(stmp->level, "gateKeyCapturedAtPosition", stmp->triggerPosition[0], stmp->triggerPosition[1]);
    IScriptComponent* opening = scriptOf(stmp->flashObject);
    // Moves the effect from the 0 written in init to 1. The gate itself stays shut until step sees
    // doOpen.
    if (IScriptEnvironment* env = opening ? opening->getEnvironment() : nullptr; env && env->hasParameter("state"))
        env->writeField("state", uint8_t(1), "cTarmol2GateDarkScript::handlePlayerCapture");
    playCue("gate_dark");
    return 1;
}

void cTarmol2GateDarkScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    // The key was looked up in the level, not created here, so its pointer is only dropped, while
    // the outline is owned and freed.
    stmp->triggerObj = nullptr;
    delete[] stmp->gateBoundaries;
    stmp->gateBoundaries = nullptr;
}
