/*
 * Runs the map page, where the player picks a territory, sees a new conquest marked and may be
 * shown an unlocked power-up. The menu calls it by name through callFunction, and step fades the
 * power-up window. The choice of territory and castle passes through the menu script's record,
 * which flowOf fetches and which also says whether a territory was just conquered. onShow consumes
 * that news once and sets an active flag that onHide must clear before the page can be prepared
 * again. Territory buttons are separate menu items, reached by ids such as "territory3".
 */
#include "game/tarmol2/menu/tarmol2menumappagescript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuMapPageScriptNativeStruct;
// Stored in territoryId while no territory is chosen.
constexpr uint8_t NO_TERRITORY = 255;
// Length of the fade in seconds. stepPowerupWindow multiplies its timer by 2 to reach an alpha of
// 1 after this time, so the two numbers must change together.
constexpr float POWERUP_FADE = 0.5f;

// Fetches the menu script's record, which holds the state shared between pages. It can be null at
// several points, so callers check the result.
cTarmol2MenuScriptNativeStruct* flowOf(tRecord* stmp)
{
    IScriptEnvironment* environment = stmp ? stmp->menuScriptEnvironment : nullptr;
    return environment ? static_cast<cTarmol2MenuScriptNativeStruct*>(environment->getParameter(cTarmol2MenuScript::RECORD_NAME))
                       : nullptr;
}

// Counts a territory as not completed when there is no profile, so callers can use the profile
// after a true result.
bool completed(ITarmol2Profile* profile, uint8_t territory)
{
    return profile && profile->getTerritoryCompleted(territory, ITarmol2Profile::ACTIVE_DIFFICULTY);
}

void territoryName(char* out, size_t size, uint32_t territory) { std::snprintf(out, size, "territory%u", territory); }

// The power-up window's parts that fade together.
void eachPowerupPart(tRecord* stmp, void (*apply)(tRecord*, IObject*, float), float value)
{
    apply(stmp, stmp->powerupTitle, value);
    apply(stmp, stmp->powerupBackground, value);
    // onShow uses TARMOL2_NUM_UNLOCKABLE_POWERUPS to mean no power-up; the test keeps that value
    // from indexing past the array.
    if (stmp->powerupId < TARMOL2_NUM_UNLOCKABLE_POWERUPS) apply(stmp, stmp->powerupDescriptions[stmp->powerupId], value);
    apply(stmp, stmp->powerupClose, value);
}

// The three helpers share one signature so that eachPowerupPart can take any of them; showing and
// hiding ignore the value.
void hidePart(tRecord* stmp, IObject* object, float) { tarmol2ShowObject(stmp->level, object, false); }
void showPart(tRecord* stmp, IObject* object, float) { tarmol2ShowObject(stmp->level, object, true); }
void alphaPart(tRecord*, IObject* object, float alpha) { tarmol2SetObjectAlpha(object, alpha); }

} // namespace

// Indexed by territory id, giving the power-up its first conquest unlocks; 255 stands for none.
// onShow looks up the conquered territory here without a bounds check, so the table must cover the
// ids its loop can reach.
const uint8_t cTarmol2MenuMapPageScript::unlockedPowerupByTerritory[17] = {5,   4,   2,   255, 1,   8,   7,   3,  255,
                                                                           6,   255, 255, 255, 255, 255, 255, 255};

cTarmol2MenuMapPageScriptNativeStructDescription::cTarmol2MenuMapPageScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuMapPageScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(menuScriptEnvironment, "IScriptEnvironment*");
    MEMBER(achievementScriptComponent, "IScriptComponent*");
    MEMBER(profile, "ITarmol2Profile*");
    MEMBER(powerupTitle, "IObject*");
    MEMBER(powerupBackground, "IObject*");
    MEMBER(powerupClose, "IObject*");
    MEMBER(powerupDescriptions, "IObject*[TARMOL2_NUM_UNLOCKABLE_POWERUPS]");
    MEMBER(territoryFlashMask, "int32");
    MEMBER(territoryId, "uint8");
    MEMBER(castleId, "uint8");
    MEMBER(active, "uint8");
    MEMBER(powerupFadeState, "uint8");
    MEMBER(powerupId, "uint8");
    MEMBER(padding, "char[2]");
    MEMBER(powerupFadeTimer, "float");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuMapPageScriptNativeStruct));
}

