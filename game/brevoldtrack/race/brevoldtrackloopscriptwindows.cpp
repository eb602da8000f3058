// The loop script's three in-race windows: made at the race's start over the
// HUD level, opened by the race flags and the window callbacks.
#include <cstdio>
#include <utility>

#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/hud/brevoldtrackmessageboxscript.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/common/optionalfield.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"

#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"

namespace {

// Builds the race's windows from a table: each row names the race field that owns the window, its
// HUD group, camera, buttons and labels, and initGameWindows turns it into a script component
// wired to the HUD and the dependency graph. The pointer to member lets one loop fill different
// fields of the race. A tutorial race also gets a message box, which lives in a separate tutorial
// record until killMessageBoxScript releases it. The remaining methods prepare the HUD's status
// labels and pass small requests and answers between the race and its summary, awards, name entry
// and cut scene records.
struct tWindowRow {
    IScriptComponent* cBrevoldTrackLoopScriptStruct::*field;
    const char* group;
    const char* camera;
    const char* buttons[3];
    tGameWindowCallback callbacks[3];
    int32_t nButton;
    const char* labels[3];
    int32_t nLabel;
    bool restartCanBeDisabled;
};

// The counts must match the entries filled in, as they are handed to configure beside the arrays.
// Entries left out are value-initialised, so the yes_no row starts with no callbacks and its third
// button is null.
const tWindowRow windowRows[] = {
    {&cBrevoldTrackLoopScriptStruct::pauseWindowScriptComponent,
     "pause",
     "hudCamera.001",
     {"pause_resume", "pause_restart", "pause_quit"},
     {onPauseWindowResume, onPauseWindowRestartRace, onPauseWindowQuit},
     3,
     {"pause_pause"},
     1,
     true},
    {&cBrevoldTrackLoopScriptStruct::yesNoWindowScriptComponent,
     "yes_no",
     "hudCamera.001",
     {"yes", "no"},
     {},
     2,
     {"yesno_question", "yesno_question.001", "yesno_question.002"},
     3,
     false},
    {&cBrevoldTrackLoopScriptStruct::afterSummaryWindowScriptComponent,
     "sumscr_contrest",
     "hudCamera",
     {"sumscr_contrest_cont", "sumscr_contrest_rest", "sumscr_contrest_back"},
     {onContinueAfterSummary, onRestartRace, onReturnToSummary},
     3,
     {},
     0,
     true},
};

} // namespace

void cBrevoldTrackLoopScript::initStatusLabels(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::init";
    cBrevoldTrackLoopScriptStruct* stmp = getRaceState(environment);
    cBrevoldTrackHudScriptNativeStruct* hud = stmp ? cBrevoldTrackHudScript::getRecord(stmp->hudEnvironment) : nullptr;
    // A HUD record can only come from a race state that exists, so this one test also covers the
    // uses of stmp below.
    if (!hud) return;
    ILevel* level = hud->level;
    // The black line under the HUD is drawn by the HUD, not by the 3D view.
    if (IObject* line = level ? level->getInstanceByName("black_backline.004") : nullptr) {
        auto* rtmp = dynamic_cast<IRenderComponent*>(line->getComponent(OBJECT_RENDER_COMPONENT));
        if (KCHECK(MODULE_GAME, method, rtmp != NULL) && stmp->view3dRenderTarget)
            stmp->view3dRenderTarget->removeRenderComponent(rtmp);
    }
    // The position in this list is the column in statusLabels, and the row number counts from 1:
    // row 0, column 0 is "ai_name_num.001", and row 4, column 3 is "ai2_name_num.005".
    static const char* const patterns[NUM_STATUS_LABEL_PER_LINE] = {"ai_name_num.%03d", "ai_name.%03d", "ai_score.%03d",
                                                                    "ai2_name_num.%03d"};
    for (int32_t i = 0; i < 5; ++i) {
        for (uint32_t j = 0; j < NUM_STATUS_LABEL_PER_LINE; ++j) {
            char name[32];
            std::snprintf(name, sizeof(name), patterns[j], int(i + 1));
            const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
            cBrevoldTrackHudLoader::tLabel* label = index >= 0 ? &hud->labels[index] : nullptr;
            // A label that is not found is stored as null and reported by the assertion, so
            // readers of statusLabels have to expect null.
            stmp->statusLabels[i][j] = label;
            KASSERT(MODULE_GAME, method, stmp->statusLabels[i][j] != NULL);
            if (label) label->visible = 0;
        }
        char name[32];
        std::snprintf(name, sizeof(name), "black_backline.ai%d", int(i + 1));
        stmp->statusLabelsBckObj[i] = level ? level->getInstanceByName(name) : nullptr;
        // An object found here implies a level, so level needs no test of its own.
        if (IObject* background = stmp->statusLabelsBckObj[i]) level->hideObject(background, 0);
    }
}

