/*
 * Runs the step rules of six race modes over the cars listed in each mode's record. A step fetches
 * that record by name from the loop environment, reads laps, distances, speed or contacts from the
 * cars, and writes back control, drive or HUD text. The record has to be created before the other
 * calls, and its settings have to be in it before init or restart copies them into clocks. The
 * time trial keeps its lap clocks in the object itself; the other modes keep their running state
 * in the record. Entry 0 of the car arrays is the player's, and it alone feeds the HUD.
 */
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttimedmodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

using brevoldfields::tCar;
using namespace brevoldmodes;

namespace brevoldmodes {

// The parameter is added first and then looked up again by name, so a record of another size is
// caught here and not in a later step. Callers in this code ignore the result, because each later
// method looks the record up again and copes with null.
void* createModeRecord(IScriptEnvironment* environment, const char* structName, uint32_t size)
{
    if (!environment) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, structName);
    // The record's type is the mode's own, so it is checked by its size.
    void* record = environment->checkedField(structName, scriptTypeBit(SCRIPT_PARAMETER_NATIVE_STRUCT), size, "a record",
                                             "createGameModeNativeStruct");
    if (!record) return nullptr;
    // Zeroing makes all pointers null and all counts 0, which the steps rely on to skip car slots,
    // packages and pole tables that have not been filled in yet.
    std::memset(record, 0, size);
    return record;
}

// Works on whole hundredths so that the three parts cannot disagree through rounding: 83.5 s
// becomes 8350, which gives 1 minute, 8350 / 100 % 60 = 23 seconds and 50 hundredths, shown as
// 01:23:50. Minutes are not wrapped, so from 100 minutes on the text grows by a digit; snprintf
// cuts it at the buffer size.
void formatRaceTime(char* out, uint32_t size, float seconds)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0
    // before the conversion to an integer.
    if (!(seconds > 0.0f)) seconds = 0.0f;
    const int32_t hundredths = brevoldfields::toInt(seconds * 100.0f);
    std::snprintf(out, size, "%02d:%02d:%02d", int(hundredths / 6000), int(hundredths / 100 % 60),
                  int(hundredths % 100));
}

// The untyped pointer carries no hint of what it points to, so isRecord must match it: true for a
// HUD record, false for a script environment. A wrong flag would read one as the other. A null HUD
// is allowed and leaves the text unwritten.
void setHudText(void* hud, bool isRecord, const char* field, const char* text)
{
    if (!hud) return;
    if (isRecord)
        brevoldfields::setMemberText(brevoldfields::HUD_STRUCT, hud, field, text);
    else
        brevoldfields::setText(static_cast<IScriptEnvironment*>(hud), field, text);
}

// Without a timer service the step length is 0, so the clocks stand still while the lap rules keep
// working.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

} // namespace brevoldmodes

namespace {

// NaN needs its own test: it is neither below 0 nor above 1, so the comparisons alone would pass
// it on into the drive modifier or the time drain.
float clampUnit(float v)
{
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The counters start at -1 and are 0 before the first crossing of the line; both show as lap 1.
void setHudLaps(void* hud, bool isRecord, int32_t laps)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(laps > 1 ? laps : 1));
    setHudText(hud, isRecord, "laps", text);
}

void setHudClock(void* hud, bool isRecord, float seconds)
{
    char text[16];
    formatRaceTime(text, sizeof(text), seconds);
    setHudText(hud, isRecord, "raceTime", text);
}

using tTimeTrial = tBrevoldTrackLoopScriptTimeTrialRecord;
using tNeverGiveUp = tBrevoldTrackLoopScriptNeverGiveUpRecord;
using tMarathon = tBrevoldTrackLoopScriptMarathonRecord;
using tTimeWindow = tBrevoldTrackLoopScriptTimeWindowRecord;
using tDelivery = tBrevoldTrackLoopScriptDeliveryRecord;
using tHitThePoles = tBrevoldTrackLoopScriptHitThePolesRecord;

// The name is the key under which a record is added and later found, so create and lookup must use
// the same constant.
const char* const TIME_TRIAL = cBrevoldTrackLoopScriptTimeTrialNativeStructDescription::STRUCT_NAME;
const char* const NEVER_GIVE_UP = cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription::STRUCT_NAME;
const char* const MARATHON = cBrevoldTrackLoopScriptMarathonNativeStructDescription::STRUCT_NAME;
const char* const TIME_WINDOW = cBrevoldTrackLoopScriptTimeWindowNativeStructDescription::STRUCT_NAME;
const char* const DELIVERY = cBrevoldTrackLoopScriptDeliveryNativeStructDescription::STRUCT_NAME;
const char* const HIT_THE_POLES = cBrevoldTrackLoopScriptHitThePolesNativeStructDescription::STRUCT_NAME;