// Looks up the parts of the power-up window by name and starts with no territory chosen. Without a
// level the lookups are skipped, and the assertions check whatever the record already holds.
void cTarmol2MenuMapPageScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuMapPageScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    ILevel* level = stmp->level;
    stmp->territoryId = NO_TERRITORY;
    if (level) {
        stmp->powerupTitle = level->getInstanceByName("map_powerupUnlocked");
        stmp->powerupBackground = level->getInstanceByName("map_powerupBackground");
        stmp->powerupClose = level->getInstanceByName("map_powerupClose");
        for (uint32_t i = 0; i < TARMOL2_NUM_UNLOCKABLE_POWERUPS; ++i) {
            char name[40];
            // The index is padded to two digits, so entry 3 is named "map_powerupDescription03".
            std::snprintf(name, sizeof(name), "map_powerupDescription%02u", i);
            stmp->powerupDescriptions[i] = level->getInstanceByName(name);
        }
    }
    KASSERT(MODULE_GAME, method, stmp->powerupTitle != NULL);
    KASSERT(MODULE_GAME, method, stmp->powerupBackground != NULL);
    // The close button stays disabled until onShow opens the window.
    tarmol2CallMenuItem("map_powerupClose", "setEnabled", "false");
}

// Finds the lowest territory id that is unlocked but not yet completed. If there is none, for
// example when everything is conquered, the last territory is returned, so the caller still gets a
// valid id.
uint8_t cTarmol2MenuMapPageScript::nextTerritory(ITarmol2Profile* profile)
{
    for (uint8_t n = 0; n < TARMOL2_NUM_TERRITORIES; ++n) {
        char text[8];
        std::snprintf(text, sizeof(text), "%u", unsigned(n));
        // The button "territory0" is asked about all the ids; the one in question travels in the
        // text argument.
        if (tarmol2CallMenuItem("territory0", "isTerritoryUnlocked", text) == 1 && !completed(profile, n)) return n;
    }
    return TARMOL2_NUM_TERRITORIES - 1;
}

// Lets the territory's own button place the cursor, since the position belongs to that button.
void cTarmol2MenuMapPageScript::alignMouseToNextTerritory(tRecord* stmp)
{
    const uint8_t n = nextTerritory(stmp->profile);
    char id[16], text[8];
    territoryName(id, sizeof(id), n);
    std::snprintf(text, sizeof(text), "%u", unsigned(n));
    tarmol2CallMenuItem(id, "alignMouseToTerritory", text);
}

