/*
 * Stands in for a real node in tests of the dependency graph and solvers: it counts and logs the
 * calls made on it, while public fields set by the test decide how it answers. Nodes given the
 * same tResolveLog show their order relative to each other.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "implementation/base/idependencynode.h"

namespace kerneltest {

// What a pass did, by node name and in order.
struct tResolveLog {
    std::vector<std::string> resolved;
    std::vector<std::string> validated;
    void clear()
    {
        resolved.clear();
        validated.clear();
    }
};

// A dependency node with a chosen class and resolve result that records what
// the graph and the solvers do to it.
class cTestNode : public IDependencyNode {
public:
    // The log is not owned and may be null; otherwise it must outlive the node.
    explicit cTestNode(const char* name = "", tResolveLog* log = nullptr, bool changed = true,
                       ClassID id = ClassID::OBJECT)
        : changed(changed), log(log)
    {
        classId = id;
        setName(name);
    }

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override
    {
        ++nResolve;
        if (log) log->resolved.push_back(getName());
        // Set before the callback runs, so an onResolve that invalidates this node again has the
        // last word.
        if (validatesOnResolve) valid = true;
        if (onResolve) onResolve();
        return changed;
    }
    tGraphNodeData* getGraphNodeData() override { return data; }
    void setGraphNodeData(tGraphNodeData* newData) override { data = newData; }
    bool isValid() override { return valid; }
    void invalidate() override { valid = false; }
    void validate() override
    {
        // resolve() sets the flag directly, so nValidate counts just the calls made to validate()
        // itself.
        valid = true;
        ++nValidate;
        if (log) log->validated.push_back(getName());
    }
    bool runsOnWorker() override { return onWorker; }

    bool changed;
    // A new node starts valid; a test that wants it resolved as stale has to invalidate it first.
    bool valid = true;
    bool validatesOnResolve = true;
    bool onWorker = false;
    int nResolve = 0;
    int nValidate = 0;
    std::function<void()> onResolve;

private:
    tResolveLog* log;
    tGraphNodeData* data = nullptr;
};

} // namespace kerneltest
