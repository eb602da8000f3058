#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// The script data record every attached camera's environment holds, named
// after the racing game's description of it.
constexpr const char* ATTACHED_CAMERA_STRUCT_NAME = "cBrevoldTrackFollowCameraNativeStruct";

// A camera mounted on a moving object (a car). It stands at a displacement in
// the target's frame, looks along a view direction in that frame, widens its
// field of view with speed and nitro, shakes with speed, nitro and collisions,
// and can lag behind the car on a small spring. Its field of view goes to
// scripts through the "fov" member of its environment's record.
class cCameraAttached : public tNodeState<ICameraAttached> {
public:
    struct tCurvePoint {
        float key;
        float fov;
        float motionBlur;
    };
    // The curves hold at most 256 points: indices are 8-bit.
    static constexpr uint16_t MAX_CURVE_POINTS = 256;

    cCameraAttached();
    ~cCameraAttached() override;
    cCameraAttached(const cCameraAttached&) = delete;
    cCameraAttached& operator=(const cCameraAttached&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    bool isValid() override { return true; }

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return usedFov; }
    float getAspectRatio() override { return usedAspect; }

    void setDisplacement(const Vector3* displacement) override;
    void setViewDirection(const Vector3* direction) override;
    void setSpeedCurvePoint(uint8_t index, float speed, float fovDegrees, float motionBlur) override;
    void setNitroCurvePoint(uint8_t index, float nitro, float fovFactor, float motionBlur) override;
    void setTarget(IObject* target) override;
    void setDisabled(bool disabled) override { this->disabled = disabled ? 1 : 0; }
    void setNitro(float level, float smoothing) override;
    void setShakeFactor(float x, float y) override;
    void setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY) override;
    void setSpringScale(float scale) override;
    void triggerCollisionShake() override;
    void suppressShake(float seconds) override { noShakeTimer = seconds; }
    void setReverse(bool reverse) override;
    IScriptEnvironment* getEnvironment() override { return environment; }
    void updateSpring(const Vector4* position, const Matrix3* rotation) override;

    // The record's "fov" member; UNSET_FLOAT when there is no record.
    float getStructFov();
    float getShakeTimer() const { return shakeTimer; }
    float getFrontalStrength() const { return frontalStrength; }
    bool isFrontalShake() const { return frontalShake != 0; }
    bool isReverse() const { return reverse != 0; }
    uint16_t getNumSpeedCurvePoints() const { return nSpeedCurve; }
    uint16_t getNumNitroCurvePoints() const { return nNitroCurve; }
    const tCurvePoint* getSpeedCurve() const { return speedCurve; }
    const Vector3& getDisplacement() const { return displacement; }
    const Vector3& getViewDirection() const { return viewDirection; }
    float getSpringScale() const { return springScale; }
    // Null without a spring; else acceleration, velocity, offset.
    const Vector4* getSpringState() const { return spring; }

    // Curve lookup: the values at x, interpolated between the neighbouring points.
    static void lookupCurve(const tCurvePoint* curve, uint16_t count, float x, float* fov, float* motionBlur);

private:
    bool setCurvePoint(tCurvePoint*& curve, uint16_t& count, uint8_t index, const tCurvePoint& point);
    void writeStructFov(float value);

    float usedFov = 0.0f;
    float usedAspect = 0.0f;
    float shakeTimer = 0.0f;
    float collisionFadeTime = 0.0f;
    float collisionShakeX = 0.0f;
    float collisionShakeY = 0.0f;
    float frontalShakeX = 0.0f;
    float frontalShakeY = 0.0f;
    float smoothedNitroFov = 1.0f;
    float smoothedNitroBlur = 1.0f;
    ITransform* transform = nullptr;
    IObject* target = nullptr;
    IInputComponent* inputComponent = nullptr;
    Vector3 displacement{0.0f, 0.0f, 0.0f};
    Vector3 viewDirection{0.0f, 1.0f, 0.0f};
    float worldMatrix[16] = {};
    float targetMatrix[16] = {};
    float projection[16] = {};
    Vector3 previousTargetPosition{0.0f, 0.0f, 0.0f};
    float previousSpeed = 0.0f;
    float nitroLevel = 0.0f;
    tCurvePoint* speedCurve = nullptr;
    tCurvePoint* nitroCurve = nullptr;
    uint16_t nSpeedCurve = 0;
    uint16_t nNitroCurve = 0;
    uint8_t disabled = 0;
    uint8_t reverse = 0;
    uint8_t frontalShake = 0;
    float frontalStrength = 0.0f;
    float noShakeTimer = 0.0f;
    float nitroSmoothing = 1.0f;
    float shakeFactorX = 0.0f;
    float shakeFactorY = 0.0f;
    IScriptEnvironment* environment = nullptr;
    float springScale = 0.0f;
    Vector3 previousSpringPosition{0.0f, 0.0f, 0.0f};
    Vector4* spring = nullptr;
};

cBase* createCameraAttached();
