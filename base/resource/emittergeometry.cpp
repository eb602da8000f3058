/*
 * Lets a geometry turn down UNSUPPORTED_BUFFER with an assertion under the caller's method name.
 */
#include "base/resource/emittergeometry.h"

#include "implementation/kernel/log.h"

bool cEmitterGeometryBase::refuseUnsupported(uint32_t bufferType, const char* method)
{
    if (bufferType != UNSUPPORTED_BUFFER) return false;
    KASSERT_FAILED(MODULE_BASE, method);
    return true;
}
