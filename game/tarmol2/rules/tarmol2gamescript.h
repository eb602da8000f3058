#pragma once
#include <cstdint>

#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class ICaptureArea;
class IIntermediateLineObject;
class IIntermediateRender;
class ILevel;
class ILineGeometry;
class IObject;
class IRenderTarget;
class IScriptComponent;
class ISoundInstance;
class cText;
class cTarmol2BackgroundGeometry;

constexpr uint32_t NUM_SUNFLOWERS = 4;
constexpr uint32_t NUM_BACKGROUND_OBJECTS = 1;
constexpr uint32_t MAX_NUM_TARMOL2_POWERUPS = 4;
constexpr uint32_t NUM_TEXT_TYPES = 18;
constexpr uint32_t NUM_SCORE_TYPES = 2;
constexpr uint32_t NUM_MAX_CUSTOM_TEXTS = 4;
constexpr uint32_t NUM_TARMOL2_ACHIEVEMENTS = 26;
constexpr uint32_t NUM_TARMOL2_MAGIC_POWDERS = 100;
constexpr uint32_t TARMOL2_NUM_UNLOCKABLE_POWERUPS = 9;
constexpr uint8_t TARMOL2_TUTORIAL_TERRITORY = 254;

enum eLevelStartState : int32_t {
    LEVEL_START_WAITING = 0,
    LEVEL_START_FADING_IN = 1,
    LEVEL_START_RUNNING = 2
};

// The rules state of one castle level, shared with every castle script by
// struct and member name. Pointers are borrowed unless the rules' init made them.
struct cTarmol2GameScriptNativeStruct {
    enum : uint8_t {
        POSTCAPTURE_PLAYING = 0,
        POSTCAPTURE_WAITING = 1,
        POSTCAPTURE_CAPTURING = 2,
        POSTCAPTURE_FINISHED = 3
    };

