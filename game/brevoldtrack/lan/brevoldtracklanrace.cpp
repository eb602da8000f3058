// The LAN race script: the wait for every machine, the common start, the
// host's standings and the clients' copy of them, players who leave, the
// summary lines and the spectator camera of a finished player.
#include "game/brevoldtrack/lan/brevoldtracklanrace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/text/brevoldtrackloctext.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/common/optionalfield.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ionlinegameorganizer.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransmitter.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "network/vyrantremoteclient.h"
#include "platform/os/process.h"

// What a player sees happen in the race goes to the trigger log, which the
// game shows on its console.
#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

using tRecord = tBrevoldTrackLanGameRecord;
using tCar = tBrevoldTrackCarRecordData;
using tSummary = cBrevoldTrackSummaryScreenScriptNativeStruct;
using tCutScene = cBrevoldTrackCutSceneScriptNativeStruct::tStruct;
using tWindow = cBrevoldTrackGameWindowScriptNativeStruct;
using tScript = cBrevoldTrackLanGameScript;

constexpr const char* SOURCE_FILE = "game/brevoldtrack/brevoldtracklangamescript";
constexpr uint32_t N = tScript::NUM_PLAYERS;
// The member-pointer tables below carry the array length in their type, so the five summary names
// must share one length, and so must the five player names. Changing the size of a single array
// stops the build.
constexpr uint32_t SUMMARY_NAME_SIZE = sizeof(tRecord::summaryName0);
constexpr uint32_t PLAYER_NAME_SIZE = sizeof(tRecord::player0Name);

// These tables turn an index into one of the record's numbered members: s.*SCORE[2] is
// player2Score. The player tables take a user id, which is not the same as a car slot;
// playerUserIDs[k] names the user who drives slot k. The index must be below N, so code that uses
// `me` or a received id checks it first.
int32_t tRecord::*const HUMAN[N] = {&tRecord::player0Human, &tRecord::player1Human, &tRecord::player2Human,
                                    &tRecord::player3Human, &tRecord::player4Human};
int32_t tRecord::*const START_POINT[N] = {&tRecord::player0StartPoint, &tRecord::player1StartPoint,
                                          &tRecord::player2StartPoint, &tRecord::player3StartPoint,
                                          &tRecord::player4StartPoint};
int32_t tRecord::*const LOAD_FINISHED[N] = {&tRecord::player0LoadFinished, &tRecord::player1LoadFinished,
                                            &tRecord::player2LoadFinished, &tRecord::player3LoadFinished,
                                            &tRecord::player4LoadFinished};
int32_t tRecord::*const CONFIRMED[N] = {&tRecord::player0LoadFinishedConfirmed, &tRecord::player1LoadFinishedConfirmed,
                                        &tRecord::player2LoadFinishedConfirmed, &tRecord::player3LoadFinishedConfirmed,
                                        &tRecord::player4LoadFinishedConfirmed};
int32_t tRecord::*const POSITION[N] = {&tRecord::player0Position, &tRecord::player1Position, &tRecord::player2Position,
                                       &tRecord::player3Position, &tRecord::player4Position};
int32_t tRecord::*const SCORE[N] = {&tRecord::player0Score, &tRecord::player1Score, &tRecord::player2Score,
                                    &tRecord::player3Score, &tRecord::player4Score};
int32_t tRecord::*const FINISHED[N] = {&tRecord::player0Finished, &tRecord::player1Finished, &tRecord::player2Finished,
                                       &tRecord::player3Finished, &tRecord::player4Finished};
int32_t tRecord::*const LAPS[N] = {&tRecord::player0Laps, &tRecord::player1Laps, &tRecord::player2Laps,
                                   &tRecord::player3Laps, &tRecord::player4Laps};
float tRecord::*const USE_NITRO[N] = {&tRecord::player0UseNitro, &tRecord::player1UseNitro, &tRecord::player2UseNitro,
                                      &tRecord::player3UseNitro, &tRecord::player4UseNitro};
float tRecord::*const TIME[N] = {&tRecord::player0Time, &tRecord::player1Time, &tRecord::player2Time,
                                 &tRecord::player3Time, &tRecord::player4Time};
float tRecord::*const RESET[N] = {&tRecord::player0Reset, &tRecord::player1Reset, &tRecord::player2Reset,
                                  &tRecord::player3Reset, &tRecord::player4Reset};
char (tRecord::*const NAME[N])[PLAYER_NAME_SIZE] = {&tRecord::player0Name, &tRecord::player1Name,
                                                    &tRecord::player2Name, &tRecord::player3Name,
                                                    &tRecord::player4Name};
// Indexed by place rather than by user: racePass reads entry p - 1 for the car in place p.
float tRecord::*const NITRO_FACTOR[N] = {&tRecord::nitroDecreaseFactor0, &tRecord::nitroDecreaseFactor1,
                                         &tRecord::nitroDecreaseFactor2, &tRecord::nitroDecreaseFactor3,
                                         &tRecord::nitroDecreaseFactor4};
// The summary tables are indexed by summary line, and SUMMARY_USER holds the user id that belongs
// to the line.
float tRecord::*const SUMMARY_SCORE[N] = {&tRecord::summaryScore0, &tRecord::summaryScore1, &tRecord::summaryScore2,
                                          &tRecord::summaryScore3, &tRecord::summaryScore4};
float tRecord::*const SUMMARY_TIME[N] = {&tRecord::summaryTime0, &tRecord::summaryTime1, &tRecord::summaryTime2,
                                         &tRecord::summaryTime3, &tRecord::summaryTime4};
int32_t tRecord::*const SUMMARY_USER[N] = {&tRecord::summaryUserId0, &tRecord::summaryUserId1,
                                           &tRecord::summaryUserId2, &tRecord::summaryUserId3,
                                           &tRecord::summaryUserId4};
char (tRecord::*const SUMMARY_NAME[N])[SUMMARY_NAME_SIZE] = {&tRecord::summaryName0, &tRecord::summaryName1,
                                                             &tRecord::summaryName2, &tRecord::summaryName3,
                                                             &tRecord::summaryName4};
// Both lists of lost users are filled from entry 0 and hold user ids. nTimeoutUsers and
// nDisconnectedUsers say how many entries count in the current pass.
int32_t tRecord::*const TIMEOUT_USER[N] = {&tRecord::timeoutUser0, &tRecord::timeoutUser1, &tRecord::timeoutUser2,
                                           &tRecord::timeoutUser3, &tRecord::timeoutUser4};
int32_t tRecord::*const DISCONNECTED_USER[N] = {&tRecord::disconnectedUser0, &tRecord::disconnectedUser1,
                                                &tRecord::disconnectedUser2, &tRecord::disconnectedUser3,
                                                &tRecord::disconnectedUser4};

// The names of the per-user groups as they travel; "<USERID>n</>" marks the entry of user n.
void forEachIndexed(const char* format, const std::function<void(const char*)>& visit)
{
    for (uint32_t n = 0; n < N; ++n) {
        // The buffer lasts for one call of visit, so a visitor that keeps the name has to copy it.
        // The format "player%uTime" yields player0Time to player4Time.
        char name[64];
        std::snprintf(name, sizeof(name), format, unsigned(n));
        visit(name);
    }
}

// The negated comparison also catches NaN, which fails every comparison, and turns it into 0 like
// a negative time. The upper limit makes a stall of five seconds count as one, so the countdowns
// cannot jump far in a single pass.
float clampedFrameTime()
{
    const float dt = cWin32KernelTimer::frameSeconds();
    if (!(dt >= 0.0f)) return 0.0f;
    return dt > 1.0f ? 1.0f : dt;
}

// The record reaches the rest of the race through this pointer. It may be null, in which case the
// helpers built on it return null, 0 or do nothing, so their callers test the result instead of
// the race.
cBrevoldTrackLoopScriptStruct* raceOf(const tRecord& s)
{
    return static_cast<cBrevoldTrackLoopScriptStruct*>(s.loopData);
}

