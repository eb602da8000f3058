/*
 * Keeps a local matrix and a copy of the parent's world matrix, and pushes results derived from
 * them into memory that others have registered. The setters change the local matrix and then call
 * update, which walks the list of records and writes each target in the form its kind asks for. A
 * parent link is such a record too: the parent writes its world matrix into the child's
 * parentMatrix. That does not run the child's own update, so the child's targets follow at its
 * next one.
 */
#include "base/scene/transform.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/log.h"

cTransform::cTransform()
{
    classId = ClassID::TRANSFORM;
}

cTransform::~cTransform()
{
    // Leave the parent, so it never writes into this transform's storage again.
    if (parent) parent->unRegisterUpdatePointer(&parentMatrix);
    while (updatePointers) {
        tUpdatePointer* record = updatePointers;
        updatePointers = record->next;
        // A child that outlives this transform must lose its link here, or its destructor or next
        // setParent would call into freed memory.
        if (record->child) record->child->parent = nullptr;
        delete record;
    }
}

uint32_t cTransform::getUpdatePointerCount() const
{
    uint32_t n = 0;
    for (tUpdatePointer* r = updatePointers; r; r = r->next) ++n;
    return n;
}

void cTransform::copyLocalMatrixTo(ITransform* other)
{
    auto* target = dynamic_cast<cTransform*>(other);
    if (!KCHECK(MODULE_BASE, "cTransform::copyLocalMatrixTo", target != NULL)) return;
    // Only the matrix is copied. The other transform's registered targets keep their old values
    // until its next update.
    target->localMatrix = localMatrix;
}

void cTransform::setPosition(const Vector4& position)
{
    localMatrix.col[3].x = position.x;
    localMatrix.col[3].y = position.y;
    localMatrix.col[3].z = position.z;
    update();
}

void cTransform::applyRotation(const Matrix3& rotation)
{
    // Replaces the upper 3x3 part, along with any scale it held, and leaves the translation alone.
    // Nothing is pushed out here; the callers run update afterwards.
    for (int c = 0; c < 3; ++c) {
        localMatrix.col[c].x = rotation.col[c].x;
        localMatrix.col[c].y = rotation.col[c].y;
        localMatrix.col[c].z = rotation.col[c].z;
    }
}

void cTransform::setRotation(const Matrix3& rotation)
{
    applyRotation(rotation);
    update();
}

void cTransform::setRotationAngles(const Vector3& radians)
{
    applyRotation(Matrix3::rotationZYX(radians));
    update();
    const float angles[3] = {radians.x, radians.y, radians.z};
    // The angles are not stored, so update cannot supply them. A target of this kind that is
    // registered later gets its first values at the next call of this method.
    for (tUpdatePointer* r = updatePointers; r; r = r->next)
        if (r->kind == UPDATE_ROTATION_ANGLES) std::memcpy(r->target, angles, sizeof(angles));
}

void cTransform::setRotationQuaternion(const Quat& rotation)
{
    quaternion = rotation;
    applyRotation(Matrix3(rotation));
    update();
}

void cTransform::setParent(ITransform* newParent)
{
    if (parent) parent->unRegisterUpdatePointer(&parentMatrix);
    parent = newParent;
    // With no new parent, parentMatrix keeps the last matrix written to it.
    if (!parent) return;
    if (auto* known = dynamic_cast<cTransform*>(parent)) {
        // The record carries this child so that the parent's destructor can clear the link back.
        // appendRecord writes nothing itself, so the parent's update is needed to fill
        // parentMatrix at once.
        known->appendRecord(&parentMatrix, UPDATE_WORLD_MATRIX, this);
        known->update();
    } else {
        parent->registerUpdatePointer(&parentMatrix, UPDATE_WORLD_MATRIX);
    }
}

void cTransform::appendRecord(void* target, int32_t kind, cTransform* child)
{
    auto* record = new tUpdatePointer{target, kind, nullptr, child};
    // Following the address of each link lets an empty list need no special case, and records stay
    // in the order of registration.
    tUpdatePointer** tail = &updatePointers;
    while (*tail) tail = &(*tail)->next;
    *tail = record;
}

void cTransform::registerUpdatePointer(void* target, UPDATE_POINTER_KIND kind)
{
    if (!KCHECK(MODULE_BASE, "cTransform::registerUpdatePointer", target != NULL)) return;
    appendRecord(target, kind, nullptr);
    update();
}

