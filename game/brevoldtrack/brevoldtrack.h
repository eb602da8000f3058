#pragma once
#include <cstdint>
#include <vector>

#include "kernel/game.h"

class IConfigResource;
class IDependencyNode;
class IInput;
class IRender;
class IRenderTarget;
class ISound;
class ISpacePartitionManager;
class cBrevoldTrack;
class cBrevoldTrackProfile;
class cCameraContainer;
class cDependencyGraph;
class cKmfCarLoader;
class cLocKit;
class cOptions;
class cWin32Global;
class cWin32KernelTimer;
class cBase;
class ILevel;
class IScriptComponent;
class IScriptEnvironment;
class cBrevoldTrackHudLoader;
class IScriptResource;
class cBrevoldTrackLoopScriptResource;
class cBrevoldTrackPause;
class cBrevoldTrackFollowCamera;
class cBrevoldTrackGPS;
class IGraph;
class ICarPhysicsComponent;
class IInputComponent;
class cBrevoldTrackRaceConfig;
struct cBrevoldTrackLoopScriptStruct;
struct Matrix3;
struct Vector4;

// One car of a race: the pieces `createCar` makes, owned until `destroyCar`.
// Per-wheel effect slots stay null while the effects are not part of the car.
struct tBrevoldTrackCarRecord {
    ICarPhysicsComponent* carPhysics = nullptr;
    IConfigResource* carConfigResource = nullptr;
    IConfigResource* effectConfigResource = nullptr;
    IConfigResource* chassisMaterialConfigResource = nullptr;
    IScriptComponent* carComponent = nullptr;
    IScriptComponent* effectComponent = nullptr;
    IScriptComponent* scoringComponent = nullptr;
    cBase* sparkEmitters[4] = {};
    IScriptComponent* sparkComponents[4] = {};
    cBase* smokeEmitters[4] = {};
    IScriptComponent* smokeComponents[4] = {};
    cBase* skidmarkEmitters[4] = {};
    IScriptComponent* skidmarkComponents[4] = {};
    cBrevoldTrackFollowCamera* followCameras[2] = {};
    IConfigResource* followCameraConfigResources[2] = {};
    uint8_t startPoint = 0;
};

extern cBrevoldTrack* globalBrevoldTrack;
extern cBrevoldTrackProfile* globalBrevoldTrackProfile;
extern cCameraContainer* globalCameraContainer;
extern ILevel* globalLevel;
extern IScriptComponent* globalLoopScriptComponent;
extern cBrevoldTrackLoopScriptStruct* globalLoopScriptStruct;

// The racing game: start-up from an empty window to the menu (or straight
// into a race when the options switch the menu off), and the shutdown that
// takes everything down again in reverse.
//
// The stages that belong to the menu scene, the race set-up, the cars, the
// render targets, the hotkeys and the front end are virtual members; the ones
// this build does not have yet do nothing and say so once in the debug log.
class cBrevoldTrack : public cGame {
public:
    static constexpr uint16_t DEFAULT_SCREEN_WIDTH = 1024;
    static constexpr uint16_t DEFAULT_SCREEN_HEIGHT = 768;
    static constexpr float TIME_QUANTUM = 0.01f;

    cBrevoldTrack();
    ~cBrevoldTrack() override;
    cBrevoldTrack(const cBrevoldTrack&) = delete;
    cBrevoldTrack& operator=(const cBrevoldTrack&) = delete;

    void print() override {}
    void echo() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override { return nullptr; }

    // The options file the application chose at start-up ("ini/options.ini" unless named).
    void setOptionsFileName(const char* name);
    static void registerScriptDataDescriptions();

    // Race and menu switches, called by the menu script and the loop script.
    virtual void initMenu();
    virtual void initRace(int32_t raceIndex);
    virtual void killRace(int32_t raceIndex);
    // Scheduled by the loop script when the race is left; reaches the game
    // through `globalBrevoldTrack`.
    static void killRaceCB(uint32_t remaining, void* userData);
    // The level loader's finished callback: builds the race scene in its fixed order.
    static void levelLoadFinished(ILevel* level, void* game);

    static constexpr uint32_t MAX_ACTIVE_GROUPS = 20;
    // The HUD, race-order and race-mode tables hold this many cars.
    static constexpr uint8_t MAX_RACE_CARS = 5;
    static constexpr uint8_t MAX_CHECKPOINTS = 64;

