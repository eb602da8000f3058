#include "base/actionqueue.h"

#include <cstdlib>

#include "implementation/base/iaction.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

cActionQueue::cActionQueue()
{
    classId = ClassID::ACTION_QUEUE;
}

cActionQueue::~cActionQueue()
{
    clear();
}

void cActionQueue::push(IAction* action)
{
    if (!KCHECK(MODULE_BASE, "cActionQueue::push", action != NULL)) return;
    ++top;
    // The redo branch can never be reached again once a new edit is done.
    for (int32_t i = top; i < nActions; ++i) releaseKernelObject(actions[i]);
    nActions = top + 1;
    auto* grown = static_cast<IAction**>(std::realloc(actions, sizeof(IAction*) * size_t(nActions)));
    if (!grown) {
        KLOG_ERR(MODULE_BASE, "cActionQueue::push", "out of memory: the action is dropped");
        releaseKernelObject(action);
        nActions = --top + 1;
        return;
    }
    actions = grown;
    actions[top] = action;
}

void cActionQueue::clear()
{
    for (int32_t i = 0; i < nActions; ++i) releaseKernelObject(actions[i]);
    std::free(actions);
    actions = nullptr;
    nActions = 0;
    top = -1;
}

void cActionQueue::undo()
{
    if (top < 0) return;
    KLOG_DBG(MODULE_BASE, "cActionQueue::undo", DBG_0, "Undo");
    actions[top]->undo();
    --top;
}

void cActionQueue::redo()
{
    if (top + 1 >= nActions) return;
    KLOG_DBG(MODULE_BASE, "cActionQueue::redo", DBG_0, "Redo");
    ++top;
    actions[top]->redo();
}

cBase* createActionQueue()
{
    return new cActionQueue();
}
