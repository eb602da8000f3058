/*
 * Runs a gate from closed to open. Setup derives a blocking rectangle, a drawing, the matching key
 * and, for orc gates, two flags from the object's name, position and model size, and creates a
 * hidden opening object. Movers then ask through callFunction whether the gate blocks them, and
 * after a player capture the same entry point tests whether the key was taken. A taken key only
 * sets the opening object's state; that object later raises doOpen in this record, and the next
 * step that is not held up by the fade-in opens the gate.
 */
#include "game/tarmol2/objects/tarmol2gatescript.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/objects/tarmol2gatedarkscript.h"
#include "game/tarmol2/objects/tarmol2gateopeningscript.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "implementation/sound/isound.h"

cTarmol2GateScriptNativeStructDescription::cTarmol2GateScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GateScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(flashObject, "IObject*");
    M(triggerObj, "IObject*");
    M(flagObjects, "IObject*[2]");
    M(gateBoundaries, "Vector3*");
    M(openingSound, "ISoundInstance*");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(triggerPosition, "float[2]");
    M(isGateClosed, "uint8");
    M(isOrcGate, "uint8");
    M(doOpen, "uint8");
    M(gatePerspectiveId, "uint8");
#undef M
    addTailPadding(sizeof(cTarmol2GateScriptNativeStruct));
}

// The half extents are 35 by 7 units on a model of nominal size, scaled by the real size; the long
// side is nominally 128, the short one depends on the kind of gate. A horizontal orc gate of 128 x
// 64 at (400, 300) gives the corners (365, 293), (435, 293), (435, 307) and (365, 307). A size of
// zero collapses the rectangle to a single point.
void computeTarmol2GateBoundaries(Vector4 out[TARMOL2_GATE_BOUNDARY_POINTS], float x, float y, float width,
                                  float height, bool horizontal, bool orc)
{
    float halfX, halfY;
    if (horizontal) {
        const float sw = width / 128.0f;
        const float sh = height / (orc ? 64.0f : 80.0f);
        halfX = 35.0f * sw;
        halfY = 7.0f * sh;
    } else {
        const float sh = height / 128.0f;
        const float sw = width / (orc ? 64.0f : 70.0f);
        halfX = 7.0f * sw;
        halfY = 35.0f * sh;
    }
    const float xs[4] = {x - halfX, x + halfX, x + halfX, x - halfX};
    const float ys[4] = {y - halfY, y - halfY, y + halfY, y + halfY};
    for (uint32_t i = 0; i < TARMOL2_GATE_BOUNDARY_POINTS; ++i)
        out[i] = Vector4(roundToNearest(xs[i]), roundToNearest(ys[i]), 87.0f, 0.0f);
}

// Rows count upward in y but drawings count from the top row, hence the minus sign: (700, 100) is
// column 1, row 0 and gives 7, while (700, 700) is row 2 and gives 1. Positions with x in 0-1279
// and y in 0-799 give 0-8; unlike rowOf, nothing is clamped here.
uint8_t tarmol2GatePerspectiveId(float x, float y)
{
    const int32_t column = int32_t(x) * 3 / 1280;
    const int32_t row = int32_t(y) * 3 / 800;
    return uint8_t(column - 3 * row + 6);
}

// Tests run from the end point to the path to the clearance, and the first hit answers. With a box
// from (365, 293) to (435, 307), a target of (400, 300) is inside; a moved step from (300, 300) to
// (500, 300) ends outside but crosses it; a target of (438, 300) with radius 5 is too close to the
// right edge.
int32_t tarmol2GateIsInTheWay(const cTarmol2GateScriptNativeStruct* stmp, const char* text)
{
    const char* method = "cTarmol2GateScript::callFunction";
    if (!stmp || !stmp->isGateClosed) return -1;
    // The zeros are the defaults for a text that stops early: without isMoved the crossing test is
    // skipped, and without radius the clearance test.
    float probeX = 0, probeY = 0, targetX = 0, targetY = 0, radius = 0;
    int isMoved = 0;
    const int result = text ? std::sscanf(text, "%f, %f, %f, %f, isMoved=%d, radius=%f", &probeX, &probeY, &targetX,
                                          &targetY, &isMoved, &radius)
                            : 0;
    KASSERT(MODULE_GAME, method, result == 4 || result == 5 || result == 6);
    // Without both points there is no move to judge; letting it through keeps
    // a broken caller from being walled in.
    if (result < 4 || !stmp->gateBoundaries) return -1;
    const Vector4* box = stmp->gateBoundaries;
    const Vector4 probe(probeX, probeY, 0.0f, 0.0f);
    const Vector4 target(targetX, targetY, 0.0f, 0.0f);
    if (pointInPolygon2D(target, box, TARMOL2_GATE_BOUNDARY_POINTS, false)) return 1;
    if (isMoved && isPolylineCrossingSegment2D(box, probe, target, TARMOL2_GATE_BOUNDARY_POINTS)) return 1;
    if (radius != 0.0f) {
        for (uint32_t i = 0; i < TARMOL2_GATE_BOUNDARY_POINTS; ++i)
            if (isPointNearSegment2D(target, box[i], box[(i + 1) % TARMOL2_GATE_BOUNDARY_POINTS], radius)) return 1;
    }
    return -1;
}

