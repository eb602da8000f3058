#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class cDependencyGraph;
struct tGraphNodeData;

// The unit the dependency graph schedules. `resolve` is the per-pass work; its
// result means "changed": true makes the dependents resolve in the same pass.
class IDependencyNode : public cBase {
public:
    IDependencyNode();
    ~IDependencyNode() override;

    virtual void insert(cDependencyGraph* graph, int32_t value) = 0;
    virtual void remove(cDependencyGraph* graph) = 0;
    virtual bool resolve() = 0;
    virtual tGraphNodeData* getGraphNodeData() = 0;
    virtual void setGraphNodeData(tGraphNodeData* data) = 0;
    virtual bool isValid() = 0;
    virtual int32_t reservedQuery() { return 0; }
    virtual void invalidate() = 0;
    virtual void validate() = 0;
    virtual bool runsOnWorker() { return false; }
    virtual void reservedHookA(int32_t a, int32_t b) { (void)a, (void)b; }
    virtual void reservedHookB(int32_t a, int32_t b) { (void)a, (void)b; }

    // Replaces the name with a copy; null clears it.
    void setName(const char* name);
    const char* getName() const { return name; }

private:
    char* name = nullptr;
};