// The speed at which the time window stops draining; below it the drain grows in proportion to the
// missing speed.
constexpr float TIME_WINDOW_FULL_SPEED = 60.0f;

} // namespace

// Time trial.

cBrevoldTrackLoopScriptTimeTrial::cBrevoldTrackLoopScriptTimeTrial()
{
    // Gives the clocks defined values before any record exists, so the getters can be called on a
    // mode that was never initialised.
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        lastLap[i] = -1;
        lapTime[i] = 0.0f;
        lapTimeLimit[i] = 0.0f;
    }
}

void cBrevoldTrackLoopScriptTimeTrial::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, TIME_TRIAL, sizeof(tTimeTrial));
}

void cBrevoldTrackLoopScriptTimeTrial::reset(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTimeTrial>(environment, TIME_TRIAL);
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        // -1 lies below any real lap count, so the first step of a car in control counts as a new
        // lap and works out its limit afresh, even when it is still on lap 0.
        lastLap[i] = -1;
        lapTime[i] = 0.0f;
        lapTimeLimit[i] = m ? m->maxLapTimeLimit : 0.0f;
    }
}

void cBrevoldTrackLoopScriptTimeTrial::initGameMode(IScriptEnvironment* environment) { reset(environment); }
void cBrevoldTrackLoopScriptTimeTrial::restartGameMode(IScriptEnvironment* environment)
{
    reset(environment);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptTimeTrial::restartGameMode",
         "Time trial restarted: lap clocks cleared");
}

// Entries without a car or without control are skipped entirely, so the clock of a car that is out
// stays frozen at its last value.
void cBrevoldTrackLoopScriptTimeTrial::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTimeTrial>(environment, TIME_TRIAL);
    if (!m) return;
    const float dt = frameTime();
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        tCar car{m->carControlScriptNativeStructs[i]};
        if (!car || !car.i("haveControl")) continue;
        const int32_t laps = car.i("laps");
        // Only an increase counts, so a lap counter that falls back neither restarts the clock nor
        // changes the limit.
        if (laps > lastLap[i]) {
            // The crossing that starts the race keeps the time driven up to the line.
            if (lastLap[i] != 0) {
                lapTime[i] = 0.0f;
                // The number of laps already finished. With a maximum of 60 s and a decrease of 10
                // percent, lap 1 has 0 done and 60 s, lap 2 has 1 done and 60 - 10 * 1 * 60 * 0.01
                // = 54 s, and lap 3 has 48 s.
                const float done = laps > 0 ? float(laps) - 1.0f : 0.0f;
                lapTimeLimit[i] =
                    m->maxLapTimeLimit - float(m->timeDecreasePercentage) * done * m->maxLapTimeLimit * 0.01f;
            }
            lastLap[i] = laps;
        }
        lapTime[i] += dt;
        if (lapTime[i] > lapTimeLimit[i]) {
            car.setI("haveControl", 0);
            // Pinned to the limit so that the remaining time on the HUD ends at exactly 0 and not
            // at a frame's overshoot below it.
            lapTime[i] = lapTimeLimit[i];
            if (i == 0)
                KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptTimeTrial::stepGameMode",
                     "Time trial: the lap time of %.2f s is over", double(lapTimeLimit[i]));
        }
    }
    setHudClock(m->hudScriptEnvironment, false, lapTimeLimit[0] - lapTime[0]);
    setHudLaps(m->hudScriptEnvironment, false, lastLap[0]);
}

// Never give up.

void cBrevoldTrackLoopScriptNeverGiveUp::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, NEVER_GIVE_UP, sizeof(tNeverGiveUp));
}

