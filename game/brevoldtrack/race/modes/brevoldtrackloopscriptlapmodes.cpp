/*
 * Runs the lap-based race modes: counts laps and times, decides which cars finish or drop out, and
 * fills the result table for the summary screen. stepGameMode applies the mode's own stepModeRules
 * first, then checks each car's lap counter, which leads to onLapCompleted or finish. Both finish
 * and knockOut can add a result row, and when the car is slot 0, the player, they call endRace,
 * which collects the remaining rows and hands them on. The car records are reached through the
 * mode's environment, so takeCars has to fill it before the other methods can work on them.
 */
#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/text/brevoldtrackloctext.h"
#include "game/common/optionalfield.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"

namespace {

constexpr uint32_t N = NUM_LOOP_MODE_CARS;
constexpr uint16_t GROUP_OUT = 0;
constexpr uint16_t GROUP_PLAYER = 2;
constexpr uint16_t GROUP_AI = 3;
constexpr uint32_t INFO_TEXT_LENGTH = 512;
const char* const LAP_CUE = "lap";
const char* const FINISH_CUE = "versenyvege";
const char* const KNOCKOUT_CUE = "knockout";
constexpr float KNOCKOUT_SOUND_PERIOD = 5.0f;

void playCue(const char* cue)
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playSound(cue);
}

// The scoring script closes the car's scores at its finish ("f"), so the
// summary row takes the final figure.
void finalTally(cBrevoldTrackCarControlScriptNativeStruct::tStruct* car)
{
    // Each link from the car to its scoring script may be absent; the tally is then skipped and
    // the score stays as it stands.
    IScriptComponent* scoring = car ? car->scoringComponent : nullptr;
    IScriptResource* resource = scoring ? scoring->getResource() : nullptr;
    IScript* script = resource ? resource->getScript() : nullptr;
    if (script && scoring->getEnvironment()) script->callFunction(scoring->getEnvironment(), "updateScore", "f");
}

template <typename T>
T* field(IScriptEnvironment* environment, const char* name)
{
    return optionalField<T>(environment, name);
}

// A table with one entry per car, reached through its first entry.
template <typename T>
T* perCar(IScriptEnvironment* environment, const char* name)
{
    // The field is fetched as a whole array of N entries, so callers can index the returned
    // pointer from 0 to N - 1. A missing table gives null.
    T(*table)[N] = optionalField<T[N]>(environment, name);
    return table ? *table : nullptr;
}

void setEnvFloat(IScriptEnvironment* environment, const char* name, float value)
{
    // The parameter is looked up before the write, so an environment that lacks it is passed over
    // silently. Callers can set optional fields without checking first.
    if (environment && environment->hasParameter(name)) environment->writeField(name, value);
}

void setEnvInt(IScriptEnvironment* environment, const char* name, int32_t value)
{
    if (environment && environment->hasParameter(name)) environment->writeField(name, value);
}

void setHudText(IScriptEnvironment* hud, const char* name, const char* text)
{
    brevoldfields::setText(hud, name, text);
}

// The minutes, seconds and hundredths of a race time.
void formatRaceTime(char* out, size_t size, float seconds)
{
    // Written as a negated comparison so that NaN takes this branch too, along with negative times
    // and the mark for a car that did not finish.
    if (!(seconds >= 0.0f) || seconds >= cBrevoldTrackLoopScriptLapMode::NOT_FINISHED_TIME) {
        std::snprintf(out, size, "--:--:--");
        return;
    }
    // The fraction is cut, not rounded: 83.456 s gives 8345 hundredths, shown as 01:23:45. Minutes
    // are not wrapped into hours, so 6000 s would read 100:00:00.
    const int32_t hundredths = int32_t(seconds * 100.0f);
    std::snprintf(out, size, "%02d:%02d:%02d", int(hundredths / 6000), int(hundredths / 100 % 60), int(hundredths % 100));
}

// A whole percentage from -20 to +19 of the score, kept only while the result stays positive.
float randomisedScore(float score)
{
    // A score of 1000 ends between 800 and 1190. Zero and negative scores come back unchanged.
    const float changed = score + score * float(krvRand() % 40 - 20) * 0.01f;
    return changed > 0.0f ? changed : score;
}

} // namespace

// Names are compared by address, not by text, so a row is found only with the very pointer it was
// stored with. The callers here take that pointer from the race's playerNames. Returns the row, or
// -1 when there is none.
int32_t tBrevoldTrackRaceResults::find(const char* playerName) const
{
    for (uint8_t i = 0; i < nPlayerEntry; ++i)
        if (playerNames[i] == playerName) return i;
    return -1;
}

// Adds a row at the end and returns false, changing nothing, once MAX_ROWS is reached. Duplicates
// are not checked here: callers ask find first.
bool tBrevoldTrackRaceResults::append(float score, float time, const char* playerName, int32_t id, void* car)
{
    if (nPlayerEntry >= MAX_ROWS) return false;
    const uint8_t i = nPlayerEntry++;
    scores[i] = score, times[i] = time, playerNames[i] = playerName, playerIDs[i] = id, carControlScripts[i] = car;
    return true;
}

// Puts a row at the top and moves the others down by one, so rows A, B become C, A, B. A full
// table is left untouched and gives false.
bool tBrevoldTrackRaceResults::insertFront(float score, float time, const char* playerName, int32_t id, void* car)
{
    if (nPlayerEntry >= MAX_ROWS) return false;
    // Runs from the last row to the first so that each row is copied before it is overwritten. All
    // five columns have to move together, as one index describes one car.
    for (uint8_t i = nPlayerEntry; i > 0; --i) {
        scores[i] = scores[i - 1], times[i] = times[i - 1], playerNames[i] = playerNames[i - 1];
        playerIDs[i] = playerIDs[i - 1], carControlScripts[i] = carControlScripts[i - 1];
    }
    ++nPlayerEntry;
    scores[0] = score, times[0] = time, playerNames[0] = playerName, playerIDs[0] = id, carControlScripts[0] = car;
    return true;
}

