/*
 * Carries out edits on the selected objects of a level and keeps what undo and redo need. An edit
 * notes its kind and saves records of object ids with old matrices or names. Move, rotate and
 * scale can be called repeatedly on one action: the first call records, and later calls work out
 * the result afresh from those records, so errors don't add up. Objects are looked up by id when
 * needed, and one that isn't found is passed over. Undo and redo switch on the kind; redo of a
 * rotate, scale or flip uses placements that undo recorded.
 */
#include "base/action.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/scene/selectionlist.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
// An object whose name contains this text is treated as a box standing for a graph node.
constexpr const char* GRAPH_NODE_MARK = ".graph.";

// The copy comes from malloc, because freeRecords releases names with free. Null text gives null.
char* copyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Records keep this id rather than the pointer, and findInstance turns it back into an object
// through the level.
uint32_t idOf(IObject* object)
{
    return uint32_t(object->getUserValue());
}

// An object without a transform yields the identity matrix.
Matrix4 worldMatrixOf(IObject* object)
{
    Matrix4 world = Matrix4::identity();
    ITransform* transform = object->getTransform();
    if (!transform) return world;
    // The transform answers no queries: it writes the matrix when its target is registered.
    transform->registerUpdatePointer(&world, UPDATE_WORLD_MATRIX);
    // The registered target is a local variable, so it must be unregistered before the function
    // returns.
    transform->unRegisterUpdatePointer(&world);
    return world;
}

Vector3 xyz(const Vector4& v)
{
    return Vector3(v.x, v.y, v.z);
}

Vector4 axis(const Vector3& v)
{
    return Vector4(v.x, v.y, v.z, 0.0f);
}

// A position carries w = 1 and a direction from axis() carries w = 0, as the columns of an affine
// matrix need.
Vector4 point(const Vector3& v)
{
    return Vector4(v.x, v.y, v.z, 1.0f);
}

// The matrix turned about the z axis by `angle` around the point p.
Matrix4 turnedAboutZ(const Matrix4& m, float angle, const Vector3& p)
{
    // The three axes are only turned, while the position is turned as an offset from p. For a half
    // turn about p = (1, 0, 0), a position of (3, 0, 0) has offset (2, 0, 0), which becomes (-2,
    // 0, 0), so it lands on (-1, 0, 0).
    const Matrix3 rz = Matrix3::rotationZ(angle);
    Matrix4 out;
    for (int i = 0; i < 3; ++i) out.col[i] = axis(rz * xyz(m.col[i]));
    out.col[3] = point(p + rz * (xyz(m.col[3]) - p));
    return out;
}

// A matrix column holds an object axis with its scale, so its length is the scale along that axis.
float axisLength(const Vector4& v)
{
    return length(xyz(v));
}

} // namespace

cAction::cAction()
{
    classId = ClassID::ACTION;
}

// Only the records belong to the action. The selection, the level and the frozen id list are
// borrowed and must outlive any undo or redo.
cAction::~cAction()
{
    freeRecords(&originalInstances, &nOriginalInstances);
    freeRecords(&newInstances, &nNewInstances);
}

// Releases a record array with everything its records point to, then resets pointer and count so
// that the same pair can be freed or filled again. An empty pair is fine: the loop doesn't run and
// delete[] accepts null.
void cAction::freeRecords(tInstance** records, uint16_t* count)
{
    // The strings and the graph data go back through free and the array through delete[], so
    // whoever fills a record must allocate its parts with malloc.
    for (uint16_t i = 0; i < *count; ++i) {
        tInstance& r = (*records)[i];
        std::free(r.instanceName);
        std::free(r.fileName);
        if (r.graphData) {
            std::free(r.graphData->graphName);
            std::free(r.graphData->linkedToIds);
            std::free(r.graphData->linkedFromIds);
            std::free(r.graphData);
        }
    }
    delete[] *records;
    *records = nullptr;
    *count = 0;
}

