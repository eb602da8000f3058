#pragma once
#include <cstdint>

#include "game/tarmol2/tarmol2script.h"

class ICamera;
class ICursor;
class ILineGeometry;
class IObject;
class IRenderTarget;
class IScriptComponent;
class IView;

// The player's state in a castle level, shared by member name with the level
// rules, the HUD, the tutorial and the level objects.
struct cTarmol2PlayerControlScriptNativeStruct {
    enum : int32_t {
        CAPTURE_NONE = 0,
        CAPTURE_CLOSED = 1,  // a path was closed; the rules take it
        CAPTURE_HANDLED = 2, // the rules ran the capture
    };
    static constexpr uint8_t NOT_MOVING = 4;

    ICursor* cursor;
    IView* view;
    ICamera* camera;
    IRenderTarget* mainRenderTarget;
    IScriptComponent* tutorialScriptComponent;
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    IObject* object;
    ILineGeometry* capturingLineGeometry;
    IScript::tArray capturingLinePointArray;
    uint32_t inputComponentIndex;
    uint32_t life;
    uint32_t score;
    uint32_t totalScoreOnLevelStart;
    uint32_t pixelTravelled;
    int32_t playerCapturedState;
    float keyEnter;
    float playerInvulnerableAfterDieTime;
    float initPosition[3];
    float initRotation[9];
    float objectPos[3];
    float radius;
    float speed;
    float speedOverride;
    float maxSpeed;
    int32_t mouseX;
    int32_t mouseY;
    int32_t prevMouseX;
    int32_t prevMouseY;
    uint8_t waitForMouseButtonRelease;
    uint8_t lastMovedDir;
    uint8_t lastMouseButton0;
    uint8_t avatarId;
    bool collisionWithLineEnabled;
    uint8_t isCapturing;
    uint8_t isInvulnerable;
    uint8_t isFlying;
    uint8_t isOverObstacle;
    uint8_t updateCapturingLineGeometry;
    uint8_t collidedWithEnemy;
    char padding[1];
};

class cTarmol2PlayerControlScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2PlayerControlScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2PlayerControlScriptNativeStruct); }
};

// The player of a castle level ("tarmol2PlayerControlScript"). Its record
// holds what the other scripts read; the rules run before it.
class cTarmol2PlayerControlScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2PlayerControlScript";
    static constexpr const char* RECORD_NAME = "cTarmol2PlayerControlScriptNativeStruct";
    // Room for the committed points of one path and the live end point.
    static constexpr uint32_t MAX_LINE_POINTS = 1024;

    cTarmol2PlayerControlScript() : cTarmol2Script("cTarmol2PlayerControlScript", RECORD_NAME) {}

    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
};

using cTarmol2PlayerControlScriptResource = tTarmol2ScriptResource<cTarmol2PlayerControlScript>;
