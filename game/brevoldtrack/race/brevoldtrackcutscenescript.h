/*
 * Holds the cut scene's state as a plain record and declares the script that works on it. One
 * macro list names the record's fields and is expanded once into tStruct, which the native struct
 * class describes to the script system by name and size. The script's methods are handed an
 * environment, and of() is the way from that environment to its record. The input component's key
 * code arrives in the record's keyPressed, so the script and the component share no other state
 * here.
 */
#pragma once
#include <cstdint>

#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"

class IAnimatedCamera;
class ILevel;
class IObject;
class IRenderTarget;
class IScriptEnvironment;
class ISoundInstance;
class cBrevoldTrackCutSceneScriptInputComponent;
class cBrevoldTrackPause;
class cCameraContainer;
struct tDrawParameters;

// An X entry gives the member's C++ type, its name and a type name as text; X_ARRAY puts the
// element count before the text. Members are laid out in tStruct in this order, so moving an entry
// moves offsets. The text need not match the C++ type: cameraContainer is a cCameraContainer* but
// is called "ICameraContainer *".
#define BREVOLDTRACK_CUT_SCENE_FIELDS(X, X_ARRAY) \
    X(char**, cameraNames, "char **") \
    X(uint32_t, nCamera, "uint32") \
    X(uint32_t, currCameraId, "uint32") \
    X(IAnimatedCamera*, currCamera, "IAnimatedCamera *") \
    X(cCameraContainer*, cameraContainer, "ICameraContainer *") \
    X(int32_t, inputComponentIndex, "int32") \
    X(cBrevoldTrackCutSceneScriptInputComponent*, inputComponent, "cBrevoldTrackCutSceneScriptInputComponent *") \
    X(ISoundInstance*, ambientSound, "ISoundInstance *") \
    X(IRenderTarget*, renderTarget, "IRenderTarget *") \
    X(cBrevoldTrackPause*, pauseNode, "cBrevoldTrackPause *") \
    X(IScriptEnvironment*, hudEnvironment, "IScriptEnvironment *") \
    X(ILevel*, level, "ILevel*") \
    X(void*, pressAnyKeyLabel, "void *") \
    X(void*, trophyLabel, "void *") \
    X(IObject*, planeObject, "IObject *") \
    X(tDrawParameters*, planeNearData, "cNearData *") \
    X(int32_t, keyPressed, "int32") \
    X(int32_t, running, "int32") \
    X(int32_t, lastRunning, "int32") \
    X_ARRAY(char, ambientSoundName, 32, "char[32]") \
    X(int32_t, trophyTimeId, "int32") \
    X(float, runTime, "float") \
    X_ARRAY(char, bronzeTrophyText, 128, "char[128]") \
    X_ARRAY(char, silverTrophyText, 128, "char[128]") \
    X_ARRAY(char, goldTrophyText, 128, "char[128]") \
    X(int32_t, doNotSetInputComponent, "int32")

// Both expansions drop the text: X(float, runTime, "float") becomes float runTime; and the
// 32-character ambientSoundName becomes char ambientSoundName[32];.
#define BREVOLDTRACK_CUT_SCENE_FIELD(type, name, text) type name;
#define BREVOLDTRACK_CUT_SCENE_ARRAY(type, name, n, text) type name[n];

class cBrevoldTrackCutSceneScriptNativeStruct : public INativeStruct {
public:
    struct tStruct {
        BREVOLDTRACK_CUT_SCENE_FIELDS(BREVOLDTRACK_CUT_SCENE_FIELD, BREVOLDTRACK_CUT_SCENE_ARRAY)
    };
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackCutSceneScriptNativeStruct";
    cBrevoldTrackCutSceneScriptNativeStruct();
    void print() override {}
    // Taken from the expanded struct, so the size follows by itself when a field is added to the
    // list.
    uint32_t getStructSize() override { return sizeof(tStruct); }
    static tStruct* of(IScriptEnvironment* environment);
};

#undef BREVOLDTRACK_CUT_SCENE_FIELD
#undef BREVOLDTRACK_CUT_SCENE_ARRAY

using tBrevoldTrackCutSceneRecord = cBrevoldTrackCutSceneScriptNativeStruct::tStruct;

// The attract sequence over the race scene before it starts: the race's
// animated cut-scene cameras in a loop, each cut with a white flash, an
// ambient loop, "Press Any Key" and the race's trophy times in turn. Any key
// ends it and lets the race go on.
class cBrevoldTrackCutSceneScript : public cGameScript {
public:
    static constexpr const char* PRESS_ANY_KEY = "Press Any Key";

    cBrevoldTrackCutSceneScript();
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    // The white flash over the screen, 0-1.
    static float flashStrength(const tBrevoldTrackCutSceneRecord* s);
};

class cBrevoldTrackCutSceneScriptResource : public tOwnedScriptResource<cBrevoldTrackCutSceneScript> {};