// Gives the heading of an x axis in the xy plane, from 0 up to a full turn in radians. The axis
// may be scaled, since it is divided by its length first.
float cAction::getAngle(const Vector4& xAxis)
{
    const float len = axisLength(xAxis);
    float x = xAxis.x / len;
    const float y = xAxis.y / len;
    // A zero-length axis makes 0/0 here; treating x as -1 gives it the angle pi instead of NaN.
    if (std::isnan(x)) x = -1.0f;
    // Rounding can push x slightly past 1 or -1, where acos would return NaN.
    x = std::clamp(x, -1.0f, 1.0f);
    const float angle = std::acos(x);
    // acos only covers the upper half circle, so a negative y takes the other side. For the axis
    // (0, -2, 0), x is 0 and y is -1, acos gives pi/2, and the result is 3/2 pi.
    return y < 0.0f ? TWO_PI - angle : angle;
}

// Returns the part of an object name before the first bracket: "crate(box.dat)" gives "crate", and
// a name without a bracket is copied whole. The result is malloc memory that the caller frees.
char* cAction::getInstanceName(const char* objectName)
{
    if (!objectName) return nullptr;
    const char* open = std::strchr(objectName, '(');
    const size_t n = open ? size_t(open - objectName) : std::strlen(objectName);
    char* name = static_cast<char*>(std::malloc(n + 1));
    if (!name) return nullptr;
    std::memcpy(name, objectName, n);
    name[n] = '\0';
    return name;
}

// Returns the part between the first opening bracket and the last closing one, so "crate(box.dat)"
// gives "box.dat" and inner brackets survive. Without an opening bracket the result is null;
// without a closing one it runs to the end of the name.
char* cAction::getFileName(const char* objectName)
{
    if (!objectName) return nullptr;
    const char* open = std::strchr(objectName, '(');
    if (!open) return nullptr;
    const char* close = std::strrchr(open, ')');
    const size_t n = close ? size_t(close - open - 1) : std::strlen(open + 1);
    char* file = static_cast<char*>(std::malloc(n + 1));
    if (!file) return nullptr;
    std::memcpy(file, open + 1, n);
    file[n] = '\0';
    return file;
}

// Replaces a record array with one record per selected object, filling just the fields that flags
// asks for. With no selection list or nothing selected, the pair stays empty and the result is 0.
uint16_t cAction::saveInstanceData(tInstance** records, uint16_t* count, uint32_t flags)
{
    freeRecords(records, count);
    if (!selectionList) return 0;
    std::vector<IObject*> objects;
    for (uint16_t i = 0; i < selectionList->getCount(); ++i)
        if (IObject* o = selectionList->getSelected(i)) objects.push_back(o);
    // Sorts by name from last to first; a missing name counts as empty and so goes to the end. The
    // stable sort keeps objects of equal name in selection order.
    if (flags & SAVE_DESCENDING) {
        auto nameOf = [](IObject* o) { return o->getObjectName() ? o->getObjectName() : ""; };
        std::stable_sort(objects.begin(), objects.end(),
                         [&](IObject* a, IObject* b) { return std::strcmp(nameOf(a), nameOf(b)) > 0; });
    }
    if (objects.empty()) return 0;
    *records = new tInstance[objects.size()]();
    *count = uint16_t(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        tInstance& r = (*records)[i];
        // Without SAVE_ID the record holds NO_INSTANCE, which findInstance answers with null.
        r.instanceId = (flags & SAVE_ID) ? idOf(objects[i]) : NO_INSTANCE;
        if (flags & SAVE_NAME) r.instanceName = getInstanceName(objects[i]->getObjectName());
        if (flags & SAVE_FILE) r.fileName = getFileName(objects[i]->getObjectName());
        if (flags & SAVE_MATRIX) r.transform = worldMatrixOf(objects[i]);
    }
    return *count;
}

// Records the present matrices of the objects listed in from. The target is freed first, so from
// must not be the same array.
void cAction::recordCurrent(const tInstance* from, uint16_t count, tInstance** records, uint16_t* nRecords)
{
    freeRecords(records, nRecords);
    if (count == 0) return;
    *records = new tInstance[count]();
    *nRecords = count;
    for (uint16_t i = 0; i < count; ++i) {
        tInstance& r = (*records)[i];
        r.instanceId = from[i].instanceId;
        IObject* object = findInstance(r.instanceId);
        // An object that can't be found keeps the matrix from the source record, so the two arrays
        // stay the same length and order.
        r.transform = object ? worldMatrixOf(object) : from[i].transform;
    }
}

