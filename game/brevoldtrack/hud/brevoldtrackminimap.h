#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

class IObject;

// The camera of the minimap render target: it hangs above the followed car,
// higher the faster the car goes (the height curve scales the displacement).
// Of the follow-camera interface it takes the object, the displacement, the
// field of view and the curve's speed and displacement; the rest does nothing.
class cBrevoldTrackMiniMapCamera : public tNodeState<ICameraFollow> {
public:
    cBrevoldTrackMiniMapCamera();
    ~cBrevoldTrackMiniMapCamera() override;
    cBrevoldTrackMiniMapCamera(const cBrevoldTrackMiniMapCamera&) = delete;
    cBrevoldTrackMiniMapCamera& operator=(const cBrevoldTrackMiniMapCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return viewMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override { fovOverride = radians; }
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setObject(IObject* object) override;
    void setDisplacement(const Vector4* value) override;
    void setReverseDisplacement(const Vector4*) override {}
    void setViewOffset(const Vector4*) override {}
    void setTurn(float) override {}
    void setLag(float, float) override {}
    void setCurvePoint(uint8_t index, float speed, float fov, float motionBlur, float displacement, float yPosition,
                       float idleMovement) override;
    void setNitroCurvePoint(uint8_t, float, float, float, float, float) override {}
    void setReverseSideAmplitude(float) override {}
    void setReverseHeightAmplitude(float) override {}
    void setForwardToReverseTime(float) override {}
    void setReverseToForwardTime(float) override {}
    void setForwardToReverseLag(float) override {}
    void setReverseToForwardLag(float) override {}
    void setNitroFade(float) override {}
    void setReverseTime(float) override {}
    void setShakeFactor(float, float) override {}
    void setCollisionShake(float, float, float, float, float) override {}
    void setIdleMovement(float, float, float) override {}

    // While frozen the camera keeps its pose and blocks its dependents.
    void setFrozen(bool value) { frozen = value ? 1 : 0; }
    // The byte the pause node writes while the race is paused.
    uint8_t* frozenFlag() { return &frozen; }
    uint8_t getNCurvePoint() const { return nCurvePoint; }
    // The height factor at a speed in km/h.
    float heightFactor(float speed) const;

private:
    struct tCurvePoint {
        float speed;
        float height;
    };

    ITransform* transform = nullptr;
    IObject* object = nullptr;
    float viewMatrix[16] = {};
    float objectMatrix[16] = {};
    float projectionMatrix[16] = {};
    float displacement[3] = {0.0f, 1.0f, 1.0f};
    float lastCarPosition[3] = {0.0f, 0.0f, 0.0f};
    float fovOverride = UNSET_FLOAT;
    tCurvePoint* curve = nullptr;
    uint8_t nCurvePoint = 0;
    uint8_t frozen = 0;
};

// One cursor object per car that copies its car's position and heading every
// frame, so that the car shows in the minimap's view.
class cBrevoldTrackMiniMap {
public:
    cBrevoldTrackMiniMap() = default;
    ~cBrevoldTrackMiniMap() { clear(); }
    cBrevoldTrackMiniMap(const cBrevoldTrackMiniMap&) = delete;
    cBrevoldTrackMiniMap& operator=(const cBrevoldTrackMiniMap&) = delete;

    void addCursor(IObject* car, IObject* cursor);
    void step();
    void setCursorVisible(IObject* car, bool visible);
    // Unregisters from the cars' transforms: call while the cars still exist.
    void clear();

    uint8_t getNCursor() const { return nCursor; }

private:
    struct tCursor {
        float carMatrix[16];
        IObject* cursor;
        IObject* car;
    };

    uint8_t nCursor = 0;
    tCursor** cursors = nullptr;
};