// Looks the mode's fields up by name. A field the environment lacks stays null, which is why the
// callers test the pointers they need before using them.
cBrevoldTrackLoopScriptLapMode::tLapFields cBrevoldTrackLoopScriptLapMode::fields(IScriptEnvironment* environment)
{
    tLapFields f{};
    f.lastCarLaps = perCar<int32_t>(environment, "lastCarLaps");
    f.currLapTime = perCar<float>(environment, "currLapTime");
    f.carControlScriptNativeStructs = perCar<void*>(environment, "carControlScriptNativeStructs");
    f.hudScriptEnvironment = field<IScriptEnvironment*>(environment, "hudScriptEnvironment");
    f.laps = field<int32_t>(environment, "laps");
    f.raceStarted = field<int32_t>(environment, "raceStarted");
    f.playerFellOut = field<int32_t>(environment, "playerFellOut");
    return f;
}

// Adds the mode's own record to the environment under the name and size given by the mode's
// constructor, and zeroes it. Zeroing bytes suits plain data only, so a record must not hold
// members with constructors. The knockout mode relies on it: its sound pointer has to start as
// null.
void cBrevoldTrackLoopScriptLapMode::createGameModeNativeStruct(IScriptEnvironment* environment)
{
    if (!environment) return;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, structName);
    // The record's type is the mode's own, so it is checked by its size.
    if (void* record = environment->checkedField(structName, scriptTypeBit(SCRIPT_PARAMETER_NATIVE_STRUCT), structSize,
                                                 "a record", "createGameModeNativeStruct"))
        std::memset(record, 0, structSize);
}

// Copies the car pointers and the HUD environment from the race state into the mode's environment.
// The init methods call it before they use any car. It also notes the player's AI setting, which
// must happen before a mode changes that setting.
void cBrevoldTrackLoopScriptLapMode::takeCars(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race || !f.carControlScriptNativeStructs) return;
    for (uint32_t s = 0; s < N; ++s) f.carControlScriptNativeStructs[s] = race->carControlScriptNativeStructs[s];
    if (f.hudScriptEnvironment) *f.hudScriptEnvironment = race->hudEnvironment;
    notePlayerAi(f);
}

// Remembers whether the player's car was under the AI at the first call that finds the car. Later
// calls, such as those on a restart, keep the first answer, because finish and the flying start
// set aiControl to 1 themselves and would falsify a new reading.
void cBrevoldTrackLoopScriptLapMode::notePlayerAi(const tLapFields& f)
{
    const tCar* player = carOf(f, 0);
    if (!player || playerAiKnown) return;
    playerAiDriven = player->aiControl != 0;
    playerAiKnown = true;
}

// Undoes the AI takeover made by finish, going back to the setting noted at the start. A player
// car that began under the AI stays there.
void cBrevoldTrackLoopScriptLapMode::returnPlayerCar(const tLapFields& f)
{
    if (tCar* player = carOf(f, 0)) player->aiControl = playerAiDriven ? 1 : 0;
}

// Clears laps, times and result rows for a new race. If the race state or one of the two tables is
// missing, nothing is reset, the result rows included.
void cBrevoldTrackLoopScriptLapMode::resetCounters(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race || !f.lastCarLaps || !f.currLapTime) return;
    for (uint32_t s = 0; s < N; ++s) {
        // Starting at -1 makes even a lap counter of 0 count as a change in stepGameMode. That
        // first change is merely recorded, since a lap is completed only from a value above 0.
        f.lastCarLaps[s] = -1;
        f.currLapTime[s] = 0.0f;
        race->raceTimes[s] = 0.0f;
        stuckTimes[s] = 0.0f;
    }
    results.clear();
}

// The score in the car's scoring environment comes first, as the scoring script changes it there.
// The local copy serves cars without such an environment or without the field, and a slot outside
// the table gives 0.
float cBrevoldTrackLoopScriptLapMode::scoreOf(const tLapFields& f, uint32_t slot) const
{
    const tCar* car = carOf(f, slot);
    if (car && car->scoringEnvironment)
        if (const float* score = field<float>(car->scoringEnvironment, "score")) return *score;
    return slot < N ? localScores[slot] : 0.0f;
}

// Writes both places scoreOf reads from, so the value can be read back whether or not the car has
// a scoring environment.
void cBrevoldTrackLoopScriptLapMode::setScore(const tLapFields& f, uint32_t slot, float score)
{
    const tCar* car = carOf(f, slot);
    if (car && car->scoringEnvironment) setEnvFloat(car->scoringEnvironment, "score", score);
    if (slot < N) localScores[slot] = score;
}

// Shows a message on the HUD. With onlyWhenEmpty a text already on display is kept, so a reminder
// repeated every frame cannot push out a message such as a knockout notice. Without the flag the
// text is replaced, and an empty one clears it.
void cBrevoldTrackLoopScriptLapMode::setInfoText(IScriptEnvironment* environment, const char* text, bool onlyWhenEmpty)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    IScriptEnvironment* hud = race ? race->hudEnvironment : nullptr;
    const char* current = brevoldfields::getText(hud, "infoText");
    if (!current) return;
    if (onlyWhenEmpty && current[0]) return;
    setHudText(hud, "infoText", text);
}

// Returns the race's own pointer, not a copy. The result table identifies its rows by this
// address, so the entry must not be swapped for another pointer during a race.
const char* cBrevoldTrackLoopScriptLapMode::nameOf(IScriptEnvironment* environment, uint32_t slot)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    return race && slot < N ? race->playerNames[slot] : nullptr;
}

void cBrevoldTrackLoopScriptLapMode::setCarGroup(tCar* car, uint16_t group)
{
    if (car && car->car) car->car->setCollisionGroup(group);
}

// Visibility is kept twice, in the race's table by slot and in the car's record. Both are written
// here so that they agree.
void cBrevoldTrackLoopScriptLapMode::showCar(IScriptEnvironment* environment, uint32_t slot, bool visible)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (race && slot < N) race->carVisible[slot] = visible ? 1 : 0;
    if (tCar* car = carOf(fields(environment), slot)) car->visible = visible ? 1 : 0;
}

