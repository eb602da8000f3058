#pragma once
#include "game/tarmol2/tarmol2menupage.h"

// The high-score table: the eight best totals of all profiles; after the
// final victory its back action leads to the profile settings page.
class cTarmol2MenuHighScoresPageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuHighScoresPageScript";
    static constexpr uint32_t NUM_ROWS = 8;
    cTarmol2MenuHighScoresPageScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
    static void onShow(IScriptEnvironment* environment);
};