    IScriptComponent* tutorialScriptComponent;
    IScriptEnvironment* tutorialScriptEnvironment;
    IScriptEnvironment* playerControlScriptEnvironment;
    IScriptEnvironment* hudScriptEnvironment;
    IRenderTarget* mainRenderTarget;
    ITarmol2Profile* profile;
    int8_t paused;
    int8_t playerHasLostALife;
    uint8_t currTerritory;
    uint8_t currCastle;
    IObject* sunflowers[NUM_SUNFLOWERS];
    IObject* levelEdgeLineObject;
    ILineGeometry* levelEdgeLineGeometry;
    float capturedLevelAreaSize;
    float totalLevelAreaSize;
    float whiteFlashTimer;
    IObject* whiteFlashObject;
    cTarmol2BackgroundGeometry* whiteFlashGeometry;
    IObject* backgroundObjects[NUM_BACKGROUND_OBJECTS];
    cTarmol2BackgroundGeometry* backgroundGeometries[NUM_BACKGROUND_OBJECTS];
    char backgroundMaterialName[64];
    char backgroundTextureName[64];
    float lastCapturedAreaMin[2];
    float lastCapturedAreaMax[2];
    ICaptureArea* captureArea;
    float levelTimeRemaining;
    float levelTime;
    float timeFlashTime;
    IScriptComponent** capturableEntityScriptComponents;
    uint32_t nCapturableEntityScriptComponents;
    int32_t powerupTypes[MAX_NUM_TARMOL2_POWERUPS];
    IObject* powerupObjs[MAX_NUM_TARMOL2_POWERUPS];
    float powerupTimeLeft[MAX_NUM_TARMOL2_POWERUPS];
    cText* powerupTimeLeftText[MAX_NUM_TARMOL2_POWERUPS];
    float powerupAnimationTimer[MAX_NUM_TARMOL2_POWERUPS];
    float powerupPopTime;
    float powerupRadius;
    uint8_t powerupActiveFrameId[MAX_NUM_TARMOL2_POWERUPS];
    float powerupPos[MAX_NUM_TARMOL2_POWERUPS][2];
    ISoundInstance* powerupDissolveSounds[MAX_NUM_TARMOL2_POWERUPS];
    uint32_t movingTextObjIds[NUM_TEXT_TYPES];
    uint32_t movingTextScoreObjIds[NUM_SCORE_TYPES];
    IObject** movingTextScoreObjs;
    IObject** movingTextObjs;
    cText* movingTextCustomTexts[NUM_MAX_CUSTOM_TEXTS];
    float movingTextCustomTextPositions[NUM_MAX_CUSTOM_TEXTS][3];
    int8_t* movingTextCustomTextIndices;
    uint32_t movingTextCustomTextsMask;
    int32_t* movingTextTypes;
    float* movingTextTimers;
    int32_t nMovingTexts;
    float movingTextDestination[2];
    float extraLifeTextTime;
    IObject* extraLifeTextObjs[2];
    IScriptComponent* achievementScriptComponent;
    IScript::tArray unlockedAchievementQueue;
    float showAchievementTimeLeft;
    IObject* achievementUnlockedObjects[2];
    IObject* achievementUnlockedIcons[NUM_TARMOL2_ACHIEVEMENTS];
    cText* achievementUnlockedText;
    float originalMusicVolume;
    ISoundInstance* countdownSound;
    float scoreStampFlashTimer;
    IObject* magicPowderObjects[NUM_TARMOL2_MAGIC_POWDERS];
    float magicPowderTimer;
    float magicPowderFpsValues[NUM_TARMOL2_MAGIC_POWDERS];
    uint8_t magicPowderActiveFrameIds[NUM_TARMOL2_MAGIC_POWDERS];
    float magicPowderAnimationTimers[NUM_TARMOL2_MAGIC_POWDERS];
    uint32_t nMagicPowders;
    Vector4** wallPoints;
    uint32_t* nWallPoints;
    uint32_t nWalls;
    Vector4** waterPoints;
    uint32_t* nWaterPoints;
    uint32_t nWaters;
    Vector4** swampPoints;
    uint32_t* nSwampPoints;
    uint32_t nSwamps;
    Vector4** castlePoints;
    uint32_t* nCastlePoints;
    uint32_t nCastles;
    float zombieSoundTimer;
    uint8_t previouslyPlayedMusicId;
    uint8_t playerWinPostCaptureState;
    uint8_t powerupFrames;
    uint8_t isFlashTimeIncreasing;
    uint8_t timeStopped;
    int8_t cheatWinTheMap;
    int8_t cheatKillEveryEnemy;
    int8_t cheatDestroyEveryTower;
    float entityPostCaptureTimer;
    float postCaptureWaitTime;
    uint32_t numActiveTowers;
    uint32_t numRemainingLevelFlags;
    uint32_t nLevelFlag;
    IScriptComponent** levelFlagScriptComponents;
    ILevel* level;
    ILevel* hudLevel;
    uint16_t gameAreaMin[2];
    uint16_t gameAreaMax[2];
    int8_t monsterStop;
    int8_t towerStop;
    int8_t isMagicPowderFinished;
    int8_t isGlobalFadeInFinished;
    IIntermediateRender* intermediateRender;
    IIntermediateLineObject* intermediateCastleArea;
    int32_t levelStartState; // eLevelStartState
    float levelStartTimer;
    float levelObjectsFadeTimer;
    float levelObjectsFadeTotalTime;
    int16_t powerupMask;
    uint8_t numUnlockedPowerups;
    uint8_t difficulty;
    bool dragonsHarmed;
    bool catapultsUsed;
    int8_t isCheater;
    char padding[1];
    uint32_t nZombies;
    IScript::tArray dangerousObjects;
    IScript::tArray dangerousObjectIndicators;
    IScript::tArray dangerousObjectPositions;
};

class cTarmol2GameScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2GameScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GameScriptNativeStruct); }
};

// The record of the casual level script: nothing of its own.
struct cTarmol2GameScriptCasualNativeStruct {
    char padding[4];
};

class cTarmol2GameScriptCasualNativeStructDescription : public INativeStruct {
public:
    cTarmol2GameScriptCasualNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GameScriptCasualNativeStruct); }
};

