#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class cHistoryComponent;

// Owns the list of history components and hands out stencil IDs: components
// whose motion agrees share one, so equally moving objects are drawn as one group.
class IHistoryManager : public IDependencyNode {
public:
    IHistoryManager() { classId = ClassID::HISTORY_MANAGER; }
    virtual cHistoryComponent* createHistoryComponent() = 0;
    virtual void removeHistoryComponent(cHistoryComponent* component) = 0;
    virtual void setStencilId(cHistoryComponent* component, uint8_t id) = 0;
    virtual uint8_t generateStencilID(cHistoryComponent* component) = 0;
    virtual void setFrozen(bool frozen) = 0;
    virtual void undoAll() = 0;
};