void cBrevoldTrackLoopScript::initGameWindows(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::init";
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment);
    ILevel* hudLevel = hud ? hud->level : nullptr;
    // A client of a network race may neither restart nor offer a restart.
    const bool restartDisabled = isLanClient(race);
    auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
    for (const tWindowRow& row : windowRows) {
        // The slot is a reference into the race, so assigning it at the end of the loop fills the
        // field itself. A slot already filled is skipped, which keeps a second call from replacing
        // a window or swapping its labels back.
        IScriptComponent*& slot = race->*row.field;
        if (slot) continue;
        IScriptComponent* component = makeScriptComponent(new cBrevoldTrackGameWindowScriptResource(), nullptr, method);
        if (!component) continue;
        cBrevoldTrackGameWindowScriptNativeStruct* window =
            cBrevoldTrackGameWindowScript::getRecord(component->getEnvironment());
        if (!window) {
            // The component has not been stored or put into the graph yet, so it has to be
            // released here before the row is given up.
            releaseOwnedScriptComponent(component);
            continue;
        }
        window->cursor = race->cursor;
        window->hudEnvironment = race->hudEnvironment;
        window->renderTarget = race->view3dRenderTarget;
        window->level = hudLevel;
        // 255 is stored when there is no HUD level to ask for the group.
        window->groupIdx = hudLevel ? hudLevel->getActiveGroupIndex(row.group) : 255;
        window->camera = cameraContainer ? cameraContainer->getCameraByName(row.camera) : nullptr;
        window->restartDisabled = row.restartCanBeDisabled && restartDisabled ? 1 : 0;
        // The row is constant and shared by later races, so any reordering is done on a local
        // copy. With restart disabled the pause window gets resume, quit, restart in place of
        // resume, restart, quit.
        const char* buttons[3] = {row.buttons[0], row.buttons[1], row.buttons[2]};
        if (window->restartDisabled && row.field == &cBrevoldTrackLoopScriptStruct::pauseWindowScriptComponent) {
            // The quit choice takes the restart button's place; the callbacks stay.
            std::swap(buttons[1], buttons[2]);
            const int32_t restart = cBrevoldTrackHudScript::findLabel(hud, "pause_restart");
            const int32_t quitLabel = cBrevoldTrackHudScript::findLabel(hud, "pause_quit");
            // The shown values change places along with the buttons, and only when both labels
            // exist, so that neither value is lost or doubled.
            if (restart >= 0 && quitLabel >= 0) std::swap(hud->labels[restart].value, hud->labels[quitLabel].value);
        }
        cBrevoldTrackGameWindowScript::configure(window, buttons, row.callbacks, environment, row.nButton, row.labels,
                                                 row.nLabel);
        if (dependencyGraph) {
            // The link from the timer is optional: without a timer service the component still
            // goes into the graph.
            if (timer) dependencyGraph->addLink(timer, component, 1, 0);
            component->insert(dependencyGraph, 1);
        }
        // Stored last, so a filled slot means a window that has been through configure.
        slot = component;
    }
    if (race->raceMode == RACE_TYPE_TUTORIAL) initMessageBoxScript(environment);
}

namespace {

// The tutorial fields form a struct of their own that is looked up by name in the environment.
// Both callers test the answer for null before using it.
tBrevoldTrackLoopScriptTutorialRecord* tutorialRecord(IScriptEnvironment* environment)
{
    return optionalField<tBrevoldTrackLoopScriptTutorialRecord>(
        environment, cBrevoldTrackLoopScriptTutorialNativeStructDescription::STRUCT_NAME);
}

} // namespace

