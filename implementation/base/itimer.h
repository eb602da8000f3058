#pragma once
#include "implementation/base/idependencynode.h"

// The root node of the dependency graph: every per-frame node waits for it.
class ITimer : public IDependencyNode {
public:
    ITimer() { classId = ClassID::TIMER; }
    virtual void timerHookA(int32_t value) = 0;
    virtual void timerHookB(int32_t value) = 0;
};
