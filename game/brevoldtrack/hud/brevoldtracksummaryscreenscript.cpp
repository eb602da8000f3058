/*
 * Runs the summary shown after a race or tutorial, with all state in one native struct that the
 * script environment holds. createEnvironment makes the zeroed record, init binds keys and sound
 * to it, step advances it once per call and exit gives back what init took. For a race, step
 * reacts to changes in visible and nPlayerEntry, then moves calculateFinalTimeState from 0 through
 * 1 to 2 while writing texts and colours into the HUD's record. Mouse clicks are turned into the
 * Enter flag, so one block at the end handles every choice. The outcome leaves through other
 * records: the race state, the leaderboard or the yes/no window.
 */
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/hud/brevoldtrackscreeninputcomponents.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"

namespace {

using tSummary = cBrevoldTrackSummaryScreenScriptNativeStruct;
using tHud = cBrevoldTrackHudScriptNativeStruct;
// The screen has five rows while the record holds up to MAX_ENTRIES (8) cars. Entries 5 to 7 are
// still sorted and counted, but have no row unless sorting moves them up.
constexpr int32_t NUM_LINES = 5;

// Falls back to the reference string itself when the kit or the text is missing, so the result is
// non-null for any non-null reference and can be passed straight to put.
const char* loc(const char* reference)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    return text ? text : reference;
}

// N is deduced from the array, so the copy is cut to the field's real size and stays terminated.
// Null text empties the field. It cannot take a char pointer, which is why the row fields in
// showLine spell out their sizes.
template <size_t N>
void put(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

char* posField(tHud* hud, int32_t line)
{
    char* fields[NUM_LINES] = {hud->sumscrPos1, hud->sumscrPos2, hud->sumscrPos3, hud->sumscrPos4, hud->sumscrPos5};
    return fields[line];
}

// Empties the rows and the winner texts but leaves the captions, because stepRace also calls it
// when a car arrives while the table is open. It wipes sumscrWinner too, so that text has to be
// written again afterwards.
void clearTexts(tHud* hud)
{
    for (int32_t i = 0; i < NUM_LINES; ++i) posField(hud, i)[0] = '\0';
    char* lines[] = {hud->summaryName_0,     hud->summaryName_1,  hud->summaryName_2,  hud->summaryName_3,
                     hud->summaryName_4,     hud->summaryTime_0,  hud->summaryTime_1,  hud->summaryTime_2,
                     hud->summaryTime_3,     hud->summaryTime_4,  hud->summaryScore_0, hud->summaryScore_1,
                     hud->summaryScore_2,    hud->summaryScore_3, hud->summaryScore_4, hud->summaryBonus_0,
                     hud->summaryBonus_1,    hud->summaryBonus_2, hud->summaryBonus_3, hud->summaryBonus_4,
                     hud->summaryWinnerName, hud->sumscrWinner,   hud->sumscrNoWinner};
    for (char* line : lines) line[0] = '\0';
}

void clearAll(tHud* hud)
{
    clearTexts(hud);
    char* captions[] = {hud->sumscrTitle, hud->sumscrPosText,  hud->sumscrName,   hud->sumscrPoint,
                        hud->sumscrTime,  hud->sumscrContinue, hud->sumscrRestart};
    for (char* caption : captions) caption[0] = '\0';
}

// Colours the four labels of one row. Row 2, for example, builds "posnum.002", "position_time.002"
// and so on; a label that is not found is skipped.
void setLineColor(tHud* hud, int32_t line, const float* color)
{
    static const char* const prefixes[] = {"posnum.%03u", "position_time.%03u", "points_points.%03u",
                                           "position_name.%03u"};
    for (const char* prefix : prefixes) {
        char name[32];
        std::snprintf(name, sizeof(name), prefix, unsigned(line));
        const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
        if (index < 0) continue;
        cBrevoldTrackHudLoader::tLabel& label = hud->labels[index];
        // Rows are shown again on each counting step, so an unchanged colour must not mark the
        // label dirty.
        if (std::memcmp(label.color, color, sizeof(label.color)) == 0) continue;
        std::memcpy(label.color, color, sizeof(label.color));
        label.dirty = 1;
    }
}

// Called on each visible step without a leaderboard, hence the same compare before the dirty mark
// as in setLineColor.
void setButtonColor(tHud* hud, const char* name, const float* color)
{
    const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
    if (index < 0) return;
    cBrevoldTrackHudLoader::tLabel& label = hud->labels[index];
    if (std::memcmp(label.color, color, sizeof(label.color)) == 0) return;
    std::memcpy(label.color, color, sizeof(label.color));
    label.dirty = 1;
}

// Does nothing when the level is null or has no object of that name.
void showObject(ILevel* level, const char* name, bool shown)
{
    IObject* object = level ? level->getInstanceByName(name) : nullptr;
    if (!object) return;
    if (shown)
        level->showObject(object, 0);
    else
        level->hideObject(object, 0);
}

void stopSound(tSummary* summary)
{
    if (summary->scoreSound) summary->scoreSound->stop();
}

void logWinner()
{
    if (globalLog)
        globalLog->trigger(MODULE_GAME, "cBrevoldTrackSummaryScreenScript::step", __FILE__, __LINE__,
                           "Summary Screen Winner shown");
}

cBrevoldTrackLoopScriptStruct* raceOf(tSummary* summary)
{
    return cBrevoldTrackLoopScript::getRaceState(summary->loopScriptEnvironment);
}

void setLeaderboardVisible(tSummary* summary)
{
    if (auto* board = static_cast<cBrevoldTrackLeaderboardScriptNativeStruct*>(summary->leaderboardData))
        board->visible = 1;
}

} // namespace

