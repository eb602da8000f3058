/*
 * Keeps a graph in which blockers must be valid before their dependents, and passes validity
 * changes down through it. Link requests are queued by addLink and take effect in
 * applyPendingLinks, while removals act at once. Each linked node owns one record from a fixed
 * pool, and each link is stored in both records. A record also counts its invalid blockers: the
 * count rises when a blocker turns invalid and falls when it is validated or resolved. On request,
 * nodes that only pass a signal on are cut out of the graph, and undo lists let decompress put
 * them back.
 */
#include "kernel/dependencygraph.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// One level of a depth-first walk: a record and the index of the dependent to visit next, so the
// walk can go on there after returning from a deeper level.
struct tFrame {
    tGraphNodeData* data;
    uint32_t next;
};

// Classes that do real work of their own even when they only pass a signal on.
bool keepsOwnPlace(ClassID id)
{
    // A class listed here is never bypassed by compressNode, whatever its blockers are.
    switch (id) {
    case ClassID::PERSPECTIVE:
    case ClassID::RENDER_TARGET:
    case ClassID::OBJECT_TREE_COMPONENT:
    case ClassID::HISTORY_COMPONENT:
    case ClassID::SCRIPT_COMPONENT:
    case ClassID::SOUND_INSTANCE:
    case ClassID::LOOPDEPENDENCYNODE:
    case ClassID::SOUND:
    case ClassID::HISTORY_MANAGER: return true;
    default:
        return false;
    }
}

// Blockers whose dependents rely on running right after them.
bool pinsDependents(ClassID id)
{
    // One blocker of a class listed here is enough to keep its direct dependents from being
    // bypassed.
    switch (id) {
    case ClassID::RENDER_TARGET:
    case ClassID::ANIMATED_CAMERA:
    case ClassID::CAMERA_FIXED:
    case ClassID::CAMERA_FREE:
    case ClassID::CAMERA_3RD:
    case ClassID::CAMERA_FOLLOW:
    case ClassID::CAMERA_CUBEMAP:
    case ClassID::CAMERA_SUN:
    case ClassID::CAMERA_WHEEL:
    case ClassID::PHYSICS_COMPONENT:
    case ClassID::PHYSICS_CAR_COMPONENT:
    case ClassID::PHYSICS_CHARACTER_COMPONENT:
    case ClassID::DUMMY_OBJECT:
    case ClassID::INPUT:
    case ClassID::PHYSICS:
    case ClassID::KERNEL_TIMER:
    case ClassID::TIMER:
    case ClassID::SPACE_PARTITION_MANAGER:
    case ClassID::LOOPDEPENDENCYNODE:
    case ClassID::SOUND:
    case ClassID::GAME_SERVER:
    case ClassID::TRANSMITTER:
    case ClassID::INPUT_COMPONENT: return true;
    default:
        return false;
    }
}

// Makes room for one more entry. Capacities double: the root and the render
// targets gain thousands of links one at a time while a level loads, and
// growing to the exact count would copy the whole array on every link.
bool reserveOneMore(tGraphNodeData**& array, uint16_t& capacity, uint16_t count)
{
    if (count < capacity) return true;
    // Calculated in 32 bits because doubling 32768 gives 65536, which does not fit the 16-bit
    // capacity. The result is then held to the link limit.
    const uint32_t wanted = capacity ? uint32_t(capacity) * 2 : 1;
    const uint16_t limit = cDependencyGraph::MAX_LINKS;
    const uint16_t next = wanted < limit ? uint16_t(wanted) : limit;
    auto grown = static_cast<tGraphNodeData**>(std::realloc(array, sizeof(tGraphNodeData*) * next));
    // A failed realloc leaves the old array valid and still owned by the record, so neither the
    // pointer nor the capacity may change here.
    if (!grown) return false;
    array = grown;
    capacity = next;
    return true;
}

// The last entry fills the gap, so removal does not keep the order of the list. Code that walks a
// list while removing must look at the same index again.
bool removeEntry(tGraphNodeData** array, uint16_t& count, const tGraphNodeData* item)
{
    for (uint16_t i = 0; i < count; ++i) {
        if (array[i] != item) continue;
        array[i] = array[count - 1];
        --count;
        return true;
    }
    return false;
}

