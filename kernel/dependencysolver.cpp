#include "kernel/dependencysolver.h"

#include <cstdlib>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

bool cQueueBasedDependencySolver::tQueue::grow(tGraphNodeData* data)
{
    uint32_t grown = capacity ? capacity * 2 : 1;
    auto items = static_cast<tGraphNodeData**>(std::realloc(node, sizeof(tGraphNodeData*) * grown));
    if (!items) {
        KLOG_ERR(MODULE_KERNEL, "cQueue::push", "no memory for %u queue entries", grown);
        return false;
    }
    node = items;
    capacity = grown;
    node[nNode++] = data;
    return true;
}

// getFirstElem hands out the record pushed last; asked on an empty queue, it
// reports the fault here.
tGraphNodeData* cQueueBasedDependencySolver::tQueue::emptyFirstElem()
{
    KCHECK(MODULE_KERNEL, "cQueue::getFirstElem", nNode != 0);
    return nullptr;
}

cQueueBasedDependencySolver::cQueueBasedDependencySolver()
{
    classId = ClassID::DEPENDENCY_SOLVER;
    mainQueue.node = static_cast<tGraphNodeData**>(std::malloc(sizeof(tGraphNodeData*)));
    lazyQueue.node = static_cast<tGraphNodeData**>(std::malloc(sizeof(tGraphNodeData*)));
    mainQueue.capacity = mainQueue.node ? 1 : 0;
    lazyQueue.capacity = lazyQueue.node ? 1 : 0;
}

cQueueBasedDependencySolver::~cQueueBasedDependencySolver()
{
    std::free(mainQueue.node);
    std::free(lazyQueue.node);
    std::free(marked.node);
    std::free(cascade);
    releaseKernelObject(worker);
}

void cQueueBasedDependencySolver::setGraph(cDependencyGraph* newGraph)
{
    graph = newGraph;
}

void cQueueBasedDependencySolver::enableClassFilter()
{
    classFilterEnabled = 1;
}

void cQueueBasedDependencySolver::disableClassFilter()
{
    classFilterEnabled = 0;
}

void cQueueBasedDependencySolver::addFilterClass(ClassID id)
{
    if (!classFilter.append(id))
        KLOG_ERR(MODULE_KERNEL, "cQueueBasedDependencySolver::addFilterClass", "no memory to filter %s",
                 getClassIdName(id));
}

void cQueueBasedDependencySolver::clearFilterClasses()
{
    classFilter.clear();
}

bool cQueueBasedDependencySolver::isFiltered(ClassID id) const
{
    return classFilter.find(id) >= 0;
}

IWorker* cQueueBasedDependencySolver::getWorker()
{
    if (!worker) {
        tFactory factory = getKernelFactory(ClassID::WORKER);
        if (factory) worker = static_cast<IWorker*>(factory());
    }
    return worker;
}

bool cQueueBasedDependencySolver::resolveNode(IDependencyNode* node)
{
    if (node->runsOnWorker()) {
        if (IWorker* w = getWorker()) return w->resolveOnWorker(node);
    }
    return node->resolve();
}

void cQueueBasedDependencySolver::resolve(uint32_t msToNextTask, uint32_t unused)
{
    (void)msToNextTask;
    (void)unused;
    const char* M = "cQueueBasedDependencySolver::resolve";
    // An enabled filter without classes freezes the frame.
    if (classFilterEnabled && classFilter.count == 0) return;
    cDependencyGraph* simpleGraph = graph;
    if (!KCHECK(MODULE_KERNEL, M, simpleGraph != NULL)) return;
    simpleGraph->applyPendingLinks();
    if (!KCHECK(MODULE_KERNEL, M, simpleGraph->rootNode != NULL)) return;

    IDependencyNode* root = simpleGraph->rootNode;
    tGraphNodeData* rootNodeData = root->getGraphNodeData();
    if (!rootNodeData) {
        // Nothing is linked to the root yet; it still works every pass.
        root->invalidate();
        if (classFilterEnabled && isFiltered(root->classId))
            root->validate();
        else
            resolveNode(root);
        return;
    }

    // Marking: every reachable record gets the number of its reachable blockers.
    marked.nNode = 0;
    nFinished = 0;
    rootNodeData->nInvalidBlocker = 0;
    mainQueue.push(rootNodeData);
    while (!mainQueue.empty()) {
        tGraphNodeData* d = mainQueue.getFirstElem();
        marked.push(d);
        for (uint16_t i = 0; i < d->nDependent; ++i) {
            tGraphNodeData* e = d->dependents[i];
            if (e->addedToLazyQueue || e->visited) {
                ++e->nInvalidBlocker;
            } else {
                e->nInvalidBlocker = 1;
                mainQueue.push(e);
                e->addedToLazyQueue = 1;
            }
        }
        d->addedToLazyQueue = 0;
        d->visited = 1;
        d->unchanged = 1;
        d->node->invalidate();
    }

    rootNodeData->unchanged = 0;
    KCHECK(MODULE_KERNEL, M, rootNodeData->nBlocker == 0);
    // A blocker leading back to the root must not make it ready a second time.
    rootNodeData->nInvalidBlocker = 0;
    mainQueue.push(rootNodeData);

    for (;;) {
        if (mainQueue.empty()) {
            if (nFinished >= marked.nNode) break;
            if (recoverStalledPass()) continue;
            abandonPass();
            break;
        }
        resolveRecord(mainQueue.getFirstElem());
    }
    lazyQueue.nNode = 0;
}