void cBrevoldTrackLoopScriptLapMode::stepGameMode(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race || !f.lastCarLaps || !f.carControlScriptNativeStructs || !f.laps || !f.raceStarted) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    // The mode's rules run before the lap check, so a car they knock out in this frame is skipped
    // below and can no longer finish a lap in it.
    stepModeRules(environment, dt);
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        // Before the start signal and after a car's finish, neither laps nor clocks move.
        if (!car || !*f.raceStarted || car->finished) continue;
        // An AI driver facing a wall has no rule that backs it out: a car
        // that stands as long as a wrong-way car may drive is put back on
        // the route the same way.
        const bool standing = car->aiControl && car->haveControl && car->velocity < STUCK_SPEED;
        // Counts unbroken standing time: a single frame at STUCK_SPEED or above, or without
        // control, sets it back to 0.
        stuckTimes[s] = standing ? stuckTimes[s] + dt : 0.0f;
        if ((car->wrongWayTime > race->wrongWayReplaceTime || stuckTimes[s] > race->wrongWayReplaceTime) &&
            !car->onlineCar) {
            car->resetCar = 1;
            // Without this the car would be put back again on the next frame, before it had a
            // chance to drive off.
            stuckTimes[s] = 0.0f;
            if (car->effectScriptEnvironment) setEnvFloat(car->effectScriptEnvironment, "carFlashingTime", 0.0f);
        }
        // A lap is noticed by the car's counter passing the last value seen here. In a race of 3
        // laps, the step from 1 to 2 completes lap 1, the step from 2 to 3 completes lap 2, and
        // the step from 3 to 4 goes to finish. A player marked as fallen out does not finish this
        // way.
        if (f.lastCarLaps[s] < car->laps) {
            const int32_t before = f.lastCarLaps[s];
            if (before > 0 && before == *f.laps && !(f.playerFellOut && s == 0 && *f.playerFellOut)) {
                finish(environment, s);
                continue;
            }
            if (before > 0) {
                onLapCompleted(environment, s, before);
                if (s == 0) {
                    playCue(LAP_CUE);
                    // lastCarLaps still holds the lap just completed, because it is updated
                    // further down. With 3 laps, ending lap 1 gives "2 laps to go" and ending lap
                    // 2 gives "Final Lap!".
                    const int32_t left = *f.laps - f.lastCarLaps[0];
                    char text[INFO_TEXT_LENGTH];
                    if (left <= 1)
                        formatLocalisedText(text, sizeof(text), "Final Lap!", "");
                    else
                        formatLocalisedText(text, sizeof(text), "%d laps to go", "d", int(left));
                    setInfoText(environment, text, true);
                    // Each lap of the player raises the factor by one step until the maximum is
                    // reached. The laps of other cars do not count for it.
                    race->currentAiDistanceDecreaseFactor =
                        std::min(race->currentAiDistanceDecreaseFactor + race->aiDistanceDecreaseFactor,
                                 race->maxDistanceDecreaseFactor);
                }
                // Reset on completed laps alone, so the time from the start to the first recorded
                // lap belongs to lap 1.
                f.currLapTime[s] = 0.0f;
            }
            if (!car->finished) f.lastCarLaps[s] = car->laps;
        }
        // onLapCompleted may have knocked this car out just now. Its race time then holds
        // NOT_FINISHED_TIME, and adding to it would spoil that mark.
        if (car->finished) continue;
        f.currLapTime[s] += dt;
        race->raceTimes[s] += dt;
    }

    if (IScriptEnvironment* hud = race->hudEnvironment) {
        char text[32];
        formatRaceTime(text, sizeof(text), race->raceTimes[0]);
        setHudText(hud, "raceTime", text);
        // The counter is -1 before the first update and may be 0 after it, so the display is held
        // at 1 or more: a race of 3 laps opens with "1/3".
        std::snprintf(text, sizeof(text), "%d/%d", int(std::max(f.lastCarLaps[0], 1)), int(*f.laps));
        setHudText(hud, "laps", text);
        if (const tCar* player = carOf(f, 0)) {
            std::snprintf(text, sizeof(text), "%d", int(player->playerPos));
            setHudText(hud, "playerPos", text);
        }
    }
}

// Sets the flag that lets stepGameMode count laps and time. Until then the loop there passes over
// the cars.
void cBrevoldTrackLoopScriptLapMode::startGameMode(IScriptEnvironment* environment)
{
    tLapFields f = fields(environment);
    if (f.raceStarted) *f.raceStarted = 1;
}

// Closes the race for one car that has done all its laps. The order matters: pending points are
// added to the score before the result row copies it, and the row of the player exists before
// endRace collects the others.
void cBrevoldTrackLoopScriptLapMode::finish(IScriptEnvironment* environment, uint32_t slot)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    tCar* car = carOf(f, slot);
    if (!race || !car) return;
    // The AI drives the car on after its finish.
    car->aiDrive = 1;
    car->aiControl = 1;
    car->finished = 1;
    if (slot == 0) playCue(FINISH_CUE);
    // What is still pending counts at the finish line.
    finalTally(car);
    // The name check keeps a car from getting two rows. The size check stops one row earlier than
    // append would, so finishing cars leave the last row free.
    if (results.find(nameOf(environment, slot)) < 0 && results.nPlayerEntry + 1 < tBrevoldTrackRaceResults::MAX_ROWS)
        results.append(scoreOf(f, slot), race->raceTimes[slot], nameOf(environment, slot), int32_t(slot), car);
    KLOG_MSG(MODULE_GAME, "cBrevoldTrackLoopScriptLapMode::finish", "Car %u (%s) finished in %.2f s", slot,
             nameOf(environment, slot) ? nameOf(environment, slot) : "", double(race->raceTimes[slot]));
    // Only the player's finish ends the race. Other cars just leave their row and the race goes
    // on.
    if (slot == 0) endRace(environment, false);
}

// Takes a car out of the race with score 0 and no valid time. rowInFront selects the place of its
// row: the knockout mode puts each new row on top, so a car that lasted longer stands above those
// out before it, while the points modes add it at the end.
void cBrevoldTrackLoopScriptLapMode::knockOut(IScriptEnvironment* environment, uint32_t slot, bool rowInFront)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    tCar* car = carOf(f, slot);
    if (!race || !car) return;
    setScore(f, slot, 0.0f);
    car->haveControl = 0;
    car->finished = 1;
    race->raceTimes[slot] = NOT_FINISHED_TIME;
    char text[INFO_TEXT_LENGTH];
    formatLocalisedText(text, sizeof(text), "%s fell out from the race!", "s",
                        nameOf(environment, slot) ? nameOf(environment, slot) : "");
    setInfoText(environment, text, false);
    KLOG_MSG(MODULE_GAME, "cBrevoldTrackLoopScriptLapMode::knockOut", "%s", text);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptLapMode::knockOut", "Car %u is out of the race", unsigned(slot));
    // The player's car is not hidden and gets no row at this point. endRace calls
    // collectRaceResults, where a mode can add the row itself.
    if (slot == 0) {
        endRace(environment, true);
        return;
    }
    showCar(environment, slot, false);
    // The car is hidden and also moved to another collision group, because hiding alone would not
    // change its group.
    setCarGroup(car, GROUP_OUT);
    if (results.find(nameOf(environment, slot)) >= 0) return;
    if (rowInFront)
        results.insertFront(0.0f, NOT_FINISHED_TIME, nameOf(environment, slot), int32_t(slot), car);
    else
        results.append(0.0f, NOT_FINISHED_TIME, nameOf(environment, slot), int32_t(slot), car);
}

