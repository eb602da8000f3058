/*
 * Setters write into the descriptor and reset `applied` when a friction, restitution or anisotropy
 * value really changes, so setting equal values again does not cause the scene material to be
 * recreated.
 */
#include "physics/physx/nphysicsmaterial.h"

namespace {

// A NaN never equals the stored value, so it always counts as a change.
bool differs(float stored, float value)
{
    return !(stored == value);
}

bool sdkMode(int32_t mode)
{
    return mode >= NX_CM_AVERAGE && mode <= NX_CM_MAX;
}

} // namespace

void cNPhysicsMaterial::setValue(NxReal& field, float value)
{
    // Set even when the value equals the default, since being configured means a setter was
    // called, not that something changed.
    configured = 1;
    if (!differs(field, value)) return;
    field = value;
    applied = 0;
}

void cNPhysicsMaterial::setAnisotropic(bool on)
{
    configured = 1;
    NxU32 flags = on ? NxU32(NX_MF_ANISOTROPIC) : 0u;
    if (flags == desc.flags) return;
    desc.flags = flags;
    applied = 0;
}

void cNPhysicsMaterial::setDirOfAnisotropy(const Vector4& direction)
{
    configured = 1;
    NxVec3& dir = desc.dirOfAnisotropy;
    if (!differs(dir.x, direction.x) && !differs(dir.y, direction.y) && !differs(dir.z, direction.z)) return;
    dir = NxVec3(direction.x, direction.y, direction.z);
    applied = 0;
}

void cNPhysicsMaterial::setFrictionCombineMode(int32_t mode)
{
    frictionCombineMode = mode;
    // A mode outside the SDK's range is remembered for the getter, while the descriptor keeps its
    // last valid one.
    if (sdkMode(mode)) desc.frictionCombineMode = NxCombineMode(mode);
}

void cNPhysicsMaterial::setRestitutionCombineMode(int32_t mode)
{
    restitutionCombineMode = mode;
    if (sdkMode(mode)) desc.restitutionCombineMode = NxCombineMode(mode);
}
