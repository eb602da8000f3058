#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

class ICaptureArea;
class ILevel;
class IObject;
class IRenderComponent;
class IScriptComponent;
class IScriptEnvironment;
class ISoundInstance;
class cConfigReader;
class cUvAnimComponent;
struct cTarmol2GameScriptNativeStruct;
struct cTarmol2PlayerControlScriptNativeStruct;

// What the castle's level objects (dark tower, ballista, catapult, Lomrat,
// magic orb, dark gate, bat cave) share: the way to the level rules and the
// player, the fade-in with the level, the capture and collision tests, the
// messages to the rules and the small engine chores.
namespace tarmol2obj {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;
constexpr float HALF_PI = 1.57079632679490f;
constexpr float LAYOUT_WIDTH = 1280.0f;
constexpr float LAYOUT_HEIGHT = 800.0f;

// Projectile and walking speeds by difficulty 0-3 (above 3 counts as 3).
float speedFactor(int32_t difficulty);

// The environment of the level's rules script, or null.
IScriptEnvironment* rulesEnvironmentOf(ILevel* level);
// The level's rules script component, or null.
IScriptComponent* rulesComponentOf(ILevel* level);
cTarmol2GameScriptNativeStruct* rulesOf(IScriptEnvironment* rulesEnvironment);
cTarmol2PlayerControlScriptNativeStruct* playerOf(IScriptEnvironment* playerEnvironment);
// The player control's environment named by the rules, or null.
IScriptEnvironment* playerEnvironmentOf(IScriptEnvironment* rulesEnvironment);
// The profile's difficulty through the rules; 0 without a profile.
int8_t difficultyOf(IScriptEnvironment* rulesEnvironment);
ICaptureArea* captureAreaOf(IScriptEnvironment* rulesEnvironment);

// The step time of this scheduler pass in seconds.
float deltaSeconds();

// The fade-in with the level. True while it runs: the step then does nothing
// but set `alpha` (when `setAlpha` comes back true) and ends.
bool fadingIn(const cTarmol2GameScriptNativeStruct* rules, float* alpha, bool* setAlpha);
// The fade-in as a level object's step opens with it: true while the level
// fades in, the step then ends; `show(alpha)` shows the object's parts at
// the fade's alpha, called only when that alpha is new.
template <typename Show>
bool stepEndsInFadeIn(const cTarmol2GameScriptNativeStruct* rules, Show show)
{
    float alpha = 0.0f;
    bool setIt = false;
    if (!fadingIn(rules, &alpha, &setIt)) return false;
    if (setIt) show(alpha);
    return true;
}

// Whether the last capture takes the point: inside the captured polygon, or
// within `radius` of one of its segments.
bool insideCapture(ICaptureArea* area, float x, float y, float radius);
// Whether the point lies within `radius` of a segment of the level edge.
bool touchesLevelEdge(ICaptureArea* area, float x, float y, float radius);
// Whether the point lies inside the level edge (false with fewer than 3 points).
bool insideLevelEdge(ICaptureArea* area, float x, float y);

// The player is open to hits: capturing, not invulnerable, not just revived.
bool playerHittable(const cTarmol2PlayerControlScriptNativeStruct* player);
// Number of segments of the capturing line (0 when line hits are off or the
// line is empty); segment i runs from point i to point i + 1.
uint32_t lineSegmentCount(const cTarmol2PlayerControlScriptNativeStruct* player);
bool bodyOnLineSegment(const cTarmol2PlayerControlScriptNativeStruct* player, uint32_t segment, float x, float y,
                       float radius);
bool bodyTouchesPlayer(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius);

// A message to the level rules script: no text, "%f, %f", or "%f, %f, %d".
void tellRules(ILevel* level, const char* function, const char* text = nullptr);
void tellRulesAt(ILevel* level, const char* function, float x, float y);
void tellRulesAt(ILevel* level, const char* function, float x, float y, int32_t third);
// "showIndicator" or "hideIndicator" for the object at that address.
void tellIndicator(ILevel* level, bool show, const void* object);
// Calls a script function on a component; 0 without the script system.
int32_t callScript(IScriptComponent* component, const char* function, const char* text = nullptr);

// The ini file under ini/config; null when the reader cannot be made. A
// missing file reads as an empty one: every key gives its default.
cConfigReader* openConfig(const char* fileName);
void closeConfig(cConfigReader* reader);

// Parts of objects, each quiet on a null object.
IRenderComponent* renderOf(IObject* object);
cUvAnimComponent* uvOf(IObject* object);
IScriptComponent* scriptOf(IObject* object);
void show(ILevel* level, IObject* object);
void hide(ILevel* level, IObject* object);
void setAlpha(IObject* object, float alpha);
void setColour(IObject* object, float r, float g, float b, float a);
void place(IObject* object, float x, float y, float z);
void rotateZ(IObject* object, float angle);
// The rotation about z by the angle with the scale (sx, sy, 1).
void rotateScaled(IObject* object, float angle, float sx, float sy);
// The object's world position from its render component (0 without one).
Vector4 worldPositionOf(IObject* object);
void playLoop(IObject* object, const char* animation = "(default)");
void playOnce(IObject* object, const char* animation = "(default)");
// Stretches the animation to last that many seconds.
void setAnimationLength(IObject* object, float seconds, const char* animation = "(default)");
void stopAnimation(IObject* object);
void setFrame(IObject* object, uint16_t frame);
void pauseAnimation(IObject* object, bool pause);
// True when there is no animation to wait for.
bool animationFinished(IObject* object);

// A new instance of the model (loaded first when the level has not yet), or null.
IObject* duplicate(ILevel* level, const char* model, const char* name);
// A child instance of the model under `parent` at the local position, or null.
IObject* createChild(ILevel* level, const char* model, const char* name, IObject* parent, float x, float y,
                     float z);
void deleteInstance(ILevel* level, IObject*& object);

// Sounds; each quiet without the sound service or the instance.
ISoundInstance* createSound(const char* cue);
void releaseSound(ISoundInstance*& instance);
void playCue(const char* cue);
void play(ISoundInstance* instance);
void stop(ISoundInstance* instance);
bool soundPlaying(ISoundInstance* instance);
// Starts it when it does not play and resumes it when it is paused.
void keepPlaying(ISoundInstance* instance);
void pauseIfPlaying(ISoundInstance* instance);
void resumeIfPaused(ISoundInstance* instance);

// A coordinate as a whole number for integer sums; NaN gives 0 and values
// beyond the layout's reach are held at +-1e6, so no conversion overflows.
int32_t wholePixels(float value);
// A turn count from an angle in [0, 2 pi); anything else counts as angle 0.
uint8_t turnsOf(float angle, float offset, float turnsPerRadian);
// A clamp that turns NaN into 0.
float clamp01(float value);
// The angle of the first two values of a row-by-row 3x3 rotation.
float headingOf(const float* rotation);
// The angle in [0, 2 pi) of a direction (cos a, sin a).
float angleOf(float dx, float dy);

} // namespace tarmol2obj
