// The race's way in and out: the race configuration and the level load, the
// race scene built once the level is complete, and the teardown that takes
// it all down again in reverse.
#include <cstdio>
#include <cstring>

#include "base/config/configloader.h"
#include "base/config/options.h"
#include "base/level/instancepool.h"
#include "base/level/level.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuraceresult.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresource.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/modes/brevoldtrackracemodes.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/idependencynode.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "platform/os/files.h"
#include "platform/window/window.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

// The first two are level group names: buildActiveGroupList adds "manycars" itself and looks for
// "hit_the_poles" among the race's own groups. The third is the one level that gets the extra
// cars, and loadLevel grants them there only in free drive.
const char* const MANY_CARS_GROUP = "manycars";
const char* const HIT_THE_POLES_GROUP = "hit_the_poles";
const char* const MANY_CARS_LEVEL = "level_01";

// Logs a checkpoint with the caller's line number. __FILE__ expands here and not at the call, so
// the file name printed is right only for callers in this source file.
void trace(const char* method, int32_t line)
{
    KLOG_DBG(MODULE_GAME, method, DBG_1, "%s:%d", __FILE__, line);
}

} // namespace

// Turns a number without a race type into free drive, not into the nearest valid type. With 12
// types, 11 passes unchanged, while 12 and -1 both become 3 and log an error.
int32_t cBrevoldTrack::clampRaceType(int32_t type)
{
    if (type >= 0 && type < NUM_RACE_TYPES) return type;
    KLOG_ERR(MODULE_GAME, "cBrevoldTrack::clampRaceType", "Race type %d does not exist; the race runs as free drive",
             int(type));
    return RACE_TYPE_FREE_DRIVE;
}

int32_t cBrevoldTrack::raceTypeFromKeyword(const char* keyword, int32_t current)
{
    return brevoldTrackRaceTypeFromKeyword(keyword, current);
}

// Fills out with the group names for the level and returns how many there are. out must hold
// MAX_ACTIVE_GROUPS pointers, because the slots after the last name are all set to null, which
// also marks the end of the list. Only pointers are stored, so the entries last no longer than the
// strings the config hands out. A null config gives an empty list, apart from "manycars" if it is
// asked for.
uint32_t cBrevoldTrack::buildActiveGroupList(const cBrevoldTrackRaceConfig* config, bool withManyCars,
                                             const char** out, int32_t* hitThePolesIndex)
{
    static const char* method = "cBrevoldTrack::buildActiveGroupList";
    uint32_t n = 0;
    if (hitThePolesIndex) *hitThePolesIndex = -1;
    // One entry stays for the end mark, one more for "manycars" when it comes.
    const uint32_t room = MAX_ACTIVE_GROUPS - 1 - (withManyCars ? 1 : 0);
    const uint16_t nNamed = config ? config->getNumActiveGroups() : 0;
    for (uint16_t i = 0; i < nNamed; ++i) {
        const char* name = config->getActiveGroupName(i);
        // A null name uses up no slot, so n can fall behind i. The index reported for
        // "hit_the_poles" is therefore a place in out, not in the config.
        if (!name) continue;
        // If the array had 8 slots, room would be 7, or 6 with many cars. Names past that are
        // dropped, so that "manycars" and the end mark still fit.
        if (n == room) {
            KLOG_ERR(MODULE_GAME, method, "The race names %u active groups, the level takes %u; <%s> and later dropped",
                     unsigned(nNamed), unsigned(room), name);
            break;
        }
        // If the name occurs twice, the later place wins.
        if (hitThePolesIndex && std::strcmp(name, HIT_THE_POLES_GROUP) == 0) *hitThePolesIndex = int32_t(n);
        out[n++] = name;
    }
    if (withManyCars) out[n++] = MANY_CARS_GROUP;
    for (uint32_t i = n; i < MAX_ACTIVE_GROUPS; ++i) out[i] = nullptr;
    return n;
}

