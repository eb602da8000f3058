// The castle game's menu pages: their registration, the menu manager the
// game builds them with, and what the game binds into them once built.
#include "game/tarmol2/menu/tarmol2menusetup.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/menu/menu.h"
#include "base/text/fontmanager.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2glitterscripts.h"
#include "game/tarmol2/menu/tarmol2menuachievementspagescript.h"
#include "game/tarmol2/menu/tarmol2menucastlepagescript.h"
#include "game/tarmol2/menu/tarmol2menucastleselectpagescript.h"
#include "game/tarmol2/menu/tarmol2menufinalwinpagescript.h"
#include "game/tarmol2/menu/tarmol2menuhighscorespagescript.h"
#include "game/tarmol2/menu/tarmol2menulevelselectscript.h"
#include "game/tarmol2/menu/tarmol2menumainmenupagescript.h"
#include "game/tarmol2/menu/tarmol2menumappagescript.h"
#include "game/tarmol2/menu/tarmol2menuoptionshamsterscript.h"
#include "game/tarmol2/menu/tarmol2menuoptionspagescript.h"
#include "game/tarmol2/menu/tarmol2menuprofilepagescript.h"
#include "game/tarmol2/menu/tarmol2menuprofilesettingspagescript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "game/tarmol2/menu/tarmol2menuterritorybuttonscript.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/iinput.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "sound/filewave.h"
#include "sound/wavebank.h"
#include "kernel/dependencygraph.h"
#include "script/nativestructcontainer.h"
#include "script/registeronce.h"
#include "script/scriptsystem.h"

namespace {

// Looks the element up by id at the moment of the call, so the menu must already be loaded, and a
// rebuilt menu needs its pointers bound again.
void setPointer(const char* id, const char* name, const void* pointer)
{
    tarmol2SetPointer(tarmol2MenuEnvironment(id), name, pointer);
}

} // namespace

