/*
 * Runs a level flag on a record that init links to the rules and player environments. Each step
 * first follows the level's fade-in, then drives two separate clocks: one pops and wobbles the
 * flag through its transform, the other replays its frame animation at random gaps. A capture
 * arrives through callFunction, which tests the flag's position against the captured points and,
 * on a hit, hides the flag and clears active. From then on step stops before both clocks and later
 * captures are refused.
 */
#include "game/tarmol2/objects/tarmol2levelflagscript.h"

#include <cmath>
#include <cstring>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "base/scene/uvanim.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/kernel/helpers.h"
#include "kernel/kerneltimer.h"

namespace {
using tRecord = cTarmol2LevelFlagScriptNativeStruct;

constexpr float FLAG_Z = 78.0f;

template <typename Record>
Record* recordIn(IScriptEnvironment* environment, const char* name)
{
    // Looks a record up by name in another script's environment, and the callers test the result
    // for null before using it.
    return optionalField<Record>(environment, name);
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// The flag's world position, from its render component's matrix.
Vector4 positionOf(IObject* object)
{
    IRenderComponent* render = renderOf(object);
    const float* m = render ? render->getWorldMatrix() : nullptr;
    // Elements 12 to 14 hold the translation. An object without a render component or matrix is
    // reported at the origin.
    return m ? Vector4(m[12], m[13], m[14], 0.0f) : Vector4(0, 0, 0, 0);
}

cUvAnimComponent* uvOf(IObject* object)
{
    return object ? static_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)) : nullptr;
}

} // namespace

// Names the record's fields in the order of their declaration, so the struct and this list have to
// change together.
cTarmol2LevelFlagScriptNativeStructDescription::cTarmol2LevelFlagScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2LevelFlagScriptNativeStruct, field, type)
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(playerControlScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel *");
    M(object, "IObject*");
    M(transformAnimShowTimer, "float");
    M(transformAnimationTimer, "float");
    M(idleTimer, "float");
    M(active, "int8");
    M(padding, "char[3]");
#undef M
    // With 8-byte pointers the fields, padding included, fill the 48 bytes of the struct exactly.
    addTailPadding(sizeof(cTarmol2LevelFlagScriptNativeStruct));
}

// Works in the plane, with heights set to 0. The inside test needs three points; the segment test
// follows the open line and doesn't join the last point to the first. A single point therefore
// never takes the flag, while two points take it within CAPTURE_RADIUS of the line between them.
bool cTarmol2LevelFlagScript::takesPoint(const Vector4* polygon, uint32_t count, const Vector4& point)
{
    if (!polygon) return false;
    const Vector4 flat(point.x, point.y, 0.0f, 0.0f);
    if (count >= 3 && pointInPolygon2D(flat, polygon, count, true)) return true;
    for (uint32_t i = 1; i < count; ++i) {
        const Vector4 a(polygon[i - 1].x, polygon[i - 1].y, 0.0f, 0.0f), b(polygon[i].x, polygon[i].y, 0.0f, 0.0f);
        if (isPointNearSegment2D(flat, a, b, CAPTURE_RADIUS)) return true;
    }
    return false;
}

void cTarmol2LevelFlagScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2LevelFlagScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    IScriptComponent* rules = level ? level->getLevelScript() : nullptr;
    stmp->gameScriptEnvironment = rules ? rules->getEnvironment() : nullptr;
    // The player's environment is reached through the rules record. Without that record step
    // returns early, so the link is not needed then.
    if (auto* game = recordIn<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME))
        stmp->playerControlScriptEnvironment = game->playerControlScriptEnvironment;
    stmp->transformAnimShowTimer = 0.0f;
    // Starting below zero delays the first pop by two seconds of play. Later rounds restart at 0
    // and have no such delay.
    stmp->transformAnimationTimer = -2.0f;
    stmp->idleTimer = 0.0f;
    stmp->active = 1;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    if (!stmp->object) return;
    if (stmp->level) stmp->level->showObject(stmp->object, 1);
    const Vector4 at = positionOf(stmp->object);
    if (ITransform* transform = stmp->object->getTransform()) {
        // Keeps the place given by the level and changes just the height, so flags share one
        // depth.
        transform->setPosition(Vector4(at.x, at.y, FLAG_Z, 0.0f));
        transform->setRotation(Matrix3::identity());
    }
}

