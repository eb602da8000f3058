/*
 * Carries the menu's state from one menu to the next across the games in between, and answers the
 * menu's named calls. One record per environment holds the registered level paths, the chosen
 * territory and castle, the lives to carry over and the queue of unlocked achievements. initMenu
 * finds the pop-up's objects, step plays the queue, and killMenu drops those objects before the
 * pages unload. initGame turns the choice into a level path and starts it. When a run continues,
 * killGame must come first, because it saves the lives and moves to the next castle that initGame
 * then uses.
 */
#include "game/tarmol2/menu/tarmol2menuscript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/menu/menu.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "game/common/optionalfield.h"
#include "game/tarmol2/hud/tarmol2movingtexts.h"
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/tarmol2.h"
#include "implementation/base/ilevel.h"
#include "kernel/kerneltimer.h"

namespace {
using tRecord = cTarmol2MenuScriptNativeStruct;

constexpr const char* ACHIEVEMENT_FONT = "Otari-Bold_simple";
// Layout pixels of the name line's text unit, as on the in-game banner.
constexpr float ACHIEVEMENT_TEXT_HEIGHT = 30.0f;

// Without a timer this returns 0, so the pop-up gets no time to advance by.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// Walks from the game environment to its rules record, then to the player environment and the
// player's record. The result can be null, so both callers test it.
cTarmol2PlayerControlScriptNativeStruct* playerOf(const tRecord* stmp)
{
    IScriptEnvironment* game = stmp->gameScriptEnvironment;
    auto* rules = optionalField<cTarmol2GameScriptNativeStruct>(game, cTarmol2GameScript::RECORD_NAME);
    IScriptEnvironment* player = rules ? rules->playerControlScriptEnvironment : nullptr;
    return optionalField<cTarmol2PlayerControlScriptNativeStruct>(player, cTarmol2PlayerControlScript::RECORD_NAME);
}

// The slots own their strings, and a slot can be null where an index was skipped during
// registration.
char** levelSlots(const tRecord* stmp) { return static_cast<char**>(stmp->levels.data); }

} // namespace

cTarmol2MenuScriptNativeStructDescription::cTarmol2MenuScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(tarmol2, "cTarmol2*");
    M(profile, "ITarmol2Profile*");
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(achievementUnlockedObjects, "IObject*[NUM_ACHIEVEMENT_UNLOCKED_OBJECT]");
    M(achievementUnlockedIcons, "IObject*[NUM_TARMOL2_ACHIEVEMENTS]");
    M(achievementUnlockedText, "IText*");
    M(unlockedAchievementQueue, "IScript::tArray");
    M(showAchievementTimeLeft, "float");
    M(livesWhenContinuing, "uint32");
    M(territoryId, "uint8");
    M(castleId, "uint8");
    M(continueFlag, "bool");
    M(justConquered, "bool");
    M(wasPreviouslyConquered, "bool");
    M(callState, "int8");
    M(showZombieUnlockedPage, "int8");
    M(currentLevel, "uint8");
    M(levels, "IScript::tArray");
#undef M
    addTailPadding(sizeof(cTarmol2MenuScriptNativeStruct));
}

// Gives the queue its full storage up front, one byte for each achievement. The level list starts
// empty and grows in registerLevel. destroyEnvironment frees both.
IScriptEnvironment* cTarmol2MenuScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    stmp->unlockedAchievementQueue.data = std::calloc(tRecord::NUM_ACHIEVEMENTS, 1);
    // If the allocation failed, a capacity of 0 keeps the record consistent with its null data.
    stmp->unlockedAchievementQueue.capacity = stmp->unlockedAchievementQueue.data ? tRecord::NUM_ACHIEVEMENTS : 0;
    stmp->unlockedAchievementQueue.elementSize = 1;
    stmp->levels.elementSize = sizeof(char*);
    // Means that territoryId and castleId decide which level starts, until initGame is given a
    // registered index.
    stmp->currentLevel = tRecord::NO_LEVEL;
    return environment;
}

// Frees what the record owns before releasing the environment. Null slots need no test, since free
// accepts null.
void cTarmol2MenuScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        std::free(stmp->unlockedAchievementQueue.data);
        stmp->unlockedAchievementQueue = IScript::tArray{};
        // The registered paths are the environment's own copies.
        for (uint32_t i = 0; i < stmp->levels.count; ++i) std::free(levelSlots(stmp)[i]);
        std::free(stmp->levels.data);
        stmp->levels = IScript::tArray{};
    }
    releaseKernelObject(environment);
}

