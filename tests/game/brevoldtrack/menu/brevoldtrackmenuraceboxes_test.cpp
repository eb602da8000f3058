/*
 * Tests the campaign menu's race boxes and the menu pages around them, on fakes that keep plain
 * sets and arrays instead of a saved profile and a drawn scene. A test marks races as completed,
 * used or placed, calls the boxes or sends a key to the pages, then reads what reached the scene,
 * the labels and the text fields of the shared script record. The fixture points the boxes and the
 * record at its own tables, so a test can change an entry and call again without wiring anything
 * anew. Several tests build on the state that their earlier calls left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuraceboxes.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "support/logcapture.h"
#include "game/brevoldtrack/menufakes.h"

namespace {

// Keeps the last value sent for each object name. Reading a name that was never sent inserts false
// or a zero pair, so an EXPECT_FALSE on visible also passes when no call was made for that object.
struct tFakeScene : menufakes::tQuietScene {
    std::map<std::string, bool> visible;
    std::vector<std::string> sounds;
    void setObjectVisible(const char* name, bool shown) override { visible[name] = shown; }
    void playSound(const char* cue) override { sounds.push_back(cue); }
    std::map<std::string, std::pair<float, float>> offsets;
    void setPictureOffset(const char* name, float u, float v) override { offsets[name] = {u, v}; }
};

using menufakes::tNoHost;

// The three sets are independent: completing a race here does not unlock anything by itself. What
// follows from a completed race has to come from the dependency tables and the code under test.
struct tFakeState : IBrevoldTrackUnlockState {
    std::set<int> completed, racesUnlocked, carsUnlocked;
    bool isRaceCompleted(uint8_t race) override { return completed.count(race) != 0; }
    bool isRaceUnlockedByProfile(uint8_t race) override { return racesUnlocked.count(race) != 0; }
    bool isCarUnlockedByProfile(uint8_t car) override { return carsUnlocked.count(car) != 0; }
};

// The arrays are indexed by race without a check, so a race number must stay below 38, the same
// count the fixture gives the record. Zero stands for no result: no place, no trophy and no time
// yet.
struct tFakeRaceProfile : IBrevoldTrackMenuRaceProfile {
    std::set<int> used;
    uint8_t position[38] = {}, trophy[38] = {};
    float time[38] = {};
    uint8_t mapPage = 0;
    bool isRaceUsed(uint8_t race) override { return used.count(race) != 0; }
    uint8_t getBestPosition(uint8_t race) override { return position[race]; }
    uint8_t getTrophy(uint8_t race) override { return trophy[race]; }
    float getBestTime(uint8_t race) override { return time[race]; }
    uint8_t getCampaignMapPage() override { return mapPage; }
    void setCampaignMapPage(uint8_t map) override { mapPage = map; }
};

// What is marked as shown stays in the sets, so a second collection with the same object sees what
// the first one told.
struct tFakeMessages : IBrevoldTrackUnlockMessages {
    std::set<int> cars, races;
    bool isCarMessageShown(uint8_t car) override { return cars.count(car) != 0; }
    void setCarMessageShown(uint8_t car) override { cars.insert(car); }
    bool isRaceMessageShown(uint8_t race) override { return races.count(race) != 0; }
    void setRaceMessageShown(uint8_t race) override { races.insert(race); }
};

// Holds just the names the tests look up. The award label takes its text from the record through
// refValue, while the others carry a value of their own. Knockout is the one race type given a
// tutorial sequence, which lets a test try a type without one.
const char* const kRacePages = R"(<page name="Campaign" groupName="level">
  <label name="camp_locktext_2" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="" />
  <label name="header_n.01.001" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="" />
  <label name="award.002" dynamic="true" align="left" fixSize=0 charset="f" material="w" refValue="raceAward1" />
  <point id="mapSelect" objectName="map">
  </point>
</page>
<page name="MessageBox2" groupName="message2">
  <label name="message2_03" dynamic="true" align="left" fixSize=0 charset="f" material="w" value="OK" />
</page>
<page name="Lobby" groupName="lobby">
</page>
<page name="CarSelect" groupName="carsel">
  <init>
    <setPoint>go</setPoint>
  </init>
  <point id="go" objectName="go">
  </point>
  <action key="enter" pointId="go">
    <playSound>menu_racestart</playSound>
    <nextLoadSequence>startRaceSeq</nextLoadSequence>
  </action>
</page>
<loadSequence name="startRaceSeq">
  <sleep time=0 canSkip="true" />
</loadSequence>
<loadSequence name="tutorSeq_Knockout">
  <sleep time=0 canSkip="true" />
</loadSequence>
)";

// The pages and the scene come from the base class and exist before the members, so boxes can be
// built on them in its initializer.
class MenuRaceBoxes : public ::testing::Test, public menufakes::tParsedMenu<tFakeScene, cBrevoldTrackMenuOptionPages> {
protected:
    MenuRaceBoxes() : tParsedMenu(kRacePages)
    {
        boxes.setRecord(record.get());
        boxes.setProfile(&profile);
        boxes.setUnlocks(&tables, &state);
        record->nRaceProperty = 38;
        // The record gets pointers to the fixture's arrays, so a test that later writes types[3]
        // changes what the boxes read.
        record->raceTypes = types;
        record->raceDifficulties = difficulties;
        // Map 1 holds races 3, 4, 5, 24, 25: 4 waits for 3, 5 for 4, 24 and 25 for 5.
        tables.races[4].dependencies = {3};
        tables.races[5].dependencies = {4};
        tables.races[24].dependencies = {5};
        // The one race in the fixture with two dependencies; the unlock text that names two races
        // rests on it.
        tables.races[25].dependencies = {5, 24};
        tables.races[3].laps = 3;
        tables.races[3].nAiOpponent = 4;
        record->selectedLevelID = 1;
    }
    // Both lookups are used without a null check, so the page and the label must be present in
    // kRacePages.
    tMenuLabel* label(const char* page, const char* name) { return description.findPage(page)->findLabel(name); }

    tFakeRaceProfile profile;
    tBrevoldTrackUnlockTables tables;
    tFakeState state;
    int32_t types[38] = {};
    int32_t difficulties[38] = {};
    cBrevoldTrackMenuRaceBoxes boxes{pages, scene};
};

TEST_F(MenuRaceBoxes, TheBoxesShowLocksMedalsAndWhatARaceUnlocks)
{
    ASSERT_TRUE(pages.setActivePage("Campaign"));
    state.completed = {3};
    profile.trophy[3] = 3;
    // Second place, not first: a race already won first gets no award text, and the check on
    // raceAward0 below would find it empty.
    profile.position[3] = 2;
    // The car part of the award text comes from this count, not from the cars' own dependency
    // lists. The track part is counted: race 4 waits for race 3 alone, which gives 1 Track, while
    // race 5 waits for race 4 and is left out.
    tables.races[3].nDependentCars = 1;
    boxes.refreshCampaignMap();
    EXPECT_TRUE(scene.visible["levsel_award_1.1"]); // gold on race 3
    EXPECT_FALSE(scene.visible["levsel_done.01"]);
    EXPECT_FALSE(scene.visible["camp_lock_2"]);     // race 4 is open
    EXPECT_TRUE(scene.visible["camp_lock_3"]);      // race 5 waits for 4
    EXPECT_EQ(label("Campaign", "camp_locktext_2")->value, "");
    EXPECT_TRUE(label("Campaign", "award.002")->skipOnNavigation == 0);
    // profile.used is empty here, so even race 3 with its trophy counts as never raced; the fake
    // does not derive one from the other.
    EXPECT_EQ(label("Campaign", "header_n.01.001")->value, "NEW"); // open and never raced
    EXPECT_TRUE(scene.visible["iii1_1"]);                           // race type 0
    EXPECT_STREQ(record->raceAward0, "Unlocks 1 Car and 1 Track");
    // There is one racePrice for the whole map, so the text of the last box filled remains. Races
    // 5 and 24 are both still to be won, which gives two names, and the fixture supplies no race
    // names, hence NULL twice.
    EXPECT_STREQ(record->racePrice, "To unlock win: NULL, NULL"); // the last box's race 25 waits for two races
    // Refreshing also stores the map on show in the profile.
    EXPECT_EQ(profile.mapPage, 1);

    // The tutorial map has one box, its race done without a medal.
    record->selectedLevelID = 0;
    state.completed = {0};
    // A trophy value is set, yet the done mark is expected and not the medal object checked below.
    profile.trophy[0] = 2;
    boxes.refreshCampaignMap();
    EXPECT_TRUE(scene.visible["campaign_back.001"]);
    // Map 1 used five boxes just before, so the refresh must hide the boxes it no longer needs and
    // empty their names, not merely fill the first one.
    EXPECT_FALSE(scene.visible["campaign_back.002"]);
    EXPECT_TRUE(scene.visible["levsel_done.01"]);
    EXPECT_FALSE(scene.visible["levsel_award_2.1"]);
    EXPECT_STREQ(record->raceName2, "");
}

TEST_F(MenuRaceBoxes, AwardTextsByCarsAndTracks)
{
    struct tCase {
        int cars;
        std::set<int> tracksOpened; // races that wait only for race 3
        const char* text;
    } cases[] = {
        {0, {}, ""},
        {0, {4}, "Unlocks 1 Track"},
        {0, {4, 6}, "Unlocks 2 Tracks"},
        {1, {}, "Unlocks 1 Car"},
        {1, {4, 6, 7}, "Unlocks 1 Car and 3 Tracks"},
        {2, {}, "Unlocks 2 Cars"},
        {3, {4}, "Unlocks 3 Cars and 1 Track"},
        {2, {4, 6}, "Unlocks 2 Cars and 2 Tracks"},
    };
    for (const tCase& c : cases) {
        // The fixture's own dependencies must go first, or race 4 would count as a track in the
        // cases that list none. The assignment is made in place because boxes keeps the address of
        // tables.
        tBrevoldTrackUnlockTables fresh;
        tables = fresh;
        tables.races[3].nDependentCars = c.cars;
        for (int race : c.tracksOpened) tables.races[race].dependencies = {3};
        char text[128];
        boxes.buildAwardText(3, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.cars << " cars, " << c.tracksOpened.size() << " tracks";
    }
    // A track that also waits for a race not yet won first is not counted; a race won first tells nothing.
    tables.races[8].dependencies = {3, 9};
    // The last case left races 4 and 6 waiting for race 3, so the count is 2. Race 8 joins them
    // only once race 9 has been won.
    EXPECT_EQ(boxes.countTracksUnlockedBy(3), 2);
    // For the award text, a win means a best position of 1 in the profile; state.completed stays
    // empty throughout this test.
    profile.position[9] = 1;
    EXPECT_EQ(boxes.countTracksUnlockedBy(3), 3);
    // With race 3 itself won first, the text is empty although two cars and three tracks still
    // depend on it.
    profile.position[3] = 1;
    char text[128];
    boxes.buildAwardText(3, text, sizeof(text));
    EXPECT_STREQ(text, "");
}

TEST_F(MenuRaceBoxes, TheInfoPageTellsTypeLapsOpponentsAndBestTime)
{
    ASSERT_TRUE(pages.setActivePage("Campaign"));
    record->currRaceID = 3;
    types[3] = 1;
    difficulties[3] = 2;
    // 65.4 seconds is 1 minute, 5 seconds and 40 hundredths, shown as 01:05:40.
    profile.time[3] = 65.4f;
    boxes.showRaceInfoBox();
    EXPECT_STREQ(record->currRaceType, "KNOCKOUT");
    EXPECT_STREQ(record->currRaceDifficulty, "HARD");
    EXPECT_STREQ(record->currRaceLaps, "3");
    EXPECT_STREQ(record->currRaceOpponents, "4");
    EXPECT_STREQ(record->currRaceBestTime, "01:05:40");
    EXPECT_TRUE(scene.visible["flippage_mesh"]);
    EXPECT_EQ(record->isRaceInfoBoxVisible, 1);
    // A time of zero means the race has no best time yet, and is shown as dashes instead of
    // 00:00:00.
    profile.time[3] = 0.0f;
    // The table still says 3 laps for this race, so the dash expected for laps comes from the race
    // type.
    types[3] = 10;
    difficulties[3] = 7; // no such difficulty: told, and left empty
    boxes.updateRaceInfoBox();
    EXPECT_STREQ(record->currRaceBestTime, "--:--:--");
    EXPECT_STREQ(record->currRaceLaps, "-");
    EXPECT_STREQ(record->currRaceDifficulty, "");
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    // Going back to the race box hides the page mesh, empties the info texts and clears the flag,
    // so nothing of the last race remains in the record.
    boxes.showRaceBox();
    EXPECT_FALSE(scene.visible["flippage_mesh"]);
    EXPECT_STREQ(record->currRaceType, "");
    EXPECT_EQ(record->isRaceInfoBoxVisible, 0);
}

// The slot counts from 0 within the map: map 1 holds races 3, 4, 5, 24 and 25, so slot 1 is race
// 4. In the second case race 4 is used but not completed, so race 5 stays locked, and with it 24
// and 25. The map has nothing left to offer, and race 6, which waits for no race, is chosen.
TEST_F(MenuRaceBoxes, AfterAWinTheMapShowsTheNextRaceToDrive)
{
    struct tCase {
        const char* what;
        std::set<int> completed, used;
        uint8_t mapPage;
        int32_t map, slot, race;
    } cases[] = {
        {"the first open race not yet won on the map", {3}, {3}, 1, 1, 1, 4},
        {"a used race is passed over", {3}, {3, 4}, 1, 6, 0, 6},
        {"then the campaign in order, off the map", {3, 4, 5, 24, 25}, {3, 4, 5, 24, 25}, 1, 6, 0, 6},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        state.completed = c.completed;
        profile.used = c.used;
        profile.mapPage = c.mapPage;
        record->lastRaceWon = true;
        boxes.findNextCampaignRace();
        EXPECT_EQ(record->selectedLevelID, c.map);
        EXPECT_EQ(record->selectedRaceID, c.slot);
        EXPECT_EQ(record->currRaceID, c.race);
    }
    // Without a win the selection stays as it is, and just the race number is worked out from it:
    // slot 3 on map 2 is race 20.
    record->lastRaceWon = false;
    record->selectedLevelID = 2;
    record->selectedRaceID = 3;
    boxes.findNextCampaignRace();
    EXPECT_EQ(record->currRaceID, 20);

    // Position 2 is the middle of five. The expected values fit (box - turned + 2) modulo 5: with
    // box 0 turned to the front, box 3 gives 5, which wraps to 0, and box 2 gives 4.
    boxes.turnCarousel(0);
    EXPECT_EQ(boxes.getCarouselPosition(0), 2); // the selected box in the middle
    EXPECT_EQ(boxes.getCarouselPosition(3), 0);
    EXPECT_EQ(boxes.getCarouselPosition(2), 4);
}

TEST_F(MenuRaceBoxes, NewUnlocksAreToldOnceAndAtMostFourOfAKind)
{
    tFakeMessages messages;
    for (int c = 1; c <= 6; ++c) tables.cars[c].dependencies = {3};
    tables.cars[7].dependencies = {3};
    state.carsUnlocked = {7}; // open outright: never told
    state.completed = {3};
    state.racesUnlocked = {30}; // a race opened outright is told
    tables.races[30].dependencies = {29};
    // The arrays start without values on purpose of the checks below: unused slots must be filled
    // with 255 by the call itself.
    uint8_t cars[4], tracks[4], nCars = 0, nTracks = 0;
    collectNewUnlocks(tables, state, messages, cars, tracks, nCars, nTracks);
    EXPECT_EQ(nCars, 4);
    EXPECT_EQ(std::vector<int>(cars, cars + 4), (std::vector<int>{1, 2, 3, 4}));
    // Cars 5 and 6 find no room in the four slots but are marked as shown all the same, so they
    // are not told later either.
    EXPECT_EQ(messages.cars, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // Race 4 is open through race 3 and race 30 through the profile, although race 29 is not won.
    // Races that wait for nothing are not news and do not count.
    EXPECT_EQ(nTracks, 2);
    EXPECT_EQ(std::vector<int>(tracks, tracks + 4), (std::vector<int>{4, 30, 255, 255}));
    nCars = nTracks = 0;
    // The same messages object is passed again, so nothing is new. The slot check shows that old
    // entries are wiped even then.
    collectNewUnlocks(tables, state, messages, cars, tracks, nCars, nTracks);
    EXPECT_EQ(nCars + nTracks, 0);
    EXPECT_EQ(cars[0], NO_UNLOCK);
}

TEST_F(MenuRaceBoxes, TheWaitForTheHostCountsDownInOneBox)
{
    ASSERT_TRUE(pages.setActivePage("Lobby"));
    record->timer = 0.2f;
    pages.showWaitingForHostBox();
    EXPECT_EQ(pages.getActivePage()->name, "MessageBox2");
    EXPECT_STREQ(record->messageBoxLine0, "Waiting for the host ...");
    // The count fits 20 seconds less the timer, cut to whole seconds: 20 - 0.2 gives 19, and 20 -
    // 1.5 gives 18 further down.
    EXPECT_STREQ(record->messageBoxLine1, "19");
    EXPECT_EQ(label("MessageBox2", "message2_03")->value, "CANCEL");
    // A marker: if the second call opened the box again, it would overwrite this line.
    std::strcpy(record->messageBoxLine0, "kept");
    record->timer = 1.5f;
    pages.showWaitingForHostBox();
    EXPECT_STREQ(record->messageBoxLine0, "kept"); // opened once
    EXPECT_STREQ(record->messageBoxLine1, "18");
    // Had the box been opened a second time, the message page could have become its own previous
    // page and the way back to the lobby would be lost.
    EXPECT_EQ(pages.getPreviousPage()->name, "Lobby");
    record->timer = 500.0f; // long past the wait: still two characters
    pages.showWaitingForHostBox();
    // 20 - 500 is -480, so the number is held at -9 and not cut to its first two characters, which
    // would read -4.
    EXPECT_STREQ(record->messageBoxLine1, "-9");

    pages.showMessageBox("a", "b");
    // An ordinary message must put OK back, since the wait had changed the same label to CANCEL.
    EXPECT_EQ(label("MessageBox2", "message2_03")->value, "OK");
    // Changes the button text alone; both message lines stay.
    pages.showCancelBox();
    EXPECT_EQ(label("MessageBox2", "message2_03")->value, "CANCEL");
    EXPECT_STREQ(record->messageBoxLine0, "a");
}

// The first race of a type in the campaign runs its tutorial once.
struct tTutorialProfile : IBrevoldTrackMenuProfile {
    // The one member with an effect on the test; the other overrides give fixed answers or do
    // nothing.
    std::set<int> shown;
    uint8_t getNumUnlockedPaints(uint8_t) override { return 5; }
    void markRaceAndCarUsed(uint8_t, uint8_t) override {}
    void setSelection(uint8_t, uint8_t) override {}
    uint8_t getSelectedCar() override { return 0; }
    void setVolumes(uint8_t, uint8_t) override {}
    bool isRaceTypeTutorialShown(uint8_t type) override { return shown.count(type) != 0; }
    void setRaceTypeTutorialShown(uint8_t type) override { shown.insert(type); }
};

TEST_F(MenuRaceBoxes, TheFirstKnockoutRunsItsTutorialOnce)
{
    tTutorialProfile tutorials;
    pages.setProfile(&tutorials);
    pages.setUnlocks(&tables, &state);
    record->currRaceID = 3;
    record->currCarID = 0;
    types[3] = 1;
    struct tCase {
        int32_t gameType;
        const char* sequence;
    } cases[] = {{0, "tutorSeq_Knockout"}, {0, "startRaceSeq"}, {1, "startRaceSeq"}};
    for (const tCase& c : cases) {
        record->gameType = c.gameType;
        // Drops the sequence of the case before, so the one read below was started by this key
        // press.
        sequencer.cancelLoadSequence();
        // The page's init puts the selection on the point "go", which the enter action requires.
        ASSERT_TRUE(pages.setActivePage("CarSelect"));
        pages.handleKeyEvent(28, MENU_KEY_PRESS, false);
        ASSERT_NE(sequencer.getActiveLoadSequence(), nullptr);
        EXPECT_EQ(sequencer.getActiveLoadSequence()->name, c.sequence);
    }
    EXPECT_EQ(tutorials.shown, std::set<int>{1});
    // A type whose tutorial the description lacks goes straight to the race.
    types[3] = 2;
    record->gameType = GAME_TYPE_CAMPAIGN;
    sequencer.cancelLoadSequence();
    pages.handleKeyEvent(28, MENU_KEY_PRESS, false);
    EXPECT_EQ(sequencer.getActiveLoadSequence()->name, "startRaceSeq");
    // A tutorial that could not run is not marked as shown.
    EXPECT_TRUE(tutorials.shown.count(2) == 0);
}

TEST_F(MenuRaceBoxes, EachTrackShotShowsItsRacesCellOfTheAtlas)
{
    ASSERT_TRUE(pages.setActivePage("Campaign"));
    // The atlas has four columns: the column is the shot modulo 4 and the row is the shot divided
    // by 4. Shot 11 gives column 3 and row 2, so its offset is three cell widths and two cell
    // heights.
    int32_t shots[38] = {};
    shots[3] = 0;  // the top left cell
    shots[4] = 5;  // second row, second column
    shots[5] = 11; // third row, last column
    shots[24] = -3; // out of the atlas: the first cell
    record->raceShotIds = shots;
    boxes.refreshCampaignMap(); // map 1: races 3, 4, 5, 24, 25
    struct tCase {
        const char* shot;
        float u, v;
    };
    const tCase cases[] = {{"track_shot.001", 0.0f, 0.0f},
                           {"track_shot.002", 0.23779297f, 0.10009766f},
                           {"track_shot.003", 3 * 0.23779297f, 2 * 0.10009766f},
                           {"track_shot.004", 0.0f, 0.0f}};
    for (const tCase& c : cases) {
        // Checked before the lookup, because the map would otherwise insert a zero pair and the
        // two cases that expect 0, 0 would pass without any call.
        ASSERT_TRUE(scene.offsets.count(c.shot)) << c.shot;
        EXPECT_NEAR(scene.offsets[c.shot].first, c.u, 1e-6f) << c.shot;
        EXPECT_NEAR(scene.offsets[c.shot].second, c.v, 1e-6f) << c.shot;
        // Character 13 is the last digit of the name, so "track_shot.002" asks for box 1. The
        // boxes keep the same offset that they sent to the scene.
        const float* kept = boxes.getTrackShotOffset(uint32_t(c.shot[13] - '1'));
        EXPECT_NEAR(kept[0], c.u, 1e-6f) << c.shot;
    }
    // The record outlives the local array, so its pointer is taken back here.
    record->raceShotIds = nullptr;
}

} // namespace
