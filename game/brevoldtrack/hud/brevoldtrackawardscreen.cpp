#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

extern cBrevoldTrackProfile* globalBrevoldTrackProfile;
static_assert(NUM_ACHIEVEMENT_SHOW_SLOTS == NUM_SHOWN_UNLOCKS, "the award screen shows four unlocks of each kind");

namespace {

using tAwards = cBrevoldTrackAwardScreen;
using tHud = cBrevoldTrackHudScriptNativeStruct;
using tRecord = tBrevoldTrackAchievementScriptRecord;

constexpr int32_t NUM_ACHIEVEMENTS = 30;
constexpr float NOTICE_SECONDS = 4.0f;
constexpr float PAGE_SECONDS = 2.0f;
// The heights of the medal, achievement, race and car sections.
const float SECTION_HEIGHTS[4] = {0.6750001f, 1.3405f, 1.8415f, 1.8305f};
const char* const MEDAL_NAMES[4] = {"none", "bronze", "silver", "gold"};
const char* const GROUPS[tAwards::NUM_GROUPS] = {"award_header", "award_medal", "award_achi",
                                                 "award_track",  "award_cars",  "award_buttons"};
const char* const PANELS[4] = {"back_pause.007", "back_pause.009", "back_pause.008", "back_pause.010"};

const char* loc(const char* reference)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    return text ? text : reference;
}

template <size_t N>
void put(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

void splitTime(float seconds, int* minutes, int* whole, int* hundredths)
{
    if (!(seconds > 0.0f)) seconds = 0.0f;
    seconds = std::min(seconds, 5999.99f);
    const int total = int(seconds);
    *minutes = total / 60;
    *whole = total % 60;
    *hundredths = int((seconds - float(total)) * 100.0f);
}

void showGroup(ILevel* level, const char* name, bool shown)
{
    const uint8_t group = level ? level->getActiveGroupIndex(name) : ILevel::NO_GROUP;
    if (group == ILevel::NO_GROUP) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
        if (IObject* object = level->getObjectFromGroup(group, i)) {
            if (shown)
                level->showObject(object, 0);
            else
                level->hideObject(object, 0);
        }
}

void showNamed(ILevel* level, const char* name, bool shown)
{
    IObject* object = level ? level->getInstanceByName(name) : nullptr;
    if (!object) return;
    if (shown)
        level->showObject(object, 0);
    else
        level->hideObject(object, 0);
}

cBrevoldTrackSummaryScreenScriptNativeStruct* summaryOf(cBrevoldTrackLoopScriptStruct* race)
{
    return race ? static_cast<cBrevoldTrackSummaryScreenScriptNativeStruct*>(race->summaryScreenData) : nullptr;
}

uint32_t queueCount(const tRecord* s)
{
    return s->aquiredAchievementQueue ? s->nAquiredAchievementInQueue : 0;
}

void takeFirst(tRecord* s)
{
    const uint32_t n = queueCount(s);
    if (n == 0) return;
    std::memmove(s->aquiredAchievementQueue, s->aquiredAchievementQueue + 1, sizeof(int32_t) * (n - 1));
    --s->nAquiredAchievementInQueue;
}

void showAchievementPage(tRecord* s, tHud* hud)
{
    const uint32_t n = queueCount(s);
    showNamed(s->level, "back_pause.019", n >= 2);
    char* descriptions[2] = {hud->leftAchivementDesc, hud->rightAchivementDesc};
    for (int side = 0; side < 2; ++side) {
        descriptions[side][0] = '\0';
        const uint32_t at = s->achivementQueuePos + uint32_t(side);
        if (at >= n) continue;
        char name[32];
        std::snprintf(name, sizeof(name), "achievementName%d", int(s->aquiredAchievementQueue[at]));
        std::snprintf(descriptions[side], 64, "%s", loc(name));
    }
    s->achievementShowTime = PAGE_SECONDS;
    s->achivementQueuePos += 2;
    if (s->achivementQueuePos >= n) s->achivementQueuePos = 0;
}

// The notice in the race for the next achievement of the queue.
void stepNotice(tRecord* s, tHud* hud, cBrevoldTrackLoopScriptStruct* race)
{
    if (hud->achievementIconObject || hud->achievementTextVisible > 0.0f) return;
    race->waitForAchievementShowing = queueCount(s) ? 1 : 0;
    if (!queueCount(s)) return;
    const int32_t entry = s->aquiredAchievementQueue[0];
    takeFirst(s);
    if (entry >= 0 && entry < NUM_ACHIEVEMENTS) {
        char name[48];
        std::snprintf(name, sizeof(name), "achievementName%d", int(entry));
        put(hud->achievementName, loc(name));
        char* lines[3] = {hud->achievementLine0, hud->achievementLine1, hud->achievementLine2};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof(name), "achievementDesc%dLine%d", int(entry), i);
            std::snprintf(lines[i], 256, "%s", loc(name));
        }
        put(hud->achievementCompleted, loc("ACHIEVEMENT_COMPLETED!"));
    } else if (entry >= 30 && entry <= 32) {
        static const char* const headers[3] = {"GOLD Medal Awarded", "SILVER Medal Awarded", "BRONZE Medal Awarded"};
        static const char* const lines[3] = {"Gold time: %02d:%02d:%02d", "Silver time: %02d:%02d:%02d",
                                             "Bronze time: %02d:%02d:%02d"};
        const float trophies[3] = {s->raceGoldTime, s->raceSilverTime, s->raceBronzeTime};
        const int medal = entry - 30;
        put(hud->achievementName, loc(headers[medal]));
        hud->achievementLine0[0] = '\0';
        int m = 0, sec = 0, h = 0;
        splitTime(trophies[medal], &m, &sec, &h);
        std::snprintf(hud->achievementLine1, sizeof(hud->achievementLine1),
                      brevoldtrackformat::checked(lines[medal], "ddd"), m, sec, h);
        float mine = 3.4028235e38f;
        cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
        if (race->raceMode != RACE_TYPE_TUTORIAL && summary)
            for (int32_t i = 0; i < std::min(summary->nPlayerEntry, 8); ++i)
                if (summary->playerIDs[i] == 0) {
                    mine = summary->times[i];
                    break;
                }
        splitTime(mine, &m, &sec, &h);
        std::snprintf(hud->achievementLine2, sizeof(hud->achievementLine2),
                      brevoldtrackformat::checked("Your time: %02d:%02d:%02d", "ddd"), m, sec, h);
        hud->achievementCompleted[0] = '\0';
    }
    hud->achievementTextVisible = NOTICE_SECONDS;
    playUiSound("achievement");
}