// Ends the race for the player: hides the HUD, completes the result table, reports it and passes
// it to the summary screen. In a LAN race the playerFellOut flag and the collecting of rows are
// left out.
void cBrevoldTrackLoopScriptLapMode::endRace(IScriptEnvironment* environment, bool playerFellOut)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race) return;
    if (race->hudEnvironment) setEnvInt(race->hudEnvironment, "visible", 0);
    if (!race->lanGameScriptData) {
        // Has to be set before the collecting, because the knockout mode reads the flag there to
        // decide whether the player still needs a row.
        if (f.playerFellOut) *f.playerFellOut = playerFellOut ? 1 : 0;
        collectRaceResults(environment);
    }
    reportResults(environment);
    // A summary screen that is drawn takes the race over from here: it counts
    // the scores into time, updates the profile and waits for the player's
    // continue. Without one on screen there is nothing to wait for, and the
    // race is left with its result written to the profile.
    auto* summary = static_cast<cBrevoldTrackSummaryScreenScriptNativeStruct*>(race->summaryScreenData);
    if (summary && summary->renderTarget) {
        // The summary shows the race's rows: they go to its data as they stand.
        // In a LAN race the rows of players who left (no car, written by the
        // LAN script) are not among the race's: they stay, after them.
        tBrevoldTrackRaceResults left;
        // These rows are copied out first, as the loop below writes over the same arrays from row
        // 0 on.
        if (race->lanGameScriptData)
            for (int32_t i = 0; i < std::min(summary->nPlayerEntry, int32_t(summary->MAX_ENTRIES)); ++i)
                if (!summary->carControlScripts[i])
                    left.append(summary->scores[i], summary->times[i], summary->playerNames[i], summary->playerIDs[i],
                                nullptr);
        // The race's rows come first, then the kept ones, with one running index for both. Three
        // race rows and two kept ones fill rows 0 to 4 and give a count of 5. Rows beyond
        // MAX_ENTRIES are dropped.
        uint8_t rows = 0;
        for (const tBrevoldTrackRaceResults* from : {&results, &left})
            for (uint8_t i = 0; i < from->nPlayerEntry && rows < summary->MAX_ENTRIES; ++i, ++rows) {
                summary->times[rows] = from->times[i];
                summary->scores[rows] = from->scores[i];
                summary->playerNames[rows] = from->playerNames[i];
                summary->playerIDs[rows] = from->playerIDs[i];
                summary->carControlScripts[rows] = from->carControlScripts[i];
            }
        summary->nPlayerEntry = rows;
        // Switched on last, when the rows and their count already match.
        summary->visible = 1;
        return;
    }
    race->quitRace = 2;
}

// Logs the table and stores the player's time in the race state. It must follow the collecting of
// rows, because the time is read from the player's row.
void cBrevoldTrackLoopScriptLapMode::reportResults(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScriptLapMode::reportResults";
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    KLOG_MSG(MODULE_GAME, method, "Race over: %u result rows", unsigned(results.nPlayerEntry));
    for (uint8_t i = 0; i < results.nPlayerEntry; ++i) {
        char time[32];
        formatRaceTime(time, sizeof(time), results.times[i]);
        KLOG_MSG(MODULE_GAME, method, "%u. %s  %s  score %d", unsigned(i + 1),
                 results.playerNames[i] ? results.playerNames[i] : "", time, int(results.scores[i]));
    }
    // A player without a row counts as not finished.
    if (race) race->playerTime = results.find(race->playerNames[0]) >= 0
                                     ? results.times[results.find(race->playerNames[0])]
                                     : NOT_FINISHED_TIME;
}

// Extends the base class's update by a flag in the race state, set after the update has run.
void cBrevoldTrackLoopScriptLapMode::updateProfileOnRaceEnd(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScript::updateProfileOnRaceEnd(environment);
    if (cBrevoldTrackLoopScriptStruct* race = getRaceState(environment)) race->profileUpdated = 1;
}

cBrevoldTrackLoopScriptRace::cBrevoldTrackLoopScriptRace()
    : cBrevoldTrackLoopScriptLapMode(cBrevoldTrackLoopScriptRaceNativeStructDescription::STRUCT_NAME,
                                     sizeof(tBrevoldTrackLoopScriptRaceRecord))
{
}

// The cars are taken over before the counters are cleared. Scores, visibility and collision groups
// stay as they are in this mode.
void cBrevoldTrackLoopScriptRace::initGameMode(IScriptEnvironment* environment)
{
    takeCars(environment);
    resetCounters(environment);
}

// Clears laps, flags and texts for another run. It does not call takeCars, so it works on the cars
// that initGameMode took over.
void cBrevoldTrackLoopScriptRace::restartGameMode(IScriptEnvironment* environment)
{
    resetCounters(environment);
    tLapFields f = fields(environment);
    if (f.raceStarted) *f.raceStarted = 0;
    setInfoText(environment, "", false);
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        car->aiDrive = 0;
        // A car marked KNOCKED_OUT stays out across a restart in this mode, whereas the other
        // modes set the flag back for every car.
        if (car->finished != KNOCKED_OUT) car->finished = 0;
        if (car->effectScriptEnvironment) setEnvInt(car->effectScriptEnvironment, "damageCar", 2);
        if (car->scoringEnvironment) setEnvInt(car->scoringEnvironment, "nitroUsed", 0);
    }
    returnPlayerCar(f);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptRace::restartGameMode",
         "Race mode restarted: laps and finish flags cleared");
}