// Starts a race from the menu or from the program's start. What is left of a paused race must go
// first, because initRaceNew overwrites the pointers through which tearDownRace would find it.
void cBrevoldTrack::initRace(int32_t)
{
    // A race left paused under the title pages goes before the next is built.
    if (inRace) {
        KLOG_TRG(MODULE_GAME, "cBrevoldTrack::initRace", "The paused race makes way for the next");
        tearDownRace();
    }
    // Taken before killMenu, so that it records how the race was started whatever happens to the
    // menu. animatedLevelLoadFinished reads it much later to decide on the countdown.
    raceStartedFromMenu = inMenu;
    if (inMenu) killMenu();
    setRaceDrawing(true);
    initRaceNew();
}

// Does the part of the set-up that needs no finished level: flags, configuration, environment,
// then the start of the level load. The scene follows in animatedLevelLoadFinished, which the
// level loader calls back. raceSceneBuilt is cleared here and set only at the end of that
// callback.
void cBrevoldTrack::initRaceNew()
{
    static const char* method = "cBrevoldTrack::initRaceNew";
    trace(method, __LINE__);
    if (options) options->setActivateDepthOfFieldSetting(1);
    // Set before anything can fail, so that a race stopped half way still counts as one and
    // initRace takes it down before building the next.
    inRace = true;
    splitScreenPlayerTwoCarRecord = nullptr;
    if (menuEnvironment) {
        brevoldfields::setInt(menuEnvironment, "lobbyStartRace", 0);
        if (auto* state = static_cast<uint8_t*>(menuEnvironment->getParameter("lobbyState"))) *state = 0;
        // A lobby race keeps the grid its lobby drew; any other race starts
        // from the plain order.
        if (getMenuInt("gameType") != 2)
            for (int32_t k = 0; k < 5; ++k) {
                // Player k gets start point k, so lobbyPlayer0Startpoint becomes 0 and
                // lobbyPlayer4Startpoint becomes 4.
                char field[32];
                std::snprintf(field, sizeof(field), "lobbyPlayer%dStartpoint", int(k));
                brevoldfields::setInt(menuEnvironment, field, k);
            }
    }
    initCarShaderVariants();
    raceSceneBuilt = false;
    initNetworkRaceFromOptions();

    // Must come before the resources and before the level load: it resets raceType and makes the
    // raceConfig object that getEnvironment and getLevel are asked on further down.
    initRaceConfig();
    initRaceConfigResources();

    if (networkRace && globalBrevoldTrackProfile)
        for (int i = 0; i < 20; ++i) globalBrevoldTrackProfile->increaseSpeedMatchHintCount();

    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    // An environment is optional. Without a loader or a name, with the text "NULL", or with a path
    // that does not fit, no resource is loaded and the race goes on. snprintf returns the length
    // it wanted to write, so a result of 160 or more means a path cut short, which must not be
    // opened. A name "night" gives ini\environment\night.ini.
    char environmentName[160];
    const char* environment = raceConfig->getEnvironment();
    if (loader && environment && std::strcmp(environment, "NULL") != 0 &&
        std::snprintf(environmentName, sizeof(environmentName), "ini\\environment\\%s.ini", environment) <
            int(sizeof(environmentName)))
        environmentConfigResource = loader->load(environmentName);
    loadLevel();
}

// Puts the race back to its defaults: free drive and an empty configuration. The race name from
// the options becomes the path in raceIniName. A missing name or a path that is too long empties
// raceIniName and is logged, but does not abort the race at this point.
void cBrevoldTrack::initRaceConfig()
{
    static const char* method = "cBrevoldTrack::initRaceConfig";
    raceType = RACE_TYPE_FREE_DRIVE;
    const char* raceName = options ? options->getRaceName() : nullptr;
    if (!raceName || std::snprintf(raceIniName, sizeof(raceIniName), "ini\\race\\%s.ini", raceName) >=
                         int(sizeof(raceIniName))) {
        KLOG_ERR(MODULE_GAME, method, "No usable race name <%s>", raceName ? raceName : "NULL");
        raceIniName[0] = '\0';
    }
    delete raceConfig;
    raceConfig = new cBrevoldTrackRaceConfig();
}

