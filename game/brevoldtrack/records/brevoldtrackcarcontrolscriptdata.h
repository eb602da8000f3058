/*
 * Lays out a car's control record and its AI driver's record from two macro field lists. A list
 * expands here into the members of tStruct and again in the .cpp into the calls that describe
 * those members, so the list macros stay defined after this header while the two helper macros do
 * not. Code reaches a live record through `of`, which looks it up in a script environment under
 * STRUCT_NAME. The AI record points at car records, so the car class has to be defined before the
 * AI class.
 */
#pragma once
#include <cstdint>

#include "implementation/render/drawdata.h"
#include "implementation/script/inativestruct.h"

// Forward declarations are enough for these classes because the records hold only pointers to
// them. The records have no destructor either, so dropping a record releases none of the objects
// its pointers name.
class ICameraAttached;
class ICarPhysicsComponent;
class IObject;
class IScriptComponent;
class IScriptEnvironment;
// The car record holds two pointers to this class in followCameras. A source file that calls
// through them has to include the camera's own header.
class cBrevoldTrackFollowCamera;
// A drafting line's scrolling texture offset, handed to its render component.
struct cUvData : IUvData {};

// One car's shared record: what the keymap, the control script, the script
// component, the physics car, the AI driver and the race scripts exchange by
// field name. The list is the record's field order; the same list makes the
// record and its description, so the two never drift apart.
#define BREVOLDTRACK_CAR_CONTROL_FIELDS(X, X_ARRAY) \
    X(float, keyAccelerate, "float") \
    X(float, keyBreak, "float") \
    X(float, keyLeft, "float") \
    X(float, keyRight, "float") \
    X(float, keyReset, "float") \
    X(float, keyUpShift, "float") \
    X(float, keyDownShift, "float") \
    X(float, keyHandbrake, "float") \
    X(float, keyAiControl, "float") \
    X(float, keyNitroControl, "float") \
    X(float, keyLookBehind, "float") \
    X(float, keyChangeCamera, "float") \
    X(float, keyHorn, "float") \
    X(float, keySpeedMatch, "float") \
    X(float, centreOfMassX, "float") \
    X(float, centreOfMassY, "float") \
    X(float, centreOfMassZ, "float") \
    X(float, bodyDimensionX, "float") \
    X(float, bodyDimensionY, "float") \
    X(float, bodyDimensionZ, "float") \
    X(float, bodyLocalPoseX, "float") \
    X(float, bodyLocalPoseY, "float") \
    X(float, bodyLocalPoseZ, "float") \
    X(float, wheelMass, "float") \
    X(float, wheelRadius, "float") \
    X(float, wheelbase, "float") \
    X(float, trackFront, "float") \
    X(float, trackRear, "float") \
    X(float, damperFront, "float") \
    X(float, springFront, "float") \
    X(float, targetValueFront, "float") \
    X(float, suspensionTravelFront, "float") \
    X(float, damperRear, "float") \
    X(float, springRear, "float") \
    X(float, targetValueRear, "float") \
    X(float, suspensionTravelRear, "float") \
    X(float, lateralExtremumSlipFront, "float") \
    X(float, lateralExtremumValueFront, "float") \
    X(float, lateralAsymptoteSlipFront, "float") \
    X(float, lateralAsymptoteValueFront, "float") \
    X(float, lateralStiffnessFront, "float") \
    X(float, lateralExtremumSlipRear, "float") \
    X(float, lateralExtremumValueRear, "float") \
    X(float, lateralAsymptoteSlipRear, "float") \
    X(float, lateralAsymptoteValueRear, "float") \
    X(float, lateralStiffnessRear, "float") \
    X(float, lateralExtremumValueRearUpdate, "float") \
    X(float, lateralAsymptoteValueRearUpdate, "float") \
    X(float, longitudalExtremumSlipFront, "float") \
    X(float, longitudalExtremumValueFront, "float") \
    X(float, longitudalAsymptoteSlipFront, "float") \
    X(float, longitudalAsymptoteValueFront, "float") \
    X(float, longitudalStiffnessFront, "float") \
    X(float, longitudalExtremumSlipRear, "float") \
    X(float, longitudalExtremumValueRear, "float") \
    X(float, longitudalAsymptoteSlipRear, "float") \
    X(float, longitudalAsymptoteValueRear, "float") \
    X(float, longitudalStiffnessRear, "float") \
    X(float, wheelFrontLeftTorque, "float") \
    X(float, wheelFrontRightTorque, "float") \
    X(float, wheelRearLeftTorque, "float") \
    X(float, wheelRearRightTorque, "float") \
    X(float, wheelFrontLeftBrakeForce, "float") \
    X(float, wheelFrontRightBrakeForce, "float") \
    X(float, wheelRearLeftBrakeForce, "float") \
    X(float, wheelRearRightBrakeForce, "float") \
    X(float, wheelFrontLeftRotationSpeed, "float") \
    X(float, wheelFrontRightRotationSpeed, "float") \
    X(float, wheelRearLeftRotationSpeed, "float") \
    X(float, wheelRearRightRotationSpeed, "float") \
    X(float, wheelFrontLeftSteer, "float") \
    X(float, wheelFrontRightSteer, "float") \
    X(float, steerSense, "float") \
    X(float, maxSteerAngle, "float") \
    X(float, speedSteerCoeff, "float") \
    X(float, velocity, "float") \
    X(float, prevVelocity, "float") \
    X(float, maxSpeed, "float") \
    X(float, aeroCoeff, "float") \
    X(float, analogSteerSense, "float") \
    X(float, maxTorque, "float") \
    X(float, maxRpm, "float") \
    X(float, minRpm, "float") \
    X(float, upShiftRpm, "float") \
    X(float, downShiftRpm, "float") \
    X(float, idleRpm, "float") \
    X(float, nTorquePoints, "float") \
    X(float, nGears, "float") \
    X(float, gear0, "float") \
    X(float, gear1, "float") \
    X(float, gear2, "float") \
    X(float, gear3, "float") \
    X(float, gear4, "float") \
    X(float, gear5, "float") \
    X(float, gear6, "float") \
    X(float, drive, "float") \
    X(float, shiftTime, "float") \
    X(float, lateralTireFunctionChangingParamFront, "float") \
    X(float, lateralTireFunctionChangingParamRear, "float") \
    X(float, lateralFrontMultiplier, "float") \
    X(float, lateralRearMultiplier, "float") \
    X(float, lateralSlipAngleFrontLeft, "float") \
    X(float, lateralSlipAngleFrontRight, "float") \
    X(float, lateralSlipAngleRearLeft, "float") \
    X(float, lateralSlipAngleRearRight, "float") \
    X(float, longitudalSlipAngleFrontLeft, "float") \
    X(float, longitudalSlipAngleFrontRight, "float") \
    X(float, longitudalSlipAngleRearLeft, "float") \
    X(float, longitudalSlipAngleRearRight, "float") \
    X(float, differentialRatio, "float") \
    X(float, wheelLimitYFront, "float") \
    X(float, wheelLimitYRear, "float") \
    X(float, mass, "float") \
    X(float, springmultiplier, "float") \
    X(float, differentialLock, "float") \
    X(float, brakeForce, "float") \
    X(float, handbrakeForce, "float") \
    X(float, wheelDistribution, "float") \
    X(float, drivemodifier, "float") \
    X(float, newDriveModifier, "float") \
    X(float, gasPedal, "float") \
    X(float, brakePedal, "float") \
    X(float, steerAngle, "float") \
    X(float, maxTorque_0, "float") \
    X(float, maxTorque_1, "float") \
    X(float, brakeForce_0, "float") \
    X(float, brakeForce_1, "float") \
    X(float, aeroCoeff_0, "float") \
    X(float, aeroCoeff_1, "float") \
    X(float, brakeDistance, "float") \
    X(float, acceleration, "float") \
    X(float, steerDistance, "float") \
    X(float, wheelSlipFrontLeft, "float") \
    X(float, wheelSlipFrontRight, "float") \
    X(float, wheelSlipRearLeft, "float") \
    X(float, wheelSlipRearRight, "float") \
    X(int32_t, wheelHaveContactFrontLeft, "int32") \
    X(int32_t, wheelHaveContactFrontRight, "int32") \
    X(int32_t, wheelHaveContactRearLeft, "int32") \
    X(int32_t, wheelHaveContactRearRight, "int32") \
    X(float, distanceFromPlayerCar, "float") \
    X(float, maxDistanceFromPlayerCar, "float") \
    X(float, maxDistanceFromPlayerCarBackward, "float") \
    X(float, maxDistanceFromPlayerCarBackwardNitro, "float") \
    X(float, wheelRpmMod, "float") \
    X(float, wheelSlipMultiplierFrontLeft, "float") \
    X(float, wheelSlipMultiplierFrontRight, "float") \
    X(float, wheelSlipMultiplierRearLeft, "float") \
    X(float, wheelSlipMultiplierRearRight, "float") \
    X(float, wheelSlipMultiplierFront, "float") \
    X(float, wheelSlipMultiplierRear, "float") \
    X(void*, currentMapPoint, "void *") \
    X(void*, nextMapPoint, "void *") \
    X(float, torquePoint0X, "float") \
    X(float, torquePoint1X, "float") \
    X(float, torquePoint2X, "float") \
    X(float, torquePoint3X, "float") \
    X(float, torquePoint4X, "float") \
    X(float, torquePoint5X, "float") \
    X(float, torquePoint6X, "float") \
    X(float, torquePoint7X, "float") \
    X(float, torquePoint8X, "float") \
    X(float, torquePoint9X, "float") \
    X(float, torquePoint10X, "float") \
    X(float, torquePoint11X, "float") \
    X(float, torquePoint12X, "float") \
    X(float, torquePoint13X, "float") \
    X(float, torquePoint14X, "float") \
    X(float, torquePoint15X, "float") \
    X(float, torquePoint16X, "float") \
    X(float, torquePoint17X, "float") \
    X(float, torquePoint18X, "float") \
    X(float, torquePoint19X, "float") \
    X(float, torquePoint20X, "float") \
    X(float, torquePoint0Y, "float") \
    X(float, torquePoint1Y, "float") \
    X(float, torquePoint2Y, "float") \
    X(float, torquePoint3Y, "float") \
    X(float, torquePoint4Y, "float") \
    X(float, torquePoint5Y, "float") \
    X(float, torquePoint6Y, "float") \
    X(float, torquePoint7Y, "float") \
    X(float, torquePoint8Y, "float") \
    X(float, torquePoint9Y, "float") \
    X(float, torquePoint10Y, "float") \
    X(float, torquePoint11Y, "float") \
    X(float, torquePoint12Y, "float") \
    X(float, torquePoint13Y, "float") \
    X(float, torquePoint14Y, "float") \
    X(float, torquePoint15Y, "float") \
    X(float, torquePoint16Y, "float") \
    X(float, torquePoint17Y, "float") \
    X(float, torquePoint18Y, "float") \
    X(float, torquePoint19Y, "float") \
    X(float, torquePoint20Y, "float") \
    X_ARRAY(float, additionalForceAddToChasis, 3, "float[3]") \
    X_ARRAY(float, worldPosition, 3, "float[3]") \
    X_ARRAY(float, worldRotation, 9, "float[9]") \
    X(float, wrongWayTime, "float") \
    X(int32_t, laps, "int32") \
    X(int32_t, playerPos, "int32") \
    X(int32_t, currentCheckpointId, "int32") \
    X(int32_t, environmentLoaded, "int32") \
    X(int32_t, resetEngine, "int32") \
    X(int32_t, resetCar, "int32") \
    X(int32_t, tireFunctionUpdate, "int32") \
    X(int32_t, aiDrive, "int32") \
    X(int32_t, aiControl, "int32") \
    X(int32_t, maxNumAiModifiers, "int32") \
    X(int32_t, nAiDriveModifier, "int32") \
    X(int32_t, resetGPS, "int32") \
    X(int32_t, reverse, "int32") \
    X(int32_t, haveControl, "int32") \
    X(int32_t, contactData, "int32") \
    X(int32_t, nContactPosition, "int32") \
    X_ARRAY(float, contact0Position, 3, "float[3]") \
    X_ARRAY(float, contact0Normal, 3, "float[3]") \
    X_ARRAY(float, contact0Force, 3, "float[3]") \
    X_ARRAY(float, contact1Position, 3, "float[3]") \
    X_ARRAY(float, contact1Normal, 3, "float[3]") \
    X_ARRAY(float, contact1Force, 3, "float[3]") \
    X_ARRAY(float, contact2Position, 3, "float[3]") \
    X_ARRAY(float, contact2Normal, 3, "float[3]") \
    X_ARRAY(float, contact2Force, 3, "float[3]") \
    X_ARRAY(float, contact3Position, 3, "float[3]") \
    X_ARRAY(float, contact3Normal, 3, "float[3]") \
    X_ARRAY(float, contact3Force, 3, "float[3]") \
    X(float, gearRatioModifier, "float") \
    X(int32_t, aiModifier_0_type, "int32") \
    X(float, aiModifier_0_0_value, "float") \
    X(float, aiModifier_0_1_value, "float") \
    X(int32_t, aiModifier_1_type, "int32") \
    X(float, aiModifier_1_0_value, "float") \
    X(float, aiModifier_1_1_value, "float") \
    X(int32_t, aiModifier_2_type, "int32") \
    X(float, aiModifier_2_0_value, "float") \
    X(float, aiModifier_2_1_value, "float") \
    X(int32_t, aiModifier_3_type, "int32") \
    X(float, aiModifier_3_0_value, "float") \
    X(float, aiModifier_3_1_value, "float") \
    X(int32_t, aiModifier_4_type, "int32") \
    X(float, aiModifier_4_0_value, "float") \
    X(float, aiModifier_4_1_value, "float") \
    X(int32_t, aiModifier_5_type, "int32") \
    X(float, aiModifier_5_0_value, "float") \
    X(float, aiModifier_5_1_value, "float") \
    X(float, handBrakeSpeedCoeff, "float") \
    X(float, joySteering, "float") \
    X(float, joyAccelerate, "float") \
    X(float, joyBrake, "float") \
    X(int32_t, joyControl, "int32") \
    X(int32_t, joyAnalogSteering, "int32") \
    X(int32_t, joyAnalogAccelerate, "int32") \
    X(int32_t, joyAnalogBrake, "int32") \
    X(int32_t, nContactObjets, "int32") \
    X(int32_t, nDynamicContactObjets, "int32") \
    X(int32_t, nAllocatedContactObjects, "int32") \
    X(void*, contactObjects, "void*") \
    X(float, loadSmooth, "float") \
    X(float, negLoadSmooth, "float") \
    X_ARRAY(cBrevoldTrackFollowCamera*, followCameras, 2, "cBrevoldTrackFollowCamera*[2]") \
    X(uint32_t, nAttachedCamera, "uint32") \
    X(ICameraAttached**, attachedCameras, "ICameraAttached **") \
    X(float, nitroLevel, "float") \
    X(float, nitroTorqueModifier, "float") \
    X(float, nitroGearRatioModifier, "float") \
    X(float, nitroFlame_0_X, "float") \
    X(float, nitroFlame_0_Y, "float") \
    X(float, nitroFlame_0_Z, "float") \
    X(float, nitroFlame_0_rotateY, "float") \
    X(float, nitroFlame_1_X, "float") \
    X(float, nitroFlame_1_Y, "float") \
    X(float, nitroFlame_1_Z, "float") \
    X(float, nitroFlame_1_rotateY, "float") \
    X(float, nitroFlame_2_X, "float") \
    X(float, nitroFlame_2_Y, "float") \
    X(float, nitroFlame_2_Z, "float") \
    X(float, nitroFlame_2_rotateY, "float") \
    X(float, nitroFlame_3_X, "float") \
    X(float, nitroFlame_3_Y, "float") \
    X(float, nitroFlame_3_Z, "float") \
    X(float, nitroFlame_3_rotateY, "float") \
    X(int32_t, nNitroFlameObject, "int32") \
    X(int32_t, nitroFlameMaxScaleIncreasePercentage, "int32") \
    X(IObject**, nitroFlameObjects, "IObject**") \
    X(float, frontWheelIsDrift, "float") \
    X(float, rearWheelIsDrift, "float") \
    X(float, rearWheelIsSlip, "float") \
    X(IScriptComponent*, scoringComponent, "IScriptComponent *") \
    X(IScriptEnvironment*, scoringEnvironment, "IScriptEnvironment *") \
    X(IScriptEnvironment*, effectScriptEnvironment, "IScriptEnvironment *") \
    X(float, startRpm, "float") \
    X(float, startRpmLimit, "float") \
    X(float, startRpmTorqueMultiplier, "float") \
    X(float, desiredDistanceFromPlayerCar, "float") \
    X(float, origDesiredDistanceFromPlayerCar, "float") \
    X(int32_t, startElectric, "int32") \
    X(int32_t, finished, "int32") \
    X(float, wheelContactForceFrontLeft, "float") \
    X(float, wheelContactForceFrontRight, "float") \
    X(float, wheelContactForceRearLeft, "float") \
    X(float, wheelContactForceRearRight, "float") \
    X(int32_t, drivingStyle, "int32") \
    X(int32_t, chanceToGetScoreInPercentage, "int32") \
    X(float, scoreMultiplier, "float") \
    X(uint32_t, collisionGroupMask, "uint32") \
    X(float, lateralStiffnessDividerFrontLeft, "float") \
    X(float, lateralStiffnessDividerFrontRight, "float") \
    X(float, lateralStiffnessDividerRearLeft, "float") \
    X(float, lateralStiffnessDividerRearRight, "float") \
    X(float, longitudalStiffnessDividerFrontLeft, "float") \
    X(float, longitudalStiffnessDividerFrontRight, "float") \
    X(float, longitudalStiffnessDividerRearLeft, "float") \
    X(float, longitudalStiffnessDividerRearRight, "float") \
    X(float, lateralStiffnessDividerFront, "float") \
    X(float, longitudalStiffnessDividerFront, "float") \
    X(float, lateralStiffnessDividerRear, "float") \
    X(float, longitudalStiffnessDividerRear, "float") \
    X(float, desiredDistanceFromPlayerBackward, "float") \
    X(float, desiredDistanceFromPlayerBackwardNitro, "float") \
    X(float, origDesiredDistanceFromPlayerBackward, "float") \
    X(ICarPhysicsComponent*, car, "ICarPhysicsComponent *") \
    X(float, contactStiffnessFadeTime, "float") \
    X(int32_t, inDeathCorner, "int32") \
    X(int32_t, visible, "int32") \
    X(int32_t, onlineCar, "int32") \
    X(uint32_t, targetCarID, "uint32") \
    X(float, raceCompletedInPercentage, "float") \
    X(int32_t, hideCar, "int32") \
    X(float, joyPS3Accelerate, "float") \
    X(float, joyPS3Brake, "float") \
    X(float, joyPS3Steering, "float") \
    X(int32_t, ps3JoyControl, "int32") \
    X(float, joyPS3Nitro, "float") \
    X(IObject**, drafingLines, "IObject**") \
    X(cUvData**, draftingLineUvDatas, "cUvData**") \
    X(float*, draftingLinePivots, "float*") \
    X(float, draftingActive, "float") \
    X(float, draftingVelocity, "float") \
    X(float, draftingCarFrontLeftBreakForce, "float") \
    X(float, draftingCarFrontRightBreakForce, "float") \
    X(float, draftingCarRearLeftBreakForce, "float") \
    X(float, draftingCarRearRightBreakForce, "float") \
    X(float, draftingCarFrontLeftTorque, "float") \
    X(float, draftingCarFrontRightTorque, "float") \
    X(float, draftingCarRearLeftTorque, "float") \
    X(float, draftingCarRearRightTorque, "float") \
    X(float, draftingCarBrake, "float") \
    X(float, drafting, "float") \
    X(float, draftingDistance, "float") \
    X(int32_t, predictedPosition, "int32") \
    X_ARRAY(float, opponentDistances, 5, "float[5]") \
    X(int32_t, printPredictedPosition, "int32") \
    X(int32_t, speedMatchHelpPrinted, "int32") \
    X(int32_t, speedMatchKeyCode, "int32") \
    X(float, autoUserTestMaxVelocity, "float") \
    X(float, nitroBonus, "float") \
    X(float, itemBonus, "float") \
    X(float, driftBonus, "float") \
    X(float, draftBonus, "float") \
    X(float, speedBonus, "float") \
    X(float, nitroLevelMin, "float") \
    X(float, keyPressedDrafingDistance, "float") \
    X(float, draftDistance, "float") \
    X(int32_t, canUseSpeedMatch, "int32") \
    X(int32_t, startPointId, "int32") \
    X(char*, configuration1, "char*") \
    X(char*, configuration2, "char*") \
    X(char*, configuration3, "char*") \
    X(char*, configuration4, "char*") \
    X(char*, configuration5, "char*") \
    X(int32_t, configurationID, "int32") \
    X(bool, buldozer, "bool") \
    X(bool, leech, "bool") \
    X(bool, glasscar, "bool") \
    X(bool, padding, "bool") \
    X_ARRAY(void*, buldozerCars, 5, "void*[5]") \
    X_ARRAY(float, buldozerTimes, 5, "float[5]") \
    X(void*, loopScriptData, "void*") \
    X(tStruct*, draftingCar, "cBrevoldTrackCarControlScriptNativeStruct::tStruct*") \
    X(float, maxAdditionalDistance, "float")

