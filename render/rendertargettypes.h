#pragma once
#include <cstdint>

#include "render/rendertarget.h"

// One split of a cascaded shadow map: draws the shadow casters into a depth
// map from one split camera of the sun camera and publishes that split's
// shadow matrix, which the main target hands to the renderer.
class cRenderTargetCascadedShadowMap_v2 : public cRenderTarget {
public:
    static constexpr uint8_t MAX_NUM_VIEW_FRUSTUM_SPLIT = 4;

    cRenderTargetCascadedShadowMap_v2();

    bool resolve() override;
    void addRenderComponent(IRenderComponent* component) override;
    void removeRenderComponent(IRenderComponent* component) override;
    void setCamera(ICamera* newCamera) override;
    void addSubRenderTarget(IRenderTarget* sub) override;
    const Matrix4* getShadowMatrix() override { return &shadowMatrix; }

    uint8_t getSplitIndex() const { return splitIndex; }
    cRenderTargetCascadedShadowMap_v2* getCascadedParent() const { return cascadedParent; }

private:
    cRenderTargetCascadedShadowMap_v2* cascadedParent = nullptr;
    uint8_t splitIndex = 0;
    // The split was cleared on a pass that drew nothing into it.
    uint8_t clearedEmpty = 0;
    Matrix4 shadowMatrix = Matrix4::identity();
};

// A cube map: six face targets (type 8), one per face, each drawn by its own
// face camera; the cube itself holds and draws nothing.
class cRenderTargetCube : public cRenderTarget {
public:
    bool resolve() override;
    void addRenderComponent(IRenderComponent* component) override;
    void removeRenderComponent(IRenderComponent* component) override;
    // Whether the face draws this pass: each face once when the cube is new
    // (or its surfaces were made again), then one face a pass in turn.
    bool takeFaceTurn(const IRenderTarget* face);

private:
    uint32_t turn = 0;
    uint8_t drawnFaces = 0;
};

// The gray buffer of a white target: the white target draws it cell by
// cell, so its own pass draws nothing.
class cRenderTargetGrayBuffer : public cRenderTarget {
public:
    bool resolve() override;
};

class ICameraWhite;

// The white target: for every cell of its white camera's grid it draws the
// gray buffer from the cell's gray camera, then its own components with that
// cell's shadow matrices into a colour buffer cleared to white once per pass.
class cRenderTargetWhite : public cRenderTarget {
public:
    bool resolve() override;
    void addRenderComponent(IRenderComponent* component) override;
    void removeRenderComponent(IRenderComponent* component) override;
    void setCamera(ICamera* newCamera) override;
    void addSubRenderTarget(IRenderTarget* sub) override;

    ICameraWhite* getWhiteCamera() const { return whiteCamera; }
    IRenderTarget* getGrayBuffer() const { return grayBuffer; }

private:
    ICameraWhite* whiteCamera = nullptr;
    IRenderTarget* grayBuffer = nullptr;
};

cBase* createRenderTargetCascadedShadowMap_v2();
cBase* createRenderTargetCube();
cBase* createRenderTargetGrayBuffer();
cBase* createRenderTargetWhite();
