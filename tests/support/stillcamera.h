#pragma once
// A camera that stands still for tests: its view and projection are the
// matrices it holds (identity until a test writes them), its field of view
// and aspect ratio the values it holds, and it has no input or transform.
#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

template <typename Interface = ICamera>
class tStillCamera : public tNodeState<Interface> {
public:
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return view; }
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return fov; }
    float getAspectRatio() override { return aspect; }

    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float fov = 1.0f;
    float aspect = 1.0f;
};
