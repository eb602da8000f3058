#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ILevel;
class IObject;
class ITarmol2Profile;

constexpr uint32_t NUM_BIG_CLOUDS = 2;
constexpr uint32_t NUM_SMALL_CLOUDS = 2;

// The main menu page: greets the active player, offers zombie mode once it is
// unlocked and drifts its clouds across the scene.
struct cTarmol2MenuMainMenuPageScriptNativeStruct {
    ILevel* level;
    ITarmol2Profile* profile;
    char gender[32];
    char playername[32];
    char switchText[32];
    IObject* cloudBigObj[NUM_BIG_CLOUDS];
    IObject* cloudSmallObj[NUM_SMALL_CLOUDS];
    float cloudBigPos[NUM_BIG_CLOUDS][3];
    float cloudSmallPos[NUM_SMALL_CLOUDS][3];
    float cloudBigSpeedMin, cloudBigSpeedMax;
    float cloudBigSpeed[NUM_BIG_CLOUDS];
    float cloudSmallYMin, cloudSmallYMax;
    float cloudSmallSpeedMin, cloudSmallSpeedMax;
    float cloudSmallSpeed[NUM_SMALL_CLOUDS];
    float cloudBigYMin, cloudBigYMax;
    float finalWinTranslationYMin, finalWinTranslationYMax;
    uint16_t cloudBigWidth, cloudSmallWidth;
    uint16_t cloudBigHalfWidths[NUM_BIG_CLOUDS];
    uint16_t cloudSmallHalfWidths[NUM_SMALL_CLOUDS];
    uint8_t finalWinActive;
    char padding[3];
};

class cTarmol2MenuMainMenuPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuMainMenuPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuMainMenuPageScriptNativeStruct); }
};

class cTarmol2MenuMainMenuPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMainMenuPageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuMainMenuPageScriptNativeStruct";
    static constexpr float SCENE_WIDTH = 1280.0f;

    cTarmol2MenuMainMenuPageScript() : cTarmol2Script("cTarmol2MenuMainMenuPageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(cTarmol2MenuMainMenuPageScriptNativeStruct* stmp);
    static void setMapPage(cTarmol2MenuMainMenuPageScriptNativeStruct* stmp);
    static void stepClouds(cTarmol2MenuMainMenuPageScriptNativeStruct* stmp, float dt);
};

// The play button: a new-game or a continue look; asks about the tutorial once.
class cTarmol2MenuNewGameButtonScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuNewGameButtonScript";
    cTarmol2MenuNewGameButtonScript();
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

// The tutorial question: play the tutorial, or remember that it was skipped.
class cTarmol2MenuMsgBoxSelectTutorialScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMsgBoxSelectTutorialScript";
    cTarmol2MenuMsgBoxSelectTutorialScript();
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

// The story page: its lines scroll upwards with fading edges, in a loop.
class cTarmol2MenuScrollingStoryPageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuScrollingStoryPageScript";
    static constexpr float STOPPED = 3.4028235e38f;
    cTarmol2MenuScrollingStoryPageScript();
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
    // The alpha of a story line at height y.
    static float lineAlpha(float y);
};
