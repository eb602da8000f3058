/*
 * Lays out the records of the car effects, sparks, simblock lights, screen effects, dynamic
 * objects and packages, one macro field list per record. A class macro turns a list into a plain
 * struct plus its describing class, and the .cpp runs the same list again to describe the fields.
 * Scripts' data is then reached with the class's `of`, by the class name as key. Some records
 * embed IScript::tArray headers whose elements live in a separate block, which is what
 * allocRecordArray and freeRecordArray handle.
 */
#pragma once
#include <cstdint>

#include "game/common/brevoldtracksmokeparticledata.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

// The records hold only pointers to these classes, so declarations suffice. IScript::tArray is
// different: it is embedded by value, which is why iscript.h has to be included.
class ICamera;
class IConfigResource;
class IObject;
class IScriptEnvironment;
class ISoundInstance;

// The records of the car effects and of the race's prop and light scripts.
// Each list is its record's field order; the same list makes the record and
// its description, so the two never drift apart.

constexpr uint32_t NUM_CRASH_SOUND = 24;
// Sizes both soundPlay and sounds, so an index from 0 to 7 is valid in either.
constexpr uint32_t NUM_SOUND = 8;
// The wall and car counts are added to size crashSoundSpeedMin: 7 + 3 = 10 entries. They are
// independent of NUM_CRASH_SOUND, so an index into the 24 crash sounds does not fit that array.
constexpr uint32_t NUM_WALLCRASH_SOUNDS = 7;
constexpr uint32_t NUM_CARCRASH_SOUNDS = 3;