bool tarmol2GateKeyCaptured(const cTarmol2GateScriptNativeStruct* stmp, ICaptureArea* captureArea)
{
    if (!stmp || !captureArea) return false;
    const Vector4* points = captureArea->getCapturedPoints();
    const uint32_t count = captureArea->getNCapturedPoint();
    if (!points || count == 0) return false;
    const Vector4 key(stmp->triggerPosition[0], stmp->triggerPosition[1], 0.0f, 0.0f);
    // Fewer than three points enclose no area, so such a capture can take the key just by passing
    // close to it. The edge test below also catches a key lying slightly outside the outline.
    if (count >= 3 && pointInPolygon2D(key, points, count, true)) return true;
    // The outline closes back to its first point whether or not the list repeats it.
    for (uint32_t i = 0; i < count; ++i)
        if (isPointNearSegment2D(key, points[i], points[(i + 1) % count], 2.0f)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The script

namespace {
using tRecord = cTarmol2GateScriptNativeStruct;
using tOpening = cTarmol2GateOpeningScriptNativeStruct;

constexpr float FLAG_DEPTH = -0.5f;

// These words become part of the flag model's file name, and the position is the key number modulo
// 8, so both spelling and order matter. Key 0 and key 8 both load flagYellow.
const char* const FLAG_COLOURS[8] = {"Yellow", "Green", "Blue", "Orange", "Red", "Pink", "Black", "White"};

// Clamping keeps a gate placed beyond the field in a valid row: y = 850 computes 3 and becomes 2,
// y = -300 computes -1 and becomes 0.
int32_t rowOf(float y)
{
    const int32_t r = int32_t(y) * 3 / 800;
    return r < 0 ? 0 : r > 2 ? 2 : r;
}

// The model's width and height from the bounding box of its geometry.
bool modelSize(IObject* object, float* width, float* height)
{
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    KASSERT(MODULE_GAME, "cTarmol2GateScript::init", render != NULL);
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    if (!geometry && lod) geometry = lod->getGeometry(0.0f);
    if (!geometry) return false;
    Vector4 min, max;
    geometry->getMinMax(&min, &max);
    *width = max.x - min.x;
    *height = max.y - min.y;
    return true;
}

// The object's name decides the orientation; a gate without a name counts as vertical.
bool isHorizontal(IObject* object)
{
    const char* name = object ? object->getObjectName() : nullptr;
    return name && std::strstr(name, "horizontal");
}

// The result can be null, so callers test it before use. The record belongs to the opening object
// and must not be kept past that object's life.
tOpening* openingOf(IObject* flash)
{
    return static_cast<tOpening*>(tarmol2RecordOfObject(flash, cTarmol2GateOpeningScript::RECORD_NAME));
}
} // namespace

// The width limit and the consumed count together demand three characters: "gate.007" gives 7,
// "gate.12" is refused because two were read, and "gate.0075" still gives 7 since reading stops
// after three. On failure the number is not written.
bool cTarmol2GateScript::readKeyNumber(const char* objectName, uint32_t* number)
{
    const char* dot = objectName ? std::strchr(objectName, '.') : nullptr;
    if (!dot || !number) return false;
    uint32_t value = 0;
    int consumed = 0;
    if (std::sscanf(dot + 1, "%3u%n", &value, &consumed) != 1 || consumed != 3) return false;
    *number = value;
    return true;
}

const char* cTarmol2GateScript::flagColourName(uint32_t keyNumber) { return FLAG_COLOURS[keyNumber % 8]; }

void cTarmol2GateScript::flagOffset(bool vertical, float x, float y, uint32_t k, float sw, float sh, float* ox,
                                    float* oy)
{
    // One table of the flags' places serves the orc gates and the dark gates.
    const Vector4& offset = GATE_FLAG_OFFSETS[gateFlagOffsetIndex(vertical, x, y, k)];
    *ox = offset.x * sw;
    *oy = offset.y * sh;
}

void cTarmol2GateScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2GateScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    stmp->gameScriptEnvironment = tarmol2RulesEnvironmentOf(stmp->level);
    tarmol2Show(stmp->level, stmp->object, true);
    float width = 0.0f, height = 0.0f;
    // The result is ignored because both sizes start at zero: without geometry the rectangle
    // shrinks to the gate's position and the flag offsets become zero.
    modelSize(stmp->object, &width, &height);

    const Matrix3 identity = Matrix3::identity();
    for (int c = 0; c < 3; ++c) {
        stmp->initRotation[c * 3] = identity.col[c].x;
        stmp->initRotation[c * 3 + 1] = identity.col[c].y;
        stmp->initRotation[c * 3 + 2] = identity.col[c].z;
    }
    const char* name = stmp->object ? stmp->object->getObjectName() : nullptr;
    stmp->isOrcGate = name && std::strstr(name, "orc") ? 1 : 0;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    // The x and y of initPosition are inputs that must be set before init runs; z is overwritten
    // with the gate's fixed depth.
    const float x = stmp->initPosition[0], y = stmp->initPosition[1];
    stmp->initPosition[2] = GATE_Z;
    tarmol2Place(stmp->object, x, y, GATE_Z);
    if (stmp->object && stmp->object->getTransform()) stmp->object->getTransform()->setRotation(identity);

    const bool horizontal = isHorizontal(stmp->object);
    const bool orc = stmp->isOrcGate != 0;
    // Releasing the old array first lets init run again on the same record without leaking. It
    // also requires the pointer to be null or an array from an earlier run.
    delete[] stmp->gateBoundaries;
    stmp->gateBoundaries = new (std::nothrow) Vector4[TARMOL2_GATE_BOUNDARY_POINTS];
    if (stmp->gateBoundaries) computeTarmol2GateBoundaries(stmp->gateBoundaries, x, y, width, height, horizontal, orc);
    // These have to stay the same scales as in computeTarmol2GateBoundaries, so that the flags
    // keep their place relative to the blocking rectangle.
    const float sw = horizontal ? width / 128.0f : width / (orc ? 64.0f : 70.0f);
    const float sh = horizontal ? height / (orc ? 64.0f : 80.0f) : height / 128.0f;

    stmp->gatePerspectiveId = tarmol2GatePerspectiveId(x, y);
    tarmol2ShowFrame(stmp->object, stmp->gatePerspectiveId);

    // Without a number in the name this stays 0, which still picks flag colour and key frame 0. No
    // key is looked up then, so triggerObj stays null and a capture cannot open the gate.
    uint32_t keyNumber = 0;
    const bool numbered = readKeyNumber(name, &keyNumber);
    stmp->triggerObj = nullptr;
    if (numbered) {
        char keyName[32];
        std::snprintf(keyName, sizeof(keyName), "key.%03u", keyNumber);
        cLevel* castle = tarmol2CastleLevel(stmp->level);
        // The key is borrowed from the castle level, not created here, which is why exit just
        // forgets it.
        stmp->triggerObj = castle ? castle->getInstanceByName(keyName) : nullptr;
    }
    if (stmp->triggerObj) {
        tarmol2Show(stmp->level, stmp->triggerObj, true);
        tarmol2SetAlpha(stmp->triggerObj, 1.0f);
        // The key's place is recorded once, here; later capture tests use this copy and would not
        // notice the key being moved.
        const Vector4 at = tarmol2WorldPosition(stmp->triggerObj);
        stmp->triggerPosition[0] = at.x;
        stmp->triggerPosition[1] = at.y;
        tarmol2Place(stmp->triggerObj, at.x, at.y, KEY_Z);
        if (stmp->triggerObj->getTransform()) stmp->triggerObj->getTransform()->setRotation(identity);
        tarmol2ShowFrame(stmp->triggerObj, uint16_t(keyNumber));
    }

    if (orc) {
        // Gates in the lowest third, with y below 267, use the flipped flag model.
        const bool bottom = rowOf(y) == 0;
        for (uint32_t k = 0; k < 2; ++k) {
            char file[96];
            std::snprintf(file, sizeof(file), "/sets/Orc/gate_orc/flag%s%s.kmf", flagColourName(keyNumber),
                          bottom ? "Flipped" : "");
            stmp->flagObjects[k] = tarmol2Duplicate(stmp->level, file, nullptr);
            tarmol2PlayDefault(stmp->flagObjects[k], true, true);
            float ox = 0.0f, oy = 0.0f;
            flagOffset(!horizontal, x, y, k, sw, sh, &ox, &oy);
            tarmol2Place(stmp->flagObjects[k], x + ox, y + oy, GATE_Z + FLAG_DEPTH);
        }
    }
    if (ISound* sounds = tarmol2Sound()) stmp->openingSound = sounds->createSoundInstance(orc ? "gate_orc" : "gate_green");
    stmp->isGateClosed = 1;
    stmp->doOpen = 0;

    stmp->flashObject = tarmol2Duplicate(stmp->level, "/Common/key/gate_open", nullptr);
    // The opening object's init reads these fields to place and turn itself and to choose its key
    // frame, so they are filled in right after the object is made. The doOpen address ties it to
    // this record, which must stay where it is until exit clears the pointer.
    if (tOpening* opening = openingOf(stmp->flashObject)) {
        opening->gatePos[0] = x;
        opening->gatePos[1] = y;
        opening->gateId = uint8_t(keyNumber);
        opening->orientation = horizontal ? 0 : 1;
        opening->triggerObj = stmp->triggerObj;
        opening->state = tOpening::IDLE;
        opening->doOpenPtr = &stmp->doOpen;
    }
}

void cTarmol2GateScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2GateScript::step", stmp != NULL)) return;
    cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
    // The order matters: the count passed below takes the first two entries for a plain gate and
    // all four for an orc gate.
    IObject* faded[] = {stmp->object, stmp->triggerObj, stmp->flagObjects[0], stmp->flagObjects[1]};
    // While the fade-in runs the step ends here, so neither opening nor the pause handling takes
    // place.
    if (tarmol2FadingIn(rules, faded, stmp->isOrcGate ? 4 : 2)) return;
    if (stmp->isGateClosed && stmp->doOpen) {
        stmp->isGateClosed = 0;
        // The open drawings follow the nine closed ones in the same order: closed frame 7 becomes
        // open frame 16. Clearing isGateClosed above also keeps this from running again.
        tarmol2ShowFrame(stmp->object, uint16_t(stmp->gatePerspectiveId + 9));
    }
    if (stmp->isOrcGate && rules) {
        const uint8_t pause = rules->paused == 1 ? 1 : 0;
        for (IObject* object : {stmp->object, stmp->flagObjects[0], stmp->flagObjects[1]})
            if (cUvAnimComponent* uv = tarmol2UvOf(object)) uv->pauseAnimation(pause);
    }
}