// Starts the level load and hands over the two callbacks that carry on from here:
// levelLoadFinished builds the scene, levelLoadFailed ends the attempt. The failures found in here
// go through raceCannotStart, and the method then returns without cleaning up, because abortRaceCB
// does that.
void cBrevoldTrack::loadLevel()
{
    static const char* method = "cBrevoldTrack::loadLevel";
    const char* level = raceConfig ? raceConfig->getLevel() : nullptr;
    // The text "NULL" counts as no level, just like a null pointer. A usable name such as level_01
    // becomes levels/level_01.klf.
    if (!level || std::strcmp(level, "NULL") == 0 || std::snprintf(levelFileName, sizeof(levelFileName), "levels/%s.klf", level) >=
                      int(sizeof(levelFileName))) {
        KLOG_ERR(MODULE_GAME, method, "The race <%s> names no usable level <%s>", raceIniName,
                 level ? level : "NULL");
        levelFileName[0] = '\0';
        raceCannotStart(raceIniName, "names no usable level");
        return;
    }
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!KCHECK(MODULE_GAME, method, loader != NULL)) {
        raceCannotStart(levelFileName, "no level loader");
        return;
    }
    // Remembered before the load starts, so that tearDownRace can unlink the loader and take it
    // out of the graph even when the load itself fails.
    levelLoaderNode = loader;
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, loader, 1, 0);
        loader->insert(dependencyGraph, 1);
    }
    globalLevel = loader->loadKlfAnimated(levelFileName, &cBrevoldTrack::levelLoadFinished, this, nullptr);
    if (!globalLevel) {
        KLOG_ERR(MODULE_GAME, method, "Level <%s> did not load", levelFileName);
        raceCannotStart(levelFileName, "did not load");
        return;
    }
    // The failure callback exists only on cLevel. For another kind of ILevel the cast gives null
    // and the step is left out.
    if (auto* full = dynamic_cast<cLevel*>(globalLevel))
        full->setLoadFailedCallback(&cBrevoldTrack::levelLoadFailed, this);
    // The environment's values can only be loaded for the level once there is one, so the load
    // happens here and not where the resource was fetched. tearDownRace removes this base again
    // before it unloads the level.
    if (environmentConfigResource) {
        environmentConfigResource->addBaseNamed("level", globalLevel);
        environmentConfigResource->load();
    }
    // Both conditions must hold. The flag decides on the extra group here, and again on
    // createManyCars when the level is complete, so the two cannot disagree.
    manyCars = raceType == RACE_TYPE_FREE_DRIVE && std::strcmp(level, MANY_CARS_LEVEL) == 0;
    buildActiveGroupList(raceConfig, manyCars, activeGroups, &hitThePolesGroupIndex);
    // The list is a member and not a local array, so the pointer given to the level stays good
    // after this method returns. tearDownRace empties it only after the level is unloaded.
    globalLevel->setActiveGroups(activeGroups);
    updateRenderTargetList();
    globalLevel->setRenderTargets(renderTargetList);
    if (auto* full = dynamic_cast<cLevel*>(globalLevel)) {
        full->setCameraContainer(globalCameraContainer);
        full->setProgressTarget(&loadingProgress);
        full->setSpacePartitionManager(spacePartitionManager);
    }
}

void cBrevoldTrack::levelLoadFinished(ILevel*, void* game)
{
    if (auto* self = static_cast<cBrevoldTrack*>(game)) self->animatedLevelLoadFinished();
}

// Static entry for a failed load; game is the object given along with the callback. A cLevel
// supplies its own reason, any other level gets a general one.
void cBrevoldTrack::levelLoadFailed(ILevel* level, void* game)
{
    auto* self = static_cast<cBrevoldTrack*>(game);
    auto* full = dynamic_cast<cLevel*>(level);
    if (self) self->raceCannotStart(self->levelFileName, full ? full->getLoadFailure() : "did not load");
}