// Takes a car slot, not a user id. Slot 0 is this machine's own car, as clientSync and
// spectatorCamera rely on; a slot beyond the last one gives null.
tCar* carAt(const tRecord& s, uint32_t k)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    return race && k < N ? static_cast<tCar*>(race->carControlScriptNativeStructs[k]) : nullptr;
}

tSummary* summaryOf(const tRecord& s)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    return race ? static_cast<tSummary*>(race->summaryScreenData) : nullptr;
}

// The yes/no window's record sits in its script's environment, so it is looked up through the
// component at each call rather than kept in the LAN record.
tWindow* gameWindowOf(const tRecord& s)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    IScriptComponent* component = race ? race->yesNoWindowScriptComponent : nullptr;
    return component ? cBrevoldTrackGameWindowScript::getRecord(component->getEnvironment()) : nullptr;
}

tCutScene* cutSceneOf(const tRecord& s) { return static_cast<tCutScene*>(s.cutsceneData); }

IScriptEnvironment* hudOf(const tRecord& s)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    return race ? race->hudEnvironment : nullptr;
}

float carScore(const tCar* car) { return car ? brevoldfields::getFloat(car->scoringEnvironment, "score") : 0.0f; }

float carFlashingTime(const tCar* car)
{
    return car ? brevoldfields::getFloat(car->effectScriptEnvironment, "carFlashingTime") : 0.0f;
}

int32_t wholeScore(float score) { return brevoldfields::toInt(score); }

void setScreensHidden(const tRecord& s)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    if (!race) return;
    brevoldfields::setInt(race->hudEnvironment, "visible", 0);
    if (race->pauseWindowScriptComponent)
        brevoldfields::setInt(race->pauseWindowScriptComponent->getEnvironment(), "visible", 0);
}

// Callers pass the quit action as button 0 and the action that goes on as button 1. Button 1 is
// made the active one, so quitting is not the preselected answer. Both callbacks receive the
// loop's environment, from which they find the race again. With fewer than two buttons the
// callbacks stay as they were, yet the window still opens.
void openGameWindow(const tRecord& s, tGameWindowCallback button0, tGameWindowCallback button1)
{
    tWindow* window = gameWindowOf(s);
    if (!window) return;
    if (window->buttonCallbacks && window->nButton >= 2) {
        window->buttonCallbacks[0] = button0;
        window->buttonCallbacks[1] = button1;
        if (window->buttonCallbacksParameter) {
            window->buttonCallbacksParameter[0] = s.loopEnvironment;
            window->buttonCallbacksParameter[1] = s.loopEnvironment;
        }
    }
    window->activeButtonId = 1;
    window->escActiveButtonId = 1;
    window->visible = 1;
}

bool gameWindowVisible(const tRecord& s)
{
    const tWindow* window = gameWindowOf(s);
    return window && window->visible;
}

// The summary line that names user `u` in its ids, -1 when none does.
int32_t summaryLineOf(const tSummary* summary, int32_t u)
{
    // The count is capped before the loop so that an entry count above the table size cannot lead
    // past the ids. A negative count finds nothing.
    const int32_t n = summary->nPlayerEntry < tScript::MAX_SUMMARY_LINES ? summary->nPlayerEntry : tScript::MAX_SUMMARY_LINES;
    for (int32_t i = 0; i < n; ++i)
        if (summary->playerIDs[i] == u) return i;
    return -1;
}

// Appends a summary line unless the summary is full; the table the record
// shares holds five lines, so the summary takes no more.
void appendSummaryLine(tSummary* summary, float score, float time, const char* name, int32_t id, void* car)
{
    if (summary->nPlayerEntry < 0) summary->nPlayerEntry = 0;
    if (summary->nPlayerEntry >= tScript::MAX_SUMMARY_LINES) return;
    const int32_t i = summary->nPlayerEntry++;
    summary->scores[i] = score;
    summary->times[i] = time;
    // Only the pointer is stored, so the name must outlive the line. Callers pass names held in
    // the LAN record or the race, or a literal.
    summary->playerNames[i] = name;
    summary->playerIDs[i] = id;
    summary->carControlScripts[i] = car;
}

// Races run by a race-control station are the ones whose summary has a leaderboard.
bool raceControlMode(const tRecord& s)
{
    const tSummary* summary = summaryOf(s);
    return summary && summary->leaderboardData;
}

ICamera* firstFollowCamera(const tCar* car) { return car ? car->followCameras[0] : nullptr; }

// The view follows the camera: the game records it as the race's active camera.
void showCamera(tRecord& s, ICamera* camera)
{
    // Without a camera the current view and its record both stay, so a car that has no follow
    // camera never blanks currentCamera.
    if (!camera) return;
    if (globalBrevoldTrack) globalBrevoldTrack->switchToCamera(camera);
    s.currentCamera = camera;
}

// The car (0-4) whose first follow camera is the one shown, -1 when none is.
int32_t watchedCar(const tRecord& s)
{
    if (!s.currentCamera) return -1;
    // Cameras are compared by address, and only the first follow camera of a car counts; a view
    // through another of its cameras gives -1.
    for (uint32_t k = 0; k < N; ++k)
        if (const tCar* car = carAt(s, k); car && firstFollowCamera(car) == s.currentCamera) return int32_t(k);
    return -1;
}

void restartProgram(cGameServer* server)
{
    static const char* method = "cBrevoldTrackLanGameScript::step";
    // The network is closed down before the new process is started, so the old program no longer
    // hosts the game when its successor comes up.
    if (server) {
        server->disconnectAll();
        server->stopLanGame();
    }
    // The program starts itself again as it was started, without a shell.
    if (!platform::restartProcess(platform::getProcessArguments()))
        KLOG_ERR(MODULE_GAME, method, "The program could not be started again; trying again next pass");
}

// Whether user `u` has a car in this race.
bool drivesInTheRace(const tRecord& s, int32_t u)
{
    // Slots from nPlayer on are not looked at, because their user ids belong to no car of this
    // race.
    for (uint32_t k = 0; k < N && int32_t(k) < s.nPlayer; ++k)
        if (s.playerUserIDs[k] == u) return true;
    return false;
}

