/*
 * Keeps a directed graph of positioned nodes and publishes one path through it as a plain array of
 * positions. Nodes hold their links in both directions, and the graph's own calls that change
 * nodes or links end in refresh, which walks the path again and writes count and array through the
 * registered addresses. Positions then flow from a node's transform straight into its slot of that
 * array. The optional shape component reads the array, and its weights are addressed by place on
 * the path, not by node ID. The loader builds a graph from XML in a fixed order: points, edges,
 * then the shape.
 */
#include "base/scene/graph.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/replacefile.h"
#include "implementation/render/iintermediaterender.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// The last entry fills the gap, so removal does not keep the order: taking A out of {A, B, C}
// leaves {C, B}. This matters for links, because the published chain follows the first one. The
// separate count is lowered together with the vector and must stay equal to its size.
bool removeEntry(std::vector<IGraphNode*>& list, uint32_t& count, IGraphNode* entry)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i] != entry) continue;
        list[i] = list[count - 1];
        list.pop_back();
        --count;
        return true;
    }
    return false;
}

bool contains(const std::vector<IGraphNode*>& list, IGraphNode* entry)
{
    for (IGraphNode* n : list)
        if (n == entry) return true;
    return false;
}

bool isNamed(IXmlProcessor::IXmlNode* node, const char* name)
{
    const char* own = node->getName();
    return own && std::strcmp(own, name) == 0;
}

} // namespace

// ---------------------------------------------------------------- cGraphNode

cGraphNode::cGraphNode()
{
    // The transform writes its world position into the member array, so reading a position needs
    // no call to the transform. Without a transform the array is the only store.
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (transform) transform->registerUpdatePointer(position, UPDATE_WORLD_POSITION_FLOATS);
}

cGraphNode::~cGraphNode()
{
    if (transform) {
        // The transform is told to forget the array before it is released, since the array goes
        // away with the node while the transform may have other holders.
        transform->unRegisterUpdatePointer(position);
        releaseKernelObject(transform);
    }
    std::free(userData);
}

void cGraphNode::getPosition(Vector4& out)
{
    out = Vector4(position[0], position[1], position[2], 0.0f);
}

// With a transform the array is not touched here; it gets the new value through the pointer
// registered in the constructor. Writing both would let the two disagree.
void cGraphNode::setPosition(const Vector4& newPosition)
{
    if (transform) {
        transform->setPosition(newPosition);
        return;
    }
    position[0] = newPosition.x;
    position[1] = newPosition.y;
    position[2] = newPosition.z;
}

// The node takes ownership and releases the block with std::free, so it must come from malloc or
// be null. Passing the pointer already held changes nothing; a different one frees the old block
// first.
void cGraphNode::setUserData(void* data)
{
    if (data != userData) std::free(userData);
    userData = data;
}

// A link runs one way but is noted at both ends: the target in links, the source in the target's
// linkedNodes. removeNode relies on the second list to find incoming links. Linking twice adds
// nothing, and a node can't link to itself. Callers outside cGraph would have to refresh the
// chains themselves.
void cGraphNode::link(cGraphNode* node)
{
    static const char* method = "cGraphNode::link";
    if (!KCHECK(MODULE_BASE, method, node != NULL)) return;
    if (!KCHECK(MODULE_BASE, method, node != this)) return;
    if (!contains(links, node)) {
        links.push_back(node);
        ++nLinks;
    }
    if (!contains(node->linkedNodes, this)) {
        node->linkedNodes.push_back(this);
        ++node->nLinkedNodes;
    }
}

void cGraphNode::unlink(cGraphNode* node)
{
    static const char* method = "cGraphNode::unlink";
    if (!KCHECK(MODULE_BASE, method, node != NULL)) return;
    if (!KCHECK(MODULE_BASE, method, node != this)) return;
    cGraphNode* ntmp = node;
    // Both ends are cleaned even when the first removal finds nothing; a missing entry is only
    // logged.
    logCheck(removeEntry(links, nLinks, node), MODULE_BASE, method, "i != nLinks", __FILE__, __LINE__);
    logCheck(removeEntry(ntmp->linkedNodes, ntmp->nLinkedNodes, this), MODULE_BASE, method,
             "i != ntmp->nLinkedNodes", __FILE__, __LINE__);
}

// -------------------------------------------------------------------- cGraph

