#pragma once
#include "implementation/base/itimer.h"
#include "implementation/base/nodestate.h"

// The root of the dependency graph. It makes no links of its own: every
// per-frame node links itself after it.
class cTimer : public tNodeState<ITimer> {
public:
    cTimer();
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    void timerHookA(int32_t) override {}
    void timerHookB(int32_t) override {}
};

cBase* createTimer();