// Stores what undo and redo will later read. The result is false for a null selection, and callers
// then stop before touching it.
bool cAction::beginEdit(uint32_t newKind, cSelectionList* selection, ILevel* editedLevel)
{
    kind = newKind;
    selectionList = selection;
    level = editedLevel;
    return KCHECK(MODULE_BASE, "cAction::beginEdit", selection != NULL);
}

// True only for a selection of exactly one object whose name carries the graph mark. Several
// selected boxes don't count.
bool cAction::isSingleGraphNode(cSelectionList* selection)
{
    if (!selection || selection->getCount() != 1) return false;
    IObject* object = selection->getSelected(0);
    const char* name = object ? object->getObjectName() : nullptr;
    return name && std::strstr(name, GRAPH_NODE_MARK);
}

IObject* cAction::findInstance(uint32_t instanceId)
{
    return level && instanceId != NO_INSTANCE ? level->getInstanceById(instanceId) : nullptr;
}

void cAction::selectRecords(const tInstance* records, uint16_t count)
{
    if (!selectionList) return;
    for (uint16_t i = 0; i < count; ++i)
        if (IObject* object = findInstance(records[i].instanceId)) selectionList->select(object);
}

// Writes the upper 3x3 part, which includes the scale held in the axis lengths, and the position
// from the fourth column.
void cAction::setPlacement(uint32_t instanceId, const Matrix4& matrix)
{
    IObject* object = findInstance(instanceId);
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    transform->setRotation(matrix.getUpper3x3());
    transform->setPosition(matrix.col[3]);
}

// For edits that leave the object where it stands: its position isn't written.
void cAction::setRotationOnly(uint32_t instanceId, const Matrix3& rotation)
{
    IObject* object = findInstance(instanceId);
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (transform) transform->setRotation(rotation);
}

// ---- transform edits ---------------------------------------------------------

void cAction::move(cSelectionList* selection, ILevel* editedLevel, const Vector3& position, uint32_t axisMode)
{
    // The first call of a drag fixes the starting point and the original matrices; later calls
    // skip this and only change currentPosition.
    if (kind == KIND_NONE) {
        if (!beginEdit(KIND_MOVE, selection, editedLevel)) return;
        saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_MATRIX);
        startPosition = position;
        Vector4 centre;
        selection->getCentre(&centre);
        pivot = xyz(centre);
    }
    currentPosition = position;
    const Vector3 d = currentPosition - startPosition;
    Vector3 masked;
    // Modes 0 to 2 let a single axis through, and a mode without a case of its own lets all three
    // through.
    switch (axisMode) {
    case 0: masked.x = d.x; break;
    case 1: masked.y = d.y; break;
    case 2: masked.z = d.z; break;
    case MOVE_DOMINANT_AXIS: {
        // On a tie the later axis wins: (3, 3, 1) moves along y, and (2, 2, 2) along z.
        const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        if (ax > ay && ax > az)
            masked.x = d.x;
        else if (ay > az)
            masked.y = d.y;
        else
            masked.z = d.z;
        break;
    }
    default: masked = d; break;
    }
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        IObject* object = findInstance(originalInstances[i].instanceId);
        if (!object || !object->getTransform()) continue;
        // The offset is added to the recorded position, not the present one, so repeated calls
        // don't pile up.
        object->getTransform()->setPosition(point(xyz(originalInstances[i].transform.col[3]) + masked));
    }
}

