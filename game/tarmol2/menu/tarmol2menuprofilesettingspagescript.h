#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ITarmol2Profile;

// The profile settings page: the active player's progress at each difficulty,
// five statistics, and the four difficulty buttons.
class cTarmol2MenuProfileSettingsPageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuProfileSettingsPageScript";
    cTarmol2MenuProfileSettingsPageScript();
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(IScriptEnvironment* environment);
    // Percent of all castles (classic levels included) completed at the difficulty.
    static uint32_t progressPercent(ITarmol2Profile* profile, uint8_t difficulty);
};

class cTarmol2MenuDifficultyButtonScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuDifficultyButtonScript";
    cTarmol2MenuDifficultyButtonScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

class cTarmol2MenuMsgBoxDeleteProgressScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMsgBoxDeleteProgressScript";
    cTarmol2MenuMsgBoxDeleteProgressScript();
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};