bool contains(tGraphNodeData* const* array, uint16_t count, const tGraphNodeData* item)
{
    for (uint16_t i = 0; i < count; ++i)
        if (array[i] == item) return true;
    return false;
}

uint16_t countInvalidBlockers(const tGraphNodeData* data)
{
    uint16_t n = 0;
    for (uint16_t i = 0; i < data->nBlocker; ++i)
        if (!data->blockers[i]->node->isValid()) ++n;
    return n;
}

} // namespace

cDependencyGraph::cDependencyGraph()
{
    classId = ClassID::DEPENDENCY_GRAPH;
    // Zeroed memory matters: a null node marks a record as free, and null arrays with zero
    // capacity are what reserveOneMore starts from.
    preallocatedMemory = static_cast<tGraphNodeData*>(std::calloc(NUM_RECORDS, sizeof(tGraphNodeData)));
    if (!preallocatedMemory)
        KLOG_ERR(MODULE_KERNEL, "cDependencyGraph::cDependencyGraph", "no memory for %u graph node records",
                 NUM_RECORDS);
}

cDependencyGraph::~cDependencyGraph()
{
    clearUndoLists();
    // The queue and the link arrays come from realloc, so they are released with free and not with
    // delete.
    std::free(pendingLinks);
    if (!preallocatedMemory) return;
    for (uint32_t i = 0; i < NUM_RECORDS; ++i) {
        std::free(preallocatedMemory[i].dependents);
        std::free(preallocatedMemory[i].blockers);
    }
    std::free(preallocatedMemory);
}

// Only queues the request; neither node is touched until applyPendingLinks runs. A refused request
// is logged and dropped, and the caller gets no result.
void cDependencyGraph::addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t value)
{
    const char* M = "cDependencyGraph::addLink";
    if (!blocker || !dependent) {
        KLOG_ERR(MODULE_KERNEL, M, "link refused (%s)", !blocker ? "node1 != NULL" : "node2 != NULL");
        return;
    }
    if (blocker == dependent) {
        KLOG_ERR(MODULE_KERNEL, M, "link refused (node1 != node2): %s cannot block itself",
                 getClassIdName(blocker->classId));
        return;
    }
    if (nPendingLink == pendingCapacity) {
        uint32_t capacity = pendingCapacity ? pendingCapacity * 2 : 16;
        auto grown = static_cast<tPendingLink*>(std::realloc(pendingLinks, sizeof(tPendingLink) * capacity));
        if (!grown) {
            KLOG_ERR(MODULE_KERNEL, M, "link refused: no memory for %u link requests", capacity);
            return;
        }
        pendingLinks = grown;
        pendingCapacity = capacity;
    }
    pendingLinks[nPendingLink++] = {blocker, dependent, value, flag};
}

void cDependencyGraph::applyPendingLinks()
{
    // Re-read the count each time: a node may request links while it is being linked.
    for (uint32_t i = 0; i < nPendingLink; ++i) {
        // Taken as a copy because a request made during linking can make addLink move the whole
        // queue to new memory.
        tPendingLink request = pendingLinks[i];
        addLinkInternal(request.blocker, request.dependent);
    }
    // The queue must be emptied before compressing. Bypassing nodes queues replacement links,
    // which stay there for the next call and would be lost if the count were reset afterwards.
    nPendingLink = 0;
    if (compressRequested) compressInternal();
}

// Searches from firstFreeHint, below which there is no free record. This spares the search the
// occupied start of the pool.
tGraphNodeData* cDependencyGraph::getFirstEmptyGraphNodeData()
{
    if (!preallocatedMemory) return nullptr;
    for (uint32_t i = firstFreeHint; i < NUM_RECORDS; ++i) {
        if (preallocatedMemory[i].node) continue;
        // Not past i: the caller may not take this record.
        firstFreeHint = i;
        return &preallocatedMemory[i];
    }
    firstFreeHint = NUM_RECORDS;
    KLOG_ERR(MODULE_KERNEL, "cDependencyGraph::getFirstEmptyGraphNodeData", "graph node pool full (%u records)",
             NUM_RECORDS);
    return nullptr;
}

