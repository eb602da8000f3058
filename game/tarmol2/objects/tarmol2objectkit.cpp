/*
 * Gives level object scripts shared access to the rules and player records, to scene operations
 * and to distance tests. Most lookups walk one path: the level interface is cast to cLevel, which
 * yields the script component, its environment and then a named field or record. The hops written
 * here hand back null when a link is absent, so a missing level and a missing script look alike to
 * the caller. No state is kept between calls; every lookup starts afresh.
 */
#include "game/tarmol2/objects/tarmol2objectkit.h"

#include <cmath>
#include <cstdio>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "script/scriptsystem.h"
#include "sound/isoundinstance.h"

cLevel* tarmol2CastleLevel(ILevel* level)
{
    return dynamic_cast<cLevel*>(level);
}

IScriptEnvironment* tarmol2RulesEnvironmentOf(ILevel* level)
{
    cLevel* castle = tarmol2CastleLevel(level);
    IScriptComponent* rules = castle ? castle->getLevelScript() : nullptr;
    return rules ? rules->getEnvironment() : nullptr;
}

cTarmol2GameScriptNativeStruct* tarmol2Rules(IScriptEnvironment* rulesEnvironment)
{
    return optionalField<cTarmol2GameScriptNativeStruct>(rulesEnvironment, cTarmol2GameScript::RECORD_NAME);
}

cTarmol2PlayerControlScriptNativeStruct* tarmol2Player(IScriptEnvironment* playerEnvironment)
{
    return optionalField<cTarmol2PlayerControlScriptNativeStruct>(playerEnvironment,
                                                                  cTarmol2PlayerControlScript::RECORD_NAME);
}

// optionalField yields the address of the slot that holds the environment pointer, hence the extra
// dereference. The slot may exist and still hold null, which is passed on as it is.
IScriptEnvironment* tarmol2PlayerEnvironmentOf(IScriptEnvironment* rulesEnvironment)
{
    auto* field = optionalField<IScriptEnvironment*>(rulesEnvironment, "playerControlScriptEnvironment");
    return field ? *field : nullptr;
}

uint8_t tarmol2DifficultyOf(IScriptEnvironment* rulesEnvironment)
{
    auto* field = optionalField<ITarmol2Profile*>(rulesEnvironment, "profile");
    ITarmol2Profile* profile = field ? *field : nullptr;
    const uint8_t difficulty = profile ? profile->getDifficulty() : 0;
    // The result stays in 0 to 3, so a profile that answers 7 counts as 3.
    return difficulty > 3 ? 3 : difficulty;
}


int32_t tarmol2Random()
{
    return krvRand();
}

ISound* tarmol2Sound()
{
    return kernelService<ISound>(ClassID::SOUND);
}

bool tarmol2FadingIn(const cTarmol2GameScriptNativeStruct* rules, IObject* const* objects, uint32_t nObject)
{
    if (!rules) return false;
    const float total = rules->levelObjectsFadeTotalTime, timer = rules->levelObjectsFadeTimer;
    // Equality still counts as fading: with a total of 2, a timer of 2 sets alpha 1 and returns
    // true once more, and only a larger timer lets the normal step run. A total of zero means no
    // fade at all.
    if (total == 0.0f || total < timer) return false;
    if (total > 0.0f) {
        const float a = timer / total;
        // A NaN timer gets past the comparisons above, since they are all false for NaN, and is
        // drawn as fully transparent. Otherwise a timer of 0.5 with a total of 2 gives alpha 0.25.
        const float alpha = std::isnan(a) ? 0.0f : clampFloat(a, 0.0f, 1.0f);
        for (uint32_t i = 0; objects && i < nObject; ++i) tarmol2SetColour(objects[i], 1.0f, 1.0f, 1.0f, alpha);
    }
    return true;
}

