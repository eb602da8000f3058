#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ICursor;
class IInputComponent;
class ILevel;
class ILineGeometry;
class IObject;
class IRenderTarget;
class IView;
class cText;
struct Matrix3;

constexpr uint32_t NUM_CONFIRM_QUESTIONS = 2;
constexpr uint32_t NUM_HUD_TEXTS = 6;
constexpr uint32_t NUM_STAT_TYPES = 4;
constexpr uint32_t MAX_TARMOL_DIALOG_BUTTONS = 3;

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
    static constexpr uint32_t NUM_STAT_TYPES = ::NUM_STAT_TYPES;
    // A statistic the player forfeited by cheating.
    static constexpr uint32_t STAT_FORFEITED = 0xFFFFFFFFu;

    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerControlScriptEnvironment;
    IRenderTarget* renderTarget;
    // The dialogs' own input, made by init; active in input scope 0 while a
    // dialog is up.
    IInputComponent* inputComponent;
    ICursor* cursor;
    IView* view;
    uint8_t inputComponentIndex;
    uint8_t dialogType;
    int8_t visible;
    // Equals `visible` once the dialog is set up; 0 sets it up again.
    int8_t lastVisible;
    // The score text's placement rotation, row by row; each gain swells it.
    float scoreTextOriginalRotation[9];
    cText* confirmQuestion[NUM_CONFIRM_QUESTIONS];
    // Time, level, score, lives, flags left, towers left.
    cText* hudTexts[NUM_HUD_TEXTS];
    // Per win statistic: its description and its value.
    cText* statTexts[NUM_STAT_TYPES][2];
    float statAnimTimers[NUM_STAT_TYPES];
    float starsAnimTimer;
    Matrix3* statTextDefaultRotations;
    IObject* buttons[MAX_TARMOL_DIALOG_BUTTONS];
    IObject* highlightedButtons[MAX_TARMOL_DIALOG_BUTTONS];
    IObject* monster;
    // x min, y min, x max, y max in layout pixels.
    float buttonBoundingBoxes[MAX_TARMOL_DIALOG_BUTTONS][4];
    uint8_t nButtons;
    int8_t activeButtonIndex;
    int8_t lastActiveButtonIndex;
    int8_t lastActivePauseButtonIndex;
    // Capture bonus, time bonus, perfect bonus, total; STAT_FORFEITED when cheated.
    uint32_t stats[NUM_STAT_TYPES];
    float showNextStatTime;
    int32_t monsterType;
    IObject* monstDescCapturingLineObject;
    ILineGeometry* monstDescCapturingLineGeometry;
    float monsterDescriptionBallistaAnimationRestartTimer;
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
    float mouseButton0;
    float lastMousePosX;
    float lastMousePosY;
    float lastMouseButton0;
    ILevel* level;
    ILevel* hudLevel;
    IObject* captureIndicatorObj;
    float playerCaptureIndicatorTimer;
    IObject* blinkObject;
    float blinkTimer;
    uint8_t isBlinking;
    // 0 revealing, 1 counting, 2 settling, 3 done.
    int8_t winScreenDisplayState;
    bool allowStars;
    char padding[1];
};

class cTarmol2HudScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2HudScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2HudScriptNativeStruct); }
};

// "tarmol2HudScript": the labels over the field, the capture indicator and
// the dialogs the rules and the player ask for (pause, confirm, win, lose,
// monster description) with their buttons, answered by keys, pad or mouse.
class cTarmol2HudScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2HudScript";
    static constexpr const char* RECORD_NAME = "cTarmol2HudScriptNativeStruct";

    // Where a dialog sends the game; the game class acts on it between passes.
    enum eAnswer : uint8_t { ANSWER_CONTINUE, ANSWER_RETRY, ANSWER_BACK_TO_MAP, ANSWER_BACK_TO_MENU };
    static void setAnswerCallback(void (*callback)(eAnswer answer));
    static void answer(eAnswer choice);

    cTarmol2HudScript() : cTarmol2Script("cTarmol2HudScript", RECORD_NAME, 0) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
};

using cTarmol2HudScriptResource = tTarmol2ScriptResource<cTarmol2HudScript>;