// Notes why the race failed and hands the clean-up to abortRaceCB as a scheduler task. Callers are
// still in the middle of loading or building when they get here, so the race should not be taken
// apart beneath them. Only without a scheduler does the abort run directly.
void cBrevoldTrack::raceCannotStart(const std::string& file, const std::string& reason)
{
    KLOG_ERR(MODULE_GAME, "cBrevoldTrack::raceCannotStart", "The race <%s> cannot start: <%s> %s (data folder <%s>)",
             raceIniName, file.c_str(), reason.c_str(), platform::currentDirectory().c_str());
    raceFailureFolder = platform::currentDirectory();
    // The first failure is the one the player reads. Later ones are logged and refresh the folder,
    // but they neither replace the file and reason nor add a second abort.
    if (raceAbortPending) return;
    raceAbortPending = true;
    raceFailureFile = file;
    raceFailureReason = reason;
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER))
        scheduler->addTask(0, &cBrevoldTrack::abortRaceCB, this, false);
    else
        abortRaceCB(0, this);
}

// Ends a race that could not start. If the menu is enabled and takes the message, the player goes
// back there; otherwise the race is torn down and the program quits with the same reason. A call
// with no abort pending does nothing.
void cBrevoldTrack::abortRaceCB(uint32_t, void* game)
{
    auto* self = static_cast<cBrevoldTrack*>(game);
    if (!self || !self->raceAbortPending) return;
    // Cleared before the work begins, so that a new failure on the way back to the menu can ask
    // for an abort of its own.
    self->raceAbortPending = false;
    if (self->options && self->options->getMenu() &&
        self->returnToMenuWithMessage("The race could not start:",
                                      self->raceFailureFile + ": " + self->raceFailureReason))
        return;
    self->tearDownRace();
    self->quitWithError("The race cannot start: " + self->raceFailureFile + " " + self->raceFailureReason +
                        "\n(data folder " + self->raceFailureFolder + ")");
}

// Shows the reason and then hands quit to the scheduler as a task, so that it is not called in the
// middle of the caller's work. The exit code is set first and holds whether or not the box could
// be shown.
void cBrevoldTrack::quitWithError(const std::string& reason)
{
    exitCode = 1;
    const bool shown = platform::showMessageBox("Vyrant cannot start", reason.c_str());
    KLOG_ERR(MODULE_GAME, "cBrevoldTrack::quitWithError", "System message box %s: %s", shown ? "closed" : "not shown",
             reason.c_str());
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    if (!scheduler) return;
    // The lambda captures nothing, so it converts to a plain function pointer; the game object
    // travels as the task's argument.
    scheduler->addTask(
        0, [](uint32_t, void* game) { static_cast<cBrevoldTrack*>(game)->quit(); }, this, false);
}

