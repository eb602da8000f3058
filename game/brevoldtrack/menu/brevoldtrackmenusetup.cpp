#include <cstdio>
#include <cstring>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/profile/brevoldtrackcampaignresult.h"
#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuupdaterscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "platform/os/files.h"
#include "script/scriptcomponentmaker.h"

namespace {

// The countdown of a race started from the menu.
cBrevoldTrackCountdown* raceCountdown = nullptr;

// The menu's script component: made once at start-up and kept over every race.
IScriptComponent* menuScriptComponent = nullptr;
// Keeps the menu's page objects in front of its camera; made and destroyed with the menu script.
IScriptComponent* menuUpdaterScriptComponent = nullptr;

const char* const MENU_GROUP_NAMES[] = {
    "mainmenu", "options", "controls", "level",  "campaing_map_select", "multiplayer",   "freeplay", "credits",
    "carsel",   "trophy",  "achi",     "profile", "video",              "audio",         "gamesettings", "lobby",
    "icons",    "yesno",   "unlock",   "mapshot_names", "message2",     nullptr};

// A call into the game bound to one of its race switches.
class cBrevoldTrackRaceCallback : public IFunctor {
public:
    using tOperation = void (cBrevoldTrack::*)(int32_t);
    cBrevoldTrackRaceCallback(tOperation operation, cBrevoldTrack* game) : operation(operation), game(game) {}
    void operator()(int32_t argument) override
    {
        if (game) (game->*operation)(argument);
    }

private:
    tOperation operation;
    cBrevoldTrack* game;
};

cBrevoldTrackMenuScript* menuScriptOf(IScriptComponent* component)
{
    IScriptResource* resource = component ? component->getResource() : nullptr;
    return resource ? dynamic_cast<cBrevoldTrackMenuScript*>(resource->getScript()) : nullptr;
}

} // namespace

void cBrevoldTrack::initMenuScript()
{
    static const char* method = "cBrevoldTrack::initMenuScript";
    if (menuScriptComponent) return;
    IScriptComponent* component =
        makeScriptComponent(new cBrevoldTrackMenuScriptResource(), "menuScriptComponent", method);
    if (!component) return;
    IScriptEnvironment* environment = component->getEnvironment();
    // The menu's own camera glides between the menu level's cameras and draws the view's target.
    if (!menuCamera) {
        menuCamera = createKernelObject<ICameraMenu>(ClassID::CAMERA_MENU);
        if (menuCamera && dependencyGraph) menuCamera->insert(dependencyGraph, 1);
    }
    if (cBrevoldTrackMenuScriptNativeStruct* menu = cBrevoldTrackMenuScript::getRecord(environment)) {
        menu->menuCamera = dynamic_cast<ICameraMenu*>(menuCamera);
        menu->profile = globalBrevoldTrackProfile;
        menu->brevoldTrack = this;
        menu->cameraContainer = globalCameraContainer;
        menu->view3dRenderTarget = view3dRenderTarget;
        menu->mainRenderTarget = multiRenderTarget;
        menu->depthRenderTarget = depthRenderTarget;
        menu->cubeRenderTarget = cubeRenderTarget;
        menu->applicationInitGameFunctor = new cBrevoldTrackRaceCallback(&cBrevoldTrack::initRace, this);
        menu->applicationKillGameFunctor = new cBrevoldTrackRaceCallback(&cBrevoldTrack::killRace, this);
        menu->component = component;
    }
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, component, 1, 0);
        component->insert(dependencyGraph, 1);
    }
    setMenuEnvironment(environment);
    menuScriptComponent = component;
    menuUpdaterScriptComponent = createMenuUpdaterComponent(component, dependencyGraph, timerNode);
    if (menuUpdaterScriptComponent && menuCamera && dependencyGraph)
        dependencyGraph->addLink(menuCamera, menuUpdaterScriptComponent, 1, 0);
}

