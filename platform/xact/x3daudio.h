#pragma once
#include <cstdint>

#include "platform/xact/xact3.h"

// The 3D positioning helper in the shape of X3DAudio 1.2: from a listener and
// an emitter it computes the gains of each source channel into each output
// channel (pan and distance attenuation), the Doppler factor from the two
// velocities and the speed of sound, and the emitter's distance and angle.
// Left-handed: with front (0, 0, 1) and top (0, 1, 0) the right is +x.
namespace platform {

struct X3DAUDIO_VECTOR {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct X3DAUDIO_DISTANCE_CURVE_POINT {
    float Distance = 0.0f; // normalised: distance / CurveDistanceScaler
    float DSPSetting = 0.0f;
};
struct X3DAUDIO_DISTANCE_CURVE {
    const X3DAUDIO_DISTANCE_CURVE_POINT* pPoints = nullptr;
    uint32_t PointCount = 0;
};

struct X3DAUDIO_CONE; // cones are not modelled: every cone pointer must be null

struct X3DAUDIO_LISTENER {
    X3DAUDIO_VECTOR OrientFront;
    X3DAUDIO_VECTOR OrientTop;
    X3DAUDIO_VECTOR Position;
    X3DAUDIO_VECTOR Velocity;
    const X3DAUDIO_CONE* pCone = nullptr;
};

struct X3DAUDIO_EMITTER {
    const X3DAUDIO_CONE* pCone = nullptr;
    X3DAUDIO_VECTOR OrientFront;
    X3DAUDIO_VECTOR OrientTop;
    X3DAUDIO_VECTOR Position;
    X3DAUDIO_VECTOR Velocity;
    float InnerRadius = 0.0f;      // inside it the sound spreads towards the centre
    float InnerRadiusAngle = 0.0f;
    uint32_t ChannelCount = 1;
    float ChannelRadius = 0.0f;
    const float* pChannelAzimuths = nullptr;
    // Null: gain min(1, CurveDistanceScaler / distance).
    const X3DAUDIO_DISTANCE_CURVE* pVolumeCurve = nullptr;
    const X3DAUDIO_DISTANCE_CURVE* pLFECurve = nullptr;
    const X3DAUDIO_DISTANCE_CURVE* pLPFDirectCurve = nullptr;
    const X3DAUDIO_DISTANCE_CURVE* pLPFReverbCurve = nullptr;
    const X3DAUDIO_DISTANCE_CURVE* pReverbCurve = nullptr;
    float CurveDistanceScaler = 1.0f;
    float DopplerScaler = 1.0f;
};

struct X3DAUDIO_DSP_SETTINGS {
    float* pMatrixCoefficients = nullptr; // SrcChannelCount x DstChannelCount, row per source channel
    float* pDelayTimes = nullptr;         // one per destination channel; left at 0
    uint32_t SrcChannelCount = 0;
    uint32_t DstChannelCount = 0;
    float DopplerFactor = 1.0f;
    float EmitterToListenerAngle = 0.0f; // radians between the emitter's front and the listener
    float EmitterToListenerDistance = 0.0f;
    float EmitterVelocityComponent = 0.0f;  // towards the listener
    float ListenerVelocityComponent = 0.0f; // away from the emitter
};

inline constexpr uint32_t X3DAUDIO_CALCULATE_MATRIX = 0x1;
inline constexpr uint32_t X3DAUDIO_CALCULATE_DOPPLER = 0x20;
inline constexpr uint32_t X3DAUDIO_CALCULATE_EMITTER_ANGLE = 0x40;

inline constexpr uint32_t X3DAUDIO_HANDLE_BYTECOUNT = 20;
using X3DAUDIO_HANDLE = uint8_t[X3DAUDIO_HANDLE_BYTECOUNT];

// A speed of sound that is not positive and finite is refused.
HRESULT X3DAudioInitialize(uint32_t speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance);
HRESULT X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                          const X3DAUDIO_EMITTER* emitter, uint32_t flags, X3DAUDIO_DSP_SETTINGS* dspSettings);

// The engine-side helpers: the speed of sound is the engine's global variable
// "SpeedOfSound" and the speaker mask its final mix's. Distance attenuation is
// left to the project's RPC curves on the cue variable "Distance": without a
// volume curve of its own the emitter gets a flat one.
HRESULT XACT3DInitialize(IXACT3Engine* engine, X3DAUDIO_HANDLE instance);
HRESULT XACT3DCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                        X3DAUDIO_EMITTER* emitter, X3DAUDIO_DSP_SETTINGS* dspSettings);
// Hands the matrix to the cue and sets its variables "Distance",
// "DopplerPitchScalar" and "OrientationAngle" (degrees).
HRESULT XACT3DApply(const X3DAUDIO_DSP_SETTINGS* dspSettings, IXACT3Cue* cue);

} // namespace platform
