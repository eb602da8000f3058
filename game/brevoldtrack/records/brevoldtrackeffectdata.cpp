/*
 * Defines the constructors and lookups of the effect records and manages the small heap arrays
 * such records can hold. One macro writes both methods for a record class from the field list that
 * also made its struct. allocRecordArray and freeRecordArray work as a pair on the C heap.
 */
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"

#include <cstdlib>
#include <cstring>

#include "game/common/optionalfield.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

#define BREVOLDTRACK_EFFECT_MEMBER(type, name, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);
#define BREVOLDTRACK_EFFECT_ARRAY(type, name, n, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);

// The return type needs the Class:: prefix because it stands before the method's name; inside the
// body tStruct and STRUCT_NAME already resolve to the class's own.
#define BREVOLDTRACK_EFFECT_RECORD_DEFINITION(Class, FIELDS)                        \
    Class::Class()                                                                  \
    {                                                                               \
        FIELDS(BREVOLDTRACK_EFFECT_MEMBER, BREVOLDTRACK_EFFECT_ARRAY)               \
        addTailPadding(sizeof(tStruct));                                            \
    }                                                                               \
    Class::tStruct* Class::of(IScriptEnvironment* environment)                      \
    {                                                                               \
        if (!environment || !environment->hasParameter(STRUCT_NAME)) return nullptr; \
        return optionalField<tStruct>(environment, STRUCT_NAME);                    \
    }

// These pairs of class and list have to match the pairs in the header, where the same list built
// the struct.
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackCarEffectControlScriptNativeStruct, BREVOLDTRACK_CAR_EFFECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackSparkEmitterScriptNativeStruct, BREVOLDTRACK_SPARK_EMITTER_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackSimblockLightScriptNativeStruct, BREVOLDTRACK_SIMBLOCK_LIGHT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackFakePostEffectNativeStruct, BREVOLDTRACK_FAKE_POST_EFFECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackDynamicObjectControlScriptNativeStruct,
                                      BREVOLDTRACK_DYNAMIC_OBJECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_DEFINITION(cBrevoldTrackPackageControlScriptNativeStruct, BREVOLDTRACK_PACKAGE_FIELDS)

bool allocRecordArray(IScript::tArray* array, uint32_t capacity)
{
    if (!array) return false;
    // Clearing comes first, so a failed allocation leaves a null block with count and capacity 0.
    // It also forgets an earlier block, so free a filled array before allocating it again.
    std::memset(array, 0, sizeof(*array));
    // The block starts zeroed: capacity 100 gives 400 zero bytes. For capacity 0 calloc may return
    // null, which is then reported as a failure.
    array->data = std::calloc(capacity, 4);
    if (!array->data) {
        KLOG_ERR(MODULE_GAME, "allocRecordArray", "No memory for an array of %u elements", unsigned(capacity));
        return false;
    }
    array->capacity = capacity;
    array->elementSize = 4;
    return true;
}

void freeRecordArray(IScript::tArray* array)
{
    if (!array) return;
    // Freeing null does nothing, so a second call on the same array is harmless. elementSize keeps
    // its value.
    std::free(array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}
