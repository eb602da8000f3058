/*
 * Turns listener and emitter data into mix settings and hands them to a cue. Initialising packs a
 * marker, a speaker mask and the speed of sound into the caller's byte handle; it must come first,
 * since the calculation refuses a handle without the marker. The calculation derives distance and
 * direction once, then fills the settings block by block as the flags ask. The engine-side
 * wrappers fetch the inputs, lend the emitter a flat curve if needed, and write the results to the
 * cue.
 */
#include "platform/xact/x3daudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr float PI = 3.14159265358979f;

// What the handle holds, packed field by field into its 20 bytes.
struct tHandleData {
    uint32_t magic;
    uint32_t speakerMask;
    float speedOfSound;
};
constexpr uint32_t HANDLE_MAGIC = 0x58334441; // "X3DA"

// memcpy is used because a byte array need not be aligned for 32-bit reads. The output is filled
// even when the result is false.
bool readHandle(const X3DAUDIO_HANDLE instance, tHandleData& out)
{
    std::memcpy(&out.magic, instance, 4);
    std::memcpy(&out.speakerMask, instance + 4, 4);
    std::memcpy(&out.speedOfSound, instance + 8, 4);
    return out.magic == HANDLE_MAGIC;
}

X3DAUDIO_VECTOR sub(const X3DAUDIO_VECTOR& a, const X3DAUDIO_VECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(const X3DAUDIO_VECTOR& a, const X3DAUDIO_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
X3DAUDIO_VECTOR cross(const X3DAUDIO_VECTOR& a, const X3DAUDIO_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool finite(const X3DAUDIO_VECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Interpolates in the first segment whose end reaches x, so the points must ascend by Distance.
// Points (0, 1) and (1, 0) give 0.75 at x = 0.25. Outside the points the end values hold; where
// two share a distance, the earlier one applies at exactly that x.
float curveValue(const X3DAUDIO_DISTANCE_CURVE& curve, float x)
{
    const X3DAUDIO_DISTANCE_CURVE_POINT* p = curve.pPoints;
    uint32_t n = curve.PointCount;
    if (x <= p[0].Distance) return p[0].DSPSetting;
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (x <= p[i + 1].Distance) {
            float span = p[i + 1].Distance - p[i].Distance;
            float t = span > 0.0f ? (x - p[i].Distance) / span : 1.0f;
            return p[i].DSPSetting + (p[i + 1].DSPSetting - p[i].DSPSetting) * t;
        }
    return p[n - 1].DSPSetting;
}

const X3DAUDIO_DISTANCE_CURVE_POINT flatPoints[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
const X3DAUDIO_DISTANCE_CURVE flatCurve = {flatPoints, 2};

} // namespace

HRESULT X3DAudioInitialize(uint32_t speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance)
{
    if (!instance) return E_POINTER;
    // A positive speed keeps the Doppler limit below it, and so the divisor above zero.
    if (!std::isfinite(speedOfSound) || speedOfSound <= 0.0f) return E_INVALIDARG;
    std::memset(instance, 0, X3DAUDIO_HANDLE_BYTECOUNT);
    std::memcpy(instance, &HANDLE_MAGIC, 4);
    std::memcpy(instance + 4, &speakerChannelMask, 4);
    std::memcpy(instance + 8, &speedOfSound, 4);
    return S_OK;
}

HRESULT X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                          const X3DAUDIO_EMITTER* emitter, uint32_t flags, X3DAUDIO_DSP_SETTINGS* dsp)
{
    tHandleData handle;
    if (!instance || !listener || !emitter || !dsp) return E_POINTER;
    if (!readHandle(instance, handle)) return E_INVALIDARG;
    if (listener->pCone || emitter->pCone) return E_INVALIDARG;
    if (!finite(listener->Position) || !finite(emitter->Position) || !finite(listener->Velocity) ||
        !finite(emitter->Velocity) || !finite(listener->OrientFront) || !finite(listener->OrientTop))
        return E_INVALIDARG;
    // curveValue reads the first point without looking at the count, so an empty curve has to be
    // stopped here.
    if (emitter->pVolumeCurve && (!emitter->pVolumeCurve->pPoints || emitter->pVolumeCurve->PointCount < 2))
        return E_INVALIDARG;

    X3DAUDIO_VECTOR toEmitter = sub(emitter->Position, listener->Position);
    float distance = std::sqrt(dot(toEmitter, toEmitter));
    dsp->EmitterToListenerDistance = distance;

    // Direction from the emitter to the listener; none when they coincide.
    X3DAUDIO_VECTOR toListener{0.0f, 0.0f, 0.0f};
    if (distance > 0.0f) toListener = {-toEmitter.x / distance, -toEmitter.y / distance, -toEmitter.z / distance};

    if (flags & X3DAUDIO_CALCULATE_MATRIX) {
        if (!dsp->pMatrixCoefficients || dsp->SrcChannelCount < 1 || dsp->DstChannelCount < 1 ||
            dsp->SrcChannelCount != emitter->ChannelCount)
            return E_INVALIDARG;
        // A zero, negative or NaN scaler counts as 1, which keeps the division below valid.
        float scaler = emitter->CurveDistanceScaler > 0.0f ? emitter->CurveDistanceScaler : 1.0f;
        float gain;
        // With the default falloff, a scaler of 10 gives gain 1 up to distance 10 and 0.5 at 20.
        if (emitter->pVolumeCurve)
            gain = curveValue(*emitter->pVolumeCurve, distance / scaler);
        else
            gain = distance > scaler ? scaler / distance : 1.0f;

        // Pan by the azimuth in the listener's frame; an emitter inside its inner
        // radius drifts to the centre.
        float pan = 0.0f;
        if (distance > 0.0f) {
            X3DAUDIO_VECTOR right = cross(listener->OrientTop, listener->OrientFront);
            float azimuth = std::atan2(dot(toEmitter, right), dot(toEmitter, listener->OrientFront));
            // The sine treats front and back alike: an emitter straight ahead or straight behind
            // pans to 0, one directly to the right to 1.
            pan = std::sin(azimuth);
            if (emitter->InnerRadius > 0.0f && distance < emitter->InnerRadius) pan *= distance / emitter->InnerRadius;
        }
        // Maps pan -1..1 to an angle of 0..PI/2, so the squares of both gains add up to 1. Pan 0
        // gives about 0.707 on each side, pan 1 gives 0 left and 1 right.
        float angle = (pan + 1.0f) * PI / 4.0f;
        float left = std::cos(angle), rightGain = std::sin(angle);
        uint32_t dst = dsp->DstChannelCount;
        // Each source channel gets the same row; outputs past the second stay silent.
        for (uint32_t s = 0; s < dsp->SrcChannelCount; ++s)
            for (uint32_t d = 0; d < dst; ++d) {
                float g;
                if (dst == 1)
                    g = 1.0f;
                else if (d == 0)
                    g = left;
                else if (d == 1)
                    g = rightGain;
                else
                    g = 0.0f;
                dsp->pMatrixCoefficients[s * dst + d] = g * gain;
            }
        if (dsp->pDelayTimes) std::fill(dsp->pDelayTimes, dsp->pDelayTimes + dst, 0.0f);
    }

    if (flags & X3DAUDIO_CALCULATE_DOPPLER) {
        float c = handle.speedOfSound;
        float scale = emitter->DopplerScaler;
        float emitterSpeed = dot(emitter->Velocity, toListener);
        float listenerSpeed = dot(listener->Velocity, toListener);
        dsp->EmitterVelocityComponent = emitterSpeed;
        dsp->ListenerVelocityComponent = listenerSpeed;
        // Neither side may reach the speed of sound, or the factor would blow up.
        float limit = c * 0.999f;
        // The scaler changes only the factor, not the components stored above. With c = 343 and
        // scale 1, an emitter approaching a still listener at 34.3 gives 343 / 308.7, about 1.11.
        float e = std::min(scale * emitterSpeed, limit);
        float l = std::min(scale * listenerSpeed, limit);
        dsp->DopplerFactor = distance > 0.0f ? (c - l) / (c - e) : 1.0f;
    }

    if (flags & X3DAUDIO_CALCULATE_EMITTER_ANGLE) {
        float frontLength = std::sqrt(dot(emitter->OrientFront, emitter->OrientFront));
        // The emitter's front is not among the vectors checked at the top, so its length is tested
        // here.
        if (distance > 0.0f && frontLength > 0.0f && std::isfinite(frontLength)) {
            float cosine = dot(emitter->OrientFront, toListener) / frontLength;
            // Rounding can push the cosine just past 1, where acos would return NaN.
            dsp->EmitterToListenerAngle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
        } else {
            dsp->EmitterToListenerAngle = 0.0f;
        }
    }
    return S_OK;
}

HRESULT XACT3DInitialize(IXACT3Engine* engine, X3DAUDIO_HANDLE instance)
{
    if (!engine || !instance) return E_POINTER;
    XACTVARIABLEINDEX index = engine->GetGlobalVariableIndex("SpeedOfSound");
    XACTVARIABLEVALUE speed = 0.0f;
    HRESULT hr = engine->GetGlobalVariable(index, &speed);
    if (!SUCCEEDED(hr)) return hr;
    XACT_MIX_FORMAT format;
    hr = engine->GetFinalMixFormat(&format);
    if (!SUCCEEDED(hr)) return hr;
    return X3DAudioInitialize(format.dwChannelMask, speed, instance);
}

HRESULT XACT3DCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                        X3DAUDIO_EMITTER* emitter, X3DAUDIO_DSP_SETTINGS* dsp)
{
    // Checked here because the curve pointer is touched before X3DAudioCalculate makes its own
    // check.
    if (!emitter) return E_POINTER;
    // Attenuation belongs to the project's curves on "Distance": the matrix only pans.
    const X3DAUDIO_DISTANCE_CURVE* own = emitter->pVolumeCurve;
    // The flat curve yields 1 at every distance. The caller's emitter is changed during the call,
    // so no other thread may use it meanwhile.
    if (!own) emitter->pVolumeCurve = &flatCurve;
    HRESULT hr = X3DAudioCalculate(instance, listener, emitter,
                                   X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER |
                                       X3DAUDIO_CALCULATE_EMITTER_ANGLE,
                                   dsp);
    // Put back on failure too, so flatCurve never stays in the caller's emitter.
    emitter->pVolumeCurve = own;
    return hr;
}

HRESULT XACT3DApply(const X3DAUDIO_DSP_SETTINGS* dsp, IXACT3Cue* cue)
{
    if (!dsp || !cue) return E_POINTER;
    HRESULT hr = cue->SetMatrixCoefficients(dsp->SrcChannelCount, dsp->DstChannelCount, dsp->pMatrixCoefficients);
    // Any failure ends the call at once, and whatever was set before it stays set.
    if (!SUCCEEDED(hr)) return hr;
    const struct {
        const char* name;
        float value;
    } values[] = {
        {"Distance", dsp->EmitterToListenerDistance},
        {"DopplerPitchScalar", dsp->DopplerFactor},
        {"OrientationAngle", dsp->EmitterToListenerAngle * 180.0f / PI},
    };
    for (const auto& v : values) {
        XACTVARIABLEINDEX index = cue->GetVariableIndex(v.name);
        // A cue without this variable is no error; the remaining ones are still tried.
        if (index == XACTVARIABLEINDEX_INVALID) continue;
        hr = cue->SetVariable(index, v.value);
        if (!SUCCEEDED(hr)) return hr;
    }
    return S_OK;
}

} // namespace platform
