#pragma once
#include <cstdint>

#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ICamera;
class ICursor;
class IConfigResource;
class ILevel;
class IRenderTarget;
class IScriptEnvironment;
struct cBrevoldTrackHudScriptNativeStruct;

using tGameWindowCallback = void (*)(void* param);

// One in-race window: the pause window, the yes/no question or the window
// after the summary. Its record is filled by its creator and opened by
// writing `visible`; the window owns the arrays its creator hands it and
// frees them at exit.
struct cBrevoldTrackGameWindowScriptNativeStruct {
    int32_t groupIdx;
    int32_t buttonBoundingBoxesCalculated;
    int32_t nButton;
    char** buttonNames;
    tGameWindowCallback* buttonCallbacks;
    void** buttonCallbacksParameter;
    int32_t* buttonLabelIndices;
    float** borderPointDotNormal;
    float** borderNormals;
    int32_t activeButtonId;
    int32_t lastActiveButtonId;
    float selectedColor[3];
    float unSelectedColor[3];
    IConfigResource* configResource;
    int32_t nLabel;
    char** labelNames;
    int32_t* labelIndices;
    int32_t visible;
    int32_t lastVisible;
    void* inputComponent;
    int32_t inputComponentIndex;
    float keyUp;
    float keyDown;
    float keyLeft;
    float keyRight;
    float keyReturn;
    float keyEsc;
    float mousePosX;
    float mousePosY;
    float mouseButton0;
    float lastMousePosX;
    float lastMousePosY;
    float lastMouseButton0;
    IScriptEnvironment* hudEnvironment;
    IRenderTarget* renderTarget;
    ICamera* camera;
    int32_t restartDisabled;
    int32_t restartRaceQuestion;
    int32_t hostLeftTheGameQuestion;
    int32_t clientsLeftTheGameQuestion;
    int32_t escActiveButtonId;
    int32_t tutorialRaceQuestion;
    ICursor* cursor;
    ILevel* level;
};

class cBrevoldTrackGameWindowScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackGameWindowScriptNativeStruct";
    cBrevoldTrackGameWindowScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackGameWindowScriptNativeStruct); }
};

class cBrevoldTrackGameWindowScript : public cGameScript {
public:
    cBrevoldTrackGameWindowScript() : cGameScript("cBrevoldTrackGameWindowScript", {}, {}) {}
    static constexpr const char* RECORD_NAME = cBrevoldTrackGameWindowScriptNativeStructDescription::STRUCT_NAME;
    static constexpr const char* CONFIG_FILE = "ini\\gameWindows.ini";

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackGameWindowScriptNativeStruct* getRecord(IScriptEnvironment* environment);
    // Fills a new window's buttons and further labels; the names are copied.
    static void configure(cBrevoldTrackGameWindowScriptNativeStruct* window, const char* const* buttonNames,
                          const tGameWindowCallback* callbacks, void* parameter, int32_t nButton,
                          const char* const* labelNames, int32_t nLabel);
    static void setActiveButton(cBrevoldTrackGameWindowScriptNativeStruct* window);
    static void calculatePagePointBoundingBoxes(cBrevoldTrackGameWindowScriptNativeStruct* window);
    // A button that a client of a network race may not choose.
    static bool isSkipped(const cBrevoldTrackGameWindowScriptNativeStruct* window, int32_t button);
    // Whether a point (0-1, v downwards) lies inside a button's hit area.
    static bool isInside(const cBrevoldTrackGameWindowScriptNativeStruct* window, int32_t button, float u, float v);
};

class cBrevoldTrackGameWindowScriptResource : public tOwnedScriptResource<cBrevoldTrackGameWindowScript> {};

// The screen rectangle of a HUD label's drawn text as four edge lines (normal
// and constant each), as the windows and screens test the mouse against it.
// False when the label or its place is missing.
bool computeLabelHitArea(IScriptEnvironment* hudEnvironment, int32_t labelIndex, ICamera* camera, float normals[4][3],
                         float constants[4]);
// The mouse point over a render target: (0-1, 0-1) with v downwards.
void mousePointOnTarget(IRenderTarget* target, float x, float y, float* u, float* v);
// Adds or removes the render components of a HUD-level group to or from the target.
void setGroupDrawn(ILevel* level, IRenderTarget* target, const char* group, bool drawn);
void setGroupDrawn(ILevel* level, IRenderTarget* target, uint8_t group, bool drawn);
void playUiSound(const char* cue);
// Inside the area of four edge lines (normals of three floats, constants).
bool isInsideHitArea(const float* normals, const float* constants, float u, float v);
