#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

// An object's children: each child's transform hangs under the owner's, and
// each pass the component updates the children's transforms so that world
// placements flow down the tree. It does not own the children.
class cObjectTreeComponent : public tNodeState<IComponent> {
public:
    cObjectTreeComponent();
    void print() override {}
    // The owner object inserts the children; the component only notes its state.
    void insert(cDependencyGraph*, int32_t) override { inserted = 1; }
    void remove(cDependencyGraph*) override { inserted = 0; }
    bool resolve() override;
    void setObject(IObject* owner) override { object = owner; }

    virtual void addChild(IObject* child);
    // Removes the first entry of the child; the others keep their order.
    virtual void removeChild(IObject* child);
    virtual IObject* getChild(uint16_t idx);
    virtual uint16_t getNChild() { return children.count; }

    IObject* getObject() const { return object; }
    bool isInserted() const { return inserted != 0; }

private:
    IObject* object = nullptr;
    tCountedArray<IObject*, uint16_t> children;
    uint8_t inserted = 0;
};

cBase* createObjectTreeComponent();