// Builds the scene on the finished level, and the order matters. The pause node comes first
// because the loop script registers its environment with it. The player's cars must exist before
// the intro camera looks for a chassis and before the start positions are set. The race services
// come after all cars, since they load each car's configuration again.
void cBrevoldTrack::animatedLevelLoadFinished()
{
    static const char* method = "cBrevoldTrack::animatedLevelLoadFinished";
    initPauseNode();
    initLoopScript();
    initDynamicObjects();
    initSunObject();
    initColorDisplay();
    initSimblockLights();
    initHud();
    // Stops with only the first parts built and raceSceneBuilt still false. The teardown may then
    // meet cars, screens and an AI graph that were never made, so the kill methods have to accept
    // that.
    if (hudMissing) {
        raceCannotStart(cBrevoldTrackHudLoader::FILE_NAME, "is missing");
        return;
    }
    initFakePostEffectScript();
    initReflectionInputs();
    trace(method, __LINE__);
    initAiGraph();
    createPlayerCars();
    // The intro camera flies round the player's car, in that car's frame.
    if (cBrevoldTrackLoopScript* script = loopScriptResource ? loopScriptResource->getLoopScript() : nullptr)
        script->setPlayerCarObject(
            !cars.empty() && cars[0] && cars[0]->carPhysics ? cars[0]->carPhysics->getChassisObject() : nullptr);
    const bool splitScreen = options && options->getSplitScreen();
    if (splitScreen) createSplitScreenPlayerCar();
    initAiCars();
    initOnlineCars();
    if (manyCars) createManyCars();
    setCarDominanceGroups();
    initMinimap();
    if (options && options->getLensFlare()) initLensFlares();
    initRaceScreens();
    trace(method, __LINE__);
    // The cameras listen to the player's input while the race lasts; tearDownRace sets the index
    // back to 255.
    if (globalCameraContainer) globalCameraContainer->setDefaultInputIndex(playerInputComponentIndex);
    initPlayerCarPosition();
    if (splitScreen) {
        initSplitScreenPlayerTwoPosition();
        initSplitScreenInput();
    }
    initReplayCameras();
    // Attached cameras move with what they follow: they stop with the race.
    uint32_t nAttached = 0;
    if (pauseNode && globalCameraContainer)
        for (uint8_t i = 0; i < globalCameraContainer->getNCamera(); ++i)
            if (ICamera* camera = globalCameraContainer->getCamera(i);
                camera && camera->classId == ClassID::CAMERA_ATTACHED) {
                cBrevoldTrackPause::registerBase(camera, pauseNode);
                ++nAttached;
            }
    KLOG_MSG(MODULE_GAME, method, "Pause node: %u environments, %u attached cameras",
             unsigned(pauseNode ? pauseNode->getNumEnvironments() : 0), unsigned(nAttached));
    if (globalCameraContainer)
        if (ICamera* follow = globalCameraContainer->getCameraByName("Player_followCamera0"))
            globalCameraContainer->switchCamera(follow);
    switchCamera("Player_followCamera0");
    initAnimatedCameras();
    if (menuLoaded) initCutScene();
    if (isLobbyLanRace() || networkRace) initLanGameScript();
    if (options && !options->getMenuSkip()) initAchievementScript();
    if (options && options->getAnimCurveEditorEnabled()) initAnimCurveEditor();
    if (raceStartedFromMenu) bindRaceCountdown();
    setupRaceMode(raceType);
    resetCarNitroLevels();
    startRaceServices();
    // After the services: the physics makes its debug render as it joins the graph.
    initIntermediateRenders();
    if ((isLobbyLanRace() || networkRace) && loopScriptResource && loopScriptComponent)
        loopScriptResource->getLoopScript()->createCarNameLabels(loopScriptComponent->getEnvironment());
    // After two updates in a row, the gap between the timer's last two readings no longer spans
    // the set-up work above.
    if (kernelTimer) {
        kernelTimer->update();
        kernelTimer->update();
    }
    raceSceneBuilt = true;
    if (menuEnvironment) brevoldfields::setInt(menuEnvironment, "gameInitFinished", 1);
    KLOG_MSG(MODULE_GAME, method, "Race <%s> on <%s> set up: race type %d, %u cars", raceIniName, levelFileName,
             int(raceType), unsigned(cars.size()));
    // The menu's player sees the race begin: the trigger log tells it too.
    if (menuEnvironment)
        KLOG(trigger, MODULE_GAME, method, "Race <%s> from the menu set up: race type %d, %u cars", raceIniName,
             int(raceType), unsigned(cars.size()));
    trace(method, __LINE__);
}

// Makes the node with which the loop script's environment and the attached cameras are registered.
// killPauseNode removes the same link, so multiRenderTarget must not change between the two calls.
void cBrevoldTrack::initPauseNode()
{
    pauseNode = new cBrevoldTrackPause();
    if (dependencyGraph) {
        if (multiRenderTarget) dependencyGraph->addLink(multiRenderTarget, pauseNode, 1, 0);
        pauseNode->insert(dependencyGraph, 1);
    }
}

