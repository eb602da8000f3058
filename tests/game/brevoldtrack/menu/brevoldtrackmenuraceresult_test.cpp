/*
 * Checks how the menu learns that the player won: the summary must have reached its final state
 * with the player's ID, 0, on the first line. The answer is then written into the menu
 * environment's lastRaceWon parameter.
 */
#include <gtest/gtest.h>

#include "game/brevoldtrack/menu/brevoldtrackmenuraceresult.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "script/scriptenvironment.h"

TEST(MenuRaceResult, OnlyAFinalCountHeadedByThePlayerIsAWin)
{
    struct tCase {
        const char* what;
        int32_t state;
        int32_t first;
        bool won;
    };
    const tCase cases[] = {
        {"final, the player first", 2, 0, true},
        {"final, an opponent first", 2, 3, false},
        {"still counting, the player first", 1, 0, false},
        {"lines still appearing", 0, 0, false},
    };
    for (const tCase& c : cases) {
        cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
        summary.calculateFinalTimeState = c.state;
        summary.playerIDs[0] = c.first;
        EXPECT_EQ(menuRaceWon(&summary), c.won) << c.what;
    }
    EXPECT_FALSE(menuRaceWon(nullptr));

    // The result lands in the menu's record member; without an environment nothing happens.
    cScriptEnvironment menu;
    menu.addParameter(SCRIPT_PARAMETER_INT32, "lastRaceWon"); // room for the record's bool
    // Zeroed, so the first line already holds player 0 and just the state has to be set.
    cBrevoldTrackSummaryScreenScriptNativeStruct won{};
    won.calculateFinalTimeState = 2;
    storeMenuLastRaceWon(&menu, &won);
    EXPECT_TRUE(*static_cast<bool*>(menu.getParameter("lastRaceWon")));
    // A missing summary counts as not won and overwrites the true stored before, so an old win
    // cannot linger.
    storeMenuLastRaceWon(&menu, nullptr);
    EXPECT_FALSE(*static_cast<bool*>(menu.getParameter("lastRaceWon")));
    storeMenuLastRaceWon(nullptr, &won);
}