cGraph::cGraph()
{
    classId = ClassID::GRAPH;
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    // Without the render manager the graph still works; lineObject stays null and print returns at
    // once.
    if (!manager) return;
    intermediateRender = manager->createIntermediateRender();
    if (!intermediateRender) return;
    intermediateRender->setName("AiGraphInteremdiateRender");
    lineObject = intermediateRender->getLineObject();
    if (lineObject) lineObject->setColor(0.0f, 1.0f, 0.0f, 1.0f);
}

cGraph::~cGraph()
{
    if (intermediateRender) {
        // The manager may already be gone at shutdown; then the render went with it.
        auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
        if (manager) manager->releaseIntermediateRender(intermediateRender);
    }
    // The transforms hold addresses inside the records' position arrays, so they are unregistered
    // while both the nodes and the arrays still exist. Deleting the nodes first would leave the
    // chain entries dangling.
    for (tUpdateRecord& record : updatePointers)
        for (uint32_t i = 0; i < record.count; ++i)
            if (ITransform* t = record.chain[i]->getTransform()) t->unRegisterUpdatePointer(&record.positions[i]);
    for (uint32_t i = 0; i < nNodes; ++i) delete nodes[i];
}

void cGraph::print()
{
    if (!lineObject || nNodes == 0) return;
    for (uint32_t i = 0; i < nNodes; ++i) {
        Vector4 from;
        nodes[i]->getPosition(from);
        if (nodes[i]->getNLinks() == 0) {
            lineObject->addLine(from, Vector4(from.x, from.y + 1000.0f, from.z, 0.0f));
            continue;
        }
        for (uint32_t k = 0; k < nodes[i]->getNLinks(); ++k) {
            Vector4 to;
            nodes[i]->getLinks()[k]->getPosition(to);
            lineObject->addLine(from, to);
            Vector3 d(to.x - from.x, to.y - from.y, to.z - from.z);
            const float len = length(d);
            // Linked nodes at the same place leave d at zero instead of dividing by zero; the
            // strokes then shrink to points.
            if (len > 0.0f) d = Vector3(d.x / len, d.y / len, d.z / len);
            const Vector3 s = cross(Vector3(0.0f, 1.0f, 0.0f), d);
            for (float side : {-0.5f, 0.5f})
                lineObject->addLine(to, Vector4(to.x + 2.0f * d.x + side * s.x, to.y + 2.0f * d.y + side * s.y,
                                                to.z + 2.0f * d.z + side * s.z, 0.0f));
        }
    }
}

// Node indices serve as IDs in the file. Edges are written node by node in link order, so loading
// them in file order gives each node the same first link and thereby the same chain.
bool cGraph::saveToKgf(const char* fileName)
{
    static const char* method = "cGraph::saveToKgf";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return false;
    cXmlProcessor xml;
    xml.setVersion("1.0");
    IXmlProcessor::IXmlNode* root = xml.setRootNode("graph");
    root->setPropertyString("version", "0.1");
    if (shape) {
        IXmlProcessor::IXmlNode* shapeNode = root->addChild("shape");
        shapeNode->setPropertyFloat("depth", shape->getDepth());
        const char* material = shape->getMaterialName();
        shapeNode->setPropertyString("material", material ? material : "");
    }
    IXmlProcessor::IXmlNode* points = root->addChild("points");
    for (uint32_t i = 0; i < nNodes; ++i) {
        IXmlProcessor::IXmlNode* point = points->addChild("point");
        point->setPropertyInt("id", int32_t(i));
        Vector4 p;
        nodes[i]->getPosition(p);
        IXmlProcessor::IXmlNode* position = point->addChild("position");
        position->setPropertyFloat("x", p.x);
        position->setPropertyFloat("y", p.y);
        position->setPropertyFloat("z", p.z);
        if (shape) {
            uint32_t place = 0;
            // chainPlace reads the first update record, so the test for exactly one record has to
            // come before it. A node off the chain is saved with weight 0.
            const float weight = nUpdatePointers == 1 && chainPlace(i, place) ? shape->getVertexWeight(place) : 0.0f;
            point->addChild("weight")->setPropertyFloat("value", weight);
        }
    }
    IXmlProcessor::IXmlNode* edges = root->addChild("edges");
    for (uint32_t i = 0; i < nNodes; ++i)
        for (uint32_t k = 0; k < nodes[i]->getNLinks(); ++k) {
            IGraphNode* end = nodes[i]->getLinks()[k];
            // Links hold pointers, so the target's ID is found by searching the node list for each
            // edge.
            uint32_t endId = 0;
            while (endId < nNodes && nodes[endId] != end) ++endId;
            IXmlProcessor::IXmlNode* edge = edges->addChild("edge");
            edge->setPropertyInt("start", int32_t(i));
            edge->setPropertyInt("end", int32_t(endId));
        }

    // Written beside the old file and renamed over it, so a failed save leaves
    // the previous graph file whole.
    char* text = xml.save();
    if (!text) return false;
    const bool ok = replaceFile(platform::resolvePath(fileName), ".kgf", text, std::strlen(text));
    delete[] text;
    if (!ok) KLOG_ERR(MODULE_BASE, method, "Failed to open file for writing: %s", fileName);
    return ok;
}

