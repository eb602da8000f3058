#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

class IInputComponent;
class IObject;
class IScriptEnvironment;
class ITimer;
class ITransform;

// A field of view or projection argument with this value means "none of its
// own": the caller's value, or the stored one, is used instead.
constexpr float UNSET_FLOAT = 3.4028235e38f;

// A dependency node that owns a placement (its transform) and a projection.
// Render targets ask for both matrices once per pass. Matrices are 16 floats
// in row-vector order (p' = p * M, translation in the fourth row); the
// projection is left-handed with depth 0..1. Other code calls these operations
// by position, so the declaration order is part of the contract.
class ICamera : public IDependencyNode {
public:
    ICamera() { classId = ClassID::CAMERA; }

    void print() override {}

    virtual IInputComponent* getInputComponent() = 0; // 15
    virtual ITransform* getTransform() = 0;
    // The camera's world matrix (camera space to world space); the renderer
    // derives the view transform from it. Valid while the camera lives.
    virtual const float* getViewMatrix() = 0;
    // Rebuilds the projection from the arguments and returns it; when all four
    // are UNSET_FLOAT the stored matrix is returned unchanged.
    virtual const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) = 0;
    virtual void setTimer(ITimer* timer) = 0;
    virtual void setFov(float radians) = 0; // 20
    virtual float getFov() = 0;
    virtual float getAspectRatio() = 0;
};

// The follow-camera order: the engine's simple follow camera and the games'
// own follow cameras (same class ID, the game's factory) share it.
class ICameraFollow : public ICamera {
public:
    virtual void setObject(IObject* target) = 0; // 23
    virtual void setDisplacement(const Vector4* displacement) = 0;
    virtual void setReverseDisplacement(const Vector4* displacement) = 0; // 25
    virtual void setViewOffset(const Vector4* offset) = 0;
    virtual void setTurn(float turn) = 0;
    virtual void setLag(float lag, float yLag) = 0;
    virtual void setCurvePoint(uint8_t index, float speed, float fov, float motionBlur, float displacement,
                               float yPosition, float idleMovement) = 0;
    virtual void setNitroCurvePoint(uint8_t index, float nitro, float fov, float motionBlur, float displacement,
                                    float yPosition) = 0; // 30
    virtual void setReverseSideAmplitude(float amplitude) = 0;
    virtual void setReverseHeightAmplitude(float amplitude) = 0;
    virtual void setForwardToReverseTime(float seconds) = 0;
    virtual void setReverseToForwardTime(float seconds) = 0;
    virtual void setForwardToReverseLag(float lag) = 0; // 35
    virtual void setReverseToForwardLag(float lag) = 0;
    virtual void setNitroFade(float fade) = 0;
    virtual void setReverseTime(float seconds) = 0;
    virtual void setShakeFactor(float x, float y) = 0;
    virtual void setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY) = 0; // 40
    virtual void setIdleMovement(float x, float y, float speed) = 0;
};

// A camera placed by a position and three angles in degrees (the level
// file's "fixed" cameras).
class ICameraFixed : public ICamera {
public:
    virtual void setPosition(const Vector4* position) = 0; // 23
    virtual void setDirection(const Vector4* direction) = 0;
    virtual void setRotationAngles(const Vector3* degrees) = 0; // 25
    virtual void getRotationAngles(Vector4* out) = 0;
};

// A camera at a fixed position that keeps looking at a target object.
class ICameraTV : public ICamera {
public:
    // Registers the target's world matrix with the target's transform.
    virtual void setTarget(IObject* target) = 0; // 23
    virtual void setPosition(const Vector4* position) = 0;
    virtual void getPosition(Vector4* out) = 0; // 25
};

// A camera mounted on a moving object (a car): displacement and view
// direction in the target's frame, speed/nitro field of view, shake and a
// small spring.
class ICameraAttached : public ICamera {
public:
    virtual void setDisplacement(const Vector3* displacement) = 0; // 23
    virtual void setViewDirection(const Vector3* direction) = 0;
    virtual void setSpeedCurvePoint(uint8_t index, float speed, float fovDegrees, float motionBlur) = 0; // 25
    virtual void setNitroCurvePoint(uint8_t index, float nitro, float fovFactor, float motionBlur) = 0;
    virtual void setTarget(IObject* target) = 0;
    virtual void setDisabled(bool disabled) = 0;
    virtual void setNitro(float level, float smoothing) = 0;
    virtual void setShakeFactor(float x, float y) = 0; // 30
    virtual void setCollisionShake(float fadeTime, float x, float y, float frontalX, float frontalY) = 0;
    virtual void setSpringScale(float scale) = 0;
    virtual void triggerCollisionShake() = 0;
    virtual void suppressShake(float seconds) = 0;
    virtual void setReverse(bool reverse) = 0; // 35
    virtual IScriptEnvironment* getEnvironment() = 0;
    // Rotation rows in row-vector order, as a Matrix3's columns.
    virtual void updateSpring(const Vector4* position, const Matrix3* rotation) = 0;
};

// The fly-through camera steered by keys, mouse and pad.
class ICameraFree : public ICamera {
public:
    virtual void setPosition(const Vector4* position) = 0; // 23
    // Rotation rows in row-vector order, as a Matrix3's columns; the steering
    // angles are left as they are.
    virtual void setRotation(const Matrix3* rotation) = 0;
    // While false its input component ignores every key, mouse and pad event.
    virtual void setInputEnabled(bool enabled) = 0; // 25
    // The movement step of one key event.
    virtual void setSpeed(float speed) = 0;
};

// The camera of a 3D menu scene: it glides to fixed cameras (one at a time or
// along a spline through a short queue) and drifts around the target at rest.
class ICameraMenu : public ICamera {
public:
    virtual void setNextCamera(ICamera* fixedCamera) = 0; // 23
    virtual void addCameraToQueue(ICamera* fixedCamera) = 0;
    virtual void finishBlend() = 0; // 25
    virtual bool isBlendFinished() = 0;
    virtual void setIdleMovement(float x, float y, float speed) = 0;
};