// The car effect record. crashPositions is one flat array of 24 * 3 = 72 floats although its text
// describes rows of three, so the position for index 5 starts at element 15 and ends at 17.
// crashSoundPlay and crashSounds have one entry per index. Array texts that name a constant keep
// the name literally, since macros and constants are not expanded inside a string. The uint8_t,
// the bool and the two padding chars together fill 4 bytes, which keeps carFlashingTime aligned
// without a hidden gap.
#define BREVOLDTRACK_CAR_EFFECT_FIELDS(X, X_ARRAY) \
    X(float, engineSoundRpmMin, "float") \
    X(float, engineSoundRpmMax, "float") \
    X(float, loadSmooth, "float") \
    X(float, loadScale, "float") \
    X(float, rpmSmooth, "float") \
    X(float, negLoadSmooth, "float") \
    X(float, gasPedal, "float") \
    X(float, wheelSlipFrontLeft, "float") \
    X(float, wheelSlipFrontRight, "float") \
    X(float, wheelSlipRearLeft, "float") \
    X(float, wheelSlipRearRight, "float") \
    X(float, engineRpm, "float") \
    X(float, wheelIsSlip, "float") \
    X(float, wheelIsDrift, "float") \
    X(float, wheelRadius, "float") \
    X(int32_t, gearChange, "int32") \
    X(int32_t, nContactPosition, "int32") \
    X(int32_t, isBrake, "int32") \
    X(int32_t, isReverse, "int32") \
    X(int32_t, isReplayPlaying, "int32") \
    X(int32_t, resetEngine, "int32") \
    X(int32_t, slipIsPlaying, "int32") \
    X(int32_t, driftIsPlaying, "int32") \
    X(int32_t, surlodasIsPlaying, "int32") \
    X(int32_t, gearShiftPlaying, "int32") \
    X(int32_t, slipState, "int32") \
    X(int32_t, driftState, "int32") \
    X(int32_t, surlodasState, "int32") \
    X(int32_t, gearShiftState, "int32") \
    X(int32_t, gear, "int32") \
    X(float, origSoundFxVolume, "float") \
    X(int32_t*, wheelFrontLeftGenerateSmoke, "int32*") \
    X(int32_t*, wheelFrontRightGenerateSmoke, "int32*") \
    X(int32_t*, wheelRearLeftGenerateSmoke, "int32*") \
    X(int32_t*, wheelRearRightGenerateSmoke, "int32*") \
    X(int32_t*, wheelFrontLeftGenerateSkidmark, "int32*") \
    X(int32_t*, wheelFrontRightGenerateSkidmark, "int32*") \
    X(int32_t*, wheelRearLeftGenerateSkidmark, "int32*") \
    X(int32_t*, wheelRearRightGenerateSkidmark, "int32*") \
    X(int32_t, haveSpark, "int32") \
    X(IScriptEnvironment*, spark0ScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, spark1ScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, spark2ScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, spark3ScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, hudScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, carControlScriptEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, scoringEnvironment, "IScriptEnvironment *") \
    X(void*, forceFeedbackJoystick, "void*") \
    X(float, prevForce, "float") \
    X(float, wrongWayTime, "float") \
    X(float, velocity, "float") \
    X(float, bodyLocalPoseY, "float") \
    X(float, steerAngle, "float") \
    X_ARRAY(float, chasisMatrix, 16, "float[16]") \
    X_ARRAY(float, wheel0Matrix, 16, "float[16]") \
    X_ARRAY(float, wheel1Matrix, 16, "float[16]") \
    X_ARRAY(float, wheel2Matrix, 16, "float[16]") \
    X_ARRAY(float, wheel3Matrix, 16, "float[16]") \
    X(void*, spotShadowTransform, "void*") \
    X_ARRAY(float, contact0Position, 3, "float[3]") \
    X_ARRAY(float, contact1Position, 3, "float[3]") \
    X_ARRAY(float, contact2Position, 3, "float[3]") \
    X_ARRAY(float, contact3Position, 3, "float[3]") \
    X_ARRAY(float, localContact0Position, 3, "float[3]") \
    X_ARRAY(float, localContact1Position, 3, "float[3]") \
    X_ARRAY(float, localContact2Position, 3, "float[3]") \
    X_ARRAY(float, localContact3Position, 3, "float[3]") \
    X_ARRAY(float, contact0Normal, 3, "float[3]") \
    X_ARRAY(float, contact1Normal, 3, "float[3]") \
    X_ARRAY(float, contact2Normal, 3, "float[3]") \
    X_ARRAY(float, contact3Normal, 3, "float[3]") \
    X_ARRAY(float, contact0Force, 3, "float[3]") \
    X_ARRAY(float, contact1Force, 3, "float[3]") \
    X_ARRAY(float, contact2Force, 3, "float[3]") \
    X_ARRAY(float, contact3Force, 3, "float[3]") \
    X(IScript::tArray, glassDamageDataVertexWeightArray, "IScript::tArray") \
    X(IScript::tArray, bodyDamageDataVertexWeightArray, "IScript::tArray") \
    X(int32_t, damageCar, "int32") \
    X(int32_t, startEngineSound, "int32") \
    X(int32_t, paused, "int32") \
    X(float, forceFeedbackForce, "float") \
    X(float, nitroLevel, "float") \
    X(float, nitroKey, "float") \
    X(int32_t, nitroUsed, "int32") \
    X(float, aiNitroOverride, "float") \
    X(float, soundVolumeFactor, "float") \
    X(IConfigResource*, soundConfigResource, "IConfigResource *") \
    X_ARRAY(float, crashPositions, NUM_CRASH_SOUND * 3, "float[NUM_CRASH_SOUND][3]") \
    X_ARRAY(int32_t, crashSoundPlay, NUM_CRASH_SOUND, "int32[NUM_CRASH_SOUND]") \
    X_ARRAY(int32_t, soundPlay, NUM_SOUND, "int32[NUM_SOUND]") \
    X_ARRAY(float, crashSoundSpeedMin, NUM_WALLCRASH_SOUNDS + NUM_CARCRASH_SOUNDS, \
            "float[NUM_WALLCRASH_SOUNDS + NUM_CARCRASH_SOUNDS]") \
    X_ARRAY(ISoundInstance*, crashSounds, NUM_CRASH_SOUND, "ISoundInstance *[NUM_CRASH_SOUND]") \
    X_ARRAY(ISoundInstance*, sounds, NUM_SOUND, "ISoundInstance *[NUM_SOUND]") \
    X(float, crashTimer, "float") \
    X(float, skidTimer, "float") \
    X(float, driftTimer, "float") \
    X(float, nitroTimer, "float") \
    X(int32_t, nitroReadySoundPlayed, "int32") \
    X(int32_t, crashExtraBigSoundPlayed, "int32") \
    X(int32_t, isPlayerCar, "int32") \
    X(uint8_t, flyingStartEnabled, "uint8") \
    X(bool, wheelControl, "bool") \
    X_ARRAY(char, padding, 2, "char[2]") \
    X(float, carFlashingTime, "float") \
    X(float, carFlashingVisibleChangeTime, "float") \
    X(int32_t, carFlashingVisible, "int32") \
    X(float, prevVelocity, "float")