void stepScreen(IScriptEnvironment* environment, tRecord* s, tHud* hud, cBrevoldTrackLoopScriptStruct* race, float dt)
{
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
    if (summary) {
        if (summary->upKeyPressed || summary->downKeyPressed) {
            playUiSound("menube");
            hud->awardsContinueSelected = hud->awardsContinueSelected ? 0 : 1;
        }
        const bool ret = summary->returnKeyPressed != 0;
        summary->upKeyPressed = summary->downKeyPressed = summary->returnKeyPressed = summary->escapeKeyPressed = 0;
        // The mouse over the two button labels of the screen.
        float u = 0.0f, v = 0.0f;
        mousePointOnTarget(summary->renderTarget, summary->mousePosX, summary->mousePosY, &u, &v);
        bool click = false;
        for (int button = 0; button < 2; ++button) {
            float normals[4][3], constants[4];
            const int32_t label = cBrevoldTrackHudScript::findLabel(hud, button == 0 ? "award.015" : "award.016");
            if (!computeLabelHitArea(s->hudScriptEnvironment, label, hud->hudCamera, normals, constants)) continue;
            if (!isInsideHitArea(&normals[0][0], constants, u, v)) continue;
            hud->awardsContinueSelected = button == 0 ? 1 : 0;
            if (summary->mouseButton0 != 0.0f) click = true;
        }
        summary->mouseButton0 = 0.0f;
        if (ret || click) {
            playUiSound("menube");
            s->awardsScreenIsVisible = -1;
            tAwards::hideAwardObjects(environment);
            if (hud->awardsContinueSelected) {
                race->waitForAchievementShowing = 0;
            } else if (race->yesNoWindowScriptComponent) {
                if (auto* window =
                        cBrevoldTrackGameWindowScript::getRecord(race->yesNoWindowScriptComponent->getEnvironment())) {
                    if (window->buttonCallbacks && window->nButton >= 2) {
                        window->buttonCallbacks[0] = onRestartRace;
                        window->buttonCallbacks[1] = onReturnToAwardsScreen;
                    }
                    window->activeButtonId = 1;
                    window->escActiveButtonId = 1;
                    window->restartRaceQuestion = 1;
                    window->visible = 1;
                }
            }
            return;
        }
    }
    // The page timer: more than one page of achievements turns every two seconds.
    if (s->achievementShowTime <= 0.0f && queueCount(s)) {
        showAchievementPage(s, hud);
        hud->awardAchievementAlpha = 1.0f;
    } else if (s->achievementShowTime > 0.0f && queueCount(s) >= 3) {
        s->achievementShowTime = std::max(0.0f, s->achievementShowTime - dt);
        hud->awardAchievementAlpha = tAwards::pageAlpha(s->achievementShowTime);
    }
}

} // namespace

