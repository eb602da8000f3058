/*
 * Declares the tutorial message box: the record that holds its state, the description that exposes
 * the record by name, and the script that steps it. The script class declares no data members, so
 * what must last from one step to the next lives in the record, which getRecord() fetches from the
 * script environment. The description and the script share one name constant for that lookup.
 */
#pragma once
#include <cstdint>

#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ILevel;
class IScriptEnvironment;
class cBrevoldTrackGameWindowScriptInputComponent;

// Sizes messageText; the tutorial_text_ pointers are separate fields and have to be extended by
// hand along with lineLabel().
constexpr uint32_t NUM_MESSAGEBOX_LINES = 7;

// The tutorial's box of up to seven lines: it freezes the race while open
// and gives the input back to the player's car when Enter closes it.
struct cBrevoldTrackMessageBoxScriptNativeStruct {
    ILevel* level;
    cBrevoldTrackGameWindowScriptInputComponent* inputComponent;
    IScriptEnvironment* hudScriptEnvironment;
    IScriptEnvironment* loopScriptEnvironment;
    float keyReturn;
    float showNextLineTime;
    // A line holds at most 127 characters, because the last byte is needed for the terminator.
    char messageText[NUM_MESSAGEBOX_LINES][128];
    cBrevoldTrackHudLoader::tLabel* tutorial_text_0;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_1;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_2;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_3;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_4;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_5;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_6;
    uint8_t inputComponentIndex;
    uint8_t visible;
    uint8_t lastVisible;
};

class cBrevoldTrackMessageBoxScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackMessageBoxScriptNativeStruct";
    cBrevoldTrackMessageBoxScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackMessageBoxScriptNativeStruct); }
};

// Blocked by the timer node only.
class cBrevoldTrackMessageBoxScript : public cGameScript {
public:
    // Taken from the description, so that the name the record is stored under and the name it is
    // looked up by cannot drift apart.
    static constexpr const char* RECORD_NAME = cBrevoldTrackMessageBoxScriptNativeStructDescription::STRUCT_NAME;

    cBrevoldTrackMessageBoxScript() : cGameScript("cBrevoldTrackMessageBoxScript", {SCRIPT_DEPENDENCY_TIMER}, {}) {}
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackMessageBoxScriptNativeStruct* getRecord(IScriptEnvironment* environment);
    // Yields the address of the pointer field, not the label itself, so a caller can set the
    // pointer as well as read it.
    static cBrevoldTrackHudLoader::tLabel** lineLabel(cBrevoldTrackMessageBoxScriptNativeStruct* box, uint32_t line);
};

class cBrevoldTrackMessageBoxScriptResource : public tOwnedScriptResource<cBrevoldTrackMessageBoxScript> {};
