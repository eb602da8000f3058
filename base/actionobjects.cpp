// The object edits of cAction: inserting, deleting and duplicating level
// instances, with their undo and redo.

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/action.h"
#include "base/scene/selectionlist.h"
#include "implementation/base/igraph.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

namespace {

// Returns a malloc'd copy that the caller owns and releases with std::free, as the record strings
// are. Null comes back for null text or a failed allocation, so a record's name or file can be
// null even where it was copied from somewhere.
char* copyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

Matrix4 placedAt(const Vector3& position)
{
    Matrix4 m = Matrix4::identity();
    m.col[3] = Vector4(position.x, position.y, position.z, 1.0f);
    return m;
}


// A node's user data points to a heap uint32_t holding the instance ID of the box that stands for
// it in the level. A null node or a node without user data gives NO_INSTANCE.
uint32_t boxIdOf(IGraphNode* node)
{
    const auto* id = node ? static_cast<const uint32_t*>(node->getUserData()) : nullptr;
    return id ? *id : cAction::NO_INSTANCE;
}

// Gives the node a newly allocated ID cell. If the allocation fails the node's user data stays as
// it was, so boxIdOf keeps answering with the earlier value.
void setBoxId(IGraphNode* node, uint32_t id)
{
    auto* data = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    if (!data) return;
    *data = id;
    node->setUserData(data);
}

// The box size sits on the diagonal of the 3x3 part, which insertObjectHelper passes to
// setRotation together with the orientation. For position (10, 20, 0) the columns are (7,0,0),
// (0,7,0), (0,0,7) and (10,20,0,1).
Matrix4 boxAt(const Vector3& position)
{
    Matrix4 m = Matrix4::identity();
    for (int a = 0; a < 3; ++a) m.col[a][a] = cAction::BOX_SCALE;
    m.col[3] = Vector4(position.x, position.y, position.z, 1.0f);
    return m;
}

} // namespace

// Copies ID, strings and matrix, but leaves the target's graphData untouched. The target's old
// strings are overwritten without being freed, so it must be a fresh, zero-filled record.
void cAction::copyRecord(const tInstance& from, tInstance* to)
{
    to->instanceId = from.instanceId;
    to->instanceName = copyText(from.instanceName);
    to->fileName = copyText(from.fileName);
    to->transform = from.transform;
}

// Needs a file name in the record; without one, or when the model cannot be loaded, it returns
// null and creates nothing. The record's matrix is applied after creation, so the same record can
// rebuild the object at the same place in a later undo or redo.
IObject* cAction::insertObjectHelper(tInstance* record, bool snap2D)
{
    static const char* method = "cAction::insertObjectHelper";
    if (!level || !record->fileName) return nullptr;
    const uint32_t objectId = level->loadObject(record->fileName);
    if (objectId == ILevel::NO_OBJECT) {
        KLOG_ERR(MODULE_BASE, method, "Cannot load the model %s", record->fileName);
        return nullptr;
    }
    IObject* object = nullptr;
    // A record that already has an ID is being restored. Creating it under that same ID keeps
    // other records, and the box IDs stored in graph nodes, pointing at the right object.
    if (record->instanceId != NO_INSTANCE) {
        object = level->createObjectInstanceWithId(objectId, record->instanceName, record->instanceId);
        KASSERT(MODULE_BASE, method, object != NULL);
    } else {
        object = level->createObjectInstance(objectId, record->instanceName, false, nullptr);
        if (object) {
            // First insertion: the ID and name the level gave are written back, so the next undo
            // can find the object and the next redo takes the branch above.
            record->instanceId = uint32_t(object->getUserValue());
            std::free(record->instanceName);
            record->instanceName = getInstanceName(object->getObjectName());
        }
    }
    if (!object) return nullptr;
    // The rounded position is stored in the record itself, so redo can pass false here and still
    // get the snapped place. std::round takes halves away from zero: 2.5 becomes 3 and -2.5
    // becomes -3. The z value is left alone.
    if (snap2D) {
        record->transform.col[3].x = std::round(record->transform.col[3].x);
        record->transform.col[3].y = std::round(record->transform.col[3].y);
    }
    if (ITransform* transform = object->getTransform()) {
        transform->setRotation(record->transform.getUpper3x3());
        transform->setPosition(record->transform.col[3]);
    }
    return object;
}

// Works for plain objects and node boxes alike, and skips records whose object is no longer in the
// level. The records themselves survive, since undo or redo rebuilds the objects from them.
void cAction::removeRecorded(tInstance* records, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        if (records[i].graphData) {
            uint32_t nodeId = 0;
            // The index is read again from the box's current name, because removing an earlier
            // record may have switched this node to another index. The fresh index is stored, and
            // undo of a deletion uses it as the place to put the node back.
            if (nodeOf(records[i], &nodeId)) {
                records[i].graphData->nodeId = nodeId;
                removeGraphNodeHelper(&records[i], false);
                continue;
            }
        }
        IObject* object = findInstance(records[i].instanceId);
        if (!object) continue;
        if (selectionList) selectionList->deselect(object);
        level->releaseInstance(object);
    }
}