// A player who timed out or disconnected: marked as left, announced, given a
// summary line without a time; the host's loss brings in its online cars.
void handleLostUsers(tRecord& s, int32_t& count, int32_t tRecord::*const (&users)[N], bool timeout)
{
    tSummary* summary = summaryOf(s);
    // The count is read again on each round because the loss of the host appends users to the list
    // being walked. Those new entries are then handled by the same loop.
    for (int32_t i = 0; i < count && i < int32_t(N); ++i) {
        const int32_t u = s.*users[i];
        if (u < 0 || u >= int32_t(N)) continue;
        // A machine that drives no car here (one that joined the lobby while
        // the race loaded, say) leaves nobody's race: no line, no message.
        if (!drivesInTheRace(s, u)) continue;
        // A player who is gone counts as confirmed, otherwise the start in waitingPass would go on
        // waiting for a machine that no longer answers.
        s.*CONFIRMED[u] = 1;
        s.*FINISHED[u] = tScript::LEFT_THE_RACE;
        if (u == 0) {
            s.serverLost = 1;
            // The cars driven over the network have nobody to report for them once the host is
            // gone. Their users join the list unless they are already marked as left, and the list
            // never grows past N.
            for (uint32_t k = 0; k < N && count < int32_t(N); ++k) {
                const tCar* car = carAt(s, k);
                const uint8_t id = s.playerUserIDs[k];
                if (car && car->onlineCar && id < N && s.*FINISHED[id] != tScript::LEFT_THE_RACE)
                    s.*users[count++] = id;
            }
        }
        char text[256];
        formatLocalisedText(text, sizeof(text), "%s disconnected!", "s", s.*NAME[u]);
        brevoldfields::setText(hudOf(s), "infoText", text);
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "Player %d (%s) left the race", int(u), s.*NAME[u]);
        // A line is added only while the final-time state is not 2 and no line has this user's id
        // yet. This keeps a player who finished before leaving from being listed a second time.
        if (summary && summary->calculateFinalTimeState != 2 && summaryLineOf(summary, u) < 0) {
            int32_t id = u;
            if (s.serverLost) {
                // After the host's loss the line is filed under the car slot: user 3 in slot 2
                // gets id 2. The 5 is only a starting value, since drivesInTheRace has already
                // found a slot for this user.
                id = 5;
                for (uint32_t k = 0; k < N; ++k)
                    if (s.playerUserIDs[k] == u) {
                        id = int32_t(k);
                        break;
                    }
            }
            appendSummaryLine(summary, 0.0f, tScript::NOT_SET, s.*NAME[u], id, nullptr);
        }
        // A view that follows the car of the player who left goes back to the own car.
        if (timeout || !summary || summary->calculateFinalTimeState != 2)
            for (uint32_t k = 0; k < N; ++k) {
                const tCar* car = carAt(s, k);
                if (s.playerUserIDs[k] != u || !car || !s.currentCamera || firstFollowCamera(car) != s.currentCamera)
                    continue;
                showCamera(s, firstFollowCamera(carAt(s, 0)));
                if (!timeout) break;
                // For a timeout the race also has to forget the lost player's camera, so the own
                // camera is stored as the previous one. In final-time state 2 the keys go back to
                // the summary as well.
                if (cBrevoldTrackLoopScriptStruct* race = raceOf(s))
                    race->prevActiveCamera = static_cast<ICamera*>(s.currentCamera);
                if (summary && summary->calculateFinalTimeState == 2)
                    if (auto* input = kernelService<IInput>(ClassID::INPUT))
                        input->setActiveInputComponent(0, uint8_t(summary->inputComponentIndex));
                break;
            }
        // Only the host counts down to the start, so a waiting machine sets the start itself when
        // the host is lost. askPlayersLeft runs later in the same pass and can withdraw it until
        // the player has answered.
        if (u == 0) s.startRace = 1;
    }
}

void askPlayersLeft(tRecord& s, uint8_t me)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    // The question is put once in the life of the flag, and not when the race is already being
    // quit. Under a race-control station nobody is asked at all.
    if (s.continueRaceAsked || (race && race->quitRace) || raceControlMode(s)) return;
    s.continueRaceAsked = 1;
    tWindow* window = gameWindowOf(s);
    tSummary* summary = summaryOf(s);
    tCutScene* cut = cutSceneOf(s);
    // The way back depends on what was showing, so it must be chosen before the summary and the
    // intro are switched off further down. The intro leads to a start without the others, the
    // summary returns to itself, and a race in progress resumes as from the pause window.
    tGameWindowCallback resume = onPauseWindowResume;
    if (cut && cut->running)
        resume = onLanContinueAlone;
    else if (summary && summary->visible)
        resume = onReturnToSummary;
    openGameWindow(s, onQuitRace, resume);
    if (window) {
        if (me == 0)
            window->clientsLeftTheGameQuestion = 1;
        else
            window->hostLeftTheGameQuestion = 1;
    }
    setScreensHidden(s);
    if (summary) summary->visible = 0;
    // The start is held while the question stands; onLanContinueAlone sets startRace again when
    // the player chooses to go on.
    s.startRace = 0;
    if (cut) cut->running = 0;
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "%s",
             me == 0 ? "The other players left the race" : "The host left the race");
}

// Runs once per pass until s.running is set. User 0 drives the countdown and confirms the machines
// that have loaded; each machine reports its own readiness in LOAD_FINISHED. When enough players
// are confirmed, startRace is set at the end of one pass and acted on in the next.
void waitingPass(tRecord& s, uint8_t me, float dt, cGameServer* server)
{
    static const char* method = "cBrevoldTrackLanGameScript::step";
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    tCutScene* cut = cutSceneOf(s);
    IScriptEnvironment* hud = hudOf(s);
    s.countdown = tScript::NOT_SET;
    if (me == 0) {
        if (s.startCountdown == tScript::NOT_SET) {
            s.startCountdown = tScript::START_WAIT_SECONDS;
        } else {
            s.startCountdown -= dt;
            if (s.startCountdown <= 0.0f) {
                s.startCountdown = 0.0f;
                // When the wait is over, players who have not confirmed are kicked and counted as
                // confirmed, so they no longer hold up the start. Users 0 and 1 are looked at in
                // any case, higher ones only below nPlayer: with three players, users 3 and 4 are
                // skipped. User 0 is the host itself and is not kicked.
                for (uint32_t n = 0; n < N; ++n) {
                    if (s.*CONFIRMED[n] || (n >= 2 && int32_t(n) >= s.nPlayer)) continue;
                    if (server && n > 0) server->kickUser(uint8_t(n));
                    s.*CONFIRMED[n] = 1;
                }
            }
        }
        // In this pass only the host turns a load report into a confirmation, which gives the
        // machines one common view of who is ready.
        for (uint32_t n = 0; n < N; ++n)
            if (s.*LOAD_FINISHED[n]) s.*CONFIRMED[n] = 1;
    }
    if (s.startCountdown != tScript::NOT_SET) {
        char text[16];
        // One is added so that the number shown does not drop to 0 while the last part of a second
        // is still running.
        std::snprintf(text, sizeof(text), "%d", brevoldfields::toInt(s.startCountdown) + 1);
        brevoldfields::setText(hud, "cutSceneCountdown", text);
    }
    const bool confirmed = me < N && s.*CONFIRMED[me] == 1;
    if (auto* label = cut ? static_cast<cBrevoldTrackHudLoader::tLabel*>(cut->pressAnyKeyLabel) : nullptr) {
        const char* text = confirmed ? "Waiting for other players..." : s.readyPressed ? "Waiting for the host..." : nullptr;
        // The label is touched only when its text changes, which avoids marking it dirty in each
        // pass of the wait.
        if (text && label->value != text) {
            label->value = text;
            label->dirty = 1;
        }
    }
    // Without an intro there is no key to wait for: a loaded machine is ready.
    const bool ready = confirmed || !cut || cut->nCamera == 0 || cut->keyPressed != 0;
    if (!cut || !cut->running) brevoldfields::setText(hud, "cutSceneCountdown", "");
    // The intro stops while the quit question covers it. onLanCutSceneResume sets running again if
    // the player stays.
    if (cut && cut->running && cut->keyPressed == 1) {
        openGameWindow(s, onQuitRace, onLanCutSceneResume);
        cut->running = 0;
        KLOG_TRG(MODULE_GAME, method, "Quit question over the LAN race's intro");
    }
    if (ready && !s.readyPressed)
        KLOG_TRG(MODULE_GAME, method, "Ready for the LAN race (user %d, %s)", int(me),
                 confirmed ? "confirmed" : !cut || cut->nCamera == 0 ? "no intro" : "key pressed");
    // Readiness is latched here because keyPressed is cleared at the end of a waiting pass; a
    // single key press has to last until the start.
    if (ready) s.readyPressed = 1;
    if (s.readyPressed && raceControlMode(s))
        if (auto* station = kernelService<cVyrantRemoteClient>(ClassIDs::REMOTE_CLIENT)) station->sendReady();
    if (s.startRace) {
        if (tWindow* window = gameWindowOf(s)) window->visible = 0;
        // The lobby's exchange of values is stopped before the race's own one begins.
        // forEachOrganizerName and forEachTransmitterName list the values that belong to each of
        // the two.
        if (auto* organizer = kernelService<IOnlineGameOrganizer>(ClassID::ONLINE_GAME_ORGANIZER)) organizer->stop();
        if (auto* transmitter = kernelService<ITransmitter>(ClassID::TRANSMITTER)) transmitter->start();
        brevoldfields::setText(hud, "cutSceneCountdown", "");
        // The intro ends with the start; one without cameras has ended already.
        if (cut && cut->nCamera > 0) {
            cut->running = 1;
            cut->keyPressed = 1;
        }
        if (race) race->carCameraStarted = 0;
        // From the next pass on stepRecord calls racePass instead of this function. The rest of
        // this pass still runs.
        s.running = 1;
        if (raceControlMode(s) && server) server->setMaxNumPlayers(LAN_CLOSE_LOBBY);
        // The standings rows show from the start, and contacts count from now on.
        for (uint32_t n = 0; race && n < N && int32_t(n) < s.nPlayer; ++n) {
            for (void* item : race->statusLabels[n])
                if (auto* label = static_cast<cBrevoldTrackHudLoader::tLabel*>(item)) label->visible = 1;
            if (IObject* background = race->statusLabelsBckObj[n])
                if (auto* render = dynamic_cast<IRenderComponent*>(background->getComponent(OBJECT_RENDER_COMPONENT)))
                    render->setHidden(false);
            // Contacts from the time before the start must not count in the race, so each car's
            // contact clock begins anew here.
            if (const tCar* car = carAt(s, n); car && car->car) car->car->resetContactClock();
        }
        KLOG_TRG(MODULE_GAME, method, "The LAN race runs with %d cars", int(s.nPlayer));
    } else {
        if (cut) cut->keyPressed = 0;
        if (race) race->carCameraStarted = 5;
    }
    if (me < N) s.*LOAD_FINISHED[me] = ready || s.readyPressed ? 1 : 0;
    int32_t nConfirmed = 0;
    for (uint32_t n = 0; n < N; ++n)
        if (s.*CONFIRMED[n]) ++nConfirmed;
    // Computer-driven cars need no confirmation: five cars, two of them driven by the computer,
    // start with three confirmed players. An open question window holds the start back, as does a
    // missing user id.
    if (nConfirmed >= s.nPlayer - s.nAiPlayer && !gameWindowVisible(s) && me != tScript::NO_USER)
        s.startRace = 1;
    // Under a race-control station the HUD names this machine's player.
    if (raceControlMode(s) && (me == 0 || me == 1)) brevoldfields::setText(hud, "playerName", s.*NAME[me]);
}