// Completes the table when the race ends, while other cars may still be driving. Slot 0 is left
// out, since the player's row comes from finish. Cars that crossed the line earlier keep the rows
// they have.
void cBrevoldTrackLoopScriptRace::collectRaceResults(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race) return;
    // Estimates the finishing time of a car behind the player, shown by a negative distance. At
    // -30 the time grows by 30 / UNITS_PER_SECOND_BEHIND seconds. Cars level or ahead keep their
    // time, as do those marked as not finished.
    auto behindTime = [&](uint32_t s, const tCar* car) {
        if (car->distanceFromPlayerCar < 0.0f && race->raceTimes[s] < NOT_FINISHED_TIME)
            race->raceTimes[s] += -car->distanceFromPlayerCar / UNITS_PER_SECOND_BEHIND;
    };
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->finished) continue;
        behindTime(s, car);
        const char* name = nameOf(environment, s);
        const int32_t row = results.find(name);
        if (row >= 0) {
            results.scores[row] = scoreOf(f, s);
            // A row already marked as not finished keeps that mark and takes just the score.
            if (results.times[row] < NOT_FINISHED_TIME) results.times[row] = race->raceTimes[s];
        } else {
            results.append(scoreOf(f, s), race->raceTimes[s], name, int32_t(s), car);
        }
        car->finished = 1;
    }
    // Cars marked KNOCKED_OUT were skipped above because their finished flag is not zero. Here an
    // existing row is overwritten with score 0 and no time, and a missing one is added.
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->finished != KNOCKED_OUT) continue;
        behindTime(s, car);
        const char* name = nameOf(environment, s);
        const int32_t row = results.find(name);
        if (row >= 0)
            results.scores[row] = 0.0f, results.times[row] = NOT_FINISHED_TIME;
        else
            results.append(0.0f, NOT_FINISHED_TIME, name, int32_t(s), car);
    }
}

cBrevoldTrackLoopScriptKnockout::cBrevoldTrackLoopScriptKnockout()
    : cBrevoldTrackLoopScriptLapMode(cBrevoldTrackLoopScriptKnockoutNativeStructDescription::STRUCT_NAME,
                                     sizeof(tBrevoldTrackLoopScriptKnockoutRecord))
{
}

namespace {

// Null when the environment has no knockout record; the callers test for it.
tBrevoldTrackLoopScriptKnockoutRecord* knockoutRecord(IScriptEnvironment* environment)
{
    return optionalField<tBrevoldTrackLoopScriptKnockoutRecord>(
        environment, cBrevoldTrackLoopScriptKnockoutNativeStructDescription::STRUCT_NAME);
}

// Points for ending a lap in a given place. Places outside 1 to 5 earn nothing. The record must
// not be null.
float lapPoints(const tBrevoldTrackLoopScriptKnockoutRecord* record, int32_t position)
{
    switch (position) {
    case 1: return record->pointsForCompleOneLap1;
    case 2: return record->pointsForCompleOneLap2;
    case 3: return record->pointsForCompleOneLap3;
    case 4: return record->pointsForCompleOneLap4;
    case 5: return record->pointsForCompleOneLap5;
    default: return 0.0f;
    }
}

} // namespace

// Puts every car back on track with score 0. The player and the other cars get different collision
// groups, which also brings back cars that knockOut had moved out.
void cBrevoldTrackLoopScriptKnockout::initGameMode(IScriptEnvironment* environment)
{
    takeCars(environment);
    resetCounters(environment);
    tLapFields f = fields(environment);
    if (f.playerFellOut) *f.playerFellOut = 0;
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        setScore(f, s, 0.0f);
        showCar(environment, s, true);
        setCarGroup(car, s == 0 ? GROUP_PLAYER : GROUP_AI);
    }
    // A restart comes through here as well: the one instance stays.
    auto* record = knockoutRecord(environment);
    if (auto* sound = kernelService<ISound>(ClassID::SOUND); record && sound && !record->knockoutSound)
        record->knockoutSound = sound->createSoundInstance(KNOCKOUT_CUE);
}

// Releases the sound made by initGameMode. The pointer is cleared afterwards, so a second call
// does nothing and a later init can create a new instance.
void cBrevoldTrackLoopScriptKnockout::killGameMode(IScriptEnvironment* environment)
{
    auto* record = knockoutRecord(environment);
    if (!record || !record->knockoutSound) return;
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->releaseSoundInstance(record->knockoutSound);
    record->knockoutSound = nullptr;
}

void cBrevoldTrackLoopScriptKnockout::restartGameMode(IScriptEnvironment* environment)
{
    tLapFields f = fields(environment);
    // The three assignments form one expression under the if, so none runs for a missing car.
    // haveControl has to be given back because knockOut took it away.
    for (uint32_t s = 0; s < N; ++s)
        if (tCar* car = carOf(f, s)) car->finished = 0, car->aiDrive = 0, car->haveControl = 1;
    if (f.raceStarted) *f.raceStarted = 0;
    initGameMode(environment);
    if (auto* record = knockoutRecord(environment)) record->knockoutSoundTimer = 0.0f;
    returnPlayerCar(f);
    setInfoText(environment, "", false);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptKnockout::restartGameMode",
         "Knockout restarted: every car back in the race");
}

// Decides who drops out when a car ends a lap, and sets its lap points. stepGameMode calls it
// before lastCarLaps is updated, and not for the last lap, which goes to finish.
void cBrevoldTrackLoopScriptKnockout::onLapCompleted(IScriptEnvironment* environment, uint32_t slot, int32_t lapsBefore)
{
    tLapFields f = fields(environment);
    auto* record = knockoutRecord(environment);
    tCar* crossing = carOf(f, slot);
    if (!record || !crossing) return;
    const int32_t position = crossing->playerPos;
    // The place that drops out on this lap, one higher up each time. With 4 laps, lap 1 gives 4 -
    // 1 + 2 = 5, lap 2 gives 4 and lap 3 gives 3, so two cars are left for the final lap.
    const int32_t n = record->laps - lapsBefore + 2;
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptKnockout::onLapCompleted",
         "Knockout: car %u ends lap %d in place %d", unsigned(slot), int(lapsBefore), int(position));
    // The points go into a field of their own and its timer starts again from 0. The score itself
    // is not changed here.
    auto setLapScore = [&](float points) {
        if (!crossing->scoringEnvironment) return;
        setEnvFloat(crossing->scoringEnvironment, "tmpKnockoutScore", points);
        setEnvFloat(crossing->scoringEnvironment, "knockoutScoreTime", 0.0f);
    };
    auto modifier = [&]() {
        const float* m = field<float>(crossing->scoringEnvironment, "knockoutLapScoreModifier");
        return m ? *m : 1.0f;
    };
    // The last car to be saved has crossed, so the cars behind it are out without having to reach
    // the line. With n = 5 this is the car in place 4, and those in place 5 or worse go.
    if (position + 1 == n) {
        for (uint32_t s = 0; s < N; ++s) {
            tCar* other = carOf(f, s);
            if (s == slot || !other || other->finished || other->playerPos < position + 1) continue;
            knockOut(environment, s, true);
        }
        // Taking the last saved place pays the lap points times the car's modifier; better places
        // get the plain points further down.
        setLapScore(modifier() * lapPoints(record, position));
    } else if (position == n) {
        knockOut(environment, slot, true);
    } else {
        setLapScore(lapPoints(record, position));
    }
    // Uses the car's new lap count, so it tests the place that drops out at the next crossing. In
    // a race of 4 laps, a player who ends lap 1 in place 4 meets 4 - 2 + 2 = 4 and is warned.
    if (slot == 0 && !crossing->finished && position == record->laps - crossing->laps + 2) {
        char text[INFO_TEXT_LENGTH];
        formatLocalisedText(text, sizeof(text), "You are the last!", "");
        setInfoText(environment, text, false);
    }
}

