#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "render/camera/camerainputcomponent.h"

class cFreeCamera;

// Turns keys, mouse and pad into angle changes and movement amounts that the
// camera applies once per pass; Enter appends the placement to "cameras.txt"
// in the key layout the replay configuration reads.
class cFreeCameraInputComponent : public cCameraInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 46;
    static constexpr const char* DUMP_FILE_NAME = "cameras.txt";

    explicit cFreeCameraInputComponent(cFreeCamera* owner);

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    void handleKeyevent(uint16_t index, uint8_t state) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t index, float value) override;

    bool getLookFlag() const { return look != 0; }
    uint32_t getDumpCounter() const { return dumpCounter; }

private:
    void dump();

    cFreeCamera* freeCamera;
    float lastMouseX = 0.0f;
    float lastMouseY = 0.0f;
    uint32_t dumpCounter = 0;
    // Far in the past, so that the very first mouse position only re-bases.
    float lastMouseTime = -1e30f;
    uint8_t look = 1;
};

// The fly-through camera ("Simple Free Camera"): yaw, pitch and roll in
// radians plus movement along its own axes, applied once per pass.
class cFreeCamera : public tNodeState<ICameraFree> {
public:
    cFreeCamera();
    ~cFreeCamera() override;
    cFreeCamera(const cFreeCamera&) = delete;
    cFreeCamera& operator=(const cFreeCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return fov; }
    float getAspectRatio() override { return aspectRatio; }

    void setPosition(const Vector4* position) override;
    void setRotation(const Matrix3* rotation) override;
    void setInputEnabled(bool enabled) override { inputEnabled = enabled ? 1 : 0; }
    void setSpeed(float step) override { speed = step; }

    bool isInputEnabled() const { return inputEnabled != 0; }
    const Vector4& getPosition() const { return position; }

    // Written by the input component, applied and cleared by resolve.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float pendingYaw = 0.0f;
    float pendingPitch = 0.0f;
    float pendingRoll = 0.0f;
    float moveRight = 0.0f;
    float moveUp = 0.0f;
    float moveForward = 0.0f;
    float speed = 0.1f;
    float padRoll = 0.0f;
    float padSecond = 0.0f;

private:
    cFreeCameraInputComponent* inputComponent = nullptr;
    ITransform* transform = nullptr;
    float fov = UNSET_FLOAT;
    float aspectRatio = 0.0f;
    float worldMatrix[16] = {};
    float projection[16] = {};
    uint8_t inserted = 0;
    uint8_t inputEnabled = 1;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
};

cBase* createFreeCamera();