// Binds a free record to the node in both directions. Clearing it here also removes marks left by
// its previous use.
tGraphNodeData* cDependencyGraph::takeRecord(IDependencyNode* node)
{
    tGraphNodeData* data = getFirstEmptyGraphNodeData();
    if (!data) return nullptr;
    std::memset(data, 0, sizeof(*data));
    data->node = node;
    node->setGraphNodeData(data);
    return data;
}

// Expects a record that no other record links to, since the neighbours' lists are not searched.
// The record stays part of the pool, so a pointer to it can still be compared or read afterwards.
void cDependencyGraph::releaseRecord(tGraphNodeData* data)
{
    std::free(data->dependents);
    std::free(data->blockers);
    IDependencyNode* node = data->node;
    // The solvers' marks stay: a node may leave while a pass still holds its
    // record in a queue. A record is zeroed whole when it is taken again.
    data->dependents = nullptr;
    data->blockers = nullptr;
    data->nBlocker = data->nDependent = 0;
    data->blockerCapacity = data->dependentCapacity = 0;
    data->node = nullptr;
    node->setGraphNodeData(nullptr);
    uint32_t index = uint32_t(data - preallocatedMemory);
    // Lowering the hint keeps the rule that nothing below it is free.
    if (index < firstFreeHint) firstFreeHint = index;
}

// Stores the link on both sides or on neither. It also returns true when the link already exists,
// and a record taken here is given back if the link fails later.
bool cDependencyGraph::addLinkInternal(IDependencyNode* blocker, IDependencyNode* dependent)
{
    const char* M = "cDependencyGraph::addLinkInternal";
    if (!blocker || !dependent) {
        KLOG_ERR(MODULE_KERNEL, M, "link refused (%s)", !blocker ? "node1 != NULL" : "node2 != NULL");
        return false;
    }
    if (blocker == dependent) {
        KLOG_ERR(MODULE_KERNEL, M, "link refused (node1 != node2)");
        return false;
    }

    tGraphNodeData* node1data = blocker->getGraphNodeData();
    tGraphNodeData* node2data = dependent->getGraphNodeData();
    const bool new1 = !node1data;
    const bool new2 = !node2data;
    if (new1 && !(node1data = takeRecord(blocker))) return false;
    if (new2 && !(node2data = takeRecord(dependent))) {
        if (new1) releaseRecord(node1data);
        return false;
    }
    // A record never holds a link twice; a new record holds none. The link is
    // stored on both sides, so the shorter side answers.
    if (!new1 && !new2) {
        // With 5000 dependents on one side and 2 blockers on the other, only the 2 are searched.
        bool linked = node1data->nDependent <= node2data->nBlocker
                          ? contains(node1data->dependents, node1data->nDependent, node2data)
                          : contains(node2data->blockers, node2data->nBlocker, node1data);
        if (linked) return true;
    }

    // Limits and memory are checked for both sides before either list is written, so a refusal
    // never leaves half a link.
    const char* refusal = nullptr;
    if (node1data->nDependent >= MAX_LINKS)
        refusal = "node1data->nDependent < 0xffff";
    else if (node2data->nBlocker >= MAX_LINKS)
        refusal = "node2data->nBlocker < 0xffff";
    else if (!reserveOneMore(node1data->dependents, node1data->dependentCapacity, node1data->nDependent) ||
             !reserveOneMore(node2data->blockers, node2data->blockerCapacity, node2data->nBlocker))
        refusal = "out of memory";
    if (refusal) {
        KLOG_ERR(MODULE_KERNEL, M, "link refused (%s): %s -> %s", refusal, getClassIdName(blocker->classId),
                 getClassIdName(dependent->classId));
        if (new2) releaseRecord(node2data);
        if (new1) releaseRecord(node1data);
        return false;
    }

    node1data->dependents[node1data->nDependent++] = node2data;
    node2data->blockers[node2data->nBlocker++] = node1data;
    // A count of 0 means every blocker is valid, so a valid newcomer changes
    // nothing; this keeps linking behind a node with many blockers cheap.
    if (node2data->nInvalidBlocker != 0 || !blocker->isValid()) recountInvalidBlockers(node2data);
    return true;
}