bool cAction::rotate(cSelectionList* selection, ILevel* editedLevel, float angle, uint32_t flags, float increment)
{
    if (kind == KIND_NONE) {
        if (!beginEdit(KIND_ROTATE, selection, editedLevel)) return false;
        // Graph-node boxes stand for nodes, which have no orientation.
        if (isSingleGraphNode(selection)) return false;
        saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_MATRIX);
        Vector4 centre;
        selection->getCentre(&centre);
        pivot = xyz(centre);
        startAngle = angle;
        // In a relative drag the first angle is just the baseline, so nothing turns yet. An
        // absolute angle is complete in itself and is applied at once.
        if (!(flags & ROTATE_ABSOLUTE)) return true;
    }
    // Turns each object about its own position by what is lacking to the wanted heading: at 30
    // degrees with 90 wanted, it turns by 60. The position can't change, so only the rotation is
    // written.
    if (flags & ROTATE_ABSOLUTE) {
        for (uint16_t i = 0; i < nOriginalInstances; ++i) {
            const Matrix4& m = originalInstances[i].transform;
            const Matrix4 turned = turnedAboutZ(m, angle - getAngle(m.col[0]), xyz(m.col[3]));
            setRotationOnly(originalInstances[i].instanceId, turned.getUpper3x3());
        }
        return true;
    }
    float m = angle - startAngle;
    const bool ownPivot = (flags & ROTATE_OWN_PIVOT) != 0;
    // The increment is a divisor and the first record is read below, so both must be checked here.
    if ((flags & ROTATE_SNAP) && increment > 0.0f && nOriginalInstances > 0) {
        if (nOriginalInstances == 1 || ownPivot) {
            const float c = getAngle(originalInstances[0].transform.col[0]);
            // Snaps the resulting heading, not the turn. Taken in degrees, a heading of 10, a turn
            // of 30 and an increment of 15 give (10 + 7.5 + 30) / 15 = 3.17, cut to 3, so the
            // heading becomes 45.
            const float a = std::trunc((c + increment * 0.5f + m) / increment) * increment;
            const Matrix3 rz = Matrix3::rotationZ(a);
            for (uint16_t i = 0; i < nOriginalInstances; ++i) {
                const Matrix4& r = originalInstances[i].transform;
                Matrix4 built;
                // The matrix is built anew from the axis lengths, so the scale is kept while the
                // objects all take the first one's snapped heading.
                built.col[0] = axis(rz * Vector3(axisLength(r.col[0]), 0, 0));
                built.col[1] = axis(rz * Vector3(0, axisLength(r.col[1]), 0));
                built.col[2] = axis(rz * Vector3(0, 0, axisLength(r.col[2])));
                built.col[3] = point(ownPivot || nOriginalInstances == 1 ? xyz(r.col[3]) : pivot);
                setPlacement(originalInstances[i].instanceId, built);
            }
            return true;
        }
        // Several objects round a shared centre have no common heading, so here the turn itself is
        // snapped. In degrees, a turn of 20 with an increment of 15 gives 27.5 / 15 = 1.83, cut to
        // 1, so they turn by 15.
        m = std::trunc((increment * 0.5f + m) / increment) * increment;
    }
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const Matrix4& r = originalInstances[i].transform;
        setPlacement(originalInstances[i].instanceId, turnedAboutZ(r, m, ownPivot ? xyz(r.col[3]) : pivot));
    }
    return true;
}