// The selection before the edit is kept as IDs only, which is all undo needs to select it again.
// With no files the action ends there, with no new records and the selection unchanged. A model
// that fails to load leaves its record with NO_INSTANCE.
void cAction::insertObjects(cSelectionList* selection, ILevel* editedLevel, const char* const* modelFiles,
                            uint16_t count, const Vector3& position, bool snap2D)
{
    if (!beginEdit(KIND_INSERT, selection, editedLevel)) return;
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID);
    if (!modelFiles || count == 0) return;
    newInstances = new tInstance[count]();
    nNewInstances = count;
    for (uint16_t i = 0; i < count; ++i) {
        newInstances[i].instanceId = NO_INSTANCE;
        newInstances[i].fileName = copyText(modelFiles[i]);
        newInstances[i].transform = placedAt(position);
        insertObjectHelper(&newInstances[i], snap2D);
    }
    selection->clearSelection();
    selectRecords(newInstances, nNewInstances);
}

// Everything needed to rebuild the instances is recorded before any of them goes. Undo and redo of
// a deletion both work on originalInstances.
void cAction::deleteInstances(cSelectionList* selection, ILevel* editedLevel)
{
    if (!beginEdit(KIND_DELETE, selection, editedLevel)) return;
    saveInstanceData(&originalInstances, &nOriginalInstances,
                     SAVE_ID | SAVE_NAME | SAVE_FILE | SAVE_MATRIX | SAVE_DESCENDING);
    // Has to run before the removal: graph name, index and links are read from nodes and boxes
    // that still exist.
    recordNodeData();
    if (nOriginalInstances) {
        newInstances = new tInstance[nOriginalInstances]();
        nNewInstances = nOriginalInstances;
        for (uint16_t i = 0; i < nOriginalInstances; ++i) copyRecord(originalInstances[i], &newInstances[i]);
    }
    removeRecorded(originalInstances, nOriginalInstances);
}

// Adds graph data to those records whose box names a living node; other records keep a null
// graphData, which is how later steps tell plain objects from nodes. Neighbours are stored as box
// IDs and not as indices, because indices change when nodes are switched or removed.
void cAction::recordNodeData()
{
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        tInstance& r = originalInstances[i];
        uint32_t nodeId = 0;
        IGraph* graph = nodeOf(r, &nodeId);
        if (!graph) continue;
        char name[128];
        // nodeOf has just found this box and parsed its name with a buffer of the same size, so
        // the object exists and the name fits. The second parse is made to get the graph name.
        parseNodeName(findInstance(r.instanceId)->getObjectName(), name, sizeof(name), &nodeId);
        r.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
        if (!r.graphData) continue;
        r.graphData->graphName = copyText(name);
        r.graphData->nodeId = nodeId;
        IGraphNode* node = graph->getNodes()[nodeId];
        std::vector<uint32_t> to, from;
        for (uint32_t k = 0; k < node->getNLinks(); ++k) to.push_back(boxIdOf(node->getLinks()[k]));
        // A node lists only its outgoing links, so incoming ones are found by scanning the links
        // of every node in the graph. If A links to B, B's record gets A's box ID in
        // linkedFromIds.
        for (uint32_t n = 0; n < graph->getNNodes(); ++n)
            for (uint32_t k = 0; k < graph->getNodes()[n]->getNLinks(); ++k)
                if (graph->getNodes()[n]->getLinks()[k] == node) from.push_back(boxIdOf(graph->getNodes()[n]));
        // The count is set only after the array has been allocated and filled. On an empty list or
        // a failed allocation it stays 0 from calloc, and loops over it never touch the null
        // pointer.
        auto copyIds = [](const std::vector<uint32_t>& ids, uint32_t** out, uint32_t* n) {
            if (ids.empty()) return;
            *out = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * ids.size()));
            if (!*out) return;
            std::memcpy(*out, ids.data(), sizeof(uint32_t) * ids.size());
            *n = uint32_t(ids.size());
        };
        copyIds(to, &r.graphData->linkedToIds, &r.graphData->nLinkedTo);
        copyIds(from, &r.graphData->linkedFromIds, &r.graphData->nLinkedFrom);
    }
}

// Copies keep their layout around the selection's centre, which is moved to the target in x and y.
// Plain objects are inserted as new instances, while node boxes become nodes of a copied graph.
void cAction::duplicateInstances(cSelectionList* selection, ILevel* editedLevel, const Vector3& target)
{
    if (!beginEdit(KIND_DUPLICATE, selection, editedLevel)) return;
    Vector4 centre(0.0f, 0.0f, 0.0f, 0.0f);
    selection->getCentre(&centre);
    pivot = Vector3(centre.x, centre.y, centre.z);
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_FILE | SAVE_MATRIX);
    if (nOriginalInstances == 0) return;
    recordNodeData();
    newInstances = new tInstance[nOriginalInstances]();
    nNewInstances = nOriginalInstances;
    // Maps each source graph to the name of its copy, so that all selected nodes of one graph end
    // up together in one new graph.
    std::map<std::string, std::string> copiedGraphs;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const tInstance& source = originalInstances[i];
        tInstance& copy = newInstances[i];
        copy.instanceId = NO_INSTANCE;
        // With the centre at x = 10, a source at x = 12 and a target x of 50, the copy lands at 50
        // + (12 - 10) = 52.
        const float x = target.x + (source.transform.col[3].x - pivot.x);
        const float y = target.y + (source.transform.col[3].y - pivot.y);
        if (source.graphData) {
            // A node's copy goes to a copy of its graph under the next free name.
            std::string& name = copiedGraphs[source.graphData->graphName];
            if (name.empty()) name = findNextSimilarEmptyGraph(source.graphData->graphName, copiedGraphs);
            copy.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
            if (!copy.graphData) continue;
            copy.graphData->graphName = copyText(name.c_str());
            copy.transform = boxAt(Vector3(x, y, target.z));
            addGraphNodeHelper(&copy);
            continue;
        }
        copy.fileName = copyText(source.fileName);
        copy.transform = source.transform;
        // A plain object keeps its own z, unlike a node box, which takes the target's z.
        copy.transform.col[3] = Vector4(x, y, source.transform.col[3].z, 1.0f);
        insertObjectHelper(&copy, false);
    }
    // Links come last because both ends must already exist as nodes, and a link can lead to a copy
    // made later in the loop.
    linkCopies();
    selection->clearSelection();
    selectRecords(newInstances, nNewInstances);
}