// A dependent that gains its first invalid blocker turns invalid, and so on downwards.
void cDependencyGraph::recountInvalidBlockers(tGraphNodeData* data)
{
    uint16_t before = data->nInvalidBlocker;
    data->nInvalidBlocker = countInvalidBlockers(data);
    // Only a change from zero to nonzero has to travel further. If the node already had an invalid
    // blocker, its dependents have been told before.
    if (before != 0 || data->nInvalidBlocker == 0) return;
    data->node->invalidate();

    std::vector<tFrame> stack{{data, 0}};
    while (!stack.empty()) {
        // The reference is valid only until the next push_back, which may move the frames. That is
        // why next is advanced through it before anything is pushed.
        tFrame& top = stack.back();
        if (top.next >= top.data->nDependent) {
            stack.pop_back();
            continue;
        }
        tGraphNodeData* e = top.data->dependents[top.next++];
        before = e->nInvalidBlocker;
        e->nInvalidBlocker = countInvalidBlockers(e);
        if (before == 0 && e->nInvalidBlocker != 0) {
            e->node->invalidate();
            stack.push_back({e, 0});
        }
    }
}

void cDependencyGraph::removeLink(IDependencyNode* blocker, IDependencyNode* dependent)
{
    if (!blocker || !dependent) {
        KLOG_ERR(MODULE_KERNEL, "cDependencyGraph::removeLink", "removal refused (%s)",
                 !blocker ? "node1 != NULL" : "node2 != NULL");
        return;
    }
    // A request still in the queue has to go as well, or the link would come back with the next
    // applyPendingLinks. The last request takes the free place, so the index stays for another
    // look.
    for (uint32_t i = 0; i < nPendingLink;) {
        if (pendingLinks[i].blocker == blocker && pendingLinks[i].dependent == dependent)
            pendingLinks[i] = pendingLinks[--nPendingLink];
        else
            ++i;
    }

    tGraphNodeData* node1data = blocker->getGraphNodeData();
    tGraphNodeData* node2data = dependent->getGraphNodeData();
    if (!node1data || !node2data) return;
    // A record goes back to the pool as soon as it has links on neither side. If that happens to
    // node1data here, its address still serves to find the entry in the other list.
    if (removeEntry(node1data->dependents, node1data->nDependent, node2data) && node1data->nDependent == 0 &&
        node1data->nBlocker == 0)
        releaseRecord(node1data);
    if (removeEntry(node2data->blockers, node2data->nBlocker, node1data) && node2data->nBlocker == 0 &&
        node2data->nDependent == 0)
        releaseRecord(node2data);
}

// Marks a node and everything below it as invalid. A node that is already invalid ends the call,
// because its dependents have already counted it.
void cDependencyGraph::invalidateNode(IDependencyNode* node)
{
    const char* M = "cDependencyGraph::invalidateNode";
    if (!KCHECK(MODULE_KERNEL, M, node != NULL)) return;
    if (!node->isValid()) return;
    node->invalidate();
    tGraphNodeData* data = node->getGraphNodeData();
    if (!data) return;

    // Depth first, as deep as the graph is, without using the call stack.
    std::vector<tFrame> stack{{data, 0}};
    while (!stack.empty()) {
        tFrame& top = stack.back();
        if (top.next >= top.data->nDependent) {
            stack.pop_back();
            continue;
        }
        tGraphNodeData* ntmp = top.data->dependents[top.next++];
        bool descend = ntmp->node->isValid();
        if (descend) ntmp->node->invalidate();
        // The count rises for each blocker that turns invalid, but the walk goes down only once.
        // If A blocks B and C, and both block D, invalidating A reaches D through B and again
        // through C, leaving D with a count of 2.
        if (KCHECK(MODULE_KERNEL, M, ntmp->nInvalidBlocker < 0xffff)) ++ntmp->nInvalidBlocker;
        if (descend) stack.push_back({ntmp, 0});
    }
}

