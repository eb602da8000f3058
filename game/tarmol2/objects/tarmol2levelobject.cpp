/*
 * Shared helpers for the level object scripts, which reach the rules, the player, the scene and
 * the sound service through them. Lookups go from the level to the rules environment and from its
 * record to the player, profile or capture area, giving null or zero where a link is missing.
 * Messages to the rules travel as text through callScript, the single way into the script system
 * here. The remaining helpers test objects, components and sound instances for null, so scripts
 * can call them without guarding each one. Instances, sounds and config readers obtained here have
 * matching release functions.
 */
#include "game/tarmol2/objects/tarmol2levelobject.h"

#include <cmath>
#include <cstdio>

#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/common/tarmol2script.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"

namespace tarmol2obj {

namespace {
// Indexed by difficulty, so the lowest level moves things at half speed and the highest at full
// speed.
const float SPEED_FACTOR[4] = {0.5f, 0.7f, 0.9f, 1.0f};

Vector4 flat(const Vector4& v) { return Vector4(v.x, v.y, 0.0f, 0.0f); }

// Follows the points as an open line. The null test sits in the loop condition, and fewer than two
// points give no segment and so no hit.
bool nearPolyline(const Vector4* points, uint32_t count, const Vector4& at, float radius)
{
    for (uint32_t i = 1; points && i < count; ++i)
        if (isPointNearSegment2D(at, flat(points[i - 1]), flat(points[i]), radius)) return true;
    return false;
}

ISound* sound() { return kernelService<ISound>(ClassID::SOUND); }
} // namespace

// Difficulties outside the table take its nearest end: -1 gives 0.5 and 7 gives 1.0.
float speedFactor(int32_t difficulty) { return SPEED_FACTOR[difficulty < 0 ? 0 : difficulty > 3 ? 3 : difficulty]; }

// Just a cLevel can name its level script, so another kind of level yields null, and messages to
// the rules then go nowhere.
IScriptComponent* rulesComponentOf(ILevel* level)
{
    auto* castle = dynamic_cast<cLevel*>(level);
    return castle ? castle->getLevelScript() : nullptr;
}

IScriptEnvironment* rulesEnvironmentOf(ILevel* level)
{
    IScriptComponent* rules = rulesComponentOf(level);
    return rules ? rules->getEnvironment() : nullptr;
}

// The environment holds its records by name, and callers have to expect null when the rules record
// is not there.
cTarmol2GameScriptNativeStruct* rulesOf(IScriptEnvironment* rulesEnvironment)
{
    return optionalField<cTarmol2GameScriptNativeStruct>(rulesEnvironment, cTarmol2GameScript::RECORD_NAME);
}

cTarmol2PlayerControlScriptNativeStruct* playerOf(IScriptEnvironment* playerEnvironment)
{
    return optionalField<cTarmol2PlayerControlScriptNativeStruct>(playerEnvironment,
                                                                   cTarmol2PlayerControlScript::RECORD_NAME);
}

IScriptEnvironment* playerEnvironmentOf(IScriptEnvironment* rulesEnvironment)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(rulesEnvironment);
    return rules ? rules->playerControlScriptEnvironment : nullptr;
}

// Falls back to 0, the lowest difficulty, while no profile is available.
int8_t difficultyOf(IScriptEnvironment* rulesEnvironment)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(rulesEnvironment);
    return rules && rules->profile ? int8_t(rules->profile->getDifficulty()) : 0;
}

ICaptureArea* captureAreaOf(IScriptEnvironment* rulesEnvironment)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(rulesEnvironment);
    return rules ? rules->captureArea : nullptr;
}

// Without a kernel timer no time passes, so timers driven by this value stand still.
float deltaSeconds()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// Returns whether the fade-in still runs. alpha is written just when setAlpha comes back true, so
// callers must check that flag before using it.
bool fadingIn(const cTarmol2GameScriptNativeStruct* rules, float* alpha, bool* setAlpha)
{
    *setAlpha = false;
    if (!rules) return false;
    const float total = rules->levelObjectsFadeTotalTime, t = rules->levelObjectsFadeTimer;
    // A NaN total counts as running, and so does a timer that is no number.
    if (total == 0.0f || t > total) return false;
    // A fade of 2 seconds gives alpha 0.25 at 0.5 seconds, and at exactly 2 it still counts as
    // running, with alpha 1. A total that isn't positive can't be divided by sensibly, so no alpha
    // is given.
    if (total > 0.0f) {
        *alpha = clamp01(t / total);
        *setAlpha = true;
    }
    return true;
}

