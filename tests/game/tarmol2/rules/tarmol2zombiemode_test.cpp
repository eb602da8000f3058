/*
 * Checks how best scores are added up into leaderboard entries and how zombie mode picks screen
 * pictures, all through static cTarmol2 calls with no game object created. A fake profile derives
 * each score from its territory, castle and difficulty, so that a stray one shows in the total.
 * The expected totals are worked out here from the same formula.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tarmol2/fakeprofile.h"
#include "game/tarmol2/tarmol2.h"
#include "support/logcapture.h"

namespace {

// Best scores that tell territory, castle and difficulty apart; two castles a territory.
class cScoredProfile : public cFakeProfile {
public:
    // Territory 3, castle 1, difficulty 2 gives 3102.
    uint32_t getLevelBestScore(uint8_t t, uint8_t c, uint8_t d) override { return 1000u * t + 100u * c + d; }
    uint8_t getNumTerritoryCastles(uint8_t) override { return 2; }
};

// The expected sum over the territories for one difficulty.
uint32_t sumOf(std::initializer_list<uint32_t> territories, uint32_t d)
{
    uint32_t sum = 0;
    // Adds castles 0 and 1, so it must stay in step with the two castles the profile reports:
    // territory 3 at difficulty 2 gives 3002 + 3102 = 6104.
    for (uint32_t t : territories) sum += (1000 * t + d) + (1000 * t + 100 + d);
    return sum;
}

} // namespace

TEST(Tarmol2Leaderboards, EachModeSumsItsOwnGroupsByDifficulty)
{
    cScoredProfile profile;
    cTarmol2::tLeaderboardScore boards[24];
    ASSERT_EQ(cTarmol2::leaderboardScores(&profile, true, boards, 24), 4u);
    const char* const survivor[] = {"Survivor_Easy", "Survivor_Normal", "Survivor_Hard", "Survivor_Impossible"};
    std::initializer_list<uint32_t> all = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    for (uint32_t d = 0; d < 4; ++d) {
        EXPECT_STREQ(boards[d].name, survivor[d]);
        EXPECT_EQ(boards[d].score, sumOf(all, d));
    }

    ASSERT_EQ(cTarmol2::leaderboardScores(&profile, false, boards, 24), 20u);
    // The index is four times the group plus the difficulty: Greemland is group 1, so its
    // Impossible entry is 1 * 4 + 3 = 7. Groups are not plain ranges of territories: 9 counts for
    // Greemland, while 8 belongs to Rudozeri.
    const struct {
        uint32_t index;
        const char* name;
        uint32_t score;
    } normal[] = {
        {0, "TOTAL_Easy", sumOf(all, 0)},
        {7, "Greemland_Impossible", sumOf({0, 1, 2, 3, 4, 5, 6, 7, 9}, 3)},
        {9, "Rudozeri_Normal", sumOf({8, 10, 12, 14}, 1)},
        {14, "Rurevodiv_Hard", sumOf({11, 13, 15, 16}, 2)},
        {16, "Classics_Easy", sumOf({17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 0)},
        {19, "Classics_Impossible", sumOf({17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 3)},
    };
    for (const auto& n : normal) {
        EXPECT_STREQ(boards[n.index].name, n.name);
        EXPECT_EQ(boards[n.index].score, n.score) << n.name;
    }
    // No room, no profile: nothing.
    EXPECT_EQ(cTarmol2::leaderboardScores(&profile, false, boards, 3), 3u);
    EXPECT_EQ(cTarmol2::leaderboardScores(nullptr, false, boards, 24), 0u);
}

TEST(Tarmol2ZombieMode, ZombieScreensTakeTheirZombiePicturesInTheirLanguage)
{
    // The zombie suffix comes before the language suffix. The hud keeps the same name in German,
    // as it has no language suffix in either mode.
    const struct {
        const char* screen;
        const char* language;
        bool on;
        const char* alias;
    } cases[] = {
        {"/Windows/hud", "eng", true, "/Windows/hud_zombie"},
        {"/Windows/hud", "ger", true, "/Windows/hud_zombie"},
        {"/Windows/hud", "ger", false, "/Windows/hud"},
        {"/Screens/mainmenu/main_menu_text", "eng", true, "/Screens/mainmenu/main_menu_text_zombie"},
        {"/Screens/mainmenu/main_menu_text", "ger", true, "/Screens/mainmenu/main_menu_text_zombie_ger"},
        {"/Screens/mainmenu/main_menu_text", "ger", false, "/Screens/mainmenu/main_menu_text_ger"},
    };
    for (const auto& c : cases) {
        char alias[64];
        ASSERT_TRUE(cTarmol2::zombieScreenAlias(c.screen, c.language, c.on, alias, sizeof(alias)));
        EXPECT_STREQ(alias, c.alias) << c.screen << " " << c.language;
    }
    // The alias /Windows/hud_zombie needs 19 characters and a terminator, so 8 bytes must be
    // refused.
    char small[8];
    EXPECT_FALSE(cTarmol2::zombieScreenAlias("/Windows/hud", "eng", true, small, sizeof(small)));
}

TEST(Tarmol2ZombieMode, WithoutAGameTheSwitchesOnlyComplain)
{
    LogScope log;
    cTarmol2::activateZombieMode("LJNPWRY");
    cTarmol2::switchZombieModeCB();
    cTarmol2::submitLeaderboardScores();
    EXPECT_FALSE(cTarmol2::isZombieMode());
    // The count is exact, so a missing or an additional complaint from the calls above fails the
    // test.
    EXPECT_EQ(log->count("tarmol2 != NULL"), 2u) << log->all();
}
