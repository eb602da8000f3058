/*
 * Declares the script behind the message box, the record that holds one box's state, the record's
 * description for the script system, and the resource that owns the script. The script class has
 * no data members, so what a box must remember between steps belongs in its record, reached from
 * an environment through getRecord. The resource hands out its one script object through
 * getScript.
 */
#pragma once
#include <cstdint>

#include "game/brevoldtrack/brevoldtrackhudloader.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ILevel;
class IScriptEnvironment;
class cBrevoldTrackGameWindowScriptInputComponent;

// Sizes the text array only. The label pointers below are separate fields, so another line also
// needs another field and its case in lineLabel.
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
    // Each line holds at most 127 characters and the terminating zero.
    char messageText[NUM_MESSAGEBOX_LINES][128];
    // The label pointers are seven named fields rather than an array; lineLabel is the way to
    // reach one by its line number.
    cBrevoldTrackHudLoader::tLabel* tutorial_text_0;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_1;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_2;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_3;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_4;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_5;
    cBrevoldTrackHudLoader::tLabel* tutorial_text_6;
    uint8_t inputComponentIndex;
    // The pause hotkey reads a member of this name from the box's environment and does nothing in
    // a tutorial while it is 1, so the name has to stay in step with that lookup.
    uint8_t visible;
    uint8_t lastVisible;
};

class cBrevoldTrackMessageBoxScriptNativeStructDescription : public INativeStruct {
public:
    cBrevoldTrackMessageBoxScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    // Taken from the record itself, so the size follows when fields are added; it includes the
    // padding after the last bytes.
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackMessageBoxScriptNativeStruct); }
};

class cBrevoldTrackMessageBoxScript : public IScript {
public:
    // A plain string, not tied to the type: renaming the record does not change it.
    static constexpr const char* RECORD_NAME = "cBrevoldTrackMessageBoxScriptNativeStruct";

    void print() override {}
    void echo() override {}
    // Blocked by the timer node only.
    uint32_t getNumBlockers() override { return 1; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    // Offers no callable functions: each name gets the answer 0.
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    static cBrevoldTrackMessageBoxScriptNativeStruct* getRecord(IScriptEnvironment* environment);
    // Returns the address of the record's pointer rather than the label, so a caller can set the
    // field as well as read it.
    static cBrevoldTrackHudLoader::tLabel** lineLabel(cBrevoldTrackMessageBoxScriptNativeStruct* box, uint32_t line);
};

class cBrevoldTrackMessageBoxScriptResource : public IScriptResource {
public:
    // The script is created with the resource and deleted with it, so a pointer from getScript
    // must not be used after the resource is gone.
    cBrevoldTrackMessageBoxScriptResource() : script(new cBrevoldTrackMessageBoxScript()) {}
    ~cBrevoldTrackMessageBoxScriptResource() override { delete script; }
    // Copying is ruled out because two resources holding the same script would both delete it.
    cBrevoldTrackMessageBoxScriptResource(const cBrevoldTrackMessageBoxScriptResource&) = delete;
    cBrevoldTrackMessageBoxScriptResource& operator=(const cBrevoldTrackMessageBoxScriptResource&) = delete;
    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }

private:
    cBrevoldTrackMessageBoxScript* script;
};