void cBrevoldTrack::killMenuScript()
{
    // The view's target lets the menu camera go before the camera is released at shutdown.
    if (view3dRenderTarget && menuCamera) view3dRenderTarget->setCamera(nullptr);
    // The updater follows the menu script: it goes first.
    if (menuUpdaterScriptComponent && menuCamera && dependencyGraph)
        dependencyGraph->removeLink(menuCamera, menuUpdaterScriptComponent);
    destroyMenuUpdaterComponent(menuUpdaterScriptComponent, dependencyGraph, timerNode);
    menuUpdaterScriptComponent = nullptr;
    IScriptComponent* component = menuScriptComponent;
    if (!component) return;
    IScriptResource* resource = component->getResource();
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->removeLink(timerNode, component);
        component->remove(dependencyGraph);
    }
    setMenuEnvironment(nullptr);
    releaseKernelObject(component);
    releaseKernelObject(resource);
    menuScriptComponent = nullptr;
}

namespace {

// The menu's lighting and sun from the environment file its description names:
// the sun cameras are its bases. Null when no file is named or none loads.
IConfigResource* loadMenuEnvironment(const std::string& environment, ICamera* sun, ICamera* splitScreenSun)
{
    static const char* method = "cBrevoldTrack::initMenu";
    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    char file[160];
    if (!loader || environment.empty() ||
        std::snprintf(file, sizeof(file), "ini\\environment\\%s.ini", environment.c_str()) >= int(sizeof(file)))
        return nullptr;
    IConfigResource* resource = loader->load(file);
    if (!resource) {
        KLOG_WRN(MODULE_GAME, method, "Menu environment <%s> did not load; the menu keeps the default light", file);
        return nullptr;
    }
    if (sun) resource->addBaseNamed("sunCamera", sun);
    if (splitScreenSun) resource->addBaseNamed("sunCamera", splitScreenSun);
    resource->load();
    return resource;
}

} // namespace

void cBrevoldTrack::initMenu()
{
    static const char* method = "cBrevoldTrack::initMenu";
    updateRenderTargetList();
    inRace = false;
    // The menu's cars show no damage: their shader variants are the menu's.
    initCarShaderVariants();
    // The menu draws the scene targets and the view's target only; the race's
    // depth, reflection, shadow and minimap drawing waits for the next race.
    setRaceDrawing(false);
    cBrevoldTrackMenuScript* menu = menuScriptOf(menuScriptComponent);
    if (options) options->setActivateDepthOfFieldSetting(0);
    if (menu) {
        menu->setMenuGroupNames(MENU_GROUP_NAMES);
        menu->setRenderTargetList(getRenderTargetList());
    }
    if (!menuLoaded && menu) {
        // Without its description the menu has no page to show: rather than a
        // black window for ever, the program says what it missed and where,
        // and ends on its first frame (a program started outside its data
        // folder ends here too). Until then the game stands as with an empty menu.
        if (!menu->load(dependencyGraph)) {
            KLOG_ERR(MODULE_GAME, method, "The menu cannot start: <%s> is missing or damaged in <%s>",
                     cBrevoldTrackMenuDescription::FILE_NAME, platform::currentDirectory().c_str());
            quitWithError(std::string("The menu cannot start: ") + cBrevoldTrackMenuDescription::FILE_NAME +
                          " is missing or damaged\nin " + platform::currentDirectory());
        }
        menuLoaded = true;
        for (const auto& [line0, line1] : pendingMenuMessages) menu->showMessageBoxWhenIdle(line0, line1);
        pendingMenuMessages.clear();
        bool optionsChanged = false;
        if (globalBrevoldTrackProfile) {
            optionsChanged = globalBrevoldTrackProfile->takeOptionsChanged() != 0;
            globalBrevoldTrackProfile->save();
        }
        applyLanPortSwitch(commandLine);
        const tMenuStartChoice choice =
            chooseMenuStartSequence(optionsChanged, commandLine, options && options->getMenuSkip());
        if (cBrevoldTrackMenuScriptNativeStruct* record = cBrevoldTrackMenuScript::getRecord(menuEnvironment)) {
            if (choice.connectToServer) {
                record->serverToConnectIP = choice.serverIP;
                record->serverToConnectPort = choice.serverPort;
            }
            if (choice.connectToLobby) record->lobbyToConnect = choice.lobby;
        }
        if (choice.connectToServer || choice.connectToLobby) {
            // The join acts once.
            delete[] commandLine;
            commandLine = nullptr;
        }
        menu->runLoadSequence(choice.sequence.empty() ? nullptr : choice.sequence.c_str());
    }
    if (!menu) KLOG_WRN(MODULE_GAME, method, "No menu script; the menu stays empty");
    if (menu && !environmentConfigResource)
        environmentConfigResource =
            loadMenuEnvironment(menu->getDescription().getEnvironmentName(), sunCamera, splitScreenSunCamera);
    if (menu) initMenuColorDisplay(menu->getDescription().getEnvironmentName().c_str());
    // The menu is picked with the cursor where the window shows it; the race takes the mouse again.
    if (input) input->releaseMouse();
    inMenu = true;
    if (cBrevoldTrackMenuScriptNativeStruct* record = cBrevoldTrackMenuScript::getRecord(menuEnvironment))
        record->component = menuScriptComponent;
    // A race left from its pause window leaves the physics paused; the menu's car scene moves.
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    if (physics) physics->setPaused(false);
    KLOG(trigger, MODULE_GAME, method, "Menu scene: car shaders without damage, physics %s",
         physics ? "running" : "absent");
}