// Describes the record member by member, in the order in which the struct declares them. The type
// names are plain strings that the compiler does not compare with the struct, so a field that is
// added, moved, resized or retyped there must be changed here by hand as well.
cBrevoldTrackSummaryScreenScriptNativeStructDescription::cBrevoldTrackSummaryScreenScriptNativeStructDescription()
{
#define SUMMARY_MEMBER(field, type) NATIVE_STRUCT_MEMBER(cBrevoldTrackSummaryScreenScriptNativeStruct, field, type)
    SUMMARY_MEMBER(lastNPlayerEntry, "int32");
    SUMMARY_MEMBER(nPlayerEntry, "int32");
    SUMMARY_MEMBER(times, "float[8]");
    SUMMARY_MEMBER(scores, "float[8]");
    SUMMARY_MEMBER(playerNames, "const char*[8]");
    SUMMARY_MEMBER(playerIDs, "int32[8]");
    SUMMARY_MEMBER(scoreScales, "float[8]");
    SUMMARY_MEMBER(carControlScripts, "cBrevoldTrackCarControlScriptNativeStruct::tStruct *[8]");
    SUMMARY_MEMBER(calculateFinalTimeState, "int32");
    SUMMARY_MEMBER(showNextLineIdx, "int32");
    SUMMARY_MEMBER(showNextLineTime, "float");
    SUMMARY_MEMBER(loopScriptEnvironment, "IScriptEnvironment*");
    SUMMARY_MEMBER(hudScriptEnvironment, "IScriptEnvironment*");
    SUMMARY_MEMBER(inputComponentIndex, "int32");
    SUMMARY_MEMBER(inputComponent, "cBrevoldTrackSummaryScreenScriptInputComponent *");
    SUMMARY_MEMBER(renderTarget, "IRenderTarget *");
    SUMMARY_MEMBER(upKeyPressed, "int32");
    SUMMARY_MEMBER(downKeyPressed, "int32");
    SUMMARY_MEMBER(returnKeyPressed, "int32");
    SUMMARY_MEMBER(changeCameraKeyPressed, "int32");
    SUMMARY_MEMBER(escapeKeyPressed, "int32");
    SUMMARY_MEMBER(visible, "int32");
    SUMMARY_MEMBER(lastVisible, "int32");
    SUMMARY_MEMBER(continueSelected, "int32");
    SUMMARY_MEMBER(summaryScoreDecreasePerMin, "float");
    SUMMARY_MEMBER(summaryOneSecTimePriceInScores, "float");
    SUMMARY_MEMBER(tutorialSummaryScreen, "int32");
    SUMMARY_MEMBER(tutorialID, "int32");
    SUMMARY_MEMBER(active, "int32");
    SUMMARY_MEMBER(nPlayer, "int32");
    SUMMARY_MEMBER(scoreSound, "ISoundInstance *");
    SUMMARY_MEMBER(level, "ILevel *");
    SUMMARY_MEMBER(restartDisabled, "int32");
    SUMMARY_MEMBER(mousePosX, "float");
    SUMMARY_MEMBER(mousePosY, "float");
    SUMMARY_MEMBER(mouseButton0, "float");
    SUMMARY_MEMBER(prevMousePosX, "float");
    SUMMARY_MEMBER(prevMousePosY, "float");
    SUMMARY_MEMBER(prevMouseButton0, "float");
    SUMMARY_MEMBER(continueButtonNormals, "float[12]");
    SUMMARY_MEMBER(restartButtonNormals, "float[12]");
    SUMMARY_MEMBER(continueButtonNormalDotPoints, "float[4]");
    SUMMARY_MEMBER(restartButtonNormalDotPoints, "float[4]");
    SUMMARY_MEMBER(timeBonusAdded, "int32");
    SUMMARY_MEMBER(leaderboardData, "cBrevoldTrackLeaderboardScriptNativeStruct::tStruct *");
#undef SUMMARY_MEMBER
    // Receives the full struct size, so that the description can also account for bytes after the
    // last member.
    addTailPadding(sizeof(cBrevoldTrackSummaryScreenScriptNativeStruct));
}

