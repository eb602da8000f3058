/*
 * Checks that the Steam wrapper can be used with no platform behind it: requests may be made and
 * queries give neutral answers.
 */
#include <gtest/gtest.h>

#include "network/steam.h"

// With no platform attached every answer is the fixed default.
TEST(Steam, AnswersWithoutAPlatform)
{
    cSteam steam;
    EXPECT_EQ(steam.classId, ClassID::STEAM);
    steam.setAchievement("FIRST_WIN");
    steam.indicateAchievementProgress("LAPS", 10, 100);
    steam.setLobbyValue("Vyrant", "Harbour - Race");
    steam.uploadLeaderboardScore("castle", 1200, 0, 0);
    steam.openStorePage(1234);
    EXPECT_EQ(steam.getState(), cSteam::STATE_NO_PLATFORM);
    EXPECT_FALSE(steam.isOverlayAvailable());
    EXPECT_EQ(steam.getPlayerName(), nullptr);
    EXPECT_EQ(steam.reserved22(), 0u);
    EXPECT_EQ(steam.reserved30(1, 2), 0.0f);
    // A missing platform does not count as failure: both calls still report true.
    EXPECT_TRUE(steam.resolve());
    EXPECT_TRUE(steam.isValid());
}
