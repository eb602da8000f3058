#pragma once
#include "implementation/base/itimer.h"

// The root of the dependency graph. It makes no links of its own: every
// per-frame node links itself after it.
class cTimer : public ITimer {
public:
    cTimer();
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    tGraphNodeData* getGraphNodeData() override { return graphNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { graphNodeData = data; }
    bool isValid() override { return valid != 0; }
    void invalidate() override { valid = 0; }
    void validate() override { valid = 1; }
    void timerHookA(int32_t) override {}
    void timerHookB(int32_t) override {}

private:
    tGraphNodeData* graphNodeData = nullptr;
    uint8_t valid = 1;
};

cBase* createTimer();
