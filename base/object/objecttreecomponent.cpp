/*
 * Keeps an object's ordered list of children and makes the owner's transform the parent of theirs.
 * Resolving updates the children's transforms in list order. Children are not released here; the
 * owning object does that when it is destroyed.
 */
#include "base/object/objecttreecomponent.h"

#include <cstddef>

#include "implementation/base/ibone.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

cObjectTreeComponent::cObjectTreeComponent()
{
    classId = ClassID::OBJECT_TREE_COMPONENT;
    setName("Simple Object Tree Component");
}

void cObjectTreeComponent::addChild(IObject* child)
{
    const char* method = "cObjectTreeComponent::addChild";
    if (!KCHECK(MODULE_BASE, method, child != NULL)) return;
    if (!children.append(child)) {
        KLOG_ERR(MODULE_BASE, method, "no room for another child");
        return;
    }
    // The component should belong to an object before children are added: without one, the child's
    // transform gets a null parent.
    ITransform* parentTransform = object ? object->getTransform() : nullptr;
    if (child->getTransform()) child->getTransform()->setParent(parentTransform);
    // Bones have a second transform, which is chained in the same way when both ends are bones.
    if (object && child->classId == ClassID::BONE && object->classId == ClassID::BONE) {
        auto* childBone = dynamic_cast<IBone*>(child);
        auto* ownerBone = dynamic_cast<IBone*>(object);
        if (childBone && ownerBone && childBone->getSecondTransform())
            childBone->getSecondTransform()->setParent(ownerBone->getSecondTransform());
    }
}

void cObjectTreeComponent::removeChild(IObject* child)
{
    int64_t i = children.find(child);
    // An object that is not in the list is left alone, including its transform's parent.
    if (i < 0) return;
    if (child->getTransform()) child->getTransform()->setParent(nullptr);
    children.eraseKeepingOrder(uint16_t(i));
}

IObject* cObjectTreeComponent::getChild(uint16_t idx)
{
    uint16_t nChild = children.count;
    if (!KCHECK(MODULE_BASE, "cObjectTreeComponent::getChild", idx < nChild)) return nullptr;
    return children[idx];
}

bool cObjectTreeComponent::resolve()
{
    valid = 1;
    for (uint16_t i = 0; i < children.count; ++i)
        if (children[i]->getTransform()) children[i]->getTransform()->update();
    return true;
}

cBase* createObjectTreeComponent()
{
    return new cObjectTreeComponent();
}