// True inside the captured polygon or within radius of its line. The line is not closed from last
// point to first, though the inside test covers the area behind that gap.
bool insideCapture(ICaptureArea* area, float x, float y, float radius)
{
    if (!area) return false;
    const Vector4* points = area->getCapturedPoints();
    const uint32_t count = area->getNCapturedPoint();
    if (!points) return false;
    const Vector4 at(x, y, 0.0f, 0.0f);
    if (count >= 3 && pointInPolygon2D(at, points, count, true)) return true;
    return nearPolyline(points, count, at, radius);
}

// Passes the edge on as an open line, so a stretch between the last and first point counts just if
// the list repeats its first point.
bool touchesLevelEdge(ICaptureArea* area, float x, float y, float radius)
{
    return area && nearPolyline(area->getLevelEdgePoints(), area->getNLevelEdgePoint(), Vector4(x, y, 0, 0), radius);
}

bool insideLevelEdge(ICaptureArea* area, float x, float y)
{
    if (!area || area->getNLevelEdgePoint() < 3 || !area->getLevelEdgePoints()) return false;
    return pointInPolygon2D(Vector4(x, y, 0, 0), area->getLevelEdgePoints(), area->getNLevelEdgePoint(), true);
}

// The player can be hurt just while drawing a line, and not during either kind of invulnerability.
// A remaining time of 0 or less counts as run out.
bool playerHittable(const cTarmol2PlayerControlScriptNativeStruct* player)
{
    return player && player->isCapturing && !player->isInvulnerable && !(player->playerInvulnerableAfterDieTime > 0.0f);
}

uint32_t lineSegmentCount(const cTarmol2PlayerControlScriptNativeStruct* player)
{
    if (!player || !player->collisionWithLineEnabled || !player->capturingLinePointArray.data) return 0;
    const IScript::tArray& line = player->capturingLinePointArray;
    // The live end sits at index count; a line array without room for it has
    // only its committed segments.
    return line.capacity > line.count ? line.count : (line.count ? line.count - 1 : 0);
}

bool bodyOnLineSegment(const cTarmol2PlayerControlScriptNativeStruct* player, uint32_t segment, float x, float y,
                       float radius)
{
    // The same bound that keeps the segment valid keeps segment + 1 inside the array, which is why
    // lineSegmentCount must be asked before the points are read.
    if (segment >= lineSegmentCount(player)) return false;
    const auto* points = static_cast<const Vector4*>(player->capturingLinePointArray.data);
    return isPointNearSegment2D(Vector4(x, y, 0, 0), flat(points[segment]), flat(points[segment + 1]), radius);
}

bool bodyTouchesPlayer(const cTarmol2PlayerControlScriptNativeStruct* player, float x, float y, float radius)
{
    if (!player) return false;
    const float dx = x - player->objectPos[0], dy = y - player->objectPos[1], reach = player->radius + radius;
    // Compares squares to avoid a root. Circles that just touch do not count: radii 3 and 4 at a
    // distance of 7 give 49 < 49, which is false.
    return dx * dx + dy * dy < reach * reach;
}

// A call that can't be made returns 0, the same as a script that answers 0, so callers that need a
// clear yes should look for another value.
int32_t callScript(IScriptComponent* component, const char* function, const char* text)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    return component && scripts ? scripts->callFunction(component, function, text) : 0;
}

void tellRules(ILevel* level, const char* function, const char* text)
{
    callScript(rulesComponentOf(level), function, text);
}

void tellRulesAt(ILevel* level, const char* function, float x, float y)
{
    char text[32];
    // %f writes six decimals: 1024 and 768 become 23 characters. snprintf cuts a longer text at
    // the buffer's end instead of writing past it.
    std::snprintf(text, sizeof(text), "%f, %f", double(x), double(y));
    tellRules(level, function, text);
}

void tellRulesAt(ILevel* level, const char* function, float x, float y, int32_t third)
{
    // Wider than the usual 32 characters: a far position must not cut the third value off.
    char text[96];
    std::snprintf(text, sizeof(text), "%f, %f, %d", double(x), double(y), third);
    tellRules(level, function, text);
}

// The object is not used itself; its address is turned into an id text by which the rules can tell
// indicators apart. Show and hide must therefore pass the same pointer.
void tellIndicator(ILevel* level, bool show, const void* object)
{
    char text[32];
    formatTarmol2ObjectId(text, sizeof(text), object);
    tellRules(level, show ? "showIndicator" : "hideIndicator", text);
}