// Undo and redo of the object edits; called from cAction::undo and cAction::redo.
bool cAction::undoObjectEdit()
{
    static const char* method = "cAction::undo";
    // The graph edits are tried first; they answer false for insert, delete and duplicate, which
    // are then handled here.
    if (undoGraphEdit()) return true;
    switch (kind) {
    case KIND_INSERT:
        if (selectionList) selectionList->clearSelection();
        removeRecorded(newInstances, nNewInstances);
        selectRecords(originalInstances, nOriginalInstances);
        return true;
    case KIND_DELETE:
        // Runs backwards so that each step reverses the latest remaining removal. Say nodes 3 and
        // 1 were removed, in that order, from nodes 0 to 4, leaving 0, 4, 2. Node 1 is appended
        // and switched with index 3, giving 0, 1, 2, 4; then node 3 is appended and switched with
        // index 4, giving 0 to 4 again.
        for (uint16_t i = nOriginalInstances; i-- > 0;) {
            tInstance& r = originalInstances[i];
            if (findInstance(r.instanceId)) continue;
            if (r.graphData) {
                // The node comes back at the graph's end and is switched into
                // the index it was removed from.
                const uint32_t place = r.graphData->nodeId;
                // The old name holds the old index. Clearing it makes addGraphNodeHelper build one
                // for the end index, and moveNodeInto then renames the box for its final place.
                // The ID is kept, so the box returns under its former ID.
                std::free(r.instanceName);
                r.instanceName = nullptr;
                addGraphNodeHelper(&r);
                moveNodeInto(&r, place);
                continue;
            }
            if (IObject* object = insertObjectHelper(&r, false))
                if (selectionList) selectionList->select(object);
        }
        // Waits until all nodes are back, since a recorded link may join two nodes that were both
        // deleted.
        relinkRecordedNodes();
        selectRecords(originalInstances, nOriginalInstances);
        return true;
    case KIND_DUPLICATE:
        KASSERT(MODULE_BASE, method, nOriginalInstances == nNewInstances);
        if (selectionList) selectionList->clearSelection();
        removeRecorded(newInstances, nNewInstances);
        selectRecords(originalInstances, nOriginalInstances);
        return true;
    default: return false;
    }
}

bool cAction::redoObjectEdit()
{
    if (redoGraphEdit()) return true;
    switch (kind) {
    case KIND_INSERT:
    case KIND_DUPLICATE:
        if (selectionList) selectionList->clearSelection();
        for (uint16_t i = 0; i < nNewInstances; ++i) {
            // An instance that is already present is left as it is. A record whose first insertion
            // failed still has NO_INSTANCE and is tried again as a new object.
            if (findInstance(newInstances[i].instanceId)) continue;
            if (newInstances[i].graphData) {
                // The name is rebuilt from the index the node gets now, while the kept ID brings
                // the box back under the same identity.
                std::free(newInstances[i].instanceName);
                newInstances[i].instanceName = nullptr;
                addGraphNodeHelper(&newInstances[i]);
            } else {
                insertObjectHelper(&newInstances[i], false);
            }
        }
        if (kind == KIND_DUPLICATE) linkCopies();
        // addGraphNodeHelper selects the box itself when there is a single new record, so the
        // selection is cleared once more before the records are selected.
        if (selectionList) selectionList->clearSelection();
        selectRecords(newInstances, nNewInstances);
        return true;
    case KIND_DELETE:
        if (selectionList) selectionList->clearSelection();
        removeRecorded(originalInstances, nOriginalInstances);
        return true;
    default: return false;
    }
}

// ---- graph nodes -------------------------------------------------------------

bool cAction::parseNodeName(const char* objectName, char* graphName, uint32_t graphNameSize, uint32_t* nodeId)
{
    // The last dot before the parenthesis separates graph and index, so graph names may contain
    // dots: "graphNode.cave.0001.0012(/editor/box)" gives graph "cave.0001" and index 12.
    static const char* prefix = "graphNode.";
    if (!objectName || std::strncmp(objectName, prefix, std::strlen(prefix)) != 0) return false;
    const char* start = objectName + std::strlen(prefix);
    const char* end = std::strchr(start, '(');
    if (!end) end = start + std::strlen(start);
    const char* separator = end;
    while (separator > start && separator[-1] != '.') --separator;
    // Rejects names with no dot after the prefix, where separator has run back to start, and names
    // with an empty graph part, where it stops one past start.
    if (separator <= start + 1) return false;
    const size_t n = size_t(separator - 1 - start);
    // A graph name that does not fit with its terminator is refused, not cut, since a shortened
    // name could match another graph.
    if (n + 1 > graphNameSize) return false;
    std::memcpy(graphName, start, n);
    graphName[n] = '\0';
    char* after = nullptr;
    // Base 10 is given so that the leading zeros do not turn the index into an octal number.
    // Without digits the result is false and nodeId is untouched, though graphName has been
    // written by then.
    const unsigned long id = std::strtoul(separator, &after, 10);
    if (after == separator) return false;
    *nodeId = uint32_t(id);
    return true;
}


