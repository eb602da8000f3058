#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class ILevel;
class IObject;
class ISoundInstance;

constexpr uint32_t NUM_LIGHTNINGS = 8;
constexpr uint32_t NUM_REPLICAS = 2;

// The Lomrat: walks the free land, casts stars of lightnings and splits into
// two short-lived replicas now and then. Master and replicas share the record.
struct cTarmol2LomratScriptNativeStruct {
    using tStruct = cTarmol2LomratScriptNativeStruct;
    // A point where a running replica bounced, which its glow trail follows.
    struct tBreakPoint {
        float x;
        float y;
        tBreakPoint* next;
    };

    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* deathAnimationObj;
    IObject* replicaBlur;
    IObject* replicaGlow;
    IObject* lightningObject[NUM_LIGHTNINGS];
    ISoundInstance* firingSound;
    ISoundInstance* replicatingSound;
    tStruct* replicaData[NUM_REPLICAS];
    tBreakPoint* firstBreakPoint;
    tBreakPoint* lastBreakPoint;
    tBreakPoint* currentBreakPoint;
    float speed;
    float radius;
    float objectPos[3];
    float initPosition[3];
    float initRotation[9];
    float rot;
    float rotationSpeed;
    float replicationTimer;
    float maxTimeBetweenReplication;
    float shootingTimer;
    float shootingTimeInterval;
    float replicaGlowPos[3];
    float replicaGlowFrameTimer;
    float maxLifeTime;
    float maxDistanceToCover;
    float lightningPosX[NUM_LIGHTNINGS];
    float lightningPosY[NUM_LIGHTNINGS];
    float lightningRot[NUM_LIGHTNINGS];
    float lightningSpeed;
    float lightningRadius;
    int8_t lightningActive[NUM_LIGHTNINGS];
    int8_t isMovingClockwise;
    int8_t active;
    int8_t lastActive;
    int8_t difficulty;
    int8_t isReplica;
    uint8_t replicationState;
    uint8_t isTurningClockwise;
    int8_t replicaGlowFrameId;
    bool wasDeathAnimationFinished;
    bool showDeathAnimation;
    char padding[2];
};

class cTarmol2LomratScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2LomratScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2LomratScriptNativeStruct); }
};

// "tarmol2LomratScript".
class cTarmol2LomratScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2LomratScript";
    static constexpr const char* RECORD_NAME = "cTarmol2LomratScriptNativeStruct";
    static constexpr const char* MODEL = "/characters/lomrat/lomrat";
    // The replicas' own model file (the same figure and script), so that a
    // level saved in the editor can leave out what the Lomrat makes itself.
    static constexpr const char* REPLICA_MODEL = "/characters/lomrat/lomrat_replica";
    static constexpr float LOMRAT_Z = 37.0f;
    // Split phases of the master.
    enum : uint8_t {
        PHASE_WALKING = 0,
        PHASE_TURNING_HOME = 1,
        PHASE_SHAKING = 2,
        PHASE_RUNNING_OUT = 3,
        PHASE_TOGETHER = 4,
        PHASE_GATHERING = 5,
        PHASE_RUNNING_BACK = 6
    };

    cTarmol2LomratScript() : cTarmol2Script("cTarmol2LomratScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    static void cast(cTarmol2LomratScriptNativeStruct* stmp);
    static bool anyLightningFlying(const cTarmol2LomratScriptNativeStruct* stmp);
    static void stepLightnings(cTarmol2LomratScriptNativeStruct* stmp, float dt);
    static void stepWalking(cTarmol2LomratScriptNativeStruct* stmp, float dt);
    static void stepReplicaSpeed(cTarmol2LomratScriptNativeStruct* stmp, float dt);
    static void stepSplit(cTarmol2LomratScriptNativeStruct* stmp, float dt);
    static void testCollisions(cTarmol2LomratScriptNativeStruct* stmp, float x, float y);
    // The lightning against the player's line, or the player, where it flies now.
    static void testLightningCollision(cTarmol2LomratScriptNativeStruct* stmp, uint32_t i);
    static void capture(cTarmol2LomratScriptNativeStruct* stmp);
};

using cTarmol2LomratScriptResource = tTarmol2ScriptResource<cTarmol2LomratScript>;