bool cAction::scale(cSelectionList* selection, ILevel* editedLevel, const Vector3& factors, float minimum,
                    uint32_t flags, float increment)
{
    bool given[3];
    Vector3 f;
    for (int a = 0; a < 3; ++a) {
        // The marker must be tested before the clamp, which could otherwise change it. An axis
        // that isn't given gets factor 1.
        given[a] = factors[a] != NOT_GIVEN;
        f[a] = given[a] ? std::max(factors[a], minimum) : 1.0f;
    }
    if (kind == KIND_NONE) {
        if (!beginEdit(KIND_SCALE, selection, editedLevel)) return false;
        if (isSingleGraphNode(selection)) return false;
        saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_MATRIX);
        Vector4 centre;
        selection->getCentre(&centre);
        pivot = xyz(centre);
    }
    // Here the factors are the wanted axis lengths: an axis of length 4 with factor 2 is
    // multiplied by 0.5. Axes not given keep their length, and objects keep their place.
    if (flags & SCALE_ABSOLUTE) {
        for (uint16_t i = 0; i < nOriginalInstances; ++i) {
            Matrix4 m = originalInstances[i].transform;
            for (int a = 0; a < 3; ++a) {
                const float len = axisLength(m.col[a]);
                // A collapsed axis has no direction to give a length to.
                if (given[a] && len > 0.0f) m.col[a] = axis(xyz(m.col[a]) * (f[a] / len));
            }
            setRotationOnly(originalInstances[i].instanceId, m.getUpper3x3());
        }
        return true;
    }
    // The first record is read next, and without records there is no array.
    if (nOriginalInstances == 0) return true;
    const Matrix4& first = originalInstances[0].transform;
    for (int a = 0; a < 3; ++a) {
        const float len = axisLength(first.col[a]);
        // Keeps the first object's axes from shrinking below the minimum. With length 0.5, minimum
        // 0.2 and factor 0.2, the new length would be 0.1, so the factor is raised to 0.4 and the
        // length becomes 0.2.
        if (len > 0.0f && len * f[a] < minimum) f[a] = minimum / len;
    }
    if ((flags & SCALE_SNAP) && increment > 0.0f) {
        // The axis lengths, not the matrix diagonal: a turned or flipped object
        // has a diagonal near zero or negative, which would blow the factor up
        // or mirror the object. For an unturned object both are the same.
        Vector3 diagonal(1.0f, 1.0f, 1.0f);
        // One object snaps its resulting size. Several keep 1 here, so that the shared factor is
        // snapped instead.
        if (nOriginalInstances == 1)
            diagonal = Vector3(axisLength(first.col[0]), axisLength(first.col[1]), axisLength(first.col[2]));
        const int nAxes = (flags & SCALE_KEEP_Z) ? 2 : 3;
        for (int a = 0; a < nAxes; ++a) {
            // A collapsed axis would be a division by zero below.
            if (diagonal[a] == 0.0f) continue;
            // At least one step is kept, so snapping can't flatten an object. For length 2, factor
            // 1.3 and increment 0.5, (2.6 + 0.25) / 0.5 = 5.7 is cut to 5, which gives factor 1.25
            // and length 2.5.
            const float n = std::max(1.0f, std::trunc((f[a] * diagonal[a] + increment * 0.5f) / increment));
            f[a] = (n / diagonal[a]) * increment;
        }
    }
    // Done after snapping, so the smallest snapped factor serves the axes involved. With
    // SCALE_KEEP_Z, z takes no part and keeps its own factor.
    if (flags & SCALE_UNIFORM) {
        if (flags & SCALE_KEEP_Z)
            f.x = f.y = std::min(f.x, f.y);
        else
            f.x = f.y = f.z = std::min({f.x, f.y, f.z});
    }
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const Matrix4& r = originalInstances[i].transform;
        const Vector3 p = (flags & SCALE_OWN_PIVOT) ? xyz(r.col[3]) : pivot;
        Matrix4 m;
        // The factors multiply the x, y and z components of every axis, so the stretch follows the
        // world axes and not the object's own.
        for (int a = 0; a < 3; ++a) m.col[a] = Vector4(r.col[a].x * f.x, r.col[a].y * f.y, r.col[a].z * f.z, 0.0f);
        const Vector3 offset = xyz(r.col[3]) - p;
        // The distance from the pivot is stretched too, so a group spreads or shrinks as a whole.
        // With SCALE_OWN_PIVOT the offset is zero and the object stays put.
        m.col[3] = point(p + Vector3(offset.x * f.x, offset.y * f.y, offset.z * f.z));
        setPlacement(originalInstances[i].instanceId, m);
    }
    return true;
}

// Complete in one call, unlike a drag. Each object is mirrored in place by reversing its own x
// axis, so (0, 2, 0) becomes (0, -2, 0).
void cAction::flip(cSelectionList* selection, ILevel* editedLevel)
{
    if (!beginEdit(KIND_FLIP, selection, editedLevel)) return;
    Vector4 centre;
    selection->getCentre(&centre);
    pivot = xyz(centre);
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_MATRIX);
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        Matrix4 m = originalInstances[i].transform;
        m.col[0] = axis(xyz(m.col[0]) * -1.0f);
        setRotationOnly(originalInstances[i].instanceId, m.getUpper3x3());
    }
}

