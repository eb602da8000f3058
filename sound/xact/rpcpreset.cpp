/*
 * Evaluates parameter curves point by point and groups them into presets. A curve is filled
 * through addPoint, which keeps x, y and segment kind in three lists of equal length, and evaluate
 * then walks the segments in the order they were added. A preset owns its curves and deletes them,
 * also one it has no room for.
 */
#include "sound/xact/rpcpreset.h"

#include "implementation/kernel/helpers.h"

cRpcPresetCurve::cRpcPresetCurve(uint8_t index, const char* name, int32_t parameterKind)
    : variableName(duplicateString(name)), parameter(parameterKind), variableIndex(index)
{
    classId = ClassID::RPC_PRESET_CURVE;
}

cRpcPresetCurve::~cRpcPresetCurve()
{
    delete[] variableName;
}

bool cRpcPresetCurve::addPoint(float x, float y, int32_t segmentKind)
{
    if (xs.count >= tCountedArray<float, uint8_t>::capacityLimit()) return false;
    if (!xs.append(x)) return false;
    if (!ys.append(y) || !segmentKinds.append(segmentKind)) {
        // Keep the three lists the same length.
        xs.eraseKeepingOrder(uint8_t(xs.count - 1));
        // The y list is longer only when its append succeeded and the one for the segment kind
        // failed.
        if (ys.count > xs.count) ys.eraseKeepingOrder(uint8_t(ys.count - 1));
        return false;
    }
    return true;
}

float cRpcPresetCurve::evaluate(float x)
{
    uint8_t n = xs.count;
    if (n == 0) return 0.0f;
    // A one-point curve is that point's value everywhere, its own x included.
    float value = x <= xs[0] ? ys[0] : 0.0f;
    if (x > xs[n - 1]) return ys[n - 1];
    // The walk goes on after a hit: where two segments meet at x, the later one decides.
    for (uint8_t i = 0; i + 1 < n; ++i) {
        float x0 = xs[i];
        float x1 = xs[i + 1];
        if (!(x0 <= x && x <= x1)) continue;
        float y0 = ys[i];
        float y1 = ys[i + 1];
        // A segment of no width is a step to its end value.
        if (x1 == x0) {
            value = y1;
            continue;
        }
        float t = (x - x0) / (x1 - x0);
        if (segmentKinds[i] == RPC_SEGMENT_LINEAR) {
            value = y0 + (y1 - y0) * t;
        } else if (segmentKinds[i] == RPC_SEGMENT_CUBIC_EASE_OUT) {
            // Halfway from 0 to 100, t = 0.5 gives u = 0.5 and 1 - 0.125 = 0.875, so the value is
            // 87.5.
            float u = 1.0f - t;
            value = y0 + (1.0f - u * u * u) * (y1 - y0);
        }
    }
    return value;
}

cRpcPreset::cRpcPreset()
{
    classId = ClassID::RPC_PRESET;
}

cRpcPreset::~cRpcPreset()
{
    for (uint8_t i = 0; i < curves.count; ++i) delete curves[i];
}

cRpcPresetCurve* cRpcPreset::getCurve(int32_t index)
{
    uint8_t i = uint8_t(index & 0xFF);
    return i < curves.count ? curves[i] : nullptr;
}

bool cRpcPreset::addCurve(cRpcPresetCurve* curve)
{
    if (!curve) return false;
    if (!curves.append(curve)) {
        delete curve;
        return false;
    }
    return true;
}
