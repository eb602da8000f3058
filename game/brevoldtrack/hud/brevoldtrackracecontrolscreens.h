/*
 * Defines, for each of the two screens, a plain record with its state, a description giving the
 * record's name and size, and a script class that works on it. The scripts declare no data members
 * of their own: init, step and exit are handed an environment, and getRecord leads from that
 * environment to the record. The record also points to the screen's input component, which writes
 * key, axis and mouse values straight into fields by address, so field types here have to match
 * what that component stores.
 */
#pragma once
#include <cstdint>

#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ILevel;
class IRenderTarget;
class IScriptEnvironment;
class cBrevoldTrackLeaderboardScriptInputComponent;
class cBrevoldTrackNameEnterScriptInputComponent;
struct cBrevoldTrackHudScriptNativeStruct;

// The two screens of the race-control races: the name entry at the start
// (an on-screen keyboard of 36 keys in the HUD group "nameenter") and the
// daily ranking after the summary (the HUD group "leaderboard").

struct cBrevoldTrackNameEnterScriptNativeStruct {
    ILevel* level;
    IRenderTarget* renderTarget;
    cBrevoldTrackNameEnterScriptInputComponent* inputComponent;
    uint8_t inputComponentIndex;
    bool visible;
    bool nameEntered;
    bool prevVisible;
    cBrevoldTrackHudScriptNativeStruct* hudData;
    // The component's handleKeyevent stores through an int32_t pointer, so a field bound as a key
    // target has to stay 32 bits wide. If it were a bool, the write would spill over the fields
    // next to it.
    int32_t upKeyPressed;
    int32_t downKeyPressed;
    int32_t leftKeyPressed;
    int32_t rightKeyPressed;
    int32_t enterKeyPressed;
    int32_t joyLeftKeyPressed;
    int32_t joyRightKeyPressed;
    int32_t joyLeftEnterKeyPressed;
    int32_t joyRightEnterKeyPressed;
    // An axis target has to be a float, since the name entry's handleAxisevent stores the value as
    // it comes, with no threshold.
    float slider0AxisPosition;
    float slider1AxisPosition;
    float prevSlider0AxisPosition;
    float prevSlider1AxisPosition;
    uint32_t selectedCharacter;
    int32_t inputCharacter;
    float inputCharacterFlashTime;
};

struct cBrevoldTrackLeaderboardScriptNativeStruct {
    int32_t lastNPlayerEntry;
    int32_t nPlayerEntry;
    IScriptEnvironment* loopScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    int32_t inputComponentIndex;
    cBrevoldTrackLeaderboardScriptInputComponent* inputComponent;
    IRenderTarget* renderTarget;
    int32_t upKeyPressed;
    int32_t downKeyPressed;
    int32_t returnKeyPressed;
    int32_t changeCameraKeyPressed;
    int32_t escapeKeyPressed;
    int32_t visible;
    int32_t lastVisible;
    int32_t continueSelected;
    int32_t nPlayer;
    ILevel* level;
    // Mouse targets are floats, the button included, because handleMouseevent stores the raw value
    // for codes 240 to 244 instead of a 0 or 1 flag.
    float mousePosX;
    float mousePosY;
    float mouseButton0;
    float prevMousePosX;
    float prevMousePosY;
    float prevMouseButton0;
    float continueButtonNormals[12];
    float continueButtonNormalDotPoints[4];
};

class cBrevoldTrackNameEnterScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackNameEnterScriptNativeStruct";
    cBrevoldTrackNameEnterScriptNativeStructDescription();
    void print() override {}
    // Follows the struct through sizeof, so a new field needs no second edit here.
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackNameEnterScriptNativeStruct); }
};

class cBrevoldTrackLeaderboardScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackLeaderboardScriptNativeStruct";
    cBrevoldTrackLeaderboardScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackLeaderboardScriptNativeStruct); }
};

class cBrevoldTrackNameEnterScreenScript : public cGameScript {
public:
    cBrevoldTrackNameEnterScreenScript() : cGameScript("cBrevoldTrackNameEnterScript", {}, {}) {}
    // Taken from the description's constant, so script and description can't drift apart on the
    // record's name. The script name passed to the constructor is a different string.
    static constexpr const char* RECORD_NAME = cBrevoldTrackNameEnterScriptNativeStructDescription::STRUCT_NAME;
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    // Static, so the record can be reached from an environment without a script object.
    static cBrevoldTrackNameEnterScriptNativeStruct* getRecord(IScriptEnvironment* environment);
};

class cBrevoldTrackLeaderboardScreenScript : public cGameScript {
public:
    cBrevoldTrackLeaderboardScreenScript() : cGameScript("cBrevoldTrackLeaderboardScript", {}, {}) {}
    static constexpr const char* RECORD_NAME = cBrevoldTrackLeaderboardScriptNativeStructDescription::STRUCT_NAME;
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    static cBrevoldTrackLeaderboardScriptNativeStruct* getRecord(IScriptEnvironment* environment);
};
