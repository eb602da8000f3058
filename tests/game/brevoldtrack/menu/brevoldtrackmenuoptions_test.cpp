/*
 * Drives the menu's option pages with key codes, mouse events and direct calls, then looks at what
 * they did to the script record, the player data and the active page. The pages are parsed from
 * the menu text below, so its point names, field names and limits belong to the expected results.
 * Fakes take the place of the scene, which logs what it is told to show, and of the stored
 * profiles. The table tests reset the fake players for each case, because the fixture is shared by
 * the cases of one test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "support/logcapture.h"
#include "game/brevoldtrack/menufakes.h"

namespace {

// Keeps a log of calls in the order in which they came. Hiding an object is not recorded, so
// `shown` lists just the objects that were switched on.
struct tFakeScene : menufakes::tQuietScene {
    std::vector<std::string> built;
    std::vector<std::string> shown;
    void setObjectVisible(const char* name, bool visible) override
    {
        if (visible) shown.push_back(name);
    }
    // Stored as "name=text", so a test can look for a label by its beginning and see whether text
    // follows.
    void buildLabel(tMenuLabel& label, const char* text) override { built.push_back(label.name + "=" + text); }
    std::vector<std::string> icons; // "hide" or "<id> on <anchor>"
    void hideAchievementIcons() override { icons.push_back("hide"); }
    void showAchievementIcon(uint32_t id, const char* anchor) override
    {
        icons.push_back(std::to_string(id) + " on " + anchor);
    }
};

using menufakes::tNoHost;

// Five slots and one active player, as the profile file keeps them.
struct tFakePlayers : IBrevoldTrackMenuPlayers {
    // An empty string marks a free slot; deleteProfile leaves one behind.
    std::string names[5];
    int32_t active = 0;
    // Values that differ from one another, so a test can tell which of them reached which field of
    // the record.
    uint8_t car = 7, paint = 2, sound = 60, music = 40;
    std::string controller;
    // Indexed by control number. The same ten codes are what resetting the Controls page must
    // bring back.
    uint16_t keys[10] = {200, 208, 30, 203, 205, 31, 45, 46, 19, 32};
    uint8_t video[NUM_VIDEO_SETTINGS] = {};
    int saves = 0;

    const char* getProfileName(uint8_t slot) override { return names[slot].c_str(); }
    int32_t getCompletionPercent(uint8_t) override { return 25; }
    // A new profile also becomes the active one.
    void createProfile(uint8_t slot, const char* name) override
    {
        names[slot] = name;
        active = slot;
    }
    void deleteProfile(uint8_t slot) override { names[slot].clear(); }
    void setActiveProfile(uint8_t slot) override { active = slot; }
    uint8_t getSelectedCar() override { return car; }
    uint8_t getSelectedPaint() override { return paint; }
    void getVolumes(uint8_t* s, uint8_t* m) override
    {
        *s = sound;
        *m = music;
    }
    void setVolumes(uint8_t s, uint8_t m) override
    {
        sound = s;
        music = m;
    }
    const char* getControllerName() override { return controller.c_str(); }
    void setControllerName(const char* name) override { controller = name; }
    uint16_t getControlKey(uint8_t control) override { return keys[control]; }
    void setControlKey(uint8_t control, uint16_t code) override
    {
        keys[control] = code;
        ++saves;
    }
    void save() override { ++saves; }
    uint8_t getVideoSetting(uint8_t index) override { return video[index]; }
    void setVideoSetting(uint8_t index, uint8_t value) override { video[index] = value; }
    void setOptionsChanged() override { optionsChanged = true; }
    void grantEveryCar() override {}
    void grantEveryTrack() override {}
    void grantEveryPaint() override {}
    bool optionsChanged = false;
    // Indexed by race, and the achievements by ID, without a range check: calls must stay below 38
    // and 30.
    float bestTime[38] = {};
    uint8_t bestPosition[38] = {};
    uint8_t trophy[38] = {};
    int32_t achievement[30] = {};
    float getRaceBestTime(uint8_t race) override { return bestTime[race]; }
    uint8_t getRaceBestPosition(uint8_t race) override { return bestPosition[race]; }
    uint8_t getRaceTrophy(uint8_t race) override { return trophy[race]; }
    int32_t getAchievementStatus(uint8_t id) override { return achievement[id]; }
};

// A point refers to its label by objectName, and an input field names by refValue the record field
// that receives the typed text. The Audio page also carries left and right actions on
// freePlayLaps, so the lap test can work there without a page of its own. Numbers such as
// fixSize=0 stand without quotes, which the parser has to accept.
const char* const kOptionPages = R"(<page name="Profile" groupName="profile">
  <init>
    <setPoint>profile_0</setPoint>
  </init>
  <label name="profile_0" dynamic="true" align="left" fixSize=0 charset="f" material="w" refValue="profile0Name" />
  <label name="profile_10" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="Select" />
  <point id="profile_0" objectName="profile_0">
  </point>
  <point id="load" objectName="profile_10">
  </point>
  <action key="enter" pointId="profile_0">
    <selectProfile>0</selectProfile>
  </action>
  <point id="delete" objectName="delete_text">
  </point>
  <action key="enter" pointId="load">
    <selectProfile>load</selectProfile>
  </action>
  <action key="enter" pointId="delete">
    <showAreYouSureBox>deleteProfile</showAreYouSureBox>
  </action>
  <inputField id="input0" refValue="profile0Name" />
  <inputField id="input1" refValue="profile1Name" />
</page>
<page name="Controls" groupName="controls">
  <init>
    <setPoint>control_0</setPoint>
  </init>
  <label name="controls_01b" dynamic="true" align="right" fixSize=0 charset="f" material="w" value="-" />
  <label name="controls_03b" dynamic="true" align="right" fixSize=0 charset="f" material="w" value="-" />
  <point id="control_0" objectName="controls_01b">
  </point>
  <action key="enter" pointId="control_0">
    <rebindControl>0</rebindControl>
  </action>
  <inputField id="rebind" refValue="inputDevice" />
</page>
<page name="Video" groupName="video">
  <init>
    <setPoint>shadows</setPoint>
  </init>
  <point id="shadows" objectName="shadows_text">
  </point>
  <action key="right" pointId="shadows">
    <increase amount=1 limit=2>videoShadowDetail</increase>
  </action>
  <action key="esc" pointId="shadows">
    <nextPage>Options</nextPage>
  </action>
</page>
<page name="Options" groupName="options">
</page>
<page name="Audio" groupName="audio">
  <init>
    <setPoint>music</setPoint>
  </init>
  <point id="music" objectName="music_text">
  </point>
  <action key="down" pointId="music">
    <increase amount=1 limit=5>selectedMusicTrackID</increase>
  </action>
  <action key="up" pointId="music">
    <decrease amount=1 limit=-1>selectedMusicTrackID</decrease>
  </action>
  <action key="right" pointId="music">
    <increase amount=1 limit=4 turnOverVal=1>freePlayLaps</increase>
  </action>
  <action key="left" pointId="music">
    <decrease amount=1 limit=1 turnOverVal=1>freePlayLaps</decrease>
  </action>
</page>
<page name="MessageBox2" groupName="message2">
  <init>
    <setPoint>ok</setPoint>
  </init>
  <point id="ok" objectName="message_0">
  </point>
</page>
)";

// SHIFT is a flag in bit 14 that is or-ed onto a key code, so 40 | SHIFT is the apostrophe key
// with shift held.
constexpr int32_t ENTER = 28, ESC = 1, BACKSPACE = 14, SPACE = 57, SHIFT = 1 << 14;

// The menu text is parsed by the base class before the players are set, and both happen before a
// test body runs. The box that asks for confirmation is added to the text from the shared fakes.
class MenuOptions : public ::testing::Test, public menufakes::tParsedMenu<tFakeScene, cBrevoldTrackMenuOptionPages> {
protected:
    MenuOptions() : tParsedMenu(std::string(kOptionPages) + menufakes::kAreYouSureBox) { pages.setPlayers(&players); }
    // Sends one press per code and no releases. Each code goes to whatever field or page is active
    // at that moment, so one list can run across a page change, as {205, ESC} does on the Video
    // page.
    void type(const std::vector<int32_t>& codes)
    {
        for (int32_t code : codes) pages.handleKeyEvent(code, MENU_KEY_PRESS, false);
    }
    tFakePlayers players;
};

// Ten characters are the limit, and a further one overwrites the last. Codes 16 to 25 give
// QWERTYUIOP, then A takes the place of P and S the place of A, which leaves QWERTYUIOS. In the
// pad case three steps one way and one step back end on 2.
TEST_F(MenuOptions, TypedKeysMakeANameOfAtMostTenCharacters)
{
    struct tCase {
        const char* what;
        std::vector<int32_t> codes;
        const char* name;
    } cases[] = {
        {"twelve letters replace the tenth", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31}, "QWERTYUIOS"},
        {"shift with the apostrophe key", {40, 40 | SHIFT, 2 | SHIFT, 2}, "'1!1"},
        {"a first space is dropped, a later one stays", {SPACE, 30, SPACE, 31}, "A S"},
        {"backspace removes the last character", {30, 31, BACKSPACE, 32}, "AD"},
        {"keys without a character change nothing", {30, 59, 300, 31}, "AS"},
        {"the pad steps a character", {457, 457, 457, 455}, "2"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        players = tFakePlayers();
        // The record is used again by the next case, so text and flags of the case before are
        // wiped.
        std::memset(static_cast<void*>(record.get()), 0, sizeof(*record));
        ASSERT_TRUE(pages.setActivePage("Profile")); // five empty slots: the name of slot 0 is typed at once
        ASSERT_NE(pages.getActiveInputField(), nullptr);
        EXPECT_EQ(pages.getActiveInputField()->id, "input0");
        type(c.codes);
        pages.stepActiveInputField(0.1f); // the cursor mark shows on the text
        EXPECT_TRUE(pages.isCursorShown());
        // The cursor mark is part of the text on display; the name stored after Enter must come
        // without it.
        EXPECT_EQ(std::string(record->profile0Name), std::string(c.name) + "|");
        type({ENTER});
        EXPECT_EQ(players.names[0], c.name);
        EXPECT_EQ(pages.getActiveInputField(), nullptr);
    }
}

// Follows a first profile from the forced name field to the message. While no profile exists,
// neither Esc nor an empty name gets past the field.
TEST_F(MenuOptions, CreatingAProfileTakesItsCarAndVolumesAndShowsTheMessage)
{
    ASSERT_TRUE(pages.setActivePage("Profile"));
    type({ESC}); // no profile yet: the name must be typed
    ASSERT_NE(pages.getActiveInputField(), nullptr);
    type({ENTER}); // an empty name creates nothing
    EXPECT_TRUE(players.names[0].empty());
    ASSERT_NE(pages.getActiveInputField(), nullptr); // and the page asks again

    type({30, 31, ENTER});
    EXPECT_EQ(players.names[0], "AS");
    // Opening the new profile copies its car into the record, where car 7 has to come out as type
    // 1 and model 2.
    EXPECT_EQ(record->currCarID, 7);
    EXPECT_EQ(record->currCarPaintID, 2);
    EXPECT_EQ(record->currTypeID, 1);
    EXPECT_EQ(record->currModelID, 2);
    EXPECT_EQ(record->audioSoundVol, 60);
    EXPECT_EQ(record->audioMusicVol, 40);
    EXPECT_STREQ(record->messageBoxLine0, "New profile created:");
    EXPECT_STREQ(record->messageBoxLine1, "AS");
    EXPECT_EQ(pages.getActivePage()->name, "MessageBox2");

    // Back on the page the slot shows the name with the completion.
    ASSERT_TRUE(pages.setActivePage("Profile"));
    EXPECT_EQ(pages.getActiveInputField(), nullptr);
    // The 25 comes from the fake's getCompletionPercent.
    EXPECT_STREQ(record->profile0Name, "AS - 25%");
}

TEST_F(MenuOptions, LoadingAnEmptySlotOnlyShowsTheMessage)
{
    players.names[0] = "ANNA";
    players.active = 0;
    ASSERT_TRUE(pages.setActivePage("Profile"));
    // Slot 1 is picked by hand and is empty, so the load must leave slot 0 active and show the
    // message instead.
    record->selectedProfileID = 1;
    pages.profileAction("load");
    EXPECT_EQ(players.active, 0);
    EXPECT_STREQ(record->messageBoxLine0, "This is an empty profile!");

    ASSERT_TRUE(pages.setActivePage("Profile"));
    // Enter on a slot only selects it and moves on to the point "load"; the second Enter further
    // down does the loading.
    type({ENTER}); // slot 0 chosen: the "load" point follows
    EXPECT_EQ(record->selectedProfileID, 0u);
    ASSERT_NE(pages.getActivePage()->activePoint, nullptr);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "load");
    type({ENTER});
    EXPECT_STREQ(record->messageBoxLine0, "Profile loaded:");
    EXPECT_STREQ(record->messageBoxLine1, "ANNA");

    pages.profileAction("create"); // slot 0 holds a player
    EXPECT_STREQ(record->messageBoxLine0, "This profile slot is already in use!");
    pages.profileAction("x7"); // no number: slot 0
    EXPECT_EQ(record->selectedProfileID, 0u);
}

TEST_F(MenuOptions, DeletingAProfileAsksFirstAndNoKeepsIt)
{
    players.names[0] = "ANNA";
    ASSERT_TRUE(pages.setActivePage("Profile"));
    ASSERT_TRUE(pages.setActivePagePoint("delete"));
    type({ENTER});
    EXPECT_EQ(pages.getActivePage()->name, "AreYouSureBox");
    EXPECT_STREQ(record->areYouSureBoxMessage, "deleteProfile");
    // The box opens with yes chosen, so no takes a step to the right (205) before Enter. That is
    // also why a lone Enter in the box confirms further down.
    type({205, ENTER}); // no
    EXPECT_EQ(pages.getActivePage()->name, "Profile");
    EXPECT_EQ(players.names[0], "ANNA");

    ASSERT_TRUE(pages.setActivePagePoint("delete"));
    type({ENTER, ENTER}); // yes: the slot empties and, with no profile left, a new name is asked for
    EXPECT_TRUE(players.names[0].empty());
    EXPECT_EQ(pages.getActivePage()->name, "Profile");
    ASSERT_NE(pages.getActiveInputField(), nullptr);

    // No profile is left, so Esc does not get rid of the name field, and one is still open when
    // the next call asks for slot 1.
    type({ESC});
    record->selectedProfileID = 1;
    pages.profileAction("create"); // leaves slot 0's field for slot 1's
    ASSERT_NE(pages.getActiveInputField(), nullptr);
    EXPECT_EQ(pages.getActiveInputField()->id, "input1");
}

// A key taken from another control sends that control to the first free key of the row A to K,
// codes 30 to 37. Giving 31 to control 0 pushes out control 5: 30 belongs to control 2, 31 has
// just been taken and 32 belongs to control 9, so it gets 33. When the row is full, both controls
// keep the same key. An axis is shared by controls 3 and 4, and controls 0 and 1 may hold the same
// one.
TEST_F(MenuOptions, RebindingMovesAConflictingControlAndKeepsAxesPaired)
{
    struct tCase {
        const char* what;
        int32_t control;
        std::vector<int32_t> keys; // pressed while waiting
        // Replaces the default keys from control 0 on; an empty list leaves the defaults as they
        // are.
        std::vector<uint16_t> start;
        // Lists the ten controls in full, so a change to a control that should have been left
        // alone fails too.
        std::vector<uint16_t> expected;
        bool stillWaiting;
    } cases[] = {
        {"a free key", 0, {17}, {}, {17, 208, 30, 203, 205, 31, 45, 46, 19, 32}, false},
        {"the key of control 5 moves it to the first free of A to K (F)", 0, {31},
         {}, {31, 208, 30, 203, 205, 33, 45, 46, 19, 32}, false},
        {"control 2's key (A) moves control 2 on to F", 1, {30}, {}, {200, 30, 33, 203, 205, 31, 45, 46, 19, 32},
         false},
        {"with A to K all taken the conflicting control keeps the key", 0, {31},
         {200, 30, 32, 33, 34, 31, 35, 36, 37, 32}, {31, 30, 32, 33, 34, 31, 35, 36, 37, 32}, false},
        {"steer left to an axis binds steer right too", 3, {301}, {}, {200, 208, 30, 301, 301, 31, 45, 46, 19, 32},
         false},
        {"accelerate to the axis of brake is no conflict", 0, {300}, {200, 300, 30, 203, 205, 31, 45, 46, 19, 32},
         {300, 300, 30, 203, 205, 31, 45, 46, 19, 32}, false},
        {"an axis for control 2 is ignored; the wait goes on", 2, {300}, {},
         {200, 208, 30, 203, 205, 31, 45, 46, 19, 32}, true},
        {"a code without a name is ignored", 0, {0}, {}, {200, 208, 30, 203, 205, 31, 45, 46, 19, 32}, true},
        {"Esc changes nothing", 0, {ESC}, {}, {200, 208, 30, 203, 205, 31, 45, 46, 19, 32}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        players = tFakePlayers();
        for (size_t k = 0; k < c.start.size(); ++k) players.keys[k] = c.start[k];
        ASSERT_TRUE(pages.setActivePage("Controls"));
        // The control number is passed as text, the form in which the page's rebindControl action
        // holds it.
        pages.startRebindControl(std::to_string(c.control).c_str());
        EXPECT_EQ(record->waitingForControlKey, 1);
        type(c.keys);
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(players.keys[k], c.expected[k]) << "control " << k;
        // The flag in the record and the open field must agree: a refused key leaves both in
        // place, while a binding or Esc ends both.
        EXPECT_EQ(record->waitingForControlKey, c.stillWaiting ? 1 : 0);
        EXPECT_EQ(pages.getActiveInputField() != nullptr, c.stillWaiting);
        // Ends a wait that is still open, so the next case does not start in the middle of it.
        if (c.stillWaiting) type({ESC});
    }
}

TEST_F(MenuOptions, ControlsPageShowsKeyNamesAndTheResetRestoresTheKeyboard)
{
    players.controller = "A pad with a very long name indeed";
    players.keys[0] = 301;
    ASSERT_TRUE(pages.setActivePage("Controls"));
    // A long name is cut after 20 characters and gets three dots, 23 in all.
    EXPECT_STREQ(record->inputDevice, "A pad with a very lo...");
    // Enter runs the rebind action of the first point, and 17 is then taken as the new key and not
    // as a command to the page.
    type({ENTER, 17}); // rebind accelerate to W through the page's action
    EXPECT_EQ(players.keys[0], 17);
    pages.stepPageLabels(*pages.getActivePage());
    bool shown = false;
    // "controls_01b=" has 13 characters, so a longer entry means that the label got some text. The
    // wording of the key name is left open.
    for (const std::string& b : scene.built) shown |= b.rfind("controls_01b=", 0) == 0 && b.size() > 13;
    EXPECT_TRUE(shown);

    pages.resetOptionsPage("Controls");
    EXPECT_TRUE(players.controller.empty());
    const uint16_t defaults[10] = {200, 208, 30, 203, 205, 31, 45, 46, 19, 32};
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(players.keys[k], defaults[k]);
    EXPECT_STREQ(record->inputDevice, "Keyboard Only");

    // The reset goes by the page name it is given and not by the page shown, which is still
    // Controls. One volume is checked in the player data and the other in the record, as both have
    // to change.
    pages.resetOptionsPage("Audio");
    EXPECT_EQ(players.sound, 100);
    EXPECT_EQ(record->audioMusicVol, 100);
}

// Entry 3 of the video settings is the shadow detail. Leaving with Esc compares the record with
// the stored values: if they are equal, the page's own nextPage applies; if not, they are stored
// and the message comes up in its place.
TEST_F(MenuOptions, LeavingTheVideoPageStoresChangesAndAsksForARestart)
{
    players.video[3] = 1;
    ASSERT_TRUE(pages.setActivePage("Video"));
    EXPECT_EQ(record->videoShadowDetail, 1);
    type({ESC}); // nothing changed: back to the options
    EXPECT_EQ(pages.getActivePage()->name, "Options");
    EXPECT_FALSE(pages.isRestartRequested());

    ASSERT_TRUE(pages.setActivePage("Video"));
    // One step to the right raises the detail from 1 to 2, which is the limit in the menu text.
    type({205, ESC});
    EXPECT_EQ(players.video[3], 2);
    EXPECT_TRUE(pages.isRestartRequested());
    EXPECT_EQ(pages.getActivePage()->name, "MessageBox2");
    EXPECT_STREQ(record->messageBoxLine0, "You have to restart the game");
}

// A position is matched against the areas supplied by setPointAreas. In this view (150, 150) lies
// on profile_0 and (450, 150) on load. Button 243 acts like Enter on the point under the mouse,
// while 244 just selects it.
TEST_F(MenuOptions, TheMouseSelectsThePointUnderItAndALeftClickIsEnter)
{
    menufakes::tRowAreas areas;
    const cBrevoldTrackMenuOptionPages::tMouseView view{0, 0, 1000, 1000};
    players.names[0] = "ANNA";
    ASSERT_TRUE(pages.setActivePage("Profile"));
    pages.handleMouseMove(450, 150, view); // no areas yet: nothing changes
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "profile_0");

    pages.setPointAreas(&areas);
    pages.handleMouseMove(450, 150, view);
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "load");
    EXPECT_EQ(record->cursorPosX, 450);
    pages.handleMouseButton(150, 150, 244, view); // a right click only selects
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "profile_0");
    // An empty message line shows that the action of the point was not run.
    EXPECT_EQ(record->messageBoxLine0[0], '\0');
    pages.handleMouseButton(150, 150, 243, view); // Enter on slot 0: its "load" point follows
    EXPECT_EQ(pages.getActivePage()->activePoint->id, "load");
    pages.handleMouseButton(450, 150, 243, view);
    EXPECT_STREQ(record->messageBoxLine0, "Profile loaded:");
    pages.handleMouseButton(950, 950, 243, view); // off every point nothing runs
    EXPECT_EQ(pages.getActivePage()->name, "MessageBox2");
}

// selectedMusicTrackID is the row within the list and not the track; the track is that row plus
// musicTrackListStartIdx. With eight tracks in five rows the start can rise to 8 - 5 = 3, where
// row 4 shows track 7.
TEST_F(MenuOptions, TheMusicListScrollsFiveRowsOverEightTracks)
{
    ASSERT_TRUE(pages.setActivePage("Audio"));
    EXPECT_STREQ(record->musicTrack0, "musicTrack0");
    type({208, 208, 208, 208});
    EXPECT_EQ(record->selectedMusicTrackID, 4);
    EXPECT_EQ(record->musicTrackListStartIdx, 0);
    // The row is already the last one, so the first three presses move the start from 0 to 3 and
    // the other two change nothing.
    type({208, 208, 208, 208, 208}); // past the last row the list moves, up to start 3
    EXPECT_EQ(record->selectedMusicTrackID, 4);
    EXPECT_EQ(record->musicTrackListStartIdx, 3);
    EXPECT_STREQ(record->musicTrack4, "musicTrack7");
    // Four presses bring the row from 4 to 0, and the fifth scrolls the list back from 3 to 2.
    type({200, 200, 200, 200, 200});
    EXPECT_EQ(record->selectedMusicTrackID, 0);
    EXPECT_EQ(record->musicTrackListStartIdx, 2);
}

TEST_F(MenuOptions, KnockoutLapsAndOpponentsMoveTogether)
{
    ASSERT_TRUE(pages.setActivePage("Audio"));
    // With this race type a change of laps takes the opponents along, although the page's actions
    // name just freePlayLaps.
    record->freePlayRaceType = 1;
    record->freePlayLaps = 2;
    record->freePlayAiPlayers = 2;
    type({205});
    EXPECT_EQ(record->freePlayLaps, 3);
    EXPECT_EQ(record->freePlayAiPlayers, 3);
    type({205, 205}); // 4 laps and 4 opponents, then round to the turn-over value
    EXPECT_EQ(record->freePlayLaps, 1);
    EXPECT_EQ(record->freePlayAiPlayers, 1);
    // Going down from 1 leads to 4, the highest lap count, and not to the turnOverVal of 1 that
    // the left action carries.
    type({203}); // below the limit: round to 4 and 4
    EXPECT_EQ(record->freePlayLaps, 4);
    EXPECT_EQ(record->freePlayAiPlayers, 4);
    type({203});
    EXPECT_EQ(record->freePlayLaps, 3);
    EXPECT_EQ(record->freePlayAiPlayers, 3);
}

// The first three races are tutorials, so a start of 0 is raised to 3 and row 0 shows race 3. The
// totals still run over all races, which is why race 0 brings both counts to 2.
TEST_F(MenuOptions, TrophyListShowsSixRacesAfterTheTutorialsAndCountsAllRaces)
{
    std::vector<std::string> names;
    for (int i = 0; i < 38; ++i) names.push_back("race" + std::to_string(i));
    pages.setRaceNames(names);
    players.bestTime[3] = 83.456f;
    players.bestPosition[3] = 1;
    players.trophy[3] = 3;
    players.bestPosition[0] = 1; // a tutorial: counted, never listed
    players.trophy[0] = 3;
    players.trophy[4] = 1;
    players.bestPosition[4] = 12;
    record->trophyListStartIdx = 0;
    pages.refreshTrophyScreen();
    EXPECT_EQ(record->trophyListStartIdx, 3);
    EXPECT_STREQ(record->trophyRaceName0, "race3");
    EXPECT_STREQ(record->trophyRaceName5, "race8");
    // 83.456 seconds are 1 minute, 23 seconds and 45 hundredths; the rest is cut off and not
    // rounded up.
    EXPECT_STREQ(record->trophyBestTime0, "01:23:45");
    EXPECT_STREQ(record->trophyPos0, "1");
    EXPECT_STREQ(record->trophyTrophy0, "GOLD");
    EXPECT_STREQ(record->trophyTrophy1, "BRONZE");
    EXPECT_STREQ(record->trophyPos1, "+"); // no room for two digits
    EXPECT_STREQ(record->trophyBestTime2, "--:--:--"); // never driven
    EXPECT_STREQ(record->trophyPos2, "-");
    EXPECT_STREQ(record->trophyTrophy2, "");
    EXPECT_STREQ(record->trophyNumFirstPos, "2 FIRST POS.");
    EXPECT_STREQ(record->trophyNumGoldTrophy, "2 GOLD");
    // The number in the icon name is the row counted from 1, and the letter follows the trophy: c
    // for gold (3), a for bronze (1). Rows without a trophy switch nothing on.
    EXPECT_EQ(scene.shown, (std::vector<std::string>{"trophy_icon_01c", "trophy_icon_02a"}));

    // Rows 0 to 2 are races 35 to 37, and the other three would be races 38 to 40, past the end of
    // the list.
    record->trophyListStartIdx = 35; // the last rows lie past the list: logged, left empty
    pages.refreshTrophyScreen();
    EXPECT_STREQ(record->trophyRaceName2, "race37");
    EXPECT_STREQ(record->trophyRaceName3, "");
    EXPECT_TRUE(log->contains("trophyListStartIdx + 5 < stmp->nRaceProperty"));
}

// Two campaign races that play one race file show by the menu file's own names;
// a race the menu file leaves unnamed ("NULL", its default) or does not reach
// shows by its race file.
TEST_F(MenuOptions, TrophyListNamesCampaignRacesByTheMenuFile)
{
    std::vector<std::string> files(38, "level_02_race");
    files[25] = "level_02_ai_race";
    files[28] = "level_01_race";
    pages.setRaceNames(files);
    char raceA[] = "level_02_race_2", raceB[] = "level_02_race_3", unnamed[] = "NULL";
    // The table holds races 0 to 27, fewer than the 38 race files, so from race 28 on the file
    // names have to fill in.
    std::vector<char*> own(28, raceA); // races 28 on are past the menu file's table
    own[25] = unnamed;
    own[27] = raceB;
    record->raceNames = own.data();
    record->nRaceProperty = int32_t(own.size());
    // The six rows are races 24 to 29. Race 25 is unnamed in the table, and races 28 and 29 lie
    // past it, so these three show their file names.
    record->trophyListStartIdx = 24;
    pages.refreshTrophyScreen();
    // The table and the names are locals of this test, so the record must not go on pointing at
    // them. The rows have been filled by now and can still be checked.
    record->raceNames = nullptr;
    record->nRaceProperty = 0;
    EXPECT_STREQ(record->trophyRaceName0, "level_02_race_2");
    EXPECT_STREQ(record->trophyRaceName1, "level_02_ai_race");
    EXPECT_STREQ(record->trophyRaceName3, "level_02_race_3");
    EXPECT_STREQ(record->trophyRaceName4, "level_01_race");
    EXPECT_TRUE(log->contains("Trophies from race 24: <level_02_race_2> <level_02_ai_race> <level_02_race_2> "
                              "<level_02_race_3> <level_01_race> <level_02_race>"))
        << log->all();
}

// The selected achievement stands in the third of five rows, with its neighbours around it; rows
// that would fall before the first or after the last stay empty. A status of -1 counts as
// completed, which makes 2 of 30 here.
TEST_F(MenuOptions, AchievementListCentresTheSelectedOne)
{
    players.achievement[0] = -1;
    players.achievement[29] = -1;
    record->achievementListStartIdx = 0;
    pages.refreshAchievementScreen();
    EXPECT_STREQ(record->achievementCompleted, "2/30");
    EXPECT_STREQ(record->achievementName, "achievementName0");
    EXPECT_STREQ(record->achievementDescLine2, "achievementDesc0Line2");
    // Of the achievements in the list just number 0 is completed, and it stands in row 3, so one
    // mark is shown.
    EXPECT_EQ(scene.shown, std::vector<std::string>{"achi_i_03ch"}); // rows 1 and 2 are empty
    // All icons go, then the three in the list stand on their rows' anchors.
    EXPECT_EQ(scene.icons, (std::vector<std::string>{"hide", "0 on achi_i_03", "1 on achi_i_04", "2 on achi_i_05"}));
    // Empties the log, so the second list is compared without the entries of the first.
    scene.icons.clear();
    record->achievementListStartIdx = 29;
    pages.refreshAchievementScreen();
    EXPECT_EQ(scene.icons, (std::vector<std::string>{"hide", "27 on achi_i_01", "28 on achi_i_02", "29 on achi_i_03"}));
}

} // namespace

namespace {

// Each word keeps its own progress. A, then B, completes "AB" and brings "ABA" to two letters;
// keys that type no letter of a word, such as Enter or the arrows, leave this progress as it is.
TEST(MenuTypedCommands, WordsAdvanceTogetherAndOtherKeysLeaveThemAlone)
{
    int fired[2] = {};
    cBrevoldTrackTypedCommands commands;
    // The context pointer given at registration comes back in the callback, so each word counts in
    // its own entry of `fired`.
    auto count = [](void* context, void*) { ++*static_cast<int*>(context); };
    ASSERT_TRUE(commands.addTypedCommand("ABA", count, &fired[0], nullptr));
    ASSERT_TRUE(commands.addTypedCommand("AB", count, &fired[1], nullptr));
    // An empty word is refused.
    EXPECT_FALSE(commands.addTypedCommand("", count, nullptr, nullptr));
    const uint32_t A = 30, B = 48, SHIFTED_A = 30 | (1u << 14);
    // Arrows, Enter, space and the minus key change nothing; a second A breaks the word.
    for (uint32_t key : {A, 200u, 28u, 57u, 12u, B}) commands.feedTypedCommands(key);
    EXPECT_EQ(fired[1], 1); // "AB" done, "ABA" waits for its last A
    // The shift flag does not matter: A with shift held still completes "ABA".
    commands.feedTypedCommands(SHIFTED_A);
    EXPECT_EQ(fired[0], 1);
    // Key 16 clears what has been matched so far. The first A then begins the words, the second A
    // breaks them, and the B finds no word begun, so nothing fires.
    for (uint32_t key : {16u, A, A, B}) commands.feedTypedCommands(key);
    EXPECT_EQ(fired[1], 1); // the second A reset the progress and was no new start
}

TEST_F(MenuOptions, TheCarWordUnlocksEveryCarEvenWhileANameIsTyped)
{
    // Counts how often the cars are granted, so the test sees that the word fires once and not at
    // each letter.
    struct tGrants : tFakePlayers {
        int cars = 0;
        void grantEveryCar() override { ++cars; }
    };
    tGrants grants;
    pages.setPlayers(&grants);
    pages.registerTypedCommands();
    ASSERT_TRUE(pages.setActivePage("Profile"));
    // The name field must be open here, or the test would not show that typing a name leaves the
    // word working.
    ASSERT_NE(pages.getActiveInputField(), nullptr);
    // F R E E M O T O R P O O L
    type({33, 19, 18, 18, 50, 24, 20, 24, 19, 25, 24, 24, 38});
    EXPECT_EQ(grants.cars, 1);
    EXPECT_STREQ(record->messageBoxLine0, "ALL CARS UNLOCKED!");
}

} // namespace
