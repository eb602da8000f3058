#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/base/iresource.h"
#include "platform/math/vectormath.h"

class ICamera;
class ITexture;
class IWindowComponent;
class IRenderComponent;
class cObjectPicker;

// What a visibility pass hands a target for each object it looked at: only
// these two fields are read.
struct tRenderVisibilityRecord {
    IRenderComponent* renderComponent = nullptr;
    uint8_t visible = 0; // non-zero: listed (drawn) in the target
};

// Kinds of target the renderer makes; the kind picks the class, the surfaces
// and the LOD level each component draws with. Levels, games and saved
// settings name kinds by these numbers, so each keeps its value.
#define KORVANE_RENDER_TARGET_KINDS(X) \
    X(RENDER_TARGET_2D, 0)            /* a 2D view's target */ \
    X(RENDER_TARGET_3D, 1)            /* a 3D view's target */ \
    X(RENDER_TARGET_DEPTH, 2)         /* float depth, drawn with the "_depth" shaders */ \
    X(RENDER_TARGET_DEPTH_STENCIL, 3) /* two-channel depth, the "_depth_stencil" shaders */ \
    X(RENDER_TARGET_SHADOW_MAP, 4)    /* a cascaded shadow split, no culling */ \
    X(RENDER_TARGET_SHADOW_DEPTH, 5)  /* a cascaded shadow split into a depth texture */ \
    X(RENDER_TARGET_GLOW, 6)          /* the "GLOW" material level */ \
    X(RENDER_TARGET_CUBE, 7)          /* a cube map of six face targets */ \
    X(RENDER_TARGET_CUBE_FACE, 8)     /* one face of a cube map */ \
    X(RENDER_TARGET_COLOR, 9)         /* a plain colour target */ \
    X(RENDER_TARGET_FLOAT_COLOR, 10)  /* four float channels, material level -4 */ \
    X(RENDER_TARGET_MOTION_BLUR, 11)  /* per-object motion blur, material level -6 */ \
    X(RENDER_TARGET_MULTI, 12)        /* its sub targets are the device's colour targets */ \
    X(RENDER_TARGET_GRAY_BUFFER, 13)  /* the white target's gray buffer */ \
    X(RENDER_TARGET_WHITE, 14)        /* the white target */ \
    X(RENDER_TARGET_FADE, 15)         /* the fade pass inside a multi target */ \
    X(RENDER_TARGET_MAX_TYPE, 16)     /* draws nothing */

enum : int32_t {
#define KORVANE_RENDER_TARGET_KIND_ENUMERATOR(name, value) name = value,
    KORVANE_RENDER_TARGET_KINDS(KORVANE_RENDER_TARGET_KIND_ENUMERATOR)
#undef KORVANE_RENDER_TARGET_KIND_ENUMERATOR
};

// The unit that draws: a dependency node holding a draw list, a camera and the
// device surfaces the renderer made for it. Other code calls its operations by
// position, so the declaration order is part of the contract. The IResource
// part is the target's device-resource face (render data and state flags).
class IRenderTarget : public IDependencyNode, public IResource {
public:
    enum : int32_t { SORT_BY_DISTANCE = 0, SORT_BY_Z = 1 };

    IRenderTarget() { classId = ClassID::RENDER_TARGET; }

    virtual void addRenderComponent(IRenderComponent* component) = 0; // 15
    virtual void removeRenderComponent(IRenderComponent* component) = 0;
    virtual void setRenderComponentVisible(IRenderComponent* component, bool visible, float distance) = 0;
    virtual void reservedHook(uint32_t a, uint32_t b, uint32_t c) { (void)a, (void)b, (void)c; }
    virtual void setRenderComponentsVisible(const tRenderVisibilityRecord* records, uint32_t count) = 0;
    virtual void addObject(IWindowComponent* component) = 0; // 20
    virtual void removeObject(IWindowComponent* component) = 0;
    virtual void setCamera(ICamera* camera) = 0;
    virtual ITexture* getColorTexture() = 0;
    virtual ITexture* getDepthTexture() = 0;
    virtual ITexture* getExtraTexture() = 0; // 25
    virtual void setType(int32_t type) = 0;
    virtual int32_t getType() = 0;
    virtual void setSortMode(int32_t mode) = 0;
    virtual void setX(int32_t x) = 0;
    virtual void setY(int32_t y) = 0; // 30
    virtual int32_t getX() = 0;
    virtual int32_t getY() = 0;
    virtual void setWidth(uint16_t width) = 0;
    virtual void setHeight(uint16_t height) = 0;
    virtual uint16_t getWidth() = 0; // 35
    virtual uint16_t getHeight() = 0;
    virtual uint8_t getId() = 0;
    virtual void setId(uint8_t id) = 0;
    virtual void setUserValue(uint32_t value) = 0;
    virtual void addSubRenderTarget(IRenderTarget* sub) = 0; // 40
    virtual uint8_t getNumSubRenderTargets() = 0;
    virtual IRenderTarget* getSubRenderTarget(uint8_t index) = 0;
    virtual void setFramePhaseStopped(bool stopped) = 0;
    virtual cObjectPicker* getObjectPicker() = 0;
    virtual void screenToWorld(Vector4* point) = 0; // 45
    virtual void worldToScreen(Vector4* point) = 0;
    virtual void setInputTexture(ITexture* texture) = 0;
    virtual void setShadowSplitRenderTarget0(IRenderTarget* target) = 0;
    virtual void setShadowSplitRenderTarget1(IRenderTarget* target) = 0;
    virtual void setShadowSplitRenderTarget2(IRenderTarget* target) = 0; // 50
};
