#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/base/nodestate.h"

// A marker node that games link after one of their own nodes, so that it runs
// once that node has finished in every pass.
class cLoopDependencyNode : public tNodeState<IDependencyNode> {
public:
    cLoopDependencyNode();

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    virtual void setLoopBlocker(IDependencyNode* node);

    IDependencyNode* getLoopBlocker() const { return loopBlocker; }

private:
    cDependencyGraph* dependencyGraph = nullptr;
    IDependencyNode* loopBlocker = nullptr;
};

cBase* createLoopDependencyNode();
