/*
 * Lets a captured catapult shoot down one tower. A handlePlayerCapture call on a waiting catapult
 * inside the captured area reserves the nearest free tower; step then turns the catapult, fires,
 * and moves the bullet until the tower is made inactive. The state field runs one way, from
 * WAITING over AIMING and BULLET_FLYING to DONE, and init sets it back. What a catapult remembers
 * lies in its environment's record, and exit frees the texture data that init made.
 */
#include "game/tarmol3/tarmol3catapultscript.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "game/common/optionalfield.h"
#include "game/tarmol3/tarmol3monstersprite.h"
#include "game/tarmol3/tarmol3towerscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"

namespace {
using tRecord = cTarmol3CatapultScriptNativeStruct;
using tTower = cTarmol3TowerScriptNativeStruct;
namespace mon = tarmol3monster;

// Radians per unit of dt, as objRot goes straight into cos and sin; 0.349 is about 20 degrees.
constexpr float TURN_SPEED = 0.349f;
constexpr float BULLET_SPEED = 200.0f;

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

tTower* towerOf(IScriptEnvironment* environment)
{
    return optionalField<tTower>(environment, cTarmol3TowerScript::RECORD_NAME);
}

void removeBullet(tRecord* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    // The level may have dropped the bullet already, so the pointer is followed only while the
    // level still holds it.
    if (level && mon::levelHolds(level, stmp->bulletObject)) {
        // The transform was given bulletPos as a place to write to, so that is withdrawn before
        // the instance goes.
        if (ITransform* transform = stmp->bulletObject->getTransform()) transform->unRegisterUpdatePointer(stmp->bulletPos);
        level->destroyInstance(stmp->bulletObject);
    }
    stmp->bulletObject = nullptr;
}

} // namespace

cTarmol3CatapultScriptNativeStructDescription::cTarmol3CatapultScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol3CatapultScriptNativeStruct, field, type)
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(targetEnvironment, "IScriptEnvironment*");
    M(object, "IObject*");
    M(bulletObject, "IObject*");
    M(level, "ILevel*");
    M(uvData, "cUvData*");
    M(objRot, "float");
    M(initPosition, "float[3]");
    M(initRotation, "float[9]");
    M(bulletPos, "float[3]");
    M(bulletRot, "float");
    M(state, "int8");
    M(padding, "int8[3]");
#undef M
    addTailPadding(sizeof(cTarmol3CatapultScriptNativeStruct));
}

void cTarmol3CatapultScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol3CatapultScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, stmp->object != NULL);
    if (IRenderComponent* render = renderOf(stmp->object)) {
        // Existing data is reused, so a second init does not allocate again; exit deletes it.
        if (!stmp->uvData) stmp->uvData = new (std::nothrow) cUvData();
        render->setUvData(stmp->uvData);
    }
    // Back to the picture before the shot; firing moves the offset to 0.5.
    if (stmp->uvData) stmp->uvData->offset[0] = 0.0f;
    stmp->objRot = angleOfDirection2D(stmp->initRotation[0], stmp->initRotation[1]);
    stmp->levelScriptEnvironment = mon::levelScriptEnvironmentOf(stmp->level);
    KASSERT(MODULE_GAME, method, stmp->levelScriptEnvironment != NULL);
    stmp->state = tRecord::WAITING;
    stmp->targetEnvironment = nullptr;
}

// Reserves the nearest tower that is not yet targeted. On false the record is unchanged and the
// catapult keeps waiting, so a later capture can try again.
bool cTarmol3CatapultScript::pickTarget(tRecord* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    if (!level) return false;
    tTower* best = nullptr;
    IScriptEnvironment* bestEnvironment = nullptr;
    float bestDistance = FLT_MAX;
    for (uint32_t i = 0, n = level->getNScriptComponent(cTarmol3TowerScript::SCRIPT_NAME); i < n; ++i) {
        IScriptComponent* component = level->getScriptComponent(cTarmol3TowerScript::SCRIPT_NAME, i);
        IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
        tTower* tower = towerOf(environment);
        if (!tower || tower->isTargeted) continue;
        const float dx = tower->initPosition[0] - stmp->initPosition[0];
        const float dy = tower->initPosition[1] - stmp->initPosition[1];
        const float d = dx * dx + dy * dy;
        // Squared distances order the same without a root: offsets 3 and 4 compare as 25. At equal
        // distance the earlier tower stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = tower;
            bestEnvironment = environment;
        }
    }
    if (!best) return false;
    // Marked at once, so that another catapult taken by the same capture picks a different tower.
    best->isTargeted = 1;
    stmp->targetEnvironment = bestEnvironment;
    stmp->state = tRecord::AIMING;
    return true;
}

