// The object edits of cAction: inserting, deleting and duplicating level
// instances, with their undo and redo.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/action.h"
#include "base/scene/selectionlist.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

namespace {

char* copyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

Matrix4 placedAt(const Vector3& position)
{
    Matrix4 m = Matrix4::identity();
    m.col[3] = Vector4(position.x, position.y, position.z, 1.0f);
    return m;
}

} // namespace

void cAction::copyRecord(const tInstance& from, tInstance* to)
{
    to->instanceId = from.instanceId;
    to->instanceName = copyText(from.instanceName);
    to->fileName = copyText(from.fileName);
    to->transform = from.transform;
}

IObject* cAction::insertObjectHelper(tInstance* record, bool snap2D)
{
    static const char* method = "cAction::insertObjectHelper";
    if (!level || !record->fileName) return nullptr;
    const uint32_t objectId = level->loadObject(record->fileName);
    if (objectId == ILevel::NO_OBJECT) {
        KLOG_ERR(MODULE_BASE, method, "Cannot load the model %s", record->fileName);
        return nullptr;
    }
    IObject* object = nullptr;
    if (record->instanceId != NO_INSTANCE) {
        object = level->createObjectInstanceWithId(objectId, record->instanceName, record->instanceId);
        KASSERT(MODULE_BASE, method, object != NULL);
    } else {
        object = level->createObjectInstance(objectId, nullptr, false, nullptr);
        if (object) {
            record->instanceId = uint32_t(object->getUserValue());
            std::free(record->instanceName);
            record->instanceName = getInstanceName(object->getObjectName());
        }
    }
    if (!object) return nullptr;
    if (snap2D) {
        record->transform.col[3].x = std::round(record->transform.col[3].x);
        record->transform.col[3].y = std::round(record->transform.col[3].y);
    }
    if (ITransform* transform = object->getTransform()) {
        transform->setRotation(record->transform.getUpper3x3());
        transform->setPosition(record->transform.col[3]);
    }
    return object;
}

void cAction::removeRecorded(const tInstance* records, uint16_t count)
{
    for (uint16_t i = count; i-- > 0;) {
        IObject* object = findInstance(records[i].instanceId);
        if (!object) continue;
        if (selectionList) selectionList->deselect(object);
        level->releaseInstance(object);
    }
}

void cAction::insertObjects(cSelectionList* selection, ILevel* editedLevel, const char* const* modelFiles,
                            uint16_t count, const Vector3& position, bool snap2D)
{
    if (!beginEdit(KIND_INSERT, selection, editedLevel)) return;
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID);
    if (!modelFiles || count == 0) return;
    newInstances = new tInstance[count]();
    nNewInstances = count;
    for (uint16_t i = 0; i < count; ++i) {
        newInstances[i].instanceId = NO_INSTANCE;
        newInstances[i].fileName = copyText(modelFiles[i]);
        newInstances[i].transform = placedAt(position);
        insertObjectHelper(&newInstances[i], snap2D);
    }
    selection->clearSelection();
    selectRecords(newInstances, nNewInstances);
}

void cAction::deleteInstances(cSelectionList* selection, ILevel* editedLevel)
{
    if (!beginEdit(KIND_DELETE, selection, editedLevel)) return;
    saveInstanceData(&originalInstances, &nOriginalInstances,
                     SAVE_ID | SAVE_NAME | SAVE_FILE | SAVE_MATRIX | SAVE_DESCENDING);
    if (nOriginalInstances) {
        newInstances = new tInstance[nOriginalInstances]();
        nNewInstances = nOriginalInstances;
        for (uint16_t i = 0; i < nOriginalInstances; ++i) copyRecord(originalInstances[i], &newInstances[i]);
    }
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        IObject* object = findInstance(originalInstances[i].instanceId);
        if (!object) continue;
        selection->deselect(object);
        level->releaseInstance(object);
    }
}

void cAction::duplicateInstances(cSelectionList* selection, ILevel* editedLevel, const Vector3& target)
{
    if (!beginEdit(KIND_DUPLICATE, selection, editedLevel)) return;
    Vector4 centre(0.0f, 0.0f, 0.0f, 0.0f);
    selection->getCentre(&centre);
    pivot = Vector3(centre.x, centre.y, centre.z);
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_FILE | SAVE_MATRIX);
    if (nOriginalInstances == 0) return;
    newInstances = new tInstance[nOriginalInstances]();
    nNewInstances = nOriginalInstances;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const tInstance& source = originalInstances[i];
        tInstance& copy = newInstances[i];
        copy.instanceId = NO_INSTANCE;
        copy.fileName = copyText(source.fileName);
        copy.transform = source.transform;
        copy.transform.col[3] = Vector4(target.x + (source.transform.col[3].x - pivot.x),
                                        target.y + (source.transform.col[3].y - pivot.y), source.transform.col[3].z,
                                        1.0f);
        insertObjectHelper(&copy, false);
    }
    selection->clearSelection();
    selectRecords(newInstances, nNewInstances);
}

// Undo and redo of the object edits; called from cAction::undo and cAction::redo.
bool cAction::undoObjectEdit()
{
    static const char* method = "cAction::undo";
    switch (kind) {
    case KIND_INSERT:
        if (selectionList) selectionList->clearSelection();
        removeRecorded(newInstances, nNewInstances);
        selectRecords(originalInstances, nOriginalInstances);
        return true;
    case KIND_DELETE:
        for (uint16_t i = nOriginalInstances; i-- > 0;) {
            if (findInstance(originalInstances[i].instanceId)) continue;
            if (IObject* object = insertObjectHelper(&originalInstances[i], false))
                if (selectionList) selectionList->select(object);
        }
        return true;
    case KIND_DUPLICATE:
        KASSERT(MODULE_BASE, method, nOriginalInstances == nNewInstances);
        if (selectionList) selectionList->clearSelection();
        removeRecorded(newInstances, nNewInstances);
        selectRecords(originalInstances, nOriginalInstances);
        return true;
    default: return false;
    }
}

bool cAction::redoObjectEdit()
{
    switch (kind) {
    case KIND_INSERT:
    case KIND_DUPLICATE:
        if (selectionList) selectionList->clearSelection();
        for (uint16_t i = 0; i < nNewInstances; ++i)
            if (!findInstance(newInstances[i].instanceId)) insertObjectHelper(&newInstances[i], false);
        selectRecords(newInstances, nNewInstances);
        return true;
    case KIND_DELETE:
        if (selectionList) selectionList->clearSelection();
        removeRecorded(originalInstances, nOriginalInstances);
        return true;
    default: return false;
    }
}