// The returned ID is the node's index at this moment; removeNode and switchNodes can change it
// later. Apart from the first node, which starts the chain, a new node is not on the chain until
// it is linked.
uint32_t cGraph::addNode(const Vector4& position)
{
    cGraphNode* created = new cGraphNode();
    created->setPosition(position);
    nodes.push_back(created);
    ++nNodes;
    refresh();
    return nNodes - 1;
}

// The last node moves into the freed index: with five nodes, removing 1 gives node 4 the ID 1. IDs
// kept by callers must allow for that. Removing node 0 also gives the chain a new start.
void cGraph::removeNode(uint32_t nodeId)
{
    if (!KCHECK(MODULE_BASE, "cGraph::removeNode", nodeId < nNodes)) return;
    cGraphNode* removed = node(nodeId);
    while (removed->getNLinks() > 0) removed->unlink(static_cast<cGraphNode*>(removed->getLinks()[0]));
    while (removed->getNLinkedNodes() > 0) static_cast<cGraphNode*>(removed->getLinkedNodes()[0])->unlink(removed);
    nodes[nodeId] = nodes[nNodes - 1];
    nodes.pop_back();
    --nNodes;
    // The old chains still name the node, so it goes only after the refresh.
    refresh();
    delete removed;
}

// Both pointers are cast without a check, so they must be nodes made by a cGraph, and should
// belong to this one.
void cGraph::linkNodePointers(IGraphNode* start, IGraphNode* end)
{
    if (!KCHECK(MODULE_BASE, "cGraph::linkNodePointers", start != NULL && end != NULL)) return;
    static_cast<cGraphNode*>(start)->link(static_cast<cGraphNode*>(end));
    refresh();
}

void cGraph::linkNodes(uint32_t startID, uint32_t endID)
{
    static const char* method = "cGraph::linkNodes";
    if (!KCHECK(MODULE_BASE, method, startID < nNodes)) return;
    if (!KCHECK(MODULE_BASE, method, endID < nNodes)) return;
    node(startID)->link(node(endID));
    refresh();
}

void cGraph::unlinkNodePointers(IGraphNode* start, IGraphNode* end)
{
    if (!KCHECK(MODULE_BASE, "cGraph::unlinkNodePointers", start != NULL && end != NULL)) return;
    static_cast<cGraphNode*>(start)->unlink(static_cast<cGraphNode*>(end));
    refresh();
}

void cGraph::unlinkNodes(uint32_t startID, uint32_t endID)
{
    static const char* method = "cGraph::unlinkNodes";
    if (!KCHECK(MODULE_BASE, method, startID < nNodes)) return;
    if (!KCHECK(MODULE_BASE, method, endID < nNodes)) return;
    node(startID)->unlink(node(endID));
    refresh();
}

// Only the IDs change places; links point at nodes and stay as they are. If one of the IDs is 0,
// the chain starts from another node afterwards.
void cGraph::switchNodes(uint32_t nodeId1, uint32_t nodeId2)
{
    if (!KCHECK(MODULE_BASE, "cGraph::switchNodes", nodeId1 < nNodes && nodeId2 < nNodes)) return;
    IGraphNode* held = nodes[nodeId1];
    nodes[nodeId1] = nodes[nodeId2];
    nodes[nodeId2] = held;
    refresh();
}

