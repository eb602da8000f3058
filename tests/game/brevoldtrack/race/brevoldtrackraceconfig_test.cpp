/*
 * Checks the race settings object by calling its setters and reading the results back, with no
 * kernel and no race file behind it. Each test builds its own cBrevoldTrackRaceConfig on the
 * stack, so no state passes from one to the next. Together they fix the fresh defaults, the
 * ownership of strings, how repeated names are dropped, what a resize does to the AI list, and the
 * limits on names, indexes and counts. Where a test uses a bad index or overfills a list, it opens
 * a LogScope before the calls, because the complaint is only visible as a logged line.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "support/logcapture.h"

TEST(BrevoldTrackRaceConfig, FreshConfig)
{
    cBrevoldTrackRaceConfig config;
    EXPECT_EQ(config.getNumActiveGroups(), 0);
    EXPECT_EQ(config.getNumAiOpponent(), 0);
    EXPECT_EQ(config.getNumOnlinePlayer(), 0);
    EXPECT_EQ(config.getNumCutSceneCamera(), 0);
    EXPECT_EQ(config.getNumAnimatedCamera(), 0);
    EXPECT_EQ(config.getSpeedScoreEnabled(), 1);
    EXPECT_EQ(config.getDriftScoreEnabled(), 1);
    EXPECT_EQ(config.getDraftScoreEnabled(), 1);
    EXPECT_EQ(config.getItemScoreEnabled(), 1);
    EXPECT_EQ(config.getWallCollisionPenaltyEnabled(), 1);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_STREQ(config.getAiOpponentName(i), ""); // works with no AI opponent
    // A slot that was never set answers with its own number, so slot 3 starts from point 3.
    for (uint8_t slot = 0; slot < 5; ++slot) EXPECT_EQ(config.getPlayerStartPoint(slot), slot);
    EXPECT_EQ(config.getLevel(), nullptr);
    EXPECT_EQ(config.getPlayerCarName(), nullptr);
}

TEST(BrevoldTrackRaceConfig, StringsAreCopiesAndNullStaysNull)
{
    cBrevoldTrackRaceConfig config;
    std::string level = "level_01";
    config.setLevel(level.c_str());
    // Changes the caller's buffer after the call. A config that kept the pointer would now read
    // "Xevel_01".
    level[0] = 'X';
    EXPECT_STREQ(config.getLevel(), "level_01");
    config.setLevel("level_02");
    EXPECT_STREQ(config.getLevel(), "level_02");
    // Null clears a value that was set before; it is neither ignored nor turned into an empty
    // string.
    config.setLevel(nullptr);
    EXPECT_EQ(config.getLevel(), nullptr);
    config.setSplitScreenPlayerTwoCarMaterial("paint");
    EXPECT_STREQ(config.getSplitScreenPlayerTwoCarMaterial(), "paint");
}

TEST(BrevoldTrackRaceConfig, ListsKeepOneEntryPerExactName)
{
    cBrevoldTrackRaceConfig config;
    config.addCutSceneCamera("cam");
    config.addCutSceneCamera("cam");
    config.addCutSceneCamera("Cam"); // case matters
    // Three calls leave two entries: the second "cam" is dropped, while "Cam" counts as a
    // different name.
    EXPECT_EQ(config.getNumCutSceneCamera(), 2);
    config.addActiveGroup("dynamic");
    config.addActiveGroup("dynamic");
    EXPECT_EQ(config.getNumActiveGroups(), 1);
    EXPECT_STREQ(config.getActiveGroupName(0), "dynamic");
    config.addAnimatedCamera("intro", "anims/1.crv");
    config.addAnimatedCamera("intro", "anims/2.crv");
    ASSERT_EQ(config.getNumAnimatedCamera(), 1);
    // The first entry wins. Adding a known name again does not update its curve.
    EXPECT_STREQ(config.getAnimatedCameraCurve(0), "anims/1.crv");
    config.addOnlinePlayer("anna", 1, "car_01", "wheel_01", "paint_01");
    config.addOnlinePlayer("anna", 2, "car_02", "wheel_02", "paint_02");
    config.addOnlinePlayer("bert", 3, "car_03", "wheel_03", "paint_03");
    ASSERT_EQ(config.getNumOnlinePlayer(), 2);
    // Online players are told apart by name alone, so the second "anna" is dropped along with her
    // new ID and car, and "bert" lands at index 1.
    EXPECT_EQ(config.getOnlinePlayerUserID(0), 1);
    EXPECT_STREQ(config.getOnlineCarName(0), "car_01");
    EXPECT_STREQ(config.getOnlineCarMaterial(1), "paint_03");
    EXPECT_STREQ(config.getOnlineWheelName(1), "wheel_03");
}

TEST(BrevoldTrackRaceConfig, ResizingTheAiListEmptiesItButKeepsTheDisplayNames)
{
    cBrevoldTrackRaceConfig config;
    // The list still has no entries here, yet index 3 is accepted: the four display names are held
    // apart from the AI count.
    config.setAiOpponentName("Rudi", 0);
    config.setAiOpponentName("Berta", 3);
    config.setNumAiOpponent(2);
    config.setAiOpponentCarName("car_02", 1);
    config.setAiOpponentWheelName("wheel_02", 1);
    config.setAiOpponentCarMaterial("paint_02", 1);
    EXPECT_STREQ(config.getAiOpponentCarName(1), "car_02");
    // Takes the list from 2 to 1 and then from 1 to 3, which covers both shrinking and growing.
    // Entry 0 is filled before each resize and must read null after it, so nothing is carried
    // over.
    for (uint8_t count : {uint8_t(1), uint8_t(3)}) {
        config.setAiOpponentCarName("car", 0);
        config.setNumAiOpponent(count);
        ASSERT_EQ(config.getNumAiOpponent(), count);
        for (uint8_t i = 0; i < count; ++i) {
            EXPECT_EQ(config.getAiOpponentCarName(i), nullptr);
            EXPECT_EQ(config.getAiOpponentWheelName(i), nullptr);
            EXPECT_EQ(config.getAiOpponentCarMaterial(i), nullptr);
        }
    }
    EXPECT_STREQ(config.getAiOpponentName(0), "Rudi");
    EXPECT_STREQ(config.getAiOpponentName(3), "Berta");
}

TEST(BrevoldTrackRaceConfig, AiDisplayNamesHoldThirtyOneCharacters)
{
    cBrevoldTrackRaceConfig config;
    const std::string exact(31, 'a');
    config.setAiOpponentName(exact.c_str(), 1);
    EXPECT_EQ(std::string(config.getAiOpponentName(1)), exact);
    // These 34 characters are cut to the first 31 and not refused.
    config.setAiOpponentName((exact + "bcd").c_str(), 2);
    EXPECT_EQ(std::string(config.getAiOpponentName(2)), exact);
}

TEST(BrevoldTrackRaceConfig, IndexOutsideItsListIsALoggedAssertion)
{
    LogScope log;
    cBrevoldTrackRaceConfig config;
    config.setNumAiOpponent(1);
    // With one opponent only index 0 is valid, so 1 is the first index past the end.
    config.setAiOpponentCarName("car", 1);
    EXPECT_TRUE(log->contains("ASSERT idx < nAiOpponent"));
    EXPECT_EQ(config.getAiOpponentWheelName(7), nullptr);
    config.setAiOpponentName("x", 4);
    EXPECT_EQ(config.getAiOpponentName(4), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < 4"));
    EXPECT_EQ(config.getCutSceneCamera(0), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < nCutSceneCamera"));
    EXPECT_EQ(config.getActiveGroupName(0), nullptr);
    EXPECT_TRUE(log->contains("ASSERT idx < nActiveGroups"));
    EXPECT_EQ(config.getOnlinePlayerName(0), nullptr);
    // A number cannot be null, so 255 is the answer for a player that does not exist.
    EXPECT_EQ(config.getOnlinePlayerUserID(0), 255);
    EXPECT_TRUE(log->contains("ASSERT idx < nOnlinePlayer"));
    config.setPlayerStartPoint(5, 9);
    EXPECT_EQ(config.getPlayerStartPoint(5), -1);
    // The refused write to slot 5 must not have reached one of the real slots either.
    for (uint8_t slot = 0; slot < 5; ++slot) EXPECT_EQ(config.getPlayerStartPoint(slot), slot);
}

TEST(BrevoldTrackRaceConfig, FullEightBitListRefusesTheNextName)
{
    LogScope log;
    cBrevoldTrackRaceConfig config;
    // Adds the 256 names cam0 to cam255. An 8-bit count ends at 255, so accepting the last one
    // would wrap it to 0 and lose the whole list.
    for (int i = 0; i < 256; ++i) config.addCutSceneCamera(("cam" + std::to_string(i)).c_str());
    EXPECT_EQ(config.getNumCutSceneCamera(), 255);
    EXPECT_STREQ(config.getCutSceneCamera(254), "cam254");
    EXPECT_TRUE(log->contains("List full (255 entries), <cam255> not added"));
}