// The AI driver's list, with the same row shape as the car's: C++ type, field name, type text, and
// for X_ARRAY a length before the text. Several names also occur in the car list, among them
// maxSpeed, brakeDistance, drivingStyle, drivemodifier and inDeathCorner. They are separate
// storage, so writing one here leaves the car's value alone until some code copies it; carData and
// playerCarData lead to the car records. Rows are joined by backslashes, so a // comment inside
// the list would swallow the rows after it.
#define BREVOLDTRACK_AI_CONTROL_FIELDS(X, X_ARRAY) \
    X(float, aiGasPedal, "float") \
    X(float, aiBrakePedal, "float") \
    X(float, aiSteeringWheel, "float") \
    X(float, carSpeed, "float") \
    X(float, brakeDistance, "float") \
    X(float, acceleration, "float") \
    X(float, steerDistance, "float") \
    X(float, maxSpeed, "float") \
    X(float, steeringWheel, "float") \
    X(float, wheelSlipFrontLeft, "float") \
    X(float, wheelSlipFrontRight, "float") \
    X(float, wheelSlipRearLeft, "float") \
    X(float, wheelSlipRearRight, "float") \
    X(int32_t, carReset, "int32") \
    X_ARRAY(float, carRotation, 9, "float[9]") \
    X_ARRAY(float, carPosition, 3, "float[3]") \
    X(int32_t, drivingStyle, "int32") \
    X(int32_t, raceMode, "int32") \
    X(float, aiNitroKey, "float") \
    X(float, nitroUseTime, "float") \
    X(int32_t, canUseNitro, "int32") \
    X(int32_t, score, "int32") \
    X(cBrevoldTrackCarControlScriptNativeStruct::tStruct*, playerCarData, "cBrevoldTrackCarControlScriptNativeStruct::tStruct*") \
    X(cBrevoldTrackCarControlScriptNativeStruct::tStruct*, carData, "cBrevoldTrackCarControlScriptNativeStruct::tStruct*") \
    X(float, drivemodifier, "float") \
    X(int32_t, deathCornerOnMap, "int32") \
    X(int32_t, inDeathCorner, "int32") \
    X(float, elapsedTime, "float") \
    X(float, offset, "float") \
    X(uint8_t, isFlyingStartActive, "uint8") \
    X(uint8_t, needToSlowDown, "uint8") \
    X_ARRAY(char, padding, 2, "char[2]")