// Only raises the loop's flags; the loop itself carries out the restart. The recorded camera, the
// finish countdown and the player's own camera choice are cleared because they belong to the race
// that ends.
void startRestart(tRecord& s)
{
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "The LAN race starts again");
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    s.currentCamera = nullptr;
    if (race) {
        race->doUnPause = 1;
        race->restartRace = 1;
    }
    s.countdown = tScript::NOT_SET;
    s.cameraChangedByUser = 0;
    s.restartRace = 0;
}

// Ends the race for cars still driving when the finish countdown runs out. The host decides their
// times and marks the users finished. A client only hands these cars to the computer and leaves
// FINISHED to the host. Cars that have finished or left keep their state.
void expire(tRecord& s, bool host)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    tSummary* summary = summaryOf(s);
    setScreensHidden(s);
    if (summary) summary->visible = 1;
    if (host) s.countdown = 0.0f;
    for (uint32_t k = 0; k < N && int32_t(k) < s.nPlayer; ++k) {
        tCar* car = carAt(s, k);
        const uint8_t u = s.playerUserIDs[k];
        if (!car || car->finished != 0) continue;
        car->finished = 1;
        if (host && race) {
            // The host projects the finish time from the distance covered: 90 seconds at 75
            // percent become 120. A car that has covered nothing cannot be projected and gets a
            // random time from 300 up to just under 360 seconds. This happens before the summary
            // line is added, so the line shows the new time.
            float& time = race->raceTimes[k];
            if (car->raceCompletedInPercentage <= 0.0f)
                time = 300.0f + float(krvRand() % 10000) * 0.0001f * 60.0f;
            else
                time = time / (car->raceCompletedInPercentage * 0.01f);
        } else {
            car->aiDrive = 1;
            car->aiControl = 1;
        }
        // The check of FINISHED and the search for an existing line keep a user from being listed
        // twice. The score of such a line is 0.
        if (u < N && s.*FINISHED[u] == 0) {
            if (summary && summaryLineOf(summary, u) < 0)
                appendSummaryLine(summary, 0.0f, race ? race->raceTimes[k] : 0.0f, race ? race->playerNames[k] : "",
                                  u, car);
            if (host) s.*FINISHED[u] = 1;
        }
    }
}

// The host's half of the exchange: it runs the finish countdown, then copies the state of each car
// into the record from which the clients take theirs. For human opponents the score runs the other
// way, from the record into the car.
void hostSync(tRecord& s, float dt)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    int32_t finished = 0;
    for (uint32_t k = 0; k < N && int32_t(k) < s.nPlayer; ++k)
        if (const tCar* car = carAt(s, k); car && car->finished == 1) ++finished;
    if (s.nPlayer < 1 || finished == 0 || !race || race->raceMode != RACE_TYPE_RACE) {
        s.countdown = tScript::NOT_SET;
    } else if (s.countdown == tScript::NOT_SET) {
        // The first finisher only sets the countdown, and it starts to fall in the next pass: with
        // a countdownTime of 30 and passes of 0.02 seconds it reads 30, then 29.98. Once all cars
        // have finished it stops where it is.
        s.countdown = s.countdownTime;
    } else if (finished != s.nPlayer) {
        if (!gameWindowVisible(s)) s.countdown -= dt;
        // The previous value must still be positive, so expire runs on the one pass in which the
        // countdown crosses 0. The open game window above stops the clock for the host's question.
        if (s.countdown <= 0.0f && s.prevCountdown > 0.0f) expire(s, true);
    }

    // Counts the players who are done, whether they finished or left. It places those who left and
    // decides when the summary becomes active.
    int32_t counted = 0;
    tSummary* summary = summaryOf(s);
    for (uint32_t k = 0; k < N && int32_t(k) < s.nPlayer; ++k) {
        tCar* car = carAt(s, k);
        const uint8_t u = s.playerUserIDs[k];
        if (!car || u >= N) continue;
        const float time = race ? race->raceTimes[k] : 0.0f;
        // Every car that finishes gets its line, in the order they finish,
        // also those that finish after this machine's player.
        if (summary && car->finished == 1 && summary->nPlayerEntry > 0 && summaryLineOf(summary, u) < 0)
            appendSummaryLine(summary, carScore(car), time, race ? race->playerNames[k] : "", u, car);
        if (u == 0) {
            s.player0Position = car->playerPos;
            s.player0Time = time;
            s.player0UseNitro = car->nitroLevel;
            s.player0Score = wholeScore(carScore(car));
            s.player0Finished = car->finished;
            s.player0Reset = carFlashingTime(car);
            if (car->finished) ++counted;
            continue;
        }
        if (s.*FINISHED[u] == tScript::LEFT_THE_RACE) {
            car->hideCar = 1;
            car->finished = tScript::LEFT_THE_RACE;
            // Players who left are placed from the back: with four cars, nobody finished and two
            // players gone, they take places 4 and 3.
            s.*POSITION[u] = s.nPlayer - counted;
            ++counted;
            continue;
        }
        s.*POSITION[u] = car->playerPos;
        s.*TIME[u] = time;
        s.*FINISHED[u] = car->finished;
        // A human's score is known best by that player's machine, so it is taken from the record.
        // For a computer-driven car the host is the source, and score and flashing time are
        // written into the record.
        if (s.*HUMAN[u]) {
            brevoldfields::setFloat(car->scoringEnvironment, "score", float(s.*SCORE[u]));
            if (car->finished) ++counted;
        } else {
            s.*SCORE[u] = wholeScore(carScore(car));
            s.*RESET[u] = carFlashingTime(car);
        }
    }
    if (counted == s.nPlayer - s.nAiPlayer && summary) summary->active = 1;
}

