/*
 * Drives the track menu from parsed page markup and checks what it does to a fake scene, to the
 * shared record and to the log. Two fixtures parse small menus; the tests then call the page
 * object itself, or build a rules or option-pages object over a description, a sequencer and the
 * scene. Input goes in as key events, page and point changes, or time steps; results are read back
 * as recorded scene calls, record members and log lines. Scene checks ask whether a call was
 * recorded at all, so a test clears the list after its setup wherever earlier calls could answer
 * for later ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/menu/brevoldtrackmenupages.h"
#include "game/brevoldtrack/menu/brevoldtrackmenurules.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "support/logcapture.h"
#include "game/brevoldtrack/menufakes.h"

namespace {

// Turns scene calls into short strings, so that a test can compare a whole call, arguments
// included, with one literal. Floats go through std::to_string and carry six decimals: a fade to
// one half reads "fade mainmenu 0.500000". A changed wording here must be changed in the
// expectations too, since they compare the full text.
struct tFakeScene : menufakes::tQuietScene {
    std::vector<std::string> calls;
    // Labels go to a list of their own as name=text, so clearing the call list leaves the count of
    // built labels alone.
    std::vector<std::string> built;
    void setGroupVisible(const char* group, bool visible) override
    {
        calls.push_back(std::string(visible ? "show " : "hide ") + group);
    }
    void fadeGroup(const char* group, float value) override
    {
        calls.push_back(std::string("fade ") + group + " " + std::to_string(value));
    }
    void setObjectVisible(const char* name, bool visible) override
    {
        calls.push_back(std::string(visible ? "showObject " : "hideObject ") + name);
    }
    // The last colour given to an object, by object name. The call list holds only the name, so a
    // test that cares about the values reads them here.
    std::map<std::string, std::vector<float>> colours;
    void setObjectColour(const char* name, const float* colour) override
    {
        calls.push_back(std::string("colour ") + name);
        // Copies four floats, so the caller's array may be gone when the test looks; it must hold
        // at least four.
        colours[name].assign(colour, colour + 4);
    }
    void setCameraTarget(const char* name) override { calls.push_back(std::string("camera ") + name); }
    // The object name is dropped: tests look at the arrow number only, where -1 stands for no
    // arrow.
    void placeArrow(int32_t arrow, const char*) override { calls.push_back("arrow " + std::to_string(arrow)); }
    void buildLabel(tMenuLabel& label, const char* text) override { built.push_back(label.name + "=" + text); }
    void playSound(const char* cue) override { calls.push_back(std::string("sound ") + cue); }
    void queueCameras(const char* const* names, uint32_t count) override
    {
        // One entry holds the whole queue with the cameras in order, so a single comparison also
        // checks their sequence and count.
        std::string call = "queue";
        for (uint32_t i = 0; i < count; ++i) call += std::string(" ") + names[i];
        calls.push_back(call);
    }
    void setPictureOffset(const char* name, float u, float v) override
    {
        calls.push_back(std::string("offset ") + name + " " + std::to_string(u) + " " + std::to_string(v));
    }
    void setMenuCarVisible(bool visible) override { calls.push_back(visible ? "car shown" : "car hidden"); }
    void applyPaint() override { calls.push_back("paint"); }
    void setObjectFade(const char* name, float value) override
    {
        calls.push_back(std::string("fadeObject ") + name + " " + std::to_string(value));
    }
    // Matches whole strings only, and tells neither how often nor in which order calls came. A
    // negative check therefore needs the exact text the call would have had, or it passes for the
    // wrong reason.
    bool has(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

using menufakes::tNoHost;

// The menu that most tests here share. The init blocks select main_a and mapSelect. The label of
// main_b takes its text from currMapName, so it is empty until a test fills that member, and
// c_text is the one label marked dynamic. No action leads to main_aRight, which is reached only
// through its id. The two load sequences differ in one step: "comeUp" has a fadeIn, "wait" has
// none.
const char* const kPages = R"(<page name="MainMenu" groupName="mainmenu">
  <init>
    <setPoint>main_a</setPoint>
  </init>
  <label name="a_text" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="First" />
  <label name="b_text" dynamic="false" align="left" fixSize=0 charset="f" material="w" refValue="currMapName" />
  <label name="c_text" dynamic="true" align="left" fixSize=0 charset="f" material="w" refValue="freePlayLaps" format="%d_laps" />
  <point id="main_a" objectName="a_text">
    <movecamera target="cam_main" />
    <setObjectVisible name="logo" visible="true" />
  </point>
  <point id="main_aRight" objectName="a_r">
  </point>
  <point id="main_b" objectName="b_text">
  </point>
  <point id="main_c" objectName="c_text">
  </point>
  <point id="main_campaign" objectName="a_text">
  </point>
  <action key="down" pointId="main_a">
    <playSound>menu_move</playSound>
    <nextPoint>main_b</nextPoint>
  </action>
  <action key="down" pointId="main_b">
    <nextPoint>main_c</nextPoint>
  </action>
  <action key="right" pointId="main_a">
    <increase amount=1 limit=9>freePlayLaps</increase>
  </action>
  <action key="enter" pointId="main_a" mouse="false">
    <hideGroup>mainmenu</hideGroup>
    <nextPage>Campaign</nextPage>
  </action>
  <action key="enter" pointId="main_c">
    <nextPage>AreYouSureBox</nextPage>
  </action>
</page>
<page name="Campaign" groupName="campaing_map_select">
  <init>
    <setPoint>mapSelect</setPoint>
  </init>
  <point id="mapSelect" objectName="map_d">
  </point>
  <point id="raceInfo" objectName="info">
  </point>
  <action key="esc" pointId="raceInfo">
    <nextPoint>mapSelect</nextPoint>
  </action>
  <action key="right" pointId="mapSelect">
    <nextPoint>raceInfo</nextPoint>
  </action>
  <action key="esc" pointId="mapSelect">
    <nextPage>MainMenu</nextPage>
  </action>
  <action key="enter" pointId="mapSelect">
    <nextPage>AreYouSureBox</nextPage>
  </action>
</page>
<loadSequence name="wait">
  <sleep time=0 canSkip="true" />
</loadSequence>
<loadSequence name="comeUp">
  <sleep time=0 canSkip="true" />
  <fadeIn time=1 volumeChange="false" />
</loadSequence>
)";

// The shared markup has no mapFadeSeq of its own. Tests that need the map fade to start parse this
// longer text into a description and sequencer of their own. The sleep cannot be skipped.
std::string menuWithMapFade()
{
    return menufakes::menuText(std::string(kPages) + menufakes::kAreYouSureBox +
                               "<loadSequence name=\"mapFadeSeq\">\n"
                               "  <sleep time=0.3 canSkip=\"false\" />\n"
                               "</loadSequence>\n");
}

// googletest builds a new fixture for each test, so the active page, the record and the recorded
// calls of one test do not reach the next.
class MenuPages : public ::testing::Test, public menufakes::tParsedMenu<tFakeScene, cBrevoldTrackMenuPages> {
protected:
    MenuPages() : tParsedMenu(std::string(kPages) + menufakes::kAreYouSureBox) {}
};

TEST_F(MenuPages, ShowingAPageSelectsItsInitialPointAndFadesTheOldOne)
{
    // The init block names main_a, and selecting that point runs its own steps: the camera move
    // and the logo both come from the point, not from the page.
    ASSERT_TRUE(pages.setActivePage("MainMenu")) << log->all();
    EXPECT_TRUE(scene.has("show mainmenu"));
    EXPECT_TRUE(scene.has("camera cam_main"));
    EXPECT_TRUE(scene.has("showObject logo"));
    EXPECT_TRUE(scene.has("arrow -1")); // "a_text" names no arrow
    ASSERT_NE(pages.getActivePage()->activePoint, nullptr);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_a");

    ASSERT_TRUE(pages.setActivePage("Campaign"));
    EXPECT_EQ(record->gameType, 0);
    EXPECT_EQ(pages.getFadingPage()->name, "MainMenu");
    EXPECT_EQ(pages.getPreviousPage()->name, "MainMenu");
    scene.calls.clear();
    // A step of 0.25 leaves the old group at 0.5. The following step of 1.0 runs past the end of
    // the fade, which hides the group and clears the fading page.
    pages.stepFadingPage(0.25f);
    EXPECT_TRUE(scene.has("fade mainmenu 0.500000"));
    pages.stepFadingPage(1.0f);
    EXPECT_TRUE(scene.has("hide mainmenu"));
    EXPECT_EQ(pages.getFadingPage(), nullptr);

    // The campaign stays under the question box.
    ASSERT_TRUE(pages.setActivePage("AreYouSureBox"));
    EXPECT_EQ(pages.getFadingPage(), nullptr);

    // An unknown name is refused with false before anything changes, so the question box is still
    // the active page.
    EXPECT_FALSE(pages.setActivePage("Nowhere"));
    EXPECT_EQ(pages.getActivePage()->name, "AreYouSureBox");
}

TEST_F(MenuPages, DisabledPointsAreNotSelectedAndArrowsComeFromNames)
{
    pages.setActivePage("MainMenu");
    // Set directly on the parsed point. The refused selection must also leave the old point
    // active, which the second check confirms.
    pages.getActivePage()->findPoint("main_b")->disabled = 1;
    EXPECT_FALSE(pages.setActivePagePoint("main_b"));
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_a");
    // The letter after the last underscore decides, with or without digits before it: _l is 0, _r
    // is 1, _u is 3 and _d is 4. A numeric ending such as ".001" is ignored, "audio_11a" gives 2,
    // and a name without a known ending, the empty one included, gives -1.
    struct tCase {
        const char* name;
        int32_t arrow;
    } cases[] = {{"main_01_l", 0}, {"main_01_r", 1}, {"box_u", 3}, {"box_d.001", 4}, {"audio_11a", 2},
                 {"box_x", -1},    {"plain", -1},    {"", -1}};
    for (const tCase& c : cases) EXPECT_EQ(cBrevoldTrackMenuPages::arrowOfObjectName(c.name), c.arrow) << c.name;
}

TEST_F(MenuPages, KeysNavigateHighlightArrowsAndChangePages)
{
    // Without a text here the label of main_b would be empty, and Down would pass over that point
    // and land on main_c.
    std::strcpy(record->currMapName, "Map");
    pages.setActivePage("MainMenu");
    scene.calls.clear();
    // 208 is the code that triggers the "down" actions; below, 205 is "right", 28 is "enter" and 1
    // is "esc". The last argument tells whether the event came from the mouse.
    pages.handleKeyEvent(208, MENU_KEY_PRESS, false);
    EXPECT_TRUE(scene.has("sound menu_move"));
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_b");
    EXPECT_EQ(pages.getPreviousPoint()->id, "main_a");

    // Right on "main_a" shows "main_aRight" for a moment, then main_a again.
    pages.setActivePagePoint("main_a");
    // The markup gives main_a no nextPoint for this key. The highlighted point is found by its id,
    // "main_a" followed by "Right".
    pages.handleKeyEvent(205, MENU_KEY_PRESS, false);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_aRight");
    // The delay starts at 0.2 and the steps count it down: after the first 0.1 there is still time
    // left and the highlight stays, after the second it is used up and main_a returns.
    EXPECT_FLOAT_EQ(pages.getPointChangeDelay(), 0.2f);
    pages.stepPointChangeDelay(0.1f);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_aRight");
    pages.stepPointChangeDelay(0.1f);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_a");

    // A click is Enter, but not for an action written mouse="false".
    pages.handleKeyEvent(28, MENU_KEY_PRESS, true);
    EXPECT_EQ(pages.getActivePage()->name, "MainMenu");
    // The click above must not have changed the page. Clearing here ties the hidden group to the
    // Enter key that follows.
    scene.calls.clear();
    pages.handleKeyEvent(28, MENU_KEY_PRESS, false);
    EXPECT_EQ(pages.getActivePage()->name, "Campaign");
    EXPECT_TRUE(scene.has("hide mainmenu"));
}

TEST_F(MenuPages, EmptyLabelsArePassedOverAndCampaignBackLeavesThePage)
{
    pages.setActivePage("MainMenu");
    // "currMapName" is empty: Down from main_a passes main_b and lands on main_c.
    pages.handleKeyEvent(208, MENU_KEY_PRESS, false);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_c");

    pages.setActivePage("Campaign");
    // The markup sends Esc on raceInfo to mapSelect. Ending on MainMenu instead shows that the
    // closed box takes precedence over the written action.
    pages.setActivePagePoint("raceInfo");
    pages.handleKeyEvent(1, MENU_KEY_PRESS, false); // the race box is closed: back to the main menu
    EXPECT_EQ(pages.getActivePage()->name, "MainMenu");
}

TEST_F(MenuPages, KeysDuringALoadSequenceOnlyMarkThePress)
{
    pages.setActivePage("MainMenu");
    // Nothing steps the sequencer in this test, so even a sleep of time 0 is still running when
    // the key arrives. The press is kept in the record, and the "down" action of main_a is not
    // run.
    sequencer.runLoadSequence("wait");
    pages.handleKeyEvent(208, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->keyPressed, 1);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "main_a");
}

TEST_F(MenuPages, LabelTextsFromTheRecordAreBoundedAndChecked)
{
    // The same page object that becomes active further down, so the labels stepped there are the
    // parsed ones and not the fixture label built below.
    tMenuPage& page = *description.findPage("MainMenu");
    // Fills the member to its last byte, so no terminator stops a reader. The first case expects
    // exactly 32 characters: the copy has to end at the member's size.
    std::memset(record->currMapName, 'm', sizeof(record->currMapName)); // no end inside the member
    record->freePlayLaps = 3;
    // The parts common to the cases: value is read as the name of a record member because
    // hasRefValue is set.
    tMenuLabel fixture;
    fixture.name = "x";
    fixture.hasRefValue = 1;
    // A format that does not fit the member still counts as a text: the call returns true and the
    // format itself is shown unformatted, with a warning. A member that cannot be read as a text,
    // or does not exist, returns false.
    struct tCase {
        const char* what;
        const char* member;
        const char* format; // null: none
        bool ok;
        std::string text;
        const char* warning;
    };
    const tCase cases[] = {
        {"a text member without its end", "currMapName", nullptr, true, std::string(32, 'm'), ""},
        {"an integer with its format", "freePlayLaps", "%02d", true, "03", ""},
        {"a format that wants a text", "freePlayLaps", "%s", true, "%s", "does not fit refValue"},
        {"two conversions", "freePlayLaps", "%d%d", true, "%d%d", "does not fit refValue"},
        {"an integer read as a text", "freePlayLaps", nullptr, false, "", "is not a text"},
        {"a pointer read as a text", "profile", nullptr, false, "", "is not a text"},
        {"no such member", "nothing", nullptr, false, "", "There is no refValue with name <nothing>!"},
    };
    for (const tCase& c : cases) {
        // A capture for this case alone, so a warning from an earlier case cannot satisfy the
        // check of a later one.
        LogScope caseLog;
        tMenuLabel label = fixture;
        label.value = c.member;
        label.hasFormat = c.format != nullptr;
        label.format = c.format ? c.format : "";
        char text[MENU_LABEL_TEXT_SIZE];
        EXPECT_EQ(pages.getLabelText(label, text, sizeof(text)), c.ok) << c.what;
        // After a false result the buffer is not looked at, since the cases promise nothing about
        // its content then.
        if (c.ok) {
            EXPECT_EQ(std::string(text), c.text) << c.what;
        }
        if (*c.warning) {
            EXPECT_TRUE(caseLog->contains(c.warning)) << c.what << caseLog->all();
        }
    }

    // A plain label is rebuilt only when its text changes, a dynamic one every pass.
    pages.setActivePage("MainMenu");
    // The first pass builds the three labels of the page. The second builds only c_text, which
    // brings the count to four although no text has changed. Its format "%d_laps" with 3 laps
    // gives "3_laps".
    pages.stepPageLabels(page);
    EXPECT_EQ(scene.built.size(), 3u);
    pages.stepPageLabels(page);
    EXPECT_EQ(scene.built.size(), 4u);
    EXPECT_EQ(scene.built.back(), "c_text=3_laps");
}

TEST_F(MenuPages, ValueAndCarStepsOfThePageRules)
{
    // A rules object apart from the fixture's page object, over the same description, sequencer
    // and scene. It works on the record handed to it by setRecord, so the test can set and read
    // the members directly.
    cBrevoldTrackMenuRules rules{description, sequencer, scene};
    rules.setRecord(record.get());
    struct tCase {
        const char* what;
        int32_t command;
        const char* argument;
        int32_t amount, limit;
        bool turnOver;
        int32_t turnOverValue;
        int32_t before;
        int32_t after;
    };
    // Two humans leave room for three AI players. In the AI cases this bound replaces both numbers
    // of the action: the limit 9 and the turn-over value 7 are ignored, giving 3 when the count
    // stops or turns below zero, and 0 when it turns past the top.
    record->lobbyHumanNumber = 2;
    const tCase cases[] = {
        {"increase below the limit", MENU_ACTION_INCREASE, "freePlayLaps", 1, 5, false, 0, 4, 5},
        {"increase stops at the limit", MENU_ACTION_INCREASE, "freePlayLaps", 1, 5, false, 0, 5, 5},
        {"increase turns over", MENU_ACTION_INCREASE, "freePlayLaps", 1, 5, true, 1, 5, 1},
        {"decrease stops at the limit", MENU_ACTION_DECREASE, "audioSoundVol", 10, 0, false, 0, 0, 0},
        {"AI count with two humans stops at 3", MENU_ACTION_INCREASE, "lobbyAiNumber", 1, 9, false, 0, 3, 3},
        {"AI count with two humans turns over to 0", MENU_ACTION_INCREASE, "lobbyAiNumber", 1, 9, true, 7, 3, 0},
        {"AI count decrease turns over to the most", MENU_ACTION_DECREASE, "lobbyAiNumber", 1, 0, true, 7, 0, 3},
    };
    for (const tCase& c : cases) {
        tMenuAction action;
        action.command = c.command;
        action.argument = c.argument;
        action.amount = c.amount;
        action.limit = c.limit;
        action.hasTurnOver = c.turnOver;
        action.turnOverValue = c.turnOverValue;
        // Reaches the member by name through its offset in the record, so one loop serves all the
        // cases. The members named in the table must be 32-bit integers for this cast to hold.
        auto* member = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record.get()) +
                                                  findMenuRecordMember(c.argument)->offset);
        *member = c.before;
        // True means that the action was understood, not that the value moved: the cases that stop
        // at a limit return true as well.
        EXPECT_TRUE(rules.stepValue(action)) << c.what;
        EXPECT_EQ(*member, c.after) << c.what;
    }
    // A member of another type is refused with false and leaves the assertion text in the log.
    tMenuAction text;
    text.command = MENU_ACTION_INCREASE;
    text.argument = "currMapName"; // a text, not a number
    EXPECT_FALSE(rules.stepValue(text));
    EXPECT_TRUE(log->contains("ASSERT numPtr != NULL"));
    EXPECT_EQ(cBrevoldTrackMenuRules::carOfGrid(2, 4), 14);
}

// Unlocks nothing through the profile, so whether a race is open depends only on the dependency
// table and on the set of completed races a test fills in.
struct tOpenMaps : IBrevoldTrackUnlockState {
    std::set<int> completed;
    bool isRaceCompleted(uint8_t race) override { return completed.count(race) != 0; }
    bool isRaceUnlockedByProfile(uint8_t) override { return false; }
    bool isCarUnlockedByProfile(uint8_t) override { return false; }
};

TEST_F(MenuPages, CampaignMapAndRaceSteps)
{
    tBrevoldTrackUnlockTables tables;
    // Map n's first race waits for map n-1's first race, as in the shipped campaign.
    const int32_t firsts[] = {0, 3, 27, 12, 15, 21, 6, 9};
    for (int m = 1; m < 8; ++m) tables.races[firsts[m]].dependencies = {firsts[m - 1]};
    // Race 37 is not completed here, so map 0 is closed, and with no completed races the other
    // maps are closed behind it.
    tables.races[0].dependencies = {37}; // nothing open at all
    tOpenMaps state;
    cBrevoldTrackMenuRules rules{description, sequencer, scene};
    rules.setRecord(record.get());
    rules.setUnlocks(&tables, &state);
    rules.setActivePage("Campaign");
    // A timer of 1 means that the race info box rests; below that, changes would be put off
    // instead of applied.
    record->raceInfoBoxAnimTimer = 1.0f;

    // Opened after the setup, so that the message can only come from the map change that follows.
    LogScope mapLog;
    rules.changeMap("next"); // no map is open: the loop ends and the map stays
    EXPECT_EQ(record->selectedLevelID, 0);
    EXPECT_TRUE(mapLog->contains("No campaign map is open"));

    tables.races[0].dependencies.clear();
    // Race 0 opens map 1 and race 3 opens map 2. Map 3 waits for race 27, so stepping forward runs
    // 0, 1, 2 and back to 0, and stepping back from 0 skips the closed maps and lands on 2.
    state.completed = {0, 3};
    rules.changeMap("next");
    EXPECT_EQ(record->selectedLevelID, 1);
    rules.changeMap("next");
    EXPECT_EQ(record->selectedLevelID, 2);
    rules.changeMap("next"); // map 3 waits for race 27: round to map 0
    EXPECT_EQ(record->selectedLevelID, 0);
    rules.changeMap("prev");
    EXPECT_EQ(record->selectedLevelID, 2);
    scene.calls.clear();
    // Map 7 begins with race 9, which waits for race 6, so the choice is refused with a sound and
    // map 2 stays selected. The number 9 below leaves the selection alone too.
    rules.changeMap("1"); // the map of number 1 is map 7, closed
    EXPECT_TRUE(scene.has("sound menu_closedmap"));
    EXPECT_EQ(record->selectedLevelID, 2);
    rules.changeMap("9");
    EXPECT_EQ(record->selectedLevelID, 2);

    // Still on map 2. Race ids do not run along with the slots: slot 4 is race 26, while "race03",
    // slot 2, is race 19.
    rules.changeRace("prev"); // slot 0 wraps to the last of five
    EXPECT_EQ(record->selectedRaceID, 4);
    EXPECT_EQ(record->currRaceID, 26);
    rules.changeRace("next");
    EXPECT_EQ(record->selectedRaceID, 0);
    rules.changeRace("race03");
    EXPECT_EQ(record->currRaceID, 19);
    rules.changeMap("prev"); // map 1
    rules.changeMap("prev"); // map 0: one race only
    // With a single race the next slot wraps onto itself, so slot 0 and race 0 remain.
    rules.changeRace("next");
    EXPECT_EQ(record->selectedRaceID, 0);
    EXPECT_EQ(record->currRaceID, 0);
}

TEST_F(MenuPages, ChangesWhileTheRaceInfoBoxTurnsWaitForItAndAMapChangeMovesTheCamera)
{
    // No dependencies are entered in the tables, so a closed map cannot get in the way of the
    // changes tested here.
    tBrevoldTrackUnlockTables tables;
    tOpenMaps state;
    cBrevoldTrackMenuRules rules{description, sequencer, scene};
    rules.setRecord(record.get());
    rules.setUnlocks(&tables, &state);
    rules.setActivePage("Campaign");
    record->raceInfoBoxAnimTimer = 1.0f;
    scene.calls.clear();
    rules.changeMap("next");
    // Up from map 0's camera, across above map 1 and down to it; the campaign's own row of cameras.
    EXPECT_TRUE(scene.has("queue c_mapcam.002_hi c_mapcam.010_hi c_mapcam.010")) << ::testing::PrintToString(scene.calls);
    EXPECT_TRUE(scene.has("sound terkepsuhog"));
    // The map, not the car, while the camera travels.
    EXPECT_TRUE(scene.has("car hidden"));
    ASSERT_EQ(record->selectedLevelID, 1);

    // A null map or race means that no such change is asked for. The expected values count only
    // for what a case replays: the slot is compared in the first case alone, and the -1 entries
    // are not compared.
    struct tCase {
        const char* what;
        float timer;
        const char* map;
        const char* race;
        int32_t levelAfterReplay, slotAfterReplay;
    };
    const tCase cases[] = {
        // Closing (timer exactly 0): both wait; the race first, then the map from where it stands.
        {"the box starts to close", 0.0f, "next", "race03", 2, 0},
        // Turning: the map waits, a race change is dropped.
        {"the box turns", 0.3f, "prev", "race03", 0, 0},
        {"at rest nothing waits", 1.0f, nullptr, nullptr, -1, -1},
    };
    for (const tCase& c : cases) {
        // Puts the selection back to map 1, slot 0, since the case before has moved it.
        record->selectedLevelID = 1;
        record->selectedRaceID = 0;
        record->raceInfoBoxAnimTimer = c.timer;
        if (c.race) rules.changeRace(c.race);
        if (c.map) rules.changeMap(c.map);
        if (c.timer < 1.0f) {
            EXPECT_EQ(record->selectedLevelID, 1) << c.what;
            EXPECT_EQ(record->selectedRaceID, 0) << c.what;
            // Only at exactly 0 is the race remembered. At 0.3 it is dropped, while the map is
            // remembered in both cases.
            EXPECT_EQ(record->raceAfterRaceSelectAnim != nullptr, c.timer == 0.0f) << c.what;
            ASSERT_NE(record->mapAfterRaceSelectAnim, nullptr) << c.what;
        }
        // Nothing is replayed before the box rests.
        rules.replayDeferredSelection();
        if (c.timer < 1.0f) {
            EXPECT_EQ(record->selectedLevelID, 1) << c.what;
        }
        record->raceInfoBoxAnimTimer = 1.0f;
        if (c.race && c.timer == 0.0f) {
            // The race replayed alone would pick slot 2 on map 1 before the map moves on.
            rules.replayDeferredSelection();
            // One replay handles both: "race03" takes slot 2 on map 1, then "next" moves on to map
            // 2, which starts again at slot 0. Replayed the other way round, slot 2 would remain.
            EXPECT_EQ(record->selectedLevelID, c.levelAfterReplay) << c.what;
            EXPECT_EQ(record->selectedRaceID, c.slotAfterReplay) << c.what;
        } else if (c.map) {
            rules.replayDeferredSelection();
            EXPECT_EQ(record->selectedLevelID, c.levelAfterReplay) << c.what;
        }
        // A replayed change is cleared, otherwise it would run again the next time the box rests.
        EXPECT_EQ(record->raceAfterRaceSelectAnim, nullptr) << c.what;
        EXPECT_EQ(record->mapAfterRaceSelectAnim, nullptr) << c.what;
    }
}

TEST_F(MenuPages, PageChangesBetweenMapPagesRunTheMapFade)
{
    // In the pairs that expect a fade, exactly one side is Campaign, FreePlay, MultiplayerLobby or
    // MultiplayerCreateGame. From MultiplayerCreateGame to MultiplayerLobby both sides are, and
    // there is no fade. A null origin means that no page was shown before.
    struct tCase {
        const char* from;
        const char* to;
        bool fade;
    };
    const tCase cases[] = {
        {"MainMenu", "Campaign", true},        {"Campaign", "MainMenu", true},
        {"MainMenu", "FreePlay", true},        {"CarSelect", "FreePlay", true},
        {"Multiplayer", "MultiplayerLobby", true}, {"Multiplayer", "MainMenu", false},
        {"MultiplayerCreateGame", "MultiplayerLobby", false}, {"MultiplayerCreateGame", "MainMenu", true},
        {"MultiplayerLobby", "Multiplayer", true}, {"MainMenu", "Options", false},
        {nullptr, "Options", false},           {"Options", "Video", false},
    };
    // The null origin gets a text of its own in the message, because streaming a null char pointer
    // is undefined.
    for (const tCase& c : cases)
        EXPECT_EQ(cBrevoldTrackMenuRules::isMapFadeChange(c.from, c.to), c.fade)
            << (c.from ? c.from : "(none)") << " -> " << c.to;

    // The fade marks the race as won for the map (it then shows the next race to win) and runs its sequence.
    const std::string text = menuWithMapFade();
    // Takes the place of the fixture's description, whose markup lacks the fade sequence. The
    // sequencer and the rules below must use this same description to find it.
    cBrevoldTrackMenuDescription fadeDescription;
    fadeDescription.parse(text.data(), text.size());
    cBrevoldTrackMenuSequencer fadeSequencer{fadeDescription, host};
    cBrevoldTrackMenuRules rules{fadeDescription, fadeSequencer, scene};
    rules.setRecord(record.get());
    rules.setActivePage("MainMenu");
    record->lastRaceWon = false;
    // Passed as a key and not as a click, because the action on main_a is written mouse="false".
    rules.handleKeyEvent(28, MENU_KEY_PRESS, false); // enter on main_a: to the campaign
    EXPECT_TRUE(record->lastRaceWon);
    ASSERT_NE(fadeSequencer.getActiveLoadSequence(), nullptr);
    EXPECT_EQ(fadeSequencer.getActiveLoadSequence()->name, "mapFadeSeq");
    // The page waits under the fade and comes back after its sleep.
    EXPECT_EQ(rules.getActivePage(), nullptr);
    // While the fade runs no page is active, and the page to come is held as the previous page: it
    // reads Campaign, not MainMenu.
    ASSERT_NE(rules.getPreviousPage(), nullptr);
    EXPECT_EQ(rules.getPreviousPage()->name, "Campaign");
}

// A player with two open paints on every car.
struct tTwoPaints : IBrevoldTrackMenuProfile {
    uint8_t getNumUnlockedPaints(uint8_t) override { return 2; }
    void markRaceAndCarUsed(uint8_t, uint8_t) override {}
    void setSelection(uint8_t, uint8_t) override {}
    uint8_t getSelectedCar() override { return 0; }
    void setVolumes(uint8_t, uint8_t) override {}
};

TEST_F(MenuPages, TheMapFadeTakesAnOpenPaintHidesTheCarAndStepsTheMenuTwice)
{
    const std::string text = menuWithMapFade();
    cBrevoldTrackMenuDescription fadeDescription;
    fadeDescription.parse(text.data(), text.size());
    cBrevoldTrackMenuSequencer fadeSequencer{fadeDescription, host};
    cBrevoldTrackMenuRules rules{fadeDescription, fadeSequencer, scene};
    tTwoPaints paints;
    rules.setRecord(record.get());
    rules.setProfile(&paints);
    // Each step the key asks for, and whether the fade was running by then.
    struct tSteps {
        const cBrevoldTrackMenuSequencer* sequencer;
        std::vector<bool> underFade;
    } steps{&fadeSequencer, {}};
    rules.setMenuStepSink(
        [](void* context) {
            auto* s = static_cast<tSteps*>(context);
            const tLoadSequence* running = s->sequencer->getActiveLoadSequence();
            s->underFade.push_back(running && running->name == "mapFadeSeq");
        },
        &steps);

    struct tCase {
        const char* what;
        int32_t paint;
        int32_t fromLobby;
        int32_t paintAfter;
        bool fade;
    };
    const tCase cases[] = {
        {"an open paint stays", 1, 0, 1, true},
        {"a closed paint becomes the last open one", 4, 0, 1, true},
        {"from the lobby a closed paint stops the change", 4, 1, 4, false},
    };
    for (const tCase& c : cases) {
        // The fade of the case before is still running, and a key pressed during a load sequence
        // would only be marked, not acted upon.
        fadeSequencer.cancelLoadSequence();
        ASSERT_TRUE(rules.setActivePage("MainMenu")) << c.what;
        EXPECT_TRUE(scene.has("car shown")) << c.what;
        // Setting the page has just recorded "car shown". From here on the list holds only what
        // the key press causes.
        scene.calls.clear();
        steps.underFade.clear();
        record->currCarID = 0;
        record->currCarPaintID = c.paint;
        record->carSelectFromLobbyScreen = c.fromLobby;
        rules.handleKeyEvent(28, MENU_KEY_PRESS, false); // enter on main_a: to the campaign
        EXPECT_EQ(record->currCarPaintID, c.paintAfter) << c.what;
        // The paint is applied to the car only when its number had to change.
        EXPECT_EQ(scene.has("paint"), c.paint != c.paintAfter) << c.what;
        EXPECT_EQ(fadeSequencer.getActiveLoadSequence() != nullptr, c.fade) << c.what;
        // The campaign waits under the fade, and the car with it.
        EXPECT_EQ(scene.has("car hidden"), c.fade) << c.what;
        // Two steps, both with the fade already running: the sequence has to be started before the
        // menu is stepped. A refused change steps nothing.
        const std::vector<bool> expected = c.fade ? std::vector<bool>{true, true} : std::vector<bool>();
        EXPECT_EQ(steps.underFade, expected) << c.what;
    }

    // A key that starts no fade steps nothing.
    fadeSequencer.cancelLoadSequence();
    ASSERT_TRUE(rules.setActivePage("MainMenu"));
    steps.underFade.clear();
    record->freePlayLaps = 1;
    // Right on main_a only raises the laps from 1 to 2, so the key is handled without a fade or a
    // menu step.
    rules.handleKeyEvent(205, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->freePlayLaps, 2);
    EXPECT_TRUE(steps.underFade.empty());
}

TEST_F(MenuPages, TheRaceInfoBoxOpensForAnOpenRaceAndAnyKeyTurnsItBack)
{
    cBrevoldTrackMenuRules rules{description, sequencer, scene};
    rules.setRecord(record.get());
    rules.setActivePage("Campaign");
    // Looks the point up afresh at each call, since the keys below change it.
    auto point = [&]() { return rules.getActivePage()->activePoint->id; };
    // The cases build on each other and must keep their order: the active point is not reset
    // between them. The second leaves raceInfo selected, which the third needs for Esc to turn the
    // box back, and the fourth starts from the mapSelect the third returned to. A null sound means
    // that the sound is not checked.
    struct tCase {
        const char* what;
        uint32_t key;
        int32_t unlocked;
        float timer;
        uint8_t visible;
        const char* pointAfter;
        uint8_t showingAfter;
        float timerAfter;
        const char* sound;
    };
    const tCase cases[] = {
        {"a locked race keeps its box", 205, 0, MENU_LARGEST_FLOAT, 0, "mapSelect", 0, MENU_LARGEST_FLOAT, "sound menutilt"},
        {"an open race turns its box", 205, 1, MENU_LARGEST_FLOAT, 0, "raceInfo", 1, 0.0001f, nullptr},
        {"the open box turns back", 1, 1, 1.0f, 1, "mapSelect", 0, 0.0f, "sound menu_atfordul"},
        {"while it turns it does not open again", 205, 1, 0.0f, 0, "mapSelect", 0, 0.0f, nullptr},
    };
    for (const tCase& c : cases) {
        scene.calls.clear();
        record->currRaceUnlocked = c.unlocked;
        record->raceInfoBoxAnimTimer = c.timer;
        record->isRaceInfoBoxVisible = c.visible;
        rules.handleKeyEvent(int32_t(c.key), MENU_KEY_PRESS, false);
        EXPECT_EQ(point(), c.pointAfter) << c.what;
        EXPECT_EQ(record->isRaceInfoBoxShowing, c.showingAfter) << c.what;
        // Exact comparison is fine here, as the expected values are constants that are stored, not
        // results of a calculation.
        EXPECT_EQ(record->raceInfoBoxAnimTimer, c.timerAfter) << c.what;
        if (c.sound) {
            EXPECT_TRUE(scene.has(c.sound)) << c.what;
        }
    }
}

TEST_F(MenuPages, WhenTheRaceInfoBoxComesToRestTheMouseIsTestedAgainAndTheBoxsPointSelected)
{
    // Answers for the points' areas and counts how often they are measured.
    menufakes::tRowAreas areas;
    cBrevoldTrackMenuOptionPages options{description, sequencer, scene};
    options.setRecord(record.get());
    options.setPointAreas(&areas);
    ASSERT_TRUE(options.setActivePage("Campaign"));
    const cBrevoldTrackMenuOptionPages::tMouseView view{0, 0, 1000, 1000};
    // The cursor was last seen over the race info point.
    record->cursorPosX = 500;
    record->cursorPosY = 150;
    const std::pair<uint8_t, const char*> cases[] = {{1, "raceInfo"}, {0, "mapSelect"}};
    // The cursor stays over the race info point in both rounds. The second still selects
    // mapSelect, so the showing flag, not the cursor, has the last word.
    for (const auto& [showing, point] : cases) {
        record->isRaceInfoBoxShowing = showing;
        areas.measured = 0;
        options.raceInfoBoxAtRest(view);
        // The box has turned: its points are measured where they now stand.
        EXPECT_EQ(areas.measured, 1) << point;
        EXPECT_EQ(options.getActivePage()->activePoint->id, point);
        // Testing the mouse again uses the remembered position and must not move it.
        EXPECT_EQ(record->cursorPosX, 500);
    }
}

TEST_F(MenuPages, TheSelectedRacesMarkerBlinksBetweenItsTwoColours)
{
    cBrevoldTrackMenuRules rules{description, sequencer, scene};
    rules.setRecord(record.get());
    rules.setActivePage("Campaign");
    record->raceInfoBoxAnimTimer = 1.0f;
    // Red and green run against blue between the two colours, while alpha is 1 in both and so has
    // to stay 1 throughout the blink.
    const float marker[4] = {0.0f, 0.0f, 1.0f, 1.0f}, blink[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    rules.setMarkerColours(marker, blink);
    record->selectedLevelID = 1;
    record->selectedRaceID = 0;
    scene.calls.clear();
    rules.changeRace("race03"); // map 1, slot 2
    EXPECT_TRUE(scene.has("hideObject l10p01"));
    EXPECT_TRUE(scene.has("showObject l10p03"));
    // A newly selected marker starts at the plain marker colour, the beginning of the blink.
    EXPECT_EQ(scene.colours["l10p03"], (std::vector<float>{0, 0, 1, 1}));
    struct tCase {
        float step, blue;
    };
    // Half way, all the way, half way back, then round again past two seconds.
    const tCase cases[] = {{0.5f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.6f, 1.0f}};
    for (const tCase& c : cases) {
        rules.stepMarkerBlink(c.step);
        EXPECT_NEAR(scene.colours["l10p03"][2], c.blue, 1e-5f);
        EXPECT_EQ(scene.colours["l10p03"][3], 1.0f);
    }
    // A map change hides every marker and the maps' pictures.
    scene.calls.clear();
    // Moves from map 1 to map 2. The number in an object name is not the map's index: map 1 has
    // l10, map 2 has l03.
    rules.changeMap("next");
    EXPECT_TRUE(scene.has("hideObject l03p03"));
    EXPECT_TRUE(scene.has("hideObject levelshot_03"));
    // Maps run from 0 to 7, so 8 is the first index past the end and yields null instead of a
    // name.
    EXPECT_EQ(cBrevoldTrackMenuRules::raceMarkerName(8, 0), nullptr);
}

} // namespace

TEST_F(MenuPages, TheMainPageBackplanesWaitForTheLoadsFadeIn)
{
    pages.setActivePage("MainMenu");
    // Selected outside a load the campaign point leaves them as they are.
    scene.calls.clear();
    pages.setActivePagePoint("main_campaign");
    EXPECT_FALSE(scene.has("fadeObject menubackplane.065 0.000000"));

    // A sequence that will not fade in (the map fade back from the campaign) would leave them gone.
    pages.setActivePagePoint("main_a");
    // "wait" has no fadeIn step, so nothing in it would bring the backplanes back once they were
    // faded out.
    sequencer.runLoadSequence("wait");
    scene.calls.clear();
    pages.setActivePagePoint("main_campaign");
    EXPECT_FALSE(scene.has("fadeObject menubackplane.065 0.000000"));

    // Leaves the campaign point first, so that selecting it below is a real change of point. The
    // sequence "comeUp" contains the fadeIn that the rule looks for.
    pages.setActivePagePoint("main_a");
    sequencer.runLoadSequence("comeUp");
    scene.calls.clear();
    pages.setActivePagePoint("main_campaign");
    EXPECT_TRUE(scene.has("fadeObject menubackplane.065 0.000000"));
    EXPECT_TRUE(scene.has("fadeObject menubackplane.066 0.000000"));
    EXPECT_TRUE(log->contains("Main page backplanes faded out")) << log->all();

    // The fade-in brings them back; the end of the fade is logged once.
    pages.fadeMainPageBackplanes(0.5f);
    EXPECT_TRUE(scene.has("fadeObject menubackplane.065 0.500000"));
    EXPECT_FALSE(log->contains("Main page backplanes faded in"));
    pages.fadeMainPageBackplanes(1.0f);
    // The value is already 1 here. The repeated call must not log the end of the fade a second
    // time.
    pages.fadeMainPageBackplanes(1.0f);
    EXPECT_EQ(log->count("Main page backplanes faded in"), 1u) << log->all();
}

namespace {

// Only the two pages whose objects are stepped by page name. They have no init block and no
// actions, so a test activates a page and steps its objects without any key.
const char* const kRulePages = R"(<page name="CarSelect" groupName="carsel">
  <point id="car_start" objectName="car_start_text">
  </point>
</page>
<page name="Multiplayer" groupName="multiplayer">
  <point id="multiCreate" objectName="multi_create_text">
  </point>
</page>
)";

class MenuPageObjects : public ::testing::Test, public menufakes::tParsedMenu<tFakeScene, cBrevoldTrackMenuPages> {
protected:
    MenuPageObjects() : tParsedMenu(kRulePages) {}
};

} // namespace

TEST_F(MenuPageObjects, TheCarPageBackplaneShowsOnlyOutsideTheLobby)
{
    // One log serves both rounds. The two messages differ, so the line of the first round cannot
    // satisfy the second.
    for (const int32_t fromLobby : {0, 1}) {
        record->carSelectFromLobbyScreen = fromLobby;
        pages.setActivePage("CarSelect");
        scene.calls.clear();
        pages.stepPageObjects();
        EXPECT_TRUE(scene.has(std::string(fromLobby ? "hideObject" : "showObject") + " menubackplane.082"))
            << fromLobby;
        EXPECT_TRUE(log->contains(fromLobby ? "Car page backplane hidden" : "Car page backplane shown"));
        // Leaves the car page and steps once elsewhere, so the second round enters CarSelect anew
        // from another page.
        pages.setActivePage("Multiplayer");
        pages.stepPageObjects();
    }
}

TEST_F(MenuPageObjects, TheServerListMarksOnlyRowsWithAServerAndScrollsPastSix)
{
    // The list has six rows. With 2 servers the boxes of rows 2 to 5 are hidden; with 6 none is,
    // and the arrows stay hidden; the seventh server brings the arrows without a further row.
    struct tCase {
        int32_t servers;
        int32_t firstHiddenBox; // every box from this row on is hidden
        bool scrollArrows;
    } cases[] = {{0, 0, false}, {2, 2, false}, {6, 6, false}, {7, 6, true}};
    pages.setActivePage("Multiplayer");
    for (const tCase& c : cases) {
        record->nMultiplayerServer = c.servers;
        scene.calls.clear();
        pages.stepPageObjects();
        // Compared in both directions: a row with a server must not be hidden, and a row without
        // one must be.
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(scene.has("hideObject multichbox.00" + std::to_string(row)), row >= c.firstHiddenBox)
                << c.servers << " servers, row " << row;
        const char* arrows = c.scrollArrows ? "showObject " : "hideObject ";
        EXPECT_TRUE(scene.has(std::string(arrows) + "multiplayer_up")) << c.servers;
        EXPECT_TRUE(scene.has(std::string(arrows) + "multiplayer_down")) << c.servers;
    }
}