// Turns a list row into a plain member. The text is ignored here, and the compiler does not
// compare it with the type, so a row whose type changes from float to int32_t needs its text
// changed from "float" to "int32" by hand as well.
#define BREVOLDTRACK_RECORD_FIELD(type, name, text) type name;
// The length n sizes the member, while the description reads only the text, so the two have to be
// changed together. For example, opponentDistances has n = 5 and the text "float[5]"; raising n
// alone would enlarge the record but still describe five floats.
#define BREVOLDTRACK_RECORD_ARRAY(type, name, n, text) type name[n];

// Description and lookup for the car record. The object of this class only describes the layout;
// the data lives in a tStruct held by an environment. NOT_SET is the largest finite float, so an
// unset distance compares greater than any other finite one. A test for it should compare with the
// constant before the value goes into arithmetic, since doubling it, for example, already
// overflows to infinity.
class cBrevoldTrackCarControlScriptNativeStruct : public INativeStruct {
public:
    // The record itself, a plain struct with no initialisers. A tStruct made without zeroing or
    // filling it has indeterminate numbers and pointers, so its creator has to set them before a
    // reader tests a pointer for null or a flag for 0.
    struct tStruct {
        // Members follow the order of the list, so inserting or moving a row shifts the offset of
        // the fields after it, and code built against the old order must be rebuilt. The row for
        // draftingCar uses the bare name tStruct, which works because the list expands inside the
        // struct of that name. The list ends with that pointer and one float, so with 8-byte
        // pointers the compiler adds 4 unnamed bytes at the end to keep the size a multiple of 8.
        BREVOLDTRACK_CAR_CONTROL_FIELDS(BREVOLDTRACK_RECORD_FIELD, BREVOLDTRACK_RECORD_ARRAY)
    };
    // The key under which `of` looks for the record in an environment. It is a handwritten
    // literal, so renaming the class does not change it. If it stops matching the name the
    // environment uses, `of` returns null and the record looks absent, with no compile error.
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackCarControlScriptNativeStruct";
    // The value of `newDriveModifier` and the distance fields that means "not set".
    static constexpr float NOT_SET = 3.4028235e38f;