// Appends a node at the graph's end and creates its box. The record needs graphData with a graph
// name and a transform; the index, and where absent the box's name and file, are filled in here.
// Callers that restore a node clear instanceName first if its index may differ.
void cAction::addGraphNodeHelper(tInstance* record)
{
    static const char* method = "cAction::addGraphNodeHelper";
    KASSERT(MODULE_BASE, method, record->graphData != NULL && record->graphData->graphName != NULL);
    if (!level || !record->graphData || !record->graphData->graphName) return;
    // The graph is made on demand, because removeGraphNodeHelper deletes a graph together with its
    // last node and undo or redo must be able to bring it back.
    IGraph* graph = level->getGraph(record->graphData->graphName);
    if (!graph) graph = level->createGraph(record->graphData->graphName);
    if (!graph) return;
    const Vector4& p = record->transform.col[3];
    record->graphData->nodeId = graph->addNode(Vector4(p.x, p.y, p.z, 0.0f));
    // Node 7 of graph "cave" is named "graphNode.cave.0007". nodeOf later reads graph and index
    // out of this name, so it has to agree with the node's real index.
    if (!record->instanceName) {
        char name[128];
        std::snprintf(name, sizeof(name), "graphNode.%s.%04u", record->graphData->graphName,
                      unsigned(record->graphData->nodeId));
        record->instanceName = copyText(name);
    }
    if (!record->fileName) record->fileName = copyText(BOX_FILE_NAME);
    KASSERT(MODULE_BASE, method, std::strcmp(record->fileName, BOX_FILE_NAME) == 0);
    IObject* box = insertObjectHelper(record, false);
    // Stores the box's ID in the node, which is the way from node to box; the way from box to node
    // goes through the name.
    if (box && record->graphData->nodeId < graph->getNNodes())
        setBoxId(graph->getNodes()[record->graphData->nodeId], uint32_t(box->getUserValue()));
    if (nNewInstances == 1 && box && selectionList) {
        selectionList->clearSelection();
        selectionList->select(box);
    }
}

// Finds the box through the ID in the node's user data, so setBoxId must come before this for a
// new node. For node 3 of "cave" the name becomes "graphNode.cave.0003(/editor/box)". Without a
// box nothing happens.
void cAction::nameBox(IGraph* graph, const char* graphName, uint32_t nodeId)
{
    IObject* box = graph && nodeId < graph->getNNodes() ? findInstance(boxIdOf(graph->getNodes()[nodeId])) : nullptr;
    if (!box) return;
    char name[160];
    std::snprintf(name, sizeof(name), "graphNode.%s.%04u(%s)", graphName, unsigned(nodeId), BOX_FILE_NAME);
    box->setObjectName(name);
}

void cAction::moveNodeInto(tInstance* record, uint32_t place)
{
    if (!level || !record->graphData || !record->graphData->graphName) return;
    const char* graphName = record->graphData->graphName;
    IGraph* graph = level->getGraph(graphName);
    const uint32_t at = record->graphData->nodeId;
    // A node already at its place needs no switch, and a place behind the node's index cannot come
    // from an append at the end.
    if (!graph || place >= at || at >= graph->getNNodes()) return;
    graph->switchNodes(place, at);
    nameBox(graph, graphName, at);
    nameBox(graph, graphName, place);
    record->graphData->nodeId = place;
    // The record takes over the box's new name, because removeGraphNodeHelper hands that name on
    // to another box when the node is removed again.
    std::free(record->instanceName);
    IObject* box = findInstance(record->instanceId);
    record->instanceName = box ? getInstanceName(box->getObjectName()) : nullptr;
}

// Releases the box and takes the node out of its graph. The record's nodeId must be current, and
// its instanceName must be the name that belongs to that index.
void cAction::removeGraphNodeHelper(tInstance* record, bool reselect)
{
    if (!level || !record->graphData || !record->graphData->graphName) return;
    const std::string graphName = record->graphData->graphName;
    IGraph* graph = level->getGraph(graphName.c_str());
    if (IObject* box = findInstance(record->instanceId)) {
        if (selectionList) selectionList->deselect(box);
        level->releaseInstance(box);
    }
    if (graph && record->graphData->nodeId < graph->getNNodes()) {
        const uint32_t last = graph->getNNodes() - 1;
        // Only the last node is ever removed, so at most one other node changes its index.
        // Removing node 1 of 4 switches 1 with 3, renames the moved node's box to the name of
        // index 1, then drops index 3.
        if (record->graphData->nodeId != last) {
            graph->switchNodes(record->graphData->nodeId, last);
            // The node now at the freed index keeps its box under that index's name.
            if (IObject* moved = findInstance(boxIdOf(graph->getNodes()[record->graphData->nodeId]))) {
                char name[160];
                std::snprintf(name, sizeof(name), "%s(%s)", record->instanceName ? record->instanceName : "",
                              BOX_FILE_NAME);
                moved->setObjectName(name);
            }
        }
        graph->removeNode(last);
        // An empty graph does not stay in the level, which also frees its name for
        // findNextSimilarEmptyGraph.
        if (graph->getNNodes() == 0) level->removeGraph(graphName.c_str());
    }
    if (reselect && selectionList) selectionList->clearSelection(), selectRecords(originalInstances, nOriginalInstances);
}

