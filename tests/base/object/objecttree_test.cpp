/*
 * Checks how a tree component ties child objects to its owner. Moving the owner updates each
 * child's parent matrix at once, but a child's registered world matrix changes only when resolve()
 * runs. Removal keeps the order of the remaining children and hands the removed one back to the
 * caller, who must then delete it.
 */
#include "base/scene/scenetestsupport.h"
#include "support/logcapture.h"

namespace {

using ObjectTree = SceneFixture;

} // namespace

TEST_F(ObjectTree, ChildrenFollowTheOwner)
{
    cObject* owner = newObject();
    auto* tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
    EXPECT_STREQ(tree->getName(), "Simple Object Tree Component");
    owner->setComponent(OBJECT_TREE_COMPONENT, tree);
    cObject* child = newObject();
    child->getTransform()->setPosition(Vector4(1, 0, 0, 0));
    float childWorld[16];
    // Registered while the child still has no parent, so the buffer first holds the child's own x
    // of 1.
    child->getTransform()->registerUpdatePointer(childWorld, UPDATE_WORLD_MATRIX_FLOATS);
    tree->addChild(child);

    owner->getTransform()->setPosition(Vector4(10, 0, 0, 0));
    EXPECT_FLOAT_EQ(transformOf(child)->getParentMatrix().col[3].x, 10.0f);
    EXPECT_FLOAT_EQ(childWorld[12], 1.0f) << "the child's world waits for the tree's pass";
    EXPECT_TRUE(tree->resolve());
    // Owner's 10 plus the child's local 1.
    EXPECT_FLOAT_EQ(childWorld[12], 11.0f);
    delete owner; // releases the child too
}

TEST_F(ObjectTree, RemoveKeepsOrder)
{
    LogScope log;
    cObject* owner = newObject();
    auto* tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
    owner->setComponent(OBJECT_TREE_COMPONENT, tree);
    cObject* children[3];
    for (cObject*& c : children) {
        c = newObject();
        tree->addChild(c);
    }
    tree->removeChild(children[1]);
    ASSERT_EQ(tree->getNChild(), 2);
    // Taking out the middle child moves the last one from index 2 to 1, leaving no gap.
    EXPECT_EQ(tree->getChild(0), children[0]);
    EXPECT_EQ(tree->getChild(1), children[2]);
    EXPECT_EQ(transformOf(children[1])->getParent(), nullptr);
    tree->removeChild(children[1]); // not a child any more: nothing
    EXPECT_EQ(tree->getNChild(), 2);
    EXPECT_TRUE(log->lines().empty());

    // Index 2 equals the count and is thus the first invalid one: it is logged and yields null.
    EXPECT_EQ(tree->getChild(2), nullptr);
    EXPECT_TRUE(log->contains("idx < nChild"));
    delete owner;
    // No longer in the tree, so deleting the owner did not release it.
    delete children[1];
}
