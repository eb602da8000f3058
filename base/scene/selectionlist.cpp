/*
 * Keeps two parallel arrays, the selected objects and a heap-allocated translation for each, where
 * the same index in both means the same object. Selecting registers pointers with the object's
 * transform, which then writes its placement into them, and getCentre averages those translations
 * without visiting the objects. Deselecting and clearing withdraw the pointers before freeing the
 * translation they refer to.
 */
#include "base/scene/selectionlist.h"

#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

IScriptEnvironment* environmentOf(IObject* object)
{
    // A cast from null or from another type gives null, so a missing script component ends in a
    // null environment.
    auto* script = dynamic_cast<IScriptComponent*>(object->getComponent(OBJECT_SCRIPT_COMPONENT));
    return script ? script->getEnvironment() : nullptr;
}

void tint(IObject* object, float r, float g, float b)
{
    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        render->setColor(r, g, b, 1.0f);
}

} // namespace

cSelectionList::cSelectionList()
{
    classId = ClassID::SELECTION_LIST;
}

cSelectionList::~cSelectionList()
{
    for (uint16_t i = 0; i < positions.count; ++i) delete positions[i];
}

bool cSelectionList::isSelected(IObject* object)
{
    return objects.find(object) >= 0;
}

IObject* cSelectionList::getSelected(uint16_t index)
{
    return index < objects.count ? objects[index] : nullptr;
}

void cSelectionList::select(IObject* object)
{
    const char* method = "cSelectionList::select";
    // A second entry for the same object would count twice in the centre and register its pointers
    // again.
    if (!object || isSelected(object)) return;
    auto* position = new Vector4();
    if (!objects.append(object)) {
        KLOG_ERR(MODULE_BASE, method, "the selection is full");
        delete position;
        return;
    }
    if (!positions.append(position)) {
        // Takes back the object just appended, so both arrays keep equal length and matching
        // indexes.
        objects.eraseKeepingOrder(uint16_t(objects.count - 1));
        delete position;
        return;
    }
    ITransform* transform = object->getTransform();
    if (transform) transform->registerUpdatePointer(position, UPDATE_WORLD_TRANSLATION);
    tint(object, 1.0f, 0.0f, 0.0f);

    IScriptEnvironment* environment = environmentOf(object);
    if (!environment || !transform) return;
    // The transform writes three and nine floats: a smaller parameter would overflow.
    if (environment->hasParameter("initPosition"))
        if (auto* field = environment->fieldAddress<float[3]>("initPosition", method))
            transform->registerUpdatePointer(field, UPDATE_WORLD_POSITION_FLOATS);
    if (environment->hasParameter("initRotation"))
        if (auto* field = environment->fieldAddress<float[9]>("initRotation", method))
            transform->registerUpdatePointer(field, UPDATE_WORLD_ROTATION_FLOATS);
}

void cSelectionList::release(IObject* object, Vector4* position)
{
    tint(object, 1.0f, 1.0f, 1.0f);
    ITransform* transform = object->getTransform();
    // Without a transform select registered nothing, so there is nothing to withdraw.
    if (!transform) return;
    if (IScriptEnvironment* environment = environmentOf(object)) {
        if (environment->hasParameter("initPosition"))
            transform->unRegisterUpdatePointer(environment->getParameter("initPosition"));
        if (environment->hasParameter("initRotation"))
            transform->unRegisterUpdatePointer(environment->getParameter("initRotation"));
    }
    // Callers delete the position right after this, so the transform must have let go of it by
    // then.
    transform->unRegisterUpdatePointer(position);
}

void cSelectionList::deselect(IObject* object)
{
    int64_t i = objects.find(object);
    if (i < 0) return;
    Vector4* position = positions[uint16_t(i)];
    release(object, position);
    delete position;
    // Both erases use the index found above and keep order, so later pairs move down together.
    objects.eraseKeepingOrder(uint16_t(i));
    positions.eraseKeepingOrder(uint16_t(i));
}

void cSelectionList::clearSelection()
{
    for (uint16_t i = 0; i < objects.count; ++i) {
        release(objects[i], positions[i]);
        delete positions[i];
    }
    objects.clear();
    positions.clear();
}

uint16_t cSelectionList::getCentre(Vector4* out)
{
    Vector4 sum;
    for (uint16_t i = 0; i < positions.count; ++i) sum = sum + *positions[i];
    // One translation is its own mean, and an empty selection must not divide by zero. Two objects
    // at x 2 and 6 sum to 8, and times 0.5 that gives 4.
    if (positions.count >= 2) sum = sum * (1.0f / float(positions.count));
    if (out) *out = sum;
    return positions.count;
}

cBase* createSelectionList()
{
    return new cSelectionList();
}