// Takes the node out of the graph before deleting it, so that the graph is not left with a pointer
// to freed memory. Without a node it does nothing.
void cBrevoldTrack::killPauseNode()
{
    if (!pauseNode) return;
    if (dependencyGraph) {
        if (multiRenderTarget) dependencyGraph->removeLink(multiRenderTarget, pauseNode);
        pauseNode->remove(dependencyGraph);
    }
    delete pauseNode;
    pauseNode = nullptr;
}

// Works in two stages. The script object gets its cameras and callbacks before the component
// receives the resource. The race state is filled in afterwards, because it lives in the
// environment that the component hands out.
void cBrevoldTrack::initLoopScript()
{
    static const char* method = "cBrevoldTrack::initLoopScript";
    loopScriptComponent = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    if (!KCHECK(MODULE_GAME, method, loopScriptComponent != NULL)) return;
    // Clamped before its first use: the script resource is made for this number, and setupRaceMode
    // later receives the same value.
    raceType = clampRaceType(raceType);
    loopScriptResource = new cBrevoldTrackLoopScriptResource(raceType);
    cBrevoldTrackLoopScript* script = loopScriptResource->getLoopScript();
    if (script) {
        script->collectTvCameras(globalCameraContainer);
        script->setDependencyGraph(dependencyGraph);
        tBrevoldTrackLoopScriptGameLinks links;
        links.game = this;
        links.killRaceCB = &cBrevoldTrack::killRaceCB;
        links.restartRace = &cBrevoldTrack::restartRaceCB;
        links.updateProfileOnRaceEnd = &cBrevoldTrack::updateProfileOnRaceEndCB;
        // The intro camera is made active the way the hotkeys do it: recorded
        // in the race state, which the loop then hands to the container.
        links.switchCamera = [](void* game, const char* name) {
            static_cast<cBrevoldTrack*>(game)->switchCamera(name);
        };
        script->setGameLinks(links);
    }
    loopScriptComponent->setResource(loopScriptResource);
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, loopScriptComponent, 1, 0);
        loopScriptComponent->insert(dependencyGraph, 1);
    }
    globalLoopScriptComponent = loopScriptComponent;

    IScriptEnvironment* environment = loopScriptComponent->getEnvironment();
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(environment);
    globalLoopScriptStruct = race;
    // Without a race state the component stays in the graph, but none of the fields below are set.
    // globalLoopScriptStruct is then null, so its users have to test it, as killRace does.
    if (!race) {
        KLOG_ERR(MODULE_GAME, method, "The loop script has no race state");
        return;
    }
    race->profile = globalBrevoldTrackProfile;
    race->level = globalLevel;
    if (pauseNode) cBrevoldTrackPause::registerBase(environment, pauseNode);
    race->initRace = 1;
    race->view3dRenderTarget = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    race->mainRenderTarget = multiRenderTarget;
    race->depthRenderTarget = depthRenderTarget;
    race->shadowRenderTarget = nullptr;
    race->menuScriptEnvironment = menuEnvironment;
    race->pauseNode = pauseNode;
    race->cursor = cursor;
    // Without the menu there is no intro camera to wait for.
    race->carCameraStarted = menuLoaded ? 0 : 2;
    static const char* const aiDefaults[4] = {"AI 1", "AI 2", "AI 3", "AI 4"};
    // The profile's record holds the name as long as the race runs.
    const char* profileName = globalBrevoldTrackProfile
                                  ? globalBrevoldTrackProfile->getProfileName(cBrevoldTrackProfile::ACTIVE_PROFILE)
                                  : nullptr;
    // An empty name counts as a missing one. Slot 0 is the player and opponent i goes to slot i +
    // 1, so a nameless opponent 0 appears in slot 1 as "AI 1".
    race->playerNames[0] = profileName && *profileName ? profileName : "PLAYER";
    for (uint8_t i = 0; i < 4; ++i) {
        const char* name = raceConfig ? raceConfig->getAiOpponentName(i) : nullptr;
        race->playerNames[i + 1] = name && *name ? name : aiDefaults[i];
    }
    // The environment has to be added as a base before the load, or the values meant for the race
    // state would find no target. It comes after the names and links above, so the configuration
    // is applied on top of them.
    if (raceConfigResource) {
        raceConfigResource->addBaseNamed("loopScriptEnvironment", environment);
        raceConfigResource->load();
    }
    race->wrongWayReplaceTime = networkRace ? 2.0f : 5.0f;
}

