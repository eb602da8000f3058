/*
 * Drives the menu's option pages with key events and checks what lands in the script record, the
 * load sequencer and a recording sink. Three setups are used: a small inline menu for the car
 * page, the sample data/menu.xml for the lobby page, and direct calls to steppedLobbyRaceType. In
 * the page tests the description is parsed first, the sequencer and pages are built on it, and the
 * record is attached before a page is opened. After that each key press is a synchronous step
 * whose effect is read straight back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menufakes.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

#include "implementation/kernel/kernelcontext.h"
#include "network/gameserver.h"

namespace {

constexpr int32_t KEY_ENTER = 28;
constexpr int32_t KEY_BACK = 1;
constexpr int32_t KEY_UP = 200;
constexpr int32_t KEY_RIGHT = 205;
constexpr int32_t KEY_DOWN = 208;
constexpr int32_t KEY_LEFT = 203;

// Only CarSelect has content: Enter asks for a load sequence and Esc for another page, both tied
// to the same point. MainMenu is empty but present, so Esc names a page that exists and staying on
// CarSelect cannot come from a missing target.
const char* const kMenu = R"(<?xml version="1.0"?>
<menu version="1">
<characterSet name="f" objectDir="font">
</characterSet>
<page name="CarSelect" groupName="carsel">
  <init>
    <setPoint>car_start</setPoint>
  </init>
  <label name="car_start_text" dynamic="false" align="left" fixSize=0 charset="f" material="w" value="Race" />
  <point id="car_start" objectName="car_start_text">
  </point>
  <action key="enter" pointId="car_start">
    <playSound>menu_racestart</playSound>
    <nextLoadSequence>startRaceSeq</nextLoadSequence>
  </action>
  <action key="esc" pointId="car_start">
    <playSound>menu_back</playSound>
    <nextPage>MainMenu</nextPage>
  </action>
</page>
<page name="MainMenu" groupName="mainmenu">
</page>
<page name="MultiplayerLobby" groupName="lobby">
</page>
<loadSequence name="startRaceSeq">
<sleep time=1 canSkip="false" />
</loadSequence>
</menu>
)";

// Collects every command handed to the lobby as one string, the command number, a space, then the
// argument, so tests can compare content and order in one go. take is static because the pages are
// given a function together with an untyped context pointer.
struct tLobbySink {
    std::vector<std::string> actions;
    static void take(const tMenuAction& action, void* context)
    {
        // The context must be the address given to setLobbyCommandSink along with take; the cast
        // does no checking.
        static_cast<tLobbySink*>(context)->actions.push_back(std::to_string(action.command) + " " + action.argument);
    }
};

// Members are built in declaration order, and that order matters: the sequencer takes description
// and host, and the pages take description, sequencer and scene. Moving one of those below its
// user would hand out an object that is not yet constructed.
class LobbyCarPage : public ::testing::Test {
protected:
    LobbyCarPage()
    {
        const std::string text = kMenu;
        description.parse(text.data(), text.size());
        pages.setRecord(record.get());
        pages.setLobbyCommandSink(tLobbySink::take, &sink);
        record->currCarID = 5;
    }
    LogScope log;
    cBrevoldTrackMenuDescription description;
    menufakes::tNoHost host;
    cBrevoldTrackMenuSequencer sequencer{description, host};
    menufakes::tQuietScene scene;
    cBrevoldTrackMenuOptionPages pages{description, sequencer, scene};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record{new cBrevoldTrackMenuScriptNativeStruct()};
    tLobbySink sink;
};

TEST_F(LobbyCarPage, StartAndBackOfTheLobbysCarPageGoBackToTheLobby)
{
    ASSERT_TRUE(pages.setActivePage("CarSelect"));
    // The flag is read when a key is pressed, not when the page opens: it is set here after
    // setActivePage, and clearing it further down changes what Enter does without reopening the
    // page.
    record->carSelectFromLobbyScreen = 1;
    pages.handleKeyEvent(KEY_ENTER, MENU_KEY_PRESS, false);
    EXPECT_EQ(sequencer.getActiveLoadSequence(), nullptr) << "no race starts from the lobby's car page";
    pages.handleKeyEvent(KEY_BACK, MENU_KEY_PRESS, false);
    EXPECT_STREQ(pages.getActivePage()->name.c_str(), "CarSelect") << "the lobby shows its own page";
    // One entry per key, in press order. The playSound steps of the same actions do not reach the
    // sink, so a third entry would also fail the comparison.
    const std::vector<std::string> expected = {std::to_string(MENU_ACTION_NEXT_LOAD_SEQUENCE) + " startRaceSeq",
                                               std::to_string(MENU_ACTION_NEXT_PAGE) + " MainMenu"};
    EXPECT_EQ(sink.actions, expected);

    // A locked car goes nowhere.
    sink.actions.clear();
    // The lobby flag is still 1 here, so the only thing that holds Enter back is the -1 in
    // currCarID.
    record->currCarID = -1;
    pages.handleKeyEvent(KEY_ENTER, MENU_KEY_PRESS, false);
    EXPECT_TRUE(sink.actions.empty());

    // Opened from anywhere else, the page starts the race and goes back as it says.
    record->currCarID = 5;
    record->carSelectFromLobbyScreen = 0;
    pages.handleKeyEvent(KEY_ENTER, MENU_KEY_PRESS, false);
    // Enter now takes the other route: the sequence runs locally, and the empty sink shows that
    // the command was not sent to the lobby as well.
    EXPECT_NE(sequencer.getActiveLoadSequence(), nullptr);
    EXPECT_TRUE(sink.actions.empty());
}

// The sample menu's lobby page: the host's keys reach the track, a player's pass it by.
TEST(LobbyPage, TheHostsKeysReachTheTrackAndAPlayersPassItBy)
{
    LogScope log;
    // The point ids, their order and the label names used below come from this data file, so
    // editing the lobby page there can require changes here.
    const std::string text = readWholeFile(sourceDir() + "/data/menu.xml");
    cBrevoldTrackMenuDescription description;
    ASSERT_TRUE(description.parse(text.data(), text.size()));
    menufakes::tNoHost host;
    cBrevoldTrackMenuSequencer sequencer{description, host};
    menufakes::tQuietScene scene;
    cBrevoldTrackMenuOptionPages pages{description, sequencer, scene};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record{new cBrevoldTrackMenuScriptNativeStruct()};
    tLobbySink sink;
    pages.setRecord(record.get());
    std::snprintf(record->currMapName, sizeof(record->currMapName), "%s", "Harbour");
    // raceSelect is a stop only while the race has a name, so the name is filled in before the
    // walk up and again after the map step.
    std::snprintf(record->raceName1, sizeof(record->raceName1), "%s", "Dockside");
    record->raceInfoBoxAnimTimer = 1.0f;
    ASSERT_TRUE(pages.setActivePage("MultiplayerLobby"));
    // Looks up the active page and point afresh on each call, so it can be used after every key
    // press without going stale.
    auto point = [&] { return pages.getActivePage()->activePoint->id; };
    ASSERT_EQ(point(), "ready");
    // Eight presses climb from ready to mapSelect. The way down below visits the same stops in
    // reverse, with ready as the eighth.
    for (const char* expected : {"lobbyCar", "aiDifficultySelect", "aiNumberSelect", "environmentSelect", "lapsSelect",
                                 "raceTypeSelect", "raceSelect", "mapSelect"}) {
        pages.handleKeyEvent(KEY_UP, MENU_KEY_PRESS, false);
        EXPECT_EQ(point(), expected);
    }
    pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->selectedLevelID, 1) << "the next map";
    std::snprintf(record->raceName1, sizeof(record->raceName1), "%s", "Quayside"); // a race without a name is passed by
    for (const char* expected : {"raceSelect", "raceTypeSelect", "lapsSelect", "environmentSelect", "aiNumberSelect",
                                 "aiDifficultySelect", "lobbyCar"}) {
        pages.handleKeyEvent(KEY_DOWN, MENU_KEY_PRESS, false);
        EXPECT_EQ(point(), expected) << "back down";
    }
    pages.handleKeyEvent(KEY_DOWN, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "ready");

    // Each setting steps within its range by left and right.
    struct tSetting {
        const char* point;
        // A pointer to member lets one loop drive four different fields; it is bound to the record
        // inside the loop.
        int32_t cBrevoldTrackMenuScriptNativeStruct::*member;
        int32_t least, most;
    };
    // The AI range of 0 to 4 in the table is checked with one human in the lobby.
    record->lobbyHumanNumber = 1;
    const tSetting settings[] = {
        {"lapsSelect", &cBrevoldTrackMenuScriptNativeStruct::lobbyLapNumber, 1, 9},
        {"environmentSelect", &cBrevoldTrackMenuScriptNativeStruct::lobbyEnvironment, 0, 3},
        {"aiNumberSelect", &cBrevoldTrackMenuScriptNativeStruct::lobbyAiNumber, 0, 4},
        {"aiDifficultySelect", &cBrevoldTrackMenuScriptNativeStruct::lobbyAiDifficulty, 0, 2},
    };
    for (const tSetting& setting : settings) {
        ASSERT_TRUE(pages.setActivePagePoint(setting.point)) << setting.point;
        int32_t& value = (*record).*setting.member;
        value = setting.least;
        pages.handleKeyEvent(KEY_LEFT, MENU_KEY_PRESS, false);
        EXPECT_EQ(value, setting.least) << setting.point << " stops at its least";
        // Twelve presses overshoot even the widest range. Laps go from 1 to 9 in eight steps, and
        // the four left over must neither pass 9 nor wrap to 1; the single step left then gives 8.
        for (int i = 0; i < 12; ++i) pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
        EXPECT_EQ(value, setting.most) << setting.point << " stops at its most";
        pages.handleKeyEvent(KEY_LEFT, MENU_KEY_PRESS, false);
        EXPECT_EQ(value, setting.most - 1) << setting.point;
    }

    // The race type steps through the offered types, sudden death last, and
    // stops at both ends; only a step of the AI count goes to the lobby.
    pages.setLobbyCommandSink(tLobbySink::take, &sink);
    ASSERT_TRUE(pages.setActivePagePoint("raceTypeSelect"));
    record->lobbyRaceType = 0;
    std::vector<int32_t> types;
    // The offered types are 0, 1, 2 and 11. Three presses reach the last one and the fourth shows
    // the stop: 0 becomes 1, 2, 11 and stays 11, jumping over 3 to 10. The way back mirrors it
    // down to 0.
    for (int i = 0; i < 4; ++i) {
        pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
        types.push_back(record->lobbyRaceType);
    }
    for (int i = 0; i < 4; ++i) {
        pages.handleKeyEvent(KEY_LEFT, MENU_KEY_PRESS, false);
        types.push_back(record->lobbyRaceType);
    }
    EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 11, 11, 2, 1, 0, 0}));
    EXPECT_TRUE(sink.actions.empty());
    ASSERT_TRUE(pages.setActivePagePoint("aiNumberSelect"));
    record->lobbyAiNumber = 0;
    pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
    pages.handleKeyEvent(KEY_LEFT, MENU_KEY_PRESS, false);
    EXPECT_EQ(sink.actions, (std::vector<std::string>{std::to_string(MENU_ACTION_INCREASE) + " lobbyAiNumber",
                                                      std::to_string(MENU_ACTION_DECREASE) + " lobbyAiNumber"}));

    // A knockout takes its laps from the players: the laps are passed by until the type changes again.
    record->nLobbyPlayer = 3;
    // Stepping from type 0 to 1 selects the knockout, and three players give two laps. Since the
    // laps are then fixed, Down from the race type lands on the environment.
    record->lobbyRaceType = 0;
    ASSERT_TRUE(pages.setActivePagePoint("raceTypeSelect"));
    pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->lobbyLapNumber, 2);
    pages.handleKeyEvent(KEY_DOWN, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "environmentSelect");
    // Zero laps is put in by hand so that the step from type 1 to 2 has to raise it to the minimum
    // of one; lapsSelect is a stop again afterwards.
    record->lobbyLapNumber = 0;
    ASSERT_TRUE(pages.setActivePagePoint("raceTypeSelect"));
    pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, false);
    EXPECT_EQ(record->lobbyLapNumber, 1) << "run out races at least one lap";
    pages.handleKeyEvent(KEY_DOWN, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "lapsSelect");
    ASSERT_TRUE(pages.setActivePagePoint("ready"));

    // A player's settings labels are skipped: the keys go from the car straight round to ready.
    tMenuPage* lobby = description.findPage("MultiplayerLobby");
    // Each label must exist in the sample menu, as the result of findLabel is used directly. With
    // all seven skipped, the first Up reaches lobbyCar and the second runs past the settings back
    // to ready.
    for (const char* label : {"lobby_01b", "lobby_02b", "lobby_03b", "lobby_04b", "lobby_05b", "lobby_06b", "lobby_07b"})
        lobby->findLabel(label)->skipOnNavigation = 1;
    pages.handleKeyEvent(KEY_UP, MENU_KEY_PRESS, false);
    pages.handleKeyEvent(KEY_UP, MENU_KEY_PRESS, false);
    EXPECT_EQ(point(), "ready") << "a player's keys go from the car straight round to ready";
}

// A step between the offered types lands on the nearest one in its direction;
// past the ends the turn-over value (7 here), or the type stays.
// The lobby's race settings answer the mouse on the hosting machine only.
TEST(LobbyPage, OnlyTheHostChangesTheRaceSettingsWithTheMouse)
{
    struct tServer : cGameServer {
        bool host = false;
        bool isHosting() override { return host; }
    } server;
    createKernelContext();
    // The pages are never given the server directly; this registration is the only link. It needs
    // an existing kernel context and stores the address of a local, so the context is destroyed
    // before the test returns.
    setKernelService(ClassID::GAME_SERVER, &server);
    LogScope log;
    const std::string text = readWholeFile(sourceDir() + "/data/menu.xml");
    cBrevoldTrackMenuDescription description;
    ASSERT_TRUE(description.parse(text.data(), text.size()));
    menufakes::tNoHost host;
    cBrevoldTrackMenuSequencer sequencer{description, host};
    menufakes::tQuietScene scene;
    cBrevoldTrackMenuOptionPages pages{description, sequencer, scene};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record{new cBrevoldTrackMenuScriptNativeStruct()};
    pages.setRecord(record.get());
    record->raceInfoBoxAnimTimer = 1.0f;
    record->lobbyLapNumber = 3;
    ASSERT_TRUE(pages.setActivePage("MultiplayerLobby"));
    // The player's pass has to come first. It must leave the laps at 3, while the host's pass
    // raises them to 4, which would spoil the player's expectation if the order were swapped.
    for (const bool hosting : {false, true}) {
        server.host = hosting;
        ASSERT_TRUE(pages.setActivePagePoint("lapsSelect"));
        size_t settings = 0;
        // rfind with position 0 matches only at the start of the id, so this picks the actions
        // whose point begins with "laps" or "mapSelect". The counter makes sure that the loop did
        // check something.
        for (const tMenuAction& action : pages.getActivePage()->actions)
            if (action.pointId.rfind("laps", 0) == 0 || action.pointId.rfind("mapSelect", 0) == 0) {
                EXPECT_EQ(action.mouse, hosting ? 1 : 0) << action.pointId;
                ++settings;
            }
        EXPECT_GT(settings, 0u);
        // A step asked by the mouse: refused on a player's machine, taken on the host's.
        pages.handleKeyEvent(KEY_RIGHT, MENU_KEY_PRESS, true);
        EXPECT_EQ(record->lobbyLapNumber, hosting ? 4 : 3) << (hosting ? "host" : "player");
    }
    destroyKernelContext();
}

TEST(LobbyRaceType, KeysStepThroughTheOfferedTypes)
{
    // limit is the end of the range in the direction of the step, 11 going up and 0 going down.
    // For example, 2 up by 1 gives 3, which is not offered, so the result is 11; with a limit of 2
    // it stays at 2.
    struct tCase {
        int32_t value;
        bool up;
        int32_t amount, limit;
        bool turnOver;
        int32_t expected;
    } cases[] = {
        {2, true, 1, 11, false, 11},  {11, false, 1, 0, false, 2}, {5, true, 1, 11, false, 11},
        {5, false, 1, 0, false, 2},   {0, true, 2, 11, false, 2},  {2, true, 1, 2, false, 2},
        {11, true, 1, 11, true, 7},   {0, false, 1, 0, true, 7},   {1, true, 1, 11, true, 2},
        {40, true, 1, 99, false, 40}, {0, true, 0, 11, false, 0},
    };
    // The turn-over value 7 is not an offered type, so a result of 7 can only come from turning
    // over. 40 has no offered type above it and stays as it is.
    for (const tCase& c : cases)
        EXPECT_EQ(steppedLobbyRaceType(c.value, c.up, c.amount, c.limit, c.turnOver, 7), c.expected)
            << c.value << (c.up ? " up " : " down ") << c.amount;
}

} // namespace
