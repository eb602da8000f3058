/*
 * Checks how the game turns outside input into race settings: menu and lobby fields, a replay's
 * car name, command line switches and join requests from the platform. The fixture starts the
 * modules, a game with a small options file and a menu environment filled by field name. A test
 * sets menu fields, calls initRaceConfig() and then builds the race config resource, and reads the
 * result from the game, its config or that resource. The command line checks call static functions
 * and need no running game, while the join test builds its own game, whose menu sequences are
 * recorded instead of run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/baseinit.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresourcefreeplay.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "script/scriptenvironment.h"
#include "script/scriptinit.h"
#include "game/brevoldtrack/racefakes.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// The using lines make these members of the game callable from the tests, so single steps of the
// race set-up can be run without starting a race.
class cSettingsGame : public cBrevoldTrack {
public:
    using cBrevoldTrack::initFreePlayRaceConfigResource;
    using cBrevoldTrack::initLanGameRaceConfigResource;
    using cBrevoldTrack::initRaceConfig;
    using cBrevoldTrack::initRaceConfigResources;
    using cBrevoldTrack::menuPlayerCar;
    // So that shutdown takes the configuration down with the race.
    void markInRace() { inRace = true; }
};

// The menu's record as the race set-up reads it: by field name.
cScriptEnvironment* menuEnvironment()
{
    // The caller owns the result. The fields are found by name, so a misspelt one would be missing
    // for the game and not merely zero.
    auto* menu = new cScriptEnvironment();
    for (const char* name : {"gameType", "freePlayLaps", "freePlayAiPlayers", "freePlayAiDifficulty",
                             "freePlayEnvironment", "freePlayRaceType", "lobbyEnvironment", "lobbyRaceType",
                             "lobbyAiNumber", "lobbyHumanNumber", "lobbyAiDifficulty", "lobbyLapNumber"})
        menu->addParameter(SCRIPT_PARAMETER_INT32, name);
    for (const char* name : {"lobbyServerName", "playerCarName", "playerWheelName", "playerMaterialName"})
        menu->addParameter(SCRIPT_PARAMETER_TEXT, name);
    return menu;
}

// Finds a car's place in the menu list by comparing names exactly; -1 means that the menu does not
// offer it. The place matters because it tells the car's class.
int carNumber(const char* name)
{
    for (int n = 0; n < int(cBrevoldTrack::NUM_MENU_CARS); ++n)
        if (std::strcmp(cBrevoldTrack::getMenuCarName(n), name) == 0) return n;
    return -1;
}

class BrevoldTrackRaceSettings : public testing::Test {
protected:
    BrevoldTrackRaceSettings()
    {
        initKernel();
        initScript();
        initBase();
        // Created on the heap so that the destructor can delete it while the modules are still
        // running. A plain member would outlive them.
        game = new cSettingsGame();
        // The options file must be written before init() is called. It names the race whose file
        // the free-play tests load.
        game->setOptionsFileName(folder.write("options.ini", "raceName=freeplay_01\n").c_str());
        game->init("", nullptr, nullptr);
        menu = menuEnvironment();
        game->setMenuEnvironment(menu);
        game->markInRace();
    }
    ~BrevoldTrackRaceSettings() override
    {
        // The game is shut down and deleted before the menu, because it was given a pointer to it.
        // The modules stop last, in the reverse order of their start.
        game->shutdown();
        delete game;
        delete menu;
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // Gives null when the current resource is not the free-play one, so it also tells which kind
    // the set-up chose.
    cBrevoldTrackRaceConfigResourceFreePlay* freePlay()
    {
        return dynamic_cast<cBrevoldTrackRaceConfigResourceFreePlay*>(game->getRaceConfigResource());
    }

    LogScope log;
    cTempFolder folder;
    cSettingsGame* game = nullptr;
    cScriptEnvironment* menu = nullptr;
};

} // namespace

TEST_F(BrevoldTrackRaceSettings, FreePlayFieldsBecomeTheRaceConfig)
{
    // The first three members go into the menu and the others are what must come out. Environments
    // count from 0 in the menu and from 1 in the names, so 25 gives environment_26. In the last
    // row -3 becomes the first environment, 9 AI players become 4, and race type 12 becomes 3.
    struct tCase {
        int32_t environment;
        int32_t aiPlayers;
        int32_t raceType;
        const char* environmentName;
        uint8_t nAi;
        int32_t type;
        bool logged;
    } cases[] = {
        {0, 2, 4, "environment_01_thinlayer", 2, 4, false},
        {25, 4, 10, "environment_26_layerfog", 4, 10, false},
        {26, 4, 0, "environment_26_layerfog", 4, 0, true},   // past the list: clamped, not read past it
        {-3, 9, 12, "environment_01_thinlayer", 4, 3, true}, // too many AI and an unknown race type
    };
    for (const tCase& c : cases) {
        // Emptied for each row, or the message of one case would still be found in the next.
        log->clear();
        menu->setInt32("gameType", 1);
        menu->setInt32("freePlayEnvironment", c.environment);
        menu->setInt32("freePlayAiPlayers", c.aiPlayers);
        menu->setInt32("freePlayRaceType", c.raceType);
        menu->setInt32("freePlayLaps", 5);
        game->initRaceConfig();
        game->initRaceConfigResources();
        cBrevoldTrackRaceConfig* config = game->getRaceConfig();
        ASSERT_NE(freePlay(), nullptr);
        EXPECT_STREQ(config->getEnvironment(), c.environmentName) << c.environment;
        EXPECT_EQ(freePlay()->getNumAiCar(), c.nAi) << c.aiPlayers;
        EXPECT_EQ(game->getRaceType(), c.type);
        // The switches are 0 or 1, so a sum of 4 means that all four kinds of score are on.
        EXPECT_EQ(config->getSpeedScoreEnabled() + config->getDriftScoreEnabled() + config->getDraftScoreEnabled() +
                      config->getItemScoreEnabled(),
                  4);
        // The same message is expected below the range as above it, for -3 just as for 26.
        EXPECT_EQ(log->contains("menuData->freePlayEnvironment < NUM_ENVIRONMENTS"), c.logged) << c.environment;
    }
}

TEST_F(BrevoldTrackRaceSettings, EveryMenuRaceButTheTutorialDrivesTheMenusCar)
{
    struct tCase {
        int32_t gameType;
        int32_t raceType;
        const char* paint;
        bool fromMenu;
    } cases[] = {
        {1, 0, "03", true},  // free play
        {1, 8, "03", true},  // free play of another race type
        {0, 0, "03", true},  // campaign
        {2, 0, "03", true},  // LAN race from the lobby
        {1, 10, "03", false}, // the tutorial keeps the race's own car
        {1, 0, "", false},   // the menu names no paint
    };
    for (const tCase& c : cases) {
        menu->setInt32("gameType", c.gameType);
        // Race types for free play and for the lobby are both set, so one loop serves both; the
        // game type decides which one counts.
        menu->setInt32("freePlayRaceType", c.raceType);
        menu->setInt32("lobbyRaceType", c.raceType);
        menu->setInt32("freePlayLaps", 1);
        menu->setText("playerCarName", "car_MODENA_Primo");
        menu->setText("playerWheelName", "car_MODENA_Primo_wheel");
        menu->setText("playerMaterialName", c.paint);
        game->initRaceConfig();
        game->initRaceConfigResources();
        // One size is passed for all three buffers, so they must stay equally long.
        char car[32] = "", wheel[32] = "", paint[32] = "";
        // All three names are needed: an empty paint makes the answer false even though car and
        // wheel are set.
        EXPECT_EQ(game->menuPlayerCar(car, wheel, paint, sizeof(car)), c.fromMenu) << c.gameType << " " << c.raceType;
        if (!c.fromMenu) continue;
        EXPECT_STREQ(car, "car_MODENA_Primo");
        EXPECT_STREQ(wheel, "car_MODENA_Primo_wheel");
        EXPECT_STREQ(paint, c.paint);
    }
    // Without the menu (a race started alone) the race file names the car.
    game->setMenuEnvironment(nullptr);
    char car[32], wheel[32], paint[32];
    EXPECT_FALSE(game->menuPlayerCar(car, wheel, paint, sizeof(car)));
    // Put back so that the fixture's teardown finds the game as it does after the other tests.
    game->setMenuEnvironment(menu);
}

TEST_F(BrevoldTrackRaceSettings, FreePlayAiCarsComeFromTheDifficultysClasses)
{
    struct tCase {
        int32_t difficulty;
        // The menu lists its cars in groups of five, so a car's number divided by 5 is its class:
        // number 7 is in class 1. Difficulty 0 mixes classes 0 and 1, and the unknown difficulty 7
        // is treated like 2.
        int front, back; // the car classes of the first and the second half
    } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 2}, {7, 2, 2}};
    menu->setInt32("freePlayAiPlayers", 4);
    for (const tCase& c : cases) {
        // A fixed seed for each row makes the random choice of cars and paints the same on every
        // run.
        krvSrand(uint32_t(c.difficulty) + 11);
        menu->setInt32("freePlayAiDifficulty", c.difficulty);
        game->initRaceConfig();
        // Builds the free-play resource directly, so the game type in the menu plays no part here.
        game->initFreePlayRaceConfigResource(game->getRaceIniName());
        ASSERT_EQ(freePlay()->getNumAiCar(), 4);
        for (uint8_t i = 0; i < 4; ++i) {
            const auto* car = freePlay()->getAiCar(i);
            const int number = carNumber(car->carName);
            // With four AI cars, 0 and 1 form the first half and 2 and 3 the second.
            EXPECT_EQ(number / 5, i < 2 ? c.front : c.back) << c.difficulty << " car " << int(i);
            EXPECT_EQ(std::string(car->wheelName), std::string(car->carName) + "_wheel");
            EXPECT_GE(std::atoi(car->carMaterial), 1);
            EXPECT_LE(std::atoi(car->carMaterial), 5);
            // Paint numbers are written with a leading zero, as in "03", so the text always has
            // two characters.
            EXPECT_EQ(std::strlen(car->carMaterial), 2u);
            EXPECT_EQ(car->scoreMultiplier, 1.0f); // no tuning file: its default
        }
    }
}

TEST_F(BrevoldTrackRaceSettings, LobbyWithoutAConnectionHasNoOnlinePlayers)
{
    // No game server: the user is 255, nothing of the lobby tables is trusted.
    menu->setInt32("gameType", 2);
    menu->setInt32("lobbyAiNumber", 3);
    // Past the end of the list. The lobby's choice is limited like the one of free play and ends
    // at the last environment.
    menu->setInt32("lobbyEnvironment", 30);
    menu->setInt32("lobbyRaceType", 2);
    menu->setText("lobbyServerName", "Garage");
    game->initRaceConfig();
    game->initRaceConfigResources();
    EXPECT_EQ(game->getRaceConfig()->getNumOnlinePlayer(), 0);
    EXPECT_EQ(game->getRaceConfig()->getNumAiOpponent(), 0); // only the host adds AI cars
    EXPECT_STREQ(game->getRaceConfig()->getEnvironment(), "environment_26_layerfog");
    EXPECT_EQ(game->getRaceType(), 2);
    EXPECT_STREQ(game->getLanServerName(), "Garage");
    EXPECT_EQ(game->getMultiNitroDecreaseFactor(3), 1.0f);
}

TEST_F(BrevoldTrackRaceSettings, ReplayCarNameIsBoundByItsBlock)
{
    // The size is given apart from the bytes because a block need not contain an end mark. A
    // well-formed block holds the name plus one zero byte, so "car_01" takes 7.
    struct tCase {
        const char* bytes;
        uint32_t size;
        const char* name;
        bool logged;
    } cases[] = {
        {"car_01", 7, "car_01", false}, // the name and its end
        {"car_01XYZ", 6, "car_01", true}, // no end inside the block: cut at the block
        {"ab\0cd", 5, "ab", true},        // more than one name
        {"", 0, "", true},
    };
    for (const tCase& c : cases) {
        log->clear();
        char out[64];
        // The output buffer is not cleared before the call, so a correct name also shows that the
        // function ends the text itself, even for an empty block.
        cBrevoldTrack::takeReplayCarName(c.bytes, c.size, out, sizeof(out));
        EXPECT_STREQ(out, c.name) << c.bytes;
        EXPECT_EQ(log->contains("dataSize == strlen(playerCarName) + 1"), c.logged) << c.bytes;
    }
    // A long name keeps 63 characters.
    std::string longName(100, 'x');
    char out[128];
    // The block is well formed, with 100 characters and the end mark, and the buffer has room for
    // all of it. The cut at 63 therefore comes from the function and not from the size passed in.
    cBrevoldTrack::takeReplayCarName(longName.c_str(), 101, out, sizeof(out));
    EXPECT_EQ(std::strlen(out), 63u);
}

TEST(BrevoldTrackCommandLine, SwitchesAreCheckedBeforeUse)
{
    LogScope log;
    struct tProfile {
        // An index has to be a complete number within the range: 5 and -1 fall outside it, an
        // empty value is no number, and the twenty nines do not even fit into 64 bits.
        const char* line;
        bool taken;
        uint8_t index;
    } profiles[] = {
        {"vyrant -activeProfile=3", true, 3}, {"vyrant -activeProfile=0 -x", true, 0},
        {"vyrant -activeProfile=5", false, 0}, {"vyrant -activeProfile=-1", false, 0},
        {"vyrant -activeProfile=", false, 0},  {"vyrant -activeProfile=99999999999999999999", false, 0},
        {"vyrant", false, 0},
    };
    for (const tProfile& p : profiles) {
        uint8_t index = 0;
        EXPECT_EQ(cBrevoldTrack::parseActiveProfile(p.line, &index), p.taken) << p.line;
        // The index only has a meaning when the switch was taken.
        if (p.taken) {
            EXPECT_EQ(index, p.index);
        }
    }

    struct tConnect {
        const char* line;
        bool valid;
        uint32_t address;
        uint16_t port;
        uint64_t lobby;
    } connects[] = {
        {"v +connect 192.168.1.20:27015", true, 0xC0A80114u, 27015, 0},
        {"v +connect 10.0.0.1:0", false, 0, 0, 0},          // no port 0
        {"v +connect 10.0.0.1:70000", false, 0, 0, 0},      // past the port range
        {"v +connect 300.0.0.1:27015", false, 0, 0, 0},     // not an address byte
        {"v +connect 10.0.1:27015", false, 0, 0, 0},        // three parts
        {"v +connect -1.0.0.1:27015", false, 0, 0, 0},
        {"v +connect_lobby 109775240919000001", true, 0, 0, 109775240919000001ull},
        {"v +connect_lobby x", false, 0, 0, 0},
    };
    for (const tConnect& c : connects) {
        cBrevoldTrack::tConnectSwitch s = cBrevoldTrack::parseConnect(c.line);
        // A bad value still counts as present. That is how a caller tells a wrong switch from no
        // switch at all.
        EXPECT_TRUE(s.present);
        EXPECT_EQ(s.valid, c.valid) << c.line;
        // After a refused line the address, port and lobby are all 0, even where one part was
        // readable, such as the address before ":70000".
        EXPECT_EQ(s.address, c.address) << c.line;
        EXPECT_EQ(s.port, c.port) << c.line;
        EXPECT_EQ(s.lobby, c.lobby) << c.line;
    }
    EXPECT_FALSE(cBrevoldTrack::parseConnect("vyrant -x").present);

    char sequence[128];
    // The name ends at the space, so the switch that follows is not part of it.
    EXPECT_TRUE(cBrevoldTrack::parseLoadSequence("v -loadSequence=demoSeq -x", sequence, sizeof(sequence)));
    EXPECT_STREQ(sequence, "demoSeq");
    const std::string tooLong = "v -loadSequence=" + std::string(200, 'a');
    // 200 characters do not fit into 128. The name is refused and not cut, and the buffer is
    // emptied, so the earlier "demoSeq" cannot be taken for the result.
    EXPECT_FALSE(cBrevoldTrack::parseLoadSequence(tooLong.c_str(), sequence, sizeof(sequence)));
    EXPECT_STREQ(sequence, "");
    EXPECT_FALSE(cBrevoldTrack::parseLoadSequence("v -loadSequence=", sequence, sizeof(sequence)));
}

namespace {

// Notes the names of the menu sequences in the order they are asked for and does not run them. The
// loaded flag can be set by hand, so no real menu is needed.
class cJoiningGame : public cSettingsGame {
public:
    std::vector<std::string> sequences;
    void markMenuLoaded(bool loaded) { menuLoaded = loaded; }

protected:
    void runMenuLoadSequence(const char* name) override { sequences.emplace_back(name); }
};

} // namespace

TEST(BrevoldTrackJoin, PlatformJoinRequestsGoToTheMenu)
{
    initKernel();
    initScript();
    initBase();
    {
        // The inner block makes the folder and the menu environment go away before the modules are
        // shut down below.
        cTempFolder folder;
        auto* game = new cJoiningGame();
        game->setOptionsFileName(folder.write("options.ini", "").c_str());
        game->init("", nullptr, nullptr);
        cScriptEnvironment menu;
        menu.addParameter(SCRIPT_PARAMETER_INT32, "serverToConnectIP");
        menu.addParameter(SCRIPT_PARAMETER_INT32, "serverToConnectPort");
        menu.addParameter(SCRIPT_PARAMETER_VECTOR3, "lobbyToConnect"); // 12 bytes: room for the 64-bit lobby
        game->setMenuEnvironment(&menu);

        game->markMenuLoaded(false);
        // The arguments are address, lobby and port.
        game->joinServerFromPlatform(0x0A000001u, 0, 27015);
        EXPECT_TRUE(game->sequences.empty()); // ignored until the menu is there
        game->markMenuLoaded(true);
        // A plain address is given together with lobby 77. The address decides, so the 77 must not
        // reach the menu.
        game->joinServerFromPlatform(0x0A000001u, 77, 27015);
        EXPECT_EQ(uint32_t(racetest::readInt(&menu, "serverToConnectIP")), 0x0A000001u);
        EXPECT_EQ(racetest::readInt(&menu, "serverToConnectPort"), 27015);
        // Starts at 1 so that the 0 expected below has to come from the menu's field.
        uint64_t lobby = 1;
        std::memcpy(&lobby, menu.getParameter("lobbyToConnect"), sizeof(lobby));
        EXPECT_EQ(lobby, 0u);
        // LOBBY_JOIN in place of an address says that the lobby number counts. The port given is
        // ignored, and the menu gets 65535 instead.
        game->joinServerFromPlatform(cBrevoldTrack::LOBBY_JOIN, 109775240919000001ull, 0);
        EXPECT_EQ(racetest::readInt(&menu, "serverToConnectPort"), 65535);
        std::memcpy(&lobby, menu.getParameter("lobbyToConnect"), sizeof(lobby));
        EXPECT_EQ(lobby, 109775240919000001ull);
        // Two names for three requests: the one that came before the menu was loaded was dropped
        // and is not made up for later.
        EXPECT_EQ(game->sequences, (std::vector<std::string>{"joinToServerFromSteam", "joinToServerFromSteam"}));
        // The menu environment lives on the stack here, so the game has to let go of it before the
        // block ends.
        game->setMenuEnvironment(nullptr);
        game->shutdown();
        delete game;
    }
    shutdownBase();
    shutdownScript();
    shutdownKernel();
}
