/*
 * Fills the rows of the high-score page from the profile and answers the page's named commands.
 * The rows are parameters found by a name built at run time, so the parameter table, the row count
 * and the name patterns in onShow must agree. A flag raised by "comingFromFinalWin" and used up by
 * "onClickBack" decides which page follows.
 */
#include "game/tarmol2/tarmol2menuhighscorespagescript.h"

#include <cstdio>
#include <cstring>

#include "game/tarmol2/itarmol2profile.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr int32_t P = SCRIPT_PARAMETER_POINTER_11, I = SCRIPT_PARAMETER_INT32, T = SCRIPT_PARAMETER_TEXT;

// Rows 0 to 7 match NUM_ROWS; raising that constant needs a name and a score entry here for each
// new row.
const tTarmol2Parameter PARAMETERS[] = {
    {P, "level", 0},           {P, "profile", 0},         {I, "isComingFromFinalWin", 0},
    {T, "highScore0Name", 0},  {I, "highScore0Score", 0}, {T, "highScore1Name", 0},  {I, "highScore1Score", 0},
    {T, "highScore2Name", 0},  {I, "highScore2Score", 0}, {T, "highScore3Name", 0},  {I, "highScore3Score", 0},
    {T, "highScore4Name", 0},  {I, "highScore4Score", 0}, {T, "highScore5Name", 0},  {I, "highScore5Score", 0},
    {T, "highScore6Name", 0},  {I, "highScore6Score", 0}, {T, "highScore7Name", 0},  {I, "highScore7Score", 0},
};

} // namespace

cTarmol2MenuHighScoresPageScript::cTarmol2MenuHighScoresPageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuHighScoresPageScript", PARAMETERS,
                                  uint32_t(sizeof(PARAMETERS) / sizeof(PARAMETERS[0])))
{
}

void cTarmol2MenuHighScoresPageScript::init(IScriptEnvironment* environment)
{
    if (int32_t* flag = tarmol2Int(environment, "isComingFromFinalWin")) *flag = 0;
}

void cTarmol2MenuHighScoresPageScript::onShow(IScriptEnvironment* environment)
{
    auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
    // Without a profile n is 0, which also keeps the loop from calling through the null pointer.
    // With n = 3, rows 0 to 2 come from the profile and rows 3 to 7 show the "Anonymous" text with
    // score 0.
    const uint8_t n = profile ? profile->buildHighScores() : 0;
    for (uint32_t i = 0; i < NUM_ROWS; ++i) {
        uint32_t score = 0;
        const char* name = i < n ? profile->getHighScoreEntry(uint8_t(i), &score) : tarmol2LocText("Anonymous");
        char key[24];
        std::snprintf(key, sizeof(key), "highScore%uName", i);
        tarmol2SetText(environment, key, name ? name : "");
        std::snprintf(key, sizeof(key), "highScore%uScore", i);
        if (int32_t* value = tarmol2Int(environment, key)) *value = int32_t(score);
    }
}

int32_t cTarmol2MenuHighScoresPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    if (!name) return 0;
    int32_t* flag = tarmol2Int(environment, "isComingFromFinalWin");
    if (std::strcmp(name, "onShow") == 0) {
        onShow(environment);
        return 1;
    }
    if (std::strcmp(name, "comingFromFinalWin") == 0) {
        if (flag) *flag = 1;
        // The settings page keeps a flag of its own, raised here as well; it is skipped if that
        // page has no such parameter.
        if (int32_t* settings = tarmol2Int(tarmol2MenuEnvironment("profile_settings"), "isComingFromFinalWin"))
            *settings = 1;
        return 1;
    }
    if (std::strcmp(name, "onClickBack") == 0) {
        // The flag works once: it is cleared on the way to the settings page, so the next back
        // action leads to the main menu.
        if (flag && *flag == 1) {
            *flag = 0;
            tarmol2MenuCommand("setPage", "profile_settings");
        } else {
            tarmol2MenuCommand("setPage", "main_menu");
        }
        return 1;
    }
    return 0;
}