// The client's half: it reports its own car under its user id and takes the other cars' places,
// scores and finished states from the record. Once the host is lost this turns round, and the
// local cars fill the places and scores in the record.
void clientSync(tRecord& s, uint8_t me)
{
    tSummary* summary = summaryOf(s);
    if (s.countdown <= 0.0f && s.prevCountdown > 0.0f) expire(s, false);
    tCar* own = carAt(s, 0);
    // A player already marked as left reports nothing more, because writing FINISHED here would
    // wipe out that mark.
    if (own && me < N && s.*FINISHED[me] != tScript::LEFT_THE_RACE) {
        s.*SCORE[me] = wholeScore(carScore(own));
        s.*LAPS[me] = own->laps;
        s.*FINISHED[me] = own->finished;
        s.*USE_NITRO[me] = own->nitroLevel;
        s.*RESET[me] = carFlashingTime(own);
    }
    // The flag makes this a single event, so a summary that is hidden later is not forced open
    // again in the next pass.
    if (own && own->finished && s.summaryNeverShown == 1) {
        s.summaryNeverShown = 0;
        if (summary) summary->visible = 1;
    }
    // Slot 0 is the own car, which was reported above, so the copy starts at 1. After the host's
    // loss slot 0 is included, since no other machine supplies this player's place any more.
    for (uint32_t k = s.serverLost ? 0 : 1; k < N && int32_t(k) < s.nPlayer; ++k) {
        tCar* car = carAt(s, k);
        const uint8_t u = s.playerUserIDs[k];
        if (!car || u >= N) continue;
        if (!s.serverLost) {
            car->playerPos = s.*POSITION[u];
            brevoldfields::setFloat(car->scoringEnvironment, "score", float(s.*SCORE[u]));
            car->finished = s.*FINISHED[u];
        } else {
            s.*POSITION[u] = car->playerPos;
            s.*SCORE[u] = wholeScore(carScore(car));
        }
    }
}

// A status label takes a colour only when it shows another one, and is then
// drawn again.
void setRowColor(cBrevoldTrackLoopScriptStruct* race, int32_t row, const float* color)
{
    if (!race || !color) return;
    for (uint32_t j = 0; j < NUM_STATUS_LABEL_PER_LINE; ++j) {
        auto* label = static_cast<cBrevoldTrackHudLoader::tLabel*>(race->statusLabels[row][j]);
        // Rows of the same colour are left alone, so a steady table causes no redraw. The row
        // index is used unchecked; updateStandings keeps it below N.
        if (!label || std::memcmp(label->color, color, sizeof(label->color)) == 0) continue;
        std::memcpy(label->color, color, sizeof(label->color));
        label->dirty = 1;
    }
}

void updateStandings(tRecord& s, uint8_t me)
{
    IScriptEnvironment* hud = hudOf(s);
    if (!hud) return;
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    const cBrevoldTrackHudScriptNativeStruct* colors = cBrevoldTrackHudScript::getRecord(hud);
    // Every row is emptied to "-" first and filled by place afterwards. A place that nobody holds
    // therefore shows a dash instead of the name from the last pass.
    for (int32_t r = 0; r < s.nPlayer && r < int32_t(N); ++r) {
        char name[32];
        std::snprintf(name, sizeof(name), "player%dName", int(r));
        brevoldfields::setText(hud, name, "-");
        std::snprintf(name, sizeof(name), "player%dScore", int(r));
        brevoldfields::setText(hud, name, "-");
    }
    // Each row's colour is settled first and written once, so a row keeps its
    // colour, unchanged, from pass to pass.
    const float* rowColor[N] = {};
    if (colors)
        for (const float*& color : rowColor) color = colors->defaultColor;
    const int32_t ownPosition = me < N ? s.*POSITION[me] : 0;
    for (int32_t n = 0; n < s.nPlayer && n < int32_t(N); ++n) {
        const int32_t p = s.*POSITION[n];
        // Places arrive over the network and are used as row numbers, so values outside 1 to 5 are
        // dropped. Place 0 is also what racePass gives players who left before a restart, which
        // keeps them out of the table.
        if (p < 1 || p > int32_t(N)) continue;
        char field[32], text[32];
        std::snprintf(field, sizeof(field), "player%dName", int(p - 1));
        brevoldfields::setText(hud, field, s.*NAME[n]);
        std::snprintf(field, sizeof(field), "player%dScore", int(p - 1));
        const bool left = s.*FINISHED[n] == tScript::LEFT_THE_RACE;
        if (left)
            std::snprintf(text, sizeof(text), "-");
        else
            std::snprintf(text, sizeof(text), "%d", int(s.*SCORE[n]));
        brevoldfields::setText(hud, field, text);
        if (!colors) continue;
        // Grey: gone, or run out of time with nothing scored; yellow: this machine's player.
        const bool ranOut = race && race->raceMode == RACE_TYPE_RUN_OUT && s.*SCORE[n] == 0 && s.*FINISHED[n] == 1;
        if (left || ranOut)
            rowColor[p - 1] = colors->greyColor;
        else if (me == tScript::NO_USER || p == ownPosition)
            rowColor[p - 1] = colors->yellowColor;
        else
            rowColor[p - 1] = colors->defaultColor;
    }
    for (int32_t r = 0; r < s.nPlayer && r < int32_t(N); ++r) setRowColor(race, r, rowColor[r]);
    if (s.countdown != tScript::NOT_SET) {
        char text[256];
        formatLocalisedText(text, sizeof(text), "You have %d seconds to finish the race!", "d",
                            brevoldfields::toInt(s.countdown) + 1);
        brevoldfields::setText(hud, "infoText", text);
    }
}

void logStandings(const tRecord& s, const tSummary* summary)
{
    std::string line;
    const int32_t n = summary->nPlayerEntry < tScript::MAX_SUMMARY_LINES ? summary->nPlayerEntry : tScript::MAX_SUMMARY_LINES;
    for (int32_t i = 0; i < n; ++i) {
        char row[64];
        // Names are cut to ten characters, so a row fits its buffer. Two lines come out as "1.
        // Red, 2. Blue", and a missing name is printed as a question mark.
        std::snprintf(row, sizeof(row), "%s%d. %.10s", i ? ", " : "", int(i + 1),
                      summary->playerNames[i] ? summary->playerNames[i] : "?");
        line += row;
    }
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "LAN race standings of %d players: %s", int(s.nPlayer),
             line.c_str());
}