// Hides the cars that are out and warns a player who is in last place. stepGameMode also calls it
// before the start signal, as there is no test of raceStarted here.
void cBrevoldTrackLoopScriptKnockout::stepModeRules(IScriptEnvironment* environment, float dt)
{
    tLapFields f = fields(environment);
    auto* record = knockoutRecord(environment);
    if (!record) return;
    int32_t running = 0;
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        if (!car->finished) ++running;
        if (car->finished && car->hideCar) {
            showCar(environment, s, false);
            setCarGroup(car, GROUP_OUT);
        }
    }
    const tCar* player = carOf(f, 0);
    // Last means that the player's place equals the number of cars still racing, for example place
    // 4 with four running. Alone on the track the player is not warned.
    const bool last = player && !player->finished && running == player->playerPos && running > 1;
    if (last) {
        record->knockoutSoundTimer += dt;
        if (record->knockoutSoundTimer > KNOCKOUT_SOUND_PERIOD) {
            // Subtracting the period keeps the surplus: 5.02 s leaves 0.02 s, so the sound does
            // not drift later with each repeat. The timer stands still while the player is not
            // last.
            record->knockoutSoundTimer -= KNOCKOUT_SOUND_PERIOD;
            if (record->knockoutSound) record->knockoutSound->play();
            cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
            KLOG_DBG(MODULE_GAME, "cBrevoldTrackLoopScriptKnockout::stepModeRules", DBG_1, "Knockout: %f",
                     double(race ? race->raceTimes[0] : 0.0f));
        }
        char text[INFO_TEXT_LENGTH];
        formatLocalisedText(text, sizeof(text), "Last position text", "");
        setInfoText(environment, text, true);
    }
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    // Written on every step, so the HUD mark also goes out as soon as the player gains a place.
    setEnvInt(race ? race->hudEnvironment : nullptr, "lastPosition", last ? 1 : 0);
}

// Adds the rows still missing, in an order that shapes the table: a player who fell out, the cars
// marked KNOCKED_OUT, the others, and at the end the car in place 1. Rows put in front come out in
// reverse, so the leader's row, when added here, lands on top.
void cBrevoldTrackLoopScriptKnockout::collectRaceResults(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race) return;
    if (f.playerFellOut && *f.playerFellOut && results.find(nameOf(environment, 0)) < 0)
        results.insertFront(0.0f, race->raceTimes[0], nameOf(environment, 0), 0, carOf(f, 0));
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->playerPos == 1 || car->finished != KNOCKED_OUT) continue;
        if (results.find(nameOf(environment, s)) < 0)
            results.append(0.0f, NOT_FINISHED_TIME, nameOf(environment, s), int32_t(s), car);
    }
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->playerPos == 1 || car->finished == KNOCKED_OUT) continue;
        if (results.find(nameOf(environment, s)) >= 0) continue;
        // Read before the flag is set below. A car still running gets no points and no time, while
        // one that has finished keeps its own.
        const bool running = !car->finished;
        results.insertFront(running ? 0.0f : scoreOf(f, s), running ? NOT_FINISHED_TIME : race->raceTimes[s],
                            nameOf(environment, s), int32_t(s), car);
        car->finished = 1;
    }
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->playerPos != 1 || results.find(nameOf(environment, s)) >= 0) continue;
        float score = scoreOf(f, s);
        // A leader still on the way gets a projected time: 90 s at 75 percent becomes 90 / 75 *
        // 100 = 120 s. At 0 percent the time stays as it is, which avoids a division by zero. The
        // score is varied because the rest of the race was not driven.
        if (!car->finished) {
            if (car->raceCompletedInPercentage > 0.0f)
                race->raceTimes[s] = race->raceTimes[s] / car->raceCompletedInPercentage * 100.0f;
            score = randomisedScore(score);
        }
        results.insertFront(score, race->raceTimes[s], nameOf(environment, s), int32_t(s), car);
        car->finished = 1;
    }
}

// Refills the score at the end of a lap without lifting it above the initial value. With 5000
// initial points, 1200 becomes min(6200, 5000) = 5000, while 7000 stays untouched. A score of -200
// would reach 4800.
void cBrevoldTrackLoopScriptPointsMode::onLapCompleted(IScriptEnvironment* environment, uint32_t slot,
                                                       int32_t lapsBefore)
{
    tLapFields f = fields(environment);
    const float initial = initialScore(environment);
    const float score = scoreOf(f, slot);
    if (score < initial) setScore(f, slot, std::fmin(score + initial, initial));
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptPointsMode::onLapCompleted",
         "Car %u completed lap %d with %d points: now %d", unsigned(slot), int(lapsBefore), int(score),
         int(scoreOf(f, slot)));
}

// Knocks out the cars whose score is used up. Nothing happens before the start signal, so a score
// of 0 during the setup does no harm.
void cBrevoldTrackLoopScriptPointsMode::eliminateEmpty(IScriptEnvironment* environment)
{
    tLapFields f = fields(environment);
    if (!f.raceStarted || !*f.raceStarted) return;
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        // If the player goes out outside a LAN race, collectRaceResults marks the remaining cars
        // as finished, and this test then skips them for the rest of the loop.
        if (!car || car->finished) continue;
        if (scoreOf(f, s) <= 0.0f) knockOut(environment, s, false);
    }
}