bool cAction::resetOrientation(cSelectionList* selection, ILevel* editedLevel)
{
    if (!beginEdit(KIND_RESET_ORIENTATION, selection, editedLevel)) return false;
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID | SAVE_MATRIX);
    const Matrix4 identity = Matrix4::identity();
    bool changed = false;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const float* m = originalInstances[i].transform.data();
        bool unturned = true;
        // The first twelve floats are the three axis columns; the position after them is left out.
        // The comparison is exact, so a scaled object also counts as changed and loses its scale
        // in the reset.
        for (int k = 0; k < 12; ++k) unturned = unturned && m[k] == identity.data()[k];
        if (unturned) continue;
        setRotationOnly(originalInstances[i].instanceId, Matrix3::identity());
        changed = true;
    }
    // False means that no object needed the reset.
    return changed;
}

// ---- other edits ---------------------------------------------------------------

bool cAction::select(cSelectionList* selection, ILevel* editedLevel)
{
    // Meant to be called twice on one action: before the selection changes, to record the old ids,
    // and afterwards, to record the new ones and report whether they differ.
    if (kind == KIND_NONE) {
        if (!beginEdit(KIND_SELECT, selection, editedLevel)) return false;
        saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID);
        return true;
    }
    saveInstanceData(&newInstances, &nNewInstances, SAVE_ID);
    if (nNewInstances != nOriginalInstances) return true;
    // With equal counts, the ids are compared without regard to order: 3, 5 against 5, 3 is no
    // change.
    for (uint16_t i = 0; i < nNewInstances; ++i) {
        bool found = false;
        for (uint16_t j = 0; j < nOriginalInstances && !found; ++j)
            found = originalInstances[j].instanceId == newInstances[i].instanceId;
        if (!found) return true;
    }
    return false;
}

// Adds the ids of the records to the end of the caller's frozen list. The list must come from
// malloc or realloc, and on failure it stays as it was.
void cAction::appendFrozen(const tInstance* records, uint16_t count)
{
    if (!frozenIdsTarget || !frozenCountTarget || count == 0) return;
    const size_t n = size_t(*frozenCountTarget) + count;
    // The caller's count has 16 bits: 65530 frozen objects plus 10 more would wrap round, so the
    // whole batch is refused.
    if (n > 0xFFFFu) {
        KLOG_ERR(MODULE_BASE, "cAction::appendFrozen", "too many frozen objects");
        return;
    }
    auto* grown = static_cast<uint32_t*>(std::realloc(*frozenIdsTarget, sizeof(uint32_t) * n));
    if (!grown) {
        KLOG_ERR(MODULE_BASE, "cAction::appendFrozen", "out of memory");
        return;
    }
    for (uint16_t i = 0; i < count; ++i) grown[*frozenCountTarget + i] = records[i].instanceId;
    *frozenIdsTarget = grown;
    *frozenCountTarget = uint16_t(n);
}

// Cuts the list to its first count ids. Callers check both targets for null beforehand.
void cAction::resizeFrozen(uint16_t count)
{
    *frozenCountTarget = count;
    // realloc with size 0 has no dependable result, so an empty list is freed and its pointer
    // cleared by hand.
    if (count == 0) {
        std::free(*frozenIdsTarget);
        *frozenIdsTarget = nullptr;
        return;
    }
    // Shrinking: on failure the old, larger block stays valid.
    if (auto* shrunk = static_cast<uint32_t*>(std::realloc(*frozenIdsTarget, sizeof(uint32_t) * count)))
        *frozenIdsTarget = shrunk;
}

bool cAction::freeze(cSelectionList* selection, ILevel* editedLevel, uint32_t** frozenIds, uint16_t* frozenCount)
{
    static const char* method = "cAction::freeze";
    if (!beginEdit(KIND_FREEZE, selection, editedLevel)) return false;
    frozenIdsTarget = frozenIds;
    frozenCountTarget = frozenCount;
    if (!KCHECK(MODULE_BASE, method, frozenIds != NULL && frozenCount != NULL)) return false;
    // The original records hold the whole selection, for undo to select again, while the new
    // records hold only the ids that this edit really freezes.
    saveInstanceData(&originalInstances, &nOriginalInstances, SAVE_ID);
    const uint16_t before = *frozenCount;
    std::vector<uint32_t> fresh;
    for (uint16_t i = 0; i < nOriginalInstances; ++i) {
        const uint32_t id = originalInstances[i].instanceId;
        const uint32_t* ids = *frozenIds;
        // Ids already frozen are left out, so undo won't thaw them. With 4 and 7 frozen and 7 and
        // 9 selected, only 9 is new. A null list with count 0 is simply an empty range.
        if (std::find(ids, ids + *frozenCount, id) != ids + *frozenCount) continue;
        if (std::find(fresh.begin(), fresh.end(), id) != fresh.end()) continue;
        fresh.push_back(id);
    }
    if (!fresh.empty()) {
        newInstances = new tInstance[fresh.size()]();
        nNewInstances = uint16_t(fresh.size());
        for (uint16_t i = 0; i < nNewInstances; ++i) newInstances[i].instanceId = fresh[i];
        appendFrozen(newInstances, nNewInstances);
    }
    selection->clearSelection();
    // Comparing counts also yields false when appendFrozen refused the batch.
    return *frozenCount != before;
}