// Returns a reader that the caller has to hand to closeConfig. The result of loading is not looked
// at, so callers supply a default with each value they read.
cConfigReader* openConfig(const char* fileName)
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) return nullptr;
    char path[128];
    std::snprintf(path, sizeof(path), "ini/config/%s", fileName);
    reader->load(path, false);
    return reader;
}

void closeConfig(cConfigReader* reader) { releaseKernelObject(reader); }

IRenderComponent* renderOf(IObject* object)
{
    return object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

cUvAnimComponent* uvOf(IObject* object)
{
    return object ? dynamic_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)) : nullptr;
}

IScriptComponent* scriptOf(IObject* object)
{
    return object ? dynamic_cast<IScriptComponent*>(object->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
}

void show(ILevel* level, IObject* object)
{
    if (level && object) level->showObject(object, 0);
}

void hide(ILevel* level, IObject* object)
{
    if (level && object) level->hideObject(object, 0);
}

void setAlpha(IObject* object, float alpha)
{
    if (IRenderComponent* render = renderOf(object)) render->setAlpha(alpha);
}

void setColour(IObject* object, float r, float g, float b, float a)
{
    if (IRenderComponent* render = renderOf(object)) render->setColor(r, g, b, a);
}

// Sets the position through the transform. worldPositionOf reads the render component's matrix
// instead, so the two go by different components.
void place(IObject* object, float x, float y, float z)
{
    if (ITransform* transform = object ? object->getTransform() : nullptr) transform->setPosition(Vector4(x, y, z, 0));
}

void rotateZ(IObject* object, float angle)
{
    if (ITransform* transform = object ? object->getTransform() : nullptr)
        transform->setRotation(Matrix3::rotationZ(angle));
}

void rotateScaled(IObject* object, float angle, float sx, float sy)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    const Matrix3 r = Matrix3::rotationZ(angle);
    // Scaling the first two columns stretches the object along its own x and y axes before it is
    // turned; height is left as it is.
    transform->setRotation(Matrix3(r.col[0] * sx, r.col[1] * sy, r.col[2]));
}

Vector4 worldPositionOf(IObject* object)
{
    IRenderComponent* render = renderOf(object);
    const float* m = render ? render->getWorldMatrix() : nullptr;
    // The translation sits in elements 12 to 14. The origin stands in for an object that can't be
    // drawn, so a result of zero doesn't prove a position.
    return m ? Vector4(m[12], m[13], m[14], 0.0f) : Vector4(0, 0, 0, 0);
}

namespace {
// The object's animation component when it has that animation.
cUvAnimComponent* animationOf(IObject* object, const char* animation)
{
    cUvAnimComponent* uv = uvOf(object);
    // Filters out unknown animation names, so asking for one leaves whatever is playing
    // undisturbed.
    return uv && uv->getAnimationId(animation) != cUvAnimComponent::NO_ANIMATION ? uv : nullptr;
}
} // namespace

void playLoop(IObject* object, const char* animation)
{
    if (cUvAnimComponent* uv = animationOf(object, animation)) uv->playAnimation(animation, 1, 1);
}

void playOnce(IObject* object, const char* animation)
{
    if (cUvAnimComponent* uv = animationOf(object, animation)) uv->playAnimation(animation, 0, 0);
}

void setAnimationLength(IObject* object, float seconds, const char* animation)
{
    cUvAnimComponent* uv = animationOf(object, animation);
    if (!uv || !(seconds > 0.0f)) return;
    const float duration = uv->getAnimationDuration(uv->getAnimationId(animation));
    // Playback speed is the natural duration over the wanted one: an animation of 2 seconds
    // stretched to 4 runs at 0.5. The check above turns away zero, negative and NaN lengths.
    if (duration > 0.0f) uv->setSpeed(duration / seconds);
}

void stopAnimation(IObject* object)
{
    if (cUvAnimComponent* uv = uvOf(object)) uv->stopAnimation();
}

void setFrame(IObject* object, uint16_t frame)
{
    cUvAnimComponent* uv = uvOf(object);
    // Skips objects without frames. The frame number itself is passed on as given.
    if (uv && uv->getNumFrames() > 0) uv->setActiveFrame(frame);
}

void pauseAnimation(IObject* object, bool pause)
{
    if (cUvAnimComponent* uv = uvOf(object)) uv->pauseAnimation(pause ? 1 : 0);
}

bool animationFinished(IObject* object)
{
    cUvAnimComponent* uv = uvOf(object);
    // Having nothing to play counts as finished, so a script that waits for an animation goes on
    // even when its model has none.
    return !uv || uv->isFinished() || uv->getActiveAnimation() == cUvAnimComponent::NO_ANIMATION;
}