tAwards::tMedal cBrevoldTrackAwardScreen::medalFor(float time, float gold, float silver, float bronze)
{
    if (time < gold) return GOLD;
    if (time < silver) return SILVER;
    if (time < bronze) return BRONZE;
    return NO_MEDAL;
}

bool cBrevoldTrackAwardScreen::showsMedalSection(float time, float bronze, float bestTime, int32_t gameType)
{
    return gameType == GAME_TYPE_CAMPAIGN && time < bronze && (bestTime == 0.0f || time < bestTime);
}

void cBrevoldTrackAwardScreen::layoutOffsets(bool medal, bool achievements, bool races, bool cars, float dy[NUM_GROUPS])
{
    const bool present[4] = {medal, achievements, races, cars};
    float absent = 0.0f;
    for (int i = 0; i < 4; ++i)
        if (!present[i]) absent += SECTION_HEIGHTS[i];
    // Group g has the sections before it above it: none for the header and
    // the medal, all four for the buttons.
    const int above[NUM_GROUPS] = {0, 0, 1, 2, 3, 4};
    for (int g = 0; g < NUM_GROUPS; ++g) {
        float sum = 0.0f;
        for (int i = 0; i < above[g]; ++i)
            if (!present[i]) sum += SECTION_HEIGHTS[i];
        dy[g] = sum - absent / 2.0f;
    }
}

float cBrevoldTrackAwardScreen::pageAlpha(float t)
{
    if (t < 0.5f) return clampFloat(2.0f * t, 0.0f, 1.0f);
    if (t > 1.5f) return 1.0f - clampFloat(2.0f * (t - 1.5f), 0.0f, 1.0f);
    return 1.0f;
}

int32_t cBrevoldTrackAwardScreen::panelIndex(int32_t nCars, int32_t nRaces)
{
    if (nCars > 0) return std::min(nCars, 4) - 1;
    if (nRaces > 0) return std::min(nRaces, 4) - 1;
    return 3;
}

void cBrevoldTrackAwardScreen::raceShotOffset(int32_t p, float* u, float* v)
{
    *u = float(p % 4) * 0.23779297f;
    *v = float(p / 4) * 0.10009766f;
}

void cBrevoldTrackAwardScreen::carShotOffset(int32_t c, float* u, float* v)
{
    *u = float(c % 5) * 0.20009765f;
    *v = float(c / 5) * 0.25351563f;
}

void cBrevoldTrackAwardScreen::hideAwardObjects(IScriptEnvironment* environment)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    if (!hud) return;
    char* texts[] = {hud->awardsHeader,
                     hud->awardContinue,
                     hud->awardRestart,
                     hud->awardedMedalTextHeader,
                     hud->awardedMedalTextDesc,
                     hud->achivementsUnlockedHeader,
                     hud->leftAchivementDesc,
                     hud->rightAchivementDesc,
                     hud->tracksUnlockedHeader,
                     hud->mapName01,
                     hud->mapName02,
                     hud->mapName03,
                     hud->mapName04,
                     hud->carsUnlockedHeader,
                     hud->carName01,
                     hud->carName02,
                     hud->carName03,
                     hud->carName04};
    for (char* text : texts) text[0] = '\0';
    for (const char* group : GROUPS) showGroup(s->level, group, false);
    for (const char* cup : {"Gold Cup Object", "Silver Cup Object", "Bronze Cup Object"})
        showNamed(s->level, cup, false);
}