void cTarmol2LevelFlagScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2LevelFlagScript::step", stmp != NULL)) return;
    auto* game = recordIn<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME);
    if (!game) return;
    // The fade lasts while the timer has not passed the total, and a total of 0 means there is
    // none. Everything below waits for it, so the flag's clocks do not run during the fade.
    if (game->levelObjectsFadeTotalTime != 0.0f && !(game->levelObjectsFadeTotalTime < game->levelObjectsFadeTimer)) {
        if (game->levelObjectsFadeTotalTime > 0.0f)
            if (IRenderComponent* render = renderOf(stmp->object)) {
                const float a = game->levelObjectsFadeTimer / game->levelObjectsFadeTotalTime;
                // A timer of 0.5 in a fade of 2 seconds gives an alpha of 0.25. NaN is caught
                // first, because a clamp built on comparisons may let it through.
                render->setColor(1.0f, 1.0f, 1.0f, std::isnan(a) ? 0.0f : clampFloat(a, 0.0f, 1.0f));
            }
        return;
    }
    if (cUvAnimComponent* uv = uvOf(stmp->object)) uv->pauseAnimation(game->paused != 0);
    // The frame animation is paused or resumed above this line, since the return would otherwise
    // leave it running in a paused game.
    if (game->paused || !stmp->active) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;

    // Position within the show: below 0 waiting, 0 to 1 the pop, 1 to 2 the wobble, above 2 at
    // rest until the player has stood still long enough.
    float& t = stmp->transformAnimationTimer;
    if (t > 2.0f) {
        auto* player = recordIn<cTarmol2PlayerControlScriptNativeStruct>(stmp->playerControlScriptEnvironment,
                                                                        cTarmol2PlayerControlScript::RECORD_NAME);
        if (player && player->lastMovedDir == cTarmol2PlayerControlScriptNativeStruct::NOT_MOVING) {
            stmp->transformAnimShowTimer += dt;
            // Six seconds of standing still in one stretch start the next show, as a move clears
            // the count below. A show that has begun plays to its end even if the player moves.
            if (stmp->transformAnimShowTimer >= 6.0f) stmp->transformAnimShowTimer = t = 0.0f;
        } else {
            stmp->transformAnimShowTimer = 0.0f;
        }
    } else {
        t += dt;
        if (t >= 0.0f) {
            float s = 1.0f, angle = 0.0f;
            if (t < 1.0f) {
                // u rises to 0.5 and falls back, so the scale goes from 1 to 1.25 at t = 0.5 and
                // returns to 1 at t = 1.
                const float u = t <= 0.5f ? t : 1.0f - t;
                s = u * u + 1.0f;
            } else if (t < 2.0f) {
                // One full sine swing over a second: 0.5 radians at t = 1.25, back through 0 at
                // 1.5 and -0.5 at 1.75.
                angle = 0.5f * std::sin((t - 1.0f) * 2.0f * 3.14159265f);
            }
            // The step that reaches 2 still comes through here with scale 1 and angle 0, which
            // sets the flag upright again before the rest begins.
            const Matrix3 r = Matrix3::rotationZ(angle);
            const Matrix3 scaled(Vector3(r.col[0].x * s, r.col[0].y * s, r.col[0].z),
                                 Vector3(r.col[1].x * s, r.col[1].y * s, r.col[1].z), r.col[2]);
            if (stmp->object && stmp->object->getTransform()) stmp->object->getTransform()->setRotation(scaled);
        }
    }
    stmp->idleTimer -= dt;
    // init sets the timer to 0, so the animation first plays on the first step that gets past the
    // fade and the pause.
    if (stmp->idleTimer <= 0.0f) {
        float duration = 0.0f;
        if (cUvAnimComponent* uv = uvOf(stmp->object)) {
            const uint8_t id = uv->getAnimationId("(default)");
            if (id != 255) {
                uv->playAnimation("(default)", 0, 0);
                duration = uv->getAnimationDuration(id);
            }
        }
        // The gap counts from the animation's end, because its duration is included: 1.5 seconds,
        // plus 8, plus 2.5 for a remainder of 25 make 12. The random part runs from 0 to 3.9
        // seconds.
        stmp->idleTimer = duration + 8.0f + float(krvRand() % 40) * 0.1f;
    }
}

// Returns 1 when the capture takes the flag, -1 when it misses or the flag is already gone, and 0
// for other functions. The -1 differs from the grave script, which answers 1 to a miss.
int32_t cTarmol2LevelFlagScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    auto* game = recordIn<cTarmol2GameScriptNativeStruct>(stmp->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME);
    ICaptureArea* area = game ? game->captureArea : nullptr;
    if (!area || !stmp->active) return -1;
    if (!takesPoint(area->getCapturedPoints(), area->getNCapturedPoint(), positionOf(stmp->object))) return -1;
    if (stmp->level && stmp->object) stmp->level->hideObject(stmp->object, 1);
    // Makes the capture final: step stops moving the flag and the check above refuses it from now
    // on.
    stmp->active = 0;
    return 1;
}