// Does the reverse of invalidateNode, but a node with invalid blockers is left as it is. A
// dependent becomes valid only when its last invalid blocker does.
void cDependencyGraph::validateNode(IDependencyNode* node)
{
    const char* M = "cDependencyGraph::validateNode";
    if (!KCHECK(MODULE_KERNEL, M, node != NULL)) return;
    tGraphNodeData* data = node->getGraphNodeData();
    if (data && data->nInvalidBlocker != 0) return;
    node->validate();
    if (!data) return;

    std::vector<tFrame> stack{{data, 0}};
    while (!stack.empty()) {
        tFrame& top = stack.back();
        if (top.next >= top.data->nDependent) {
            stack.pop_back();
            continue;
        }
        tGraphNodeData* ntmp = top.data->dependents[top.next++];
        if (ntmp->node->isValid()) continue;
        if (KCHECK(MODULE_KERNEL, M, ntmp->nInvalidBlocker != 0)) --ntmp->nInvalidBlocker;
        // In the example of A, B, C and D, the step from B lowers D's count from 2 to 1 and stops.
        // The step from C brings it to 0, and only then is D validated.
        if (ntmp->nInvalidBlocker != 0) continue;
        ntmp->node->validate();
        stack.push_back({ntmp, 0});
    }
}

// Lets the node do its work and reports whether it changed something. The node has to be valid
// afterwards. Only the counts of its direct dependents drop; they are not validated or resolved
// here, so a count of 0 shows that a dependent is no longer held up.
bool cDependencyGraph::resolve(IDependencyNode* node)
{
    const char* M = "cDependencyGraph::resolve";
    if (!KCHECK(MODULE_KERNEL, M, node != NULL)) return false;
    bool changed = node->resolve();
    KASSERT(MODULE_KERNEL, M, node->isValid());
    // Read after the node's own resolve, so a record gained or lost during that call is seen.
    tGraphNodeData* data = node->getGraphNodeData();
    if (!data) return changed;
    for (uint16_t i = 0; i < data->nDependent; ++i) {
        tGraphNodeData* ntmp = data->dependents[i];
        if (KCHECK(MODULE_KERNEL, M, ntmp->nInvalidBlocker != 0)) --ntmp->nInvalidBlocker;
    }
    return changed;
}

void cDependencyGraph::setRootNode(IDependencyNode* node)
{
    rootNode = node;
}

// The work waits until the end of the next applyPendingLinks, when the links queued so far are in
// place.
void cDependencyGraph::requestCompress()
{
    compressRequested = 1;
}

void cDependencyGraph::compressInternal()
{
    // Cleared before the checks, so a call that ends early is not repeated until someone asks
    // again.
    compressRequested = 0;
    if (!KCHECK(MODULE_KERNEL, "cDependencyGraph::compressInternal", rootNode != NULL)) return;
    tGraphNodeData* data = rootNode->getGraphNodeData();
    if (!data || !preallocatedMemory) return;
    // Each record is walked once, so shared subgraphs cost nothing extra and a cycle ends the walk.
    std::vector<uint8_t> walked(NUM_RECORDS, 0);
    compressNode(data, walked.data());
}

// Walks down from a record, one nested call per level. A true result tells the caller that the
// node was handed to bypassNode, so the same index has to be looked at again.
bool cDependencyGraph::compressNode(tGraphNodeData* data, uint8_t* walked)
{
    uint32_t index = uint32_t(data - preallocatedMemory);
    if (walked[index]) return false;
    walked[index] = 1;

    // A node without blockers, such as a root at the top, has nothing to connect its dependents to
    // and stays.
    bool passThrough = data->nBlocker > 0 && !keepsOwnPlace(data->node->classId);
    for (uint16_t i = 0; passThrough && i < data->nBlocker; ++i)
        if (pinsDependents(data->blockers[i]->node->classId)) passThrough = false;
    if (passThrough) {
        bypassNode(data);
        return true;
    }
    // A bypassed dependent leaves its place to the last one, so the index stays.
    uint16_t i = 0;
    // Bypassing the only dependent can release this record too. Its counts are then zero, which
    // ends the loop.
    while (i < data->nDependent)
        if (!compressNode(data->dependents[i], walked)) ++i;
    return false;
}