tSummary* cBrevoldTrackSummaryScreenScript::getRecord(IScriptEnvironment* environment)
{
    return optionalField<tSummary>(environment, RECORD_NAME);
}

IScriptEnvironment* cBrevoldTrackSummaryScreenScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSummaryScreenScript::createEnvironment", environment != NULL))
        return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    // Zero is a meaningful start for the state machine: hidden, no entries, lines appearing, no
    // bonus handled, and null pointers that exit can test. The memset must come after
    // addParameter, which is what gives the environment this record.
    if (tSummary* summary = getRecord(environment)) std::memset(static_cast<void*>(summary), 0, sizeof(*summary));
    return environment;
}

// Unfinished cars carry the largest float as their time and so end up last, which lets showWinner
// take entry 0 as the winner. Times 62, 60, unfinished, 61 become 60, 61, 62, unfinished. The
// comparison is strict, so equal times keep their order.
void cBrevoldTrackSummaryScreenScript::sortEntries(tSummary* s)
{
    // The count is clamped because it serves as an index bound for the fixed arrays; a negative
    // count sorts nothing.
    const int32_t n = std::clamp(s->nPlayerEntry, 0, int32_t(tSummary::MAX_ENTRIES));
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && s->times[j] < s->times[j - 1]; --j) {
            // Every per-entry array has to move together, or a name would end up beside another
            // car's time. A new per-entry array needs its own swap here.
            std::swap(s->times[j], s->times[j - 1]);
            std::swap(s->scores[j], s->scores[j - 1]);
            std::swap(s->playerNames[j], s->playerNames[j - 1]);
            std::swap(s->playerIDs[j], s->playerIDs[j - 1]);
            std::swap(s->scoreScales[j], s->scoreScales[j - 1]);
            std::swap(s->carControlScripts[j], s->carControlScripts[j - 1]);
        }
}

void cBrevoldTrackSummaryScreenScript::formatTime(float seconds, char* out, uint32_t size)
{
    // The negated test also sends a NaN to the dashes, since any comparison with NaN is false.
    if (!(seconds < NOT_FINISHED)) {
        std::snprintf(out, size, "--:--:--");
        return;
    }
    if (!(seconds > 0.0f)) seconds = 0.0f;
    // The cap keeps the minutes to two digits, so the text is eight characters plus the
    // terminator. The fraction is cut, not rounded: 83.456 s gives whole 83 and hundredths 45,
    // shown as "01:23:45".
    const int32_t whole = int32_t(std::min(seconds, 5999.99f));
    const int32_t hundredths = int32_t((std::min(seconds, 5999.99f) - float(whole)) * 100.0f);
    std::snprintf(out, size, "%02d:%02d:%02d", whole / 60, whole % 60, hundredths);
}

// One slice of the countdown. With a score of 50, an amount of 20 and a price of 10, three calls
// take 20, 20 and 10 points and 2, 2 and 1 seconds; the fourth call finds nothing left and returns
// false, which stepRace uses as the end of counting.
bool cBrevoldTrackSummaryScreenScript::countScores(tSummary* s, float amount)
{
    const float price = s->summaryOneSecTimePriceInScores;
    bool changed = false;
    const int32_t n = std::clamp(s->nPlayerEntry, 0, int32_t(tSummary::MAX_ENTRIES));
    for (int32_t i = 0; i < n; ++i) {
        if (!(s->scores[i] > 0.0f)) continue;
        // Taking no more than what is left makes the score land on exactly 0, and the time loses
        // only what those points are worth.
        const float taken = s->scores[i] > amount ? amount : s->scores[i];
        // Points worth no time (a price of 0) are counted away without moving the time.
        if (price > 0.0f && s->times[i] < NOT_FINISHED) s->times[i] -= taken / price;
        s->scores[i] -= taken;
        changed = true;
    }
    return changed;
}

