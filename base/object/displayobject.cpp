/*
 * Extends the ordinary object's graph steps so that inserting the object also brings in its parent
 * node, linked ahead of it. The parent must be set before the first insert.
 */
#include "base/object/displayobject.h"

#include <cstddef>

#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cDisplayObject::cDisplayObject() : cObject("display Object", nullptr)
{
    classId = ClassID::DISPLAY_OBJECT;
}

void cDisplayObject::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted) return;
    cObject::insert(graph, value);
    // With a null graph the base class returns with the flag still 0, and then no link is made.
    if (!inserted || !KCHECK(MODULE_BASE, "cDisplayObject::insert", parent != NULL)) return;
    graph->addLink(parent, this, uint8_t(value), 0);
    parent->insert(graph, value);
}

void cDisplayObject::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    cObject::remove(graph);
    if (inserted || !KCHECK(MODULE_BASE, "cDisplayObject::remove", parent != NULL)) return;
    // The display stays in the graph.
    graph->removeLink(parent, this);
}

cBase* createDisplayObject()
{
    return new cDisplayObject();
}