int32_t tarmol2CallRules(ILevel* level, const char* function, const char* text)
{
    cLevel* castle = tarmol2CastleLevel(level);
    IScriptComponent* rules = castle ? castle->getLevelScript() : nullptr;
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    // 0 also stands for a missing rules script or script system, so a caller cannot tell that from
    // a function that answered 0.
    return rules && scripts ? scripts->callFunction(rules, function, text) : 0;
}

int32_t tarmol2CallRulesAt(ILevel* level, const char* function, float x, float y)
{
    char text[96];
    // The position 12.5, -3 becomes "12.500000, -3.000000". snprintf cuts a text that is too long
    // instead of writing past the buffer.
    std::snprintf(text, sizeof(text), "%f, %f", double(x), double(y));
    return tarmol2CallRules(level, function, text);
}

int32_t tarmol2CallRulesWithObject(ILevel* level, const char* function, const void* object)
{
    char text[32];
    formatTarmol2ObjectId(text, sizeof(text), object);
    return tarmol2CallRules(level, function, text);
}

void tarmol2Show(ILevel* level, IObject* object, bool shown)
{
    if (!level || !object) return;
    if (shown)
        level->showObject(object, 1);
    else
        level->hideObject(object, 1);
}

void tarmol2Place(IObject* object, float x, float y, float z)
{
    if (object && object->getTransform()) object->getTransform()->setPosition(Vector4(x, y, z, 0.0f));
}

void tarmol2Turn(IObject* object, float angle, float sx, float sy)
{
    if (!object || !object->getTransform()) return;
    const Matrix3 r = Matrix3::rotationZ(angle);
    // The scale multiplies the columns, so sx stretches along the object's own turned x axis and
    // not along the world's. The whole matrix is replaced, so a call that leaves out sx and sy
    // sets an earlier scale back to 1.
    const Matrix3 scaled(Vector3(r.col[0].x * sx, r.col[0].y * sx, r.col[0].z * sx),
                         Vector3(r.col[1].x * sy, r.col[1].y * sy, r.col[1].z * sy), r.col[2]);
    object->getTransform()->setRotation(scaled);
}

namespace {
// The cast gives null for a null object, an absent component and a component of another type, so
// the setters below need one test only.
IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}
} // namespace

void tarmol2SetColour(IObject* object, float r, float g, float b, float a)
{
    if (IRenderComponent* render = renderOf(object)) render->setColor(r, g, b, a);
}

void tarmol2SetAlpha(IObject* object, float alpha)
{
    if (IRenderComponent* render = renderOf(object)) render->setAlpha(alpha);
}

cUvAnimComponent* tarmol2UvOf(IObject* object)
{
    return object ? dynamic_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)) : nullptr;
}

void tarmol2PlayDefault(IObject* object, bool loop, bool randomStart)
{
    if (cUvAnimComponent* uv = tarmol2UvOf(object)) uv->playAnimation("(default)", loop ? 1 : 0, randomStart ? 1 : 0);
}

void tarmol2ShowFrame(IObject* object, uint16_t frame)
{
    cUvAnimComponent* uv = tarmol2UvOf(object);
    // A frame past the end is ignored and the current one stays; with 4 frames, 0 to 3 are
    // accepted.
    if (uv && frame < uv->getNumFrames()) uv->setActiveFrame(frame);
}

IObject* tarmol2Duplicate(ILevel* level, const char* file, const char* name)
{
    cLevel* castle = tarmol2CastleLevel(level);
    return castle && file ? castle->duplicateInstance(file, name) : nullptr;
}

// Compares addresses only and does not read the object, so it can be asked about a pointer whose
// instance may already be gone. A null object answers false.
bool tarmol2HeldByLevel(ILevel* level, const IObject* object)
{
    cLevel* castle = tarmol2CastleLevel(level);
    for (uint32_t i = 0, n = castle && object ? castle->getNInstance() : 0; i < n; ++i)
        if (castle->getInstance(i) == object) return true;
    return false;
}