bool cAction::unFreezeAll(uint32_t** frozenIds, uint16_t* frozenCount, uint16_t defaultCount)
{
    static const char* method = "cAction::unFreezeAll";
    kind = KIND_UNFREEZE_ALL;
    frozenIdsTarget = frozenIds;
    frozenCountTarget = frozenCount;
    if (!KCHECK(MODULE_BASE, method, frozenIds != NULL && frozenCount != NULL)) return false;
    // The objects frozen by the settings file come first and stay frozen.
    if (*frozenCount <= defaultCount) return false;
    // The records take the tail of the list: with 5 ids and a default count of 2, those at 2, 3
    // and 4 are saved before the list is cut to 2.
    nOriginalInstances = uint16_t(*frozenCount - defaultCount);
    originalInstances = new tInstance[nOriginalInstances]();
    for (uint16_t i = 0; i < nOriginalInstances; ++i) originalInstances[i].instanceId = (*frozenIds)[defaultCount + i];
    resizeFrozen(defaultCount);
    return true;
}

void cAction::rename(cSelectionList* selection, ILevel* editedLevel, const char* newName)
{
    static const char* method = "cAction::rename";
    if (!beginEdit(KIND_RENAME, selection, editedLevel)) return;
    KASSERT(MODULE_BASE, method, selection->getCount() == 1);
    IObject* object = selection->getSelected(0);
    if (!KCHECK(MODULE_BASE, method, object != NULL && newName != NULL)) return;
    // A name already in use is only reported to the log; the rename still goes ahead.
    if (editedLevel && editedLevel->getInstanceByName(newName))
        KLOG_DBG(MODULE_BASE, method, DBG_0,
                 "An object with name \"%s\" already exists. You will find more objects with this name in the future.",
                 newName);
    originalInstances = new tInstance[1]();
    nOriginalInstances = 1;
    originalInstances[0].instanceId = idOf(object);
    // The old name is copied before setObjectName replaces it. Both records keep the full name,
    // and the id, which the rename doesn't touch, leads undo and redo to the object.
    originalInstances[0].instanceName = copyText(object->getObjectName());
    newInstances = new tInstance[1]();
    nNewInstances = 1;
    newInstances[0].instanceId = idOf(object);
    newInstances[0].instanceName = copyText(newName);
    object->setObjectName(newName);
}

// ---- undo and redo ---------------------------------------------------------------

