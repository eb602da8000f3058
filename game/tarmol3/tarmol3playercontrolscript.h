#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "game/tarmol3/tarmol3gamescript.h"

class cTarmol3PlayerControlScriptInputComponent;
class ICursor;
class IDependencyNode;
class ILineGeometry;
class IMaterial;
class IObject;
class IScriptComponent;
class IView;

enum eTarmol3PlayerMoveDirection : int32_t {
    TARMOL3_MOVE_UP = 0,
    TARMOL3_MOVE_DOWN = 1,
    TARMOL3_MOVE_LEFT = 2,
    TARMOL3_MOVE_RIGHT = 3,
    TARMOL3_MOVE_NONE = 4
};

enum ePlayerCaptureState : int32_t {
    PLAYER_CAPTURE_WALKING = 0,
    PLAYER_CAPTURE_CLOSED = 1,  // a line was closed; the game script takes it
    PLAYER_CAPTURE_HANDLED = 2, // the game script captured the piece
};

// The player of the third castle game, read by the game script, the monsters
// and the towers by member name.
struct cTarmol3PlayerControlScriptNativeStruct {
    ICursor* cursor;
    IView* view;
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    uint32_t inputComponentIndex;
    uint32_t life;
    IObject* object;
    float objectPos[3];
    float posX;
    float posY;
    float speed;
    cUvData* uvData;
    float animationTimer;
    uint16_t textureWidth;
    uint16_t textureHeight;
    uint16_t width;
    uint16_t height;
    uint32_t activeFrameId;
    IScript::tArray pathPointArray;
    uint32_t currPathPoint;
    IScript::tArray capturingLinePointArray;
    IObject* capturingLineObject;
    ILineGeometry* capturingLineGeometry;
    IMaterial* capturingLineMaterial;
    float capturingLineFlashTimer;
    uint8_t isCapturingLineFlashInc;
    uint8_t updateCapturingLineGeometry;
    uint8_t isCapturing;
    uint8_t isInvulnerable;
    eTarmol3PlayerMoveDirection movingDir;
    eTarmol3PlayerMoveDirection prevMovingDir;
    eTarmol3PlayerMoveDirection lastMovedDir;
    eTarmol3PlayerMoveDirection overrideDirection;
    float waitAtCornerTimer;
    float keyUp;
    float keyDown;
    float keyLeft;
    float keyRight;
    float keyEsc;
    float mouseButton0;
    float lastMouseButton0;
    float mouseX;
    float mouseY;
    float prevMouseX;
    float prevMouseY;
    int32_t waitForMouseButtonRelease;
    int32_t mouseControlState;
    ePlayerCaptureState playerCapturedState;
    float playerFlashTime;
    uint8_t isPlayerFlashIncreasing;
    uint8_t collidedWithEnemy;
    uint16_t activeDeathAnimationFrameId;
    float playerInvulnerableAfterDieTime;
    float deathAnimationTimer;
    float initPosition[3];
    float initRotation[9];
    IObject* destinationCursorObj;
};

class cTarmol3PlayerControlScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol3PlayerControlScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol3PlayerControlScriptNativeStruct); }
};

// "tarmol3PlayerControlScript": walks the player on the edge of the
// uncaptured field by keys or mouse, draws the capture line off the edge and
// hands the closed line to the game script, which runs after it.
class cTarmol3PlayerControlScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol3PlayerControlScript";
    static constexpr const char* RECORD_NAME = "cTarmol3PlayerControlScriptNativeStruct";
    static constexpr uint32_t ARRAY_CAPACITY = 1000;
    static constexpr float SPEED = 110.0f;
    static constexpr float PLAYER_Z = 60.0f;
    static constexpr uint32_t MAX_DEPENDENTS = 8;

    cTarmol3PlayerControlScript();
    ~cTarmol3PlayerControlScript() override;

    uint32_t getNumDependents() override { return nDependent; }
    int32_t getDependent(uint32_t index) override;
    IDependencyNode* getUserDefinedDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    // The script components that run after every player (the game script).
    bool addUserDefinedDependent(IDependencyNode* node);
    void removeUserDefinedDependent(IDependencyNode* node);

    cTarmol3PlayerControlScriptInputComponent* getInputComponent() const { return inputComponent; }

    // Parts of a pass, public for the tests; dt is the frame time. The edge is
    // the capture area's, read from the game script's record.
    static void handleInput(cTarmol3PlayerControlScriptNativeStruct* stmp);
    static void stepMoving(cTarmol3PlayerControlScriptNativeStruct* stmp, float dt);
    static void stepAnimations(cTarmol3PlayerControlScriptNativeStruct* stmp, float dt);
    static void placePlayer(cTarmol3PlayerControlScriptNativeStruct* stmp, const Vector4& point);
    static void resetCapture(cTarmol3PlayerControlScriptNativeStruct* stmp);
    static bool checkLineClosed(cTarmol3PlayerControlScriptNativeStruct* stmp);
    // The walk along the edge to the edge point nearest the field point c.
    static void planClickWalk(cTarmol3PlayerControlScriptNativeStruct* stmp, const Vector4& c);
    static void redrawLine(cTarmol3PlayerControlScriptNativeStruct* stmp);

private:
    cTarmol3PlayerControlScriptInputComponent* inputComponent = nullptr;
    IDependencyNode* dependents[MAX_DEPENDENTS] = {};
    uint32_t nDependent = 0;
};

// Owns the one player control script.
class cTarmol3PlayerControlScriptResource : public tTarmol2ScriptResource<cTarmol3PlayerControlScript> {};
