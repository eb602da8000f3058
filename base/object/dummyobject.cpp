/*
 * An object variant whose slots store components without registering their world matrices with the
 * transform. It reuses the base class's link steps but passes false, so a space partition
 * component is not linked ahead of the render component.
 */
#include "base/object/dummyobject.h"

#include <cstddef>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

const cObject::tMethodNames* dummyNames()
{
    static const cObject::tMethodNames names = {"cDummyObject::setObjectName", "cDummyObject::reset",
                                                "cDummyObject::~cDummyObject"};
    return &names;
}

} // namespace

cDummyObject::cDummyObject() : cObject("Dummy Object", dummyNames())
{
    classId = ClassID::DUMMY_OBJECT;
    IComponent* tree = createKernelObject<IComponent>(ClassID::OBJECT_TREE_COMPONENT);
    // Inside a constructor this call resolves to this class's own setComponent, which also tells
    // the tree which object it belongs to.
    if (tree) setComponent(OBJECT_TREE_COMPONENT, tree);
}

void cDummyObject::setComponent(int32_t index, IComponent* c)
{
    if (!slotInRange(index, "cDummyObject::setComponent")) return;
    component[index] = c;
    if (c) c->setObject(this);
}

IComponent* cDummyObject::detachComponent(int32_t index)
{
    if (!slotInRange(index, "cDummyObject::detachComponent")) return nullptr;
    IComponent* c = component[index];
    component[index] = nullptr;
    return c;
}

void cDummyObject::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted || !KCHECK(MODULE_BASE, "cDummyObject::insert", graph != NULL)) return;
    inserted = 1;
    insertLinks(graph, value, false);
}

void cDummyObject::remove(cDependencyGraph* graph)
{
    if (!inserted || !KCHECK(MODULE_BASE, "cDummyObject::remove", graph != NULL)) return;
    inserted = 0;
    // Has to pass the same false as insert, so that the links taken out are the ones put in.
    removeLinks(graph, false);
}

cBase* createDummyObject()
{
    return new cDummyObject();
}