// Undoes initLoopScript. The configuration lets go of the environment while it still exists, the
// component leaves the graph before it is released, and the resource is deleted only after the
// component that uses it. The global pointers are cleared too, so they do not outlive their
// objects.
void cBrevoldTrack::killLoopScript()
{
    if (!loopScriptComponent) return;
    if (raceConfigResource) raceConfigResource->removeBase(loopScriptComponent->getEnvironment());
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->removeLink(timerNode, loopScriptComponent);
        loopScriptComponent->remove(dependencyGraph);
    }
    releaseKernelObject(loopScriptComponent);
    loopScriptComponent = nullptr;
    delete loopScriptResource;
    loopScriptResource = nullptr;
    globalLoopScriptComponent = nullptr;
    globalLoopScriptStruct = nullptr;
}

// Gives the configurations their second load and lets the physics join the graph. The physics thus
// takes part only once a race is built, and tearDownRace removes it again before it destroys the
// cars.
void cBrevoldTrack::startRaceServices()
{
    // Every config resource of the race loads again now that all its bases
    // exist: values meant for objects made after the first load reach them.
    for (IConfigResource* resource : {environmentConfigResource, raceConfigResource})
        if (resource) resource->load();
    for (tBrevoldTrackCarRecord* car : cars)
        for (IConfigResource* resource :
             {car->carConfigResource, car->effectConfigResource, car->chassisMaterialConfigResource})
            if (resource) resource->load();
    // The model folders' LOD descriptions apply once the level's models are
    // pooled: their distance levels, and the passes an object stays out of
    // (flat ground casts on nothing, so it keeps out of the sun's splits).
    if (auto* pool = kernelService<cInstancePool>(ClassID::INSTANCE_POOL))
        for (uint32_t g = 0; g < pool->getNGroup(); ++g)
            if (IConfigResource* lod = pool->getGroupLodResource(g)) lod->load();
    // The sound service joined the graph at start-up, for the menu's sounds.
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        physics->setTimer(kernelTimer);
        if (dependencyGraph) physics->insert(dependencyGraph, 1);
    }
}

// Static entry that the loop script calls to end the race. It ignores its arguments and goes
// through the global game object.
void cBrevoldTrack::killRaceCB(uint32_t, void*)
{
    static const char* method = "cBrevoldTrack::killRaceCB";
    trace(method, __LINE__);
    if (!globalBrevoldTrack) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT globalBrevoldTrack != NULL");
        return;
    }
    // With a menu its return sequence ends the race; without one the race ends here.
    if (globalBrevoldTrack->isMenuLoaded())
        globalBrevoldTrack->runMenuReturnSequence();
    else
        globalBrevoldTrack->killRace(0);
}

