/*
 * Drives the name entry and leaderboard screens through their script life cycle, from key event to
 * HUD text and back to the station or race state. The fixture supplies a HUD record with a few
 * labels, a hand-moved clock and a station with a fixed ranking. Each test opens a screen, fills
 * its record, calls init, sets visible and then steps once per simulated frame. Closing takes two
 * steps: the first acts on Enter and clears visible, the next empties the texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/brevoldtrack/hud/brevoldtrackscreeninputcomponents.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "network/vyrantremoteclient.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"

namespace {

// A clock the test moves by hand.
class cHandTimer : public cWin32KernelTimer {
public:
    // The two values are independent: moving time does not change the frame step, which stays at
    // 0.05 s.
    float time = 10.0f, step = 0.05f;
    float getTimeSeconds() override { return time; }
    float getDeltaSeconds() override { return step; }
};

// A station that reports a fixed ranking and keeps the name it was given.
class cStation : public cVyrantRemoteClient {
public:
    std::string given;
    std::vector<std::string> names = {"ANNA", "BOB", "CID"};
    void setPlayerName(const char* name) override { given = name ? name : ""; }
    uint8_t getLeaderboardCount() override { return uint8_t(names.size()); }
    // The row is not checked here, so it must be below getLeaderboardCount. The returned pointer
    // stays valid as long as names is left unchanged.
    const char* getLeaderboardName(uint8_t row) override { return names[row].c_str(); }
    int32_t getLeaderboardPosition(uint8_t row) override { return row + 1; }
    float getLeaderboardTime(uint8_t row) override { return 83.456f + float(row); }
    // Rows count from 0 while positions count from 1, so the local player is BOB in position 2.
    int32_t getPlayerRow() override { return 1; }
};

class BrevoldTrackRaceControlScreens : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassIDs::REMOTE_CLIENT, &station);
        registerBrevoldTrackScriptData();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        // Just enough labels for the checks: keys 0 (digit 0), 10 (A) and 36 (one past Z), then
        // the name labels of rows 1 and 2. Tests address them by their place in this list, so
        // labels[3] is row 1.
        for (const char* name : {"keyc.000", "keyc.010", "keyc.036", "lboard_name.001", "lboard_name.002"}) {
            cBrevoldTrackHudLoader::tLabel label;
            label.name = name;
            labels.push_back(label);
        }
        // The HUD keeps a pointer into the vector, so no label may be added after this.
        hud->labels = labels.data();
        hud->nLabel = int32_t(labels.size());
        hud->yellowColor[0] = 1.0f;
        hud->yellowColor[1] = 0.8f;
        loopEnvironment = loopScript.createEnvironment();
    }
    void TearDown() override
    {
        // The screens go first, because their records refer to the HUD and loop environments
        // destroyed below.
        for (auto& [script, environment] : screens) {
            script->exit(environment);
            script->destroyEnvironment(environment);
        }
        loopScript.destroyEnvironment(loopEnvironment);
        hudScript.destroyEnvironment(hudEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassIDs::REMOTE_CLIENT, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }
    // Creates the environment and notes it for TearDown, which calls exit on it. Init is left to
    // the test, since the record has to be filled in before.
    IScriptEnvironment* open(IScript* script)
    {
        IScriptEnvironment* environment = script->createEnvironment();
        screens.emplace_back(script, environment);
        return environment;
    }
    // Sends a key event (1 pressed, 2 held, 4 released) to the screen's input component.
    static void key(cBrevoldTrackScreenInputComponent* component, uint16_t code, uint8_t event)
    {
        // The component takes a binding index, so the code is looked up in its keymap; a code that
        // is not bound sends nothing.
        for (uint16_t b = 0; b < component->getNKeymap(); ++b)
            if (component->getKeymapCode(b) == code) component->handleKeyevent(b, event);
    }
    // Shorthand for press and release. A plain int as the third argument would be ambiguous
    // between the two overloads, which is why held events are passed as uint8_t(2).
    static void key(cBrevoldTrackScreenInputComponent* component, uint16_t code, bool down)
    {
        key(component, code, uint8_t(down ? 1 : 4));
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    cHandTimer timer;
    cStation station;
    cNullRenderTarget target;
    cBrevoldTrackHudScript hudScript;
    cBrevoldTrackLoopScript loopScript;
    IScriptEnvironment* hudEnvironment = nullptr;
    IScriptEnvironment* loopEnvironment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    std::vector<cBrevoldTrackHudLoader::tLabel> labels;
    cBrevoldTrackNameEnterScreenScript nameScript;
    cBrevoldTrackLeaderboardScreenScript boardScript;
    std::vector<std::pair<IScript*, IScriptEnvironment*>> screens;
};

TEST_F(BrevoldTrackRaceControlScreens, NameEntryTypesRepeatsAndHandsTheNameToTheStation)
{
    cBrevoldTrackNameEnterScreenScript& script = nameScript;
    IScriptEnvironment* environment = open(&script);
    cBrevoldTrackNameEnterScriptNativeStruct* n = cBrevoldTrackNameEnterScreenScript::getRecord(environment);
    n->hudData = hud;
    n->renderTarget = &target;
    script.init(environment);
    n->visible = true;
    script.step(environment);
    EXPECT_STREQ(hud->nameEnterHeader, "Enter your name:");
    EXPECT_EQ(labels[0].value, "0");
    EXPECT_EQ(labels[1].value, "A");
    EXPECT_EQ(labels[2].value, ""); // past the alphabet
    EXPECT_EQ(n->selectedCharacter & 0xFFu, 10u);

    // Right held through frames of 1/16 s: a repeat comes more than 0.1 s
    // after the last one, the first 0.25 s after the press, so it pulses at
    // the press and at 0.3125 and 0.4375 s: A -> D.
    key(n->inputComponent, 205, true);
    // Sixteenths of a second are exact in binary, so the limits are tested without rounding: at i
    // = 4 exactly 0.25 s have passed, which is not yet more than 0.25, and the first repeat falls
    // on i = 5. The second falls on i = 7, 0.125 s later. Three pulses take the key from 10 to 13.
    for (int i = 0; i <= 7; ++i) {
        if (i > 0) key(n->inputComponent, 205, uint8_t(2));
        script.step(environment);
        timer.time += 0.0625f;
    }
    key(n->inputComponent, 205, false);
    script.step(environment);
    EXPECT_EQ(n->selectedCharacter & 0xFFu, 13u);
    key(n->inputComponent, 200, true); // accept D
    script.step(environment);
    key(n->inputComponent, 200, false);
    EXPECT_EQ(n->inputCharacter, 1);
    // Enter arrives while the mark blinks at the second place, so the station gets just "D",
    // without the mark.
    key(n->inputComponent, 28, true);
    script.step(environment);
    EXPECT_TRUE(n->nameEntered);
    EXPECT_FALSE(n->visible);
    EXPECT_EQ(station.given, "D");
    script.step(environment); // closing empties the texts
    EXPECT_STREQ(hud->enteredName, "");
    EXPECT_EQ(labels[1].value, "");
}

// Without a pad its sliders never report: a letter taken by key stays,
// however long the player takes over the next one.
TEST_F(BrevoldTrackRaceControlScreens, NameEntryKeepsAKeyedLetterWithoutAPad)
{
    IScriptEnvironment* environment = open(&nameScript);
    cBrevoldTrackNameEnterScriptNativeStruct* n = cBrevoldTrackNameEnterScreenScript::getRecord(environment);
    n->hudData = hud;
    n->renderTarget = &target;
    nameScript.init(environment);
    n->visible = true;
    nameScript.step(environment);
    key(n->inputComponent, 200, true); // accept A
    nameScript.step(environment);
    key(n->inputComponent, 200, false);
    // 32 frames of 1/16 s let two seconds pass with no key down.
    for (int i = 0; i < 32; ++i) {
        timer.time += 0.0625f;
        nameScript.step(environment);
    }
    EXPECT_EQ(n->inputCharacter, 1);
    // Only the first character is compared, because the place after it belongs to the blinking
    // mark.
    EXPECT_EQ(hud->enteredName[0], 'A');
}

TEST_F(BrevoldTrackRaceControlScreens, LeaderboardShowsTheRankingAndContinuesOnEnter)
{
    cBrevoldTrackLeaderboardScreenScript& script = boardScript;
    IScriptEnvironment* environment = open(&script);
    cBrevoldTrackLeaderboardScriptNativeStruct* b = cBrevoldTrackLeaderboardScreenScript::getRecord(environment);
    b->hudScriptEnvironment = hudEnvironment;
    b->loopScriptEnvironment = loopEnvironment;
    b->renderTarget = &target;
    script.init(environment);
    // Row 2 gets the default colour beforehand, so the screen has nothing to change there and must
    // leave dirty at 0. Row 1 is the local player's and has to turn yellow, which sets its dirty
    // flag.
    std::memcpy(labels[4].color, hud->defaultColor, sizeof(labels[4].color));
    b->visible = 1;
    script.step(environment);
    EXPECT_STREQ(hud->lboardTitle, "DAILY RANKING");
    EXPECT_STREQ(hud->lboardPos0, "1.");
    EXPECT_STREQ(hud->lboardName1, "BOB");
    EXPECT_STREQ(hud->lboardTime0, "01:23:45");
    // The station reports three names, so rows from index 3 on are padded with dashes.
    EXPECT_STREQ(hud->lboardName3, "-");
    EXPECT_STREQ(hud->lboardTime8, "-");
    EXPECT_FLOAT_EQ(labels[3].color[1], 0.8f); // the local player's row
    EXPECT_EQ(labels[3].dirty, 1);
    EXPECT_EQ(labels[4].dirty, 0); // already in the default colour: not rebuilt

    key(b->inputComponent, 208, true);
    script.step(environment);
    EXPECT_EQ(b->visible, 1); // down has no effect of its own
    key(b->inputComponent, 28, true);
    script.step(environment);
    EXPECT_EQ(b->visible, 0);
    // Continuing is passed on through the race state, which the screen reaches by its
    // loopScriptEnvironment.
    EXPECT_EQ(cBrevoldTrackLoopScript::getRaceState(loopEnvironment)->showAfterSummaryScreen, 2);
    script.step(environment);
    EXPECT_STREQ(hud->lboardName1, "");
}

} // namespace