// Takes two passes, because the gap of each car can only be worked out once the furthest car is
// known.
void cBrevoldTrackLoopScriptNeverGiveUp::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tNeverGiveUp>(environment, NEVER_GIVE_UP);
    if (!m) return;
    bool any = false;
    float leader = 0.0f;
    for (void* record : m->carControlScriptNativeStructs) {
        tCar car{record};
        if (!car) continue;
        // Written on every step, so this both takes control away and gives it back, overriding
        // what was set before. With 3 laps to win a car drives while its count is 0 to 3 and loses
        // control at 4.
        car.setI("haveControl", car.i("laps") <= m->neverGiveUpLapsToWin ? 1 : 0);
        const float distance = car.f("distanceFromPlayerCar");
        // The first car sets the leader whatever its value. Distances are relative to the player's
        // car and may all be negative, so comparing with the initial 0 alone could name a leader
        // that does not exist.
        if (!any || distance > leader) leader = distance;
        any = true;
    }
    // A maximum distance of 0 would be a division by zero; in that case the drive modifiers are
    // left as they are.
    if (!any || m->neverGiveUpMaxDistanceFromFirst == 0.0f) return;
    for (void* record : m->carControlScriptNativeStructs) {
        tCar car{record};
        if (!car) continue;
        const float behind = (leader - car.f("distanceFromPlayerCar")) / m->neverGiveUpMaxDistanceFromFirst;
        // The leader gets 1.2 and a car at or beyond the maximum distance gets 2.2. With a maximum
        // of 200, a car 50 behind has 0.25 and gets 1.45.
        car.setF("drivemodifier", 1.2f + clampUnit(behind));
    }
}

// Marathon.

void cBrevoldTrackLoopScriptMarathon::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, MARATHON, sizeof(tMarathon));
}

void cBrevoldTrackLoopScriptMarathon::initGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tMarathon>(environment, MARATHON);
    if (!m) return;
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        // With -1 the first step only records the current lap, and the step from 0 to 1 is the
        // start crossing, so the first question comes when the count goes from 1 to 2.
        m->lastCarLaps[i] = -1;
        m->currLapTime[i] = 0.0f;
    }
}

void cBrevoldTrackLoopScriptMarathon::restartGameMode(IScriptEnvironment* environment)
{
    initGameMode(environment);
    auto* m = modeRecord<tMarathon>(environment, MARATHON);
    // The window may still be open from the race before, so a restart takes it off the screen.
    if (m) brevoldfields::setInt(static_cast<IScriptEnvironment*>(m->gameWindowScriptEnvironment), "visible", 0);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptMarathon::restartGameMode",
         "Marathon restarted: lap clocks cleared");
}

void cBrevoldTrackLoopScriptMarathon::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tMarathon>(environment, MARATHON);
    if (!m) return;
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    const float dt = frameTime();
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        tCar car{m->carControlScriptNativeStructs[i]};
        if (!car || !car.i("haveControl")) continue;
        const int32_t laps = car.i("laps");
        if (m->lastCarLaps[i] < laps) {
            // Only a lap that was really driven is judged, and only for the player; the other cars
            // just have their count recorded.
            if (m->lastCarLaps[i] > 0 && i == 0) {
                if (car.i("playerPos") == 1) {
                    // The leader may go on: the marathon window asks, the race waits.
                    // Without that window the pause window asks instead (resume goes
                    // on), so the race never waits on a question nobody shows.
                    if (auto* window = static_cast<IScriptEnvironment*>(m->gameWindowScriptEnvironment)) {
                        brevoldfields::setInt(window, "visible", 1);
                        if (race && race->pauseNode) race->pauseNode->setRequest(1);
                    } else if (race) {
                        race->doPause = 1;
                    }
                } else {
                    car.setI("haveControl", 0);
                    if (KCHECK(MODULE_GAME, "cBrevoldTrackLoopScriptMarathon::stepGameMode", race != NULL))
                        race->quitRace = 1;
                }
                m->currLapTime[i] = 0.0f;
            }
            // Stored after the decision above, which needs the old count. It also makes sure that
            // the question is asked once per lap and not on every step after the crossing.
            m->lastCarLaps[i] = laps;
        }
        m->currLapTime[i] += dt;
    }
    setHudClock(m->hudScriptEnvironment, false, m->currLapTime[0]);
    setHudLaps(m->hudScriptEnvironment, false, m->lastCarLaps[0]);
}

// Time window.

void cBrevoldTrackLoopScriptTimeWindow::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, TIME_WINDOW, sizeof(tTimeWindow));
}

void cBrevoldTrackLoopScriptTimeWindow::initGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTimeWindow>(environment, TIME_WINDOW);
    if (!m) return;
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        m->currentLap[i] = -1;
        // Copies the setting into every entry, so the window time must already be in the record
        // when init or restart runs.
        m->timeWindowPlayerTime[i] = m->timeWindowTime;
    }
}