// Moves the summary between the record and the screen. Until all lines are there the host writes
// its lines into the record and the clients read them back. summaryCanCountdown then ends this
// copying.
void summaryLines(tRecord& s, uint8_t me)
{
    tSummary* summary = summaryOf(s);
    if (!summary) return;
    if (!s.summaryCanCountdown) {
        if (me == 0) {
            // The shared table has five lines: the host copies no more.
            int32_t n = summary->nPlayerEntry;
            if (n < 0) n = 0;
            if (n > tScript::MAX_SUMMARY_LINES) n = tScript::MAX_SUMMARY_LINES;
            s.numSummaryLines = n;
            for (int32_t i = 0; i < n; ++i) {
                s.*SUMMARY_SCORE[i] = summary->scores[i];
                s.*SUMMARY_TIME[i] = summary->times[i];
                s.*SUMMARY_USER[i] = summary->playerIDs[i];
                std::snprintf(s.*SUMMARY_NAME[i], SUMMARY_NAME_SIZE, "%.10s",
                              summary->playerNames[i] ? summary->playerNames[i] : "");
            }
        } else if (s.userID != tScript::NO_USER && s.player0Finished != tScript::LEFT_THE_RACE) {
            const int32_t own = s.userID;
            for (int32_t i = 0; i < s.numSummaryLines; ++i) {
                int32_t id = s.*SUMMARY_USER[i];
                // Ids are swapped so that they match the car slots here, where the own car is slot
                // 0. For user 2 a line with id 0 becomes 2, a line with id 2 becomes 0, and id 1
                // stays. carAt below takes the swapped id as a slot.
                if (id == 0)
                    id = own;
                else if (id == own)
                    id = 0;
                summary->scores[i] = s.*SUMMARY_SCORE[i];
                summary->playerNames[i] = s.*SUMMARY_NAME[i];
                summary->times[i] = s.*SUMMARY_TIME[i];
                summary->playerIDs[i] = id;
                summary->carControlScripts[i] = id >= 0 && id < int32_t(N) ? carAt(s, uint32_t(id)) : nullptr;
            }
            summary->nPlayerEntry = s.numSummaryLines;
        }
    } else if (raceControlMode(s) && summary->nPlayerEntry != s.numSummaryLines) {
        // Under a race-control station every machine shows the lines the host shares.
        summary->nPlayerEntry = s.numSummaryLines;
        for (int32_t i = 0; i < s.numSummaryLines; ++i) {
            summary->scores[i] = 0.0f;
            summary->playerNames[i] = s.*SUMMARY_NAME[i];
            summary->times[i] = s.*SUMMARY_TIME[i];
            summary->playerIDs[i] = tScript::NO_USER;
            summary->carControlScripts[i] = nullptr;
        }
        // Clearing the last known count makes it differ from the new one, as is also done when
        // onReturnToSummaryFromQuit brings the summary back.
        summary->lastNPlayerEntry = 0;
    }
    // The pass that first sees a line for each car logs the standings and sets the flag; the
    // summary becomes active in the pass after it. The test for more than 0 players keeps an empty
    // race from counting as complete.
    if (summary->nPlayerEntry == s.nPlayer && s.nPlayer > 0) {
        if (s.summaryCanCountdown) {
            summary->active = 1;
        } else {
            logStandings(s, summary);
        }
        s.summaryCanCountdown = 1;
    }
    if (summary->calculateFinalTimeState == 1) s.summaryTimeFinished = 1;
}

// After the local car has finished, the view moves on its own, five seconds
// at a time, to the best placed player still racing; once the player has
// pressed the change-camera key (and always under a race-control station)
// only the key moves it, one car on at a time.
void spectatorCamera(tRecord& s, float dt)
{
    const tCar* own = carAt(s, 0);
    if (!own || !own->finished) {
        // The timer is held at 0 while the player drives, so the first automatic change comes a
        // full interval after the finish.
        s.timeToSwitchCamera = 0.0f;
        return;
    }
    tSummary* summary = summaryOf(s);
    if (summary && summary->changeCameraKeyPressed) s.cameraChangedByUser = 1;
    s.timeToSwitchCamera += dt;
    if (s.timeToSwitchCamera < tScript::SPECTATOR_SWITCH_SECONDS && !s.cameraChangedByUser) return;
    if (s.cameraChangedByUser || raceControlMode(s)) {
        // Without a new key press the view stays. The press is cleared below even when no car was
        // found, so one press moves the view at most once.
        if (!summary || !summary->changeCameraKeyPressed) return;
        const int32_t next = tScript::nextCarToWatch(s);
        if (next >= 0) {
            showCamera(s, firstFollowCamera(carAt(s, uint32_t(next))));
            KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "After the finish the view follows car %d",
                     int(next));
        }
        summary->changeCameraKeyPressed = 0;
        return;
    }
    s.timeToSwitchCamera = 0.0f;
    // Starts above the five places, so the first car that qualifies is taken. Each better place
    // found replaces the view at once: with slot 1 in place 3 and slot 2 in place 2, the view goes
    // to slot 1 and then to slot 2, where it stays. If nobody qualifies, the view does not change.
    int32_t best = 10;
    for (uint32_t k = 1; k < N; ++k) {
        tCar* car = carAt(s, k);
        if (!car) continue;
        if (carScore(car) < 0.0f) car->hideCar = 1;
        // The limit leaves out the computer's cars and assumes that human players occupy the lower
        // slots.
        if (car->playerPos < best && !car->finished && int32_t(k) < s.nPlayer - s.nAiPlayer) {
            if (cBrevoldTrackFollowCamera* camera = car->followCameras[0]) {
                camera->setCollisionShake(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
                camera->setShakeFactor(0.0f, 0.0f);
                showCamera(s, camera);
            }
            best = car->playerPos;
        }
    }
}

// Keys go to the screen in front: the quit question over the final summary,
// else the summary while it shows.
void handInputFocus(const tRecord& s)
{
    const tSummary* summary = summaryOf(s);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (!summary || !input) return;
    if (summary->visible) {
        // The index is narrowed to eight bits for the call, so values that do not fit, and 0xFF
        // itself, are not passed on.
        if (summary->inputComponentIndex >= 0 && summary->inputComponentIndex < 0xFF)
            input->setActiveInputComponent(0, uint8_t(summary->inputComponentIndex));
    } else if (summary->calculateFinalTimeState == 1) {
        const tWindow* window = gameWindowOf(s);
        if (window && window->inputComponent) input->setActiveInputComponent(0, uint8_t(window->inputComponentIndex));
    }
}

// One pass of the running race. Pause and restart come first, then the host or client exchange,
// and only then the steps that read its results: nitro and flashing per car, the standings, the
// summary and the camera. Input focus comes last because it depends on which screen is visible by
// then.
void racePass(tRecord& s, uint8_t me, float dt, bool stationRestart)
{
    cBrevoldTrackLoopScriptStruct* race = raceOf(s);
    // Removes the name that waitingPass shows under a race-control station.
    brevoldfields::setText(hudOf(s), "playerName", "");
    if (race) {
        // Only panicButton keeps a LAN race paused. Any other pause is undone in the next pass, so
        // one machine cannot stand still while the rest drive on.
        if (s.panicButton) {
            race->doPause = 1;
            race->pauseFromCallback = 1;
            brevoldfields::setInt(race->fakePostEffectScriptEnvironemt, "paused", 1);
        } else if (race->paused) {
            race->doUnPause = 1;
            race->pauseFromCallback = 1;
        }
    }
    // A client follows the restart flag it receives. The first pass starts the restart and skips
    // everything else; while the loop is still restarting, the old summary lines are dropped.
    if (me != 0 && s.restartRace) {
        if (race && race->restartRace == 0) {
            startRestart(s);
            return;
        }
        s.numSummaryLines = 0;
    }
    if (me == 0 && (raceControlMode(s) || stationRestart)) {
        // The station's restart request starts one restart on the host, once
        // the loop is not restarting already; the flag then follows the
        // loop's restart, so a finished restart does not start another.
        if (s.restartRace && race && race->restartRace == 0) startRestart(s);
        s.restartRace = race && race->restartRace == 1 ? 1 : 0;
    } else if (me == 0) {
        s.restartRace = race && race->restartRace == 1 ? 1 : 0;
    }
    if (me == 0) {
        if (s.restartRace) {
            for (uint32_t n = 0; n < N; ++n)
                s.*POSITION[n] = s.*FINISHED[n] == tScript::LEFT_THE_RACE ? 0 : s.*START_POINT[n];
            s.numSummaryLines = 0;
        }
    }
    if (me == 0)
        hostSync(s, dt);
    else
        clientSync(s, me);
    // Has to follow the exchange above, which compares the new countdown with the old one. Saved
    // any earlier, the two would be equal and expire would never run.
    s.prevCountdown = s.countdown;

    for (uint32_t k = 0; k < N && int32_t(k) < s.nPlayer; ++k) {
        tCar* car = carAt(s, k);
        if (!car) continue;
        const int32_t p = car->playerPos;
        // Not every scoring environment has this parameter, hence the test. The factor depends on
        // the place, so it is set again in each pass and follows the car as it gains or loses
        // places.
        if (p >= 1 && p <= int32_t(N) && car->scoringEnvironment &&
            car->scoringEnvironment->hasParameter("nitroDecreaseFactor"))
            brevoldfields::setFloat(car->scoringEnvironment, "nitroDecreaseFactor", s.*NITRO_FACTOR[p - 1]);
        const uint8_t u = s.playerUserIDs[k];
        // The own car is left out because its nitro and flashing are produced here; for the others
        // the record says what their machines report.
        if (u != me && u < N) {
            brevoldfields::setFloat(car->effectScriptEnvironment, "aiNitroOverride", s.*USE_NITRO[u]);
            brevoldfields::setFloat(car->effectScriptEnvironment, "carFlashingTime", s.*RESET[u]);
        }
    }
    updateStandings(s, me);
    summaryLines(s, me);
    spectatorCamera(s, dt);
    handInputFocus(s);
}

} // namespace

