/*
 * Declares a graph whose nodes are addressed by index from outside and by pointer from within. The
 * graph creates and deletes its nodes, and keeps for each registered reader a record with the
 * array it publishes. Counts are stored beside the vectors and must change together with them.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "base/config/xmlprocessor.h"
#include "implementation/base/igraph.h"
#include "implementation/base/itransform.h"

class IIntermediateLineObject;
class IIntermediateRender;

// A node is no engine object of its own: it lives and dies with its graph.
class cGraphNode : public IGraphNode {
public:
    cGraphNode();
    ~cGraphNode() override;
    // Copying is ruled out because the transform holds the address of this node's position, and
    // userData is freed by its one owner.
    cGraphNode(const cGraphNode&) = delete;
    cGraphNode& operator=(const cGraphNode&) = delete;

    uint32_t getNLinks() override { return nLinks; }
    // The pointer is good only until the next link or unlink, which may move the array or reorder
    // it.
    IGraphNode** getLinks() override { return links.data(); }
    uint32_t getNLinkedNodes() override { return nLinkedNodes; }
    IGraphNode** getLinkedNodes() override { return linkedNodes.data(); }
    void getPosition(Vector4& out) override;
    void setPosition(const Vector4& position) override;
    void setUserData(void* data) override;
    void* getUserData() override { return userData; }

    // Null only when no transform factory was registered.
    ITransform* getTransform() { return transform; }
    // These change both nodes but refresh no chain; cGraph does that after calling them.
    void link(cGraphNode* node);
    void unlink(cGraphNode* node);

private:
    uint32_t nLinks = 0;
    std::vector<IGraphNode*> links;
    uint32_t nLinkedNodes = 0;
    std::vector<IGraphNode*> linkedNodes;
    void* userData = nullptr;
    ITransform* transform = nullptr;
    // Written by the transform when there is one, directly by setPosition otherwise.
    float position[3] = {0.0f, 0.0f, 0.0f};
};

class cGraph : public IGraph {
public:
    cGraph();
    ~cGraph() override;
    cGraph(const cGraph&) = delete;
    cGraph& operator=(const cGraph&) = delete;

    void print() override;
    bool saveToKgf(const char* fileName) override;
    uint32_t addNode(const Vector4& position) override;
    void removeNode(uint32_t nodeId) override;
    void linkNodePointers(IGraphNode* start, IGraphNode* end) override;
    void linkNodes(uint32_t startID, uint32_t endID) override;
    void unlinkNodePointers(IGraphNode* start, IGraphNode* end) override;
    void unlinkNodes(uint32_t startID, uint32_t endID) override;
    void switchNodes(uint32_t nodeId1, uint32_t nodeId2) override;
    uint32_t getNNodes() override { return nNodes; }
    // Adding a node may move this array, and removing one reorders it.
    IGraphNode** getNodes() override { return nodes.data(); }
    void registerUpdatePointer(uint32_t* outCount, Vector4** outPositions) override;
    void setShapeVertexWeight(uint32_t nodeId, float weight, uint32_t spread) override;
    float getShapeVertexWeight(uint32_t nodeId) override;
    IGraphShapeComponent* getShape() override { return shape; }
    void setShape(IGraphShapeComponent* newShape) override { shape = newShape; }

private:
    // One registered reader: where to write count and array, and the nodes last published. The
    // first count entries of positions and chain belong together; entries beyond that are spare
    // capacity.
    struct tUpdateRecord {
        uint8_t manual = 0;
        uint32_t capacity = 0;
        uint32_t count = 0;
        std::vector<Vector4> positions; // Vector4 keeps each slot 16-byte aligned
        uint32_t* outCount = nullptr;
        Vector4** outPositions = nullptr;
        // Remembers which transform writes to which slot, so that the registrations can be undone.
        // These nodes must stay alive until the record is refreshed.
        std::vector<cGraphNode*> chain;
    };

    // Must follow any change to the nodes, their order or their links.
    void refresh();
    void refreshRecord(tUpdateRecord& record);
    // The node's place in the one published chain, or false (logged) when
    // there is no single chain, no shape, or the node is not on it.
    bool shapePlace(const char* method, uint32_t nodeId, uint32_t& place);
    bool chainPlace(uint32_t nodeId, uint32_t& place) const;
    // Does no range check; the caller has to make sure that id is below nNodes.
    cGraphNode* node(uint32_t id) { return static_cast<cGraphNode*>(nodes[id]); }

    uint32_t nNodes = 0;
    std::vector<IGraphNode*> nodes;
    IIntermediateRender* intermediateRender = nullptr;
    IIntermediateLineObject* lineObject = nullptr;
    IGraphShapeComponent* shape = nullptr;
    uint32_t nUpdatePointers = 0;
    std::vector<tUpdateRecord> updatePointers;
};

class cGraphLoader : public IGraphLoader {
public:
    void print() override {}
    IGraph* load(const char* fileName) override;
    // The XML tree is only read, and must live until the call returns.
    IGraph* readGraph(IXmlProcessor::IXmlNode* root);

private:
    const char* fileName = nullptr; // only while loading
};

cBase* createGraph();
cBase* createGraphLoader();