// The spark emitter's record. particleNum is a pointer to the count, not the count, so it has to
// be set before it is read or written through; nSparks is a plain number in the record itself. The
// spelling of names such as spartSpeedModifier is part of the field's described name, so
// correcting it also changes the name scripts look up.
#define BREVOLDTRACK_SPARK_EMITTER_FIELDS(X, X_ARRAY) \
    X(void*, particlePos, "void *") \
    X(void*, particleColor, "void *") \
    X(void*, particleSize, "void *") \
    X(uint32_t*, particleNum, "uint32 *") \
    X(float, sparkChanceToStraight, "float") \
    X(float, sparkChanceToCurve, "float") \
    X(float, sparkStraightLength, "float") \
    X(float, sparkCurveLength, "float") \
    X(float, sparkBrokenLength, "float") \
    X(float, sparkCurveRandom, "float") \
    X(float, sparkStartDirectionX, "float") \
    X(float, sparkStartDirectionY, "float") \
    X(float, sparkStartDirectionZ, "float") \
    X(float, sparkSpeed, "float") \
    X(float, sparkLife, "float") \
    X(float, sparkWidth, "float") \
    X(float, sparkBrokenWidth, "float") \
    X(float, sparkWidthModifier, "float") \
    X(float, spartSpeedModifier, "float") \
    X(float, sparkMaxForce, "float") \
    X(float, sparkMinForce, "float") \
    X(float, spartSpeedMultiplier, "float") \
    X(float, spartWidthMultiplier, "float") \
    X(float, sparkAmount, "float") \
    X(void*, sparks, "void *") \
    X_ARRAY(float, prevContactPosition, 3, "float[3]") \
    X_ARRAY(float, contactPosition, 3, "float[3]") \
    X_ARRAY(float, contactNormal, 3, "float[3]") \
    X(float, remTime, "float") \
    X(uint32_t, nSparks, "uint32") \
    X(int32_t, generate, "int32") \
    X(int32_t, paused, "int32") \
    X(IConfigResource*, configResource, "class IConfigResource *")

// The simblock light record. simblockLightObjectWorldPositions is described as "Vector3 *" but is
// a float* in C++, so adding 1 to it moves by one float, not by one vector. activeCameraPtr points
// at a camera pointer: reading through it gives whichever camera is set at that moment, and both
// levels can be null.
#define BREVOLDTRACK_SIMBLOCK_LIGHT_FIELDS(X, X_ARRAY) \
    X(uint32_t, nSimblock, "uint32") \
    X(IObject**, simblockObjects, "class IObject **") \
    X(IObject**, simblockLightObjects, "class IObject **") \
    X(float*, simblockLightObjectWorldPositions, "Vector3 *") \
    X(IScript::tArray, simblockLightActive, "IScript::tArray") \
    X(ICamera**, activeCameraPtr, "class ICamera **") \
    X(float, lightFlashTime, "float") \
    X(int32_t, lightPosIdx, "int32") \
    X(IConfigResource*, configResource, "class IConfigResource *") \
    X(int32_t, cutSceneRunning, "int32") \
    X(int32_t, paused, "int32") \
    X(float, simblockLightFlashTime, "float") \
    X(float, simblockLightScaleFactor, "float") \
    X(float, simblockLightMaxScale, "float")

// The border and air line effect's record. Here the compiler does leave a gap: with 8-byte
// pointers, borderObject and the eleven floats after it end at byte 52, and configResource starts
// at 56. Offsets should come from the struct, not from adding up rows.
#define BREVOLDTRACK_FAKE_POST_EFFECT_FIELDS(X, X_ARRAY) \
    X(IObject*, borderObject, "IObject*") \
    X(float, borderScaleX, "float") \
    X(float, borderScaleY, "float") \
    X(float, borderMinScaleX, "float") \
    X(float, borderMinScaleY, "float") \
    X(float, borderMaxScaleX, "float") \
    X(float, borderMaxScaleY, "float") \
    X(float, borderCutSceneScaleX, "float") \
    X(float, borderCutSceneScaleY, "float") \
    X(float, borderPauseScaleX, "float") \
    X(float, borderPauseScaleY, "float") \
    X(float, borderScaleChangeTime, "float") \
    X(IConfigResource*, configResource, "IConfigResource *") \
    X(IObject*, airLineObject, "IObject*") \
    X(float, airLineScaleX, "float") \
    X(float, airLineScaleY, "float") \
    X(float, airLineMinSpeed, "float") \
    X(float, airLineMaxSpeed, "float") \
    X(float, cameraSpeed, "float") \
    X(float, nitroLevel, "float") \
    X(int32_t, cutSceneRunning, "int32") \
    X(int32_t, paused, "int32")

// Four array headers are embedded by value, so copying this record as bytes copies their data
// pointers too. Both copies would then share the same blocks, and freeing them through one copy
// leaves the other pointing at freed memory.
#define BREVOLDTRACK_DYNAMIC_OBJECT_FIELDS(X, X_ARRAY) \
    X(IScript::tArray, collidedObjectArray, "IScript::tArray") \
    X(IScript::tArray, objectCollisionTimeArray, "IScript::tArray") \
    X(IScript::tArray, objectPathModifyTimeArray, "IScript::tArray") \
    X(IScript::tArray, dynamicObjects, "IScript::tArray") \
    X_ARRAY(float, carPosition, 3, "float[3]") \
    X_ARRAY(float, carRotation, 9, "float[9]") \
    X(float, dynamicObjectUpwardForce, "float") \
    X(float, dynamicObjectBackwardForce, "float") \
    X(float, carVelocity, "float") \
    X(float, maxSpeed, "float")

