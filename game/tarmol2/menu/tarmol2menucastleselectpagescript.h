#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

// The small page beside a completed territory of several castles: pick the
// castle to play again. Its objects (the group "castleSelect") move next to
// the territory's marker on the map.
class cTarmol2MenuCastleSelectPageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuCastleSelectPageScript";
    static constexpr const char* GROUP = "castleSelect";
    cTarmol2MenuCastleSelectPageScript();
    void init(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(IScriptEnvironment* environment);
    static void translatePage(IScriptEnvironment* environment, uint8_t territory);
};

// The page that announces a new land of the map by its marker's frame.
class cTarmol2NewLandTypePageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2NewLandTypePageScript";
    cTarmol2NewLandTypePageScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};