// If the level already has a graph of that name, the node is added to it. The record is set up so
// that redo can run addGraphNodeHelper on it again.
void cAction::createGraph(cSelectionList* selection, ILevel* editedLevel, const char* graphName, const Vector3& position)
{
    if (!beginEdit(KIND_CREATE_GRAPH, selection, editedLevel) || !graphName) return;
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID);
    newInstances = new tInstance[1]();
    nNewInstances = 1;
    newInstances[0].instanceId = NO_INSTANCE;
    newInstances[0].graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
    if (newInstances[0].graphData) newInstances[0].graphData->graphName = copyText(graphName);
    newInstances[0].transform = boxAt(position);
    addGraphNodeHelper(&newInstances[0]);
}

// Turns the box IDs in linkedFromIds into the indices recorded for the originals and links those
// nodes to the new one. It is shared by the edit and its redo, and needs the new node's index, so
// addGraphNodeHelper has to run first.
void cAction::linkFromRecords()
{
    if (nNewInstances == 0 || !newInstances[0].graphData || !level) return;
    IGraph* graph = level->getGraph(newInstances[0].graphData->graphName);
    if (!graph) return;
    const tGraphData& target = *newInstances[0].graphData;
    for (uint32_t i = 0; i < target.nLinkedFrom; ++i) {
        for (uint16_t o = 0; o < nOriginalInstances; ++o) {
            if (originalInstances[o].instanceId != target.linkedFromIds[i] || !originalInstances[o].graphData) continue;
            const uint32_t from = originalInstances[o].graphData->nodeId;
            if (from != target.nodeId && from < graph->getNNodes()) graph->linkNodes(from, target.nodeId);
        }
    }
}

void cAction::addGraphNode(cSelectionList* selection, ILevel* editedLevel, const char* graphName, const Vector3& position)
{
    if (!beginEdit(KIND_ADD_NODE, selection, editedLevel) || !graphName) return;
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_NAME);
    // The selected nodes of that graph link to the new node.
    std::vector<uint32_t> from;
    // One selected node from a different graph is enough to drop all links: with nodes of "cave"
    // and "hill" selected, a new node in "cave" is added unlinked. Selected objects that are not
    // nodes have no influence.
    bool oneGraph = true;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        char name[128];
        uint32_t nodeId = 0;
        IObject* object = findInstance(originalInstances[i].instanceId);
        if (!object || !parseNodeName(object->getObjectName(), name, sizeof(name), &nodeId)) continue;
        originalInstances[i].graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
        if (!originalInstances[i].graphData) continue;
        originalInstances[i].graphData->graphName = copyText(name);
        originalInstances[i].graphData->nodeId = nodeId;
        if (std::strcmp(name, graphName) != 0) oneGraph = false;
        from.push_back(originalInstances[i].instanceId);
    }
    newInstances = new tInstance[1]();
    nNewInstances = 1;
    tInstance& node = newInstances[0];
    node.instanceId = NO_INSTANCE;
    node.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
    if (!node.graphData) return;
    node.graphData->graphName = copyText(graphName);
    if (oneGraph && !from.empty()) {
        node.graphData->linkedFromIds = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * from.size()));
        if (node.graphData->linkedFromIds) {
            std::memcpy(node.graphData->linkedFromIds, from.data(), sizeof(uint32_t) * from.size());
            node.graphData->nLinkedFrom = uint32_t(from.size());
        }
    }
    node.transform = boxAt(position);
    addGraphNodeHelper(&node);
    linkFromRecords();
}

bool cAction::undoGraphEdit()
{
    if (kind == KIND_ADD_LINK) {
        // The links go while all nodes are still in the target's graph. setLinks skips pairs in
        // different graphs, so after unmergeGraphs it would no longer find them.
        setLinks(false);
        unmergeGraphs();
        return true;
    }
    if (kind == KIND_REMOVE_LINKS) {
        setLinks(true);
        return true;
    }
    if (kind != KIND_CREATE_GRAPH && kind != KIND_ADD_NODE) return false;
    KASSERT(MODULE_BASE, "cAction::undo", nNewInstances == 1);
    if (nNewInstances == 1) removeGraphNodeHelper(&newInstances[0], true);
    return true;
}

bool cAction::redoGraphEdit()
{
    if (kind == KIND_ADD_LINK) {
        // The reverse order of undo: source and target must share a graph before they can be
        // linked.
        mergeGraphs();
        setLinks(true);
        return true;
    }
    if (kind == KIND_REMOVE_LINKS) {
        setLinks(false);
        return true;
    }
    if (kind != KIND_CREATE_GRAPH && kind != KIND_ADD_NODE) return false;
    // The edit is of a graph kind, so it counts as handled even if it stopped before making a
    // record, as it does for a null graph name.
    if (nNewInstances != 1) return true;
    addGraphNodeHelper(&newInstances[0]);
    if (kind == KIND_ADD_NODE) linkFromRecords();
    return true;
}

