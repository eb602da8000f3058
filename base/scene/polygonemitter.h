#pragma once
#include <cstdint>

#include "implementation/base/ipolygonemitter.h"
#include "implementation/base/nodestate.h"

class cPolygonEmitterGeometry;
class cSpriteGeometry;
class IRenderComponent;
class ITexture;
class IMaterial;

// Ribbons through a ring of 500 points: strips are opened by a START marker
// and closed by an END marker, and the geometry builds the ribbon vertices
// from the ring every pass after the control node has moved the points.
class cPolygonEmitter : public tNodeState<IPolygonEmitter> {
public:
    cPolygonEmitter();
    ~cPolygonEmitter() override;
    cPolygonEmitter(const cPolygonEmitter&) = delete;
    cPolygonEmitter& operator=(const cPolygonEmitter&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void beginStrip() override;
    int32_t addPoint(const Vector4& position, const Vector4& normal, const Vector4& color) override;
    void clearPoint(int32_t index) override;
    void setPointPosition(uint32_t index, const Vector4& position) override;
    void setPointNormal(uint32_t index, const Vector4& normal) override;
    void setPointColor(uint32_t index, const Vector4& color) override;
    void setWidth(float width) override;
    void setMaterial(IMaterial* material) override;
    IObject* getObject() override { return object; }
    void setControlScript(IDependencyNode* node) override { controlScript = node; }

    cPolygonEmitterGeometry* getGeometry() const { return geometry; }
    int32_t getCurrentIndex() const { return currentIndex; }
    uint32_t getMaxIndex() const { return maxIndex; }

private:
    bool pointInRange(uint32_t index, const char* method) const;
    uint32_t next(uint32_t index) const { return (index + 1) % maxIndex; }

    IDependencyNode* controlScript = nullptr;
    IObject* object = nullptr;
    cPolygonEmitterGeometry* geometry = nullptr;
    uint32_t maxIndex = 0;
    int32_t currentIndex = -1;
    Vector4* positions = nullptr;
    Vector4* normals = nullptr;
    Vector4* colors = nullptr;
};

// The racing games' polygon emitter: its control script writes skid-mark
// quads straight into a sprite geometry, so every ribbon operation is empty
// and it is never scheduled.
class cSkidMarkEmitter : public IPolygonEmitter {
public:
    cSkidMarkEmitter();
    ~cSkidMarkEmitter() override;
    cSkidMarkEmitter(const cSkidMarkEmitter&) = delete;
    cSkidMarkEmitter& operator=(const cSkidMarkEmitter&) = delete;

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}

    void beginStrip() override {}
    int32_t addPoint(const Vector4&, const Vector4&, const Vector4&) override { return 0; }
    void clearPoint(int32_t) override {}
    void setPointPosition(uint32_t, const Vector4&) override {}
    void setPointNormal(uint32_t, const Vector4&) override {}
    void setPointColor(uint32_t, const Vector4&) override {}
    void setWidth(float) override {}
    void setMaterial(IMaterial*) override {}
    IObject* getObject() override { return object; }
    // The node must be a script component: it goes into the object's script slot.
    void setControlScript(IDependencyNode* node) override;

    cSpriteGeometry* getGeometry() const { return geometry; }

private:
    IObject* object = nullptr;
    cSpriteGeometry* geometry = nullptr;
    ITexture* texture = nullptr;
};

cBase* createPolygonEmitter();
// The factory the racing games register for POLYGON_EMITTER.
cBase* createSkidMarkEmitter();