    // Makes the route graph one ring of one-way links in the race's direction,
    // walking from the node nearest the start line along its orientation.
    static void correctAiPathDirection(IGraph* graph, const Vector4& startPosition, const Matrix3& startRotation);
    cBrevoldTrackGPS* getGps() const { return gps; }

    tBrevoldTrackCarRecord* createCar(const char* carName, const char* wheelName, bool isAi, cDependencyGraph* graph,
                                      IInputComponent** outKeymap, bool isOnline, ILevel* level, bool withCarCamera);
    void destroyCar(tBrevoldTrackCarRecord* record, ILevel* level);
    uint8_t getNCars() const { return uint8_t(cars.size()); }
    tBrevoldTrackCarRecord* getCar(uint8_t index) const { return index < cars.size() ? cars[index] : nullptr; }
    tBrevoldTrackCarRecord* getPlayerCarRecord() const { return playerCarRecord; }
    // Start point n of the level ("startpoint.<n>"); false when the level has none.
    bool getStartPoint(uint8_t n, Vector4* position, Matrix3* rotation) const;
    static constexpr int32_t RACE_TYPE_FREE_DRIVE = 3;
    static constexpr int32_t NUM_RACE_TYPES = 12;
    // A race type the loop script has a class for; any other is logged and runs as free drive.
    static int32_t clampRaceType(int32_t type);
    // The race type of a race ini's race-mode keyword; `current` when none matches.
    static int32_t raceTypeFromKeyword(const char* keyword, int32_t current);
    // The level's active-group list: the race's names, then "manycars" when
    // asked, null-terminated in `out` (MAX_ACTIVE_GROUPS entries). Names that
    // do not fit are logged and left out. The index of the last
    // "hit_the_poles" goes to `hitThePolesIndex` (-1 when there is none).
    static uint32_t buildActiveGroupList(const cBrevoldTrackRaceConfig* config, bool withManyCars, const char** out,
                                         int32_t* hitThePolesIndex);

    const char* getCommandLine() const { return commandLine; }
    const char* getOptionsFileName() const { return optionsFileName; }
    uint16_t getScreenWidth() const { return screenWidth; }
    uint16_t getScreenHeight() const { return screenHeight; }
    bool isInMenu() const { return inMenu; }
    bool isInRace() const { return inRace; }
    bool isRaceStartedFromMenu() const { return raceStartedFromMenu; }
    uint8_t getPlayerInputComponentIndex() const { return playerInputComponentIndex; }
    uint8_t getFreeCameraInputComponentIndex() const { return freeCameraInputComponentIndex; }
    cOptions* getOptions() const { return options; }
    IConfigResource* getOptionsConfigResource() const { return optionsConfigResource; }
    cKmfCarLoader* getCarLoader() const { return carLoader; }
    int32_t getRaceType() const { return raceType; }
    const char* getLevelFileName() const { return levelFileName; }
    const char* getRaceIniName() const { return raceIniName; }
    cBrevoldTrackRaceConfig* getRaceConfig() const { return raceConfig; }
    IConfigResource* getEnvironmentConfigResource() const { return environmentConfigResource; }
    cBrevoldTrackPause* getPauseNode() const { return pauseNode; }
    IScriptComponent* getLoopScriptComponent() const { return loopScriptComponent; }
    bool isNetworkRace() const { return networkRace; }
    bool isManyCars() const { return manyCars; }
    int32_t getHitThePolesGroupIndex() const { return hitThePolesGroupIndex; }
    bool isRaceSceneBuilt() const { return raceSceneBuilt; }
    const char* const* getActiveGroups() const { return activeGroups; }
    IScriptComponent* getHudScriptComponent() const { return hudScriptComponent; }
    cBrevoldTrackHudLoader* getHudLoader() const { return hudLoader; }

protected:
    // Stages owned by other parts of the game.
    virtual void installCarScriptComponentFactory();
    virtual void createFreeCamera();
    virtual void destroyFreeCamera();
    virtual void registerHotkeys();
    virtual void unregisterHotkeys();
    virtual void initProfile(const char* commandLine);
    virtual void freeProfile();
    virtual void linkNetworkServices();
    virtual void unlinkNetworkServices();
    virtual void setPhysicsGroups();
    virtual void initWindowLayout();
    virtual void initRenderTargets();
    virtual void killRenderTargets();
    virtual void registerShaderVariants();
    virtual void initMenuScript();
    virtual void killMenuScript();
    virtual void initRenderTargetList();
    virtual void initStartupLinks();
    virtual void initIntermediateRenders();
    virtual void createCursor();
    virtual void destroyCursor();
    virtual void killMenu();
    // The race-scene stages of the level's completion, each its own stage so
    // that the set-up order reads as one list.
    virtual void initPauseNode();
    virtual void initLoopScript();
    virtual void killLoopScript();
    virtual void killPauseNode();
    virtual void setupRaceMode(int32_t type);
    virtual void startRaceServices();
    // The HUD script, its description and scene, and the HUD motion settings.
    virtual void initHud();
    virtual void killHud();