// The last four characters are cut whatever they are, and counting starts at 0000, not at the old
// number: "cave0007" gives "cave0000" if that is free, else "cave0001" and so on. Names shorter
// than four characters are kept whole.
std::string cAction::findNextSimilarEmptyGraph(const char* graphName, const std::map<std::string, std::string>& taken)
{
    std::string base = graphName ? graphName : "";
    if (base.size() >= 4) base.resize(base.size() - 4);
    for (unsigned counter = 0; counter < 10000; ++counter) {
        char name[160];
        std::snprintf(name, sizeof(name), "%s%04u", base.c_str(), counter);
        bool used = level && level->getGraph(name);
        for (const auto& t : taken) used = used || t.second == name;
        if (!used) return name;
    }
    return base + "9999";
}

// Relies on record i of newInstances being the copy of record i of originalInstances. Following
// outgoing links alone covers each link inside the selection once, and links to unselected nodes
// are dropped: with A to B to C and only A and B selected, the copies get just A to B.
void cAction::linkCopies()
{
    for (uint16_t a = 0; a < nOriginalInstances && a < nNewInstances; ++a) {
        const tGraphData* g = originalInstances[a].graphData;
        uint32_t from = 0;
        IGraph* graph = g && newInstances[a].graphData ? nodeOf(newInstances[a], &from) : nullptr;
        if (!graph) continue;
        for (uint32_t k = 0; k < g->nLinkedTo; ++k)
            for (uint16_t b = 0; b < nOriginalInstances && b < nNewInstances; ++b) {
                if (originalInstances[b].instanceId != g->linkedToIds[k]) continue;
                uint32_t to = 0;
                if (nodeOf(newInstances[b], &to) == graph) graph->linkNodes(from, to);
            }
    }
}

// Indices may differ from the time of recording, so both ends are looked up by box ID. A neighbour
// whose box ID is not found in the graph is passed over.
void cAction::relinkRecordedNodes()
{
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const tGraphData* g = originalInstances[i].graphData;
        uint32_t self = 0;
        IGraph* graph = g ? nodeOf(originalInstances[i], &self) : nullptr;
        if (!graph) continue;
        auto indexOfBox = [&](uint32_t boxId, uint32_t* out) {
            for (uint32_t n = 0; n < graph->getNNodes(); ++n)
                if (boxIdOf(graph->getNodes()[n]) == boxId) {
                    *out = n;
                    return true;
                }
            return false;
        };
        uint32_t other = 0;
        for (uint32_t k = 0; k < g->nLinkedTo; ++k)
            if (indexOfBox(g->linkedToIds[k], &other)) graph->linkNodes(self, other);
        for (uint32_t k = 0; k < g->nLinkedFrom; ++k)
            if (indexOfBox(g->linkedFromIds[k], &other)) graph->linkNodes(other, self);
    }
}

// The box's current name is the authority on graph and index, not the record's graphData. The
// index can be written even when null is returned, so use it only with a graph.
IGraph* cAction::nodeOf(const tInstance& record, uint32_t* nodeId)
{
    IObject* box = findInstance(record.instanceId);
    char name[128];
    if (!box || !level || !parseNodeName(box->getObjectName(), name, sizeof(name), nodeId)) return nullptr;
    IGraph* graph = level->getGraph(name);
    return graph && *nodeId < graph->getNNodes() ? graph : nullptr;
}

// Like recordNodeData but with outgoing links only, which is enough for link edits since each link
// is then seen from its source.
void cAction::recordNodes()
{
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_NAME);
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        tInstance& r = originalInstances[i];
        uint32_t nodeId = 0;
        IGraph* graph = nodeOf(r, &nodeId);
        if (!graph) continue;
        char name[128];
        IObject* box = findInstance(r.instanceId);
        parseNodeName(box->getObjectName(), name, sizeof(name), &nodeId);
        r.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
        if (!r.graphData) continue;
        r.graphData->graphName = copyText(name);
        r.graphData->nodeId = nodeId;
        IGraphNode* node = graph->getNodes()[nodeId];
        r.graphData->nLinkedTo = node->getNLinks();
        if (r.graphData->nLinkedTo) {
            r.graphData->linkedToIds = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * r.graphData->nLinkedTo));
            for (uint32_t k = 0; r.graphData->linkedToIds && k < r.graphData->nLinkedTo; ++k)
                r.graphData->linkedToIds[k] = boxIdOf(node->getLinks()[k]);
        }
    }
}

