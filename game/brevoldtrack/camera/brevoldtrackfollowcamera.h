#pragma once
#include <cstdint>

#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

class IIntermediateRender;
class IInputComponent;
class IObject;
class IScriptEnvironment;

// The chase camera of a car. It follows the car's position and orientation
// with speed- and nitro-dependent field of view, motion blur, distance and
// height from two curves, a lagged and wall-aware position, a reverse view,
// collision shake, idle wandering and a one-second blend from another camera
// at the race start. The car control script calls update once per script
// step, at the physics rate: its timers advance by 0.01 per call and speeds
// are distance per call x 360 (km/h at 100 calls a second).
//
// Of the follow-camera interface, setReverseDisplacement sets the offset of
// the look-behind view and setViewOffset the view point in the car's frame.
class cBrevoldTrackFollowCamera : public tNodeState<ICameraFollow> {
public:
    static constexpr float TIME_STEP = 0.01f;

    cBrevoldTrackFollowCamera();
    ~cBrevoldTrackFollowCamera() override;
    cBrevoldTrackFollowCamera(const cBrevoldTrackFollowCamera&) = delete;
    cBrevoldTrackFollowCamera& operator=(const cBrevoldTrackFollowCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return viewMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return lastFov; }
    float getAspectRatio() override { return lastAspect; }

    void setObject(IObject* object) override;
    void setDisplacement(const Vector4* value) override;
    void setReverseDisplacement(const Vector4* value) override; // the offset
    void setViewOffset(const Vector4* value) override;          // the view
    void setTurn(float value) override { turn = value; }
    void setLag(float value, float) override { lag = value; }
    void setCurvePoint(uint8_t index, float speed, float fov, float motionBlur, float displacement, float yPosition,
                       float idleMovement) override;
    void setNitroCurvePoint(uint8_t index, float nitro, float fov, float motionBlur, float displacement,
                            float yPosition) override;
    void setReverseSideAmplitude(float v) override { reverseSideAmplitude = v; }
    void setReverseHeightAmplitude(float v) override { reverseHeightAmplitude = v; }
    void setForwardToReverseTime(float v) override { forwardToReverseTime = v; }
    // Kept for the configuration; the swing back to the forward view runs at a fixed rate.
    void setReverseToForwardTime(float v) override { reverseToForwardTime = v; }
    void setForwardToReverseLag(float v) override { forwardToReverseLag = v; }
    void setReverseToForwardLag(float v) override { reverseToForwardLag = v; }
    void setNitroFade(float v) override { nitroFade = v; }
    void setReverseTime(float v) override { reverseTime = v; }
    void setShakeFactor(float x, float y) override;
    void setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY) override;
    void setIdleMovement(float x, float y, float speed) override;

    // carRotation: three rows of four floats.
    void update(const Vector4& carPosition, const Vector4* carRotation, float nitroLevel, uint8_t lookBehind,
                uint8_t inReverseGear);
    // Starts the blend from another camera's world matrix (16 floats).
    void setTransform(const float* matrix);

    void setInputComponent(IInputComponent* component) { inputComponent = component; }
    // AI cameras leave the motion blur and frame time of the record alone.
    void setPassive(bool value) { passive = value ? 1 : 0; }
    // After a car reset: no shake for 1.5 (150 updates).
    void blockShake() { shakeBlockTimer = 1.5f; }
    // On a wall hit; a running frontal shake is not cut short.
    void startCollisionShake();
    bool isFrontalShakeRunning() const { return frontalShakeActive && shakeTimer > 0.0f; }

    IScriptEnvironment* getEnvironment() const { return environment; }
    // The record scripts and the renderer read; the camera's own copy while
    // the environment has no such struct.
    tBrevoldTrackFollowCameraRecord getRecord();
    float getReverseBlend() const { return reverseBlend; }
    uint8_t getNCurvePoint() const { return nCurvePoint; }
    uint8_t getNNitroCurvePoint() const { return nNitroCurvePoint; }

    struct tSpeedSample {
        float fov; // radians
        float mb;
        float disp;
        float yPos;
        float idleMovement;
    };
    tSpeedSample sampleSpeedCurve(float speed) const;

private:
    void setRecord(const tBrevoldTrackFollowCameraRecord& value);

    IObject* object = nullptr;
    IInputComponent* inputComponent = nullptr;
    ITransform* transform = nullptr;
    IScriptEnvironment* environment = nullptr;
    IIntermediateRender* debugRender = nullptr;
    uint8_t inserted = 0;
    uint8_t passive = 0;
    tBrevoldTrackFollowCameraRecord ownRecord{UNSET_FLOAT, 0.0f, 0.0f};

    float viewMatrix[16] = {};
    float objectMatrix[16] = {};
    float projectionMatrix[16] = {};
    float lastFov = 0.0f;
    float lastAspect = 0.0f;

    float (*curve)[6] = nullptr;      // speed, fov in degrees, mb, disp, yPos, idleMovement
    float (*nitroCurve)[5] = nullptr; // nitro, fov, mb, disp, yPos
    uint8_t nCurvePoint = 0;
    uint8_t nNitroCurvePoint = 0;

    float nitroFovFactor = 1.0f;
    float nitroMbFactor = 1.0f;
    float nitroDispFactor = 1.0f;
    float nitroYPosFactor = 1.0f;
    float nitroFade = 1.0f;

    Vector3 displacement{0.0f, 0.0f, 0.0f};
    Vector3 offset{0.0f, 0.0f, 0.0f};
    Vector3 view{0.0f, 0.0f, 0.0f};
    float turn = 0.0f;
    float lag = 1.0f;

    float reverseBlend = 1.0f;
    float reverseSide = 0.0f;
    float reverseSideAmplitude = 1.0f;
    float reverseHeightAmplitude = 1.0f;
    float forwardToReverseTime = 1.0f;
    float reverseToForwardTime = 1.0f;
    float forwardToReverseLag = 1.0f;
    float reverseToForwardLag = 1.0f;
    float reverseTime = 1.0f;

    float shakeFactorX = 0.0f;
    float shakeFactorY = 0.0f;
    float shakeTimer = 0.0f;
    float shakeFadeTime = 1.0f;
    float collisionShakeX = 0.0f;
    float collisionShakeY = 0.0f;
    float frontalShakeX = 0.0f;
    float frontalShakeY = 0.0f;
    uint8_t frontalShakeActive = 0;
    float frontalShakeAmplitude = 0.0f;
    float shakeBlockTimer = 0.0f;

    float blendStartMatrix[16] = {};
    float blendOwnMatrix[16] = {};
    Vector3 blendStartCarPosition{0.0f, 0.0f, 0.0f};
    float blendDuration = 0.0f;
    float blendElapsed = 0.0f;

    float idleMovementX = 0.0f;
    float idleMovementY = 0.0f;
    float idleMovementSpeed = 0.0f;
    Vector3 idleCurrent{0.0f, 0.0f, 0.0f};
    Vector3 idleTarget{0.0f, 0.0f, 0.0f};
    Vector3 idleStart{0.0f, 0.0f, 0.0f};
    uint8_t idleDirection = 255;

    uint8_t nHistory = 0;
    Vector3 pivotHistory[2];
    Vector3 offsetHistory[2];
    Vector3 lastCarPosition{0.0f, 0.0f, 0.0f};
    float lastSpeed = 0.0f;
};