void cBrevoldTrackLoopScriptTimeWindow::restartGameMode(IScriptEnvironment* environment)
{
    initGameMode(environment);
    auto* m = modeRecord<tTimeWindow>(environment, TIME_WINDOW);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptTimeWindow::restartGameMode", "Time window restarted: %.2f left",
         double(m ? m->timeWindowTime : 0.0f));
}

void cBrevoldTrackLoopScriptTimeWindow::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tTimeWindow>(environment, TIME_WINDOW);
    // Only the player's entry is read; a race without it has nothing to time.
    tCar player{m ? m->carControlScriptEnvironments[0] : nullptr};
    if (!player) return;
    // The sum is done in 64 bits because adding 1 to the largest 32-bit lap setting would
    // overflow. With 3 laps to win, control goes at a count of 4.
    if (int64_t(player.i("laps")) >= int64_t(m->timeWindowLapsToWin) + 1) player.setI("haveControl", 0);
    // At speed 30 the ratio is 0.5, so half a second is lost per second with a factor of 1. At 60
    // and above nothing is lost; standing still or a negative speed drains at the full rate.
    const float drain =
        (1.0f - clampUnit(player.f("velocity") / TIME_WINDOW_FULL_SPEED)) * m->timeWindowTimeDecreaseFactor * frameTime();
    // The player's speed drives the drain, and the same amount comes off every entry.
    for (float& time : m->timeWindowPlayerTime) time -= drain;
    char text[16];
    // This HUD field shows plain hundredths without separators: 12.5 s left is written as 1250.
    std::snprintf(text, sizeof(text), "%02d", int(brevoldfields::toInt(100.0f * m->timeWindowPlayerTime[0])));
    setHudText(m->hudScriptEnvironment, true, "raceTime", text);
}

// Delivery.

void cBrevoldTrackLoopScriptDelivery::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, DELIVERY, sizeof(tDelivery));
}

// A slot takes part only with both a package and a car that still has control, so a delivered
// package is neither moved nor tested again until control returns.
void cBrevoldTrackLoopScriptDelivery::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tDelivery>(environment, DELIVERY);
    if (!m) return;
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        auto* package = static_cast<IScriptEnvironment*>(m->packageControlScriptEnvironments[i]);
        tCar car{m->carControlScriptNativeStructs[i]};
        if (!package || !car || !car.i("haveControl")) continue;
        // Elements 12 to 14 of the matrix hold its translation. They are copied on each step to
        // keep worldPosition in line with where the package is; a script lacking either field is
        // left alone.
        if (const auto* matrix = optionalField<float[16]>(package, "worldMatrix"))
            if (auto* position = optionalField<float[3]>(package, "worldPosition"))
                std::memcpy(*position, *matrix + 12, sizeof(*position));
        if (brevoldfields::getInt(package, "laps") > 1) {
            car.setI("haveControl", 0);
            KLOG_MSG(MODULE_GAME, "cBrevoldTrackLoopScriptDelivery::stepGameMode",
                     "Delivery: car %u has brought its package round", unsigned(i));
        }
    }
}

void cBrevoldTrackLoopScriptDelivery::restartGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tDelivery>(environment, DELIVERY);
    if (!m) return;
    unsigned packages = 0;
    for (void* entry : m->packageControlScriptEnvironments) {
        auto* package = static_cast<IScriptEnvironment*>(entry);
        if (!package) continue;
        brevoldfields::setPointer(package, "currentMapPoint", nullptr);
        brevoldfields::setPointer(package, "nextMapPoint", nullptr);
        // A count left above 1 would take control from the car again on the next step.
        brevoldfields::setInt(package, "laps", 0);
        brevoldfields::setFloat(package, "distanceFromStart", 0.0f);
        ++packages;
    }
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptDelivery::restartGameMode",
         "Delivery restarted: %u packages back at the start", packages);
}

// Takes each package apart in the order its links require and then clears the slot, so a later
// step or a second kill finds nothing to do.
void cBrevoldTrackLoopScriptDelivery::killGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tDelivery>(environment, DELIVERY);
    if (!m) return;
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        auto* package = static_cast<IObject*>(m->packageObjects[i]);
        auto* record = optionalField<float[16]>(
            static_cast<IScriptEnvironment*>(m->packageControlScriptEnvironments[i]), "worldMatrix");
        // The transform was given the address of the matrix inside the package's environment, so
        // it must let go of it before the component behind that environment is released.
        if (package && record && package->getTransform()) package->getTransform()->unRegisterUpdatePointer(*record);
        if (auto* component = static_cast<IScriptComponent*>(m->packageControlScriptComponent[i])) {
            if (graph) {
                // The link from the timer and the graph's hold on the component go first, since
                // both calls still need the live object; releasing it comes last.
                if (timer) graph->removeLink(timer, component);
                component->remove(graph);
            }
            releaseKernelObject(component);
        }
        m->packageObjects[i] = nullptr;
        m->packageControlScriptComponent[i] = nullptr;
        m->packageControlScriptEnvironments[i] = nullptr;
    }
}