// Gives each car other than the player a row, unless it has one from finish or knockOut. For cars
// still running the time is projected from the share of the race driven, and the score is varied.
void cBrevoldTrackLoopScriptPointsMode::collectRaceResults(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    tLapFields f = fields(environment);
    if (!race) return;
    for (uint32_t s = 1; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        float score = scoreOf(f, s);
        if (!car->finished) {
            if (car->raceCompletedInPercentage > 0.0f)
                race->raceTimes[s] = race->raceTimes[s] / car->raceCompletedInPercentage * 100.0f;
            score = randomisedScore(score);
        }
        if (results.find(nameOf(environment, s)) < 0) {
            if (car->finished == KNOCKED_OUT)
                results.append(0.0f, NOT_FINISHED_TIME, nameOf(environment, s), int32_t(s), car);
            else
                results.append(score, race->raceTimes[s], nameOf(environment, s), int32_t(s), car);
        }
        // A value that is already set is kept, so the KNOCKED_OUT mark is not lost.
        car->finished = car->finished ? car->finished : 1;
    }
}

namespace {

// Null when the environment has no such record; the same holds for the sudden death one below.
tBrevoldTrackLoopScriptRunOutRecord* runOutRecord(IScriptEnvironment* environment)
{
    return optionalField<tBrevoldTrackLoopScriptRunOutRecord>(
        environment, cBrevoldTrackLoopScriptRunOutNativeStructDescription::STRUCT_NAME);
}

tBrevoldTrackLoopScriptSuddenDeathRecord* suddenDeathRecord(IScriptEnvironment* environment)
{
    return optionalField<tBrevoldTrackLoopScriptSuddenDeathRecord>(
        environment, cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription::STRUCT_NAME);
}

} // namespace

cBrevoldTrackLoopScriptRunOut::cBrevoldTrackLoopScriptRunOut()
    : cBrevoldTrackLoopScriptPointsMode(cBrevoldTrackLoopScriptRunOutNativeStructDescription::STRUCT_NAME,
                                        sizeof(tBrevoldTrackLoopScriptRunOutRecord))
{
}

float cBrevoldTrackLoopScriptRunOut::initialScore(IScriptEnvironment* environment)
{
    auto* record = runOutRecord(environment);
    return record ? record->initialScore : 0.0f;
}

// Half the distance between the two start lines, used to steer the cars left and right of the
// middle. Gives 4 for a lone car and 0 when no pair of neighbours is found.
float cBrevoldTrackLoopScriptRunOut::flyingStartOffset(const tLapFields& f) const
{
    uint32_t nCar = 0;
    for (uint32_t s = 0; s < N; ++s) nCar += carOf(f, s) ? 1 : 0;
    if (nCar <= 1) return 4.0f;
    // Two neighbours on the grid, one on each side: the first car with an odd
    // start point and the first placed one with an even start point.
    const tCar* odd = nullptr;
    const tCar* even = nullptr;
    // With more than two cars the player is left out of the search. With just two, both are needed
    // to make a pair.
    for (uint32_t s = nCar > 2 ? 1 : 0; s < N; ++s) {
        const tCar* car = carOf(f, s);
        if (!car) continue;
        // A position of exactly zero on all three axes counts as not yet placed. This is tested
        // for the even side alone.
        const bool placed =
            car->worldPosition[0] != 0.0f || car->worldPosition[1] != 0.0f || car->worldPosition[2] != 0.0f;
        if (!odd && car->startPointId % 2 != 0) odd = car;
        if (!even && car->startPointId % 2 == 0 && placed) even = car;
    }
    if (!odd || !even) return 0.0f;
    const float dx = odd->worldPosition[0] - even->worldPosition[0];
    const float dy = odd->worldPosition[1] - even->worldPosition[1];
    const float dz = odd->worldPosition[2] - even->worldPosition[2];
    // A pair 3 apart on one axis and 4 on another is 5 apart, so the offset is 2.5 unless the
    // limit is lower.
    const float half = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    // NaN has to be caught first, because clamp would pass it through.
    return std::isnan(half) ? 0.0f : std::clamp(half, 0.0f, MAX_FLYING_START_OFFSET);
}

// Sets up the rolling start: full score for every car, scoring paused and the player's car under
// the AI. startGameMode later undoes the pause and the AI takeover, so the two methods have to be
// kept in step.
void cBrevoldTrackLoopScriptRunOut::initGameMode(IScriptEnvironment* environment)
{
    takeCars(environment);
    resetCounters(environment);
    tLapFields f = fields(environment);
    auto* record = runOutRecord(environment);
    if (!record) return;
    record->playerFellOut = 0;
    // The cars roll in two lines behind the AI until the start signal; a
    // player the race file puts under the AI stays there after it.
    const float offset = flyingStartOffset(f);
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        // Points lost per second. With 2 percent and 5000 initial points this is 2 * 5000 * 0.01 =
        // 100.
        record->currScoreDecrease[s] = record->runOutScoreDecreasePercentage * record->initialScore * 0.01f;
        setScore(f, s, record->initialScore);
        if (car->scoringEnvironment) setEnvInt(car->scoringEnvironment, "paused", 1);
        showCar(environment, s, true);
        setCarGroup(car, s == 0 ? GROUP_PLAYER : GROUP_AI);
        if (auto* ai = cBrevoldTrackAiControlScriptNativeStruct::of(record->aiEnvironment[s])) {
            ai->isFlyingStartActive = 1;
            ai->elapsedTime = 0.0f;
            // Even start points go to one side and odd ones to the other, so the lines end up
            // twice the offset apart.
            ai->offset = car->startPointId % 2 == 0 ? -offset : offset;
        }
        if (s == 0) {
            // takeCars has already noted the player's own setting, so this takeover does not
            // disturb what startGameMode checks.
            car->aiDrive = 1;
            car->aiControl = 1;
            char text[16];
            std::snprintf(text, sizeof(text), "%d", int(record->initialScore));
            setHudText(record->hudScriptEnvironment, "totalScore", text);
        }
        car->haveControl = 1;
        if (auto* effect = cBrevoldTrackCarEffectControlScriptNativeStruct::of(car->effectScriptEnvironment))
            effect->flyingStartEnabled = 1;
    }
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptRunOut::initGameMode",
         "Run out: flying start, the lines %.1f apart", double(2.0f * offset));
}