// The two addresses are kept and written again at each refresh, so they must stay valid as long as
// the graph can change. They are filled before this call returns. The array belongs to the graph,
// and a refresh may move it, so read the pointer anew rather than keeping a copy.
void cGraph::registerUpdatePointer(uint32_t* outCount, Vector4** outPositions)
{
    if (!KCHECK(MODULE_BASE, "cGraph::registerUpdatePointer", outCount != NULL && outPositions != NULL)) return;
    tUpdateRecord record;
    record.outCount = outCount;
    record.outPositions = outPositions;
    // Moving a record, here or when the vector grows, hands over its position buffer without
    // moving the elements, so addresses already given to transforms remain right.
    updatePointers.push_back(std::move(record));
    ++nUpdatePointers;
    refresh();
}

void cGraph::refresh()
{
    for (tUpdateRecord& record : updatePointers)
        if (record.manual == 0) refreshRecord(record);
}

// Walks from node 0 along each node's first link and publishes the nodes met in reverse. For links
// 0 to 1, 1 to 2 and 2 to 0 the walk is 0, 1, 2 and the chain becomes 2, 1, 0. An empty graph
// publishes a count of 0.
void cGraph::refreshRecord(tUpdateRecord& record)
{
    // The old slots are unregistered first, because the resize below can free the memory the
    // transforms write to.
    for (uint32_t i = 0; i < record.count; ++i)
        if (ITransform* t = record.chain[i]->getTransform()) t->unRegisterUpdatePointer(&record.positions[i]);

    std::vector<cGraphNode*> walk;
    if (nNodes > 0) {
        cGraphNode* current = node(0);
        // The walk ends at a node without links or on coming back to node 0. The size limit stops
        // it when it runs into a loop that does not contain node 0.
        while (walk.size() < nNodes) {
            walk.push_back(current);
            if (current->getNLinks() == 0) break;
            current = static_cast<cGraphNode*>(current->getLinks()[0]);
            if (current == nodes[0]) break;
        }
    }

    const uint32_t count = uint32_t(walk.size());
    if (count > record.capacity) {
        // Capacity starts at 10 and doubles, so 25 nodes lead to 10, 20, 40. It never shrinks,
        // which keeps the array in place while the count stays within it.
        uint32_t capacity = record.capacity ? record.capacity : 10;
        while (capacity < count) capacity *= 2;
        record.capacity = capacity;
        record.positions.resize(capacity);
        record.chain.resize(capacity);
    }
    record.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        cGraphNode* n = walk[count - 1 - i];
        record.chain[i] = n;
        if (ITransform* t = n->getTransform()) {
            t->registerUpdatePointer(&record.positions[i], UPDATE_WORLD_TRANSLATION);
        } else {
            // Without a transform the slot is a copy taken now, and a later setPosition shows up
            // only at the next refresh. getPosition leaves w at 0, so it is set to 1 to make the
            // slot a point.
            n->getPosition(record.positions[i]);
            record.positions[i].w = 1.0f;
        }
    }
    *record.outCount = count;
    *record.outPositions = record.positions.data();
}

bool cGraph::shapePlace(const char* method, uint32_t nodeId, uint32_t& place)
{
    if (!KCHECK(MODULE_BASE, method, nUpdatePointers == 1)) return false;
    if (!KCHECK(MODULE_BASE, method, shape != NULL)) return false;
    if (!KCHECK(MODULE_BASE, method, nodeId < nNodes)) return false;
    return KCHECK(MODULE_BASE, method, chainPlace(nodeId, place));
}

// Expects at least one update record and a valid node ID; the callers check both. If the node is
// not found, place ends equal to the chain's count and the result is false.
bool cGraph::chainPlace(uint32_t nodeId, uint32_t& place) const
{
    const tUpdateRecord& record = updatePointers[0];
    place = 0;
    while (place < record.count && record.chain[place] != nodes[nodeId]) ++place;
    return place < record.count;
}

// Translates the node ID to its place on the chain: with the chain 2, 1, 0, node 2 has place 0. A
// spread therefore runs along the chain, not over neighbouring IDs.
void cGraph::setShapeVertexWeight(uint32_t nodeId, float weight, uint32_t spread)
{
    uint32_t place = 0;
    if (shapePlace("cGraph::setShapeVertexWeight", nodeId, place)) shape->setVertexWeight(place, weight, spread);
}

float cGraph::getShapeVertexWeight(uint32_t nodeId)
{
    uint32_t place = 0;
    return shapePlace("cGraph::getShapeVertexWeight", nodeId, place) ? shape->getVertexWeight(place) : 0.0f;
}

