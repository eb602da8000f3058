#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

// The HUD camera as one half of the split screen sees it: the HUD's view
// moved to the half's middle, and its projection followed by the step from
// the whole screen to the half, so that the lens flare, which goes back
// through the inverse projection, places what a half's chase camera sees
// into that half of the HUD. It only answers matrices: it is in no graph.
class cHalfScreenHudCamera : public tNodeState<ICamera> {
public:
    // Half 0 is the upper one.
    cHalfScreenHudCamera(ICamera* hud, uint8_t half) : hud(hud), shift(half == 0 ? -1.0f : 1.0f) {}
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return hud->getTransform(); }
    // The flares gather round the view's position: the middle of the half.
    const float* getViewMatrix() override;
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return hud->getFov(); }
    float getAspectRatio() override { return hud->getAspectRatio(); }

private:
    static constexpr float UNSET = 3.4028235e38f;
    ICamera* hud;
    float shift;
    float view[16] = {};
    float projection[16] = {};
};