// Prepares the page: resets the power-up window, updates the way to the next map, marks a fresh
// conquest and places the cursor.
void cTarmol2MenuMapPageScript::onShow(tRecord* stmp)
{
    // A repeated show without a hide in between is ignored, which keeps an open power-up window
    // and its fade intact.
    if (stmp->active) return;
    ITarmol2Profile* profile = stmp->profile;
    tarmol2CallMenuItem("map_smoke", "setEnabled", "true");
    // Records this as the current map, so the main menu's setMapPage returns here next time.
    if (profile) profile->setMapPage(0);
    const uint8_t difficulty = profile ? profile->getDifficulty() : 0;
    stmp->powerupFadeState = tRecord::FADE_HIDDEN;
    // Set before anything can open the window, so that no description is selected.
    stmp->powerupId = TARMOL2_NUM_UNLOCKABLE_POWERUPS;
    tarmol2ShowObject(stmp->level, stmp->powerupTitle, false);
    tarmol2ShowObject(stmp->level, stmp->powerupBackground, false);
    tarmol2ShowObject(stmp->level, stmp->powerupClose, false);
    for (IObject* description : stmp->powerupDescriptions) tarmol2ShowObject(stmp->level, description, false);
    tarmol2CallMenuItem("map_powerupClose", "setEnabled", "false");

    tarmol2CallMenuItem("nextMap", "setVisible", "false");
    // The compass and the next-map button exclude each other: the compass shows until Greemland is
    // conquered, and after that the button is enabled.
    const bool greenDone = cTarmol2::isGreemlandConquered();
    tarmol2ShowInstance(stmp->level, "compass", !greenDone);
    tarmol2CallMenuItem("nextMap", "setEnabled", greenDone ? "true" : "false");

    cTarmol2MenuScriptNativeStruct* flow = flowOf(stmp);
    for (uint8_t i = 0; i < TARMOL2_NUM_TERRITORIES; ++i) {
        char id[16];
        territoryName(id, sizeof(id), i);
        IScriptEnvironment* button = tarmol2MenuEnvironment(id);
        if (!button) continue;
        // White with zero alpha makes the glow invisible until something raises the alpha again.
        if (IObject** glow = button->fieldAddress<IObject*>("glowObject")) {
            static const float CLEAR[4] = {1, 1, 1, 0};
            tarmol2SetObjectColor(*glow, CLEAR);
        }
        // From here on, the loop body runs just for the territory that was conquered a moment ago.
        if (!flow || !flow->justConquered || flow->territoryId != i) continue;
        // Tells the button itself about the conquest, as the shared flag is cleared after the
        // loop.
        if (uint8_t* just = button->fieldAddress<uint8_t>("justConquered")) *just = 1;
        stmp->powerupId = unlockedPowerupByTerritory[i];
        // The window opens on a first conquest that has a power-up in the table. Power-up 6 also
        // needs a difficulty other than 0, and neither 6 nor 4 is announced in zombie mode.
        bool open = !flow->wasPreviouslyConquered && stmp->powerupId != 255;
        if (stmp->powerupId == 6) open = open && difficulty != 0 && !cTarmol2::isZombieMode();
        if (stmp->powerupId == 4) open = open && !cTarmol2::isZombieMode();
        if (!open) {
            // Puts the id back to the no-power-up value, since 255 or a withheld power-up must not
            // stay selected.
            stmp->powerupId = TARMOL2_NUM_UNLOCKABLE_POWERUPS;
            continue;
        }
        // The parts are made visible here, and step then raises their alpha from 0.
        eachPowerupPart(stmp, showPart, 0.0f);
        tarmol2CallMenuItem("map_powerupClose", "setEnabled", "true");
        stmp->powerupFadeTimer = 0.0f;
        stmp->powerupFadeState = tRecord::FADE_IN;
    }
    // Cleared after the loop, which still reads it. Otherwise the next show would announce the
    // same conquest again.
    if (flow) flow->justConquered = false;
    alignMouseToNextTerritory(stmp);
    stmp->active = 1;
    stmp->territoryFlashMask = 0;
    cTarmol2::submitLeaderboardScores();
    KLOG_MSG(MODULE_GAME, "cTarmol2MenuMapPageScript::onShow", "Map: territory %u chosen", unsigned(stmp->territoryId));
}

// Switches off the page's animated items and clears the active flag, without which the next onShow
// would return at once.
void cTarmol2MenuMapPageScript::onHide(tRecord* stmp)
{
    stmp->active = 0;
    stmp->powerupFadeTimer = 0.0f;
    tarmol2CallMenuItem("map_smoke", "setEnabled", "false");
    for (uint8_t i = 0; i < TARMOL2_NUM_TERRITORIES; ++i) {
        char id[40];
        // Goes through the halberd of each territory and then its crowns, one per castle, such as
        // "map_crownPerfect3_1". A missing item is logged and skipped. Without a profile the
        // castle count is taken as 0, so no crowns are touched.
        std::snprintf(id, sizeof(id), "map_halberd%u_0", unsigned(i));
        if (!tarmol2MenuComponent(id))
            KLOG_WRN(MODULE_GAME, "cTarmol2MenuMapPageScript::onHide", "Cannot find script component: %s", id);
        else
            tarmol2CallMenuItem(id, "setEnabled", "false");
        const uint8_t castles = stmp->profile ? stmp->profile->getNumTerritoryCastles(i) : 0;
        for (uint8_t c = 0; c < castles; ++c) {
            std::snprintf(id, sizeof(id), "map_crownPerfect%u_%u", unsigned(i), unsigned(c));
            if (!tarmol2MenuComponent(id))
                KLOG_WRN(MODULE_GAME, "cTarmol2MenuMapPageScript::onHide", "Cannot find script component: %s", id);
            else
                tarmol2CallMenuItem(id, "setEnabled", "false");
        }
    }
}