void cBrevoldTrack::killMenu()
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->save();
    // The race builds its own colour display once its level has loaded.
    killMenuColorDisplay();
    // The race loads its own environment.
    releaseKernelObject(environmentConfigResource);
    environmentConfigResource = nullptr;
    inMenu = false;
    echoRenderTargets();
    if (input) input->captureMouse();
}

void cBrevoldTrack::runMenuLoadSequence(const char* name)
{
    if (cBrevoldTrackMenuScript* menu = menuScriptOf(menuScriptComponent))
        menu->runLoadSequence(name);
    else
        KLOG_DBG(MODULE_GAME, "cBrevoldTrack::runMenuLoadSequence", DBG_1, "menu load sequence <%s>: no menu script",
                 name);
}

void cBrevoldTrack::showMenuMessage(const std::string& line0, const std::string& line1)
{
    // Before the menu exists (a save while the profile loads) the message waits for it.
    if (cBrevoldTrackMenuScript* menu = menuScriptOf(menuScriptComponent); menu && menuLoaded)
        menu->showMessageBoxWhenIdle(line0, line1);
    else
        pendingMenuMessages.push_back({line0, line1});
}

bool cBrevoldTrack::returnToMenuWithMessage(const std::string& line0, const std::string& line1)
{
    cBrevoldTrackMenuScript* menu = menuScriptOf(menuScriptComponent);
    cBrevoldTrackMenuScriptNativeStruct* record = cBrevoldTrackMenuScript::getRecord(menuEnvironment);
    if (!menuLoaded || !menu || !record) return false;
    // A start sequence may still wait for a race that will not come: the
    // return sequence replaces it.
    record->gameInitStarted = 0;
    record->gameInitFinished = 0;
    menu->showMessageBoxWhenIdle(line0, line1);
    runMenuReturnSequence();
    return true;
}

void cBrevoldTrack::runMenuReturnSequence()
{
    cBrevoldTrackMenuScriptNativeStruct* record = cBrevoldTrackMenuScript::getRecord(menuEnvironment);
    const int32_t gameType = record ? record->gameType : GAME_TYPE_CAMPAIGN;
    if (gameType == GAME_TYPE_CAMPAIGN) {
        bool allDone = globalBrevoldTrackProfile != nullptr;
        for (uint8_t race = 0; allDone && race < NUM_CAMPAIGN_RACES; ++race)
            allDone = globalBrevoldTrackProfile->getCampaignRaceCompleted(race);
        if (allDone && !globalBrevoldTrackProfile->getCampaignEndingShown()) {
            runMenuLoadSequence("returnWithCampaignEndingSeq");
            globalBrevoldTrackProfile->setCampaignEndingShown();
        } else {
            runMenuLoadSequence("returnAfterCampaignRaceSeq");
        }
    } else if (gameType == GAME_TYPE_FREE_PLAY) {
        runMenuLoadSequence("returnAfterFreePlaySeq");
    } else if (gameType == GAME_TYPE_LAN) {
        runMenuLoadSequence("returnAfterMultiPlayerSeq");
    }
}

