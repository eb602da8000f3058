#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "base/baseinit.h"
#include "base/resource/fileshader.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/rules/tarmol2tutorialscript.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filemanager.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "script/scriptsystem.h"
#include "implementation/window/iview.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/sampledatagamefixture.h"
#include "window/windowinit.h"

namespace {

// The tutorial level in process on the sample data, on a fixed clock of 100 passes a second.
class Tarmol2TutorialOnSampleData : public SampleDataGameFixture {
protected:
    Tarmol2TutorialOnSampleData() : SampleDataGameFixture(5) {}
};

// Live objects, leaving out the shaders: the shader manager keeps what it
// compiled until the base services go.
uint32_t liveObjectsButShaders()
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < getLiveObjectCount(); ++i)
        if (!dynamic_cast<cFileShader*>(getLiveObject(i))) ++n;
    return n;
}

template <typename Record>
Record* recordOf(IScriptComponent* component, const char* name)
{
    return component ? static_cast<Record*>(component->getEnvironment()->getParameter(name)) : nullptr;
}

} // namespace

TEST_F(Tarmol2TutorialOnSampleData, MessagesMoveOnByOkAndByTheGameEventsTheyWaitFor)
{
    LogScope log;
    cTarmol2 game;
    // Registrations made by the game object last for the process; everything
    // the level and its tutorial make goes again at shutdown.
    const uint32_t baseline = liveObjectsButShaders();
    game.init("korvane -loadLevel levels/green/tutorial/tutorial.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    ITarmol2Profile* profile = game.getProfile();
    ASSERT_NE(profile, nullptr);
    profile->createProfile("Pupil", ITarmol2Profile::GENDER_MALE);
    IScriptComponent* component = game.getTutorialScriptComponent();
    ASSERT_NE(component, nullptr);
    auto* tutorial = recordOf<cTarmol2TutorialScriptNativeStruct>(component, cTarmol2TutorialScript::RECORD_NAME);
    auto* rules = recordOf<cTarmol2GameScriptNativeStruct>(game.getLevelScriptComponent(),
                                                           cTarmol2GameScript::RECORD_NAME);
    auto* player = recordOf<cTarmol2PlayerControlScriptNativeStruct>(game.getPlayerControlScriptComponent(),
                                                                     cTarmol2PlayerControlScript::RECORD_NAME);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(rules->tutorialScriptComponent, component);
    EXPECT_EQ(player->tutorialScriptComponent, component);
    EXPECT_EQ(tutorial->level, game.getHudLevel());

    // The level skipped its fade-in: the first message comes with the first
    // passes, over the first box of the field, and pauses the game.
    run(2);
    EXPECT_FLOAT_EQ(rules->totalLevelAreaSize, (800.0f - 28.0f) * (428.0f - 248.0f));
    EXPECT_NE(tutorial->messageObjects[0], nullptr);
    EXPECT_NE(tutorial->messageObjects[18], nullptr);
    EXPECT_NE(tutorial->buttonOk, nullptr);
    ASSERT_EQ(tutorial->currentTutorial, 0) << log->all();
    EXPECT_EQ(rules->paused, 1);
    run(200);
    EXPECT_EQ(tutorial->currentTutorial, 0);

    cScriptSystem* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    ASSERT_NE(scripts, nullptr);
    enum eAction { OK, CLICK_OUTSIDE, CLICK_OK, CUT, EVENT };
    struct tStep {
        eAction action;
        const char* event;
        uint8_t shown;
        int8_t paused;
    };
    const tStep steps[] = {
        {CLICK_OUTSIDE, nullptr, 0, 1}, // a click off the button confirms nothing
        {OK, nullptr, 1, 1},
        {CLICK_OK, nullptr, 2, 0},               // the moving message waits for the first cut
        {EVENT, "tutorialFinished", 2, 0},       // too early: nothing
        {CUT, nullptr, 3, 0},
        {EVENT, "steppedIntoWater", 4, 0},       // over the current message
        {EVENT, "steppedIntoWater", 4, 0},       // only once
        {EVENT, "firstLandConquered", 5, 1},
        {EVENT, "firstLandConquered", 5, 1},     // only once
        {OK, nullptr, 6, 0},
        {EVENT, "firstBadgeCaptured", 7, 1},
        {OK, nullptr, 8, 1},
        {OK, nullptr, 9, 1},
        {OK, nullptr, 10, 0},
        {EVENT, "tutorialFinished", 10, 0},      // during message 10 it changes nothing
        {EVENT, "dragonCaptured", 11, 1},
        {OK, nullptr, 12, 1},
        {OK, nullptr, 13, 0},
        {EVENT, "powerupPickedUp", 13, 0},       // only during message 15
        {EVENT, "towerDestroyed", 14, 1},
        {OK, nullptr, 15, 0},
        {EVENT, "powerupPickedUp", 16, 1},
        {OK, nullptr, 17, 0},
        {EVENT, "tutorialFinished", 18, 1},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(std::to_string(tutorial->currentTutorial) + " then " + (s.event ? s.event : "a key"));
        switch (s.action) {
        case OK: tutorial->keyReturn = 1.0f; break;
        case CLICK_OUTSIDE:
        case CLICK_OK: {
            // The window's pointer reaches the record through the input service
            // every pass: the click's own step is asked directly. Off the
            // button: the window's top left corner; on it: the middle of the
            // greeting's button.
            float point[2] = {0.0f, 1.0f};
            if (s.action == CLICK_OK) point[0] = 355.5f / 1280.0f, point[1] = 580.0f / 800.0f;
            application->getView()->transformScreenToMousePosition(point);
            tutorial->mousePosX = point[0];
            tutorial->mousePosY = point[1];
            tutorial->lastMouseButton0 = 0.0f;
            tutorial->mouseButton0 = 1.0f;
            cTarmol2TutorialScript::stepOkButton(tutorial);
            break;
        }
        case CUT: player->keyEnter = 1.0f; break;
        case EVENT: EXPECT_EQ(scripts->callFunction(component, s.event, nullptr), 1); break;
        }
        run(1);
        EXPECT_EQ(tutorial->currentTutorial, s.shown);
        EXPECT_EQ(rules->paused, s.paused);
    }
    EXPECT_EQ(scripts->callFunction(component, "noSuchFunction", nullptr), 0);
    EXPECT_EQ(profile->getTutorialState(), 0);

    // Confirming the last message stores the tutorial as done and returns to the menu.
    tutorial->keyReturn = 1.0f;
    run(3);
    EXPECT_EQ(profile->getTutorialState(), 2);
    EXPECT_EQ(game.getLevel(), nullptr);
    EXPECT_EQ(game.getTutorialScriptComponent(), nullptr);
    EXPECT_TRUE(game.isInMenu());
    game.shutdown();
    EXPECT_EQ(liveObjectsButShaders(), baseline);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

TEST_F(Tarmol2TutorialOnSampleData, ALadyIsGreetedAsOne)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green/tutorial/tutorial.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getProfile(), nullptr);
    game.getProfile()->createProfile("Pupil", ITarmol2Profile::GENDER_FEMALE);
    run(2);
    auto* tutorial = recordOf<cTarmol2TutorialScriptNativeStruct>(game.getTutorialScriptComponent(),
                                                                  cTarmol2TutorialScript::RECORD_NAME);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->messageObjects[1], nullptr) << log->all();
    EXPECT_EQ(std::string(tutorial->messageObjects[1]->getObjectName()).rfind("tutorial.greetingsLady(", 0), 0u);
    game.shutdown();
}
