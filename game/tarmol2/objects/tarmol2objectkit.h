#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class cLevel;
class cUvAnimComponent;
class ICaptureArea;
class ILevel;
class IObject;
class IScriptComponent;
class IScriptEnvironment;
class ISound;
class ISoundInstance;
struct cTarmol2GameScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// What the castle level objects (towers, gates, creatures) share: finding the
// level rules and the player by name, talking to the rules, and the few scene
// operations they all make on their objects. Every function takes nulls.

cLevel* tarmol2CastleLevel(ILevel* level);
// The environment of the level's own script component (the level rules).
IScriptEnvironment* tarmol2RulesEnvironmentOf(ILevel* level);
cTarmol2GameScriptNativeStruct* tarmol2Rules(IScriptEnvironment* rulesEnvironment);
cTarmol2PlayerControlScriptNativeStruct* tarmol2Player(IScriptEnvironment* playerEnvironment);
// The rules' "playerControlScriptEnvironment".
IScriptEnvironment* tarmol2PlayerEnvironmentOf(IScriptEnvironment* rulesEnvironment);
// The active profile's difficulty through the rules' "profile"; 0 without one.
uint8_t tarmol2DifficultyOf(IScriptEnvironment* rulesEnvironment);

int32_t tarmol2Random();
ISound* tarmol2Sound();

// While the level fades its objects in, sets their alpha from the rules'
// fade timer and answers true: the object's step ends there.
bool tarmol2FadingIn(const cTarmol2GameScriptNativeStruct* rules, IObject* const* objects, uint32_t nObject);

// Calls a function of the level rules script with a text.
int32_t tarmol2CallRules(ILevel* level, const char* function, const char* text);
// ... with a position as "%f, %f".
int32_t tarmol2CallRulesAt(ILevel* level, const char* function, float x, float y);
// ... with an object's identity ("showIndicator", "hideIndicator").
int32_t tarmol2CallRulesWithObject(ILevel* level, const char* function, const void* object);

void tarmol2Show(ILevel* level, IObject* object, bool shown);
void tarmol2Place(IObject* object, float x, float y, float z);
// Rotation about z by the angle, scaled by (sx, sy, 1).
void tarmol2Turn(IObject* object, float angle, float sx = 1.0f, float sy = 1.0f);
void tarmol2SetColour(IObject* object, float r, float g, float b, float a);
void tarmol2SetAlpha(IObject* object, float alpha);
cUvAnimComponent* tarmol2UvOf(IObject* object);
// Plays "(default)" on the object's frame animation when it has one.
void tarmol2PlayDefault(IObject* object, bool loop, bool randomStart);
void tarmol2ShowFrame(IObject* object, uint16_t frame);
// A new instance of the model file on the level (null when it cannot be made).
IObject* tarmol2Duplicate(ILevel* level, const char* file, const char* name);
// Whether the level still holds the instance.
bool tarmol2HeldByLevel(ILevel* level, const IObject* object);
// Destroys an instance the level still holds (while the level unloads it
// destroys its instances itself) and clears the pointer.
void tarmol2Destroy(ILevel* level, IObject*& object);
// The object's world position, from its render component.
Vector4 tarmol2WorldPosition(IObject* object);
// The record of another object's script, through its script component.
void* tarmol2RecordOfObject(IObject* object, const char* recordName);

void tarmol2Play(ISoundInstance* sound);
void tarmol2Release(ISoundInstance*& sound);

// The heading of a direction: 0 along +x, counter-clockwise, in [0, 2 pi).
float tarmol2HeadingOf(float dx, float dy);
// The 2D vector normalised with the approximate reciprocal square root; a zero
// vector stays zero.
Vector4 tarmol2NormalisedApprox(float dx, float dy);

// Whether the point lies within the radius of a segment between consecutive
// points of the list.
bool tarmol2NearChain(const Vector4* points, uint32_t nPoint, const Vector4& point, float radius);
// Whether the point lies within the radius of the level edge.
bool tarmol2NearLevelEdge(ICaptureArea* area, const Vector4& point, float radius);
// Whether the last capture took the point: the captured polygon holds it
// (fast test, 3 points or more) or passes within the radius of it.
bool tarmol2CaptureTakes(ICaptureArea* area, float x, float y, float radius);
