#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

// A marker node that games link after one of their own nodes, so that it runs
// once that node has finished in every pass.
class cLoopDependencyNode : public IDependencyNode {
public:
    cLoopDependencyNode();

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    tGraphNodeData* getGraphNodeData() override { return graphNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { graphNodeData = data; }
    bool isValid() override { return valid != 0; }
    void invalidate() override { valid = 0; }
    void validate() override { valid = 1; }
    virtual void setLoopBlocker(IDependencyNode* node);

    IDependencyNode* getLoopBlocker() const { return loopBlocker; }

private:
    cDependencyGraph* dependencyGraph = nullptr;
    IDependencyNode* loopBlocker = nullptr;
    tGraphNodeData* graphNodeData = nullptr;
    uint8_t valid = 1;
};

cBase* createLoopDependencyNode();
