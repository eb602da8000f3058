#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "render/camera/camerainputcomponent.h"

class cCameraTV;

// Space toggles the TV camera between tracking and free mode; in free mode
// W/A/S/D/E/C move it (Ctrl coarse, Shift fine) and the mouse turns it.
class cCameraTVInputComponent : public cCameraInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 27;

    explicit cCameraTVInputComponent(cCameraTV* owner);

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    void handleKeyevent(uint16_t index, uint8_t state) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

private:
    cCameraTV* tvCamera;
    float lastMouseX = 0.0f;
    float lastMouseY = 0.0f;
};

// A camera at a fixed position that keeps looking at its target.
class cCameraTV : public tNodeState<ICameraTV> {
public:
    cCameraTV();
    ~cCameraTV() override;
    cCameraTV(const cCameraTV&) = delete;
    cCameraTV& operator=(const cCameraTV&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setTarget(IObject* object) override;
    void setPosition(const Vector4* position) override;
    void getPosition(Vector4* out) override;

    // Used by the input component.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float moveRight = 0.0f;
    float moveUp = 0.0f;
    float moveForward = 0.0f;
    float speed = 0.4f;
    uint8_t freeMode = 0;

private:
    ITransform* transform = nullptr;
    cCameraTVInputComponent* inputComponent = nullptr;
    float fov = UNSET_FLOAT;
    float worldMatrix[16] = {};
    float projection[16] = {};
    float targetMatrix[16] = {};
    // Kept so the registration can be taken back before the camera is freed.
    ITransform* targetTransform = nullptr;
    uint8_t inserted = 0;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
};

cBase* createCameraTV();
