/*
 * Fills in the render target interface with bodies that drop their arguments or return constants.
 * Setters and getters are not connected: after setX(50), getX() still gives 0, and data passed to
 * setRenderData does not come back from getRenderData. A test that needs a value to survive has to
 * override both halves of the pair.
 */
#pragma once
// A render target that answers every operation with nothing: tests and
// benchmarks derive from it and override only what they watch.
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/irendertarget.h"

class cNullRenderTarget : public tNodeState<IRenderTarget> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    // Reports success at once and on every call, so a caller that repeats until a node resolves is
    // not held up here.
    bool resolve() override { return true; }
    void setRenderData(void*) override {}
    void* getRenderData() override { return nullptr; }
    void setStateFlags(uint8_t) override {}
    uint8_t getStateFlags() override { return 0; }
    void setRenderDebugMessage(const char*) override {}
    void addRenderComponent(IRenderComponent*) override {}
    void removeRenderComponent(IRenderComponent*) override {}
    void setRenderComponentVisible(IRenderComponent*, bool, float) override {}
    void setRenderComponentsVisible(const tRenderVisibilityRecord*, uint32_t) override {}
    void addObject(IWindowComponent*) override {}
    void removeObject(IWindowComponent*) override {}
    void setCamera(ICamera*) override {}
    ITexture* getColorTexture() override { return nullptr; }
    ITexture* getDepthTexture() override { return nullptr; }
    ITexture* getExtraTexture() override { return nullptr; }
    void setType(int32_t) override {}
    int32_t getType() override { return 0; }
    void setSortMode(int32_t) override {}
    void setX(int32_t) override {}
    void setY(int32_t) override {}
    int32_t getX() override { return 0; }
    int32_t getY() override { return 0; }
    void setWidth(uint16_t) override {}
    void setHeight(uint16_t) override {}
    // Width and height are 1 rather than 0, so dividing by either is defined and the aspect ratio
    // comes out as 1 / 1 = 1. setWidth(640) does not change this.
    uint16_t getWidth() override { return 1; }
    uint16_t getHeight() override { return 1; }
    uint8_t getId() override { return 0; }
    void setId(uint8_t) override {}
    void setUserValue(uint32_t) override {}
    void addSubRenderTarget(IRenderTarget*) override {}
    // Agrees with the null from getSubRenderTarget: a loop bounded by this count runs no pass.
    // Override the two together.
    uint8_t getNumSubRenderTargets() override { return 0; }
    IRenderTarget* getSubRenderTarget(uint8_t) override { return nullptr; }
    void setFramePhaseStopped(bool) override {}
    cObjectPicker* getObjectPicker() override { return nullptr; }
    // The vector is converted in place by neither this nor worldToScreen; the caller gets back the
    // coordinates it passed in.
    void screenToWorld(Vector4*) override {}
    void worldToScreen(Vector4*) override {}
    void setInputTexture(ITexture*) override {}
    void setShadowSplitRenderTarget0(IRenderTarget*) override {}
    void setShadowSplitRenderTarget1(IRenderTarget*) override {}
    void setShadowSplitRenderTarget2(IRenderTarget*) override {}
};
