/*
 * Describes the achievement script's record field by field, in the struct's own order, so that
 * scripts can reach the counts by name.
 */
#include "game/tarmol2/tarmol2achievementscript.h"

cTarmol2AchievementScriptNativeStructDescription::cTarmol2AchievementScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2AchievementScriptNativeStruct, field, type)
    M(levelScriptComponent, "IScriptComponent *");
    M(menuScriptEnvironment, "IScriptEnvironment *");
    M(profile, "ITarmol2Profile *");
    M(numCaptures, "int32");
    M(areaPercentage, "float");
    M(numCapturedUnActivatedCatapults, "uint8");
    M(numCapturedActivatedCatapults, "uint8");
    M(numCapturedPowerups, "uint8");
    M(numCapturedGreenDragons, "uint8");
    M(numCapturedBoneDragons, "uint8");
    M(numCapturedBlackDragons, "uint8");
    M(numCapturedRedDragons, "uint8");
    M(numCapturedBloodBats, "uint8");
    M(numCapturedBallistas, "uint8");
    M(numCapturedOgres, "uint8");
    M(numCapturedTowers, "uint8");
    M(numCapturedOrcTowers, "uint8");
    M(numCapturedZombies, "uint16");
    M(numCapturedLomrats, "uint8");
    M(nSunflowersCollected, "uint8");
    M(powerupMask, "int32");
#undef M
    // The fields end before the struct does: with 8-byte pointers powerupMask ends at byte 52
    // while sizeof is 56, so 4 bytes remain to be accounted for.
    addTailPadding(sizeof(cTarmol2AchievementScriptNativeStruct));
}
