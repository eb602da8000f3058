#pragma once
#include <cstdint>

#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "platform/math/vectormath.h"

class ICaptureArea;
class ILevel;
class IObject;
class IScriptEnvironment;
struct cTarmol2GameScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// The frame every castle creature shares: settings by difficulty, the fade
// with the level, time slices, touching the player, dying and being captured.

inline constexpr float TARMOL2_MAX_CREATURE_SLICE = 0.2f;
inline constexpr float TARMOL2_DEGREE = 0.017453292f;
inline constexpr float TARMOL2_TWO_PI = 6.28318530f;
inline constexpr float TARMOL2_HALF_PI = 1.57079633f;
inline constexpr const char* TARMOL2_DEATH_MODEL = "/Common/death/dragonDeath.kmf";

// Difficulty 0 Easy .. 3 Impossible; above 3 counts as Impossible.
float tarmol2CreatureSpeedFactor(uint32_t difficulty);

struct tTarmol2CreatureSettings {
    float speed;         // units per second, scaled by the difficulty
    float radius;        // collision radius
    float rotationSpeed; // radians per second
};
// Reads the kind's ini file; a missing file or key leaves the defaults
// (speed 0, radius 19, rotation speed 0).
tTarmol2CreatureSettings tarmol2ReadCreatureSettings(const char* iniFile, uint32_t difficulty);

// The player may not be hurt: invulnerable, or protected after a respawn.
bool tarmol2PlayerProtected(const cTarmol2PlayerControlScriptNativeStruct* player);
// Whether the point lies within the radius of the capturing line: the fixed
// corners and the live end point after them; no line without a corner.
bool tarmol2TouchesLine(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius);
// Strictly closer to the player than the two radii together.
bool tarmol2TouchesBody(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius);

// The hunters' touch (patrol, dragons): only while the player draws a line;
// the line with line collision on, the bodies without. `at` is the slice
// position, `body` the creature's position as its transform keeps it. A hit
// sets the player's collidedWithEnemy; the answer says whether it hit.
bool tarmol2HunterTouch(cTarmol2PlayerControlScriptNativeStruct* player, const Vector4& at, const float* body,
                        float radius, const char* who);
// The zombie's touch: at any time, the line first, then the bodies.
bool tarmol2ZombieTouch(cTarmol2PlayerControlScriptNativeStruct* player, const Vector4& at, const float* body,
                        float radius, const char* who);
// Marks the player hit; the first hit of a death is logged with who did it.
void tarmol2HitPlayer(cTarmol2PlayerControlScriptNativeStruct* player, const char* who);

// Keeps a heading within (-2 pi, 2 pi).
float tarmol2WrapHeading(float r);
// Turns the heading toward the target by rotationSpeed x k x slice unless the
// target lies almost straight ahead or behind.
float tarmol2TurnToward(float r, const Vector4& from, const float* target, float rotationSpeed, float k, float slice);
// The unit direction of a heading (the creature's local y axis).
Vector4 tarmol2HeadingDirection(float r);

// The capture rule of creatures: the captured polygon holds the point or
// passes within the radius of it.
bool tarmol2CreatureCaptured(ICaptureArea* area, float x, float y, float radius);

// The death of a creature as its step shows it: hides the body, shows the
// death animation at `position` and plays it once, plays the cue and tells
// the rules to hide the creature's indicator (first, or after the rest).
struct tTarmol2Death {
    ILevel* level;
    IObject* object;
    IObject* deathObject;
    const float* position;
    const char* cue;
    bool indicatorFirst;
};
void tarmol2CreatureDies(const tTarmol2Death& death, bool* wasDeathAnimationFinished);
// A change of the creature's `active` since the last step: shown with its
// indicator when it comes alive, its death played (cue `deathCue`) when not.
template <typename Record>
void tarmol2CreatureActivityChanges(Record* stmp, const char* deathCue)
{
    if (stmp->lastActive == stmp->active) return;
    stmp->lastActive = stmp->active;
    if (stmp->active) {
        tarmol2Show(stmp->level, stmp->object, true);
        tarmol2CallRulesWithObject(stmp->level, "showIndicator", stmp->object);
    } else {
        tarmol2CreatureDies({stmp->level, stmp->object, stmp->deathAnimationObj, stmp->objectPos, deathCue, false},
                            &stmp->wasDeathAnimationFinished);
    }
}
// The animation part of a step: ends the death animation when it finished;
// while alive, pauses the creature's frame animation with the game.
void tarmol2CreatureAnimates(const cTarmol2GameScriptNativeStruct* rules, ILevel* level, IObject* object,
                             IObject* deathObject, bool alive, bool* wasDeathAnimationFinished);