void cBrevoldTrackAwardScreen::openAwardsScreen(IScriptEnvironment* environment)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    cBrevoldTrackLoopScriptStruct* race = s ? cBrevoldTrackLoopScript::getRaceState(s->loopScriptEnvironment) : nullptr;
    if (!hud || !race) return;
    hud->awardsContinueSelected = 1;
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
    if (s->showAwardsScreen == 2) {
        if (summary) {
            summary->visible = 0;
            if (auto* input = kernelService<IInput>(ClassID::INPUT))
                input->setActiveInputComponent(0, uint8_t(summary->inputComponentIndex));
        }
    } else {
        // A won race shows the cars and races it opened.
        std::memset(s->carsToShow, NONE, sizeof(s->carsToShow));
        std::memset(s->tracksToShow, NONE, sizeof(s->tracksToShow));
        if (summary && summary->nPlayerEntry > 0 && summary->playerIDs[0] == 0) {
            cBrevoldTrackProfileUnlockState state(globalBrevoldTrackProfile);
            cBrevoldTrackProfileUnlockMessages messages(globalBrevoldTrackProfile);
            uint8_t nCars = 0, nTracks = 0;
            collectNewUnlocks(globalBrevoldTrackUnlockTables, state, messages, s->carsToShow, s->tracksToShow, nCars,
                              nTracks);
        }
    }
    const bool medal = showsMedalSection(race->playerTime, s->raceBronzeTime, s->playerBestTime, s->gameType);
    tMedal reached = NO_MEDAL;
    const bool achievements = queueCount(s) > 0;
    int32_t nRaces = 0, nCars = 0;
    for (uint32_t i = 0; i < NUM_ACHIEVEMENT_SHOW_SLOTS; ++i) {
        nRaces += s->tracksToShow[i] != NONE ? 1 : 0;
        nCars += s->carsToShow[i] != NONE ? 1 : 0;
    }
    if (!medal && !achievements && !nRaces && !nCars) return;

    hideAwardObjects(environment);
    if (medal) {
        const float first = summary && summary->nPlayerEntry > 0 ? summary->times[0] : race->playerTime;
        reached = medalFor(first, s->raceGoldTime, s->raceSilverTime, s->raceBronzeTime);
        static const char* const headers[4] = {"", "YOU REACHED BRONZE TIME TROPHY!", "YOU REACHED SILVER TIME TROPHY!",
                                               "YOU REACHED GOLD TIME TROPHY!"};
        put(hud->awardedMedalTextHeader, loc(headers[reached]));
        hud->awardedMedalTextDesc[0] = '\0';
        if (reached != GOLD && reached != NO_MEDAL) {
            int m = 0, sec = 0, h = 0;
            splitTime(s->raceGoldTime, &m, &sec, &h);
            std::snprintf(hud->awardedMedalTextDesc, sizeof(hud->awardedMedalTextDesc),
                          brevoldtrackformat::checked("GO AHEAD FOR GOLD TIME[%d:%02d:%02d]", "ddd"), m, sec, h);
        }
        static const char* const cups[4] = {"", "Bronze Cup Object", "Silver Cup Object", "Gold Cup Object"};
        if (reached != NO_MEDAL) showNamed(s->level, cups[reached], true);
        showGroup(s->level, GROUPS[MEDAL], true);
    }
    if (achievements) {
        put(hud->achivementsUnlockedHeader, loc("ACHIEVEMENTS UNLOCKED"));
        showGroup(s->level, GROUPS[ACHIEVEMENTS], true);
        s->achivementQueuePos = 0;
        hud->awardAchievementAlpha = 1.0f;
        showAchievementPage(s, hud);
    }
    if (nRaces) {
        put(hud->tracksUnlockedHeader, loc("TRACKS UNLOCKED"));
        showGroup(s->level, GROUPS[RACES], true);
    }
    if (nCars) {
        put(hud->carsUnlockedHeader, loc("CARS UNLOCKED"));
        showGroup(s->level, GROUPS[CARS], true);
    }
    put(hud->awardsHeader, loc("AWARDS !"));
    put(hud->awardContinue, loc("CONTINUE"));
    put(hud->awardRestart, loc("RESTART"));
    showGroup(s->level, GROUPS[HEADER], true);
    showGroup(s->level, GROUPS[BUTTONS], true);
    const int32_t panel = panelIndex(nCars, nRaces);
    for (int32_t i = 0; i < 4; ++i) showNamed(s->level, PANELS[i], i == panel);
    s->showAwardsScreen = 0;
    s->awardsScreenIsVisible = 1;
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::openAwardsScreen",
         "Award screen open: medal %s, %u achievements, %d races, %d cars", MEDAL_NAMES[reached], queueCount(s),
         int(nRaces), int(nCars));
}

void cBrevoldTrackAwardScreen::step(IScriptEnvironment* environment, bool finished)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    cBrevoldTrackLoopScriptStruct* race = s ? cBrevoldTrackLoopScript::getRaceState(s->loopScriptEnvironment) : nullptr;
    if (!hud || !race) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    if (!finished) stepNotice(s, hud, race);
    // What the finish earned waits for the award screen: the race must not
    // end on the summary's continue before the screen had its chance to open.
    if (finished && race->profileUpdated == 1 && s->awardsScreenIsVisible == 0) race->waitForAchievementShowing = 1;
    if (s->showAwardsScreen == 2 ||
        (race->showAfterSummaryScreen && s->awardsScreenIsVisible == 0 && race->profileUpdated == 1)) {
        race->waitForAchievementShowing = 1;
        openAwardsScreen(environment);
        if (s->awardsScreenIsVisible != 1) {
            race->waitForAchievementShowing = 0;
            s->showAwardsScreen = 0;
            // Nothing to show: the race goes on to its end.
            if (s->awardsScreenIsVisible == 0) s->awardsScreenIsVisible = -1;
        }
    }
    if (s->awardsScreenIsVisible == 1) stepScreen(environment, s, hud, race, dt);
}