// Makes a new instance of a model and returns null if the model can't be loaded. The model has to
// be loaded first, as the copy is asked for by its name.
IObject* duplicate(ILevel* level, const char* model, const char* name)
{
    auto* castle = dynamic_cast<cLevel*>(level);
    if (!castle || !model) return nullptr;
    if (castle->loadObject(model) == ILevel::NO_OBJECT) return nullptr;
    return castle->duplicateInstance(model, name);
}

IObject* createChild(ILevel* level, const char* model, const char* name, IObject* parent, float x, float y, float z)
{
    if (!level || !model || !parent) return nullptr;
    const uint32_t id = level->loadObject(model);
    if (id == ILevel::NO_OBJECT) return nullptr;
    IObject* child = level->createObjectInstance(id, name, false, parent);
    // place accepts null, so a child that could not be created needs no check of its own here.
    place(child, x, y, z);
    return child;
}

// Destroys the instance if the level still lists it, and clears the caller's pointer in any case,
// so a second call with it does nothing.
void deleteInstance(ILevel* level, IObject*& object)
{
    auto* castle = dynamic_cast<cLevel*>(level);
    // While the level unloads it holds no instances any more and destroys
    // each one itself: destroying one here too would free it twice.
    bool held = false;
    for (uint32_t i = 0, n = castle && object ? castle->getNInstance() : 0; i < n && !held; ++i)
        held = castle->getInstance(i) == object;
    if (held) castle->destroyInstance(object);
    object = nullptr;
}

// The caller keeps the instance and gives it back with releaseSound; playCue is for sounds that
// need no handle.
ISoundInstance* createSound(const char* cue)
{
    ISound* s = sound();
    return s ? s->createSoundInstance(cue) : nullptr;
}

void releaseSound(ISoundInstance*& instance)
{
    if (ISound* s = sound(); s && instance) s->releaseSoundInstance(instance);
    // Cleared even when the sound service is gone, so the pointer can't be used afterwards.
    instance = nullptr;
}

void playCue(const char* cue)
{
    if (ISound* s = sound()) s->playSound(cue);
}

void play(ISoundInstance* instance)
{
    if (instance) instance->play();
}

void stop(ISoundInstance* instance)
{
    if (instance) instance->stop();
}

bool soundPlaying(ISoundInstance* instance)
{
    return instance && instance->getState() == ISoundInstance::STATE_PLAYING;
}

// Meant to be called again and again: a sound that is already playing is left alone, a paused one
// goes on from where it was, and one that has ended starts anew.
void keepPlaying(ISoundInstance* instance)
{
    if (!instance) return;
    const int32_t state = instance->getState();
    if (state == ISoundInstance::STATE_NOT_PLAYING)
        instance->play();
    else if (state == ISoundInstance::STATE_PAUSED)
        instance->pause(false);
}

// Unlike keepPlaying, leaves a stopped sound stopped. Together with pauseIfPlaying it brings back
// just the sounds that were paused.
void resumeIfPaused(ISoundInstance* instance)
{
    if (instance && instance->getState() == ISoundInstance::STATE_PAUSED) instance->pause(false);
}

void pauseIfPlaying(ISoundInstance* instance)
{
    if (soundPlaying(instance)) instance->pause(true);
}

int32_t wholePixels(float value)
{
    if (std::isnan(value)) return 0;
    // The limits come before the cast because a float too large for int32_t has no defined
    // conversion. The cast drops the fraction towards zero, so -3.7 becomes -3.
    return int32_t(value < -1e6f ? -1e6f : value > 1e6f ? 1e6f : value);
}

uint8_t turnsOf(float angle, float offset, float turnsPerRadian)
{
    // The small margin lets an angle rounded to just above a full turn through. Anything else out
    // of range, NaN included, is treated as 0.
    if (!(angle >= 0.0f && angle < TWO_PI + 0.001f)) angle = 0.0f;
    // An angle of 2 with an offset of 0.5 and 2 turns per radian gives 5. The offset and factor
    // have to keep the product within a byte.
    return uint8_t((angle + offset) * turnsPerRadian);
}

float clamp01(float value)
{
    // Needs its own test, as comparisons with NaN are false and the line below would hand it back
    // unchanged.
    if (std::isnan(value)) return 0.0f;
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Takes the first two numbers of the rotation as the direction the object points in; a missing
// rotation reads as angle 0.
float headingOf(const float* rotation) { return rotation ? angleOfDirection2D(rotation[0], rotation[1]) : 0.0f; }

float angleOf(float dx, float dy) { return angleOfDirection2D(dx, dy); }

} // namespace tarmol2obj
