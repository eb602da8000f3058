/*
 * Tests two static helpers of cPlof on hand-built objects, then the whole game inside the demo
 * application. The helper tests create a bare kernel context, register just the factories they
 * need, and take shared components and children off again before deleting them. The game tests
 * start the application on a data folder, call init, run some passes and shut down, once with the
 * sample data and once with an empty folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/baseinit.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/bone.h"
#include "base/scene/skinanim.h"
#include "game/plof/plof.h"
#include "game/plof/plofcharactercontrolscriptscomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "physics/physicsinit.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/demogamefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

TEST(PlofCharacter, TheSkinAnimationIsTheCharactersOwnOrItsSecondChilds)
{
    createKernelContext();
    setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
    LogScope log;
    auto* own = new cSkinAnimComponent();
    auto* second = new cSkinAnimComponent();
    {
        // Its own skin animation: the children are not looked at.
        cObject character;
        character.setComponent(OBJECT_SKINANIM_COMPONENT, own);
        EXPECT_EQ(cPlof::findSkinAnim(&character), own);
        // Detached before character goes out of scope, since the test deletes own itself at the
        // end.
        character.detachComponent(OBJECT_SKINANIM_COMPONENT);
    }
    cObject body, skin, third;
    // Only the second part carries an animation. With three parts it is still at index 1, yet the
    // lookup must refuse it because the child count is not 2.
    skin.setComponent(OBJECT_SKINANIM_COMPONENT, second);
    struct tCase {
        const char* what;
        int children;
        bool found;
    };
    const tCase cases[] = {{"two parts: the second one's", 2, true}, {"one part", 1, false}, {"three parts", 3, false}};
    for (const tCase& c : cases) {
        cObject character;
        auto* tree = new cObjectTreeComponent();
        character.setComponent(OBJECT_TREE_COMPONENT, tree);
        IObject* parts[3] = {&body, &skin, &third};
        for (int i = 0; i < c.children; ++i) tree->addChild(parts[i]);
        // Without this, the message logged for one part would satisfy the check for three parts.
        log->clear();
        EXPECT_EQ(cPlof::findSkinAnim(&character), c.found ? second : nullptr) << c.what;
        EXPECT_EQ(log->contains("otmp->getNChild() == 2"), !c.found) << c.what;
        // The parts are reused by the next case and outlive this character, so its tree must let
        // go of them first.
        for (int i = 0; i < c.children; ++i) tree->removeChild(parts[i]);
    }
    EXPECT_EQ(cPlof::findSkinAnim(nullptr), nullptr);
    skin.detachComponent(OBJECT_SKINANIM_COMPONENT);
    delete own;
    delete second;
    destroyKernelContext();
}

TEST(PlofCharacter, TheWeaponHangsOnTheBoneRhdOnly)
{
    createKernelContext();
    setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
    setKernelFactory(ClassID::SKINANIM_COMPONENT, createSkinAnimComponent);
    LogScope log;
    auto* root = new cBone();
    root->setObjectName("root");
    auto* hand = new cBone();
    // Starts under another name so that the rename further down is the only difference between the
    // failing and the succeeding attempt.
    hand->setObjectName("lhd");
    auto* rootTree = new cObjectTreeComponent();
    root->setComponent(OBJECT_TREE_COMPONENT, rootTree);
    rootTree->addChild(hand);
    cObject skin, weapon;
    auto* anim = new cSkinAnimComponent();
    skin.setComponent(OBJECT_SKINANIM_COMPONENT, anim);
    // The bones are found through the root's tree, so the skeleton is put together before it is
    // handed over.
    anim->setSkinObject(&skin, root);
    log->clear(); // a bare skin object has nothing to draw, which is not what this is about

    // No bone of that name: the weapon stays unattached and nothing is logged.
    EXPECT_FALSE(cPlof::attachWeapon(anim, &weapon));
    // A failed attempt must not leave an empty tree component behind on the bone.
    EXPECT_EQ(hand->getComponent(OBJECT_TREE_COMPONENT), nullptr);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();

    hand->setObjectName("rhd");
    ASSERT_TRUE(cPlof::attachWeapon(anim, &weapon));
    // The test never gave hand a tree component, so the one found here was added by attachWeapon.
    auto* handTree = dynamic_cast<cObjectTreeComponent*>(hand->getComponent(OBJECT_TREE_COMPONENT));
    ASSERT_NE(handTree, nullptr);
    EXPECT_EQ(handTree->getNChild(), 1u);
    EXPECT_EQ(handTree->getChild(0), &weapon);
    // The weapon lives on the stack and hand is deleted below, so the link between them is cut
    // first.
    handTree->removeChild(&weapon);
    EXPECT_FALSE(cPlof::attachWeapon(nullptr, &weapon));

    skin.detachComponent(OBJECT_SKINANIM_COMPONENT);
    delete anim;
    // Unlinked before either bone is deleted, so that the root's tree holds no pointer to a
    // deleted child.
    rootTree->removeChild(hand);
    delete hand;
    delete root;
    destroyKernelContext();
}

namespace {

class PlofGame : public DemoGameFixture {
protected:
    // Hides the base version and leaves only the folder open. It is not called from SetUp, so each
    // test calls it once its data folder exists.
    void start(const std::string& folder) { DemoGameFixture::start(1, folder, true); }
};

} // namespace

TEST_F(PlofGame, SetsUpTheCharacterWithWeaponSkinAndControl)
{
    start(sampleData());
    // Opened after start, so messages from the application's own start-up do not count in the
    // checks below.
    LogScope log;
    {
        cPlof game;
        game.init("", application->getPerspective(), application->getView());
        ASSERT_NE(game.getCharacter(), nullptr) << log->all();
        EXPECT_STREQ(game.getCharacter()->getObjectName(), "character");
        ASSERT_NE(game.getSkinAnim(), nullptr);
        EXPECT_NE(game.getCharacterScript(), nullptr);
        EXPECT_EQ(getKernelFactory(ClassID::CHARACTER_SCRIPT_COMPONENT), createPlofCharacterControlScriptComponent);
        // No key is pressed during these passes, so the character has to settle in idle.
        run(10);
        uint8_t atEnd = 0;
        EXPECT_STREQ(game.getSkinAnim()->getActiveAnimation(&atEnd), "idle");
        game.shutdown();
    }
    // A failed setup step logs its condition as text, so the absence of these strings shows that
    // both character and weapon were found.
    EXPECT_FALSE(log->contains("character != NULL")) << log->all();
    EXPECT_FALSE(log->contains("weapon != NULL")) << log->all();
}

TEST_F(PlofGame, WithoutTheCharacterTheSetUpStopsAndTheGameRunsAndTearsDown)
{
    // A folder without the sample data: the yard and its character do not load.
    cTempFolder empty;
    // The folder object is declared before the game and therefore destroyed after it, so it stays
    // in place for the whole run.
    start(empty.path());
    LogScope log;
    cPlof game;
    game.init("", application->getPerspective(), application->getView());
    EXPECT_TRUE(log->contains("character != NULL")) << log->all();
    EXPECT_EQ(game.getCharacter(), nullptr);
    EXPECT_EQ(game.getCharacterScript(), nullptr);
    // The passes run with character and script both null, which shows that stepping and shutdown
    // do not depend on them.
    run(5);
    game.shutdown();
}