void cAction::undo()
{
    static const char* method = "cAction::undo";
    // The object edit handler gets the first chance; when it returns true there is nothing left to
    // do here.
    if (undoObjectEdit()) return;
    switch (kind) {
    case KIND_SELECT:
        if (selectionList) selectionList->clearSelection();
        selectRecords(originalInstances, nOriginalInstances);
        break;
    case KIND_MOVE:
        for (uint16_t i = 0; i < nOriginalInstances; ++i) {
            IObject* object = findInstance(originalInstances[i].instanceId);
            if (object && object->getTransform()) object->getTransform()->setPosition(originalInstances[i].transform.col[3]);
        }
        break;
    case KIND_ROTATE:
    case KIND_SCALE:
    case KIND_FLIP:
        // What the edit left is only known now: redo puts it back.
        if (nNewInstances == 0) recordCurrent(originalInstances, nOriginalInstances, &newInstances, &nNewInstances);
        // This must follow the recording above, or redo would be given the original placement.
        // Position is restored too, because turning or scaling about a shared pivot moves objects.
        for (uint16_t i = 0; i < nOriginalInstances; ++i)
            setPlacement(originalInstances[i].instanceId, originalInstances[i].transform);
        break;
    case KIND_FREEZE:
        selectRecords(originalInstances, nOriginalInstances);
        if (!frozenIdsTarget || !frozenCountTarget) break;
        for (uint16_t i = 0; i < nNewInstances; ++i) {
            // List and count are read again on each turn, since resizeFrozen may move the block or
            // free it.
            uint32_t* ids = *frozenIdsTarget;
            const uint16_t count = *frozenCountTarget;
            // A found id is overwritten by the last one and the list cut by one. Undoing 9 and 11
            // in 4, 7, 9, 11 leaves 4, 7, 11 and then 4, 7.
            uint32_t* at = std::find(ids, ids + count, newInstances[i].instanceId);
            if (at == ids + count) continue;
            *at = ids[count - 1];
            resizeFrozen(uint16_t(count - 1));
        }
        break;
    case KIND_UNFREEZE_ALL:
        // The ids return to the end of the list, which is where redo cuts them off again.
        appendFrozen(originalInstances, nOriginalInstances);
        break;
    case KIND_RENAME:
        KASSERT(MODULE_BASE, method, nOriginalInstances == 1);
        if (nOriginalInstances != 1) break;
        if (IObject* object = findInstance(originalInstances[0].instanceId))
            object->setObjectName(originalInstances[0].instanceName);
        break;
    case KIND_RESET_ORIENTATION:
        for (uint16_t i = 0; i < nOriginalInstances; ++i)
            setRotationOnly(originalInstances[i].instanceId, originalInstances[i].transform.getUpper3x3());
        break;
    default: KASSERT_FAILED(MODULE_BASE, method); break;
    }
}

void cAction::redo()
{
    static const char* method = "cAction::redo";
    if (redoObjectEdit()) return;
    switch (kind) {
    case KIND_SELECT:
        if (selectionList) selectionList->clearSelection();
        // These are the ids stored by the second call of select.
        selectRecords(newInstances, nNewInstances);
        break;
    case KIND_MOVE: {
        const Vector3 d = currentPosition - startPosition;
        for (uint16_t i = 0; i < nOriginalInstances; ++i) {
            IObject* object = findInstance(originalInstances[i].instanceId);
            if (object && object->getTransform())
                object->getTransform()->setPosition(point(xyz(originalInstances[i].transform.col[3]) + d));
        }
        break;
    }
    case KIND_ROTATE:
    case KIND_SCALE:
    case KIND_FLIP:
        // For these edits the new records are filled by undo, so redo has nothing to apply until
        // an undo has run.
        for (uint16_t i = 0; i < nNewInstances; ++i) setPlacement(newInstances[i].instanceId, newInstances[i].transform);
        break;
    case KIND_FREEZE:
        // Only the newly frozen ids are added, and the selection is cleared just as in the first
        // run.
        appendFrozen(newInstances, nNewInstances);
        if (selectionList) selectionList->clearSelection();
        break;
    case KIND_UNFREEZE_ALL:
        if (!frozenCountTarget || !frozenIdsTarget) break;
        // Cuts as many ids as undo put back: 5 in the list and 3 records leave 2. A list shorter
        // than that is emptied instead of wrapping below zero.
        resizeFrozen(uint16_t(*frozenCountTarget >= nOriginalInstances ? *frozenCountTarget - nOriginalInstances : 0));
        break;
    case KIND_RENAME:
        KASSERT(MODULE_BASE, method, nNewInstances == 1);
        if (nNewInstances != 1) break;
        if (IObject* object = findInstance(newInstances[0].instanceId)) object->setObjectName(newInstances[0].instanceName);
        break;
    case KIND_RESET_ORIENTATION:
        // Objects that were already unturned get the identity as well, which changes nothing for
        // them.
        for (uint16_t i = 0; i < nOriginalInstances; ++i) setRotationOnly(originalInstances[i].instanceId, Matrix3::identity());
        break;
    default: KASSERT_FAILED(MODULE_BASE, method); break;
    }
}

// Nothing here keeps the new action, so deleting it falls to the caller.
cBase* createAction()
{
    return new cAction();
}
