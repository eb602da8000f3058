#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

class IGraph;
class ITransform;

// A placed node of a graph; the graph owns it and its index in the graph is its ID.
class IGraphNode {
public:
    virtual ~IGraphNode() = default;
    virtual uint32_t getNLinks() = 0;
    virtual IGraphNode** getLinks() = 0;
    virtual uint32_t getNLinkedNodes() = 0;
    virtual IGraphNode** getLinkedNodes() = 0;
    virtual void getPosition(Vector4& out) = 0; // (x, y, z, 0) in world space
    virtual void setPosition(const Vector4& position) = 0;
    // The node owns the block and frees it with std::free.
    virtual void setUserData(void* data) = 0;
    virtual void* getUserData() = 0;
};

// The component that draws a ring shape through a graph's published chain.
class IGraphShapeComponent : public IDependencyNode {
public:
    IGraphShapeComponent() { classId = ClassIDs::GRAPH_SHAPE_COMPONENT; }
    virtual void setGraph(IGraph* graph) = 0;
    virtual void setMaterial(const char* name) = 0;
    virtual const char* getMaterialName() = 0;
    virtual void setDepth(float depth) = 0;
    virtual float getDepth() = 0;
    virtual void setVertexWeight(uint32_t place, float weight, uint32_t spread) = 0;
    virtual float getVertexWeight(uint32_t place) = 0;
    virtual class IObject* getObject() = 0;
};

class IGraph : public cBase {
public:
    IGraph() { classId = ClassID::GRAPH; }
    virtual bool saveToKgf(const char* fileName) = 0;
    virtual uint32_t addNode(const Vector4& position) = 0;
    virtual void removeNode(uint32_t nodeId) = 0;
    virtual void linkNodePointers(IGraphNode* start, IGraphNode* end) = 0;
    virtual void linkNodes(uint32_t startID, uint32_t endID) = 0;
    virtual void unlinkNodePointers(IGraphNode* start, IGraphNode* end) = 0;
    virtual void unlinkNodes(uint32_t startID, uint32_t endID) = 0;
    virtual void switchNodes(uint32_t nodeId1, uint32_t nodeId2) = 0;
    virtual uint32_t getNNodes() = 0;
    virtual IGraphNode** getNodes() = 0;
    // The graph writes its chain length and its positions array (16-byte
    // aligned Vector4s) through these on every change of nodes or links.
    virtual void registerUpdatePointer(uint32_t* outCount, Vector4** outPositions) = 0;
    virtual void setShapeVertexWeight(uint32_t nodeId, float weight, uint32_t spread) = 0;
    virtual float getShapeVertexWeight(uint32_t nodeId) = 0;
    virtual IGraphShapeComponent* getShape() = 0;
    virtual void setShape(IGraphShapeComponent* shape) = 0;
};

class IGraphLoader : public cBase {
public:
    IGraphLoader() { classId = ClassID::GRAPH_LOADER; }
    // A new graph, or null when the file is missing or malformed.
    virtual IGraph* load(const char* fileName) = 0;
};