// Writes one row from the entry at the same index, so the entries must be sorted first. Index 5,
// one past the last row, stands for the winner text, which lets a loop up to and including
// NUM_LINES redraw the whole result. Rows without an entry get dashes.
void cBrevoldTrackSummaryScreenScript::showLine(tSummary* s, tHud* hud, int32_t line)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSummaryScreenScript::showLine", line < 5 + 1)) return;
    if (line == NUM_LINES) {
        showWinner(s, hud);
        return;
    }
    const bool filled = line < s->nPlayerEntry;
    char* pos = posField(hud, line);
    pos[0] = filled ? char('1' + line) : '-';
    pos[1] = '\0';
    // ID 0 marks the player, but a zeroed slot has ID 0 too, so the row must also be filled before
    // it gets the highlight.
    const bool player = filled && s->playerIDs[line] == 0 && line < s->nPlayer;
    setLineColor(hud, line, player ? hud->yellowColor : hud->defaultColor);
    char* names[] = {hud->summaryName_0, hud->summaryName_1, hud->summaryName_2, hud->summaryName_3,
                     hud->summaryName_4};
    char* times[] = {hud->summaryTime_0, hud->summaryTime_1, hud->summaryTime_2, hud->summaryTime_3,
                     hud->summaryTime_4};
    char* scores[] = {hud->summaryScore_0, hud->summaryScore_1, hud->summaryScore_2, hud->summaryScore_3,
                      hud->summaryScore_4};
    // The fields are reached through plain pointers here, so 32 and 12 are written by hand and
    // must not exceed the HUD fields' sizes.
    std::snprintf(names[line], 32, "%.31s", filled && s->playerNames[line] ? s->playerNames[line] : "-");
    const bool finished = filled && s->times[line] < NOT_FINISHED;
    if (finished)
        formatTime(s->times[line], times[line], 12);
    else
        std::snprintf(times[line], 12, "--:--:--");
    // Clamping first keeps the conversion within int32_t; a float outside that range would be
    // undefined behaviour.
    if (finished)
        std::snprintf(scores[line], 12, "%d", int32_t(std::clamp(s->scores[line], -1e9f, 1e9f)));
    else
        std::snprintf(scores[line], 12, "-");
    // Hands a pending score pop over to the HUD once: it is taken only when the HUD's slot is
    // free, and then cleared in the record. stepRace looks at both places to tell whether a pop is
    // waiting or running.
    if (filled && hud->summaryScoreScale[line] == 0.0f) {
        hud->summaryScoreScale[line] = s->scoreScales[line];
        s->scoreScales[line] = 0.0f;
    }
}

// Reads playerNames[0] as the winner, so it relies on sortEntries having run on the final times.
// If no entry has finished, the "winner is" text is removed and the draw text shown instead.
void cBrevoldTrackSummaryScreenScript::showWinner(tSummary* s, tHud* hud)
{
    bool anyFinished = false;
    for (int32_t i = 0; i < std::min(s->nPlayerEntry, int32_t(tSummary::MAX_ENTRIES)); ++i)
        anyFinished = anyFinished || s->times[i] < NOT_FINISHED;
    if (!anyFinished) {
        hud->sumscrWinner[0] = '\0';
        put(hud->sumscrNoWinner, loc("Draw Game"));
    } else {
        put(hud->summaryWinnerName, s->playerNames[0]);
    }
}

