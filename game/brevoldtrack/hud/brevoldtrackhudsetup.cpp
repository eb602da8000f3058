// The race HUD's way in and out: its script component, the description and
// scene the loader reads, the HUD camera and the HUD motion settings.
#include "base/config/configloader.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"

namespace {

// Score points counted a second, and the points a second of race time is worth.
constexpr float SUMMARY_POINTS_PER_SECOND = 1000.0f;
// At these rates the 100 points of one race second are counted in a tenth of a second, 100 / 1000.
constexpr float SUMMARY_POINTS_PER_RACE_SECOND = 100.0f;

// Creates a screen's component around a new resource and puts it into the graph under the timer.
// The screen is therefore in the graph before its record is filled, so callers fill the record
// straight after this returns. No pointer to the resource is kept here; killScreen is the
// counterpart that takes the screen down.
template <typename tResource>
IScriptComponent* makeScreen(cDependencyGraph* graph, IDependencyNode* timer, const char* name)
{
    IScriptComponent* component = makeScriptComponent(new tResource(), name, "cBrevoldTrack::initHud");
    insertScriptComponent(component, graph, timer);
    return component;
}

// Undoes makeScreen: the timer link goes first, then the graph node, then the component itself, so
// the graph holds no pointer to a released object. A null component returns at once, which lets
// killHud call this for the network screens after a race that did not create them.
void killScreen(IScriptComponent*& component, cDependencyGraph* graph, IDependencyNode* timer)
{
    if (!component) return;
    if (graph) {
        if (timer) graph->removeLink(timer, component);
        component->remove(graph);
    }
    releaseOwnedScriptComponent(component);
}

} // namespace

// Creates the HUD component, fills its record, loads the HUD into it and only then enters the
// graph. An early return leaves whatever was made so far in the members, and killHud copes with
// that because it checks each pointer before using it.
void cBrevoldTrack::initHud()
{
    static const char* method = "cBrevoldTrack::initHud";
    hudScriptComponent = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    if (!KCHECK(MODULE_GAME, method, hudScriptComponent != NULL)) return;
    hudScriptComponent->setName("hudScriptComponent");
    hudScriptResource = new cBrevoldTrackHudScriptResource();
    hudScriptComponent->setResource(hudScriptResource);
    IScriptEnvironment* environment = hudScriptComponent->getEnvironment();
    cBrevoldTrackHudScriptNativeStruct* record = cBrevoldTrackHudScript::getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, record != NULL)) return;
    // The HUD draws over the finished picture, in the view's own target.
    hudRenderTarget = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    record->renderTarget = hudRenderTarget;
    record->hudEnabled = 1;
    record->cameraContainer = globalCameraContainer;

    initMinimapMask();
    hudLoader = new cBrevoldTrackHudLoader();
    // The loader needs the script's environment before load(), because the labels and character
    // sets it reads end up in the HUD record kept there.
    hudLoader->setHudScriptEnvironment(environment);
    // A failed load is only remembered in hudMissing; setup carries on, so the component still
    // exists and the race can run without the HUD's description.
    hudMissing = !hudLoader->load();
    // The camera can be looked up only after load(), which supplies its name. An empty name skips
    // the lookup, and without a camera the render target keeps the one it has.
    if (globalCameraContainer && *hudLoader->getCameraName())
        record->hudCamera = globalCameraContainer->getCameraByName(hudLoader->getCameraName());
    if (record->hudCamera && hudRenderTarget) hudRenderTarget->setCamera(record->hudCamera);
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        gameWindowsConfigResource = loader->load("ini\\gameWindows.ini");
        if (gameWindowsConfigResource) {
            // The base must be set before load(), since it is the environment the settings are
            // applied to.
            gameWindowsConfigResource->setBase(environment);
            gameWindowsConfigResource->load();
        }
    }
    initOpponentMarkers();
    if (globalLoopScriptStruct) globalLoopScriptStruct->hudEnvironment = environment;
    // The graph comes last, so the HUD script is not stepped on a record that still lacks its
    // target, camera, labels or markers.
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, hudScriptComponent, 1, 0);
        hudScriptComponent->insert(dependencyGraph, 1);
    }
    KLOG_MSG(MODULE_GAME, method, "HUD set up: %d labels, %d character sets, %d objects", record->nLabel,
             record->nCharacterSet, record->nObjectWithModifier);
}

