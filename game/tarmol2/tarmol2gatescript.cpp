/*
 * Holds the geometry of a castle gate: the box that blocks the way, the test of a move against it,
 * and the test whether the gate's key was captured. The move test reads the box from the record as
 * a closed ring of points, the order in which it is computed here. Both tests leave the record
 * unchanged, so acting on the result is up to the caller.
 */
#include "game/tarmol2/tarmol2gatescript.h"

#include <cstdio>

#include "base/scene/polygon2d.h"
#include "game/common/tarmolcapturearea.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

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

void computeTarmol2GateBoundaries(Vector4 out[TARMOL2_GATE_BOUNDARY_POINTS], float x, float y, float width,
                                  float height, bool horizontal, bool orc)
{
    float halfX, halfY;
    // A horizontal gate of 128 by 80 at (100, 200) that is no orc gate gets half sizes 35 and 7,
    // so its box runs from (65, 193) to (135, 207).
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
    // The corners go round the box, so neighbouring points form its edges.
    const float xs[4] = {x - halfX, x + halfX, x + halfX, x - halfX};
    const float ys[4] = {y - halfY, y - halfY, y + halfY, y + halfY};
    for (uint32_t i = 0; i < TARMOL2_GATE_BOUNDARY_POINTS; ++i)
        out[i] = Vector4(roundToNearest(xs[i]), roundToNearest(ys[i]), 87.0f, 0.0f);
}

uint8_t tarmol2GatePerspectiveId(float x, float y)
{
    // Splits the 1280 by 800 screen into 3 by 3 cells, with ids 6 to 8 in the row of smallest y
    // and 0 to 2 in the last. (640, 400) gives column 1, row 1 and id 4. Positions must lie inside
    // the screen.
    const int32_t column = int32_t(x) * 3 / 1280;
    const int32_t row = int32_t(y) * 3 / 800;
    return uint8_t(column - 3 * row + 6);
}

int32_t tarmol2GateIsInTheWay(const cTarmol2GateScriptNativeStruct* stmp, const char* text)
{
    const char* method = "cTarmol2GateScript::callFunction";
    if (!stmp || !stmp->isGateClosed) return -1;
    float probeX = 0, probeY = 0, targetX = 0, targetY = 0, radius = 0;
    int isMoved = 0;
    // Parsing stops at the first mismatch, so a radius counts only when isMoved stands before it.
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
    // Catches a move that jumps right across the box and ends beyond it.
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
    // Fewer than three points enclose nothing, so those go straight to the outline test.
    if (count >= 3 && pointInPolygon2D(key, points, count, true)) return true;
    // The outline closes back to its first point whether or not the list repeats it.
    for (uint32_t i = 0; i < count; ++i)
        if (isPointNearSegment2D(key, points[i], points[(i + 1) % count], 2.0f)) return true;
    return false;
}
