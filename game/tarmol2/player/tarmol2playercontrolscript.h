#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class cTarmol2PlayerControlScriptInputComponent;
class ICamera;
class ICursor;
class ILevel;
class ILineGeometry;
class IMaterial;
class IObject;
class IRenderTarget;
class IScriptComponent;
class ISoundInstance;
class IView;
struct tTarmol2PlayerMovement;

// The player's state in a castle level, shared by member name with the level
// rules, the HUD, the tutorial and the level objects.
struct cTarmol2PlayerControlScriptNativeStruct {
    enum : int32_t {
        CAPTURE_NONE = 0,
        CAPTURE_CLOSED = 1,  // a path was closed; the rules take it
        CAPTURE_HANDLED = 2, // the rules ran the capture
    };
    static constexpr uint8_t NOT_MOVING = 4;
    static constexpr uint8_t NUM_LAND_TYPES = 3;

    ICursor* cursor;
    IView* view;
    ICamera* camera;
    IRenderTarget* mainRenderTarget;
    IScriptComponent* tutorialScriptComponent;
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    IObject* object;
    ILevel* level;
    IObject* capturingLineObject;
    ILineGeometry* capturingLineGeometry;
    IObject* deathAnimationObject;
    IObject* ringObject;
    IObject* destinationCursorObj;
    ISoundInstance* lineIntersectionSound;
    ISoundInstance* collisionSound;
    ISoundInstance* walkingSound[NUM_LAND_TYPES];
    IScript::tArray capturingLinePointArray;
    IScript::tArray pathPointArray;
    uint32_t currPathPoint;
    uint32_t inputComponentIndex;
    uint32_t life;
    uint32_t score;
    uint32_t totalScoreOnLevelStart;
    uint32_t pixelTravelled;
    int32_t playerCapturedState;
    float keyUp;
    float keyDown;
    float keyLeft;
    float keyRight;
    float keyEsc;
    float keyEnter;
    float keyRunning;
    float keyZoomIn;
    float keyZoomOut;
    float keyLookAround;
    float mouseButton0;
    float mouseButton1;
    float lastMouseButton0;
    float mouseX;
    float mouseY;
    float prevMouseX;
    float prevMouseY;
    float joyAxisX;
    float joyAxisY;
    float multitouch[4];
    float playerInvulnerableAfterDieTime;
    float initPosition[3];
    float initRotation[9];
    float objectPos[3];
    float prevPos[2];
    float alignedPos[2];
    float posX;
    float posY;
    float radius;
    float speed;
    float speedOverride;
    float maxSpeed;
    float runningModifier;
    float defaultRunningModifier;
    float prevMovedAmount;
    float movementSpeed;
    float waitAtCornerTimer;
    float capturingLineFlashTimer;
    float playerFlashTime;
    float cameraZoom;
    float cameraPosition[2];
    float ringRotationTime;
    float ringAnimationDuration;
    float ringZoomDuration;
    float ringFadeDuration;
    // The avatar's frame sheet: walking frames in the first rows, the
    // standing frame 4, idle animation k on row k + 1.
    float animationTimer;
    float animationFps;
    float idleTimer;
    float idleAnimFps;
    float idleTimerMin;
    float idleTimerMax;
    float idleAfter;
    int32_t prevLineIntersectionPoint[2];
    int32_t prevCollisionPoint[2];
    int32_t mouseControlState;
    uint8_t movingDir;
    uint8_t forceDir;
    uint8_t prevMovingDir;
    uint8_t lastMovedDir;
    uint8_t overrideDirection;
    uint8_t waitForMouseButtonRelease;
    uint8_t avatarId;
    bool collisionWithLineEnabled;
    uint8_t isCapturing;
    uint8_t isInvulnerable;
    uint8_t isFlying;
    uint8_t isOverObstacle;
    uint8_t updateCapturingLineGeometry;
    uint8_t collidedWithEnemy;
    bool wasDeathAnimationFinished;
    uint8_t isCapturingLineFlashInc;
    uint8_t isPlayerFlashIncreasing;
    uint8_t currLandType;
    uint8_t ringCounter;
    uint8_t ringAnimationCount;
    bool multipleSoundsEnabled;
    uint8_t animationFramesX;
    uint8_t animationFramesY;
    uint8_t nIdleAnims;
    uint8_t idleAnimId;
    uint16_t activeFrameId;
    char padding[1];
};

class cTarmol2PlayerControlScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2PlayerControlScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2PlayerControlScriptNativeStruct); }
};

// The player of a castle level ("tarmol2PlayerControlScript"): input into
// grid moves along the edge and capturing lines off it, death and respawn,
// the line's look and the game camera. The level rules run after it.
class cTarmol2PlayerControlScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2PlayerControlScript";
    static constexpr const char* RECORD_NAME = "cTarmol2PlayerControlScriptNativeStruct";
    // Room for the committed points of one path and the live end point.
    static constexpr uint32_t MAX_LINE_POINTS = 1024;

    cTarmol2PlayerControlScript();
    ~cTarmol2PlayerControlScript() override;

    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    cTarmol2PlayerControlScriptInputComponent* getInputComponent() const { return inputComponent; }

    // Parts of a pass, public for the tests.
    static void readPlayerInput(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    // The walk along the edge to the point the mouse shows.
    static void planPathToMouse(cTarmol2PlayerControlScriptNativeStruct* stmp);
    static void stepMoving(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    static void stepAnimations(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    // The walking frames while the avatar moves; the standing frame and the
    // idle wait while it stands.
    static void stepWalkAnimation(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt, uint8_t movedBefore);
    static void stepStanding(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    static void stepIdleAnimation(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    static void drawIdleWait(cTarmol2PlayerControlScriptNativeStruct* stmp);
    // Shows the cursor and puts the pointer over the avatar.
    static void putCursorOverAvatar(cTarmol2PlayerControlScriptNativeStruct* stmp);
    static void stepCamera(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    // Avatars 3 and 4 make one of their turning sounds at each corner of their line;
    // `directionBefore` is the direction of the pass before this one.
    static void playTurningSound(cTarmol2PlayerControlScriptNativeStruct* stmp, uint8_t directionBefore,
                                 bool wasCapturing);
    static void stepStartRing(cTarmol2PlayerControlScriptNativeStruct* stmp, float dt);
    static void setPlayerPosition(cTarmol2PlayerControlScriptNativeStruct* stmp, float x, float y);
    static void resetCapturingLine(cTarmol2PlayerControlScriptNativeStruct* stmp);
    static void rebuildLineGeometry(cTarmol2PlayerControlScriptNativeStruct* stmp);
    // Walking speed factor of the ground under the point (swamp, castle, water).
    static float getTerrainSpeedFactor(cTarmol2PlayerControlScriptNativeStruct* stmp, float x, float y);

private:
    void bindKeymap(cTarmol2PlayerControlScriptNativeStruct* stmp);
    static void readPlayerConfig(cTarmol2PlayerControlScriptNativeStruct* stmp);

    cTarmol2PlayerControlScriptInputComponent* inputComponent = nullptr;
};

// Its attach step puts the script's input component into the object's input slot.
class cTarmol2PlayerControlScriptResource : public tTarmol2ScriptResource<cTarmol2PlayerControlScript> {};
