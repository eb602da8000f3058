#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IAction;

// The level editor's undo/redo stack. It owns every action pushed on it; the
// entries above `top` are the redo branch, dropped by the next push.
class cActionQueue : public cBase {
public:
    cActionQueue();
    ~cActionQueue() override;
    cActionQueue(const cActionQueue&) = delete;
    cActionQueue& operator=(const cActionQueue&) = delete;

    void print() override {}
    virtual void push(IAction* action);
    virtual void clear();
    virtual void undo();
    virtual void redo();

    int32_t getNActions() const { return nActions; }
    int32_t getTop() const { return top; }
    IAction* getAction(int32_t index) const { return index >= 0 && index < nActions ? actions[index] : nullptr; }

private:
    IAction** actions = nullptr;
    int32_t nActions = 0;
    int32_t top = -1;
};

cBase* createActionQueue();
