#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

// How the value runs from one point to the next.
enum tRpcSegmentKind : int32_t {
    RPC_SEGMENT_LINEAR = 0,
    RPC_SEGMENT_CUBIC_EASE_OUT = 1
};

// The cue parameter a curve drives.
enum tRpcParameter : int32_t {
    RPC_PARAMETER_VOLUME = 0,
    RPC_PARAMETER_PITCH = 1,
    RPC_PARAMETER_OTHER = 2
};

// One curve of a project's RPC preset, evaluated by the program itself.
class cRpcPresetCurve : public cBase {
public:
    static constexpr uint8_t NO_VARIABLE = 255;

    cRpcPresetCurve(uint8_t variableIndex = NO_VARIABLE, const char* variableName = nullptr,
                    int32_t parameter = RPC_PARAMETER_OTHER);
    ~cRpcPresetCurve() override;
    cRpcPresetCurve(const cRpcPresetCurve&) = delete;
    cRpcPresetCurve& operator=(const cRpcPresetCurve&) = delete;

    void print() override {}
    virtual uint8_t getVariableIndex() { return variableIndex; }
    virtual const char* getVariableName() { return variableName; }
    virtual float evaluate(float x);
    virtual int32_t getParameter() { return parameter; }

    // False when the curve already holds 255 points.
    bool addPoint(float x, float y, int32_t segmentKind);
    uint8_t getPointCount() const { return xs.count; }

private:
    tCountedArray<float, uint8_t> xs;
    tCountedArray<float, uint8_t> ys;
    char* variableName;
    tCountedArray<int32_t, uint8_t> segmentKinds;
    int32_t parameter;
    uint8_t variableIndex;
};

// The curves of one RPC preset; owns them.
class cRpcPreset : public cBase {
public:
    cRpcPreset();
    ~cRpcPreset() override;
    cRpcPreset(const cRpcPreset&) = delete;
    cRpcPreset& operator=(const cRpcPreset&) = delete;

    void print() override {}
    virtual uint8_t getCurveCount() { return curves.count; }
    // Only the low 8 bits of the index count; null past the last curve.
    virtual cRpcPresetCurve* getCurve(int32_t index);

    // Takes the curve over; false (and the curve deleted) past 255 curves.
    bool addCurve(cRpcPresetCurve* curve);

private:
    tCountedArray<cRpcPresetCurve*, uint8_t> curves;
};