// Record descriptions go to structs and script resources to scripts. Where a script has both, its
// description is registered ahead of the script, here and in each later group. A second call
// changes nothing, and a script registered earlier under the same name wins over the one given
// here.
void registerTarmol2MenuPageScripts(cScriptSystem* scripts, cNativeStructContainer* structs)
{
    registerTarmol2GlitterScripts(scripts, structs);
    registerNativeStructOnce<cTarmol2MenuMainMenuPageScriptNativeStructDescription>(
        structs, cTarmol2MenuMainMenuPageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuMapPageScriptNativeStructDescription>(structs,
                                                                               cTarmol2MenuMapPageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuOptionsPageScriptNativeStructDescription>(
        structs, cTarmol2MenuOptionsPageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuTerritoryButtonScriptNativeStructDescription>(
        structs, cTarmol2MenuTerritoryButtonScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuAchievementsPageScriptNativeStructDescription>(
        structs, cTarmol2MenuAchievementsPageScript::RECORD_NAME);

    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuNewGameButtonScript>>(
        scripts, cTarmol2MenuNewGameButtonScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuProfileSettingsPageScript>>(
        scripts, cTarmol2MenuProfileSettingsPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuMsgBoxDeleteProgressScript>>(
        scripts, cTarmol2MenuMsgBoxDeleteProgressScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuHighScoresPageScript>>(
        scripts, cTarmol2MenuHighScoresPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuDifficultyButtonScript>>(
        scripts, cTarmol2MenuDifficultyButtonScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuMainMenuPageScript>>(
        scripts, cTarmol2MenuMainMenuPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuMapPageScript>>(
        scripts, cTarmol2MenuMapPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuOptionsPageScript>>(
        scripts, cTarmol2MenuOptionsPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuTerritoryButtonScript>>(
        scripts, cTarmol2MenuTerritoryButtonScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuAchievementsPageScript>>(
        scripts, cTarmol2MenuAchievementsPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuScrollingStoryPageScript>>(
        scripts, cTarmol2MenuScrollingStoryPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuFullScreenButtonScript>>(
        scripts, cTarmol2MenuFullScreenButtonScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuGenderCheckboxScript>>(
        scripts, cTarmol2MenuGenderCheckboxScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuMsgBoxDeleteProfileScript>>(
        scripts, cTarmol2MenuMsgBoxDeleteProfileScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuMsgBoxSelectTutorialScript>>(
        scripts, cTarmol2MenuMsgBoxSelectTutorialScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuProfileDetailsButtonScript>>(
        scripts, cTarmol2MenuProfileDetailsButtonScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuProfileFieldScript>>(
        scripts, cTarmol2MenuProfileFieldScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuProfilePageScript>>(
        scripts, cTarmol2MenuProfilePageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2UrlScript>>(scripts, cTarmol2UrlScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuCastleSelectPageScript>>(
        scripts, cTarmol2MenuCastleSelectPageScript::SCRIPT_NAME);
    registerNativeStructOnce<cTarmol2MenuLevelSelectPageScriptNativeStructDescription>(
        structs, cTarmol2MenuLevelSelectPageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuLevelSelectButtonScriptNativeStructDescription>(
        structs, cTarmol2MenuLevelSelectButtonScript::RECORD_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuLevelSelectPageScript>>(
        scripts, cTarmol2MenuLevelSelectPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuLevelSelectButtonScript>>(
        scripts, cTarmol2MenuLevelSelectButtonScript::SCRIPT_NAME);
    registerNativeStructOnce<cTarmol2MenuFinalWinPageScriptNativeStructDescription>(
        structs, cTarmol2MenuFinalWinPageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuOptionsHamsterScriptNativeStructDescription>(
        structs, cTarmol2MenuOptionsHamsterScript::RECORD_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuFinalWinPageScript>>(
        scripts, cTarmol2MenuFinalWinPageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuOptionsHamsterScript>>(
        scripts, cTarmol2MenuOptionsHamsterScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuSubmitScoreMessageBoxScript>>(
        scripts, cTarmol2MenuSubmitScoreMessageBoxScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuScoreSubmitNameFieldScript>>(
        scripts, cTarmol2MenuScoreSubmitNameFieldScript::SCRIPT_NAME);
    registerNativeStructOnce<cTarmol2MenuCastlePageScriptNativeStructDescription>(
        structs, cTarmol2MenuCastlePageScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MenuCastleItemScriptNativeStructDescription>(
        structs, cTarmol2MenuCastleItemScript::RECORD_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuCastlePageScript>>(
        scripts, cTarmol2MenuCastlePageScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2MenuCastleItemScript>>(
        scripts, cTarmol2MenuCastleItemScript::SCRIPT_NAME);
    registerScriptResourceOnce<tTarmol2ScriptResource<cTarmol2NewLandTypePageScript>>(
        scripts, cTarmol2NewLandTypePageScript::SCRIPT_NAME);
}

// Attaches the kernel's shared menu to this game and gives it what its pages have in common. It
// builds no pages: initMenuObjects does that with load. A non-null menuPages marks the menu as
// attached, so a repeated call returns early, and killMenuPages clears it to allow a new
// attachment.
void cTarmol2::initMenuPages()
{
    static const char* method = "cTarmol2::initMenuPages";
    auto* menu = kernelService<cMenu>(ClassID::MENU);
    if (!menu || menuPages) return;
    menuPages = menu;
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        fonts->loadFont(TARMOL2_MENU_FONT);
        fonts->setFontLocked(TARMOL2_MENU_FONT, true);
    }
    menu->loadXml(TARMOL2_MENU_FILE);
    registerZombieModeCheats(menu);
    menu->setMenuScriptComponent(menuScriptComponent);
    menu->setView(view);
    menu->setCamera(getCamera());
    if (mainRenderTarget) menu->addRenderTarget(mainRenderTarget);
    // Common parameters are kept in the menu by name, outside any single page, so they are set
    // here before initMenuObjects loads the pages. killMenuPages sets the profile back to null
    // under the same name, so the two strings must match.
    menu->addCommonScriptParameterVoid("profile", profile);
    menu->addCommonScriptParameterVoid("achievementScriptComponent", nullptr);
    if (cDependencyGraph* g = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) menu->insert(g, 1);
    // A missing initMainMenu block is only logged. menuPages stays set, and runMenuPageSequence
    // later returns false for a name it cannot find.
    if (!menu->findBlock("initMainMenu", true)) KLOG_ERR(MODULE_GAME, method, "No menu in <%s>", TARMOL2_MENU_FILE);
}

// Undoes initMenuPages. The pages are unloaded first, while their view, camera, render target and
// profile are still in place, and menuPages is cleared last because each step goes through it.
// Without an attached menu it does nothing.
void cTarmol2::killMenuPages()
{
    if (!menuPages) return;
    menuPages->unload();
    if (cDependencyGraph* g = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) menuPages->remove(g);
    // The menu outlives the game: it keeps nothing the game is about to free.
    if (mainRenderTarget) menuPages->removeRenderTarget(mainRenderTarget);
    menuPages->setMenuScriptComponent(nullptr);
    menuPages->setView(nullptr);
    menuPages->setCamera(nullptr);
    menuPages->addCommonScriptParameterVoid("profile", nullptr);
    menuPages = nullptr;
}

// Checks the name with findBlock first, so an unknown sequence gives false without a command being
// issued. True means that runCommand returned a value above zero.
bool cTarmol2::runMenuPageSequence(const char* name)
{
    if (!menuPages || !name || !menuPages->findBlock(name, true)) return false;
    // Holds a name of up to 45 characters with its two quotes and the terminator: initMainMenu
    // takes 14 characters plus the terminator.
    char quoted[48];
    std::snprintf(quoted, sizeof(quoted), "'%s'", name);
    KLOG_MSG(MODULE_GAME, "cTarmol2::runMenuPageSequence", "Menu sequence %s", name);
    return menuPages->runCommand("runSequence", quoted) > 0;
}

namespace {

// The menu's sounds, loaded with the menu so that none loads while it plays.
const char* const MENU_WAVES[] = {"sound/magicPowder.wav", "sound/menu_move.wav", "sound/menu_select.wav",
                                  "sound/bird.wav",        "sound/bird_zombie.wav", "sound/gopher.wav",
                                  "sound/Zombie.wav"};

// Counts the waves that have data after loading, so one that failed shows in the log as 6 of 7. A
// missing bank gives 0 of 7, and the menu is built all the same.
void preloadMenuWaves()
{
    auto* bank = kernelService<cWaveBank>(ClassID::WAVE_BANK);
    uint32_t loaded = 0;
    for (const char* name : MENU_WAVES)
        if (cFileWave* wave = bank ? bank->getWave(name) : nullptr) {
            wave->load();
            if (wave->getData(0)) ++loaded;
        }
    KLOG_MSG(MODULE_GAME, "cTarmol2::initMenuObjects", "Menu sounds preloaded: %u of %u", unsigned(loaded),
             unsigned(sizeof(MENU_WAVES) / sizeof(MENU_WAVES[0])));
}

} // namespace

// Builds the pages in a fixed order: load creates the environments, values are written into them
// by id, sounds and level of detail data are loaded, and the scripts are initialised last. Binding
// after initScript would be too late for init code that reads the values, such as that of the
// territory buttons, which name their graph from territoryId.
void cTarmol2::initMenuObjects(cTarmol2* game)
{
    if (!game || !game->menuPages) return;
    cMenu* menu = game->menuPages;
    // A menu built again (a level played from it without leaving it) starts afresh.
    menu->unload();
    menu->load();
    game->inMenu = true;
    setPointer("options", "tarmol2", game);
    setPointer("profiles", "mainRenderTarget", game->mainRenderTarget);
    // At least six profile fields are numbered, and more if there are more players: 3 players give
    // indices 0 to 5, and 8 give 0 to 7. An id that has no field in the menu is passed over.
    const uint32_t players = game->profile ? game->profile->getNumPlayers() : 0;
    for (uint32_t i = 0; i < (players > 6 ? players : 6); ++i) {
        char id[32];
        std::snprintf(id, sizeof(id), "profile_field_%u", i);
        if (int32_t* index = tarmol2Int(tarmol2MenuEnvironment(id), "profileIndex")) *index = int32_t(i);
    }
    // Binds one territory button and reports whether it exists, which is what ends the loop below.
    // The button learns its own number here and later builds its graph, glow and castle names from
    // it.
    auto bindTerritory = [game](uint32_t t) {
        char id[32];
        std::snprintf(id, sizeof(id), "territory%u", t);
        IScriptEnvironment* button = tarmol2MenuEnvironment(id);
        if (!button) return false;
        tarmol2SetPointer(button, "view", game->view);
        tarmol2SetPointer(button, "mainRenderTarget", game->mainRenderTarget);
        if (uint8_t* own = button->hasParameter("territoryId") ? button->fieldAddress<uint8_t>("territoryId") : nullptr)
            *own = uint8_t(t);
        return true;
    };
    // The tutorial is bound by itself, ahead of the numbered run. The loop has no upper bound and
    // stops at the first number without a button, so the ids must be contiguous: with territory0,
    // territory1 and territory3, only 0 and 1 would be bound by it.
    bindTerritory(TARMOL2_TUTORIAL);
    for (uint32_t t = 0; bindTerritory(t); ++t) {
    }
    for (uint32_t d = 0; d <= 4; ++d) {
        char id[40];
        std::snprintf(id, sizeof(id), "profileSettings_difficulty%u", d);
        if (int32_t* difficulty = tarmol2Int(tarmol2MenuEnvironment(id), "difficulty")) *difficulty = int32_t(d);
    }
    if (IScriptEnvironment* map = tarmol2MenuEnvironment("map"); map && map->hasParameter("menuScriptEnvironment"))
        map->setPointer("menuScriptEnvironment",
                        game->menuScriptComponent ? game->menuScriptComponent->getEnvironment() : nullptr);
    preloadMenuWaves();
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();
    // Every page and item starts now, with what was bound above, before the
    // first page is shown and sends them its events.
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    KLOG_MSG(MODULE_GAME, "cTarmol2::initMenuObjects", "Menu built: %u pages", unsigned(menu->getNPage()));
    // Within a page the items are initialised before the page's own script, so a page script can
    // count on its items having been through init.
    for (uint8_t i = 0; scripts && i < menu->getNPage(); ++i) {
        cMenu::tPage* page = menu->getPage(i);
        for (uint8_t j = 0; j < page->nItem; ++j)
            if (page->items[j].script) scripts->initScript(page->items[j].script);
        if (page->script) scripts->initScript(page->script);
    }
}

// Takes the pages down but keeps the menu attached: menuPages stays set, so initMenuObjects can
// build them again, whereas killMenuPages ends the attachment. unloadAll covers the whole bank,
// not just MENU_WAVES, so the menu's sounds are loaded anew at the next build.
void cTarmol2::unloadMenuPages()
{
    if (!tarmol2 || !tarmol2->menuPages) return;
    tarmol2->menuPages->unload();
    // The menu's sounds go with it.
    if (auto* bank = kernelService<cWaveBank>(ClassID::WAVE_BANK)) bank->unloadAll();
    tarmol2->inMenu = false;
}

// Writes into the buttons of a loaded menu, taking the territory just played from stmp. The flag
// is set to 1 on a territory completed for the first time and to 0 on the others, so no older mark
// remains. The territory button script reads it in init, where it makes the powder objects, and
// again in step.
void cTarmol2MenuScript::markMenuAfterGame(cTarmol2MenuScriptNativeStruct* stmp)
{
    ITarmol2Profile* profile = stmp ? stmp->profile : nullptr;
    if (!profile) return;
    auto done = [profile](uint8_t t) { return profile->getTerritoryCompleted(t, ITarmol2Profile::ACTIVE_DIFFICULTY); };
    const uint8_t t = stmp->territoryId;
    for (uint8_t i = 0; i < TARMOL2_NUM_TERRITORIES; ++i) {
        char id[32];
        std::snprintf(id, sizeof(id), "territory%u", unsigned(i));
        IScriptEnvironment* button = tarmol2MenuEnvironment(id);
        uint8_t* flag = button && button->hasParameter("showConqueringAnimation")
                            ? button->fieldAddress<uint8_t>("showConqueringAnimation")
                            : nullptr;
        // The range test comes first, so completion is asked only for an id within the
        // territories; any other id leaves all flags at 0.
        if (flag) *flag = t < TARMOL2_NUM_TERRITORIES && !stmp->wasPreviouslyConquered && done(t) && i == t ? 1 : 0;
    }
    int32_t* newLand = tarmol2Int(tarmol2MenuEnvironment("newLandType"), "newLandType");
    if (!newLand) return;
    // These cases follow the unlock rules. Finishing 7 when 9 is done, or 9 when 7 is done, gives
    // 1, the same condition that opens territory 8; finishing 14 gives 2, and 14 is what opens 11.
    // A territory conquered before gives -1. Otherwise, as when 7 is finished with 9 still open,
    // the field keeps its value.
    if (stmp->wasPreviouslyConquered)
        *newLand = -1;
    else if ((t == 7 || t == 9) && done(7) && done(9))
        *newLand = 1;
    else if (t == 14 && done(14))
        *newLand = 2;
}
