/*
 * Describes the grave script's record field by field, in the struct's own order, so that scripts
 * can reach its fields by name.
 */
#include "game/tarmol2/tarmol2gravescript.h"

cTarmol2GraveScriptNativeStructDescription::cTarmol2GraveScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2GraveScriptNativeStruct, field, type)
    M(levelScriptEnvironment, "IScriptEnvironment*");
    M(level, "ILevel*");
    M(object, "IObject*");
    M(flashObject, "IObject*");
    M(initPosition, "float[3]");
    M(pos, "float[2]");
    M(wakeTimer, "float");
    M(wakeTimeMin, "float");
    M(wakeTimeMax, "float");
    M(radius, "float");
    M(safeDidistanceFromObjects, "float");
    M(flashDuration, "float");
    M(tainted, "bool");
    M(needRelocation, "bool");
    M(physicalRadius, "uint8");
    M(nFlashes, "uint8");
    M(flashCounter, "uint8");
    M(wasAnimationFinished, "bool");
    M(padding, "char[2]");
#undef M
    // With 8-byte pointers the padding field ends at byte 84 and sizeof is 88, which leaves 4
    // bytes.
    addTailPadding(sizeof(cTarmol2GraveScriptNativeStruct));
}