// Links the selected nodes to one target node, first pulling in the whole of any other graph the
// selection touches. newInstances[0] describes the target and the entries after it the nodes to be
// moved. It returns true only if links were made.
bool cAction::addGraphLink(cSelectionList* selection, ILevel* editedLevel, const char* graphName, uint32_t nodeIndex)
{
    static const char* method = "cAction::addGraphLink";
    if (!beginEdit(KIND_ADD_LINK, selection, editedLevel) || !graphName || !level) return false;
    IGraph* graph = level->getGraph(graphName);
    if (!graph) return false;
    KASSERT(MODULE_BASE, method, nodeIndex < graph->getNNodes());
    if (nodeIndex >= graph->getNNodes()) return false;
    // Recorded before the merge, so the originals keep the graph names and links they had before
    // the edit.
    recordNodes();
    // The other graphs the selection touches are merged into the target's.
    std::vector<std::string> others;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const tGraphData* g = originalInstances[i].graphData;
        if (!g || std::strcmp(g->graphName, graphName) == 0) continue;
        bool known = false;
        for (const std::string& o : others) known = known || o == g->graphName;
        if (!known && level->getGraph(g->graphName)) others.emplace_back(g->graphName);
    }
    uint32_t nMoved = 0;
    for (const std::string& o : others) nMoved += level->getGraph(o.c_str())->getNNodes();
    // The record count is 16 bits wide and includes the target, so at most 65534 nodes can move.
    if (1u + nMoved > 0xFFFFu) return false;
    nNewInstances = uint16_t(1 + nMoved);
    newInstances = new tInstance[nNewInstances]();
    tInstance& target = newInstances[0];
    target.instanceId = boxIdOf(graph->getNodes()[nodeIndex]);
    target.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
    if (!target.graphData) return false;
    target.graphData->graphName = copyText(graphName);
    target.graphData->nodeId = nodeIndex;
    // A moved node's record keeps its own graph, index, place and links.
    uint16_t k = 1;
    for (const std::string& o : others) {
        IGraph* other = level->getGraph(o.c_str());
        // Records follow ascending index within each graph. unmergeGraphs depends on this:
        // appending them in the same order gives each node its old index back.
        for (uint32_t n = 0; n < other->getNNodes(); ++n, ++k) {
            IGraphNode* node = other->getNodes()[n];
            tInstance& m = newInstances[k];
            m.instanceId = boxIdOf(node);
            if (IObject* box = findInstance(m.instanceId)) m.instanceName = getInstanceName(box->getObjectName());
            Vector4 p;
            node->getPosition(p);
            m.transform = boxAt(Vector3(p.x, p.y, p.z));
            m.graphData = static_cast<tGraphData*>(std::calloc(1, sizeof(tGraphData)));
            if (!m.graphData) return false;
            m.graphData->graphName = copyText(o.c_str());
            m.graphData->nodeId = n;
            m.graphData->nLinkedTo = node->getNLinks();
            if (m.graphData->nLinkedTo) {
                m.graphData->linkedToIds = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * node->getNLinks()));
                // The count is reset when the allocation fails, so the copy loop and later readers
                // see no links.
                if (!m.graphData->linkedToIds) m.graphData->nLinkedTo = 0;
                for (uint32_t l = 0; l < m.graphData->nLinkedTo; ++l)
                    m.graphData->linkedToIds[l] = boxIdOf(node->getLinks()[l]);
            }
        }
    }
    // Selected nodes that do not link to the target yet.
    std::vector<uint32_t> from;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const tGraphData* g = originalInstances[i].graphData;
        if (!g) continue;
        // Only nodes in the target's own graph can be linked to it already. Those are left out, as
        // undo would otherwise cut links that existed before the edit. Nodes from other graphs are
        // always taken.
        if (std::strcmp(g->graphName, graphName) == 0) {
            if (g->nodeId == nodeIndex) continue;
            bool linked = false;
            for (uint32_t l = 0; l < g->nLinkedTo; ++l) linked = linked || g->linkedToIds[l] == target.instanceId;
            if (linked) continue;
        }
        from.push_back(originalInstances[i].instanceId);
    }
    // Up to here only records have been made; the level's graphs are still unchanged.
    if (from.empty()) return false;
    target.graphData->linkedFromIds = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * from.size()));
    if (!target.graphData->linkedFromIds) return false;
    std::memcpy(target.graphData->linkedFromIds, from.data(), sizeof(uint32_t) * from.size());
    target.graphData->nLinkedFrom = uint32_t(from.size());
    mergeGraphs();
    setLinks(true);
    return true;
}

// Moves nodes but keeps their boxes, which only get new names, so instance IDs stay valid. Nodes
// are appended behind the target graph's own, whose indices therefore stand. With 3 nodes in the
// target and 2 to move, the new indices are 3 and 4.
void cAction::mergeGraphs()
{
    if (nNewInstances <= 1 || !level || !newInstances[0].graphData) return;
    const char* targetName = newInstances[0].graphData->graphName;
    IGraph* target = level->getGraph(targetName);
    if (!target) return;
    std::vector<uint32_t> newIndex(nNewInstances, 0);
    for (uint16_t i = 1; i < nNewInstances; ++i) {
        const Vector4& p = newInstances[i].transform.col[3];
        newIndex[i] = target->addNode(Vector4(p.x, p.y, p.z, 0.0f));
        setBoxId(target->getNodes()[newIndex[i]], newInstances[i].instanceId);
        nameBox(target, targetName, newIndex[i]);
    }
    // A second pass, because a link can lead to a node added later. In the example above a link
    // from 0 to 1 in the old graph becomes one from 3 to 4.
    for (uint16_t i = 1; i < nNewInstances; ++i) {
        const tGraphData* g = newInstances[i].graphData;
        for (uint32_t l = 0; g && l < g->nLinkedTo; ++l)
            for (uint16_t j = 1; j < nNewInstances; ++j)
                if (newInstances[j].instanceId == g->linkedToIds[l]) target->linkNodes(newIndex[i], newIndex[j]);
    }
    // Old graphs go last. Several records share a graph name, and the lookup makes sure each graph
    // is removed just once.
    for (uint16_t i = 1; i < nNewInstances; ++i)
        if (newInstances[i].graphData && level->getGraph(newInstances[i].graphData->graphName))
            level->removeGraph(newInstances[i].graphData->graphName);
}