// Must follow initHud, whose record supplies the level and whose target the screens draw into;
// without that record no screen is made. Each race gets the summary, while name entry and the
// leaderboard are made for network races only. Pointers and counts are copied once, so a later
// change to the HUD record does not reach the screens.
void cBrevoldTrack::initRaceScreens()
{
    IScriptEnvironment* environment = hudScriptComponent ? hudScriptComponent->getEnvironment() : nullptr;
    cBrevoldTrackHudScriptNativeStruct* record = cBrevoldTrackHudScript::getRecord(environment);
    if (!record) return;
    IScriptEnvironment* loop = loopScriptComponent ? loopScriptComponent->getEnvironment() : nullptr;
    summaryScreenComponent = makeScreen<cBrevoldTrackSummaryScreenScriptResource>(dependencyGraph, timerNode,
                                                                                  "summaryScreenScriptComponent");
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary =
        summaryScreenComponent ? cBrevoldTrackSummaryScreenScript::getRecord(summaryScreenComponent->getEnvironment())
                               : nullptr;
    if (summary) {
        summary->loopScriptEnvironment = loop;
        summary->hudScriptEnvironment = environment;
        summary->renderTarget = hudRenderTarget;
        summary->level = record->level;
        // The player count is taken from the cars at this moment, so they must have been created
        // already.
        summary->nPlayer = int32_t(cars.size());
        summary->summaryScoreDecreasePerMin = SUMMARY_POINTS_PER_SECOND;
        summary->summaryOneSecTimePriceInScores = SUMMARY_POINTS_PER_RACE_SECOND;
        summary->active = 1;
        // A network race cannot be restarted from the summary by one player.
        summary->restartDisabled = networkRace ? 1 : 0;
        // The loop script gets a raw pointer into the summary's environment; killHud clears it
        // before that environment goes.
        if (globalLoopScriptStruct) globalLoopScriptStruct->summaryScreenData = summary;
        // The summary takes the windows' settings as the HUD does.
        if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
            summaryWindowsConfigResource = loader->load("ini\\gameWindows.ini");
            if (summaryWindowsConfigResource) {
                summaryWindowsConfigResource->setBase(summaryScreenComponent->getEnvironment());
                summaryWindowsConfigResource->load();
            }
        }
    }
    if (!networkRace) return;
    nameEnterComponent = makeScreen<tOwnedScriptResource<cBrevoldTrackNameEnterScreenScript>>(
        dependencyGraph, timerNode, "nameEnterScriptComponent");
    if (auto* name = nameEnterComponent
                         ? cBrevoldTrackNameEnterScreenScript::getRecord(nameEnterComponent->getEnvironment())
                         : nullptr) {
        name->level = record->level;
        name->renderTarget = hudRenderTarget;
        // This points into the HUD script's own record, so the name screen has to be destroyed
        // before the HUD component, as killHud does.
        name->hudData = record;
        if (globalLoopScriptStruct) globalLoopScriptStruct->nameEnterData = name;
    }
    leaderboardComponent = makeScreen<tOwnedScriptResource<cBrevoldTrackLeaderboardScreenScript>>(
        dependencyGraph, timerNode, "leaderboardScriptComponent");
    if (auto* board = leaderboardComponent
                          ? cBrevoldTrackLeaderboardScreenScript::getRecord(leaderboardComponent->getEnvironment())
                          : nullptr) {
        board->loopScriptEnvironment = loop;
        board->hudScriptEnvironment = environment;
        board->renderTarget = hudRenderTarget;
        board->nPlayer = int32_t(cars.size());
        board->level = record->level;
        // The summary reaches the leaderboard through this pointer, which stays unset when either
        // of the two could not be made.
        if (summary) summary->leaderboardData = board;
    }
}

// Takes down what initHud and initRaceScreens built, dependants first: the screens, then the HUD
// component, its resource, and finally the loader with the HUD level. Members are reset on the
// way, so a partly built HUD is handled as well.
void cBrevoldTrack::killHud()
{
    // The loop script's pointers are cleared first, because the records they point to disappear
    // with the screens below.
    if (globalLoopScriptStruct) {
        globalLoopScriptStruct->summaryScreenData = nullptr;
        globalLoopScriptStruct->nameEnterData = nullptr;
    }
    killScreen(leaderboardComponent, dependencyGraph, timerNode);
    killScreen(nameEnterComponent, dependencyGraph, timerNode);
    releaseKernelObject(summaryWindowsConfigResource);
    summaryWindowsConfigResource = nullptr;
    killScreen(summaryScreenComponent, dependencyGraph, timerNode);
    if (hudScriptComponent) {
        if (dependencyGraph) {
            if (timerNode) dependencyGraph->removeLink(timerNode, hudScriptComponent);
            hudScriptComponent->remove(dependencyGraph);
        }
        // Unlike the screens, the HUD keeps its resource in a member, so component and resource
        // are released separately. The component goes first because it still refers to the
        // resource.
        releaseKernelObject(hudScriptComponent);
        hudScriptComponent = nullptr;
    }
    delete hudScriptResource;
    hudScriptResource = nullptr;
    releaseKernelObject(gameWindowsConfigResource);
    gameWindowsConfigResource = nullptr;
    // The HUD camera belongs to the HUD level, which goes with the loader.
    if (hudRenderTarget) hudRenderTarget->setCamera(nullptr);
    hudRenderTarget = nullptr;
    // The level is unloaded only after the render target has let go of its camera.
    if (hudLoader) hudLoader->unload();
    delete hudLoader;
    hudLoader = nullptr;
    if (globalLoopScriptStruct) globalLoopScriptStruct->hudEnvironment = nullptr;
}