    virtual void initAiGraph();
    virtual void killAiGraph();
    virtual void createPlayerCars();
    virtual void initAiCars();
    virtual void initPlayerCarPosition();
    void placeCar(tBrevoldTrackCarRecord* record, uint8_t startPoint);

    void initRaceNew();
    // Everything of the race goes; what follows (menu or quit) is the caller's.
    void tearDownRace();
    void loadLevel();
    void animatedLevelLoadFinished();

    bool inMenu = false;
    bool menuLoaded = false;
    bool inRace = false;
    bool raceStartedFromMenu = false;

private:
    void takeServices();
    void startSound();
    void loadOptions();
    void loadLanguage();
    void insertFrameNodes();

    char* commandLine = nullptr;
    char* optionsFileName = nullptr;
    int32_t raceType = 0;
    char levelFileName[128] = {};
    char raceIniName[128] = {};

    cDependencyGraph* dependencyGraph = nullptr;
    IDependencyNode* dependencySolver = nullptr;
    IDependencyNode* timerNode = nullptr;
    IDependencyNode* loopNode = nullptr;
    IInput* input = nullptr;
    ISound* sound = nullptr;
    cLocKit* locKit = nullptr;
    ISpacePartitionManager* spacePartitionManager = nullptr;
    IRender* render = nullptr;
    cWin32Global* windowGlobal = nullptr;
    cWin32KernelTimer* kernelTimer = nullptr;
    cOptions* options = nullptr;
    IConfigResource* optionsConfigResource = nullptr;
    cKmfCarLoader* carLoader = nullptr;
    cBase* textureLoader = nullptr;
    cBase* volumeTextureLoader = nullptr;

    IRenderTarget* multiRenderTarget = nullptr;
    IRenderTarget* depthRenderTarget = nullptr;
    IRenderTarget* splitScreenPlayerOneMainRenderTarget = nullptr;
    IRenderTarget* splitScreenPlayerTwoMainRenderTarget = nullptr;
    ICamera* sunCamera = nullptr;
    ICamera* cubeCamera = nullptr;
    ICamera* menuCamera = nullptr;

    cBrevoldTrackRaceConfig* raceConfig = nullptr;
    IConfigResource* raceConfigResource = nullptr;
    IConfigResource* environmentConfigResource = nullptr;
    cBrevoldTrackPause* pauseNode = nullptr;
    IScriptComponent* loopScriptComponent = nullptr;
    cBrevoldTrackLoopScriptResource* loopScriptResource = nullptr;
    IDependencyNode* levelLoaderNode = nullptr;
    IScriptComponent* hudScriptComponent = nullptr;
    IScriptResource* hudScriptResource = nullptr;
    cBrevoldTrackHudLoader* hudLoader = nullptr;
    IConfigResource* gameWindowsConfigResource = nullptr;
    IRenderTarget* hudRenderTarget = nullptr;
    // The race's screens over the HUD: the summary for every race, the name
    // entry and the ranking for the race-control races.
    IScriptComponent* summaryScreenComponent = nullptr;
    IScriptComponent* nameEnterComponent = nullptr;
    IScriptComponent* leaderboardComponent = nullptr;
    const char* activeGroups[MAX_ACTIVE_GROUPS] = {};
    int32_t hitThePolesGroupIndex = -1;
    float loadingProgress = 0.0f;
    std::vector<tBrevoldTrackCarRecord*> cars;
    cBrevoldTrackGPS* gps = nullptr;
    tBrevoldTrackCarRecord* playerCarRecord = nullptr;
    bool networkRace = false;
    bool manyCars = false;
    bool raceSceneBuilt = false;

    uint8_t playerInputComponentIndex = 255;
    uint8_t freeCameraInputComponentIndex = 255;
    uint16_t screenWidth = DEFAULT_SCREEN_WIDTH;
    uint16_t screenHeight = DEFAULT_SCREEN_HEIGHT;
};
