// The hidden zombie mode: the cheat words that switch it, the switch itself,
// and the score sums sent to the leaderboards.
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "base/menu/menu.h"
#include "base/resource/materialmanager.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/scheduler.h"
#include "network/steam.h"
#include "script/scriptsystem.h"

namespace {

// The achievement that unlocks the mode for the letter keys.
constexpr uint8_t ZOMBIE_ACHIEVEMENT = 18;
// Marker text that zombieCheat hands to activateZombieMode. It is compared by content there, so a
// null or different argument falls back to the achievement check.
constexpr const char* ZOMBIE_WORD_ARGUMENT = "LJNPWRY";

// Base names of the screens that change with the mode. switchZombieModeCB adds the mode and
// language suffixes, so these entries must stay without either.
const char* const ZOMBIE_SCREENS[] = {"/Screens/mainmenu/main_menu_text", "/Screens/mainmenu/menu",
                                      "/Windows/picture_parts", "/Windows/hud"};

// One leaderboard family. Only the first nTerritory entries count: the rest of the array is
// zero-filled, and 0 is itself a valid territory, so reading past the count would add territory 0
// again.
struct tBoardGroup {
    const char* name;
    bool zombie;
    uint8_t territories[32];
    uint8_t nTerritory;
};
// The four named groups after TOTAL split territories 0 to 31 without overlap (9 + 4 + 4 + 15 =
// 32), so a normal score counts once in TOTAL and once in its own group. A territory moved between
// groups needs nTerritory adjusted in both.
const tBoardGroup BOARD_GROUPS[] = {
    {"Survivor", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                        26, 27, 28, 29, 30, 31}, 32},
    {"TOTAL", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                      27, 28, 29, 30, 31}, 32},
    {"Greemland", false, {0, 1, 2, 3, 4, 5, 6, 7, 9}, 9},
    {"Rudozeri", false, {8, 10, 12, 14}, 4},
    {"Rurevodiv", false, {11, 13, 15, 16}, 4},
    {"Classics", false, {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 15},
};
// Indexed by the difficulty number used to query the profile, so the order matters and the length
// must match the loop bound of 4 in leaderboardScores.
const char* const DIFFICULTY_NAMES[] = {"Easy", "Normal", "Hard", "Impossible"};

void zombieCheat(int32_t argument) { cTarmol2::activateZombieMode(argument ? ZOMBIE_WORD_ARGUMENT : nullptr); }

} // namespace

void cTarmol2::registerZombieModeCheats(cMenu* menu)
{
    if (!menu) return;
    // The 1 makes zombieCheat pass the marker text, which skips the achievement check; the letter
    // keys register 0 and pass null.
    menu->addCheat("PURPLEOTTERSDANCING", "main_menu", zombieCheat, 1);
    // The letter keys work only once the mode is unlocked.
    menu->addCheat("Z", "main_menu", zombieCheat, 0);
    menu->addCheat("M", "main_menu", zombieCheat, 0);
}

// Returns 0 for a name it doesn't handle, 1 when the call is finished and 2 when the switch has
// been queued and callState waits for the next call.
int32_t cTarmol2::zombieModeMenuCall(cTarmol2MenuScriptNativeStruct* menu, const char* function)
{
    if (!menu || !function) return 0;
    if (std::strcmp(function, "switchZombieMode") == 0) {
        // Second call of a queued switch: reset the state and finish. Without this test every
        // repeat would queue another toggle and flip the mode back.
        if (menu->callState == 1) {
            menu->callState = 0;
            return 1;
        }
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        if (!scheduler) {
            switchZombieModeCB();
            return 1;
        }
        scheduler->addTask(0, [](uint32_t, void*) { switchZombieModeCB(); }, nullptr, false);
        menu->callState = 1;
        return 2;
    }
    if (std::strcmp(function, "showZombieModeUnlocked") == 0) {
        // Set by switchZombieModeCB when the mode goes on without the achievement. It is cleared
        // after one use, and the call reports 1 whether or not a page was shown.
        if (menu->showZombieUnlockedPage) {
            if (tarmol2 && tarmol2->menuPages) tarmol2->menuPages->runCommand("setPage", "zombieModeUnlocked, false");
            menu->showZombieUnlockedPage = 0;
        }
        return 1;
    }
    return 0;
}

// Doesn't toggle anything itself: it only starts the menu sequence, and does so if the marker text
// matches or the achievement is complete.
void cTarmol2::activateZombieMode(const char* argument)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2::activateZombieMode", tarmol2 != NULL)) return;
    ITarmol2Profile* profile = tarmol2->profile;
    if (!profile) return;
    const bool word = argument && std::strcmp(argument, ZOMBIE_WORD_ARGUMENT) == 0;
    if (word || profile->getAchievementCompleted(ZOMBIE_ACHIEVEMENT)) tarmol2->runMenuSequence("switchZombieMode");
}