cBrevoldTrackLanGameScript::cBrevoldTrackLanGameScript() : cGameScript(SOURCE_FILE, {}, {}) {}

// The environment owns the one record this script works on, stored as a native struct under
// RECORD_NAME. step finds it again through getRecord, so the script object itself holds no race
// state.
IScriptEnvironment* cBrevoldTrackLanGameScript::createEnvironment()
{
    const char* method = "cBrevoldTrackLanGameScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (tRecord* s = getRecord(environment)) initBrevoldTrackLanGameRecord(s);
    return environment;
}

// Gives null for an environment without this record, and step then does nothing.
tBrevoldTrackLanGameRecord* cBrevoldTrackLanGameScript::getRecord(IScriptEnvironment* environment)
{
    return optionalField<tRecord>(environment, RECORD_NAME);
}

// These accessors return a pointer into the record, so callers can write through it. A user id
// outside 0 to 4 gives null.
int32_t* cBrevoldTrackLanGameScript::finishedOf(tRecord& s, uint32_t user)
{
    return user < N ? &(s.*FINISHED[user]) : nullptr;
}
int32_t* cBrevoldTrackLanGameScript::positionOf(tRecord& s, uint32_t user)
{
    return user < N ? &(s.*POSITION[user]) : nullptr;
}
int32_t* cBrevoldTrackLanGameScript::scoreOf(tRecord& s, uint32_t user) { return user < N ? &(s.*SCORE[user]) : nullptr; }
char* cBrevoldTrackLanGameScript::nameOf(tRecord& s, uint32_t user) { return user < N ? s.*NAME[user] : nullptr; }

// Names the values that matter before the start: load reports, confirmations and the start
// countdown. A network race adds names, control flags and the first two summary lines, so results
// can still be exchanged in the lobby. A renamed record member must be renamed here too.
void cBrevoldTrackLanGameScript::forEachOrganizerName(bool networkRace, const std::function<void(const char*)>& visit)
{
    forEachIndexed("player<USERID>%u</>LoadFinished", visit);
    forEachIndexed("player%uLoadFinishedConfirmed", visit);
    visit("startCountdown");
    if (!networkRace) return;
    forEachIndexed("player<USERID>%u</>Name", visit);
    for (const char* name : {"restartRace", "panicButton", "restartApp", "summaryTime0", "summaryTime1", "summaryName0",
                             "summaryName1", "summaryScore0", "summaryScore1", "summaryUserId0", "summaryUserId1",
                             "summaryTimeFinished", "numSummaryLines"})
        visit(name);
}

// The values of the running race. Those marked with a user are the ones a client writes for itself
// in clientSync, such as its score; places, times and the summary come from the host. The start
// countdown is absent because it has no use once the race runs.
void cBrevoldTrackLanGameScript::forEachTransmitterName(bool networkRace, const std::function<void(const char*)>& visit)
{
    forEachIndexed("player%uPosition", visit);
    forEachIndexed("player<USERID>%u</>Score", visit);
    forEachIndexed("player%uTime", visit);
    forEachIndexed("player<USERID>%u</>Finished", visit);
    forEachIndexed("player<USERID>%u</>UseNitro", visit);
    forEachIndexed("player<USERID>%u</>Reset", visit);
    forEachIndexed("player%uLaps", visit);
    visit("restartRace");
    visit("numSummaryLines");
    forEachIndexed("summaryScore%u", visit);
    forEachIndexed("summaryTime%u", visit);
    forEachIndexed("summaryUserId%u", visit);
    forEachIndexed("summaryName%u", visit);
    visit("countdown");
    if (!networkRace) return;
    forEachIndexed("player<USERID>%u</>Name", visit);
    visit("panicButton");
    visit("restartApp");
}

int32_t cBrevoldTrackLanGameScript::nextCarToWatch(const tRecord& s)
{
    // Before the view has left the player's own car no car is recorded as
    // watched: the search starts from car 0.
    int32_t start = watchedCar(s);
    if (start < 0) start = 0;
    // Tries the four other slots in order and wraps round: from slot 3 it looks at 4, 0, 1 and 2.
    // The result is -1 when all of them hold cars that have finished.
    for (uint32_t step = 1; step < N; ++step) {
        const uint32_t k = (uint32_t(start) + step) % N;
        const tCar* car = carAt(s, k);
        // The first empty slot ends the round and returns to the own car. With cars in slots 0 to
        // 2 and the view on slot 2, slot 3 is empty and the answer is 0.
        if (!car || !car->followCameras[0]) return 0;
        if (!car->finished && firstFollowCamera(car) != s.currentCamera) return int32_t(k);
    }
    return -1;
}

namespace {

// A received float within -limit..limit; NaN and infinities become `otherwise`.
void boundFloat(float& value, float limit, float otherwise = 0.0f)
{
    // Tested first because NaN would pass both comparisons below unchanged.
    if (!std::isfinite(value))
        value = otherwise;
    else if (value > limit)
        value = limit;
    else if (value < -limit)
        value = -limit;
}

// Larger than any race's time or score; small enough for every sum and cast.
constexpr float MAX_RECEIVED_FLOAT = 1.0e6f;

} // namespace

// Brings values that may have come over the network into the ranges the rest of the pass relies
// on, so it must run before anything uses them as an index or a loop limit. Places are not limited
// here; updateStandings and racePass check them where they use them. A new received field that
// serves as an index or count needs a limit here as well.
void cBrevoldTrackLanGameScript::checkReceived(tRecord& s)
{
    // The countdowns are "not set" or a time of the race's start or finish.
    for (float* countdown : {&s.startCountdown, &s.countdown})
        if (*countdown != NOT_SET) boundFloat(*countdown, START_WAIT_SECONDS, NOT_SET);
    for (uint32_t n = 0; n < N; ++n) {
        for (float tRecord::*field :
             {USE_NITRO[n], TIME[n], RESET[n], NITRO_FACTOR[n], SUMMARY_SCORE[n], SUMMARY_TIME[n]})
            boundFloat(s.*field, MAX_RECEIVED_FLOAT);
        (s.*NAME[n])[PLAYER_NAME_SIZE - 1] = 0;
        (s.*SUMMARY_NAME[n])[SUMMARY_NAME_SIZE - 1] = 0;
        // summaryLines uses this id to find a car, so it is kept within 0 to 4.
        int32_t& user = s.*SUMMARY_USER[n];
        if (user < 0) user = 0;
        if (user >= int32_t(N)) user = int32_t(N) - 1;
    }
    // The line count limits loops over tables of five entries; the two user counts below do the
    // same for the lists of lost users.
    if (s.numSummaryLines < 0) s.numSummaryLines = 0;
    if (s.numSummaryLines > MAX_SUMMARY_LINES) s.numSummaryLines = MAX_SUMMARY_LINES;
    if (s.nTimeoutUsers < 0) s.nTimeoutUsers = 0;
    if (s.nTimeoutUsers > int32_t(N)) s.nTimeoutUsers = int32_t(N);
    if (s.nDisconnectedUsers < 0) s.nDisconnectedUsers = 0;
    if (s.nDisconnectedUsers > int32_t(N)) s.nDisconnectedUsers = int32_t(N);
}

