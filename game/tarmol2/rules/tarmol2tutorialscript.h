#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

struct cNearData;
class ICursor;
class IInputComponent;
class ILevel;
class ILineGeometry;
class IObject;
class IPlane;
class IScriptComponent;
class IView;

constexpr uint8_t NUM_TUTORIALS = 19;
constexpr uint8_t NUM_BLACK_PLANES = 4;

// The tutorial level's state: which message is up, the field shown so far,
// the blinking line that shows where to cut and the message boxes' own input.
struct cTarmol2TutorialScriptNativeStruct {
    static constexpr uint8_t NONE = NUM_TUTORIALS;

    IScriptComponent* gameScriptComponent;
    IScriptComponent* playerControlScriptComponent;
    IScriptEnvironment* gameScriptEnvironment;
    float blinkingPathTimer;
    cNearData* blinkingPathNearData;
    ILineGeometry* blinkingPathLineGeometry;
    IObject* blinkingPathLineObject;
    IObject* messageObjects[NUM_TUTORIALS];
    IObject* buttonOk;
    IObject* buttonOkHighlighted;
    IObject* pergamentTiny;
    IObject* pergamentSmall;
    IObject* pergamentLarge;
    IObject* pergamentWater;
    IObject* padreTuto;
    float okBoundingBox[4];
    IInputComponent* inputComponent;
    ICursor* cursor;
    IView* view;
    uint8_t inputComponentIndex;
    uint8_t currentTutorial;
    uint8_t nextTutorial;
    uint8_t waterExplained;
    uint8_t simultanTutorialId;
    uint8_t firstLandConquered;
    bool conqueringExplained;
    bool isOverButton;
    IPlane* blackPlanes[NUM_BLACK_PLANES];
    float keyReturn;
    float mousePosX;
    float mousePosY;
    float mouseButton0;
    float lastMousePosX;
    float lastMousePosY;
    float lastMouseButton0;
    ILevel* level;
    // Read by the level rules before they run the win; the tutorial never delays it.
    int8_t doDelayPlayerWin;
    char padding[7];
};

class cTarmol2TutorialScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2TutorialScriptNativeStruct";
    cTarmol2TutorialScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2TutorialScriptNativeStruct); }
};

// "tarmol2TutorialScript": the tutorial level's 19 messages, each confirmed
// by its OK button or ended by a game event the level rules report, while the
// field opens up step by step and the dragon and the catapult are placed.
class cTarmol2TutorialScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2TutorialScript";
    static constexpr const char* RECORD_NAME = "cTarmol2TutorialScriptNativeStruct";

    // Message names in the HUD level, by number (message 1 for a male player).
    static const char* const MESSAGE_NAMES[NUM_TUTORIALS];
    static constexpr const char* GREETINGS_LADY = "tutorial.greetingsLady";
    // Where the OK button stands for each message; x below 0 for none.
    static const float OK_POSITIONS[NUM_TUTORIALS][2];

    cTarmol2TutorialScript() : cTarmol2Script("cTarmol2TutorialScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of a pass, public for the tests.
    static bool hasOkButton(uint8_t message);
    static void closeMessage(cTarmol2TutorialScriptNativeStruct* stmp);
    // While an OK message is up: the pointer over its button, a click on it or
    // the confirm key closes it.
    static void stepOkButton(cTarmol2TutorialScriptNativeStruct* stmp);
    static void showDialog(cTarmol2TutorialScriptNativeStruct* stmp);
    // The field in play becomes the closed polygon of n points.
    static void initNewGameArea(cTarmol2TutorialScriptNativeStruct* stmp, uint32_t n, float playerX, float playerY,
                                const Vector4* points);
};

using cTarmol2TutorialScriptResource = tTarmol2ScriptResource<cTarmol2TutorialScript>;
