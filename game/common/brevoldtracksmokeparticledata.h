/*
 * Builds the smoke record and its description from one field list, so that both keep the same
 * order. Each row is expanded twice: here into a struct member, and in the constructor into a
 * member description. The environment holds the record under STRUCT_NAME, and of() is the way the
 * script reaches it.
 */
#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

class IConfigResource;
class IScriptEnvironment;

// The tyre smoke script's record, shared by every game that drives the
// script; the list is the record's field order and makes both the record
// and its description.
#define BREVOLDTRACK_SMOKE_PARTICLE_FIELDS(X, X_ARRAY) \
    X(float*, particlePos, "void *") \
    X(float*, particleColor, "void *") \
    X(float*, particleRotSize, "void *") \
    X(uint32_t*, nParticle, "uint32 *") \
    X_ARRAY(float, objectMatrix, 16, "float[16]") \
    X(int32_t, generate, "int32") \
    X(int32_t, paused, "int32") \
    X(IConfigResource*, configResource, "class IConfigResource *") \
    X(float, numGenerateParticle, "float") \
    X(float, scatter, "float") \
    X(float, life, "float") \
    X(float, initSize_x, "float") \
    X(float, initSize_y, "float") \
    X(float, deltaSize_x, "float") \
    X(float, deltaSize_y, "float") \
    X(float, initColor_r, "float") \
    X(float, initColor_g, "float") \
    X(float, initColor_b, "float") \
    X(float, deltaColor_r, "float") \
    X(float, deltaColor_g, "float") \
    X(float, deltaColor_b, "float") \
    X(float, initVelocity_x, "float") \
    X(float, initVelocity_y, "float") \
    X(float, initVelocity_z, "float") \
    X(float, deltaVelocity_x, "float") \
    X(float, deltaVelocity_y, "float") \
    X(float, deltaVelocity_z, "float") \
    X(float, deltaRotation, "float")

class cBrevoldTrackSmokeParticleScriptNativeStruct : public INativeStruct {
public:
// The text is dropped here, while the constructor's expansion drops the type, so a row whose type
// changes needs its text changed by hand.
#define SMOKE_RECORD_FIELD(type, name, text) type name;
#define SMOKE_RECORD_ARRAY(type, name, n, text) type name[n];
    // Plain pointers, numbers and one array, so the script may clear the whole record with memset
    // before use. Keep it free of members with constructors.
    struct tStruct {
        BREVOLDTRACK_SMOKE_PARTICLE_FIELDS(SMOKE_RECORD_FIELD, SMOKE_RECORD_ARRAY)
    };
#undef SMOKE_RECORD_FIELD
#undef SMOKE_RECORD_ARRAY
    // Also the parameter's name: createEnvironment adds the record under it and of() looks it up.
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackSmokeParticleScriptNativeStruct";
    cBrevoldTrackSmokeParticleScriptNativeStruct();
    void print() override {}
    // Counts any padding the compiler adds, not just the sum of the fields.
    uint32_t getStructSize() override { return sizeof(tStruct); }
    // The record of an environment that holds it, null otherwise.
    static tStruct* of(IScriptEnvironment* environment);
};

using tBrevoldTrackSmokeRecord = cBrevoldTrackSmokeParticleScriptNativeStruct::tStruct;