// The rules of one castle level ("tarmol2LevelScript"): captures, score,
// power-ups, the level clock, win and lose.
class cTarmol2GameScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2LevelScript";
    static constexpr const char* RECORD_NAME = "cTarmol2GameScriptNativeStruct";

    cTarmol2GameScript() : cTarmol2Script("cTarmol2GameScript", RECORD_NAME) {}

    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    // The names other scripts call: notifications of captured and destroyed
    // objects, the registry, the background and the configuration by name.
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The record members a level file may set by name, besides the two
    // background names; anything else is refused.
    static const char* const CONFIGURABLE_MEMBERS[];
    int32_t setProperty(cTarmol2GameScriptNativeStruct* stmp, const char* text);
    // A notification of a level object at (x, y); -1 when the text does not parse.
    int32_t notify(cTarmol2GameScriptNativeStruct* stmp, const char* function, const char* text);
    void createBackground(cTarmol2GameScriptNativeStruct* stmp, const Vector4* edge, uint32_t count);
    void releaseBackground(cTarmol2GameScriptNativeStruct* stmp);

    // Whether the running castle game plays zombie mode. The game class sets
    // the query; without one (no game object) it is off.
    static void setZombieModeQuery(bool (*query)());
    static bool isZombieMode();

    // Rules, public for the castle scripts' tests and for the game's cheats.
    void playerWin(cTarmol2GameScriptNativeStruct* stmp);
    void playerLose(cTarmol2GameScriptNativeStruct* stmp);
    void stepCapture(cTarmol2GameScriptNativeStruct* stmp, IScriptEnvironment* environment);
    uint32_t addScore(cTarmol2GameScriptNativeStruct* stmp, uint32_t points);
    void checkExtraLife(cTarmol2GameScriptNativeStruct* stmp, uint32_t added);
    void updateUnlockedPowerups(cTarmol2GameScriptNativeStruct* stmp);
    void spawnPowerup(cTarmol2GameScriptNativeStruct* stmp, const Vector4& position);
    void pickUpPowerup(cTarmol2GameScriptNativeStruct* stmp, IScriptEnvironment* environment, uint32_t slot);
    void stepPowerups(cTarmol2GameScriptNativeStruct* stmp);
    void stepMagicPowders(cTarmol2GameScriptNativeStruct* stmp, float dt);
    void setWhiteFlashPolygon(cTarmol2GameScriptNativeStruct* stmp, const Vector4* points, uint32_t count);
    void stepLevelStart(cTarmol2GameScriptNativeStruct* stmp, float dt);
    void stepLevelTime(cTarmol2GameScriptNativeStruct* stmp, float dt);
    void stepWhiteFlash(cTarmol2GameScriptNativeStruct* stmp, float dt);
    void stepZombieSounds(cTarmol2GameScriptNativeStruct* stmp, float dt);
    void showMonsterDescription(cTarmol2GameScriptNativeStruct* stmp);
    // The monster description the level shows at its start; -1 for none.
    static int32_t chooseMonsterType(ITarmol2Profile* profile, uint8_t territory, uint8_t castle, bool zombieMode);
    // Collects the closed graphs whose names begin with the prefix.
    static void getPointsFromLevelGraphs(cTarmol2GameScriptNativeStruct* stmp, const char* prefix,
                                         Vector4*** graphPoints, uint32_t** nGraphPoints, uint32_t* nGraph);
    static void freeGraphPoints(Vector4*** graphPoints, uint32_t** nGraphPoints, uint32_t* nGraph);

    // Moving texts, combos and the achievement banner (tarmol2movingtexts.cpp,
    // tarmol2banners.cpp); the off-screen danger indicators (tarmol2danger.cpp).
    void createMovingTexts(cTarmol2GameScriptNativeStruct* stmp);
    void releaseMovingTexts(cTarmol2GameScriptNativeStruct* stmp);
    virtual void startMovingText(cTarmol2GameScriptNativeStruct* stmp, int32_t type, float x, float y, const char* text);
    virtual void stepMovingTexts(cTarmol2GameScriptNativeStruct* stmp);
    virtual void stepAchivemetUnlocked(cTarmol2GameScriptNativeStruct* stmp);
    virtual void stepDangerousObjectIndicators(cTarmol2GameScriptNativeStruct* stmp);
    virtual void clearDangerousObjects(cTarmol2GameScriptNativeStruct* stmp);

protected:
    // Work of the level's other rule sets (the capturable registry, the
    // background fill).
    virtual void collectCapturableEntities(cTarmol2GameScriptNativeStruct* stmp);
    virtual void stepExtraLifeText(cTarmol2GameScriptNativeStruct* stmp);
    virtual void checkCheats(cTarmol2GameScriptNativeStruct* stmp, IScriptEnvironment* environment);
    virtual void fillBackground(cTarmol2GameScriptNativeStruct* stmp, const Vector4* points, uint32_t count);
    // Draws the level's background alone over the whole main target into a TGA file ("<file> <scale>").
    int32_t exportBackgroundToFile(cTarmol2GameScriptNativeStruct* stmp, const char* text);
    virtual void fillWhiteFlash(cTarmol2GameScriptNativeStruct* stmp, const Vector4* points, uint32_t count);

    float frameTime() const;

private:
    void rebuildEdgeLine(cTarmol2GameScriptNativeStruct* stmp);
};

using cTarmol2GameScriptResource = tTarmol2ScriptResource<cTarmol2GameScript>;

// The gentler rules ("tarmol2LevelScriptCasual"): lives never run out, the
// own line does not hurt, and the flags or almost the whole field win
// whatever towers stand; a time limit still ends the level.
class cTarmol2GameScriptCasual : public cTarmol2GameScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2LevelScriptCasual";
    static constexpr const char* CASUAL_RECORD_NAME = "cTarmol2GameScriptCasualNativeStruct";

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
};

using cTarmol2GameScriptCasualResource = tTarmol2ScriptResource<cTarmol2GameScriptCasual>;
