#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

// The profile page: pick one of up to six players, name a new one (with a
// gender) in the first free field, or delete one. Its five scripts keep their
// data in plain parameters and reach each other by menu id.
constexpr int32_t TARMOL2_MAX_PROFILES = 6;

// What typing does to a name field that ends in its cursor character, shared
// by the profile page and the submit-score box.
struct tTarmol2NameEntry {
    static constexpr uint32_t MAX_TEXT = 11; // ten characters and the cursor
    static constexpr float REPEAT_DELAY = 0.5f;
    static constexpr float REPEAT_RATE = 0.05f;
    static constexpr float BLINK = 1.2f;

    enum eOutcome { NOT_HANDLED, CONSUMED, TYPED, ERASED, ESCAPE, ENTER };
    // The character a key types (Shift in the modifier mask for capitals), or 0.
    static char characterOf(uint32_t key, uint32_t modifiers);
    // One key event on `text`: the held-key delay and repeat, the release
    // reset, typing and Backspace. Enter and Escape are left to the caller.
    static eOutcome handleKey(char* text, uint32_t key, uint32_t state, uint32_t modifiers, float* repeatTimer,
                              float* delayTimer);
    // The cursor blink: "_" for the first 0.6 s of every 1.2 s.
    static void blink(char* text, float* cursorTimer, float dt);
    // Removes the trailing cursor; false when nothing was typed.
    static bool finish(char* text);
};

class cTarmol2MenuProfilePageScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuProfilePageScript";
    cTarmol2MenuProfilePageScript();
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(IScriptEnvironment* environment);
    static void selectProfile(IScriptEnvironment* environment, const char* text);
    static void startInputField(IScriptEnvironment* environment, int32_t field);
    static bool inputFieldConfirm(IScriptEnvironment* environment);
    static void inputFieldCanceled(IScriptEnvironment* environment, int32_t next);
    static void hideGenderChoice(IScriptEnvironment* environment);
    static int32_t setGender(IScriptEnvironment* environment, const char* text);
    static int32_t handleKeyEvent(IScriptEnvironment* environment, const char* text);
};

class cTarmol2MenuProfileFieldScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuProfileFieldScript";
    cTarmol2MenuProfileFieldScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

class cTarmol2MenuProfileDetailsButtonScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuProfileDetailsButtonScript";
    cTarmol2MenuProfileDetailsButtonScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

class cTarmol2MenuGenderCheckboxScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuGenderCheckboxScript";
    cTarmol2MenuGenderCheckboxScript();
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

class cTarmol2MenuMsgBoxDeleteProfileScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuMsgBoxDeleteProfileScript";
    cTarmol2MenuMsgBoxDeleteProfileScript() : cTarmol2MenuParameterScript("cTarmol2MenuMsgBoxDeleteProfileScript", nullptr, 0) {}
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};