// The flags, the opening object, the rectangle and the sound were made by init and are given up
// here; the key is only dropped.
void cTarmol2GateScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    stmp->triggerObj = nullptr;
    tarmol2Destroy(stmp->level, stmp->flagObjects[0]);
    tarmol2Destroy(stmp->level, stmp->flagObjects[1]);
    // The opening object points back at this record's doOpen: it goes first.
    if (tarmol2HeldByLevel(stmp->level, stmp->flashObject))
        if (tOpening* opening = openingOf(stmp->flashObject)) opening->doOpenPtr = nullptr;
    tarmol2Destroy(stmp->level, stmp->flashObject);
    delete[] stmp->gateBoundaries;
    stmp->gateBoundaries = nullptr;
    tarmol2Release(stmp->openingSound);
}

// An unknown function or a missing record answers 0, which differs from both answers of
// "isGateInTheWay". The other two calls answer 1 whether or not they changed anything, so a caller
// cannot tell from it that a key was taken.
int32_t cTarmol2GateScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    if (std::strcmp(function, "isGateInTheWay") == 0) return tarmol2GateIsInTheWay(stmp, text);
    if (std::strcmp(function, "handlePlayerCapture") == 0) {
        cTarmol2GameScriptNativeStruct* rules = tarmol2Rules(stmp->gameScriptEnvironment);
        // A gate without a key, one already open, or one without rules has nothing to capture.
        if (!stmp->triggerObj || !stmp->isGateClosed || !rules) return 1;
        tOpening* opening = openingOf(stmp->flashObject);
        // A key already on its way is not taken twice.
        if (opening && opening->state != tOpening::IDLE) return 1;
        if (!tarmol2GateKeyCaptured(stmp, rules->captureArea)) return 1;
        tarmol2CallRulesAt(stmp->level, "gateKeyCapturedAtPosition", stmp->triggerPosition[0],
                           stmp->triggerPosition[1]);
        // This starts the flight but does not open the gate: isGateClosed stays 1, and movers stay
        // blocked, until the flight and the pause are over and step sees doOpen.
        if (opening) opening->state = tOpening::KEY_CAPTURED;
        tarmol2Play(stmp->openingSound);
        return 1;
    }
    if (std::strcmp(function, "prepareForFadeIn") == 0) {
        // Alpha goes to zero on the same objects that step hands to the fade-in, so the two lists
        // have to be kept in line.
        for (IObject* object : {stmp->object, stmp->triggerObj})
            tarmol2SetColour(object, 1.0f, 1.0f, 1.0f, 0.0f);
        if (stmp->isOrcGate)
            for (IObject* flag : stmp->flagObjects) tarmol2SetColour(flag, 1.0f, 1.0f, 1.0f, 0.0f);
        return 1;
    }
    return 0;
}