void cBrevoldTrackLanGameScript::step(IScriptEnvironment* environment)
{
    tRecord* s = getRecord(environment);
    if (!s) return;
    cGameServer* server = kernelService<cGameServer>(ClassID::GAME_SERVER);
    // Without a game server there is no user id, and stepRecord treats that as the loss of the
    // host.
    const uint8_t me = server ? server->getUserId() : NO_USER;
    stepRecord(*s, me, clampedFrameTime(), server);
}

// The order of a pass: check what was received, settle restart and user id, handle lost players,
// ask whether to go on if needed, then run the waiting or the race pass. Lost players must come
// before the counting below, which relies on their marks in FINISHED. The time step and user id
// are arguments, so this method needs no environment.
void cBrevoldTrackLanGameScript::stepRecord(tRecord& s, uint8_t me, float dt, cGameServer* server)
{
    checkReceived(s);
    if (s.restartApp != 0) {
        // Counts passes before the program restarts and does nothing else meanwhile. With
        // RESTART_PASSES at 3 and the flag at 1, two passes return and the third restarts. The
        // value then stays above the limit, so a failed start is tried again in the next pass.
        if (s.restartApp <= RESTART_PASSES) ++s.restartApp;
        if (s.restartApp <= RESTART_PASSES) return;
        restartProgram(server);
        return;
    }
    if (s.quitRace) return;
    // The first valid id is kept for the race; later passes only compare against it.
    if (s.userID == NO_USER) s.userID = me;
    // The race keeps the id it started with: a later welcome that names
    // another would have this machine speak for another player.
    static uint8_t refused = NO_USER;
    if (s.userID != NO_USER && me != NO_USER && me != uint8_t(s.userID)) {
        // The refused id is remembered so that the warning appears once and not in each pass.
        if (me != refused)
            KLOG_WRN(MODULE_GAME, "cBrevoldTrackLanGameScript::step",
                     "The host's change of user id from %d to %d is refused", int(s.userID), int(me));
        refused = me;
        me = uint8_t(s.userID);
    }
    if (me == NO_USER) s.serverLost = 1;
    // The left side of the condition comes first, so only the host takes requests from the
    // station.
    const bool stationRestart =
        me == 0 && takeStationRequests(s, kernelService<cVyrantRemoteClient>(ClassIDs::REMOTE_CLIENT));

    // Taken before the lists are handled, because both counts are set to 0 afterwards so that the
    // same loss is not processed again.
    const bool anyLost = s.nTimeoutUsers > 0 || s.nDisconnectedUsers > 0;
    handleLostUsers(s, s.nTimeoutUsers, TIMEOUT_USER, true);
    handleLostUsers(s, s.nDisconnectedUsers, DISCONNECTED_USER, false);
    // A race-control station's race does not go on short of a player: the
    // program starts again at once for the next race.
    if (anyLost && raceControlMode(s)) restartProgram(server);
    s.nTimeoutUsers = 0;
    s.nDisconnectedUsers = 0;

    int32_t nFinished = 0, nLeft = 0;
    for (uint32_t n = 0; n < N; ++n) {
        if (s.*FINISHED[n] != 0) ++nFinished;
        if (s.*FINISHED[n] == LEFT_THE_RACE) ++nLeft;
    }
    // Measures how long the start countdown has stood still while this machine waits. On a client
    // a frozen countdown is a sign that the host no longer sends it, even if no disconnect was
    // reported.
    if (s.startCountdown != s.prevStartCountdown || s.running)
        s.startCountdownNotChangedTime = 0.0f;
    else
        s.startCountdownNotChangedTime += dt;
    s.prevStartCountdown = s.startCountdown;

    // The count includes this player, hence the + 1 below. On the host the computer's cars are
    // taken out: four cars with one of them computer-driven leave three, so two departures mean
    // everyone else is gone. A client leaves them in, because handleLostUsers marks the host's
    // online cars as left too.
    const int32_t others = s.nPlayer - (me == 0 ? s.nAiPlayer : 0);
    const bool everyoneElseLeft = (s.startCountdown < START_WAIT_SECONDS - 3.0f || s.running) &&
                                  others == nLeft + 1 && nFinished < int32_t(N) && me != NO_USER && nLeft > 0;
    if (everyoneElseLeft || s.startCountdownNotChangedTime > FROZEN_START_SECONDS) askPlayersLeft(s, me);

    if (tSummary* summary = summaryOf(s);
        summary && summary->visible && summary->calculateFinalTimeState == 1 && summary->escapeKeyPressed) {
        // The key press is used up here; otherwise the question would open again as soon as the
        // player returned to the summary.
        summary->escapeKeyPressed = 0;
        openGameWindow(s, onQuitRace, onReturnToSummaryFromQuit);
        setScreensHidden(s);
        summary->visible = 0;
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackLanGameScript::step", "Quit question over the LAN race's summary");
    }
    if (s.running)
        racePass(s, me, dt, stationRestart);
    else
        waitingPass(s, me, dt, server);
}

void onReturnToSummaryFromQuit(void* param)
{
    cBrevoldTrackLoopScriptStruct* race =
        param ? cBrevoldTrackLoopScript::getRaceState(static_cast<IScriptEnvironment*>(param)) : nullptr;
    if (!KCHECK(MODULE_GAME, "onReturnToSummaryFromQuit", race != NULL)) return;
    if (race->yesNoWindowScriptComponent) brevoldfields::setInt(race->yesNoWindowScriptComponent->getEnvironment(), "visible", 0);
    if (auto* summary = static_cast<tSummary*>(race->summaryScreenData)) {
        // stepRecord hid the summary when it opened the question, so it has to be shown again
        // here.
        summary->visible = 1;
        summary->lastNPlayerEntry = 0;
    }
    KLOG_TRG(MODULE_GAME, "onReturnToSummaryFromQuit", "Back on the LAN race's summary");
}

// Answer to the question from askPlayersLeft during the intro. param is the loop environment that
// openGameWindow stored for the buttons.
void onLanContinueAlone(void* param)
{
    cBrevoldTrackLoopScriptStruct* race =
        param ? cBrevoldTrackLoopScript::getRaceState(static_cast<IScriptEnvironment*>(param)) : nullptr;
    if (!race) return;
    if (race->yesNoWindowScriptComponent) brevoldfields::setInt(race->yesNoWindowScriptComponent->getEnvironment(), "visible", 0);
    // Restores the start that askPlayersLeft withdrew. The next waiting pass acts on it, whatever
    // the number of confirmed players.
    if (auto* s = static_cast<tRecord*>(race->lanGameScriptData)) s->startRace = 1;
    KLOG_TRG(MODULE_GAME, "onLanContinueAlone", "The LAN race goes on without the players who left");
}

void onLanCutSceneResume(void* param)
{
    cBrevoldTrackLoopScriptStruct* race =
        param ? cBrevoldTrackLoopScript::getRaceState(static_cast<IScriptEnvironment*>(param)) : nullptr;
    if (!race) return;
    if (race->yesNoWindowScriptComponent) brevoldfields::setInt(race->yesNoWindowScriptComponent->getEnvironment(), "visible", 0);
    // waitingPass stopped the intro when it opened the question; setting the flag lets it carry
    // on.
    if (auto* cut = static_cast<tCutScene*>(race->cutSceneData)) cut->running = 1;
    KLOG_TRG(MODULE_GAME, "onLanCutSceneResume", "The LAN race's intro goes on");
}
