/*
 * Describes the car and AI records to the script system by expanding the header's field lists into
 * member calls, and finds a record in an environment by its STRUCT_NAME.
 */
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"

#include "game/common/optionalfield.h"
#include "implementation/script/iscriptenvironment.h"

#define BREVOLDTRACK_CAR_MEMBER(type, name, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);
// The length n is dropped here, so the description learns an array's length only from its text,
// such as "float[3]".
#define BREVOLDTRACK_CAR_ARRAY(type, name, n, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);

cBrevoldTrackCarControlScriptNativeStruct::cBrevoldTrackCarControlScriptNativeStruct()
{
    // The padding call comes last, once the members are listed, and takes the compiler's full size
    // of the record.
    BREVOLDTRACK_CAR_CONTROL_FIELDS(BREVOLDTRACK_CAR_MEMBER, BREVOLDTRACK_CAR_ARRAY)
    addTailPadding(sizeof(tStruct));
}

cBrevoldTrackCarControlScriptNativeStruct::tStruct* cBrevoldTrackCarControlScriptNativeStruct::of(
    IScriptEnvironment* environment)
{
    // Asking hasParameter first makes a null environment or an absent record an ordinary null
    // result.
    if (!environment || !environment->hasParameter(STRUCT_NAME)) return nullptr;
    return optionalField<tStruct>(environment, STRUCT_NAME);
}

cBrevoldTrackAiControlScriptNativeStruct::cBrevoldTrackAiControlScriptNativeStruct()
{
    BREVOLDTRACK_AI_CONTROL_FIELDS(BREVOLDTRACK_CAR_MEMBER, BREVOLDTRACK_CAR_ARRAY)
    addTailPadding(sizeof(tStruct));
}

cBrevoldTrackAiControlScriptNativeStruct::tStruct* cBrevoldTrackAiControlScriptNativeStruct::of(
    IScriptEnvironment* environment)
{
    if (!environment || !environment->hasParameter(STRUCT_NAME)) return nullptr;
    return optionalField<tStruct>(environment, STRUCT_NAME);
}