void cBrevoldTrackLoopScript::initMessageBoxScript(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::initMessageBoxScript";
    cBrevoldTrackLoopScriptStruct* stmp = getRaceState(environment);
    tBrevoldTrackLoopScriptTutorialRecord* tutorial = tutorialRecord(environment);
    // The tutorial record is needed before anything is made, because it is the place where the
    // component is kept for its later release. Without a race state the check is not even
    // evaluated, so nothing is reported.
    if (!stmp || !KCHECK(MODULE_GAME, method, tutorial != NULL)) return;
    IScriptComponent* component =
        makeScriptComponent(new cBrevoldTrackMessageBoxScriptResource(), "messageBoxScriptComponent", method);
    if (!component) return;
    // The box is only filled in if its record exists, but the component is inserted and kept
    // either way.
    if (auto* box = cBrevoldTrackMessageBoxScript::getRecord(component->getEnvironment())) {
        KASSERT(MODULE_GAME, method, stmp->hudEnvironment != NULL);
        cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(stmp->hudEnvironment);
        box->level = hud ? hud->level : nullptr;
        box->hudScriptEnvironment = stmp->hudEnvironment;
        box->loopScriptEnvironment = environment;
    }
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) component->insert(graph, 1);
    // This pointer is what killMessageBoxScript uses to find the component again.
    tutorial->messageBoxScriptComponent = component;
}

void cBrevoldTrackLoopScript::killMessageBoxScript(IScriptEnvironment* environment)
{
    tBrevoldTrackLoopScriptTutorialRecord* tutorial = tutorialRecord(environment);
    IScriptComponent* component = tutorial ? tutorial->messageBoxScriptComponent : nullptr;
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::killMessageBoxScript", component != NULL)) return;
    // The resource made with new in initMessageBoxScript is released separately, so its pointer
    // must be fetched while the component still exists. The component leaves the graph before its
    // release, or the graph could be left holding a dead node.
    IScriptResource* resource = component->getResource();
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) component->remove(graph);
    releaseKernelObject(component);
    releaseKernelObject(resource);
    // Clearing the pointer makes a second call stop at the check above instead of releasing twice.
    tutorial->messageBoxScriptComponent = nullptr;
}

namespace {

// Accepts a null race, so the summary methods below need only one test, on the record returned.
cBrevoldTrackSummaryScreenScriptNativeStruct* summaryOf(cBrevoldTrackLoopScriptStruct* race)
{
    return race ? static_cast<cBrevoldTrackSummaryScreenScriptNativeStruct*>(race->summaryScreenData) : nullptr;
}

} // namespace

void cBrevoldTrackLoopScript::setSummaryScreenVisible(cBrevoldTrackLoopScriptStruct* race, int32_t visible)
{
    if (auto* summary = summaryOf(race)) summary->visible = visible;
}

void cBrevoldTrackLoopScript::setShowAwardsScreen(cBrevoldTrackLoopScriptStruct* race, int32_t request)
{
    if (auto* achievements =
            static_cast<tBrevoldTrackAchievementScriptRecord*>(race ? race->achievementScriptData : nullptr))
        achievements->showAwardsScreen = request;
}

// switchPlayerCamera asks this first and leaves the camera alone while the summary is up.
bool cBrevoldTrackLoopScript::isSummaryScreenVisible(cBrevoldTrackLoopScriptStruct* race)
{
    const auto* summary = summaryOf(race);
    return summary && summary->visible;
}

bool cBrevoldTrackLoopScript::hasLeaderboardData(cBrevoldTrackLoopScriptStruct* race)
{
    const auto* summary = summaryOf(race);
    return summary && summary->leaderboardData;
}

// 0 is also the answer when there is no summary record, so a caller cannot tell that case from a
// state of 0.
int32_t cBrevoldTrackLoopScript::getFinalTimeState(cBrevoldTrackLoopScriptStruct* race)
{
    const auto* summary = summaryOf(race);
    return summary ? summary->calculateFinalTimeState : 0;
}

void cBrevoldTrackLoopScript::stepFrontEndScreens(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    auto* nameEnter = static_cast<cBrevoldTrackNameEnterScriptNativeStruct*>(race ? race->nameEnterData : nullptr);
    // A name entry record can only come from an existing race, which is why race is used below
    // without a test.
    if (!nameEnter) return;
    // While the window is up the cut scene leaves the input to it; once the
    // name is in, the cut scene takes the input back. An entered name does
    // not bring the window back.
    auto* cutScene = static_cast<tBrevoldTrackCutSceneRecord*>(race->cutSceneData);
    if (nameEnter->nameEntered) {
        // Only the value 1 moves on to 2, so the input is handed back once and later calls leave
        // the flag alone. A cut scene that was never told to leave the input is not touched.
        if (cutScene && cutScene->doNotSetInputComponent == 1) cutScene->doNotSetInputComponent = 2;
    } else if (!nameEnter->visible) {
        // The race-control races ask for the ranking name as soon as the race runs.
        if (cutScene) cutScene->doNotSetInputComponent = 1;
        // With the window marked visible, following calls take neither branch until nameEntered is
        // set, so the request is not repeated on each step.
        nameEnter->visible = true;
    }
}
