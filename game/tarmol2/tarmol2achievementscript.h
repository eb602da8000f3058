#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

class IScriptComponent;
class IScriptEnvironment;
class ITarmol2Profile;

// The counts of one level that the castle's achievement conditions test.
// The script that keeps them comes with the achievements; the record is
// registered already, so other scripts find its fields by name.
struct cTarmol2AchievementScriptNativeStruct {
    IScriptComponent* levelScriptComponent;
    IScriptEnvironment* menuScriptEnvironment;
    ITarmol2Profile* profile;
    int32_t numCaptures;
    float areaPercentage;
    uint8_t numCapturedUnActivatedCatapults;
    uint8_t numCapturedActivatedCatapults;
    uint8_t numCapturedPowerups;
    uint8_t numCapturedGreenDragons;
    uint8_t numCapturedBoneDragons;
    uint8_t numCapturedBlackDragons;
    uint8_t numCapturedRedDragons;
    uint8_t numCapturedBloodBats;
    uint8_t numCapturedBallistas;
    uint8_t numCapturedOgres;
    uint8_t numCapturedTowers;
    uint8_t numCapturedOrcTowers;
    uint16_t numCapturedZombies;
    uint8_t numCapturedLomrats;
    uint8_t nSunflowersCollected;
    int32_t powerupMask;
};

class cTarmol2AchievementScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2AchievementScriptNativeStruct";
    cTarmol2AchievementScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2AchievementScriptNativeStruct); }
};
