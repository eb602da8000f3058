#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/config/configreader.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "kernel/filefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

struct tFakeState : IBrevoldTrackUnlockState {
    std::set<int> completed, racesUnlocked, carsUnlocked;
    bool isRaceCompleted(uint8_t race) override { return completed.count(race) != 0; }
    bool isRaceUnlockedByProfile(uint8_t race) override { return racesUnlocked.count(race) != 0; }
    bool isCarUnlockedByProfile(uint8_t car) override { return carsUnlocked.count(car) != 0; }
};

struct MenuUnlocks : FileServiceTest {
    void SetUp() override
    {
        FileServiceTest::SetUp();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        files->setRootDirectory(folder.path().c_str());
        folder.write("ini/race/first.ini", "[race]\nlaps=3\nnAiOpponent=4\n");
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
    EXPECT_EQ(tables.races[2].nDependentCars, 1);
    EXPECT_EQ(tables.races[5].name, "NULL");
    EXPECT_EQ(tables.paintUnlockRaceGold[3], 7);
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
    EXPECT_EQ(campaignSlotRace(8, 0), -1);
}

// Every campaign race of the shipped data names a race file that exists.
TEST_F(MenuUnlocks, ShippedCampaignNamesExistingRaces)
{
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
    EXPECT_FALSE(log->contains("WRN")) << log->all();
}

} // namespace
