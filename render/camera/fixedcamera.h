#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "render/camera/camerainputcomponent.h"

class cFixedCamera;

// Nudges the fixed camera's angles with W/A/S/D (and Q/E for the adjustment
// value), plain, with Ctrl (coarse) and with Shift (fine).
class cFixedCameraInputComponent : public cCameraInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 18;

    explicit cFixedCameraInputComponent(cFixedCamera* owner);

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    void handleKeyevent(uint16_t index, uint8_t state) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

private:
    cFixedCamera* fixedCamera;
};

// A camera placed by a position and three angles in degrees (the level
// file's "fixed" cameras). It rebuilds its placement only when marked dirty
// and keeps the horizontal field of a 4:3 film frame whatever the aspect.
class cFixedCamera : public tNodeState<ICameraFixed> {
public:
    cFixedCamera();
    ~cFixedCamera() override;
    cFixedCamera(const cFixedCamera&) = delete;
    cFixedCamera& operator=(const cFixedCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer* timerNode) override { timer = timerNode; }
    void setFov(float radians) override;
    float getFov() override { return fov; }
    float getAspectRatio() override { return aspectRatio; }

    void setPosition(const Vector4* position) override;
    void setDirection(const Vector4* direction) override;
    void setRotationAngles(const Vector3* degrees) override;
    void getRotationAngles(Vector4* out) override;

    // Used by the input component.
    float angleX = 0.0f;
    float angleY = 0.0f;
    float angleZ = 0.0f;
    float adjustment = 1.0f;

    bool isDirty() const { return dirty != 0; }
    float getFocalLength() const { return focalLength; }

private:
    void place();

    float fov = UNSET_FLOAT;
    float aspectRatio = 0.0f;
    float worldMatrix[16] = {};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ITransform* transform = nullptr;
    ITimer* timer = nullptr;
    cFixedCameraInputComponent* inputComponent = nullptr;
    float focalLength = 0.0f;
    uint8_t dirty = 1;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 direction{0.0f, 0.0f, 1.0f, 0.0f};
};

cBase* createFixedCamera();
