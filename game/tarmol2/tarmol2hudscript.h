#pragma once
#include <cstdint>

#include "game/tarmol2/tarmol2script.h"

class ICursor;
class IInputComponent;
class ILevel;
class IRenderTarget;
class IView;
class cText;

constexpr uint32_t NUM_STAT_TYPES = 4;
constexpr uint32_t NUM_HUD_TEXTS = 6;

// The in-game display of a castle level and its dialogs, shared by member
// name with the level rules, the player control and the tutorial.
struct cTarmol2HudScriptNativeStruct {
    enum : uint8_t {
        DIALOG_NONE = 0,
        DIALOG_PAUSE = 1,
        DIALOG_WIN = 2,
        DIALOG_LOSE = 3,
        DIALOG_CONFIRM = 4,
        DIALOG_MONSTER_DESCRIPTION = 5,
        NUM_DIALOGS = 6
    };

    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerControlScriptEnvironment;
    IRenderTarget* renderTarget;
    // The dialogs' own input, made by init; active in input scope 0 while a
    // dialog is up.
    IInputComponent* inputComponent;
    ICursor* cursor;
    IView* view;
    ILevel* level;
    ILevel* hudLevel;
    // Time, level, score, lives, flags left, towers left.
    cText* hudTexts[NUM_HUD_TEXTS];
    // The score text's placement rotation, row by row; each gain swells it.
    float scoreTextOriginalRotation[9];
    uint32_t stats[NUM_STAT_TYPES];
    int32_t monsterType;
    // Key states written by the input component: 1 in the pass of a press.
    float keyUp;
    float keyDown;
    float keyLeft;
    float keyRight;
    float keyReturn;
    float keyEsc;
    float keyStart;
    float mousePosX;
    float mousePosY;
    float lastMousePosX;
    float lastMousePosY;
    uint8_t inputComponentIndex;
    uint8_t dialogType;
    int8_t visible;
    int8_t lastVisible;
    // The dialog shown at present (its objects are up); 0 for none.
    uint8_t shownDialog;
    bool allowStars;
    // Set once the player has left the dialog; the game moves on.
    int8_t dialogAnswered;
    char padding[1];
};

class cTarmol2HudScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2HudScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2HudScriptNativeStruct); }
};

// "tarmol2HudScript": shows the dialog the rules ask for (pause, win, lose,
// confirm, monster description) and answers it from its own Enter and Esc
// keys: the game continues, restarts or leaves the level.
class cTarmol2HudScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2HudScript";
    static constexpr const char* RECORD_NAME = "cTarmol2HudScriptNativeStruct";
    // The HUD level instance that stands for each dialog, by dialog type.
    static const char* const DIALOG_OBJECTS[cTarmol2HudScriptNativeStruct::NUM_DIALOGS];

    // What the player chose in a dialog; the game class acts on it.
    enum eAnswer : uint8_t { ANSWER_CONTINUE, ANSWER_RETRY, ANSWER_LEAVE };
    static void setAnswerCallback(void (*callback)(eAnswer answer));

    cTarmol2HudScript() : cTarmol2Script("cTarmol2HudScript", RECORD_NAME, 0) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
};

using cTarmol2HudScriptResource = tTarmol2ScriptResource<cTarmol2HudScript>;