void cTransform::unRegisterUpdatePointer(void* data)
{
    if (!KCHECK(MODULE_BASE, unregisterMethodName(), data != NULL)) return;
    for (tUpdatePointer** link = &updatePointers; *link; link = &(*link)->next) {
        // Matches by address alone, whatever the kind, and removes the first match only. A target
        // registered twice needs two calls; an unknown one changes nothing.
        if ((*link)->target != data) continue;
        tUpdatePointer* record = *link;
        *link = record->next;
        delete record;
        return;
    }
}

void cTransform::update()
{
    for (tUpdatePointer* r = updatePointers; r; r = r->next) {
        switch (r->kind) {
        case UPDATE_WORLD_MATRIX:
        case UPDATE_WORLD_MATRIX_FLOATS: {
            // The local matrix applies first, then the parent's. Without rotation, a parent at
            // (10, 0, 0) and a local position of (1, 2, 3) give a world position of (11, 2, 3).
            Matrix4 world = parentMatrix * localMatrix;
            std::memcpy(r->target, world.data(), sizeof(float) * 16);
            break;
        }
        case UPDATE_INVERSE_LOCAL_MATRIX: {
            Matrix4 inv = inverse(localMatrix);
            std::memcpy(r->target, inv.data(), sizeof(float) * 16);
            break;
        }
        case UPDATE_PARENT_MATRIX:
            std::memcpy(r->target, parentMatrix.data(), sizeof(float) * 16);
            break;
        case UPDATE_LOCAL_MATRIX:
            std::memcpy(r->target, localMatrix.data(), sizeof(float) * 16);
            break;
        case UPDATE_WORLD_TRANSLATION: {
            Matrix4 world = parentMatrix * localMatrix;
            std::memcpy(r->target, &world.col[3], sizeof(Vector4));
            break;
        }
        case UPDATE_WORLD_POSITION_FLOATS: {
            Matrix4 world = parentMatrix * localMatrix;
            // Writes three floats, so a target with room for just x, y and z is not overrun; the
            // translation kind above writes a whole Vector4.
            std::memcpy(r->target, &world.col[3], sizeof(float) * 3);
            break;
        }
        case UPDATE_WORLD_ROTATION: {
            Matrix3 rotation = (parentMatrix * localMatrix).getUpper3x3();
            std::memcpy(r->target, &rotation, sizeof(Matrix3));
            break;
        }
        case UPDATE_WORLD_ROTATION_FLOATS: {
            Matrix4 world = parentMatrix * localMatrix;
            float m[9];
            // Packs the three columns without gaps at m[0], m[3] and m[6], so the target needs
            // exactly nine floats whatever the layout of Matrix3.
            for (int c = 0; c < 3; ++c) std::memcpy(m + 3 * c, &world.col[c], sizeof(float) * 3);
            std::memcpy(r->target, m, sizeof(m));
            break;
        }
        case UPDATE_QUATERNION:
            std::memcpy(r->target, &quaternion, sizeof(float) * 4);
            break;
        default:
            // Kind 6 is written by setRotationAngles only; unknown kinds stay listed and idle.
            break;
        }
    }
}

void cReplayTransform::copyLocalMatrixTo(ITransform* other)
{
    auto* target = dynamic_cast<cReplayTransform*>(other);
    if (!KCHECK(MODULE_BASE, "cReplayTransform::copyLocalMatrixTo", target != NULL)) return;
    // The lock is not looked at here, so a copy reaches the other transform's matrix even while
    // its setters are blocked.
    target->localMatrix = localMatrix;
}

void cReplayTransform::setPosition(const Vector4& position)
{
    // While locked the call is dropped, not kept for later: neither the matrix nor the registered
    // targets change. The rotation setters below follow the same rule.
    if (!locked) cTransform::setPosition(position);
}

void cReplayTransform::setRotation(const Matrix3& rotation)
{
    if (!locked) cTransform::setRotation(rotation);
}

void cReplayTransform::setRotationAngles(const Vector3& radians)
{
    if (!locked) cTransform::setRotationAngles(radians);
}

void cReplayTransform::setRotationQuaternion(const Quat& rotation)
{
    if (!locked) cTransform::setRotationQuaternion(rotation);
}

cBase* createTransform()
{
    return new cTransform();
}
