/*
 * Keeps the node's name as its own heap copy, replaced by setName and freed on destruction.
 */
#include "implementation/base/idependencynode.h"

#include "implementation/kernel/helpers.h"

IDependencyNode::IDependencyNode()
{
    classId = ClassID::DEPENDENCYNODE;
    setName("");
}

IDependencyNode::~IDependencyNode()
{
    delete[] name;
}

void IDependencyNode::setName(const char* newName)
{
    delete[] name;
    name = duplicateString(newName);
}