// Hit the poles.

void cBrevoldTrackLoopScriptHitThePoles::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    createModeRecord(environment, HIT_THE_POLES, sizeof(tHitThePoles));
}

void cBrevoldTrackLoopScriptHitThePoles::initGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tHitThePoles>(environment, HIT_THE_POLES);
    if (!m) return;
    for (int32_t& hit : m->hitPoles) hit = 0;
    // The count is tested for being positive because a negative one would turn into a huge size in
    // the cast.
    if (m->poleIsHit && m->numPoles > 0) std::memset(m->poleIsHit, 0, size_t(m->numPoles));
}

void cBrevoldTrackLoopScriptHitThePoles::startGameMode(IScriptEnvironment* environment)
{
    initGameMode(environment);
    auto* m = modeRecord<tHitThePoles>(environment, HIT_THE_POLES);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptHitThePoles::startGameMode",
         "Hit the poles started: %d poles standing", int(m ? m->numPoles : 0));
}

void cBrevoldTrackLoopScriptHitThePoles::restartGameMode(IScriptEnvironment* environment)
{
    initGameMode(environment);
    auto* m = modeRecord<tHitThePoles>(environment, HIT_THE_POLES);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptHitThePoles::restartGameMode",
         "Hit the poles restarted: %d poles standing", int(m ? m->numPoles : 0));
}

void cBrevoldTrackLoopScriptHitThePoles::killGameMode(IScriptEnvironment* environment)
{
    // The pole tables come from the race set-up and go with the mode.
    auto* m = modeRecord<tHitThePoles>(environment, HIT_THE_POLES);
    if (!m) return;
    // Freed with free, so the tables must have been allocated with the malloc family. The pointers
    // and the count are cleared afterwards, which makes a second kill harmless and lets a later
    // step see that there are no poles.
    std::free(m->poles);
    std::free(m->poleIsHit);
    m->poles = nullptr;
    m->poleIsHit = nullptr;
    m->numPoles = 0;
}

// Compares every contact of every car with every pole. The hit flags are shared between the cars,
// so a pole counts once per race, for the first car found touching it; if two cars touch it in the
// same step, the lower slot gets it.
void cBrevoldTrackLoopScriptHitThePoles::stepGameMode(IScriptEnvironment* environment)
{
    auto* m = modeRecord<tHitThePoles>(environment, HIT_THE_POLES);
    if (!m) return;
    const bool havePoles = m->poles && m->poleIsHit && m->numPoles > 0;
    for (uint32_t i = 0; i < NUM_LOOP_MODE_CARS_WIDE; ++i) {
        tCar car{m->carControlScriptEnvironments[i]};
        if (!car) continue;
        if (car.i("laps") == 2) car.setI("haveControl", 0);
        auto** contacts = static_cast<IObject**>(car.p("contactObjects"));
        const int32_t nContact = car.i("nContactObjets");
        if (!havePoles || !contacts) continue;
        for (int32_t c = 0; c < nContact; ++c)
            for (int32_t p = 0; p < m->numPoles; ++p)
                if (contacts[c] && contacts[c] == m->poles[p] && !m->poleIsHit[p]) {
                    m->poleIsHit[p] = 1;
                    ++m->hitPoles[i];
                }
    }
}

// Each of these functions returns a new object that it keeps no pointer to, so the caller takes
// ownership.
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTimeTrial() { return new cBrevoldTrackLoopScriptTimeTrial(); }
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptNeverGiveUp() { return new cBrevoldTrackLoopScriptNeverGiveUp(); }
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptMarathon() { return new cBrevoldTrackLoopScriptMarathon(); }
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptTimeWindow() { return new cBrevoldTrackLoopScriptTimeWindow(); }
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptDelivery() { return new cBrevoldTrackLoopScriptDelivery(); }
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptHitThePoles() { return new cBrevoldTrackLoopScriptHitThePoles(); }