// The package record. With 8-byte pointers worldMatrix and worldPosition take 64 + 12 = 76 bytes,
// currentMapPoint starts at 80 after a 4-byte gap, and the whole record is 104 bytes.
#define BREVOLDTRACK_PACKAGE_FIELDS(X, X_ARRAY) \
    X_ARRAY(float, worldMatrix, 16, "float[16]") \
    X_ARRAY(float, worldPosition, 3, "float[3]") \
    X(void*, currentMapPoint, "void*") \
    X(void*, nextMapPoint, "void*") \
    X(int32_t, laps, "int32") \
    X(float, distanceFromStart, "float")

#define BREVOLDTRACK_EFFECT_RECORD_FIELD(type, name, text) type name;
// The length is used as an expression inside the brackets, so rows can pass sums and products such
// as NUM_CRASH_SOUND * 3 without extra parentheses.
#define BREVOLDTRACK_EFFECT_RECORD_ARRAY(type, name, n, text) type name[n];

// One description class per record: `tStruct` is the record, STRUCT_NAME its struct
// name and `of` the record of an environment that holds it (null otherwise).
#define BREVOLDTRACK_EFFECT_RECORD_CLASS(Class, FIELDS)                                   \
    class Class : public INativeStruct {                                                  \
    public:                                                                               \
        struct tStruct {                                                                  \
            FIELDS(BREVOLDTRACK_EFFECT_RECORD_FIELD, BREVOLDTRACK_EFFECT_RECORD_ARRAY)    \
        };                                                                                \
        static constexpr const char* STRUCT_NAME = #Class;                                \
        Class();                                                                          \
        void print() override {}                                                          \
        uint32_t getStructSize() override { return sizeof(tStruct); }                     \
        static tStruct* of(IScriptEnvironment* environment);                              \
    };

// A new record needs its list above, a line here and a matching definition line in the .cpp;
// without the last one its constructor and `of` are missing at link time. The class macro already
// ends in a semicolon. STRUCT_NAME is made from the class name, so renaming a class also changes
// the key its record is looked up by.
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackCarEffectControlScriptNativeStruct, BREVOLDTRACK_CAR_EFFECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackSparkEmitterScriptNativeStruct, BREVOLDTRACK_SPARK_EMITTER_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackSimblockLightScriptNativeStruct, BREVOLDTRACK_SIMBLOCK_LIGHT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackFakePostEffectNativeStruct, BREVOLDTRACK_FAKE_POST_EFFECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackDynamicObjectControlScriptNativeStruct, BREVOLDTRACK_DYNAMIC_OBJECT_FIELDS)
BREVOLDTRACK_EFFECT_RECORD_CLASS(cBrevoldTrackPackageControlScriptNativeStruct, BREVOLDTRACK_PACKAGE_FIELDS)

#undef BREVOLDTRACK_EFFECT_RECORD_CLASS
#undef BREVOLDTRACK_EFFECT_RECORD_FIELD
#undef BREVOLDTRACK_EFFECT_RECORD_ARRAY

using tBrevoldTrackCarEffectRecord = cBrevoldTrackCarEffectControlScriptNativeStruct::tStruct;
using tBrevoldTrackSparkRecord = cBrevoldTrackSparkEmitterScriptNativeStruct::tStruct;
using tBrevoldTrackSimblockLightRecord = cBrevoldTrackSimblockLightScriptNativeStruct::tStruct;
using tBrevoldTrackFakePostEffectRecord = cBrevoldTrackFakePostEffectNativeStruct::tStruct;
using tBrevoldTrackDynamicObjectRecord = cBrevoldTrackDynamicObjectControlScriptNativeStruct::tStruct;
using tBrevoldTrackPackageRecord = cBrevoldTrackPackageControlScriptNativeStruct::tStruct;

// Room for `capacity` 4-byte elements in a plain heap block, count 0; false
// (logged) without memory. freeRecordArray frees the block and clears it.
bool allocRecordArray(IScript::tArray* array, uint32_t capacity);
// Only for arrays whose block came from allocRecordArray or the same C heap, because it calls
// std::free. Null is accepted. Other copies of the array header are not cleared and must not be
// used afterwards.
void freeRecordArray(IScript::tArray* array);
