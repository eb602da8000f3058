/*
 * Runs the message box script together with the HUD and race loop scripts, each in its own
 * environment, and with a fake renderer. The fixture links the three through their records; the
 * test then sets the text and the visible flag, sends key events and calls step. Opening the box
 * copies its text into the HUD labels, requests a pause and freezes rendering. Enter hides the box
 * and empties the labels, and one more step withdraws the pause request and the prompt.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/bareinput.h"
#include "support/logcapture.h"

namespace {

class BrevoldTrackMessageBox : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::RENDER, &render);
        registerBrevoldTrackScriptData();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        // Names count from 001 but the vector from 0, so labels[6] is tutorial_text.007, which the
        // box knows as tutorial_text_6.
        for (uint32_t line = 1; line <= NUM_MESSAGEBOX_LINES; ++line) {
            cBrevoldTrackHudLoader::tLabel label;
            char name[32];
            std::snprintf(name, sizeof(name), "tutorial_text.%03u", line);
            label.name = name;
            labels.push_back(label);
        }
        // Taken only after the last push_back, because a growing vector moves its elements and
        // would leave this pointer dangling.
        hud->labels = labels.data();
        hud->nLabel = int32_t(labels.size());
        loopEnvironment = loopScript.createEnvironment();
        race = cBrevoldTrackLoopScript::getRaceState(loopEnvironment);
        race->pauseNode = &pause;
        race->playerInputComponentIndex = 3;
        environment = script.createEnvironment();
        box = cBrevoldTrackMessageBoxScript::getRecord(environment);
        // Both environments must be set before init: the test expects the box's label pointers to
        // be bound as soon as the fixture is ready.
        box->hudScriptEnvironment = hudEnvironment;
        box->loopScriptEnvironment = loopEnvironment;
        script.init(environment);
    }
    // Undoes SetUp from the box outwards. The box exits while the HUD and loop environments it
    // refers to still exist, and the container is deleted only after its service entry has been
    // cleared.
    void TearDown() override
    {
        script.exit(environment);
        script.destroyEnvironment(environment);
        loopScript.destroyEnvironment(loopEnvironment);
        hudScript.destroyEnvironment(hudEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::RENDER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }
    // Finds the bindings for the code in the box's own keymap, since handleKeyevent takes a
    // binding index and not a key code. One step follows, so the caller sees the state right after
    // the press; no release is sent.
    void pressEnter(uint16_t code)
    {
        auto* component = box->inputComponent;
        for (uint16_t b = 0; b < component->getNKeymap(); ++b)
            if (component->getKeymapCode(b) == code) component->handleKeyevent(b, 1);
        script.step(environment);
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    racetest::cFadeRender render;
    cBrevoldTrackPause pause;
    cBrevoldTrackHudScript hudScript;
    cBrevoldTrackLoopScript loopScript;
    cBrevoldTrackMessageBoxScript script;
    std::vector<cBrevoldTrackHudLoader::tLabel> labels;
    IScriptEnvironment* hudEnvironment = nullptr;
    IScriptEnvironment* loopEnvironment = nullptr;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
    cBrevoldTrackMessageBoxScriptNativeStruct* box = nullptr;
};

TEST_F(BrevoldTrackMessageBox, OpensPausedWithItsLinesAndEnterGivesTheRaceBack)
{
    EXPECT_EQ(box->tutorial_text_6, &labels[6]);
    EXPECT_EQ(labels[0].visible, 0);
    std::strcpy(box->messageText[0], "tutorial_0_0");
    box->visible = 1;
    script.step(environment);
    EXPECT_EQ(labels[0].value, "tutorial_0_0");
    EXPECT_EQ(labels[6].visible, 1); // an empty line still belongs to the box
    EXPECT_EQ(pause.getRequest(), 1);
    EXPECT_EQ(render.frozen.back(), true);
    EXPECT_STREQ(hud->tutSumscrPressAnyKey, "Press ENTER to continue");

    // Either code must close the box. Each pass starts with the box open, which is why the loop
    // ends by showing it again and stepping.
    for (uint16_t code : {uint16_t(28), uint16_t(156)}) {
        pressEnter(code);
        EXPECT_EQ(box->visible, 0) << code;
        EXPECT_EQ(labels[0].visible, 0);
        EXPECT_TRUE(labels[0].value.empty());
        script.step(environment); // the closing work
        EXPECT_EQ(pause.getRequest(), 0);
        EXPECT_STREQ(hud->tutSumscrPressAnyKey, "");
        box->visible = 1;
        script.step(environment);
    }
}

} // namespace
