/*
 * Declares a camera whose placement depends on two things it carries from step to step: the
 * target's world matrix and its own last position. resolve() reads both, moves the transform and
 * stores the position for the next step. A target must be set through setObject() before insert()
 * or remove() can link anything.
 */
#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// Trails its target on a fixed leash (6 units behind horizontally, 2 above),
// looking horizontally. It takes the whole follow-camera interface, keeps a
// few of the settings and ignores the rest.
class cFollowCamera : public tNodeState<ICameraFollow> {
public:
    cFollowCamera();
    ~cFollowCamera() override;
    // A copy would hold the same transform pointer, and both destructors would release it.
    cFollowCamera(const cFollowCamera&) = delete;
    cFollowCamera& operator=(const cFollowCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    // The value is kept for getProjectionMatrix(); getFov() reports 0 whatever is stored here.
    void setFov(float radians) override { fov = radians; }
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setObject(IObject* target) override;
    void setDisplacement(const Vector4* displacement) override;
    void setReverseDisplacement(const Vector4*) override {}
    void setViewOffset(const Vector4*) override {}
    void setTurn(float value) override { turn = value; }
    // The second argument is dropped; getLag() gives back the first.
    void setLag(float value, float) override { lag = value; }
    void setCurvePoint(uint8_t, float, float, float, float, float, float) override;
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

    float getLag() const { return lag; }
    float getTurn() const { return turn; }
    const Vector4& getDisplacementDirection() const { return displacement; }
    // Where the leash ends; the next step starts from here.
    void setStoredPosition(const Vector4& p) { position = p; }

private:
    float fov = UNSET_FLOAT;
    float lag = 2.5f;
    float turn = 3.0f;
    float worldMatrix[16] = {};
    float projection[16] = {};
    ITransform* transform = nullptr;
    IObject* target = nullptr;
    // setObject() and the destructor must both name this array, since the target's registration is
    // tied to it.
    alignas(16) float targetMatrix[16] = {};
    alignas(16) float previousTargetMatrix[16] = {};
    // Holds the end of the leash on the target's level, not the raised point that the transform
    // gets.
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    // setDisplacement() replaces this with a vector scaled to about unit length and w 0; the
    // default is not scaled.
    Vector4 displacement{0.0f, 0.3f, -1.0f, 0.0f};
    // It must not become zero, because resolve() normalizes it when the target is straight above
    // or below.
    Vector3 lastWayBack{0.0f, 0.0f, -1.0f}; // the horizontal way from the target back to the camera
};

cBase* createFollowCamera();
