#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class ILevel;
class IObject;
class IScriptEnvironment;
struct cTarmol2GameScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// What the three dragon kinds share: circling flight that veers off the
// level edge, and turning toward a player out drawing a line.

inline constexpr float TARMOL2_DRAGON_Z = 39.0f;
inline constexpr const char* TARMOL2_DRAGON_DEATH_CUE = "dragon_death0";

// The fields of a dragon's record its flight reads and writes.
struct tTarmol2DragonFlight {
    IObject* object;
    float* rot;
    int8_t* isMovingClockwise;
    const float* objectPos;
    float speed;
    float radius;
    float rotationSpeed;
    // How much faster than rotationSpeed it turns toward a capturing player;
    // 0 for a dragon that only circles.
    float huntFactor;
    const char* who; // names the dragon in the log
};

// One step's flight in slices, with the touch test after each; places and
// turns the object at the end.
void tarmol2DragonFly(const tTarmol2DragonFlight& dragon, const cTarmol2GameScriptNativeStruct* rules,
                      cTarmol2PlayerControlScriptNativeStruct* player, float dt);

// The shared start of a dragon: shown, its position followed, a random
// heading, placed at its height.
struct tTarmol2DragonStart {
    ILevel* level;
    IObject* object;
    float* objectPos;
    float* initPosition;
    float* rot;
};
void tarmol2DragonStarts(const tTarmol2DragonStart& dragon);
void tarmol2DragonEnds(ILevel* level, IObject* object, float* objectPos, IObject** deathAnimationObj);
