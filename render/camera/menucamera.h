#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// The camera of a 3D menu scene. It has no placement of its own choosing: it
// glides to a target fixed camera with an eased blend, or along a spline
// through a short queue of fixed cameras, and at rest drifts around the
// target by small random offsets. Its projection is its target's.
class cMenuCamera : public tNodeState<ICameraMenu> {
public:
    // The start and three cameras: as many entries as the spline has knots.
    static constexpr uint8_t MAX_QUEUE = 4;

    cMenuCamera();
    ~cMenuCamera() override;
    cMenuCamera(const cMenuCamera&) = delete;
    cMenuCamera& operator=(const cMenuCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer* timerNode) override;
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return fov; }
    float getAspectRatio() override { return aspectRatio; }

    void setNextCamera(ICamera* fixedCamera) override;
    void addCameraToQueue(ICamera* fixedCamera) override;
    void finishBlend() override;
    bool isBlendFinished() override { return elapsed >= duration; }
    void setIdleMovement(float x, float y, float speed) override;

    float getElapsed() const { return elapsed; }
    float getDuration() const { return duration; }
    uint8_t getQueueCount() const { return queueCount; }
    const Vector3& getCurrentPosition() const { return currentPosition; }
    const Vector3& getCurrentAngles() const { return currentAngles; }
    const Vector3& getIdleTarget() const { return idleTarget; }
    const Vector3& getIdleOffset() const { return idleCurrent; }
    uint8_t getLastIdleDirection() const { return lastIdleDirection; }

private:
    bool acceptTarget(ICamera* camera, const char* method);
    void restStep(float dt);
    void blendStep(float dt);
    void splineAt(float k);

    ITransform* transform = nullptr;
    IDependencyNode* timer = nullptr;
    ICamera* targetCamera = nullptr;
    float fov = UNSET_FLOAT;
    float aspectRatio = UNSET_FLOAT;
    float worldMatrix[16] = {};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector3 startPosition, startAngles, endPosition, endAngles, currentAngles, currentPosition;
    float elapsed = 0.0f;
    float duration = 0.0f;
    Vector3 queuePositions[MAX_QUEUE];
    Vector3 queueAngles[MAX_QUEUE];
    uint8_t queueCount = 0;
    uint8_t inserted = 0;
    uint8_t lastIdleDirection = 255;
    float idleX = 0.0f;
    float idleY = 0.0f;
    float idleSpeed = 0.0f;
    Vector3 idleTarget, idleCurrent, idleStart;
};

cBase* createMenuCamera();
