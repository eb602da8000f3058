/*
 * A graph node without work of its own: insert links it to a chosen blocker node, and resolve
 * marks it valid and returns true.
 */
#include "kernel/loopdependencynode.h"

#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cLoopDependencyNode::cLoopDependencyNode()
{
    classId = ClassID::LOOPDEPENDENCYNODE;
    setName("Simple Loop Dependeny Node");
}

void cLoopDependencyNode::setLoopBlocker(IDependencyNode* node)
{
    // Set this before insert and keep it until remove, since both name the link by the blocker
    // stored at that moment.
    loopBlocker = node;
}

// The value arrives where the graph carries the link's flag.
void cLoopDependencyNode::insert(cDependencyGraph* graph, int32_t value)
{
    if (!KCHECK(MODULE_KERNEL, "cLoopDependencyNode::insert", graph != NULL)) return;
    dependencyGraph = graph;
    graph->addLink(loopBlocker, this, uint8_t(value), 0);
}

void cLoopDependencyNode::remove(cDependencyGraph* i_dependencyGraph)
{
    if (!KCHECK(MODULE_KERNEL, "cLoopDependencyNode::remove", dependencyGraph == i_dependencyGraph)) return;
    if (dependencyGraph) dependencyGraph->removeLink(loopBlocker, this);
}

bool cLoopDependencyNode::resolve()
{
    valid = 1;
    return true;
}

cBase* createLoopDependencyNode()
{
    return new cLoopDependencyNode();
}