void cQueueBasedDependencySolver::resolveRecord(tGraphNodeData* d)
{
    const char* M = "cQueueBasedDependencySolver::resolve";
    if (!d->visited) return; // already finished in this pass
    ++nFinished;
    d->addedToLazyQueue = 0;
    d->visited = 0;
    IDependencyNode* node = d->node;
    if (!node) return; // left the graph during this pass, and with it every link

    bool changed = false;
    if (classFilterEnabled && isFiltered(node->classId)) d->unchanged = 1;
    if (d->unchanged)
        node->validate();
    else
        changed = resolveNode(node);

    for (uint16_t i = 0; i < d->nDependent; ++i) {
        tGraphNodeData* ntmp = d->dependents[i];
        // The check's call only when it fails: this loop runs for every link.
        if (ntmp->nInvalidBlocker == 0 && !KCHECK(MODULE_KERNEL, M, ntmp->nInvalidBlocker != 0)) continue;
        --ntmp->nInvalidBlocker;
        if (changed) ntmp->unchanged = 0;
        if (ntmp->nInvalidBlocker == 0) {
            if (ntmp->addedToLazyQueue) {
                removeFromLazyQueue(ntmp);
                mainQueue.push(ntmp);
            } else if (changed) {
                mainQueue.push(ntmp);
            } else {
                validate(ntmp);
            }
        } else if (!ntmp->addedToLazyQueue) {
            putOnLazyQueue(ntmp);
        }
    }
}

// Validates a record none of whose blockers changed, and after it every
// dependent that this leaves with nothing to wait for.
void cQueueBasedDependencySolver::validate(tGraphNodeData* e)
{
    const char* M = "cQueueBasedDependencySolver::validate";
    uint32_t depth = 0;
    auto enter = [&](tGraphNodeData* r) {
        ++nFinished;
        r->addedToLazyQueue = 0;
        r->visited = 0;
        if (r->node) r->node->validate();
        if (depth == cascadeCapacity) {
            uint32_t grown = cascadeCapacity ? cascadeCapacity * 2 : 64;
            auto frames = static_cast<tFrame*>(std::realloc(cascade, sizeof(tFrame) * grown));
            // Its dependents then stay waiting and the stalled-pass recovery takes them.
            if (!frames) {
                KLOG_ERR(MODULE_KERNEL, M, "no memory for %u cascade frames", grown);
                return;
            }
            cascade = frames;
            cascadeCapacity = grown;
        }
        cascade[depth++] = {r, 0};
    };

    enter(e);
    while (depth > 0) {
        tFrame& top = cascade[depth - 1];
        if (top.next >= top.data->nDependent) {
            --depth;
            continue;
        }
        tGraphNodeData* ntmp = top.data->dependents[top.next++];
        // The check's call only when it fails: this loop runs for every link.
        if (ntmp->nInvalidBlocker == 0 && !KCHECK(MODULE_KERNEL, M, ntmp->nInvalidBlocker != 0)) continue;
        --ntmp->nInvalidBlocker;
        if (ntmp->nInvalidBlocker == 0) {
            if (ntmp->addedToLazyQueue) {
                removeFromLazyQueue(ntmp);
                mainQueue.push(ntmp);
            } else {
                enter(ntmp);
            }
        } else if (!ntmp->addedToLazyQueue) {
            putOnLazyQueue(ntmp);
        }
    }
}

void cQueueBasedDependencySolver::putOnLazyQueue(tGraphNodeData* e)
{
    if (!lazyQueue.push(e)) return;
    e->addedToLazyQueue = 1;
    e->positionInLazyQueue = int32_t(lazyQueue.nNode - 1);
}

// Nothing is ever taken from the lazy queue by position, so the last entry
// fills the hole instead of every later entry moving down.
void cQueueBasedDependencySolver::removeFromLazyQueue(tGraphNodeData* node)
{
    const char* M = "cQueueBasedDependencySolver::removeFromLazyQueue";
    if (!KCHECK(MODULE_KERNEL, M, node->addedToLazyQueue)) return;
    uint32_t j = uint32_t(node->positionInLazyQueue);
    if (!KCHECK(MODULE_KERNEL, M, j < lazyQueue.nNode && lazyQueue.node[j] == node)) {
        for (j = 0; j < lazyQueue.nNode && lazyQueue.node[j] != node; ++j) {}
        if (j == lazyQueue.nNode) {
            node->addedToLazyQueue = 0;
            return;
        }
    }
    tGraphNodeData* last = lazyQueue.node[--lazyQueue.nNode];
    if (last != node) {
        lazyQueue.node[j] = last;
        last->positionInLazyQueue = int32_t(j);
    }
    node->addedToLazyQueue = 0;
}

