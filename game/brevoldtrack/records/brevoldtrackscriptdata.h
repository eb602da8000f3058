#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ICamera;
class ICarPhysicsComponent;
class ICursor;
class ILevel;
class IObject;
class IRenderTarget;
class IScriptComponent;
class IScriptEnvironment;
class cBrevoldTrackCountdown;
class cBrevoldTrackFollowCamera;
class cBrevoldTrackGPS;
class cBrevoldTrackMiniMap;
class cBrevoldTrackPause;
class cBrevoldTrackProfile;

constexpr uint32_t NUM_STATUS_LABEL_PER_LINE = 4;
constexpr uint32_t NUM_BREVOLDTRACK_SCRIPT_DATA = 35;

// What the racing game's scripts share with its follow and attached cameras:
// the field of view the camera uses, and two values scripts fill.
struct tBrevoldTrackFollowCameraRecord {
    float fov;
    float motionBlurFactor;
    float deltaTime;
};

class cBrevoldTrackFollowCameraNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackFollowCameraNativeStruct";
    cBrevoldTrackFollowCameraNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tBrevoldTrackFollowCameraRecord); }
};

// The race state every race script shares through the loop script's
// environment. Records of other scripts are reached through their
// "<struct>::tStruct *" fields, kept here as untyped pointers.
struct cBrevoldTrackLoopScriptStruct {
    ILevel* level;
    IScriptEnvironment* lensFlareScriptEnvironment;
    cBrevoldTrackMiniMap* minimap;
    IScript::tArray collidedObjectArray;
    IScript::tArray objectCollisionTimeArray;
    void* statusLabels[5][NUM_STATUS_LABEL_PER_LINE];
    IObject* statusLabelsBckObj[5];
    const char* playerNames[5];
    void* carControlScriptNativeStructs[5];
    int32_t carCollisionDisabled[5];
    int32_t activeCameraIdx;
    char activeCameraName[128];
    float reverbMax;
    IRenderTarget* view3dRenderTarget;
    IRenderTarget* mainRenderTarget;
    IRenderTarget* shadowRenderTarget;
    IRenderTarget* depthRenderTarget;
    ICamera* prevActiveCamera;
    IScriptComponent* pauseWindowScriptComponent;
    IScriptComponent* yesNoWindowScriptComponent;
    IScriptComponent* afterSummaryWindowScriptComponent;
    cBrevoldTrackPause* pauseNode;
    cBrevoldTrackGPS* gps;
    ICarPhysicsComponent* playerCar;
    int32_t carVisible[5];
    int32_t playerInputComponentIndex;
    char nextRace[32];
    void* helpScreenData;
    int32_t helpScreenShown;
    void* cutSceneData;
    int32_t cutSceneStarted;
    void* summaryScreenData;
    void* simblockLightScriptData;
    void* achievementScriptData;
    void* nameEnterData;
    void* lanGameScriptData;
    int32_t carResetTextShowedStatus;
    float showCarResetTextTimer;
    float showRaceTypeTimer;
    float fadeTimer;
    float origGlobalVolume;
    int32_t quitRace;
    int32_t restartRace;
    int32_t startRace;
    int32_t initRace;
    int32_t doPause;
    int32_t doUnPause;
    int32_t paused;
    int32_t profileUpdated;
    int32_t showAfterSummaryScreen;
    int32_t waitForAchievementShowing;
    int32_t carCameraStarted;
    float dynamicObjectUpwardForce;
    float dynamicObjectBackwardForce;
    float activeCameraMatrix[16];
    float prevActiveCameraMatrix[16];
    IScriptEnvironment* fakePostEffectScriptEnvironemt;
    IScriptEnvironment* hudEnvironment;
    IScriptEnvironment* menuScriptEnvironment;
    cBrevoldTrackFollowCamera* playerFollowCamera;
    int32_t bestRaceMin;
    int32_t bestRaceSec;
    int32_t bestRaceMiliSec;
    float raceTimes[5];
    int32_t aiDistanceDecreaseFactor;
    int32_t currentAiDistanceDecreaseFactor;
    int32_t maxDistanceDecreaseFactor;
    void* dynamicObjectNativeStruct;
    uint32_t aiDistanceModifyStepSize;
    uint32_t aiDistanceModifyStepSize0;
    uint32_t aiDistanceModifyStepSize1;
    uint32_t aiDistanceModifyStepSize2;
    uint32_t aiDistanceModifyStepSize3;
    uint32_t aiDistanceModifyDistanceByStep;
    uint32_t aiDistanceModifyDistanceByStep0;
    uint32_t aiDistanceModifyDistanceByStep1;
    uint32_t aiDistanceModifyDistanceByStep2;
    uint32_t aiDistanceModifyDistanceByStep3;
    float aiDistanceModifyStepSizeMultiplier;
    float aiDistanceModifyStepSizeMultiplier0;
    float aiDistanceModifyStepSizeMultiplier1;
    float aiDistanceModifyStepSizeMultiplier2;
    float aiDistanceModifyStepSizeMultiplier3;
    float aiDistanceModifyMaxDistance;
    float aiDistanceModifyMaxDistance0;
    float aiDistanceModifyMaxDistance1;
    float aiDistanceModifyMaxDistance2;
    float aiDistanceModifyMaxDistance3;
    int32_t environmentLoaded;
    uint32_t lastHiddenCar;
    int32_t pauseFromCallback;
    int32_t raceMode;
    int32_t raceType;
    ICursor* cursor;
    int32_t forceReverb;
    int32_t multiPaused;
    int32_t autoReplayState;
    cBrevoldTrackCountdown* countdown;
    int32_t perfectLap;
    int32_t prevLap;
    cBrevoldTrackProfile* profile;
    int32_t showNextAchivement;
    int32_t splitScreenInputComponentIndex;
    float playerTime;
    float wrongWayReplaceTime;
};

class cBrevoldTrackLoopScriptStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackLoopScriptStruct";
    cBrevoldTrackLoopScriptStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackLoopScriptStruct); }
};

// One row per script record of the game, in registration order; `make` is
// null for a record whose description is not part of this build yet.
struct tBrevoldTrackScriptDataRow {
    const char* structName;
    INativeStruct* (*make)();
};
const tBrevoldTrackScriptDataRow* getBrevoldTrackScriptDataRows(); // NUM_BREVOLDTRACK_SCRIPT_DATA rows

// Registers the racing game's script data descriptions with the native-struct
// container, in table order; run before any racing-game environment or
// attached camera is made. A name already registered is left as it is, and
// nothing happens while the container does not exist.
void registerBrevoldTrackScriptData();
// Takes the game's descriptions out of the container again and deletes them
// (the game itself leaves them to the container; tests clean up with it).
void unregisterBrevoldTrackScriptData();