void tarmol2Destroy(ILevel* level, IObject*& object)
{
    // A true answer implies that the cast to cLevel works, so its result is used unchecked. The
    // pointer is cleared in either case, which makes a second call harmless.
    if (tarmol2HeldByLevel(level, object)) tarmol2CastleLevel(level)->destroyInstance(object);
    object = nullptr;
}

Vector4 tarmol2WorldPosition(IObject* object)
{
    IRenderComponent* render = renderOf(object);
    const float* m = render ? render->getWorldMatrix() : nullptr;
    // Elements 12 to 14 hold the translation of the 4x4 matrix. Without a matrix the answer is the
    // origin, which looks the same as an object that stands there.
    return m ? Vector4(m[12], m[13], m[14], 0.0f) : Vector4(0, 0, 0, 0);
}

// The record comes back untyped, so the caller must cast it to the struct that belongs to
// recordName.
void* tarmol2RecordOfObject(IObject* object, const char* recordName)
{
    auto* component = object ? dynamic_cast<IScriptComponent*>(object->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    return environment && recordName && environment->hasParameter(recordName) ? environment->getParameter(recordName)
                                                                              : nullptr;
}

void tarmol2Play(ISoundInstance* sound)
{
    if (sound) sound->play();
}

void tarmol2Release(ISoundInstance*& sound)
{
    if (sound)
        if (ISound* sounds = tarmol2Sound()) sounds->releaseSoundInstance(sound);
    // Cleared even when there is no sound system to release the instance to.
    sound = nullptr;
}

float tarmol2HeadingOf(float dx, float dy)
{
    const float length = std::sqrt(dx * dx + dy * dy);
    // Rounding can push the quotient just past 1, where acos would give NaN, hence the clamp. A
    // zero vector takes cosine 1 and so heading 0.
    const float c = length > 0.0f ? clampFloat(dx / length, -1.0f, 1.0f) : 1.0f;
    const float angle = std::acos(c);
    // acos covers only the upper half turn, so the sign of dy picks the other half: (0, -2) has
    // cosine 0 and angle pi/2, which becomes 3 pi/2.
    return dy < 0.0f ? 2.0f * 3.14159265f - angle : angle;
}

Vector4 tarmol2NormalisedApprox(float dx, float dy)
{
    const float squared = dx * dx + dy * dy;
    // Written as a negation so that NaN is caught together with zero.
    if (!(squared > 0.0f)) return Vector4(0, 0, 0, 0);
    const float k = rsqrtApprox(squared);
    return Vector4(dx * k, dy * k, 0.0f, 0.0f);
}

bool tarmol2NearChain(const Vector4* points, uint32_t nPoint, const Vector4& point, float radius)
{
    const Vector4 flat(point.x, point.y, 0.0f, 0.0f);
    // The points form an open chain of n - 1 segments, so fewer than two give false. Heights are
    // dropped first and do not add to the distance.
    for (uint32_t i = 1; points && i < nPoint; ++i) {
        const Vector4 a(points[i - 1].x, points[i - 1].y, 0.0f, 0.0f), b(points[i].x, points[i].y, 0.0f, 0.0f);
        if (isPointNearSegment2D(flat, a, b, radius)) return true;
    }
    return false;
}

bool tarmol2NearLevelEdge(ICaptureArea* area, const Vector4& point, float radius)
{
    return area && tarmol2NearChain(area->getLevelEdgePoints(), area->getNLevelEdgePoint(), point, radius);
}

bool tarmol2CaptureTakes(ICaptureArea* area, float x, float y, float radius)
{
    if (!area) return false;
    const Vector4* polygon = area->getCapturedPoints();
    const uint32_t n = area->getNCapturedPoint();
    if (!polygon || n == 0) return false;
    const Vector4 p(x, y, 0.0f, 0.0f);
    // Points deep inside lie far from every side and are found only by this test. With two points
    // there is no area, and the distance test below decides alone.
    if (n >= 3 && pointInPolygon2D(p, polygon, n, true)) return true;
    return tarmol2NearChain(polygon, n, p, radius);
}