// Joins each blocker of the node directly to each of its dependents and takes the node out. With 2
// blockers and 2 dependents, 4 links are requested and 4 removed, giving 8 undo entries. The
// removals act at once, but the new links wait in the queue.
void cDependencyGraph::bypassNode(tGraphNodeData* data)
{
    IDependencyNode* node = data->node;
    // Copied first: removing links reorders both lists and finally frees the record.
    std::vector<IDependencyNode*> blockers, dependents;
    for (uint16_t i = 0; i < data->nBlocker; ++i) blockers.push_back(data->blockers[i]->node);
    for (uint16_t i = 0; i < data->nDependent; ++i) dependents.push_back(data->dependents[i]->node);

    auto* list = new tUndoList;
    // The undo list is secured before any link changes, so on failure the node stays fully
    // connected.
    if (!undoLists.append(list)) {
        delete list;
        KLOG_ERR(MODULE_KERNEL, "cDependencyGraph::compressInternal", "no memory for the undo list; node kept");
        return;
    }
    for (IDependencyNode* blocker : blockers) {
        for (IDependencyNode* dependent : dependents) {
            // In a cycle of two nodes the same node is on both sides, and a link to itself would
            // be refused.
            if (dependent == blocker) continue;
            addLink(blocker, dependent, 1, 0);
            addUndo(0, blocker, dependent, 0, 1);
        }
        removeLink(blocker, node);
        addUndo(1, blocker, node, 0, 1);
    }
    for (IDependencyNode* dependent : dependents) {
        removeLink(node, dependent);
        addUndo(1, node, dependent, 0, 1);
    }
}

// Writes to the newest list, so bypassNode must have appended its own first. Kind 0 records an
// added link and kind 1 a removed one.
void cDependencyGraph::addUndo(int32_t kind, IDependencyNode* blocker, IDependencyNode* dependent, int32_t value,
                               uint8_t flag)
{
    if (!undoLists[undoLists.count - 1]->append({kind, blocker, dependent, value, flag}))
        KLOG_ERR(MODULE_KERNEL, "cDependencyGraph::compressInternal", "no memory for an undo entry");
}

// Plays the undo entries back from the newest to the oldest, so each bypassed node returns to the
// surroundings it was taken from. Added links are removed even if they are still only queued, and
// removed ones are requested again.
void cDependencyGraph::decompress()
{
    for (uint32_t l = undoLists.count; l-- > 0;) {
        tUndoList* list = undoLists[l];
        for (uint32_t e = list->count; e-- > 0;) {
            const tUndoEntry& entry = (*list)[e];
            if (entry.kind == 0)
                removeLink(entry.blocker, entry.dependent);
            else
                addLink(entry.blocker, entry.dependent, entry.flag, entry.value);
        }
    }
    // Cleared before the links are applied, because that call may compress again and create new
    // undo lists that have to survive.
    clearUndoLists();
    applyPendingLinks();
}

void cDependencyGraph::clearUndoLists()
{
    for (uint32_t l = 0; l < undoLists.count; ++l) delete undoLists[l];
    undoLists.clear();
}

namespace {
// Shared by all graphs in the process; while it is null, printXml returns null.
cDependencyGraph::tXmlDumpWriter xmlDumpWriter = nullptr;
}

void cDependencyGraph::setXmlDumpWriter(tXmlDumpWriter writer)
{
    xmlDumpWriter = writer;
}

// The dump is written by the XML processor, a class of the layer above, which
// installs the writer.
IXmlProcessor* cDependencyGraph::printXml()
{
    return xmlDumpWriter ? xmlDumpWriter(rootNode) : nullptr;
}

cBase* createDependencyGraph()
{
    return new cDependencyGraph();
}