// Drives the window's fade with one timer that runs up while opening and down while closing. At
// 0.25 seconds the alpha is 0.5. Closing halfway therefore continues from the current alpha
// instead of jumping. When hidden or fully shown, nothing is updated.
void cTarmol2MenuMapPageScript::stepPowerupWindow(tRecord* stmp, float dt)
{
    float alpha = 0.0f;
    if (stmp->powerupFadeState == tRecord::FADE_IN) {
        stmp->powerupFadeTimer += dt;
        alpha = 2.0f * stmp->powerupFadeTimer;
        if (stmp->powerupFadeTimer >= POWERUP_FADE) stmp->powerupFadeState = tRecord::FADE_SHOWN;
    } else if (stmp->powerupFadeState == tRecord::FADE_OUT) {
        stmp->powerupFadeTimer -= dt;
        // Once the timer has run out, the parts are really hidden and the close button is
        // disabled, so an invisible window cannot be clicked.
        if (stmp->powerupFadeTimer <= 0.0f) {
            stmp->powerupFadeState = tRecord::FADE_HIDDEN;
            eachPowerupPart(stmp, hidePart, 0.0f);
            tarmol2CallMenuItem("map_powerupClose", "setEnabled", "false");
            return;
        }
        alpha = 2.0f * stmp->powerupFadeTimer;
    } else {
        return;
    }
    if (std::isnan(alpha)) alpha = 0.0f;
    eachPowerupPart(stmp, alphaPart, alpha);
}

// Advances the fade and watches the flash mask. The achievement call is repeated on each step
// while the mask equals ALL_LIT; onShow resets the mask to 0.
void cTarmol2MenuMapPageScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    stepPowerupWindow(stmp, cWin32KernelTimer::frameSeconds());
    if (stmp->territoryFlashMask == tRecord::ALL_LIT)
        tarmol2CallComponent(stmp->achievementScriptComponent, "setLetThereBeLight", "");
}

// Moves the cursor from the next-map button to a territory button. Returns 1 for a key it takes,
// even if the cursor stays put, and -1 for others.
int32_t cTarmol2MenuMapPageScript::onNextMapKey(tRecord* stmp, const char* text)
{
    (void)stmp;
    uint32_t key = 0, state = 0;
    if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuMapPageScript::onNextMapKey")) return -1;
    // Reacts to key state 1 only, so other states of the same key do not move the cursor a second
    // time.
    if (state != 1) return -1;
    const int32_t control = tarmol2KeyControl(key);
    if (control == 0 || control == 2) {
        IScriptComponent* button = tarmol2MenuComponent("territory15");
        KASSERT(MODULE_GAME, "cTarmol2MenuMapPageScript::onNextMapKey", button != NULL);
        // A locked territory 15 is not selected, but the key still counts as used.
        if (button && tarmol2CallComponent(button, "isTerritoryUnlocked", "15") == 1)
            tarmol2CallComponent(button, "alignMouseToTerritory", "15");
        return 1;
    }
    if (control == 1 || control == 3) {
        if (!cTarmol2::isZombieMode()) {
            IScriptComponent* button = tarmol2MenuComponent("territory254");
            KASSERT(MODULE_GAME, "cTarmol2MenuMapPageScript::onNextMapKey", button != NULL);
            tarmol2CallComponent(button, "alignMouseToTerritory", "254");
        }
        return 1;
    }
    return -1;
}

// Stores the chosen territory for the menu, then opens the castle choice or starts the territory
// directly.
void cTarmol2MenuMapPageScript::selectCastleIfNecessary(tRecord* stmp)
{
    cTarmol2MenuScriptNativeStruct* flow = flowOf(stmp);
    // Written before the command goes out, so that the page or sequence it starts finds the new
    // choice. Castle 0 is preset and stays in force when no choice is offered.
    if (flow) {
        flow->territoryId = stmp->territoryId;
        flow->castleId = 0;
    }
    stmp->castleId = 0;
    ITarmol2Profile* profile = stmp->profile;
    // A choice makes sense only in a territory that is already completed and does not have exactly
    // one castle. The first test also ensures that the profile exists.
    if (completed(profile, stmp->territoryId) && profile->getNumTerritoryCastles(stmp->territoryId) != 1)
        tarmol2MenuCommand("setPage", "'castleSelect', false");
    else
        tarmol2MenuCommand("runSequence", "startTerritory");
}

