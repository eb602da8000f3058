/*
 * Declares a camera fixed to an object. The setters for position, direction and up vector only
 * store values, and a change reaches the transform on the next resolve(), which needs the matrix
 * registered through setTarget().
 */
#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// Rigidly mounted on its target: a local position and view direction in the
// target's frame, with a world-space up vector.
class cWheelCamera : public tNodeState<ICamera> {
public:
    cWheelCamera();
    ~cWheelCamera() override;
    // The transform is owned and the registration belongs to this object's targetMatrix, so a copy
    // would release the first twice and have no registration for its own matrix.
    cWheelCamera(const cWheelCamera&) = delete;
    cWheelCamera& operator=(const cWheelCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    // Answers true even before the first resolve(), independently of the valid flag.
    bool isValid() override { return true; }

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    virtual void setTarget(IObject* target); // 23
    virtual void setLocalPosition(const Vector3* position);
    virtual void setLocalDirection(const Vector3* direction); // 25
    virtual void setUpVector(const Vector3* up);

private:
    ITransform* transform = nullptr;
    IObject* target = nullptr;
    float fov = UNSET_FLOAT;
    float worldMatrix[16] = {};
    float projection[16] = {};
    alignas(16) float targetMatrix[16] = {};
    Vector4 localPosition{1.0f, 0.0f, 0.0f, 1.0f};
    // Only x, y and z are read by resolve(), so the 1 in w adds no translation to the direction.
    Vector4 localDirection{0.0f, 0.0f, 1.0f, 1.0f};
    Vector4 upVector{0.0f, 1.0f, 0.0f, 1.0f};
};

cBase* createWheelCamera();