int32_t cTarmol3CatapultScript::callFunction(IScriptEnvironment* environment, const char* function, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    // 0 means the call was not handled. The known name returns 1 even if the catapult was outside
    // the area or no longer waiting.
    if (!stmp || !function || std::strcmp(function, "handlePlayerCapture") != 0) return 0;
    if (stmp->state == tRecord::WAITING &&
        mon::insideCapture(mon::captureAreaOf(stmp->levelScriptEnvironment), stmp->initPosition[0],
                           stmp->initPosition[1]))
        pickTarget(stmp);
    return 1;
}

void cTarmol3CatapultScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3CatapultScript::step", stmp != NULL)) return;
    stepCatapult(stmp, mon::frameTime());
}

void cTarmol3CatapultScript::stepCatapult(tRecord* stmp, float dt)
{
    const cTarmol3GameScriptNativeStruct* game = mon::gameOf(stmp->levelScriptEnvironment);
    // Pause and stopped time freeze turning and flight alike; without a game record the step goes
    // on.
    if (game && (game->paused || game->timeStopped)) return;
    tTower* target = towerOf(stmp->targetEnvironment);
    if (stmp->state == tRecord::AIMING) {
        // The tower can be lost before the shot. The catapult is then spent, as no second target
        // is sought.
        if (!target || !target->active) {
            stmp->state = tRecord::DONE;
            return;
        }
        const float dx = target->initPosition[0] - stmp->initPosition[0];
        const float dy = target->initPosition[1] - stmp->initPosition[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        // s is the cosine of the angle between the target direction and objRot, so 0 is a right
        // angle, and turning settles with objRot 90 degrees below the target direction. A target
        // along +x with objRot 0 gives s = 1 and turns objRot down towards -1.571. A target on the
        // same spot gives 0 without dividing.
        const float s = length > 0.0f ? (dx / length) * std::cos(stmp->objRot) + (dy / length) * std::sin(stmp->objRot)
                                      : 0.0f;
        if (std::fabs(s) < 0.01f) {
            if (stmp->uvData) stmp->uvData->offset[0] = 0.5f;
            auto* level = dynamic_cast<cLevel*>(stmp->level);
            stmp->bulletObject = level ? level->duplicateInstance(TARMOL3_BULLET_MODEL, "catapultBullet") : nullptr;
            const Vector4 from(stmp->initPosition[0], stmp->initPosition[1], stmp->initPosition[2] - 0.5f, 0.0f);
            // Placed first: the registration hands over where the bullet stands.
            if (ITransform* transform = stmp->bulletObject ? stmp->bulletObject->getTransform() : nullptr) {
                transform->setPosition(from);
                transform->update();
                transform->registerUpdatePointer(stmp->bulletPos, UPDATE_WORLD_POSITION_FLOATS);
            }
            // Written by hand as well, so the flight starts from here even when there is no bullet
            // object to register.
            stmp->bulletPos[0] = from.x;
            stmp->bulletPos[1] = from.y;
            stmp->bulletPos[2] = from.z;
            stmp->state = tRecord::BULLET_FLYING;
        } else {
            stmp->objRot += (s > 0.0f ? -1.0f : 1.0f) * dt * TURN_SPEED;
            if (stmp->object && stmp->object->getTransform())
                stmp->object->getTransform()->setRotation(Matrix3::rotationZ(stmp->objRot));
        }
        return;
    }
    if (stmp->state != tRecord::BULLET_FLYING) return;
    if (target && target->active) {
        const float dx = target->initPosition[0] - stmp->bulletPos[0];
        const float dy = target->initPosition[1] - stmp->bulletPos[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        // A step that would reach or pass the tower is a hit, which also keeps length 0 away from
        // the division. With dt 0.02 a step is 4: distance 10 becomes 6, then 2, then a hit.
        if (dt * BULLET_SPEED < length) {
            stmp->bulletPos[0] += dx / length * dt * BULLET_SPEED;
            stmp->bulletPos[1] += dy / length * dt * BULLET_SPEED;
            if (stmp->bulletObject && stmp->bulletObject->getTransform())
                stmp->bulletObject->getTransform()->setPosition(
                    Vector4(stmp->bulletPos[0], stmp->bulletPos[1], stmp->bulletPos[2], 0.0f));
            return;
        }
        target->active = 0;
    }
    // Also reached when the tower was lost during the flight; the bullet is then just removed.
    stmp->state = tRecord::DONE;
    removeBullet(stmp);
}

void cTarmol3CatapultScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol3CatapultScript::exit", stmp != NULL)) return;
    removeBullet(stmp);
    // The render component was given this pointer in init, so it is cleared there before the data
    // is deleted.
    if (IRenderComponent* render = renderOf(stmp->object)) render->setUvData(nullptr);
    delete stmp->uvData;
    stmp->uvData = nullptr;
}
