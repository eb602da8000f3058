/*
 * Checks how the unlock tables are read from ini files and which races and cars they open for a
 * player. The fixture writes a small ini tree and registers the config reader, tables.read fills
 * the tables, and the rules are then asked together with a fake state that plays the profile. The
 * tests on shipped data point the file root at the data folder instead, so they fail when the
 * campaign's own files disagree with each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/config/configreader.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/filefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// The sets hold race and car ids, so a default state is a player who has done nothing.
struct tFakeState : IBrevoldTrackUnlockState {
    std::set<int> completed, racesUnlocked, carsUnlocked;
    bool isRaceCompleted(uint8_t race) override { return completed.count(race) != 0; }
    bool isRaceUnlockedByProfile(uint8_t race) override { return racesUnlocked.count(race) != 0; }
    bool isCarUnlockedByProfile(uint8_t car) override { return carsUnlocked.count(car) != 0; }
};

struct MenuUnlocks : FileServiceTest {
    // The base fixture is set up first and torn down last, so the reader factory is registered and
    // removed while the base is still up.
    void SetUp() override
    {
        FileServiceTest::SetUp();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        files->setRootDirectory(folder.path().c_str());
        folder.write("ini/race/first.ini", "[race]\nlaps=3\nnAiOpponent=4\n");
        // A chain: race 1 needs race 0, race 2 needs race 1, and car 1 needs race 2. Race 1 also
        // names race 40, which lies past the last campaign race, 37.
        folder.write("ini/unlock.ini", "[unlock]\nrace0_Name=first\nrace1_Name=first\nrace1_nDependency=2\n"
                                       "race1_dependency_0=0\nrace1_dependency_1=40\nrace2_nDependency=1\n"
                                       "race2_dependency_0=1\ncar1_nDependency=1\ncar1_dependency_0=2\n"
                                       "race3_gold=7\n");
    }
    void TearDown() override
    {
        setKernelFactory(ClassID::CONFIG_READER, nullptr);
        FileServiceTest::TearDown();
    }
    tBrevoldTrackUnlockTables tables;
};

TEST_F(MenuUnlocks, ReadsTheTablesAndDropsRacesThatDoNotExist)
{
    LogScope log;
    tables.read("ini\\unlock.ini");
    EXPECT_EQ(tables.races[0].name, "first");
    EXPECT_EQ(tables.races[0].laps, 3);
    EXPECT_EQ(tables.races[0].nAiOpponent, 4);
    EXPECT_TRUE(tables.races[0].dependencies.empty());
    EXPECT_EQ(tables.races[1].dependencies, std::vector<int32_t>{0}); // race 40 is not a campaign race
    EXPECT_TRUE(log->contains("<race1_dependency_1> names no campaign race (40); dropped"));
    // Counted from the car side: car 1 names race 2 as its dependency, which makes one.
    EXPECT_EQ(tables.races[2].nDependentCars, 1);
    // A race without a name in the ini gets the text NULL, not an empty name.
    EXPECT_EQ(tables.races[5].name, "NULL");
    EXPECT_EQ(tables.paintUnlockRaceGold[3], 7);
    // The ini gives race 3 a gold entry alone, so its entry for a win keeps the value for no
    // unlock.
    EXPECT_EQ(tables.paintUnlockRaceWin[3], NO_PAINT_UNLOCK);
}

TEST_F(MenuUnlocks, RaceAndCarRulesOnAProfile)
{
    tables.read("ini\\unlock.ini");
    struct tCase {
        const char* what;
        std::set<int> completed, racesUnlocked, carsUnlocked;
        int race;
        bool raceOpen;
        int car;
        bool carOpen;
    };
    // Car 1 hangs on race 2 itself: completing race 1 opens race 2 but leaves the car closed until
    // race 2 is completed or the profile unlocks the car.
    const tCase cases[] = {
        {"a new player: races without dependencies and cars without them", {}, {}, {}, 0, true, 0, true},
        {"a race waits for its dependency", {}, {}, {}, 2, false, 1, false},
        {"the dependency done opens it", {1}, {}, {}, 2, true, 1, false},
        {"a completed race is open even when its dependencies are not", {2}, {}, {}, 2, true, 1, true},
        {"the profile's unlock bytes open both", {}, {2}, {1}, 2, true, 1, true},
        {"outside the tables", {}, {}, {}, 38, false, 15, false},
    };
    for (const tCase& c : cases) {
        tFakeState state;
        state.completed = c.completed;
        state.racesUnlocked = c.racesUnlocked;
        state.carsUnlocked = c.carsUnlocked;
        EXPECT_EQ(tables.isRaceUnlocked(uint8_t(c.race), state), c.raceOpen) << c.what;
        EXPECT_EQ(tables.isCarUnlocked(uint8_t(c.car), state), c.carOpen) << c.what;
    }
    EXPECT_EQ(campaignSlotRace(2, 0), 27);
    // No race has the id -1, so it can mark a slot without one.
    EXPECT_EQ(campaignSlotRace(8, 0), -1);
}

// Every campaign race of the shipped data names a race file that exists.
TEST_F(MenuUnlocks, ShippedCampaignNamesExistingRaces)
{
    // From here paths resolve in the shipped data, and the small ini tree of the fixture is not
    // read.
    files->setRootDirectory((sourceDir() + "/data").c_str());
    LogScope log;
    tables.read("ini\\unlock.ini");
    for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
        EXPECT_NE(tables.races[r].name, "NULL") << r;
        EXPECT_TRUE(std::filesystem::exists(sourceDir() + "/data/ini/race/" + tables.races[r].name + ".ini"))
            << tables.races[r].name;
    }
    tFakeState fresh;
    EXPECT_TRUE(tables.isRaceUnlocked(0, fresh));
    EXPECT_FALSE(tables.isRaceUnlocked(1, fresh));
    EXPECT_TRUE(tables.isCarUnlocked(0, fresh));
    // A dropped dependency or another warning while reading also fails the test, even if the names
    // are right.
    EXPECT_FALSE(log->contains("WRN")) << log->all();
}

// Starts with nothing shown and remembers what is set, so an unlock already announced can be told
// from a new one.
struct tNoMessagesShown : IBrevoldTrackUnlockMessages {
    std::set<int> cars, races;
    bool isCarMessageShown(uint8_t car) override { return cars.count(car) != 0; }
    void setCarMessageShown(uint8_t car) override { cars.insert(car); }
    bool isRaceMessageShown(uint8_t race) override { return races.count(race) != 0; }
    void setRaceMessageShown(uint8_t race) override { races.insert(race); }
};

// The map boxes and the award screen name a race by its menu name, put
// through the English texts: a campaign that plays a race file twice, or two
// files sharing a text, would show the player two races by one name.
TEST_F(MenuUnlocks, ShippedCampaignRacesHaveNamesOfTheirOwn)
{
    files->setRootDirectory((sourceDir() + "/data").c_str());
    LogScope log;
    tables.read("ini\\unlock.ini");
    std::map<std::string, std::string> english;
    std::ifstream lang(sourceDir() + "/data/english.lang");
    // A line is a key, a tab and a text. Lines without a tab are skipped, and a repeated key keeps
    // its last text.
    for (std::string line; std::getline(lang, line);)
        if (size_t tab = line.find('\t'); tab != std::string::npos) english[line.substr(0, tab)] = line.substr(tab + 1);
    auto* menu = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    ASSERT_NE(menu, nullptr);
    menu->load("ini\\menu.ini", false);
    EXPECT_EQ(menu->getInt("nRaceProperty", 0), int32_t(NUM_CAMPAIGN_RACES));
    std::vector<std::string> shown(NUM_CAMPAIGN_RACES);
    std::map<std::string, uint32_t> owner;
    for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
        char key[32];
        std::snprintf(key, sizeof(key), "race_%u_Name", unsigned(r));
        char* name = menu->getString(key, "");
        EXPECT_TRUE(english.count(name)) << key << " = " << name << " has no English text";
        // Indexing adds an empty text for an unknown key, so two races without a text also clash
        // in the owner map below.
        shown[r] = english[name];
        // The string belongs to the caller, who frees it after the last use of name.
        delete[] name;
        // emplace keeps the first owner when the text is taken, so the message can name both
        // races.
        EXPECT_TRUE(owner.emplace(shown[r], r).second)
            << "races " << owner[shown[r]] << " and " << r << " both show as " << shown[r];
    }
    releaseKernelObject(menu);

    // A player past the tutorial wins the chicane race: the award screen
    // lists the races now open, each by its own name.
    tFakeState state;
    state.completed = {0, 3};
    tNoMessagesShown messages;
    uint8_t cars[4], tracks[4], nCars = 0, nTracks = 0;
    collectNewUnlocks(tables, state, messages, cars, tracks, nCars, nTracks);
    // Must stop the test on any other count: the loop below reads all four entries of tracks,
    // which start uninitialised.
    ASSERT_EQ(nTracks, 4);
    std::vector<std::string> names;
    for (uint8_t t : tracks) names.push_back(shown[t]);
    EXPECT_EQ(names, (std::vector<std::string>{"OVAL RACE", "CHICANE RACE", "CHICANE FULL FIELD", "CHICANE RACE III"}));
    EXPECT_FALSE(log->contains("WRN")) << log->all();
}

} // namespace
