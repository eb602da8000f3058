#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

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

// The submit-score box: a name typed with the profile page's rules.
class cTarmol2MenuSubmitScoreMessageBoxScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMsgBoxSubmitScoreScript";
    cTarmol2MenuSubmitScoreMessageBoxScript();
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void startEntry(IScriptEnvironment* environment);
    static bool confirmEntry(IScriptEnvironment* environment);
    static void cancelEntry(IScriptEnvironment* environment);
    static void toggleEntry(IScriptEnvironment* environment);
    static int32_t handleKeyEvent(IScriptEnvironment* environment, const char* text);
};

// The box's name item: its looks, and Right to the details marker.
class cTarmol2MenuScoreSubmitNameFieldScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMsgBoxSubmitNameFieldScoreScript";
    cTarmol2MenuScoreSubmitNameFieldScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};
