#include "game/brevoldtrack/race/brevoldtrackdynamicobjectcontrolscript.h"

#include <cmath>
#include <cstring>

#include "base/scene/history.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr const char* CLASS_NAME = "cBrevoldTrackDynamicObjectControlScript";
// The warm tint of a prop close to the car; the alpha stays for props it hit.
constexpr float TINT[3] = {1.0f, 0.6352941f, 0.2196078f};

float clamp01(float value)
{
    if (!(value >= 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The object's position from its history component; false without one.
bool propPosition(IObject* object, float out[3])
{
    auto* history = object ? dynamic_cast<cHistoryComponent*>(object->getComponent(OBJECT_HISTORY_COMPONENT)) : nullptr;
    if (!history) return false;
    const Vector4 t = history->getCurrentWorldMatrix().getTranslation();
    out[0] = t.x;
    out[1] = t.y;
    out[2] = t.z;
    return true;
}

float distanceTo(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

template <typename T>
T entry(const IScript::tArray& array, uint32_t i)
{
    T value{};
    std::memcpy(&value, static_cast<const char*>(array.data) + size_t(i) * array.elementSize,
                sizeof(T) < array.elementSize ? sizeof(T) : array.elementSize);
    return value;
}

// The elements an array really holds: its count, kept to its capacity.
uint32_t heldCount(const IScript::tArray& array)
{
    if (!array.data) return 0;
    return array.count < array.capacity ? array.count : array.capacity;
}

} // namespace

cBrevoldTrackDynamicObjectControlScript::cBrevoldTrackDynamicObjectControlScript() : cGameScript(CLASS_NAME, {}, {}) {}

IScriptEnvironment* cBrevoldTrackDynamicObjectControlScript::createEnvironment()
{
    const char* method = "cBrevoldTrackDynamicObjectControlScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT,
                              cBrevoldTrackDynamicObjectControlScriptNativeStruct::STRUCT_NAME);
    if (auto* s = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment)) {
        std::memset(static_cast<void*>(s), 0, sizeof(*s));
        // Object pointers are wider than the 4-byte elements the record
        // names, so the object arrays hold pointer-sized elements.
        allocRecordArray(&s->collidedObjectArray, ARRAY_CAPACITY * 2);
        s->collidedObjectArray.capacity = ARRAY_CAPACITY;
        s->collidedObjectArray.elementSize = sizeof(void*);
        allocRecordArray(&s->objectCollisionTimeArray, ARRAY_CAPACITY);
        allocRecordArray(&s->objectPathModifyTimeArray, ARRAY_CAPACITY);
        allocRecordArray(&s->dynamicObjects, ARRAY_CAPACITY * 2);
        s->dynamicObjects.capacity = ARRAY_CAPACITY;
        s->dynamicObjects.elementSize = sizeof(void*);
    }
    return environment;
}

void cBrevoldTrackDynamicObjectControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* s = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment)) {
        freeRecordArray(&s->collidedObjectArray);
        freeRecordArray(&s->objectCollisionTimeArray);
        freeRecordArray(&s->objectPathModifyTimeArray);
        freeRecordArray(&s->dynamicObjects);
    }
    cGameScript::destroyEnvironment(environment);
}

void cBrevoldTrackDynamicObjectControlScript::init(IScriptEnvironment* environment)
{
    if (auto* s = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment)) {
        // The path times run parallel to the hits: a hit listed before the
        // first step would otherwise leave them one ahead for the whole race.
        s->collidedObjectArray.count = 0;
        s->objectCollisionTimeArray.count = 0;
        s->objectPathModifyTimeArray.count = 0;
    }
}

void cBrevoldTrackDynamicObjectControlScript::step(IScriptEnvironment* environment)
{
    tBrevoldTrackDynamicObjectRecord* s = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment);
    if (!s) return;
    const float ratio = s->carVelocity / s->maxSpeed;
    const float lift = clamp01(ratio);
    const float push = clamp01(4.0f * ratio);
    const float* rows = s->carRotation;

    const uint32_t nHit = heldCount(s->collidedObjectArray);
    const uint32_t nTime = heldCount(s->objectPathModifyTimeArray);
    auto* times = static_cast<float*>(s->objectPathModifyTimeArray.data);
    for (uint32_t j = 0; j < nHit && j < nTime; ++j) {
        float& t = times[j];
        auto* prop = entry<IObject*>(s->collidedObjectArray, j);
        float position[3];
        // A hundred steps of 0.01 add up to a hair under 1 in floats: half a
        // step of slack keeps the push to exactly one hundred steps.
        if (!(t < 1.0f - STEP * 0.5f) || !propPosition(prop, position)) continue;
        auto* physics = dynamic_cast<IPhysicsComponent*>(prop->getComponent(OBJECT_PHYSICS_COMPONENT));
        if (physics) {
            if (distanceTo(position, s->carPosition) < PUSH_DISTANCE) {
                const float m = physics->getMass();
                const float U[3] = {0.0f, m * s->dynamicObjectUpwardForce * lift, 0.0f};
                const float B[3] = {m * s->dynamicObjectBackwardForce, 0.0f, 0.0f};
                float local[3];
                for (int c = 0; c < 3; ++c) local[c] = ((push * B[c] - U[c]) * t + U[c]) / 4.0f;
                Vector3 world(local[0] * rows[0] + local[1] * rows[3] + local[2] * rows[6],
                              local[0] * rows[1] + local[1] * rows[4] + local[2] * rows[7],
                              local[0] * rows[2] + local[1] * rows[5] + local[2] * rows[8]);
                physics->addForce(world, Vector3(0.0f, -2.0f, 0.0f));
            } else {
                physics->addTorque(Vector3(3.0f, 0.0f, 0.0f));
            }
        }
        t += STEP;
    }

    const uint32_t nProp = heldCount(s->dynamicObjects);
    for (uint32_t i = 0; i < nProp; ++i) {
        // The physics service lists each dynamic actor by its component, the
        // cars' chassis among them; only the level's loose props are tinted
        // (the player's own car would take the full tint).
        auto* component = entry<IPhysicsComponent*>(s->dynamicObjects, i);
        if (component && component->classId == ClassID::PHYSICS_CAR_COMPONENT) continue;
        IObject* prop = component ? component->getObject() : nullptr;
        float position[3];
        if (!propPosition(prop, position)) continue;
        auto* render = dynamic_cast<IRenderComponent*>(prop->getComponent(OBJECT_RENDER_COMPONENT));
        if (!render) continue;
        const float d = distanceTo(s->carPosition, position);
        if (!(d < TINT_DISTANCE)) {
            render->setColor(1.0f, 1.0f, 1.0f, 1.0f);
            continue;
        }
        bool hit = false;
        for (uint32_t j = 0; j < nHit && !hit; ++j) hit = entry<IObject*>(s->collidedObjectArray, j) == prop;
        const float a = clamp01(d / TINT_DISTANCE);
        const float k = 1.0f - a;
        render->setColor(1.0f - k * TINT[0], 1.0f - k * TINT[1], 1.0f - k * TINT[2], 1.0f - k * (hit ? 1.0f : 0.0f));
    }
}
