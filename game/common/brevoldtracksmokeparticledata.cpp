/*
 * Describes the smoke record to the script system from the same field list that declares it, and
 * finds the record inside an environment.
 */
#include "game/common/brevoldtracksmokeparticledata.h"

#include "game/common/optionalfield.h"
#include "implementation/script/iscriptenvironment.h"

cBrevoldTrackSmokeParticleScriptNativeStruct::cBrevoldTrackSmokeParticleScriptNativeStruct()
{
#define SMOKE_MEMBER(type, name, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);
// The count n is not used here; the length reaches the description only through the text, such as
// "float[16]", so the two must agree.
#define SMOKE_ARRAY(type, name, n, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);
    BREVOLDTRACK_SMOKE_PARTICLE_FIELDS(SMOKE_MEMBER, SMOKE_ARRAY)
#undef SMOKE_MEMBER
#undef SMOKE_ARRAY
    addTailPadding(sizeof(tStruct));
}

cBrevoldTrackSmokeParticleScriptNativeStruct::tStruct*
cBrevoldTrackSmokeParticleScriptNativeStruct::of(IScriptEnvironment* environment)
{
    if (!environment || !environment->hasParameter(STRUCT_NAME)) return nullptr;
    return optionalField<tStruct>(environment, STRUCT_NAME);
}
