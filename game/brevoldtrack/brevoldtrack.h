#pragma once
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/game.h"

class IConfigResource;
class cConfigReader;
class IDisplay;
class ITexture;
class cSetupLedger;
class IDependencyNode;
class IDependencySolver;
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
class cLensFlareParticleEmitter;
class cSunObject;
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
class cBrevoldTrackMiniMap;
class cBrevoldTrackMiniMapCamera;
class cBrevoldTrackFollowCamera;
class cBrevoldTrackGPS;
class IGraph;
class ICarPhysicsComponent;
class IInputComponent;
class ICameraFree;
class IAnimatedCamera;
class ICursor;
class IMaterial;
class IObject;
class IRenderComponent;
class cBrevoldTrackRaceConfig;
class cBrevoldTrackScriptComponent;
class cBrevoldTrackCarControlScriptResource;
class cBrevoldTrackAiControlScript;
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
    cBrevoldTrackScriptComponent* carComponent = nullptr;
    cBrevoldTrackCarControlScriptResource* carControlResource = nullptr;
    cBrevoldTrackAiControlScript* aiScript = nullptr;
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
    // Where the HUD reads this car's position; null when it does not.
    float* hudPosition = nullptr;
    // The reflection cube camera that follows this car; null for most cars.
    ICamera* reflectionCamera = nullptr;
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
    static void levelLoadFailed(ILevel* level, void* game);
    // A race whose level, HUD or settings do not load: logged, and the player
    // is taken back to the menu with a message, or the program ends with an
    // error when there is no menu. Acts on the next frame, outside the loader.
    void raceCannotStart(const std::string& file, const std::string& reason);
    static void abortRaceCB(uint32_t remaining, void* userData);
    // Ends the program with exit code 1 on the first frame, so that a fault
    // found while the game starts stops the main loop that follows. A player
    // who started the program from the desktop reads `reason` in a system
    // message box first: the game's own window has nothing to show it with.
    void quitWithError(const std::string& reason);
    // Ends the race by the menu's return sequence; the message box shows once
    // the menu's page is back. False without a loaded menu.
    bool returnToMenuWithMessage(const std::string& line0, const std::string& line1);
    // A message box the menu shows once its load sequence is done and a page
    // is up; nothing without a menu script.
    void showMenuMessage(const std::string& line0, const std::string& line1);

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
    // The reflection cube follows a player's car, which leaves the cube's targets.
    void setUpCarReflection(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, bool isOnline);
    void destroyCar(tBrevoldTrackCarRecord* record, ILevel* level);
    // The car's effect script, lights, damage and wheel particles (brevoldtrackcareffects.cpp).
    void createCarEffects(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, bool isOnline, const char* carFile,
                          cDependencyGraph* graph);
    void destroyCarEffects(tBrevoldTrackCarRecord* record);
    // The car's scoring script, fed by its effect script and read by the race.
    void createCarScoring(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, cDependencyGraph* graph);
    void destroyCarScoring(tBrevoldTrackCarRecord* record);
    // The HUD's entries for car n: its world position and its control record.
    void registerCarWithHud(tBrevoldTrackCarRecord* record, uint32_t n);
    void unregisterCarFromHud(tBrevoldTrackCarRecord* record);
    // The player's car: its HUD, the player's cues and the force-feedback joystick.
    void setUpPlayerCarEffects(tBrevoldTrackCarRecord* record);
    uint8_t getNCars() const { return uint8_t(cars.size()); }
    tBrevoldTrackCarRecord* getCar(uint8_t index) const { return index < cars.size() ? cars[index] : nullptr; }
    tBrevoldTrackCarRecord* getPlayerCarRecord() const { return playerCarRecord; }
    tBrevoldTrackCarRecord* getSplitScreenPlayerTwoCarRecord() const { return splitScreenPlayerTwoCarRecord; }
    // Start point n of the level ("startpoint.<n>"); false when the level has none.
    bool getStartPoint(uint8_t n, Vector4* position, Matrix3* rotation) const;
    // A race type the loop script has a class for; any other is logged and runs as free drive.
    static int32_t clampRaceType(int32_t type);
    // The car an AI car of a lobby race measures its distance to (0 the host).
    static uint32_t aiTargetCarID(uint8_t aiIndex, uint8_t nLobbyPlayer, uint8_t nAiOpponent);
    // How far a free-play AI car may pull ahead of its place: by its place in
    // the car table and the difficulty; a difficulty outside 0-2 keeps `unchanged`.
    static float freePlayExtraDistance(const char* carName, int32_t difficulty, float unchanged);
    // How many nitro flames a car gets for the count its car file asks for.
    static int32_t nitroFlameCount(int32_t asked, const char* carName);
    // Whether the race ini hands the player's car to the AI ("playerAiControl").
    static bool readPlayerAiControl(const char* raceIniName);
    // The race type of a race ini's race-mode keyword; `current` when none matches.
    static int32_t raceTypeFromKeyword(const char* keyword, int32_t current);
    // The level's active-group list: the race's names, then "manycars" when
    // asked, null-terminated in `out` (MAX_ACTIVE_GROUPS entries). Names that
    // do not fit are logged and left out. The index of the last
    // "hit_the_poles" goes to `hitThePolesIndex` (-1 when there is none).
    static uint32_t buildActiveGroupList(const cBrevoldTrackRaceConfig* config, bool withManyCars, const char** out,
                                         int32_t* hitThePolesIndex);

    // Camera switches. While a race runs they record the camera in the race
    // state (`activeCameraIdx`, `activeCameraName`) for the loop script to take.
    void switchCamera(const char* name);
    void switchCameraBackw();
    static void switchCameraFree(const char* direction);
    static void switchCameraTV(const char* direction);
    void switchToCamera(ICamera* camera);
    // Every object of the subtree whose name holds the text, in pre-order,
    // appended to a malloc'ed array that the caller owns.
    static void findAllObjectsByName(IObject* root, const char* text, uint32_t* count, IObject*** found);
    ICameraFree* getFreeCamera() const { return freeCamera; }
    ICursor* getCursor() const { return cursor; }
    // The curve editor's keys: 1 edit, 2 look through the edited camera, 3 back to the free camera.
    void curveEditorKey(uint8_t key);
    IAnimatedCamera* getAnimCurveEditorCamera() const { return animCurveEditorCamera; }
    uint8_t getNAnimatedCameras() const { return uint8_t(animatedCameras.size()); }
    // The HUD's environment while a race has one, else null.
    IScriptEnvironment* getHudEnvironment() const;

    static constexpr uint32_t NUM_ENVIRONMENTS = 26;
    static constexpr uint32_t NUM_MENU_CARS = 15;
    // The menu's environment number n; one outside the list logs the
    // builder's assertion and takes the nearest end of the list.
    static const char* getEnvironmentName(int32_t n, const char* method, const char* expression);
    // The menu's car number n, clamped into the 15 cars the same way.
    static const char* getMenuCarName(int32_t n);
    // The menu script's environment while a menu exists; its record is read by field name.
    void setMenuEnvironment(IScriptEnvironment* environment) { menuEnvironment = environment; }
    // The player car of a replay's data block: the name up to its end or the
    // block's, at most 63 characters; a block that is not one terminated name is logged.
    static bool takeReplayCarName(const void* block, uint32_t size, char* out, uint32_t outSize);
    // Everything back to the start line for another go, then the countdown again.
    void restartRace();
    static void restartRaceCB(void* game);
    // A join request of the online platform: an IPv4 address, or LOBBY_JOIN with a lobby.
    static constexpr uint32_t LOBBY_JOIN = 0xFFFFFFFFu;
    void joinServerFromPlatform(uint32_t address, uint64_t lobby, uint16_t port);
    const char* getLanServerName() const { return lanServerName; }
    float getMultiNitroDecreaseFactor(uint8_t slot) const { return slot < 5 ? multiNitroDecreaseFactors[slot] : 1.0f; }
    IConfigResource* getRaceConfigResource() const { return raceConfigResource; }

    // Where the window and the main view go: windowed, the game's size placed
    // on the screen; full screen, the screen with the view at the game's aspect.
    struct tWindowLayout {
        uint16_t windowWidth = 0, windowHeight = 0;
        int32_t windowX = 0, windowY = 0;
        uint16_t viewWidth = 0, viewHeight = 0;
        int32_t viewX = 0, viewY = 0;
    };
    static tWindowLayout layoutWindow(bool fullscreen, uint16_t screenWidth, uint16_t screenHeight, uint16_t gameWidth,
                                      uint16_t gameHeight);

    // The car passes' shader variants, again at each menu and race set-up:
    // the menu's cars are drawn without damage.
    void initCarShaderVariants();
    // What the three drafting parts of a car's model are drawn with for a
    // paint (1 to 5; any other paint and cars without colours keep the parts).
    static constexpr uint32_t DRAFTING_NAME_SIZE = 48;
    static void draftingMaterials(const char* carName, uint8_t paint, char out[3][DRAFTING_NAME_SIZE]);
    // The substitutions for a car model about to load; a null name leaves none.
    void setCarDraftingMaterials(const char* carName, uint8_t paint);
    // Makes a car with its paint ("NULL" or none: the model's own materials):
    // the body, glass and drafting materials substituted while `create` runs.
    void withCarPaint(const char* carName, const char* paintName, const std::function<void()>& create);

    // The render targets handed to the menu script and the level, null-terminated.
    static constexpr uint32_t RENDER_TARGET_LIST_SIZE = 20;
    IRenderTarget* const* getRenderTargetList() const { return renderTargetList; }
    IRenderTarget* getView3dRenderTarget() const { return view3dRenderTarget; }
    IRenderTarget* getMultiRenderTarget() const { return multiRenderTarget; }
    IRenderTarget* getMainViewRenderTarget() const { return mainViewRenderTarget; }
    IRenderTarget* getMinimapRenderTarget() const { return minimapRenderTarget; }
    IDisplay* getColorDisplay() const { return colorDisplay; }
    IDisplay* getAntiAliasingDisplay() const { return antiAliasingDisplay; }
    // The race's post-effect display and the anti-aliasing pass (the menu
    // builds its own colour display and calls the anti-aliasing pair).
    void initColorDisplay();
    void killColorDisplay();
    // The menu's colour display, its reflection inputs and colour correction
    // from the menu's environment file; taken down when a race starts.
    void initMenuColorDisplay(const char* environmentName);
    void killMenuColorDisplay();
    void initAntiAliasingDisplay();
    void killAntiAliasingDisplay();
    void updateRenderTargetList();
    // What the race scene draws besides the level's objects (sun, sparks,
    // smoke, skid marks) joins or leaves every view of the scene: the full
    // view and, in split screen, both halves.
    void addToSceneViews(IRenderComponent* component);
    void removeFromSceneViews(IRenderComponent* component);
    // The reflection cubes as the scene targets' input textures, for a race.
    void initReflectionInputs();
    // Logs every main target's size and number of render components.
    void echoRenderTargets();

    // The game's own command-line switches, checked before use.
    struct tConnectSwitch {
        bool present = false; // "+connect" appears at all (the switch is consumed either way)
        bool valid = false;
        uint32_t address = 0; // a.b.c.d with a in the highest byte
        uint16_t port = 0;
        uint64_t lobby = 0;   // "+connect_lobby"
    };
    static bool parseActiveProfile(const char* commandLine, uint8_t* index);
    static tConnectSwitch parseConnect(const char* commandLine);
    static bool parseLoadSequence(const char* commandLine, char* out, uint32_t size);

    const char* getCommandLine() const { return commandLine; }
    const char* getOptionsFileName() const { return optionsFileName; }
    uint16_t getScreenWidth() const { return screenWidth; }
    uint16_t getScreenHeight() const { return screenHeight; }
    bool isInMenu() const { return inMenu; }
    bool isMenuLoaded() const { return menuLoaded; }
    bool isInRace() const { return inRace; }
    // The links that let the scene drive the race's render-target network
    // (depth, scene, reflection, shadow and minimap targets): made only while
    // a race runs, so that the menu draws its own targets alone.
    void addRaceDrawLink(IDependencyNode* before, IDependencyNode* after);
    void setRaceDrawing(bool on);
    bool isRaceDrawing() const { return raceDrawing; }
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
    virtual void initFreeCamera();
    virtual void killFreeCamera();
    virtual void initHotkeys();
    virtual void killHotkeys();
    virtual void initProfile(const char* commandLine);
    virtual void freeProfile();
    virtual void linkNetworkServices();
    virtual void unlinkNetworkServices();
    virtual void initPhysicsGroups();
    virtual void initWindowLayout();
    virtual void initRenderTargets();
    virtual void killRenderTargets();
    virtual void registerShaderVariants();
    virtual void initMenuScript();
    virtual void killMenuScript();
    virtual void initRenderTargetList();
    virtual void initStartupLinks();
    virtual void initIntermediateRenders();
    virtual void initCursor();
    virtual void killCursor();
    virtual void killMenu();
    // The race-scene stages of the level's completion, each its own stage so
    // that the set-up order reads as one list.
    virtual void initPauseNode();
    virtual void initLoopScript();
    // The race's props, blocker lights and nitro border (brevoldtrackraceeffects.cpp).
    void initDynamicObjects();
    void killDynamicObjects();
    void initSimblockLights();
    void killSimblockLights();
    void initFakePostEffectScript();
    void killFakePostEffectScript();
    // The race's sun and the lens flare it casts on the HUD (render/brevoldtracksun.cpp).
    void initSunObject();
    void killSunObject();
    void initLensFlares();
    // One flare's sprites in the view, following the camera over the HUD
    // camera, occluded in the query target; its script environment.
    IScriptEnvironment* addLensFlare(cLensFlareParticleEmitter* emitter, ICamera* camera, ICamera* hudCamera,
                                     IRenderTarget* queryTarget);
    void removeLensFlare(cLensFlareParticleEmitter* emitter, IRenderTarget* queryTarget);
    void killLensFlares();
    // The flares leave the view; the emitter stays until the race goes.
    void hideLensFlares();
    void initCutScene();
    void killCutScene();
    virtual void killLoopScript();
    virtual void killPauseNode();
    virtual void setupRaceMode(int32_t type);
    void initRaceConfig();
    // One of the four ways to the race configuration, as the menu or the options ask.
    void initRaceConfigResources();
    void initRaceConfigResource(const char* iniName);
    void initFreePlayRaceConfigResource(const char* iniName);
    void initLanGameRaceConfigResource(const char* iniName);
    void initLanGameRaceConfigResourceByIni(const char* iniName);
    virtual void resetCarNitroLevels();
    // Starts a load sequence of the menu script (the menu scene's own).
    virtual void runMenuLoadSequence(const char* name);
    // After a race: the menu's return sequence for the kind of race that ended.
    void runMenuReturnSequence();
    // A race started from the menu waits for its countdown; it goes with the race.
    void bindRaceCountdown();
    void unbindRaceCountdown();
    // The loop script's race end: a campaign race's result goes into the profile.
    static void updateProfileOnRaceEndCB(void* game, IScriptEnvironment* loopEnvironment);
    // A car's AI driver environment, for the modes that steer the AI themselves.
    virtual IScriptEnvironment* getCarAiEnvironment(tBrevoldTrackCarRecord* car);
    virtual void startRaceServices();
    // The HUD script, its description and scene, and the HUD motion settings.
    virtual void initHud();
    // The summary, and in network races the name entry and ranking, over the
    // HUD; made once the race's cars exist.
    virtual void initRaceScreens();
    virtual void killHud();
    // The minimap: its camera above the player's car, a cursor per car in a
    // level of its own, the picture on the HUD and the opponent markers.
    virtual void initMinimap();
    virtual void killMinimap();
    void initMinimapMask();
    void initOpponentMarkers();

    // The TV and still cameras of "ini\replay.ini", in the race's camera ring.
    virtual void initReplayCameras();
    virtual void killReplayCameras();
    // The race's own animated cameras of the race configuration.
    virtual void initAnimatedCameras();
    virtual void killAnimatedCameras();
    // The curve editor of the option animCurveEditorEnabled: an animated
    // camera whose curve is edited by keys 1 (edit), 2 (look through it) and 3 (back).
    virtual void initAnimCurveEditor();
    virtual void killAnimCurveEditor();
    virtual void initAiGraph();
    virtual void killAiGraph();
    virtual void createPlayerCars();
    // Split screen (car/brevoldtracksplitscreen.cpp): the second player's car
    // on the profile's second key set, its start, the input both players
    // share and the two halves' cameras; killSplitScreen undoes all but the car.
    virtual void createSplitScreenPlayerCar();
    void initSplitScreenPlayerTwoPosition();
    void initSplitScreenInput();
    void killSplitScreen();
    virtual void initAiCars();
    // The LAN race (brevoldtracklanracesetup.cpp): the other machines' cars,
    // the LAN race script and its shared fields, the cars on the transmitter.
    bool isLobbyLanRace() const;
    // The car, wheels and paint chosen in the menu, for every race the menu
    // starts but the tutorial; false when the menu names none.
    bool menuPlayerCar(char* car, char* wheel, char* paint, uint32_t size) const;
    void registerCarWithTransmitter(tBrevoldTrackCarRecord* record, uint32_t k);
    void initOnlineCars();
    // One standing car of each model beside the free drive's grid.
    void createManyCars();
    // Offline, no other car shoves the player's: its dominance group gives way to none of theirs.
    void setCarDominanceGroups();
    // AI car i on its start point; in a LAN race the lobby slot's, and on the transmitter.
    void placeAiCarForLan(tBrevoldTrackCarRecord* record, uint8_t i);
    void initLanGameScript();
    // "createServer" hosts a network race, "connectToHost" joins one.
    void initNetworkRaceFromOptions();
    void killLanGame();
    // The race's achievement watch (brevoldtrackachievementsetup.cpp).
    void initAchievementScript();
    void killAchievementScript();
    IScriptComponent* lanGameScriptComponent = nullptr;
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
    bool raceDrawing = false;
    bool hudMissing = false;
    bool raceAbortPending = false;
    std::string raceFailureFile, raceFailureReason, raceFailureFolder;
    std::vector<std::pair<std::string, std::string>> pendingMenuMessages;
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> raceDrawLinks;