void cBrevoldTrack::bindRaceCountdown()
{
    unbindRaceCountdown();
    std::vector<IScriptEnvironment*> carEnvironments;
    for (tBrevoldTrackCarRecord* car : cars)
        if (car && car->carComponent && carEnvironments.size() < 255)
            carEnvironments.push_back(car->carComponent->getEnvironment());
    raceCountdown = cBrevoldTrackCountdown::setLoopScriptEnvironment(
        loopScriptComponent, carEnvironments.data(), uint8_t(carEnvironments.size()), dependencyGraph, pauseNode);
    // The menu's sequences pause and unpause the race through its loop script.
    if (cBrevoldTrackMenuScriptNativeStruct* menu = cBrevoldTrackMenuScript::getRecord(menuEnvironment))
        menu->loopScriptEnvironment = loopScriptComponent ? loopScriptComponent->getEnvironment() : nullptr;
}

void cBrevoldTrack::unbindRaceCountdown()
{
    if (cBrevoldTrackMenuScriptNativeStruct* menu = cBrevoldTrackMenuScript::getRecord(menuEnvironment))
        menu->loopScriptEnvironment = nullptr;
    if (!raceCountdown) return;
    if (pauseNode) pauseNode->setCountdown(nullptr);
    if (dependencyGraph) raceCountdown->remove(dependencyGraph);
    if (cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct) race->countdown = nullptr;
    delete raceCountdown;
    raceCountdown = nullptr;
}

void cBrevoldTrack::updateProfileOnRaceEndCB(void* game, IScriptEnvironment* loopEnvironment)
{
    static const char* method = "cBrevoldTrack::updateProfileOnRaceEnd";
    auto* self = static_cast<cBrevoldTrack*>(game);
    cBrevoldTrackMenuScriptNativeStruct* menu = self ? cBrevoldTrackMenuScript::getRecord(self->menuEnvironment) : nullptr;
    // Only a campaign race keeps its result.
    if (!menu || menu->gameType != GAME_TYPE_CAMPAIGN) return;
    auto* lapMode = self->loopScriptResource ? dynamic_cast<cBrevoldTrackLoopScriptLapMode*>(
                                                   self->loopScriptResource->getLoopScript())
                                             : nullptr;
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(loopEnvironment);
    if (!lapMode || !race) {
        KLOG_WRN(MODULE_GAME, method, "The race keeps no results; the profile stays as it was");
        return;
    }
    const int32_t id = menu->currRaceID;
    tBrevoldTrackTrophyTimes trophies = {};
    // The trophy times come from the menu's race table when it holds the race.
    auto at = [&](int32_t* table) { return table && id >= 0 && id < menu->nRaceProperty ? table[id] : 0; };
    trophies = {at(menu->raceGoldTrophyTimeMin),   at(menu->raceGoldTrophyTimeSec),   at(menu->raceGoldTrophyTimeMiliSec),
                at(menu->raceSilverTrophyTimeMin), at(menu->raceSilverTrophyTimeSec), at(menu->raceSilverTrophyTimeMiliSec),
                at(menu->raceBronzeTrophyTimeMin), at(menu->raceBronzeTrophyTimeSec), at(menu->raceBronzeTrophyTimeMiliSec)};
    float playerTime = 0.0f;
    if (applyBrevoldTrackCampaignResult(globalBrevoldTrackProfile, id, lapMode->getResults(), race->raceTimes[0],
                                        trophies, &playerTime))
        race->playerTime = playerTime;
}