// initGameMode puts the player under the AI for a new rolling start, so the car is not handed back
// here as in the other modes. That waits for startGameMode.
void cBrevoldTrackLoopScriptRunOut::restartGameMode(IScriptEnvironment* environment)
{
    tLapFields f = fields(environment);
    for (uint32_t s = 0; s < N; ++s)
        if (tCar* car = carOf(f, s)) car->finished = 0, car->aiDrive = 0;
    initGameMode(environment);
    if (f.raceStarted) *f.raceStarted = 0;
    setInfoText(environment, "", false);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptRunOut::restartGameMode",
         "Run out restarted: every car back to %d points", int(initialScore(environment)));
}

void cBrevoldTrackLoopScriptRunOut::startGameMode(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptLapMode::startGameMode(environment);
    tLapFields f = fields(environment);
    auto* record = runOutRecord(environment);
    // Control goes to the player unless the car was under the AI from the beginning.
    if (tCar* player = carOf(f, 0); player && !playerAiDriven) player->aiDrive = 0, player->aiControl = 0;
    for (uint32_t s = 0; s < N; ++s) {
        if (auto* ai = record ? cBrevoldTrackAiControlScriptNativeStruct::of(record->aiEnvironment[s]) : nullptr)
            ai->isFlyingStartActive = 0;
        if (const tCar* car = carOf(f, s); car && car->scoringEnvironment)
            setEnvInt(car->scoringEnvironment, "paused", 0);
    }
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptRunOut::startGameMode", "Run out: the flying start is over");
}

// Drains every running car's score over time and knocks out those that reach 0.
void cBrevoldTrackLoopScriptRunOut::stepModeRules(IScriptEnvironment* environment, float dt)
{
    tLapFields f = fields(environment);
    auto* record = runOutRecord(environment);
    if (!record) return;
    // The AI's flying start steers by the time it has rolled.
    for (IScriptEnvironment* aiEnvironment : record->aiEnvironment)
        if (auto* ai = cBrevoldTrackAiControlScriptNativeStruct::of(aiEnvironment)) ai->elapsedTime += dt;
    // The pointer is not tested here because stepGameMode returns early when it is missing. A call
    // from elsewhere would have to make sure of that first.
    if (!*f.raceStarted) return;
    if (scoreOf(f, 0) < 2000.0f) {
        char text[INFO_TEXT_LENGTH];
        formatLocalisedText(text, sizeof(text), "You are running out of points!", "");
        setInfoText(environment, text, true);
    }
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car || car->finished) continue;
        float modifier = 1.0f;
        if (car->scoringEnvironment)
            if (const float* m = field<float>(car->scoringEnvironment, "runOutScroreDecreaseModifier")) modifier = *m;
        // At 100 points per second, a modifier of 0.5 and a frame of 0.02 s, the car loses 1
        // point. The score stops at 0, and eliminateEmpty takes the car out in the same step.
        setScore(f, s, std::fmax(scoreOf(f, s) - record->currScoreDecrease[s] * modifier * dt, 0.0f));
    }
    eliminateEmpty(environment);
}

void cBrevoldTrackLoopScriptRunOut::onLapCompleted(IScriptEnvironment* environment, uint32_t slot, int32_t lapsBefore)
{
    cBrevoldTrackLoopScriptPointsMode::onLapCompleted(environment, slot, lapsBefore);
    // The rate is computed anew from the record, with the same formula as in initGameMode.
    if (auto* record = runOutRecord(environment); record && slot < N)
        record->currScoreDecrease[slot] = record->runOutScoreDecreasePercentage * record->initialScore * 0.01f;
}

cBrevoldTrackLoopScriptSuddenDeath::cBrevoldTrackLoopScriptSuddenDeath()
    : cBrevoldTrackLoopScriptPointsMode(cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription::STRUCT_NAME,
                                        sizeof(tBrevoldTrackLoopScriptSuddenDeathRecord))
{
}

float cBrevoldTrackLoopScriptSuddenDeath::initialScore(IScriptEnvironment* environment)
{
    auto* record = suddenDeathRecord(environment);
    return record ? record->initialScore : 0.0f;
}

// Sets the scoring switches for this mode, speed off, drift and items on, and gives each car the
// initial score. The switches are skipped for cars without a scoring environment.
void cBrevoldTrackLoopScriptSuddenDeath::initGameMode(IScriptEnvironment* environment)
{
    takeCars(environment);
    resetCounters(environment);
    tLapFields f = fields(environment);
    for (uint32_t s = 0; s < N; ++s) {
        tCar* car = carOf(f, s);
        if (!car) continue;
        if (IScriptEnvironment* scoring = car->scoringEnvironment) {
            setEnvInt(scoring, "isSpeedScoreEnabled", 0);
            setEnvInt(scoring, "isDriftScoreEnabled", 1);
            setEnvInt(scoring, "isItemScoreEnabled", 1);
            setEnvInt(scoring, "isDynamicItemsDecreaseScore", 1);
        }
        setScore(f, s, initialScore(environment));
        showCar(environment, s, true);
        setCarGroup(car, s == 0 ? GROUP_PLAYER : GROUP_AI);
    }
}

// The flags are cleared before initGameMode and the start and fall-out marks after it. The
// player's car is handed back at once, as there is no rolling start in this mode.
void cBrevoldTrackLoopScriptSuddenDeath::restartGameMode(IScriptEnvironment* environment)
{
    tLapFields f = fields(environment);
    for (uint32_t s = 0; s < N; ++s)
        if (tCar* car = carOf(f, s)) car->finished = 0, car->aiDrive = 0, car->haveControl = 1;
    initGameMode(environment);
    if (f.raceStarted) *f.raceStarted = 0;
    if (f.playerFellOut) *f.playerFellOut = 0;
    returnPlayerCar(f);
    setInfoText(environment, "", false);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackLoopScriptSuddenDeath::restartGameMode",
         "Sudden death restarted: every car back to %d points", int(initialScore(environment)));
}

// No points drain away with time here, so the frame time is not used. A car goes out once its
// score is down to 0.
void cBrevoldTrackLoopScriptSuddenDeath::stepModeRules(IScriptEnvironment* environment, float)
{
    eliminateEmpty(environment);
}

// Like the three functions below, returns a new object that the caller owns.
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptRace()
{
    return new cBrevoldTrackLoopScriptRace();
}
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptKnockout()
{
    return new cBrevoldTrackLoopScriptKnockout();
}
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptRunOut()
{
    return new cBrevoldTrackLoopScriptRunOut();
}
cBrevoldTrackLoopScript* makeBrevoldTrackLoopScriptSuddenDeath()
{
    return new cBrevoldTrackLoopScriptSuddenDeath();
}