void cTarmol2MenuScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2MenuScript::init", stmp != NULL)) return;
    // The full 5 seconds also mark a pop-up that has not started yet; stepAchivemetUnlocked relies
    // on this.
    stmp->showAchievementTimeLeft = 5.0f;
    stmp->wasPreviouslyConquered = true;
}

void cTarmol2MenuScript::step(IScriptEnvironment* environment)
{
    // Stands before the early return, so a save failure is shown even when no achievement is
    // waiting.
    if (tarmol2) tarmol2->showPendingSaveFailure();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || stmp->unlockedAchievementQueue.count == 0) return;
    stepAchivemetUnlocked(stmp, frameTime());
}

// Finds the pop-up's objects in the menu level and hides them until an achievement is due. The
// name text is created only once: if one already exists, or its placement is missing, the function
// stops after the objects.
void cTarmol2MenuScript::initAchievementUnlockedDisplay(tRecord* stmp)
{
    // Every menu page is a group of the one menu level.
    cMenu* menu = tarmol2Menu();
    cMenu::tPage* page = menu ? menu->getPage(0) : nullptr;
    ILevel* level = page ? page->level : nullptr;
    stmp->level = level;
    if (!level) return;
    stmp->achievementUnlockedObjects[0] = level->getInstanceByName("achiUnlocked.bck");
    stmp->achievementUnlockedObjects[1] = level->getInstanceByName("achiUnlocked.title");
    for (uint32_t i = 0; i < tRecord::NUM_ACHIEVEMENTS; ++i) {
        char name[8];
        // Gives achi07 for 7, so the objects in the level need two-digit names.
        std::snprintf(name, sizeof(name), "achi%02u", i);
        stmp->achievementUnlockedIcons[i] = level->getInstanceByName(name);
        tarmol2Show(level, stmp->achievementUnlockedIcons[i], false);
    }
    tarmol2Show(level, stmp->achievementUnlockedObjects[0], false);
    tarmol2Show(level, stmp->achievementUnlockedObjects[1], false);

    auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
    Vector4 at;
    Matrix3 rotation = Matrix3::identity();
    if (!fonts || stmp->achievementUnlockedText || !level->getInstancePlacement("achiUnlocked.text", &at, &rotation))
        return;
    fonts->loadFont(ACHIEVEMENT_FONT);
    // Stays locked as long as the text exists; killAchievementUnlockedDisplay unlocks it after
    // destroying the text.
    fonts->setFontLocked(ACHIEVEMENT_FONT, true);
    cText* text = fonts->createText(ACHIEVEMENT_FONT);
    if (!text) return;
    text->setLevel(level);
    text->setAlignment(cText::ALIGN_LEFT);
    text->setColor(60.0f / 255.0f, 24.0f / 255.0f, 2.0f / 255.0f, 1.0f);
    text->setPosition(Vector3(at.x, at.y, at.z));
    // Scaling the first two columns makes one text unit 30 layout pixels wide and high, while the
    // third column keeps its length. The matrix therefore carries the size as well as the
    // rotation.
    text->setRotation(
        Matrix3(rotation.col[0] * ACHIEVEMENT_TEXT_HEIGHT, rotation.col[1] * ACHIEVEMENT_TEXT_HEIGHT, rotation.col[2]));
    text->setText("");
    stmp->achievementUnlockedText = text;
}

// Forgets the level's objects, which belong to the menu pages, and destroys the text, which was
// created here. The queue is left alone, so waiting achievements appear in the next menu.
void cTarmol2MenuScript::killAchievementUnlockedDisplay(tRecord* stmp)
{
    for (IObject*& object : stmp->achievementUnlockedObjects) object = nullptr;
    for (IObject*& icon : stmp->achievementUnlockedIcons) icon = nullptr;
    stmp->level = nullptr;
    // A pop-up cut short by leaving the menu starts afresh in the next one.
    stmp->showAchievementTimeLeft = 5.0f;
    cText* text = stmp->achievementUnlockedText;
    if (!text) return;
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        fonts->destroyText(text);
        fonts->setFontLocked(ACHIEVEMENT_FONT, false);
    } else {
        // With the font manager gone, the text is released directly and there is no font left to
        // unlock.
        releaseKernelObject(text);
    }
    stmp->achievementUnlockedText = nullptr;
}

