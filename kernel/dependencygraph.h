#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class IXmlProcessor;

// Per linked node: its blockers and dependents, and the solvers' bookkeeping.
// Records live in the graph's preallocated pool; a record whose node is null is free.
struct tGraphNodeData {
    uint16_t nBlocker;
    uint16_t nDependent;
    uint16_t blockerCapacity;
    uint16_t dependentCapacity;
    uint16_t nInvalidBlocker;
    uint8_t addedToLazyQueue;
    uint8_t visited;
    uint8_t unchanged;
    int32_t positionInLazyQueue;
    tGraphNodeData** dependents;
    tGraphNodeData** blockers;
    IDependencyNode* node;
};

// The per-frame work of the program: a link A -> B means A blocks B, so B is
// resolved after A. Link requests take effect when the solver starts a pass.
class cDependencyGraph : public cBase {
public:
    static constexpr uint32_t NUM_RECORDS = 80000;
    static constexpr uint16_t MAX_LINKS = 0xFFFF;

    cDependencyGraph();
    ~cDependencyGraph() override;
    void print() override {}

    virtual void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t value);
    virtual void removeLink(IDependencyNode* blocker, IDependencyNode* dependent);
    virtual void invalidateNode(IDependencyNode* node);
    virtual void validateNode(IDependencyNode* node);
    virtual bool resolve(IDependencyNode* node);
    virtual void setRootNode(IDependencyNode* node);
    virtual void requestCompress();
    virtual void decompress();
    // The root's first level as an XML document the caller owns; null while no
    // writer is installed (the base layer installs it with the XML processor).
    virtual IXmlProcessor* printXml();
    using tXmlDumpWriter = IXmlProcessor* (*)(IDependencyNode* root);
    static void setXmlDumpWriter(tXmlDumpWriter writer);

    void applyPendingLinks();
    IDependencyNode* getRootNode() const { return rootNode; }
    uint32_t getPendingLinkCount() const { return nPendingLink; }
    uint32_t getUndoListCount() const { return undoLists.count; }

    // Used by the solvers.
    bool addLinkInternal(IDependencyNode* blocker, IDependencyNode* dependent);
    tGraphNodeData* getFirstEmptyGraphNodeData();
    void compressInternal();

    IDependencyNode* rootNode = nullptr;

private:
    struct tPendingLink {
        IDependencyNode* blocker;
        IDependencyNode* dependent;
        int32_t value;
        uint8_t flag;
    };
    struct tUndoEntry {
        int32_t kind; // 0: a link compression added, 1: a link compression removed
        IDependencyNode* blocker;
        IDependencyNode* dependent;
        int32_t value;
        uint8_t flag;
    };
    using tUndoList = tCountedArray<tUndoEntry>;

    tGraphNodeData* takeRecord(IDependencyNode* node);
    void releaseRecord(tGraphNodeData* data);
    void recountInvalidBlockers(tGraphNodeData* data);
    bool compressNode(tGraphNodeData* data, uint8_t* walked);
    void bypassNode(tGraphNodeData* data);
    void addUndo(int32_t kind, IDependencyNode* blocker, IDependencyNode* dependent, int32_t value, uint8_t flag);
    void clearUndoLists();

    tCountedArray<tUndoList*> undoLists;
    uint32_t nPendingLink = 0;
    uint32_t pendingCapacity = 0;
    tPendingLink* pendingLinks = nullptr;
    tGraphNodeData* preallocatedMemory = nullptr;
    // Every record below this index is in use, so the search for the first
    // free one starts here instead of at the pool's start.
    uint32_t firstFreeHint = 0;
    uint8_t compressRequested = 0;
};

cBase* createDependencyGraph();
