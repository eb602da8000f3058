#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/ianimatedcamera.h"
#include "render/camera/camerainputcomponent.h"

class cAnimatedCamera;

// V restarts the path; held, it keeps the camera at the path's start.
class cAnimatedCameraInputComponent : public cCameraInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 1;

    explicit cAnimatedCameraInputComponent(cAnimatedCamera* owner);

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    void handleKeyevent(uint16_t index, uint8_t state) override;
    void handleMouseevent(uint16_t index, float value) override;
    void handleAxisevent(uint16_t, float) override {}

private:
    cAnimatedCamera* animatedCamera;
};

// Plays its curve at its own clock, advanced by the kernel timer's frame time
// every pass. The curve is made at construction and owned; a carrier's world
// matrix is kept up to date by the carrier's transform.
class cAnimatedCamera : public tNodeState<IAnimatedCamera> {
public:
    cAnimatedCamera();
    ~cAnimatedCamera() override;
    cAnimatedCamera(const cAnimatedCamera&) = delete;
    cAnimatedCamera& operator=(const cAnimatedCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return inputComponent; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer* timerNode) override { timer = timerNode; }
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return fov; }
    float getAspectRatio() override { return aspectRatio; }

    void setObject(IObject* carrier) override; // 23
    void setLoop(bool loop) override { this->loop = loop ? 1 : 0; }
    bool isFinished() override { return finished != 0; } // 25
    void rewind() override;
    cAnimCurve* getAnimCurve() override { return curve; }
    void setAnimCurve(cAnimCurve* newCurve) override { curve = newCurve; }
    void setTime(float seconds) override { time = seconds; }
    void setPaused(bool paused) override { this->paused = paused ? 1 : 0; } // 30

    float getTime() const { return time; }

private:
    cAnimCurve* curve = nullptr;
    ITransform* transform = nullptr;
    IObject* carrier = nullptr;
    ITimer* timer = nullptr;
    // The timer node linked by the last insert, so remove takes the same link away.
    IDependencyNode* linkedTimer = nullptr;
    cAnimatedCameraInputComponent* inputComponent = nullptr;
    float fov = UNSET_FLOAT;
    float aspectRatio = 0.0f;
    float time = 0.0f;
    float worldMatrix[16] = {};
    float projection[16] = {};
    float carrierMatrix[16] = {};
    uint8_t loop = 1;
    uint8_t finished = 0;
    uint8_t paused = 0;
};

cBase* createAnimatedCamera();