// The main queue ran dry with records still waiting. Links removed or counts
// changed while the pass ran can leave a record waiting for a blocker that
// already finished or left; count again what each one still waits for. A
// cycle makes no progress here.
bool cQueueBasedDependencySolver::recoverStalledPass()
{
    bool progressed = false;
    for (uint32_t k = 0; k < marked.nNode; ++k) {
        tGraphNodeData* r = marked.node[k];
        if (!r->visited) continue;
        uint16_t live = 0;
        for (uint16_t i = 0; i < r->nBlocker; ++i)
            if (r->blockers[i]->visited) ++live;
        if (live < r->nInvalidBlocker) r->nInvalidBlocker = live;
        if (r->nInvalidBlocker != 0) continue;
        if (r->addedToLazyQueue) removeFromLazyQueue(r);
        mainQueue.push(r);
        progressed = true;
    }
    return progressed;
}

// What still waits is a cycle: stop the pass and leave every mark clean for
// the next one. The waiting nodes stay invalid.
void cQueueBasedDependencySolver::abandonPass()
{
    const char* first = "";
    for (uint32_t k = 0; k < marked.nNode && !*first; ++k)
        if (marked.node[k]->visited && marked.node[k]->node) first = getClassIdName(marked.node[k]->node->classId);
    KLOG_ERR(MODULE_KERNEL, "cQueueBasedDependencySolver::resolve",
             "dependency cycle: %u nodes wait on each other (first %s); pass ended", marked.nNode - nFinished, first);
    for (uint32_t k = 0; k < marked.nNode; ++k) {
        marked.node[k]->visited = 0;
        marked.node[k]->addedToLazyQueue = 0;
    }
    lazyQueue.nNode = 0;
}

cRecursiveDependencySolver::cRecursiveDependencySolver()
{
    classId = ClassID::DEPENDENCY_SOLVER;
}

void cRecursiveDependencySolver::setGraph(cDependencyGraph* newGraph)
{
    graph = newGraph;
}

void cRecursiveDependencySolver::resolve(uint32_t msToNextTask, uint32_t unused)
{
    (void)msToNextTask;
    (void)unused;
    const char* M = "cRecursiveDependencySolver::resolve";
    if (!KCHECK(MODULE_KERNEL, M, graph != NULL)) return;
    IDependencyNode* node = graph->getRootNode();
    if (!KCHECK(MODULE_KERNEL, M, node != NULL)) return;
    graph->invalidateNode(node);
    tGraphNodeData* nodeData = node->getGraphNodeData();
    if (!nodeData) {
        graph->resolve(node);
        return;
    }
    KCHECK(MODULE_KERNEL, M, nodeData->nBlocker == 0);
    cycleReported = false;
    visit(nodeData);
}

// While a record's blockers are being resolved it carries visited and, in
// positionInLazyQueue, the number of resolves so far. Meeting it again on the
// way up with no resolve since means its blockers lead back to it: a cycle.
void cRecursiveDependencySolver::visit(tGraphNodeData* r)
{
    const int32_t stamp = int32_t(nResolved);
    if (r->visited && r->positionInLazyQueue == stamp) {
        if (!cycleReported)
            KLOG_ERR(MODULE_KERNEL, "cRecursiveDependencySolver::resolve",
                     "dependency cycle at %s; its nodes resolve in no defined order",
                     getClassIdName(r->node->classId));
        cycleReported = true;
        return;
    }
    const uint8_t outerVisited = r->visited;
    const int32_t outerStamp = r->positionInLazyQueue;
    r->visited = 1;
    r->positionInLazyQueue = stamp;
    for (uint16_t i = 0; i < r->nBlocker; ++i)
        if (!r->blockers[i]->node->isValid()) visit(r->blockers[i]);
    r->visited = outerVisited;
    r->positionInLazyQueue = outerStamp;
    if (r->node->isValid()) return;

    bool changed = graph->resolve(r->node);
    ++nResolved;
    // A node that stays invalid would be resolved again on every way that reaches it.
    if (!r->node->isValid()) r->node->validate();
    for (uint16_t i = 0; i < r->nDependent; ++i) {
        tGraphNodeData* e = r->dependents[i];
        if (changed)
            visit(e);
        else
            graph->validateNode(e->node);
    }
}

cBase* createDependencySolver()
{
    return new cQueueBasedDependencySolver();
}

cBase* createRecursiveDependencySolver()
{
    return new cRecursiveDependencySolver();
}