// Rebuilds the merged graphs from the records, gives the boxes their old names back and cuts the
// moved nodes off the target. It needs the moved nodes to be the last ones in the target graph
// still.
void cAction::unmergeGraphs()
{
    static const char* method = "cAction::undo";
    if (nNewInstances <= 1 || !level || !newInstances[0].graphData) return;
    IGraph* target = level->getGraph(newInstances[0].graphData->graphName);
    for (uint16_t i = 1; i < nNewInstances; ++i) {
        const tGraphData* g = newInstances[i].graphData;
        if (!g) continue;
        IGraph* own = level->getGraph(g->graphName);
        if (!own) own = level->createGraph(g->graphName);
        if (!own) continue;
        const Vector4& p = newInstances[i].transform.col[3];
        const uint32_t index = own->addNode(Vector4(p.x, p.y, p.z, 0.0f));
        // The graph starts out empty here and the records come in index order, so the append must
        // reproduce the recorded index. The links below use those recorded indices directly.
        KASSERT(MODULE_BASE, method, index == g->nodeId);
        setBoxId(own->getNodes()[index], newInstances[i].instanceId);
        nameBox(own, g->graphName, index);
    }
    // Links are restored once all nodes exist, and only between nodes of the same source graph,
    // since several graphs may have been merged at once.
    for (uint16_t i = 1; i < nNewInstances; ++i) {
        const tGraphData* g = newInstances[i].graphData;
        IGraph* own = g ? level->getGraph(g->graphName) : nullptr;
        for (uint32_t l = 0; own && l < g->nLinkedTo; ++l)
            for (uint16_t j = 1; j < nNewInstances; ++j)
                if (newInstances[j].instanceId == g->linkedToIds[l] &&
                    std::strcmp(newInstances[j].graphData->graphName, g->graphName) == 0)
                    own->linkNodes(g->nodeId, newInstances[j].graphData->nodeId);
    }
    // The moved nodes were added at the target graph's end.
    for (uint16_t i = 1; target && i < nNewInstances && target->getNNodes() > 0; ++i)
        target->removeNode(target->getNNodes() - 1);
}

// Sets or cuts the action's links, for the edit itself as well as undo and redo. Nodes are found
// through nodeOf each time, so the boxes' names must match their present graph.
void cAction::setLinks(bool linked)
{
    if (kind == KIND_ADD_LINK) {
        if (nNewInstances < 1 || !newInstances[0].graphData) return;
        uint32_t to = 0;
        IGraph* graph = nodeOf(newInstances[0], &to);
        if (!graph) return;
        const tGraphData& t = *newInstances[0].graphData;
        for (uint32_t i = 0; i < t.nLinkedFrom; ++i)
            for (uint16_t o = 0; o < nOriginalInstances; ++o) {
                if (originalInstances[o].instanceId != t.linkedFromIds[i]) continue;
                uint32_t from = 0;
                if (nodeOf(originalInstances[o], &from) != graph) continue;
                if (linked)
                    graph->linkNodes(from, to);
                else
                    graph->unlinkNodes(from, to);
            }
        return;
    }
    // Remove links: every recorded link between two recorded nodes of one graph.
    for (uint16_t a = 0; a < nOriginalInstances; ++a) {
        // Only links with both ends recorded are touched. With nodes 1 and 2 selected and links 1
        // to 2 and 1 to 5, just the first is cut or restored. The links come from the records, as
        // the graph no longer holds them when undo runs.
        const tGraphData* g = originalInstances[a].graphData;
        uint32_t from = 0;
        IGraph* graph = g ? nodeOf(originalInstances[a], &from) : nullptr;
        if (!graph) continue;
        for (uint32_t k = 0; k < g->nLinkedTo; ++k)
            for (uint16_t b = 0; b < nOriginalInstances; ++b) {
                if (b == a || originalInstances[b].instanceId != g->linkedToIds[k]) continue;
                uint32_t to = 0;
                if (nodeOf(originalInstances[b], &to) != graph) continue;
                if (linked)
                    graph->linkNodes(from, to);
                else
                    graph->unlinkNodes(from, to);
            }
    }
}

// Returns false, with the graphs unchanged, when no two selected nodes of one graph are linked.
bool cAction::removeGraphLinks(cSelectionList* selection, ILevel* editedLevel)
{
    if (!beginEdit(KIND_REMOVE_LINKS, selection, editedLevel)) return false;
    recordNodes();
    bool any = false;
    // One matching pair settles the question, so the search stops early; setLinks then goes
    // through all pairs itself.
    for (uint16_t a = 0; a < nOriginalInstances && !any; ++a) {
        const tGraphData* g = originalInstances[a].graphData;
        for (uint32_t k = 0; g && k < g->nLinkedTo; ++k)
            for (uint16_t b = 0; b < nOriginalInstances; ++b)
                if (b != a && originalInstances[b].instanceId == g->linkedToIds[k] && originalInstances[b].graphData &&
                    std::strcmp(originalInstances[b].graphData->graphName, g->graphName) == 0)
                    any = true;
    }
    if (any) setLinks(false);
    return any;
}
