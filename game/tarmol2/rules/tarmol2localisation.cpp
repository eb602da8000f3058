// The game's language: "language.lang" names it, and in any language but
// English the pictures that carry text are drawn from their materials of that
// language (the name, an underscore and the language).
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "base/resource/materialmanager.h"
#include "game/tarmol2/tarmol2.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// Each entry is a whole object name. It serves both as the name to redirect and as the stem of the
// replacement, and isLocalisedObject compares it exactly, so case and the leading slash count.
const char* const LOCALISED_OBJECTS[] = {
    "/loading_flat",
    "/Common/powerups/powerup_unlock",
    "/Common/texts/combo_bonus_new",
    "/Common/texts/youreached",
    "/Screens/mainmenu/main_menu_text",
    "/Screens/map/dlc_texts",
    "/Screens/map/map",
    "/Screens/storyscreen/storyscreen_flat",
    "/Screens/victory/victory_screen_build",
    "/Windows/classic_win",
    "/Windows/leaderboard_steam",
    "/Windows/leaderboard_steam_texts",
    "/Windows/monster_info",
    "/Windows/perfect",
    "/Windows/tutorials",
    "/Windows/worldmarkers",
    "/Windows/zm_text",
};

} // namespace

bool cTarmol2::isLocalisedObject(const char* name)
{
    if (!name) return false;
    for (const char* object : LOCALISED_OBJECTS)
        if (std::strcmp(object, name) == 0) return true;
    return false;
}

void cTarmol2::initLocalization()
{
    static const char* method = "cTarmol2::initLocalization";
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    if (!kit) return;
    kit->loadLanguageFile("language.lang");
    const char* language = kit->getLocText("__LANG__");
    // A lookup that hands back the key itself counts as failure, just like null, because the key
    // would otherwise be used as a language name and appended to every picture.
    if (!language || std::strcmp(language, "__LANG__") == 0) {
        KASSERT_FAILED(MODULE_GAME, method);
        return;
    }
    localiseObjects(kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER), language);
}

void cTarmol2::localiseObjects(cMaterialManager* materials, const char* language)
{
    // English keeps the plain names, so no change is registered for "eng".
    if (!materials || !language || std::strcmp(language, "eng") == 0) return;
    for (const char* object : LOCALISED_OBJECTS) {
        char alias[160];
        // With the language "deu", "/Windows/perfect" is redirected to "/Windows/perfect_deu".
        const int n = std::snprintf(alias, sizeof(alias), "%s_%s", object, language);
        // snprintf returns the length it wanted to write, so 160 or more means the alias was cut
        // short. The loop then stops rather than register a truncated name.
        if (n < 0 || size_t(n) >= sizeof(alias)) {
            KLOG_ERR(MODULE_GAME, "cTarmol2::localiseObjects", "Language name too long: %s", language);
            return;
        }
        materials->setMaterialChange(object, alias);
    }
}