// Ends a race that ran, in one of three ways: left paused under the title pages, torn down and
// followed by the menu, or torn down and followed by quitting. The profile is saved and the time
// scale put back to 1 before the ways part, so both hold for all three.
void cBrevoldTrack::killRace(int32_t)
{
    static const char* method = "cBrevoldTrack::killRace";
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->save();
    if (kernelTimer) kernelTimer->setTimeScale(1.0f);
    trace(method, __LINE__);
    if (options && options->getMenu() && options->getMenuSkip() && pauseNode) {
        // Attract mode: the race stays built, paused, under the title pages.
        pauseNode->setRequest(1);
        hideLensFlares();
        KLOG_TRG(MODULE_GAME, method, "Race paused under the title pages");
        runMenuLoadSequence("quitWithTitleScreenSeq");
        // Leaves inRace set, which is how initRace later knows that a paused race still has to be
        // torn down.
        return;
    }
    // Has to run before tearDownRace: the summary data is reached through the loop script's state,
    // and killLoopScript drops that.
    if (loopScriptComponent)
        storeMenuLastRaceWon(menuEnvironment, static_cast<const cBrevoldTrackSummaryScreenScriptNativeStruct*>(
                                                  globalLoopScriptStruct ? globalLoopScriptStruct->summaryScreenData
                                                                         : nullptr));
    tearDownRace();
    // A lobby that started the race takes its players back.
    if (auto* state = menuEnvironment ? static_cast<uint8_t*>(menuEnvironment->getParameter("lobbyState")) : nullptr)
        *state = 1;
    if (options && !options->getMenu()) {
        quit();
        return;
    }
    initMenu();
    if (options && options->getMenuSkip()) runMenuLoadSequence("quitWithTitleScreenSeq");
}

// Takes the race apart after a normal end, after a failed start, or when a paused race makes way.
// The cars and other users of the level go first and the level itself near the end, because
// destroyCar still needs it. inRace is cleared last.
void cBrevoldTrack::tearDownRace()
{
    static const char* method = "cBrevoldTrack::tearDownRace";
    unbindRaceCountdown();
    killLanGame();
    killLensFlares();
    killSunObject();
    killAchievementScript();
    // Needs globalLevel to be alive still, so it comes well before the unload.
    if (environmentConfigResource && globalLevel) environmentConfigResource->removeBase(globalLevel);
    releaseKernelObject(environmentConfigResource);
    environmentConfigResource = nullptr;
    trace(method, __LINE__);
    delete raceConfig;
    raceConfig = nullptr;
    releaseKernelObject(raceConfigResource);
    raceConfigResource = nullptr;
    trace(method, __LINE__);
    killAiGraph();
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS); physics && dependencyGraph)
        physics->remove(dependencyGraph);
    killDynamicObjects();
    killSimblockLights();
    killCutScene();
    trace(method, __LINE__);
    killAnimCurveEditor();
    // Comes before the cameras are destroyed and before killLoopScript drops the state, so that
    // the state lets go of its camera while both exist.
    cBrevoldTrackLoopScript::forgetActiveCamera(globalLoopScriptStruct);
    killAnimatedCameras();
    killReplayCameras();
    killMinimap();
    killSplitScreen();
    killDeliveryPackages();
    // Always the first car: destroying one moves the others up.
    for (size_t n = cars.size(); n > 0; --n) destroyCar(cars.front(), globalLevel);
    // Cleared once the cars are gone, so that it does not keep pointing at a destroyed record.
    playerCarRecord = nullptr;
    killFakePostEffectScript();
    trace(method, __LINE__);
    killColorDisplay();
    echoRenderTargets();
    killAntiAliasingDisplay();
    killPauseNode();
    killLoopScript();
    killHud();

    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    // The links come off before the loader node leaves the graph and before the level is unloaded,
    // because removeLink still needs both pointers.
    if (dependencyGraph && levelLoaderNode) {
        if (timerNode) dependencyGraph->removeLink(timerNode, levelLoaderNode);
        if (globalLevel) dependencyGraph->removeLink(levelLoaderNode, globalLevel);
        levelLoaderNode->remove(dependencyGraph);
    }
    if (loader && globalLevel) loader->unloadLevel(globalLevel);
    globalLevel = nullptr;
    levelLoaderNode = nullptr;
    // The slots hold borrowed names, so they are emptied and the next race starts with a blank
    // list.
    for (const char*& name : activeGroups) name = nullptr;
    hitThePolesGroupIndex = -1;
    manyCars = false;
    raceSceneBuilt = false;
    if (globalCameraContainer) globalCameraContainer->setDefaultInputIndex(255);
    inRace = false;
    KLOG_MSG(MODULE_GAME, method, "Race torn down");
    trace(method, __LINE__);
}
