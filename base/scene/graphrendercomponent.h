#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/igraph.h"
#include "implementation/base/nodestate.h"
#include "platform/math/vectormath.h"

class cShapeGeometry;
class ILodData;
class IObject;
class IRenderComponent;

// Draws a graph's closed chain as a flat filled shape: an owned object whose
// render component shows a shape geometry rebuilt whenever the chain's
// positions, its count or the per-point values change.
class alignas(16) cGraphRenderComponent : public tNodeState<IGraphShapeComponent> {
public:
    cGraphRenderComponent();
    ~cGraphRenderComponent() override;
    cGraphRenderComponent(const cGraphRenderComponent&) = delete;
    cGraphRenderComponent& operator=(const cGraphRenderComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    void setGraph(IGraph* graph) override;
    void setMaterial(const char* name) override;
    const char* getMaterialName() override { return materialName; }
    void setDepth(float value) override;
    float getDepth() override { return depth; }
    // A triangular bump: `amount` at the place, falling off over `spread` places on both sides.
    void setVertexWeight(uint32_t place, float amount, uint32_t spread) override;
    float getVertexWeight(uint32_t place) override;
    IObject* getObject() override { return object; }

    cShapeGeometry* getShapeGeometry() const { return shape; }
    uint32_t getRebuildCount() const { return nRebuild; }

private:
    void rebuild();

    IObject* object = nullptr;
    cShapeGeometry* shape = nullptr;
    uint32_t nPoints = 0;
    Vector4* points = nullptr;
    uint32_t nPreviousPoints = 0;
    std::vector<Vector4> previousPoints;
    std::vector<float> values;
    char* materialName = nullptr;
    float depth = 0.0f;
    bool changed = true;
    uint32_t nRebuild = 0;
};

cBase* createGraphShapeComponent();
