#pragma once
#include <cstdint>

#include "implementation/base/irendercomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/render/drawdata.h"
#include "platform/math/vectormath.h"

class IObject;

// Everything one draw of an object needs besides the choice of geometry and
// material, which the render target makes from the LOD data by distance.
// Never scheduled to do work: the graph operations only keep its flags.
class cRenderComponent : public tNodeState<IRenderComponent> {
public:
    cRenderComponent();
    ~cRenderComponent() override;
    cRenderComponent(const cRenderComponent&) = delete;
    cRenderComponent& operator=(const cRenderComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setObject(IObject* owner) override;

    float* getWorldMatrixPointer() override { return worldMatrix.data(); }
    void setLodData(ILodData* lod) override { lodData = lod; }
    // Final: the render targets read it for every entry of every pass.
    ILodData* getLodData() final { return lodData; }
    void setLightData(cNearData* lights) override { lightData = lights; }
    void setSkinData(ISkinData* skin) override { skinData = skin; }
    void setDamageData(IDamageData* damage) override { damageData = damage; }
    void setUvData(IUvData* uv) override { uvData = uv; }
    void setHistoryComponent(cHistoryComponent* history) override { historyComponent = history; }
    IRenderComponent* createSharedCopy() override;
    float* getWorldMatrix() override { return worldMatrix.data(); }
    uint32_t getDrawKind() override { return drawKind; }
    void setHidden(bool flag) override { hidden = flag ? 1 : 0; }
    void setColor(float r, float g, float b, float a) override { colour = Vector4(r, g, b, a); }
    void setAlpha(float alpha) override { colour.w = alpha; }
    void toggleDrawKind() override { drawKind = drawKind == 2 ? 0 : 2; }
    // Drawn as debug lines of its geometry, outside the mesh path.
    void setIntermediateDrawKind() { drawKind = 1; }
    int32_t getDrawMode() override { return int32_t(drawKind); }
    void setDrawParameters(tDrawParameters* record) override { drawParameters = record; }

    // What the render targets read when they draw the component.
    const Matrix4* getWorldMatrix4() const { return &worldMatrix; }
    const Vector4& getWorldPosition() const { return worldPosition; }
    const Vector4* getColor() const { return &colour; }
    bool isHidden() const { return hidden != 0; }
    cNearData* getLightData() const { return lightData; }
    // What a draw hands the renderer as its light set: the brightness
    // record when the component has one, else its lights.
    cNearData* getDrawLightData() const { return drawParameters ? static_cast<cNearData*>(drawParameters) : lightData; }
    ISkinData* getSkinData() const { return skinData; }
    IUvData* getUvData() const { return uvData; }
    IDamageData* getDamageData() const { return damageData; }
    tDrawParameters* getDrawParameters() const { return drawParameters; }
    cHistoryComponent* getHistoryComponent() const { return historyComponent; }
    IObject* getObject() const { return object; }
    // The fields a render target's pass reads before it knows whether to
    // draw, for asking memory for them ahead of time.
    const void* passFields() const { return &lodData; }
    bool isInserted() const { return inserted != 0; }
    // The render targets' bits: those that hold the component, and those
    // that list it as visible.
    // One bit per render target, so the masks are as wide as the target
    // serials (a byte would hold only eight targets).
    uint64_t& memberMask() { return targetMasks[0]; }
    uint64_t& listedMask() { return targetMasks[1]; }
    // Set while a target's draw list holds an entry for the component; a bit
    // left by a target gone only costs the next target of its serial a look
    // along its list.
    uint64_t& filedMask() { return targetMasks[2]; }

private:
    void unregisterPosition();

    IObject* object = nullptr;
    uint32_t drawKind = 0;
    uint8_t inserted = 0;
    uint64_t targetMasks[3] = {0, 0, 0};
    void* buffer = nullptr;
    Matrix4 worldMatrix;
    ILodData* lodData = nullptr;
    IUvData* uvData = nullptr;
    cNearData* lightData = nullptr;
    ISkinData* skinData = nullptr;
    IDamageData* damageData = nullptr;
    tDrawParameters* drawParameters = nullptr;
    cHistoryComponent* historyComponent = nullptr;
    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t hidden = 0;
    // Written by the owner's transform.
    Vector4 worldPosition;
};

// The render component of a replay's objects: while the replay holds it
// locked, the game cannot hide or show it.
class cReplayRenderComponent : public cRenderComponent {
public:
    cReplayRenderComponent();
    void setHidden(bool flag) override;
    void setReplayLocked(bool locked) { replayLocked = locked ? 1 : 0; }

private:
    uint8_t replayLocked = 0;
};

cBase* createRenderComponent();