void cTarmol2MenuScript::stepAchivemetUnlocked(tRecord* stmp, float dt)
{
    // The count and first entry are read before the banner step, which works on the queue itself
    // and may remove that entry.
    const uint32_t before = stmp->unlockedAchievementQueue.count;
    const uint8_t head = before ? static_cast<const uint8_t*>(stmp->unlockedAchievementQueue.data)[0] : 0;
    const bool starting = stmp->showAchievementTimeLeft >= 5.0f;
    tarmol2StepAchievementBanner({stmp->level, stmp->achievementUnlockedObjects, stmp->achievementUnlockedIcons,
                                  stmp->achievementUnlockedText, &stmp->unlockedAchievementQueue,
                                  &stmp->showAchievementTimeLeft},
                                 dt);
    // Logs each pop-up once, on its first step. The timer still reads 5.0 before that step and
    // less on later ones, and the unchanged count shows that the entry was not dropped at once.
    if (starting && stmp->achievementUnlockedText && stmp->unlockedAchievementQueue.count == before)
        KLOG_MSG(MODULE_GAME, "cTarmol2MenuScript::stepAchivemetUnlocked", "Achievement %u shown in the menu",
                 unsigned(head));
}

// Takes text such as 3, 'a/b.lvl' and stores the path without its quotes at index 3. The path must
// contain no white space, because the %s conversion stops there.
bool cTarmol2MenuScript::registerLevel(tRecord* stmp, const char* text)
{
    static const char* method = "cTarmol2MenuScript::registerLevel";
    int index = -1;
    char token[MAX_LEVEL_TOKEN + 1];
    // The width 1023 leaves room for the terminator and must not exceed MAX_LEVEL_TOKEN.
    if (!text || std::sscanf(text, "%d, %1023s", &index, token) != 2) return false;
    if (index < 0 || uint32_t(index) >= MAX_LEVELS) {
        KLOG_ERR(MODULE_GAME, method, "Level index %d outside 0-%u", index, MAX_LEVELS - 1);
        return false;
    }
    // The token carries its quote marks: a token of fewer than three characters holds no path.
    const size_t length = std::strlen(token);
    if (length < 3) {
        KLOG_ERR(MODULE_GAME, method, "Level path <%s> is empty", token);
        return false;
    }
    // Grows the list to just hold the index: with 2 slots, index 4 makes 5, and slots 2 to 4 start
    // as null. If realloc fails, the old list is still valid and still recorded.
    if (uint32_t(index) >= stmp->levels.count) {
        auto* grown = static_cast<char**>(std::realloc(stmp->levels.data, sizeof(char*) * (size_t(index) + 1)));
        if (!grown) return false;
        for (uint32_t i = stmp->levels.count; i <= uint32_t(index); ++i) grown[i] = nullptr;
        stmp->levels.data = grown;
        stmp->levels.count = stmp->levels.capacity = uint32_t(index) + 1;
    }
    char* copy = static_cast<char*>(std::malloc(length - 1));
    if (!copy) return false;
    // Skips the first character and leaves out the last, which are the quotes. The 9 characters of
    // 'a/b.lvl' become 7 plus a terminator, which is the length - 1 bytes allocated.
    std::memcpy(copy, token + 1, length - 2);
    copy[length - 2] = '\0';
    // The old path is freed only once its copy exists, so registering an index twice replaces the
    // path, and a failed allocation keeps the old one.
    std::free(levelSlots(stmp)[index]);
    levelSlots(stmp)[index] = copy;
    return true;
}

// Picks the path in order of priority: a registered level, the tutorial, a classic level, then the
// castle of a territory. Null means there is nothing to start, and initGame then returns without
// starting a game.
const char* cTarmol2MenuScript::chosenLevelPath(const tRecord* stmp)
{
    static const char* method = "cTarmol2MenuScript::initGame";
    // An index past the list gives null, and so does a slot that was never registered.
    if (stmp->currentLevel != tRecord::NO_LEVEL)
        return stmp->currentLevel < stmp->levels.count ? levelSlots(stmp)[stmp->currentLevel] : nullptr;
    const uint8_t t = stmp->territoryId;
    if (t == TARMOL2_TUTORIAL) return cTarmol2::TUTORIAL_LEVEL;
    if (!KCHECK(MODULE_GAME, method, t < ITarmol2Profile::NUM_TARMOL2_TERRITORIES)) return nullptr;
    // Classic territories have one level each, found by their distance from
    // TARMOL2_CLASSICS_START, so castleId plays no part for them.
    if (t >= TARMOL2_CLASSICS_START) {
        const char* path = cTarmol2::classicLevelFileNamesWithPath[t - TARMOL2_CLASSICS_START];
        KCHECK(MODULE_GAME, method, path != NULL);
        return path;
    }
    if (!KCHECK(MODULE_GAME, method, stmp->castleId < TARMOL2_MAX_CASTLES)) return nullptr;
    const char* path = cTarmol2::levelFileNamesWithPath[t][stmp->castleId];
    KCHECK(MODULE_GAME, method, path != NULL);
    return path;
}