// -------------------------------------------------------------- cGraphLoader

IGraph* cGraphLoader::load(const char* name)
{
    static const char* method = "cGraphLoader::load";
    if (!KCHECK(MODULE_BASE, method, name != NULL)) return nullptr;
    // Borrowed for the messages in readGraph and cleared before returning, as the caller's string
    // need not outlive the call.
    fileName = name;
    cXmlProcessor xml;
    // A document that does not parse to its end is refused whole: what was
    // read before the fault may be a cut-off list of points or edges.
    IGraph* graph = xml.parseFromFile(name) ? readGraph(xml.getRootNode()) : nullptr;
    if (!graph) KLOG_WRN(MODULE_BASE, method, "Graph load failed from <%s>", name);
    fileName = nullptr;
    return graph;
}

// Returns a new graph, or null when the points or edges element is missing or an edge is out of
// range. It may be called without load; messages then carry an empty file name.
IGraph* cGraphLoader::readGraph(IXmlProcessor::IXmlNode* root)
{
    static const char* method = "cGraphLoader::readGraph";
    if (!root) return nullptr;
    IXmlProcessor::IXmlNode* points = root->getChild("points");
    IXmlProcessor::IXmlNode* edges = root->getChild("edges");
    if (!points || !edges) return nullptr;
    const char* name = fileName ? fileName : "";

    cGraph* graph = new cGraph();
    std::vector<IXmlProcessor::IXmlNode*> weights;
    for (uint32_t i = 0; i < points->getNChilds(); ++i) {
        IXmlProcessor::IXmlNode* point = points->getChild(i);
        if (!isNamed(point, "point")) continue;
        const int32_t id = point->getPropertyInt("id");
        Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
        if (IXmlProcessor::IXmlNode* p = point->getChild("position"))
            position = Vector4(p->getPropertyFloat("x"), p->getPropertyFloat("y"), p->getPropertyFloat("z"), 0.0f);
        // The position in the file decides the index, and the written ID is only compared with it.
        // A mismatch is logged and loading goes on, with edges and weights using the index.
        const uint32_t index = graph->addNode(position);
        if (int64_t(index) != int64_t(id))
            KLOG_WRN(MODULE_BASE, method, "Order of the points in the graph is inconsistent in <%s>", name);
        weights.push_back(point->getChild("weight"));
    }

    const uint32_t nPoints = graph->getNNodes();
    int32_t edgeIndex = 0;
    for (uint32_t i = 0; i < edges->getNChilds(); ++i) {
        IXmlProcessor::IXmlNode* edge = edges->getChild(i);
        if (!isNamed(edge, "edge")) continue;
        // The conversion to unsigned lets one comparison catch negative IDs too: -1 becomes
        // 4294967295, which is never below the number of points.
        const uint32_t start = uint32_t(edge->getPropertyInt("start"));
        const uint32_t end = uint32_t(edge->getPropertyInt("end"));
        if (start >= nPoints || end >= nPoints) {
            KLOG_ERR(MODULE_BASE, method, "Invalid node ID: %u in edge: %d in file <%s>", start >= nPoints ? start : end,
                     edgeIndex, name);
            delete graph;
            return nullptr;
        }
        graph->linkNodes(start, end);
        ++edgeIndex;
    }

    // The shape is optional: without its factory the graph loads without one.
    IXmlProcessor::IXmlNode* shapeNode = root->getChild("shape");
    if (shapeNode && getKernelFactory(ClassIDs::GRAPH_SHAPE_COMPONENT)) {
        auto* shape = createKernelObject<IGraphShapeComponent>(ClassIDs::GRAPH_SHAPE_COMPONENT);
        if (shape) {
            // This has to come before the weights, since it registers the update pointer through
            // which node IDs are turned into places. The edges are complete by now, so the chain
            // is final.
            shape->setGraph(graph);
            if (shapeNode->isProperty("material")) shape->setMaterial(shapeNode->getPropertyString("material"));
            shape->setDepth(shapeNode->getPropertyFloat("depth"));
            for (uint32_t i = 0; i < nPoints; ++i)
                if (weights[i]) graph->setShapeVertexWeight(i, weights[i]->getPropertyFloat("value"), 0);
        }
    }
    return graph;
}

cBase* createGraph()
{
    return new cGraph();
}

cBase* createGraphLoader()
{
    return new cGraphLoader();
}