    // Runs the car list through the describing macros in the .cpp and then hands over the record's
    // size for the tail padding. A new row in the list is therefore described without touching the
    // constructor.
    cBrevoldTrackCarControlScriptNativeStruct();
    // Deliberately empty body: asking this description to print writes nothing.
    void print() override {}
    // The size comes from the compiler, gaps and tail included, so it follows the list and the
    // pointer width of the build. Adding up the sizes of the rows by hand can give a smaller
    // number.
    uint32_t getStructSize() override { return sizeof(tStruct); }
    // The record of a car environment, or null when it holds none.
    static tStruct* of(IScriptEnvironment* environment);
    // How many of the car's contact objects its array holds: the count, at
    // most the allocated size; 0 without an array.
    static int32_t heldContactCount(const tStruct* car)
    {
        // A null car and a car without an array both count as holding nothing, so a caller can use
        // the result as a loop bound without testing either pointer itself.
        if (!car || !car->contactObjects) return 0;
        // The smaller of the two numbers wins, because the count may exceed the room in the array.
        // With nContactObjets 12 and nAllocatedContactObjects 8 the result is 8, so a loop stops
        // at index 7; with 3 and 8 it is 3, and the unused slots are not read. Both numbers are
        // signed, as is the result.
        return car->nContactObjets < car->nAllocatedContactObjects ? car->nContactObjets
                                                                    : car->nAllocatedContactObjects;
    }
};