void cBrevoldTrackSummaryScreenScript::init(IScriptEnvironment* environment)
{
    tSummary* s = getRecord(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackSummaryScreenScript::init", s != NULL)) return;
    // The record owns this component from here on; exit unregisters and deletes it.
    auto* component = new cBrevoldTrackSummaryScreenScriptInputComponent();
    // Up, Down, Enter and Escape with the pad's four that stand for them, the
    // mouse, and the change-camera key of the profile's set.
    const struct {
        // The targets are untyped because the key flags are int32_t and the mouse values float.
        // Two codes may share one target: 200 and 457 both write upKeyPressed, so later code need
        // not know which device was used.
        uint16_t code;
        void* target;
    } bindings[] = {{200, &s->upKeyPressed},     {208, &s->downKeyPressed},   {28, &s->returnKeyPressed},
                    {1, &s->escapeKeyPressed},   {457, &s->upKeyPressed},     {455, &s->downKeyPressed},
                    {463, &s->returnKeyPressed}, {464, &s->escapeKeyPressed}, {240, &s->mousePosX},
                    {241, &s->mousePosY},        {243, &s->mouseButton0}};
    for (const auto& b : bindings) component->setKeyCallback(b.code, b.target);
    if (globalBrevoldTrackProfile)
        if (const uint16_t changeCamera = globalBrevoldTrackProfile->getControlKey(7))
            component->setKeyCallback(changeCamera, &s->changeCameraKeyPressed);
    // Only a network race's summary has its restart taken away; it also
    // keeps the pad's button 5 in its keymap, with nothing bound to it.
    if (s->restartDisabled) component->addKeymapEntry(405, 28);
    s->inputComponent = component;
    if (auto* input = kernelService<IInput>(ClassID::INPUT))
        s->inputComponentIndex = input->registerInputComponent(component, 0);
    if (auto* sound = kernelService<ISound>(ClassID::SOUND))
        s->scoreSound = sound->createSoundInstance("pontszamlalas");
    // The summary's panel and frames are drawn only while it shows: its step
    // adds and removes them as it opens and closes.
    setGroupDrawn(s->level, s->renderTarget, "summary_screen", s->visible != 0);
    setGroupDrawn(s->level, s->renderTarget, "tutorial_finished", true);
}

void cBrevoldTrackSummaryScreenScript::step(IScriptEnvironment* environment)
{
    tSummary* s = getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    if (!s || !hud) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    // Without a timer the delta is 0, so the line and tutorial delays stand still.
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    if (s->tutorialSummaryScreen == 1)
        stepTutorial(s, hud, dt);
    else
        stepRace(environment, s, hud, dt);
}

// Skips the rest of the countdown on a key press: it converts the remaining points in one go,
// sorts once and shows the result. With no bonus, 200 points at a price of 100 take 2 s off the
// time.
void cBrevoldTrackSummaryScreenScript::finishCounting(tSummary* s, tHud* hud)
{
    const float price = s->summaryOneSecTimePriceInScores;
    for (int32_t i = 0; i < std::min(s->nPlayerEntry, int32_t(tSummary::MAX_ENTRIES)); ++i) {
        float carScore = 0.0f, bonus = 0.0f;
        entryBonus(s, i, &carScore, &bonus);
        if (price > 0.0f && s->times[i] < NOT_FINISHED) s->times[i] -= (1.0f + bonus) * s->scores[i] / price;
        s->scores[i] = 0.0f;
    }
    sortEntries(s);
    // This loop stops before the winner index, so showWinner is called on its own below.
    for (int32_t line = 0; line < NUM_LINES; ++line) showLine(s, hud, line);
    stopSound(s);
    showWinner(s, hud);
    logWinner();
    s->calculateFinalTimeState = 2;
}

void cBrevoldTrackSummaryScreenScript::stepRace(IScriptEnvironment*, tSummary* s, tHud* hud, float dt)
{
    static const char* method = "cBrevoldTrackSummaryScreenScript::step";
    const bool withLeaderboard = s->leaderboardData != nullptr;
    // Runs once per opening or closing, detected by comparing with the value last handled. Other
    // code therefore only has to set visible, and the setup or cleanup follows on the next step.
    if (s->visible != s->lastVisible) {
        KASSERT(MODULE_GAME, method, s->renderTarget != NULL);
        const bool shown = s->visible != 0;
        setGroupDrawn(s->level, s->renderTarget, "summary_screen", shown);
        // Must come before the captions are written, because it also empties sumscrWinner, which
        // is filled just below.
        clearTexts(hud);
        if (shown) {
            put(hud->sumscrTitle, loc(withLeaderboard ? "RACE RESULT" : "SUMMARY"));
            put(hud->sumscrWinner, loc("AND THE WINNER IS..."));
            put(hud->sumscrPosText, loc("Pos"));
            put(hud->sumscrName, loc("Name"));
            put(hud->sumscrPoint, loc("Score"));
            put(hud->sumscrTime, loc("Time"));
            if (withLeaderboard) {
                hud->sumscrContinue[0] = '\0';
                showObject(s->level, "back_summary.001", false);
            } else {
                put(hud->sumscrContinue, loc("CONTINUE"));
            }
            if (!s->restartDisabled) put(hud->sumscrRestart, loc("RESTART"));
            if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
                input->setActiveInputComponent(0, uint8_t(s->inputComponentIndex));
                input->releaseMouse();
            }
            s->upKeyPressed = s->downKeyPressed = s->returnKeyPressed = s->escapeKeyPressed = 0;
            s->mousePosX = s->mousePosY = s->mouseButton0 = 0.0f;
            // The value -1 differs from the zeros set above, so the mouse block runs on the first
            // visible step and works out the hit areas. It is also not 0, so that step cannot
            // count as a click.
            s->prevMousePosX = s->prevMousePosY = s->prevMouseButton0 = -1.0f;
            // When the screen opens again after the result was final, for example from the restart
            // question, nothing else would redraw the rows just cleared. The loop includes
            // NUM_LINES to bring back the winner as well.
            if (s->calculateFinalTimeState == 2)
                for (int32_t line = 0; line <= NUM_LINES; ++line) showLine(s, hud, line);
        } else {
            clearAll(hud);
            stopSound(s);
        }
        showObject(s->level, "back_summary.003", shown && !s->restartDisabled);
        if (cBrevoldTrackLoopScriptStruct* race = raceOf(s))
            if (race->pauseWindowScriptComponent)
                if (auto* window =
                        cBrevoldTrackGameWindowScript::getRecord(race->pauseWindowScriptComponent->getEnvironment()))
                    window->visible = 0;
        s->lastVisible = s->visible;
    }
    // A car has arrived or the entries were reset, so the order may differ and the rows start
    // again from the first. This comes before the visible test, so the entries are also sorted
    // while the screen is hidden.
    if (s->nPlayerEntry != s->lastNPlayerEntry) {
        clearTexts(hud);
        sortEntries(s);
        s->showNextLineIdx = 0;
        s->showNextLineTime = LINE_SECONDS;
        s->calculateFinalTimeState = 0;
        s->continueSelected = 1;
        s->lastNPlayerEntry = s->nPlayerEntry;
    }
    if (!s->visible) return;

    const bool everyCar = s->nPlayerEntry == s->nPlayer;
    if (s->calculateFinalTimeState == 0) {
        // clearTexts above may have wiped this text when the last car arrived, so it is written
        // again once all cars have an entry.
        if (everyCar) put(hud->sumscrWinner, loc("AND THE WINNER IS..."));
        if (s->showNextLineTime > 0.0f) s->showNextLineTime -= dt;
        // At most one row appears per step, and the delay is set anew rather than carrying the
        // remainder, so a long frame does not release several rows at once. Five rows at 0.5 s
        // take about 2.5 s.
        if (s->showNextLineTime <= 0.0f) {
            // The cap keeps the index off 5, which showLine would treat as the winner.
            showLine(s, hud, std::min(s->showNextLineIdx, NUM_LINES - 1));
            if (s->showNextLineIdx >= NUM_LINES - 1)
                s->calculateFinalTimeState = 1;
            else {
                ++s->showNextLineIdx;
                s->showNextLineTime = LINE_SECONDS;
            }
        }
    } else if (s->calculateFinalTimeState == 1 && s->active) {
        if (auto* input = kernelService<IInput>(ClassID::INPUT))
            input->setActiveInputComponent(0, uint8_t(s->inputComponentIndex));
        if (s->scoreSound && s->scoreSound->getState() != 0) s->scoreSound->play();
        bool popRunning = false, bonusReady = false;
        for (int32_t line = 0; line < NUM_LINES; ++line) {
            const float v = hud->summaryScoreScale[line];
            // Once the bonus pop has shrunk below 1.8, it no longer holds up the step that adds
            // the bonus points. Any other nonzero scale, in the HUD or still waiting in the
            // record, pauses counting. Later rows override earlier ones, so the last row with a
            // scale decides.
            if (v != 0.0f && v < 1.8f && s->timeBonusAdded == 1) {
                bonusReady = true;
                popRunning = false;
            } else if (v != 0.0f || s->scoreScales[line] != 0.0f) {
                popRunning = true;
                bonusReady = false;
            }
        }
        (void)bonusReady;
        if (popRunning) {
            sortEntries(s);
            for (int32_t line = 0; line < NUM_LINES; ++line) showLine(s, hud, line);
        } else if (countScores(s, s->summaryScoreDecreasePerMin * dt)) {
            // Times have just changed by different amounts, so cars can overtake each other while
            // counting and the rows must be sorted before they are shown.
            sortEntries(s);
            for (int32_t line = 0; line < NUM_LINES; ++line) showLine(s, hud, line);
        } else {
            stopSound(s);
            // Reached only when no points are left. timeBonusAdded then goes from 0 (announce the
            // bonus) to 1 (add its points) to 2 (done). The added points make countScores find
            // work again, so the table is counted down a second time before the result becomes
            // final. A car score of 200 with a bonus of 0.25 shows "+25%" and adds 50 points.
            if (s->timeBonusAdded == 0) {
                bool anyBonus = false;
                for (int32_t i = 0; i < std::min(s->nPlayerEntry, int32_t(tSummary::MAX_ENTRIES)); ++i) {
                    float carScore = 0.0f, bonus = 0.0f;
                    if (!entryBonus(s, i, &carScore, &bonus) || carScore * bonus == 0.0f) continue;
                    // Starts the pop at 2.0, above the 1.8 limit tested earlier, so the points are
                    // held back until the HUD's value has dropped.
                    s->scoreScales[i] = 2.0f;
                    if (i < NUM_LINES) {
                        char* bonuses[] = {hud->summaryBonus_0, hud->summaryBonus_1, hud->summaryBonus_2,
                                           hud->summaryBonus_3, hud->summaryBonus_4};
                        std::snprintf(bonuses[i], 64, brevoldtrackformat::checked("+%d%%", "d"),
                                      int32_t(clampFloat(bonus * 100.0f, -1e6f, 1e6f)));
                    }
                    anyBonus = true;
                }
                // Without any bonus, phase 1 is skipped; this is the path taken with the base
                // entryBonus, which returns false.
                s->timeBonusAdded = anyBonus ? 1 : 2;
            } else if (s->timeBonusAdded == 1) {
                for (int32_t i = 0; i < std::min(s->nPlayerEntry, int32_t(tSummary::MAX_ENTRIES)); ++i) {
                    float carScore = 0.0f, bonus = 0.0f;
                    if (entryBonus(s, i, &carScore, &bonus)) s->scores[i] += carScore * bonus;
                }
                s->timeBonusAdded = 2;
            } else {
                s->calculateFinalTimeState = 2;
                showWinner(s, hud);
                stopSound(s);
                logWinner();
            }
        }
    }

    float u = 0.0f, v = 0.0f;
    // Hit areas are worked out again only when the mouse has moved or its button has changed. A
    // resting pointer therefore does not undo a choice made with the keys.
    if (s->mousePosX != s->prevMousePosX || s->mousePosY != s->prevMousePosY ||
        s->mouseButton0 != s->prevMouseButton0) {
        float normals[4][3], constants[4];
        ICamera* camera = hud->hudCamera;
        // If the area cannot be computed, the one stored earlier stays in use. The 4 by 3 normals
        // fill the record's 12 floats exactly.
        if (computeLabelHitArea(s->hudScriptEnvironment, cBrevoldTrackHudScript::findLabel(hud, "sumscr_pressakey"),
                                camera, normals, constants)) {
            std::memcpy(s->continueButtonNormals, normals, sizeof(normals));
            std::memcpy(s->continueButtonNormalDotPoints, constants, sizeof(constants));
        }
        if (computeLabelHitArea(s->hudScriptEnvironment, cBrevoldTrackHudScript::findLabel(hud, "sumscr_restart"),
                                camera, normals, constants)) {
            std::memcpy(s->restartButtonNormals, normals, sizeof(normals));
            std::memcpy(s->restartButtonNormalDotPoints, constants, sizeof(constants));
        }
        mousePointOnTarget(s->renderTarget, s->mousePosX, s->mousePosY, &u, &v);
        const bool inContinue = isInsideHitArea(s->continueButtonNormals, s->continueButtonNormalDotPoints, u, v);
        const bool inRestart =
            !inContinue && isInsideHitArea(s->restartButtonNormals, s->restartButtonNormalDotPoints, u, v);
        if (inContinue || inRestart) {
            s->continueSelected = inContinue ? 1 : 0;
            // While the pointer acts on a button, it overrides key presses from the same step. A
            // click is the change from 0 to 1, so a held button fires once; it is passed on as
            // Enter.
            s->upKeyPressed = s->downKeyPressed = s->returnKeyPressed = 0;
            if (s->mouseButton0 == 1.0f && s->prevMouseButton0 == 0.0f) s->returnKeyPressed = 1;
        }
        if (s->restartDisabled) s->continueSelected = 1;
        s->prevMousePosX = s->mousePosX;
        s->prevMousePosY = s->mousePosY;
        s->prevMouseButton0 = s->mouseButton0;
    }

    // Keys act only when each car has an entry. The flags are cleared at the end of this block in
    // every state, so a press while rows are still appearing is dropped and does not skip the
    // counting later.
    if (everyCar) {
        const bool any = s->upKeyPressed || s->downKeyPressed || s->returnKeyPressed;
        // The press that ends the counting is used up here; leaving the screen takes another one.
        if (s->calculateFinalTimeState == 1 && any) {
            playUiSound("menube");
            finishCounting(s, hud);
        } else if (s->calculateFinalTimeState == 2) {
            if ((s->upKeyPressed || s->downKeyPressed) && !s->restartDisabled) {
                playUiSound("menube");
                // There are only two choices, so up and down both toggle.
                s->continueSelected = s->continueSelected ? 0 : 1;
            }
            if (s->returnKeyPressed) {
                playUiSound("menube");
                cBrevoldTrackLoopScriptStruct* race = raceOf(s);
                if (s->continueSelected) {
                    if (withLeaderboard)
                        setLeaderboardVisible(s);
                    else if (race)
                        race->showAfterSummaryScreen = 2;
                } else if (race && race->yesNoWindowScriptComponent) {
                    IScriptEnvironment* yesNo = race->yesNoWindowScriptComponent->getEnvironment();
                    if (auto* window = cBrevoldTrackGameWindowScript::getRecord(yesNo)) {
                        // Both callback slots are written, so the window must have at least two
                        // buttons. Button 1, which returns to the summary, is preselected and also
                        // set for Escape, so a restart has to be chosen on purpose.
                        if (window->buttonCallbacks && window->nButton >= 2) {
                            window->buttonCallbacks[0] = onRestartRace;
                            window->buttonCallbacks[1] = onReturnToSummary;
                        }
                        window->activeButtonId = 1;
                        window->escActiveButtonId = 1;
                        window->restartRaceQuestion = 1;
                        window->visible = 1;
                    }
                }
                // Hides the screen after either choice; the next step sees the change and clears
                // the texts. calculateFinalTimeState stays 2, so a return from the question shows
                // the finished table.
                s->visible = 0;
                if (globalLog) globalLog->trigger(MODULE_GAME, method, __FILE__, __LINE__, "Summary screen left");
            }
        }
        s->upKeyPressed = s->downKeyPressed = s->returnKeyPressed = s->escapeKeyPressed = 0;
        s->changeCameraKeyPressed = 0;
    }
    if (!withLeaderboard && !(s->restartDisabled && !s->continueSelected)) {
        setButtonColor(hud, "sumscr_pressakey", s->continueSelected ? hud->orangeColor : hud->defaultColor);
        setButtonColor(hud, "sumscr_restart", s->continueSelected ? hud->defaultColor : hud->orangeColor);
        if (s->continueSelected && globalLog)
            globalLog->trigger(MODULE_GAME, method, __FILE__, __LINE__, "Summary screen continue selected");
    }
}

