#pragma once
#include <cstdint>

#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/nodestate.h"

// The record every component starts with: no lights. It is shared, so a
// component never frees it. Made by the base services' start-up.
cNearData* getDefaultNearData();
void createDefaultNearData();
void destroyDefaultNearData();
// Frees a record made by the caller (both arrays, then the record itself).
void freeNearData(cNearData* nearData);

// Box data in the form the frustum tests read: eight corners (bit 0 of the
// index +x, bit 1 +y, bit 2 +z), six outward face normals (-z, +z, +y, -y,
// +x, -x) and their plane distances.
struct alignas(16) tBoxPlanes {
    Vector4 corners[8];
    Vector4 normals[6];
    float distances[6] = {};
};
// Fills normals and distances from the corners.
void computeBoxFaces(tBoxPlanes* box);

// Makes a scene object known to the space partition manager. It derives from
// the owner's world matrix and local box the axis-aligned world box the
// quadtree files and the oriented box the exact frustum tests use. Allocated
// 16-byte aligned: its matrices and vectors are moved as aligned columns.
class alignas(16) cSpacePartitionComponent : public tNodeState<ISpacePartitionComponent> {
public:
    cSpacePartitionComponent();
    ~cSpacePartitionComponent() override;
    cSpacePartitionComponent(const cSpacePartitionComponent&) = delete;
    cSpacePartitionComponent& operator=(const cSpacePartitionComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override;
    void setNearData(cNearData* nearData) override { this->nearData = nearData; }
    cNearData* getNearData() override;
    void setNumLights(uint8_t n) override;
    void setNumPointLights(uint8_t n) override;
    const float* getObjectTranform() override;
    void getLocalBox(Vector4* outMin, Vector4* outMax) override;
    void getBounds(Vector4* outHalfExtents, Vector4* outCentre) override;
    void getShadowBounds(Vector4* outHalfExtents, Vector4* outCentre) override;
    void setLocalBox(const Vector4& min, const Vector4& max) override;
    void setShadowBox(const Vector4& min, const Vector4& max) override;
    IRenderComponent* getRenderComponent() override;

    // What the managers read directly.
    uint8_t lastRejectingPlane = 255;
    // Current after a getBounds.
    const tBoxPlanes& getBox() const { return box; }
    const tBoxPlanes& getShadowBox() const { return shadowBox; }
    const Matrix4& getAlignedWorldMatrix() const { return alignedWorldMatrix; }
    bool isInserted() const { return inserted != 0; }

private:
    bool boundsOutdated() const;
    void computeBounds();

    float worldMatrix[16];
    IObject* owner = nullptr;
    cNearData* nearData;
    uint8_t inserted = 0;
    Matrix4 alignedWorldMatrix;
    Matrix4 boundsMatrix = Matrix4::identity();
    Vector4 localMin, localMax;
    Vector4 worldHalfExtents, worldCentre;
    Vector4 shadowMin, shadowMax;
    Vector4 shadowHalfExtents, shadowCentre;
    tBoxPlanes box;
    tBoxPlanes shadowBox;
};

cBase* createSpacePartitionComponent();
