#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;
class IScriptEnvironment;

struct cTarmol2GameScriptNativeStruct;

// A grave of the zombie mode, which wakes zombies until the player cleanses it.
struct cTarmol2GraveScriptNativeStruct {
    IScriptEnvironment* levelScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* flashObject;
    float initPosition[3];
    float pos[2];
    float wakeTimer;
    float wakeTimeMin;
    float wakeTimeMax;
    float radius;
    float safeDidistanceFromObjects;
    float flashDuration;
    bool tainted;
    bool needRelocation;
    uint8_t physicalRadius;
    uint8_t nFlashes;
    uint8_t flashCounter;
    bool wasAnimationFinished;
    char padding[2];
};

class cTarmol2GraveScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2GraveScriptNativeStruct";
    cTarmol2GraveScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GraveScriptNativeStruct); }
};

// "tarmol2GraveScript": a tainted grave sleeps a random time, flashes, opens
// and lets a zombie out, then sleeps again; a capture that reaches it
// cleanses it for good. A grave too near the field's border moves once to a
// free place on its first step.
class cTarmol2GraveScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2GraveScript";
    static constexpr const char* RECORD_NAME = "cTarmol2GraveScriptNativeStruct";
    static constexpr const char* FLASH_MODEL = "/Common/grave/grave_lightsup.kmf";
    static constexpr const char* ZOMBIE_MODEL = "/characters/zombie/zombie.kmf";
    static constexpr float GRAVE_Z = 86.75f;
    static constexpr float FLASH_Z = 86.25f;
    static constexpr float FLASH_OFFSET_Y = 13.0f;
    // Graves stop waking zombies once the level holds this many.
    static constexpr uint32_t MAX_ZOMBIES = 100;
    // Tries at a free place before a grave stays where it was put.
    static constexpr uint32_t MAX_RELOCATION_ATTEMPTS = 1000;

    cTarmol2GraveScript() : cTarmol2Script("cTarmol2GraveScript", RECORD_NAME) {}

    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // Parts of the behaviour, public for the tests.
    // Seconds to the zombie: the sleep drawn from the random number (0-32767) and the flashes.
    static float wakeTime(const cTarmol2GraveScriptNativeStruct* stmp, int32_t random);
    // Whether the point lies within the radius of the game area's border.
    static bool nearBorder(float x, float y, float radius, const uint16_t* areaMin, const uint16_t* areaMax);
    // Half the larger of the box's whole extents (taken with their lowest bit cleared, dy on a tie).
    static uint8_t physicalRadiusOf(float dx, float dy);
    // The cue a spawned zombie plays for the random number: "Zombie" or "Zombie1".."Zombie7".
    static void zombieCue(int32_t random, char* out, uint32_t outSize);
    // The glow's alpha at f seconds into one flash.
    static float flashAlpha(float f, float flashDuration);
    // One wake step of dt seconds; true when the opening animation is due.
    // `nZombies` decides whether a new flashing may start.
    static bool wake(cTarmol2GraveScriptNativeStruct* stmp, float dt, uint32_t nZombies, bool animationEnded,
                     int32_t random);
    // Whether the place is clear of the rules' water, swamps and walls.
    static bool clearOfAreas(const cTarmol2GameScriptNativeStruct* rules, float x, float y, float radius);
    // Whether the captured polygon reaches the point: inside it, or within the radius of a segment.
    static bool captureReaches(const Vector4* polygon, uint32_t count, float x, float y, float radius);

private:
    static void relocate(cTarmol2GraveScriptNativeStruct* stmp, cTarmol2GameScriptNativeStruct* rules);
    static void spawnZombie(cTarmol2GraveScriptNativeStruct* stmp, cTarmol2GameScriptNativeStruct* rules);
};

using cTarmol2GraveScriptResource = tTarmol2ScriptResource<cTarmol2GraveScript>;
