/*
 * Describes the records of the race modes, one constructor per mode, so that their fields can be
 * found by name and not by a shared layout. Each constructor names its record, lists the fields in
 * declaration order and closes with the record's size. Modes reuse field names at different
 * offsets, so a reader must pass the struct name of the mode whose record it holds.
 */
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"

// Expects a local alias called Record, which is why each constructor declares one before its first
// entry. The field's identifier is also the name it is looked up by, so renaming a field breaks
// readers that use the old text.
#define MODE_MEMBER(field, type) NATIVE_STRUCT_MEMBER(Record, field, type)

cBrevoldTrackLoopScriptRaceNativeStructDescription::cBrevoldTrackLoopScriptRaceNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptRaceRecord;
    // The counts in the type texts are written out and do not follow NUM_LOOP_MODE_CARS or
    // NUM_LOOP_MODE_CARS_WIDE; a change to either constant needs these texts changed as well.
    MODE_MEMBER(lastCarLaps, "int32[5]");
    MODE_MEMBER(currLapTime, "float[5]");
    MODE_MEMBER(carControlScriptNativeStructs, "void *[5]");
    MODE_MEMBER(hudScriptEnvironment, "IScriptEnvironment *");
    MODE_MEMBER(laps, "int32");
    MODE_MEMBER(raceStarted, "int32");
    MODE_MEMBER(timeToModifyPositions, "float");
    MODE_MEMBER(chanceToWinAi, "int32");
    MODE_MEMBER(chanceToWinPlayer, "int32");
    // Comes after the last member. With 8-byte pointers the race members end at byte 108 while the
    // record takes 112, so the size passed here accounts for the 4 bytes no member covers.
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptKnockoutNativeStructDescription::cBrevoldTrackLoopScriptKnockoutNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptKnockoutRecord;
    MODE_MEMBER(lastCarLaps, "int32[5]");
    MODE_MEMBER(currLapTime, "float[5]");
    MODE_MEMBER(carControlScriptNativeStructs, "void *[5]");
    MODE_MEMBER(hudScriptEnvironment, "IScriptEnvironment *");
    MODE_MEMBER(laps, "int32");
    MODE_MEMBER(raceStarted, "int32");
    MODE_MEMBER(playerFellOut, "int32");
    // Five separate members, not an array, so each is looked up under its own numbered name. The
    // spelling is part of that name and must stay the same wherever it is used.
    MODE_MEMBER(pointsForCompleOneLap1, "float");
    MODE_MEMBER(pointsForCompleOneLap2, "float");
    MODE_MEMBER(pointsForCompleOneLap3, "float");
    MODE_MEMBER(pointsForCompleOneLap4, "float");
    MODE_MEMBER(pointsForCompleOneLap5, "float");
    MODE_MEMBER(knockoutSoundTimer, "float");
    // With 8-byte pointers the timer before it ends at byte 124 and this pointer starts at 128:
    // gaps can also fall between members, so an offset cannot be had by adding up the sizes.
    MODE_MEMBER(knockoutSound, "ISoundInstance*");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptRunOutNativeStructDescription::cBrevoldTrackLoopScriptRunOutNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptRunOutRecord;
    MODE_MEMBER(lastCarLaps, "int32[5]");
    MODE_MEMBER(currLapTime, "float[5]");
    MODE_MEMBER(currScoreDecrease, "float[5]");
    MODE_MEMBER(carControlScriptNativeStructs, "void *[5]");
    MODE_MEMBER(hudScriptEnvironment, "IScriptEnvironment *");
    MODE_MEMBER(aiEnvironment, "IScriptEnvironment*[5]");
    MODE_MEMBER(runOutScoreDecreasePercentage, "float");
    MODE_MEMBER(initialScore, "float");
    // Lies at byte 160 here but at 88 in the race and knockout records, with 8-byte pointers; a
    // lookup under the wrong struct name would give an address inside the record but of another
    // field.
    MODE_MEMBER(laps, "int32");
    MODE_MEMBER(raceStarted, "int32");
    MODE_MEMBER(playerFellOut, "int32");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptTimeTrialNativeStructDescription::cBrevoldTrackLoopScriptTimeTrialNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptTimeTrialRecord;
    MODE_MEMBER(maxLapTimeLimit, "float");
    // An int32, unlike the float runOutScoreDecreasePercentage. getMemberFloat would accept it,
    // both being 4 bytes, and return its bits as a float: 10 would read as about 1.4e-44.
    MODE_MEMBER(timeDecreasePercentage, "int32");
    MODE_MEMBER(carControlScriptNativeStructs, "void*[8]");
    MODE_MEMBER(hudScriptEnvironment, "void *");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription::cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptNeverGiveUpRecord;
    MODE_MEMBER(neverGiveUpMaxDistanceFromFirst, "float");
    MODE_MEMBER(neverGiveUpLapsToWin, "int32");
    MODE_MEMBER(carControlScriptNativeStructs, "void *[8]");
    // Holds the HUD's record, not its environment, despite the name; the untyped text matches
    // that. Its members are read with getMemberInt and the like, not with getInt.
    MODE_MEMBER(hudScriptEnvironment, "void *");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptMarathonNativeStructDescription::cBrevoldTrackLoopScriptMarathonNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptMarathonRecord;
    // Eight entries where race and knockout have five under the same name, so a loop over the cars
    // must take its bound from the mode.
    MODE_MEMBER(lastCarLaps, "int32[8]");
    MODE_MEMBER(currLapTime, "float[8]");
    MODE_MEMBER(carControlScriptNativeStructs, "void*[8]");
    MODE_MEMBER(hudScriptEnvironment, "void*");
    MODE_MEMBER(gameWindowScriptComponent, "void*");
    MODE_MEMBER(gameWindowScriptEnvironment, "void*");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptTimeWindowNativeStructDescription::cBrevoldTrackLoopScriptTimeWindowNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptTimeWindowRecord;
    MODE_MEMBER(timeWindowTime, "float");
    MODE_MEMBER(timeWindowTimeDecreaseFactor, "float");
    MODE_MEMBER(timeWindowLapsToWin, "int32");
    MODE_MEMBER(hudScriptEnvironment, "void *");
    MODE_MEMBER(timeWindowPlayerTime, "float[8]");
    MODE_MEMBER(currentLap, "int32[8]");
    // Named for environments, where most other modes have carControlScriptNativeStructs; a lookup
    // under that other name finds nothing in this record.
    MODE_MEMBER(carControlScriptEnvironments, "void*[8]");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptDeliveryNativeStructDescription::cBrevoldTrackLoopScriptDeliveryNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptDeliveryRecord;
    MODE_MEMBER(packageObjects, "void*[8]");
    // The three package arrays and the car array have one entry per car slot, so one index reaches
    // a car and its package together.
    MODE_MEMBER(packageControlScriptComponent, "void*[8]");
    MODE_MEMBER(packageControlScriptEnvironments, "void*[8]");
    MODE_MEMBER(carControlScriptNativeStructs, "void*[8]");
    MODE_MEMBER(hudScriptEnvironment, "void*");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptHitThePolesNativeStructDescription::cBrevoldTrackLoopScriptHitThePolesNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptHitThePolesRecord;
    MODE_MEMBER(carControlScriptEnvironments, "void*[8]");
    MODE_MEMBER(hudScriptEnvironment, "void*");
    MODE_MEMBER(numPoles, "int32");
    // getMemberInt on this name reads hitPoles[0] alone; the other cars' counts are reached by
    // indexing from memberAddress.
    MODE_MEMBER(hitPoles, "int32[8]");
    // This and poleIsHit are described as bare pointers, so the description does not tell their
    // length: it is numPoles, and the three must change together.
    MODE_MEMBER(poles, "void *");
    MODE_MEMBER(poleIsHit, "void *");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptTutorialNativeStructDescription::cBrevoldTrackLoopScriptTutorialNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptTutorialRecord;
    MODE_MEMBER(carControlScriptNativeStructs, "void*[5]");
    MODE_MEMBER(hudScriptEnvironment, "IScriptEnvironment*");
    MODE_MEMBER(messageBoxScriptComponent, "IScriptComponent*");
    MODE_MEMBER(idleTimer, "float");
    MODE_MEMBER(messageTimer, "float");
    // These last four members are one byte each. getMemberInt needs four, so it answers its
    // fallback for them and setMemberInt writes nothing; they are reached through memberAddress.
    // That holds for raceStarted too, which is an int32 in the other modes that have it.
    MODE_MEMBER(tutorialID, "uint8");
    MODE_MEMBER(raceStarted, "uint8");
    MODE_MEMBER(waitingForMessage, "uint8");
    MODE_MEMBER(lastPlayerCarCheckpointId, "uint8");
    addTailPadding(sizeof(Record));
}

cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription::cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription()
{
    using Record = tBrevoldTrackLoopScriptSuddenDeathRecord;
    MODE_MEMBER(lastCarLaps, "int32[5]");
    MODE_MEMBER(currLapTime, "float[5]");
    MODE_MEMBER(carControlScriptNativeStructs, "void *[5]");
    MODE_MEMBER(hudScriptEnvironment, "class IScriptEnvironment *");
    MODE_MEMBER(laps, "int32");
    MODE_MEMBER(raceStarted, "int32");
    // Shares its name with the run out record's field but lies at byte 96 here and 156 there, with
    // 8-byte pointers.
    MODE_MEMBER(initialScore, "float");
    MODE_MEMBER(playerFellOut, "int32");
    addTailPadding(sizeof(Record));
}

#undef MODE_MEMBER