// The AI driver's record of one car.
class cBrevoldTrackAiControlScriptNativeStruct : public INativeStruct {
public:
    // The AI driver's data for one car, again without initialisers. With 8-byte pointers the
    // fields before playerCarData take 32 * 4 = 128 bytes, the two pointers end at 144, and the
    // five 4-byte fields after them end at 164. The two uint8_t flags and the two padding chars
    // fill the last 4 bytes, giving 168, a multiple of 8 that needs no hidden tail.
    struct tStruct {
        // The padding row names bytes the compiler would otherwise add silently after
        // needToSlowDown. A third one-byte flag should take its byte from that row, shrinking both
        // the length and the text, if the record is to keep its size.
        BREVOLDTRACK_AI_CONTROL_FIELDS(BREVOLDTRACK_RECORD_FIELD, BREVOLDTRACK_RECORD_ARRAY)
    };
    // A different key from the car record's, so one environment can hold both records and the two
    // `of` lookups cannot return each other's data.
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackAiControlScriptNativeStruct";

    // Describes the AI list in the same way as the car class does its own, with the same two
    // describing macros in the .cpp. A change to those macros therefore affects both records.
    cBrevoldTrackAiControlScriptNativeStruct();
    // Prints nothing, like the car description.
    void print() override {}
    // Measures the AI record, not the car's: inside this class tStruct means the struct declared
    // just above.
    uint32_t getStructSize() override { return sizeof(tStruct); }
    // The AI record of an environment, or null when the environment is null or has no parameter of
    // this name. Callers have to test the result, since a car environment may exist without an AI
    // record in it. A found record does not promise that its carData and playerCarData are set;
    // those need their own check.
    static tStruct* of(IScriptEnvironment* environment);
};

#undef BREVOLDTRACK_RECORD_FIELD
#undef BREVOLDTRACK_RECORD_ARRAY

using tBrevoldTrackCarRecordData = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
using tBrevoldTrackAiRecordData = cBrevoldTrackAiControlScriptNativeStruct::tStruct;
