#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class cDependencyGraph;
class IDependencyNode;
struct tGraphNodeData;

// Turns the dependency graph into one frame of work; the scheduler's waiter.
class IDependencySolver : public cBase {
public:
    void print() override {}
    virtual void setGraph(cDependencyGraph* graph) = 0;
    virtual void resolve(uint32_t msToNextTask, uint32_t unused) = 0;
    virtual void enableClassFilter() = 0;
    virtual void disableClassFilter() = 0;
    virtual void addFilterClass(ClassID id) = 0;
    virtual void clearFilterClasses() = 0;
};

// The WORKER service: resolves a node that asks for it off the main loop and
// hands back its changed result before returning.
class IWorker : public cBase {
public:
    virtual bool resolveOnWorker(IDependencyNode* node) = 0;
};

// Resolves every node reachable from the root once per pass, after all of its
// reachable blockers, and only validates a node none of whose blockers changed.
class cQueueBasedDependencySolver : public IDependencySolver {
public:
    cQueueBasedDependencySolver();
    ~cQueueBasedDependencySolver() override;

    void setGraph(cDependencyGraph* graph) override;
    void resolve(uint32_t msToNextTask, uint32_t unused) override;
    void enableClassFilter() override;
    void disableClassFilter() override;
    void addFilterClass(ClassID id) override;
    void clearFilterClasses() override;

    cDependencyGraph* getGraph() const { return graph; }

private:
    // A stack of records that keeps its capacity from pass to pass.
    struct tQueue {
        tGraphNodeData** node = nullptr;
        uint32_t nNode = 0;
        uint32_t capacity = 0;

        bool push(tGraphNodeData* data)
        {
            if (nNode == capacity) return grow(data);
            node[nNode++] = data;
            return true;
        }
        bool grow(tGraphNodeData* data);
        tGraphNodeData* getFirstElem()
        {
            if (nNode == 0) return emptyFirstElem();
            return node[--nNode];
        }
        tGraphNodeData* emptyFirstElem();
        bool empty() const { return nNode == 0; }
    };
    struct tFrame {
        tGraphNodeData* data;
        uint32_t next;
    };

    void resolveRecord(tGraphNodeData* d);
    bool resolveNode(IDependencyNode* node);
    void validate(tGraphNodeData* e);
    void putOnLazyQueue(tGraphNodeData* e);
    void removeFromLazyQueue(tGraphNodeData* node);
    bool recoverStalledPass();
    void abandonPass();
    bool isFiltered(ClassID id) const;
    IWorker* getWorker();

    cDependencyGraph* graph = nullptr;
    tQueue mainQueue;
    tQueue lazyQueue;
    IWorker* worker = nullptr;
    uint8_t classFilterEnabled = 0;
    tCountedArray<ClassID> classFilter;

    // Every record the marking phase reached, and how many of them have been
    // resolved or validated: the pass is complete when the two agree.
    tQueue marked;
    uint32_t nFinished = 0;
    // The validation cascade's own stack, so long chains do not use the call stack.
    tFrame* cascade = nullptr;
    uint32_t cascadeCapacity = 0;
};

// Resolves the graph by walking from the root, each node after its invalid
// blockers. Same interface; it neither applies pending links nor filters classes.
class cRecursiveDependencySolver : public IDependencySolver {
public:
    cRecursiveDependencySolver();

    void setGraph(cDependencyGraph* graph) override;
    void resolve(uint32_t msToNextTask, uint32_t unused) override;
    void enableClassFilter() override {}
    void disableClassFilter() override {}
    void addFilterClass(ClassID id) override { (void)id; }
    void clearFilterClasses() override {}

private:
    void visit(tGraphNodeData* r);

    cDependencyGraph* graph = nullptr;
    uint32_t nResolved = 0;
    bool cycleReported = false;
};

// The queue-based solver, the one the kernel registers.
cBase* createDependencySolver();
cBase* createRecursiveDependencySolver();