private:
    // The scene targets through glow, colour correction, motion blur and depth
    // of field into the view's target: one display for the race and the menu.
    // raceEffects: the speed smear and depth of field the options ask for;
    // the menu's still scene goes without them.
    void buildColorDisplay(ITexture* colorCorrection, IRenderTarget* overlay, const char* method,
                           bool raceEffects = true);
    static ITexture* loadColorCorrectionTexture(cConfigReader* environment, const char* defaultName);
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
    IDependencySolver* dependencySolver = nullptr;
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
    // The rest of the render-target network (brevoldtrackrendertargets.cpp).
    // The network lives from start-up to shutdown; what it did is kept in
    // the ledger and taken back newest first. The colour and anti-aliasing
    // displays belong to a race or the menu and have ledgers of their own.
    cSetupLedger* renderTargetLedger = nullptr;
    cSetupLedger* colorDisplayLedger = nullptr;
    cSetupLedger* antiAliasingLedger = nullptr;
    IRenderTarget* view3dRenderTarget = nullptr;
    IRenderTarget* mainViewRenderTarget = nullptr;
    IRenderTarget* renderTarget3D = nullptr;
    IRenderTarget* glowRenderTarget = nullptr;
    IRenderTarget* horizontalRenderTarget = nullptr;
    IRenderTarget* verticalRenderTarget = nullptr;
    IRenderTarget* minimapRenderTarget = nullptr;
    IRenderTarget* cubeRenderTarget = nullptr;
    IRenderTarget* splitScreenCubeRenderTarget = nullptr;
    ICamera* splitScreenCubeCamera = nullptr;
    IRenderTarget* splitScreenPlayerOneRenderTarget3D = nullptr;
    IRenderTarget* splitScreenPlayerOneGlowRenderTarget = nullptr;
    IRenderTarget* splitScreenPlayerTwoRenderTarget3D = nullptr;
    IRenderTarget* splitScreenPlayerTwoGlowRenderTarget = nullptr;
    // Split screen: the halves' glow, each player's blurred into its own half
    // (player one's above), read by the race's picture.
    IRenderTarget* splitScreenHorizontalRenderTarget = nullptr;
    IRenderTarget* splitScreenVerticalRenderTarget = nullptr;
    IRenderTarget* shadowRenderTargets[3] = {};
    IRenderTarget* splitScreenShadowRenderTargets[3] = {};
    ICamera* splitScreenSunCamera = nullptr;
    IRenderTarget* antiAliasingRenderTarget = nullptr;
    IDisplay* horizontalBlurDisplay = nullptr;
    IDisplay* verticalBlurDisplay = nullptr;
    IDisplay* splitScreenHorizontalBlurDisplay = nullptr;
    IDisplay* splitScreenVerticalBlurDisplay = nullptr;
    IDisplay* colorDisplay = nullptr;
    IDisplay* antiAliasingDisplay = nullptr;
    ITexture* motionBlurScreenMask = nullptr;
    cSunObject* sunObject = nullptr;
    ITexture* sunAdditiveTexture = nullptr;
    ITexture* sunFlareTexture = nullptr;
    cLensFlareParticleEmitter* lensFlareEmitter = nullptr;
    std::vector<ICamera*> lensFlareCameras;
    // Split screen: the second half's flare, and the HUD as each half sees it.
    cLensFlareParticleEmitter* splitScreenLensFlareEmitter = nullptr;
    ICamera* lensFlareHalfHudCameras[2] = {};
    IRenderTarget* renderTargetList[RENDER_TARGET_LIST_SIZE] = {};
    ICamera* menuCamera = nullptr;

    cBrevoldTrackRaceConfig* raceConfig = nullptr;
    IConfigResource* raceConfigResource = nullptr;
    IConfigResource* environmentConfigResource = nullptr;
    cBrevoldTrackPause* pauseNode = nullptr;
    IScriptComponent* loopScriptComponent = nullptr;
    cBrevoldTrackLoopScriptResource* loopScriptResource = nullptr;
    IDependencyNode* levelLoaderNode = nullptr;
    IScriptComponent* hudScriptComponent = nullptr;
    IScriptComponent* dynamicObjectScriptComponent = nullptr;
    IConfigResource* physicsConfigResource = nullptr;
    IScriptComponent* simblockLightScriptComponent = nullptr;
    IScriptComponent* fakePostEffectScriptComponent = nullptr;
    IScriptComponent* achievementScriptComponent = nullptr;
    IScriptComponent* cutSceneScriptComponent = nullptr;
    IScriptResource* hudScriptResource = nullptr;
    cBrevoldTrackHudLoader* hudLoader = nullptr;
    IConfigResource* gameWindowsConfigResource = nullptr;
    IConfigResource* summaryWindowsConfigResource = nullptr;
    IRenderTarget* hudRenderTarget = nullptr;
    // The race's screens over the HUD: the summary for every race, the name
    // entry and the ranking for the race-control races.
    IScriptComponent* summaryScreenComponent = nullptr;
    IScriptComponent* nameEnterComponent = nullptr;
    IScriptComponent* leaderboardComponent = nullptr;
    cBrevoldTrackMiniMap* minimap = nullptr;
    cBrevoldTrackMiniMapCamera* minimapCamera = nullptr;
    IConfigResource* minimapCameraConfigResource = nullptr;
    ILevel* minimapLevel = nullptr;
    IMaterial* minimapMaskMaterial = nullptr;
    const char* activeGroups[MAX_ACTIVE_GROUPS] = {};
    int32_t hitThePolesGroupIndex = -1;
    float loadingProgress = 0.0f;
    std::vector<tBrevoldTrackCarRecord*> cars;
    cBrevoldTrackGPS* gps = nullptr;
    tBrevoldTrackCarRecord* playerCarRecord = nullptr;
    tBrevoldTrackCarRecord* splitScreenPlayerTwoCarRecord = nullptr;
    class cBrevoldTrackSplitScreenCarControlScriptInputComponent* splitScreenInputComponent = nullptr;
    uint8_t splitScreenInputComponentIndex = 255;
    bool networkRace = false;
    bool manyCars = false;
    bool raceSceneBuilt = false;

    int32_t getMenuInt(const char* field, int32_t fallback = 0) const;
    // This machine's user in a LAN game (0 the host), 255 when not connected.
    static uint8_t lanUserId();
    void readMultiNitroDecreaseFactors(class cConfigReader* reader);
    void copyLobbyServerName();
    void collectPoles(struct tBrevoldTrackLoopScriptHitThePolesRecord* record);
    void createDeliveryPackages(struct tBrevoldTrackLoopScriptDeliveryRecord* record, uint8_t nCar);
    void killDeliveryPackages();
    struct tDeliveryPackage {
        IObject* object;
        IObject* carrier;
    };
    std::vector<tDeliveryPackage> deliveryPackages;
    class cBrevoldTrackPackageControlScriptResource* packageScriptResource = nullptr;

    IScriptEnvironment* menuEnvironment = nullptr;
    char lanServerName[128] = {};
    float multiNitroDecreaseFactors[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    class cReplayConfigResource* replayConfigResource = nullptr;
    std::vector<class IAnimatedCamera*> animatedCameras;
    class cAnimCurveEditor* animCurveEditor = nullptr;
    IAnimatedCamera* animCurveEditorCamera = nullptr;
    uint8_t animCurveEditorInputComponentIndex = 255;
    class ICursor* cursor = nullptr;
    class IMaterial* cursorMaterial = nullptr;
    ICameraFree* freeCamera = nullptr;
    IConfigResource* freeCameraConfigResource = nullptr;
    bool hotkeysDebugBound = false;

    uint8_t playerInputComponentIndex = 255;
    uint8_t freeCameraInputComponentIndex = 255;
    uint16_t screenWidth = DEFAULT_SCREEN_WIDTH;
    uint16_t screenHeight = DEFAULT_SCREEN_HEIGHT;
};