// Sets off the animation by writing the button's fadeInTimer. It takes the territory from the
// menu's record, not from this page's territoryId, and does nothing unless that territory is
// completed.
void cTarmol2MenuMapPageScript::startConqueringAnimation(tRecord* stmp)
{
    cTarmol2MenuScriptNativeStruct* flow = flowOf(stmp);
    if (!flow || !completed(stmp->profile, flow->territoryId)) return;
    char id[16];
    territoryName(id, sizeof(id), flow->territoryId);
    IScriptEnvironment* button = tarmol2MenuEnvironment(id);
    float* timer = button ? button->fieldAddress<float>("fadeInTimer") : nullptr;
    KASSERT(MODULE_GAME, "cTarmol2MenuMapPageScript::startConqueringAnimation", timer != NULL);
    if (timer) *timer = 1.4f;
}

// Returns 1 for handled calls, 0 for an unknown name or missing record, and -1 where a key was not
// used.
int32_t cTarmol2MenuMapPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "alignMouseToNextChallangingTerritory") == 0) {
        alignMouseToNextTerritory(stmp);
        return 1;
    }
    if (std::strcmp(name, "backButtonOnKey") == 0) {
        // The text is the key number in decimal. Without text, key 0 is looked up.
        const int32_t control = tarmol2KeyControl(text ? uint32_t(std::strtoul(text, nullptr, 10)) : 0);
        if (control < 0 || control > 3) return -1;
        alignMouseToNextTerritory(stmp);
        return 1;
    }
    if (std::strcmp(name, "onCloseClick") == 0) {
        stmp->powerupFadeState = tRecord::FADE_OUT;
        // The fade-out counts down from the timer. If the window is closed before its first step,
        // the timer is still 0 and the window would vanish at once, so it gets the full half
        // second.
        if (stmp->powerupFadeTimer == 0.0f) stmp->powerupFadeTimer = POWERUP_FADE;
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        onShow(stmp);
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        onHide(stmp);
        return 1;
    }
    if (std::strcmp(name, "onNextMapKey") == 0) return onNextMapKey(stmp, text);
    if (std::strcmp(name, "selectCastleIfNecessary") == 0) {
        selectCastleIfNecessary(stmp);
        return 1;
    }
    if (std::strcmp(name, "showNewLandTypeIfNeeded") == 0) {
        IScriptEnvironment* page = tarmol2MenuEnvironment("newLandType");
        int32_t* value = tarmol2Int(page, "newLandType");
        if (cTarmol2::isZombieMode() || !value) return 1;
        // The text "true" forces the page open with land type 0. Otherwise it opens only if a land
        // type is waiting, with -1 meaning none.
        if (text && std::strcmp(text, "true") == 0) {
            *value = 0;
            tarmol2MenuCommand("setPage", "'newLandType', false");
        } else if (*value != -1) {
            tarmol2MenuCommand("setPage", "'newLandType', false");
        }
        return 1;
    }
    if (std::strcmp(name, "showStoryIfNeeded") == 0) {
        // The story belongs to the start of the game, so it is skipped once territory 0 is
        // completed, and also in zombie mode.
        if (cTarmol2::isZombieMode() || completed(stmp->profile, 0)) return 1;
        // Puts the cursor at half the view's width and 72 percent of its height before the story
        // page opens.
        tarmol2MoveCursorToViewFraction(0.5f, 0.72f);
        tarmol2MenuCommand("setPage", "story");
        return 1;
    }
    if (std::strcmp(name, "stopGlow") == 0) {
        stmp->territoryId = NO_TERRITORY;
        return 1;
    }
    if (std::strcmp(name, "startConqueringAnimation") == 0) {
        startConqueringAnimation(stmp);
        return 1;
    }
    return 0;
}