// Builds screen, mode suffix, then language. For a localised "/Windows/hud" with language "ger"
// this gives "/Windows/hud_zombie_ger" when on and "/Windows/hud_ger" when off; in English, off
// gives the plain name back.
bool cTarmol2::zombieScreenAlias(const char* screen, const char* language, bool zombieOn, char* out, uint32_t outSize)
{
    if (!screen || !out || outSize == 0) return false;
    // A localised screen keeps its language whether the mode goes on or off.
    const bool localised = language && std::strcmp(language, "eng") != 0 && isLocalisedObject(screen);
    const char* mode = zombieOn ? "_zombie" : "";
    int n;
    if (localised)
        n = std::snprintf(out, outSize, "%s%s_%s", screen, mode, language);
    else
        n = std::snprintf(out, outSize, "%s%s", screen, mode);
    // snprintf returns the length the full text needs, so a result equal to outSize already means
    // the last character was cut.
    return n >= 0 && uint32_t(n) < outSize;
}

void cTarmol2::switchZombieModeCB()
{
    static const char* method = "cTarmol2::switchZombieModeCB";
    if (!KCHECK(MODULE_GAME, method, tarmol2 != NULL)) return;
    cTarmol2* game = tarmol2;
    if (!game->profile || !game->achievementScriptComponent || !game->menuScriptComponent) return;
    // The target state is the opposite of the current one; the field itself changes only further
    // down, so the early returns above leave the mode as it was.
    const bool on = !game->zombieMode;
    if (on && !game->profile->getAchievementCompleted(ZOMBIE_ACHIEVEMENT)) {
        IScriptEnvironment* environment = game->menuScriptComponent->getEnvironment();
        if (auto* menu = environment ? static_cast<cTarmol2MenuScriptNativeStruct*>(
                                           environment->getParameter(cTarmol2MenuScript::RECORD_NAME))
                                     : nullptr)
            menu->showZombieUnlockedPage = 1;
    }
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* language = kit ? kit->getLocText("__LANG__") : "eng";
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    // An alias that doesn't fit is skipped and that screen keeps its present material, while the
    // others still switch.
    for (const char* screen : ZOMBIE_SCREENS) {
        char alias[160];
        if (!zombieScreenAlias(screen, language, on, alias, sizeof(alias))) continue;
        if (materials) materials->setMaterialChange(screen, alias);
        KLOG_MSG(MODULE_GAME, method, "Screen %s shows %s", screen, alias);
    }
    game->destroyTopDisplay();
    game->createTopDisplay(on ? TOP_TEXTURE_ZOMBIE : TOP_TEXTURE);
    game->zombieMode = on ? 1 : 0;
    if (on)
        if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM))
            scripts->callFunction(game->achievementScriptComponent, "setZombieMode", nullptr);
    KLOG_MSG(MODULE_GAME, method, "Zombie mode %s", on ? "on" : "off");
}

// Fills out with one entry per matching group and difficulty, and returns how many were written.
// Reaching capacity ends the list early without an error.
uint32_t cTarmol2::leaderboardScores(ITarmol2Profile* profile, bool zombie, tLeaderboardScore* out, uint32_t capacity)
{
    if (!profile || !out) return 0;
    uint32_t n = 0;
    for (const tBoardGroup& group : BOARD_GROUPS) {
        if (group.zombie != zombie) continue;
        for (uint8_t difficulty = 0; difficulty < 4 && n < capacity; ++difficulty) {
            uint32_t sum = 0;
            for (uint8_t i = 0; i < group.nTerritory; ++i) {
                const uint8_t t = group.territories[i];
                for (uint8_t c = 0, castles = profile->getNumTerritoryCastles(t); c < castles; ++c)
                    sum += profile->getLevelBestScore(t, c, difficulty);
            }
            tLeaderboardScore& board = out[n++];
            std::snprintf(board.name, sizeof(board.name), "%s_%s", group.name, DIFFICULTY_NAMES[difficulty]);
            board.score = sum;
        }
    }
    return n;
}

void cTarmol2::submitLeaderboardScores()
{
    auto* online = kernelService<cSteam>(ClassID::STEAM);
    if (!online || !tarmol2) return;
    // Room for the larger case: five normal groups times four difficulties make 20 boards, while
    // zombie mode fills only 4. Another normal group needs a bigger array and capacity.
    tLeaderboardScore boards[20];
    const uint32_t n = leaderboardScores(tarmol2->profile, isZombieMode(), boards, 20);
    // Without an online platform the upload does nothing; the sums are logged
    // here so they can be read on this machine.
    for (uint32_t i = 0; i < n; ++i) {
        online->uploadLeaderboardScore(boards[i].name, int32_t(boards[i].score), 0, 0);
        KLOG_MSG(MODULE_GAME, "cTarmol2::submitLeaderboardScores", "Leaderboard %s: %u", boards[i].name,
                 unsigned(boards[i].score));
    }
}
