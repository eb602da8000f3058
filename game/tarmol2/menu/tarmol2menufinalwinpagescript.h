/*
 * Declares the final win page and the record that carries its scroll state from frame to frame.
 */
#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class ILevel;
class IObject;

// Filled in by init except for the level, then advanced by stepScroll.
struct cTarmol2MenuFinalWinPageScriptNativeStruct {
    ILevel* level;
    IObject* creditsObj;
    IObject* victoryObj;
    // Working positions, copied to the objects after each move.
    float creditsPos[3];
    float victoryPos[3];
    float creditsHalfHeight;
    float victoryHalfHeight;
    // Seconds left of the current pause, shared by both texts.
    float pauseTimer;
    uint8_t creditsScrollingEnabled;
    uint8_t victoryScrollingEnabled;
    // Set once the text has paused in the current pass; the credits clear theirs on wrapping.
    uint8_t creditsShown;
    uint8_t victoryShown;
};

class cTarmol2MenuFinalWinPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuFinalWinPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuFinalWinPageScriptNativeStruct); }
};

// The final win: a victory text scrolls once and the credits in a loop, both
// pausing at the middle line, over the main menu without its background.
class cTarmol2MenuFinalWinPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuFinalWinPageScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MenuFinalWinPageScriptNativeStruct";
    // Speed is in units per second, the pause in seconds. At 50 units per second a text needs 16
    // seconds for 800 units.
    static constexpr float SPEED = 50.0f, WRAP = 800.0f, PAUSE_LINE = 465.0f, PAUSE = 5.0f;

    cTarmol2MenuFinalWinPageScript() : cTarmol2Script("cTarmol2MenuFinalWinPageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
    static void stepScroll(cTarmol2MenuFinalWinPageScriptNativeStruct* stmp, float dt);
};