// Empty text starts the level given by territory and castle. A number picks a registered level,
// and 'currentLevel', quotes included, keeps the earlier choice. With 5 levels registered, 2
// selects slot 2, while 9 leaves the choice unchanged.
void cTarmol2MenuScript::initGame(tRecord* stmp, const char* text)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2MenuScript::initGame", stmp->tarmol2 != NULL)) return;
    if (text && *text) {
        if (std::strcmp(text, "'currentLevel'") != 0) {
            const uint8_t index = uint8_t(std::strtoul(text, nullptr, 10));
            if (index < stmp->levels.count) stmp->currentLevel = index;
        }
    } else {
        stmp->currentLevel = tRecord::NO_LEVEL;
    }
    const char* path = chosenLevelPath(stmp);
    if (!path) return;
    stmp->tarmol2->initGame(path);
    if (stmp->continueFlag) {
        // The lives can be set only after the game has started, because the player's record is
        // reached through the running game's environment. Clearing the flag keeps the next
        // ordinary start from inheriting them.
        if (cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp)) player->life = stmp->livesWhenContinuing;
        stmp->continueFlag = false;
    }
}

void cTarmol2MenuScript::killGame(tRecord* stmp)
{
    if (stmp->continueFlag) {
        // Read before the game is shut down below, while the player's record can still be reached.
        const cTarmol2PlayerControlScriptNativeStruct* player = playerOf(stmp);
        uint32_t lives = player ? player->life : 0;
        const uint8_t difficulty = stmp->profile ? stmp->profile->getDifficulty() : 0;
        // Sets a minimum for the next castle: 2 lives become 5 at difficulty 0 and 4 at difficulty
        // 1, while 6 stay 6. Higher difficulties keep what is left, and a missing profile counts
        // as difficulty 0.
        if (difficulty == 0 && lives < 5) lives = 5;
        if (difficulty == 1 && lives < 4) lives = 4;
        stmp->livesWhenContinuing = lives;
        // Moves on to the next castle of the same territory; chosenLevelPath checks the range when
        // the game starts.
        ++stmp->castleId;
    }
    if (!KCHECK(MODULE_GAME, "cTarmol2MenuScript::killGame", stmp->tarmol2 != NULL)) return;
    stmp->tarmol2->killGame();
}

// Dispatches by name. A known call returns 1 even if its work was skipped, except registerLevel,
// which returns 0 whether or not the path was stored. Unknown names also return 0.
int32_t cTarmol2MenuScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    auto gameByte = [stmp](const char* name) {
        IScriptEnvironment* game = stmp->gameScriptEnvironment;
        return optionalField<int8_t>(game, name);
    };
    // Asked first, so any name it answers with a nonzero value never reaches the cases below.
    if (const int32_t answer = cTarmol2::zombieModeMenuCall(stmp, function)) return answer;
    if (std::strcmp(function, "closeSaveFailedBox") == 0) {
        if (tarmol2) tarmol2->closeSaveFailure();
        return 1;
    }
    if (std::strcmp(function, "initMenu") == 0) {
        KCHECK(MODULE_GAME, "cTarmol2MenuScript::initMenu", stmp->tarmol2 != NULL);
        cTarmol2::initMenuObjects(stmp->tarmol2);
        initAchievementUnlockedDisplay(stmp);
        cTarmol2MenuScript::markMenuAfterGame(stmp);
        return 1;
    }
    if (std::strcmp(function, "killMenu") == 0) {
        // Recorded as the menu closes, before the coming game can change it, so the next menu can
        // tell a territory that was already complete from one just won.
        if (stmp->profile)
            stmp->wasPreviouslyConquered =
                stmp->profile->getTerritoryCompleted(stmp->territoryId, ITarmol2Profile::ACTIVE_DIFFICULTY);
        // Must run before the pages unload, or the record would keep pointers to objects of a
        // level that is gone.
        killAchievementUnlockedDisplay(stmp);
        cTarmol2::unloadMenuPages();
        return 1;
    }
    if (std::strcmp(function, "initGame") == 0) {
        initGame(stmp, text);
        return 1;
    }
    if (std::strcmp(function, "killGame") == 0) {
        killGame(stmp);
        return 1;
    }
    if (std::strcmp(function, "pauseGame") == 0) {
        if (int8_t* paused = gameByte("paused")) *paused = 1;
        return 1;
    }
    if (std::strcmp(function, "unpauseGame") == 0) {
        if (int8_t* fadeIn = gameByte("isGlobalFadeInFinished")) *fadeIn = 1;
        return 1;
    }
    if (std::strcmp(function, "registerLevel") == 0) {
        registerLevel(stmp, text);
        return 0;
    }
    return 0;
}