void cBrevoldTrackSummaryScreenScript::stepTutorial(tSummary* s, tHud* hud, float dt)
{
    // Same change detection as in stepRace, with its own group and texts.
    if (s->visible != s->lastVisible) {
        KASSERT(MODULE_GAME, "cBrevoldTrackSummaryScreenScript::step", s->renderTarget != NULL);
        const bool shown = s->visible != 0;
        setGroupDrawn(s->level, s->renderTarget, "tutorial_finished", shown);
        hud->tutSumscrPressAnyKey[0] = '\0';
        if (shown) {
            if (auto* input = kernelService<IInput>(ClassID::INPUT))
                input->setActiveInputComponent(0, uint8_t(s->inputComponentIndex));
            s->upKeyPressed = s->downKeyPressed = s->returnKeyPressed = 0;
            // tutorialID counts from 0, so ID 0 reads "Tutorial01".
            std::snprintf(hud->tutSumscrFinished, sizeof(hud->tutSumscrFinished),
                          brevoldtrackformat::checked("Congratulations! Tutorial%02d completed!", "d"),
                          int(s->tutorialID + 1));
            s->showNextLineTime = 2.0f;
        } else {
            hud->tutSumscrFinished[0] = '\0';
        }
        s->lastVisible = s->visible;
    }
    if (!s->visible) return;
    if (s->showNextLineTime > 0.0f) {
        s->showNextLineTime -= dt;
        // Runs only on the step where the delay crosses zero, so the prompt is written once, 2 s
        // after opening.
        if (s->showNextLineTime <= 0.0f) put(hud->tutSumscrPressAnyKey, loc("Press any key to continue"));
    }
    const bool any = s->upKeyPressed || s->downKeyPressed || s->returnKeyPressed;
    // Flags are cleared even during the delay, so an early press is forgotten and cannot close the
    // screen as soon as the delay ends.
    s->upKeyPressed = s->downKeyPressed = s->returnKeyPressed = 0;
    if (!any || s->showNextLineTime > 0.0f) return;
    s->visible = 0;
    // The same value that CONTINUE sets after a race without a leaderboard.
    if (cBrevoldTrackLoopScriptStruct* race = raceOf(s)) race->showAfterSummaryScreen = 2;
}

void cBrevoldTrackSummaryScreenScript::exit(IScriptEnvironment* environment)
{
    tSummary* s = getRecord(environment);
    if (!s) return;
    if (s->inputComponent) {
        // Unregister before deleting, so that the input service is not left with a pointer to
        // freed memory.
        if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(s->inputComponent, 0);
        delete s->inputComponent;
        s->inputComponent = nullptr;
    }
    if (s->scoreSound)
        if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->releaseSoundInstance(s->scoreSound);
    // Cleared even when the sound service is gone, so a second exit finds nothing to release.
    s->scoreSound = nullptr;
}
