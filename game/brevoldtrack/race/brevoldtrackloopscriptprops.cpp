// The props the cars knock over: a prop vanishes three and a half seconds
// after its hit, and once no driving car is within 200 units of the place it
// started from it stands there again, counts for the scores again and is
// forgotten by the hit lists.
#include <cstring>

#include "base/scene/history.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysicscomponent.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ngeometryphysicscomponent.h"

namespace {

// Each call walks the race's two parallel lists, the struck objects and the times of their hits,
// where equal indices belong together. An entry faces two independent tests: its age hides the
// prop, and the absence of a driving car near its start pose brings it back and drops it from the
// lists. A prop whose cars leave quickly can therefore return without having vanished. The helpers
// read the untyped script arrays by byte offset and remove by moving the last element, so list
// order is not kept.
constexpr float VANISH_SECONDS = 3.5f;
constexpr float RETURN_DISTANCE = 200.0f;
constexpr uint16_t GROUP_NO_COLLISION = 9;
constexpr uint16_t GROUP_DYNAMIC_PROP = 7;
constexpr uint16_t GROUP_STATIC_PROP = 1;

// Copies the pointer out with memcpy because the array is raw bytes with its own stride: with
// elementSize 8, index 3 starts at byte 24. A missing buffer, an index past the end or an element
// too small for a pointer gives null.
IObject* objectAt(const IScript::tArray& array, uint32_t i)
{
    IObject* object = nullptr;
    if (array.data && i < array.count && array.elementSize >= sizeof(object))
        std::memcpy(&object, static_cast<const uint8_t*>(array.data) + size_t(i) * array.elementSize, sizeof(object));
    return object;
}

// Answers 0 on failure, so a hit without a stored time counts as made at second 0 and is over the
// limit once the clock passes 3.5.
float floatAt(const IScript::tArray& array, uint32_t i)
{
    float value = 0.0f;
    if (array.data && i < array.count && array.elementSize >= sizeof(value))
        std::memcpy(&value, static_cast<const uint8_t*>(array.data) + size_t(i) * array.elementSize, sizeof(value));
    return value;
}

// Moves the last element into the hole.
void removeAt(IScript::tArray& array, uint32_t i)
{
    if (!array.data || i >= array.count) return;
    uint8_t* base = static_cast<uint8_t*>(array.data);
    const uint32_t last = array.count - 1;
    // Removing index 1 of 4 copies element 3 over it and leaves 3 elements. The last element is
    // not copied onto itself, since memcpy must not be given overlapping ranges.
    if (i != last) std::memcpy(base + size_t(i) * array.elementSize, base + size_t(last) * array.elementSize, array.elementSize);
    --array.count;
}

int64_t find(const IScript::tArray& array, IObject* object)
{
    for (uint32_t i = 0; i < array.count; ++i)
        if (objectAt(array, i) == object) return i;
    return -1;
}

using tCar = tBrevoldTrackCarRecordData;

// Whether a car that drives is within the return distance of the point.
bool carNear(cBrevoldTrackLoopScriptStruct* race, const Vector4& point)
{
    for (void* entry : race->carControlScriptNativeStructs) {
        const auto* car = static_cast<const tCar*>(entry);
        if (!car || !car->haveControl) continue;
        const float dx = car->worldPosition[0] - point.x, dy = car->worldPosition[1] - point.y,
                    dz = car->worldPosition[2] - point.z;
        // Squares are compared, so no root is needed. Offsets of 120, 160 and 0 give 40000, which
        // is not below 200 * 200, so a car at exactly 200 units no longer holds the prop back.
        if (dx * dx + dy * dy + dz * dz < RETURN_DISTANCE * RETURN_DISTANCE) return true;
    }
    return false;
}

// Every car's scoring counts the object's items as not touched again.
void untouch(cBrevoldTrackLoopScriptStruct* race, IObject* object)
{
    for (void* entry : race->carControlScriptNativeStructs) {
        const auto* car = static_cast<const tCar*>(entry);
        tBrevoldTrackScoringRecord* scoring =
            car ? cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment) : nullptr;
        if (!scoring || !scoring->itemInstances || !scoring->itemTouched || !scoring->nItemInstances) continue;
        for (int32_t item = 0; item < scoring->nItem; ++item) {
            if (!scoring->itemInstances[item] || !scoring->itemTouched[item]) continue;
            // There is no break after a match: an object listed twice, or under several items, has
            // each of its flags cleared.
            for (int32_t k = 0; k < scoring->nItemInstances[item]; ++k)
                if (scoring->itemInstances[item][k] == object) scoring->itemTouched[item][k] = false;
        }
    }
}

} // namespace

void cBrevoldTrackLoopScript::updateKnockedObjects(cBrevoldTrackLoopScriptStruct* race)
{
    if (!race) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float now = timer ? timer->getTimeSeconds() : 0.0f;
    auto* props = static_cast<tBrevoldTrackDynamicObjectRecord*>(race->dynamicObjectNativeStruct);
    IScript::tArray& hits = race->collidedObjectArray;
    IScript::tArray& times = race->objectCollisionTimeArray;
    // The header has no step because a removal puts the former last entry at i, and that one must
    // be looked at next.
    for (uint32_t i = 0; i < hits.count;) {
        IObject* object = objectAt(hits, i);
        auto* physics = object ? dynamic_cast<IPhysicsComponent*>(object->getComponent(OBJECT_PHYSICS_COMPONENT)) : nullptr;
        auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        if (object && now - floatAt(times, i) > VANISH_SECONDS) {
            if (physics) physics->setCollisionGroup(GROUP_NO_COLLISION);
            if (render) render->setHidden(true);
        }
        IComponent* slot = object ? object->getComponent(OBJECT_HISTORY_COMPONENT) : nullptr;
        auto* history = slot && slot->classId == ClassID::HISTORY_COMPONENT ? static_cast<cHistoryComponent*>(slot) : nullptr;
        cHistoryRecord* start = history ? history->getRecord(0) : nullptr;
        auto* geometry = physics && physics->classId == ClassID::PHYSICS_GEOMETRY_COMPONENT
                             ? dynamic_cast<cNGeometryPysicsComponent*>(physics)
                             : nullptr;
        // A null object, or one without a first history record or a geometry component, stays in
        // the lists and is tried again on the next call. Getting past this test proves that object
        // is not null, which the lines below depend on.
        if (!start || !geometry || carNear(race, start->matrix.getTranslation())) {
            ++i;
            continue;
        }
        untouch(race, object);
        geometry->setCollisionGroup(geometry->isDynamic() ? GROUP_DYNAMIC_PROP : GROUP_STATIC_PROP);
        geometry->setGroupsMask(~0u, ~0u, ~0u, ~0u);
        if (render) render->setHidden(false);
        if (ITransform* transform = object->getTransform()) {
            transform->setRotation(start->matrix.getUpper3x3());
            transform->setPosition(start->matrix.getTranslation());
        }
        if (props) {
            // This record keeps its own three parallel lists, so the object is looked up there
            // instead of reusing i, and the index found serves all three.
            const int64_t at = find(props->collidedObjectArray, object);
            if (at >= 0)
                for (IScript::tArray* array : {&props->collidedObjectArray, &props->objectCollisionTimeArray,
                                               &props->objectPathModifyTimeArray})
                    removeAt(*array, uint32_t(at));
        }
        // Both lists lose the same index, so the entry moved into the hole keeps its own hit time.
        removeAt(hits, i);
        removeAt(times, i);
    }
}
