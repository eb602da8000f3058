/*
 * Declares a camera that follows an object at a fixed distance. Callers set the object, then feed
 * in angle increments and an offset; the increments and the offset only change fields and reach
 * the transform on the next resolve().
 */
#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// Orbits its target at 4 units, steered by yaw and pitch increments.
class c3rdCamera : public tNodeState<ICamera> {
public:
    c3rdCamera();
    ~c3rdCamera() override;
    // A copy would share the transform, and both destructors would release it.
    c3rdCamera(const c3rdCamera&) = delete;
    c3rdCamera& operator=(const c3rdCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override { fov = radians; }
    // Returns 0 whatever setFov() stored; the stored value is used by getProjectionMatrix().
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    virtual void setObject(IObject* target); // 23
    virtual void addYaw(float radians) { yaw += radians; }
    virtual void addPitch(float radians) { pitch += radians; } // 25
    virtual void setOffset(const Vector4* offset);

private:
    ITransform* transform = nullptr;
    IObject* target = nullptr;
    float fov = UNSET_FLOAT;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float worldMatrix[16] = {};
    float projection[16] = {};
    // Holds the target's placement through the registration made by setObject(), with the position
    // in row 3. It is all zeros until then.
    alignas(16) float targetMatrix[16] = {};
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
};

cBase* create3rdCamera();
