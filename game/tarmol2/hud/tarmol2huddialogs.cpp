/*
 * Runs the HUD's modal dialogs (pause, confirm, lose, win and monster description) as a state
 * machine kept in the tHud struct. stepDialog picks the step function by dialogType. Each step
 * takes a difference between lastVisible and visible as its first pass, sets the dialog up and
 * returns; later passes read the key fields and zero the ones they act on. stepDialogMouse feeds
 * the same path by turning a click on a button into keyReturn. A dialog ends through backToGame,
 * which resumes play, or through leave, which hands an answer to the HUD script.
 */
#include "game/tarmol2/hud/tarmol2huddialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "base/scene/skinanim.h"
#include "base/scene/uvanim.h"
#include "base/text/text.h"
#include "game/common/optionalfield.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2hudlabels.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/menu/tarmol2menupage.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"

namespace tarmol2hud {

namespace {

using tRules = cTarmol2GameScriptNativeStruct;
using tPlayer = cTarmol2PlayerControlScriptNativeStruct;

tRules* rulesOf(const tHud* hud)
{
    return optionalField<tRules>(hud->gameScriptEnvironment, cTarmol2GameScript::RECORD_NAME);
}

tPlayer* playerOf(const tHud* hud)
{
    return optionalField<tPlayer>(hud->playerControlScriptEnvironment, cTarmol2PlayerControlScript::RECORD_NAME);
}

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

// A null object or a missing HUD level is ignored, so callers pass the result of getInstanceByName
// unchecked.
void show(const tHud* hud, IObject* object, bool visible)
{
    if (!hud->hudLevel || !object) return;
    if (visible)
        hud->hudLevel->showObject(object, 1);
    else
        hud->hudLevel->hideObject(object, 1);
}

void showInstance(const tHud* hud, const char* name, bool visible)
{
    if (hud->hudLevel) show(hud, hud->hudLevel->getInstanceByName(name), visible);
}

// Scales the first two columns and keeps the third, so the object grows in its plane but not in
// depth. The result is built from base and not from the current rotation, so calling it each pass
// does not compound the scale.
void setScale(IObject* object, const Matrix3& base, float z)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    transform->setRotation(Matrix3(base.col[0] * z, base.col[1] * z, base.col[2]));
}

// The renderer drops the line's old buffers before its points change.
void clearLine(tHud* hud)
{
    ILineGeometry* line = hud->monstDescCapturingLineGeometry;
    if (!line) return;
    if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->unbindGeometry(line);
    line->clear();
}

// Called on the ways out to the map or the menu, not on a retry.
void restoreMusic(const tHud* hud)
{
    const tRules* rules = rulesOf(hud);
    ISound* sounds = kernelService<ISound>(ClassID::SOUND);
    if (rules && sounds) sounds->setVolume(rules->originalMusicVolume, ISound::VOLUME_MUSIC, nullptr);
}

// The dialog has ended the level: the menu takes over between passes.
void leave(tHud* hud, cTarmol2HudScript::eAnswer answer)
{
    // With no buttons left, hit tests and selection moves find nothing. Unlike backToGame, this
    // neither clears the pause flag nor returns the input to the player.
    hud->nButtons = 0;
    hud->dialogType = tHud::DIALOG_NONE;
    cTarmol2HudScript::answer(answer);
}

void mouseFromPlayer(tHud* hud)
{
    if (const tPlayer* player = playerOf(hud)) {
        // Current and last position are set together, so taking over the pointer does not count as
        // a mouse move in stepDialogMouse.
        hud->mousePosX = hud->lastMousePosX = player->mouseX;
        hud->mousePosY = hud->lastMousePosY = player->mouseY;
    }
}

// Gives the pointer in layout units, the space of the button boxes. The transformed point is a
// fraction of the screen, so 0.5 lands at half of WIDTH or HEIGHT.
void mouseInLayout(const tHud* hud, float* x, float* y)
{
    float point[2] = {hud->mousePosX, hud->mousePosY};
    if (hud->view) hud->view->transformMouseToScreenPosition(point);
    *x = point[0] * float(cTarmol2::WIDTH);
    *y = point[1] * float(cTarmol2::HEIGHT);
}

// The boxes come from the highlighted images: object position plus local box, with no rotation or
// scale. They are a snapshot, so this must run again after a button has been moved. An object
// without a space partition component gets a box of zero size at its position.
void computeButtonBoxes(tHud* hud)
{
    for (uint8_t i = 0; i < hud->nButtons; ++i) {
        IObject* object = hud->highlightedButtons[i];
        float at[3] = {0, 0, 0};
        tarmol2ObjectPosition(object, at);
        Vector4 lo(0, 0, 0, 0), hi(0, 0, 0, 0);
        auto* space = object ? static_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                             : nullptr;
        if (space) space->getLocalBox(&lo, &hi);
        hud->buttonBoundingBoxes[i][0] = at[0] + lo.x;
        hud->buttonBoundingBoxes[i][1] = at[1] + lo.y;
        hud->buttonBoundingBoxes[i][2] = at[0] + hi.x;
        hud->buttonBoundingBoxes[i][3] = at[1] + hi.y;
    }
}

void highlight(tHud* hud, int8_t index, bool highlighted)
{
    // An index of -1 means nothing is highlighted, and callers pass it freely.
    if (index < 0 || index >= int8_t(hud->nButtons)) return;
    show(hud, hud->buttons[index], !highlighted);
    show(hud, hud->highlightedButtons[index], highlighted);
}

// Left and up move back, right and down on; with nothing highlighted they
// start again at the last highlighted button.
void stepSelectionKeys(tHud* hud)
{
    if (hud->nButtons == 0) return;
    const bool back = hud->keyLeft != 0.0f || hud->keyUp != 0.0f;
    const bool on = hud->keyRight != 0.0f || hud->keyDown != 0.0f;
    if (!back && !on) return;
    if (hud->activeButtonIndex < 0) {
        // The last index is -1 if the dialog opened with nothing highlighted; the keys then start
        // at button 0.
        const int8_t last = hud->lastActiveButtonIndex >= 0 && hud->lastActiveButtonIndex < int8_t(hud->nButtons)
                                ? hud->lastActiveButtonIndex
                                : 0;
        hud->activeButtonIndex = last;
        hud->lastActiveButtonIndex = last;
        highlight(hud, last, true);
        tarmol2PlayCue("menu_move");
        return;
    }
    // Back wins when keys of both directions are down.
    moveButtonSelection(hud, back ? -1 : 1);
}

void stepBlink(tHud* hud, float dt)
{
    if (!hud->blinkObject) return;
    hud->blinkTimer -= dt;
    if (hud->blinkTimer >= 0.0f) return;
    if (hud->isBlinking) {
        show(hud, hud->blinkObject, false);
        hud->isBlinking = 0;
        // The next blink comes after 1 s for a random value of 0 and after 6 s for 32767. The
        // object then stays visible for 0.1 s.
        hud->blinkTimer = float(krvRand()) * 5.0f / 32767.0f + 1.0f;
    } else {
        show(hud, hud->blinkObject, true);
        hud->isBlinking = 1;
        hud->blinkTimer = 0.1f;
    }
}

// A button's place in its table becomes its index in the dialog, and the steps compare the chosen
// index with fixed numbers. Reordering a table means changing those comparisons too. The null pair
// ends the table.
const tButtonNames PAUSE_BUTTONS[] = {{"pause.return_to_game", "pause.return_to_game_highlighted"},
                                      {"pause.retry", "pause.retry_highlighted"},
                                      {"pause.back_to_map", "pause.back_to_map_highlighted"},
                                      {nullptr, nullptr}};
const tButtonNames CONFIRM_BUTTONS[] = {
    {"confirm.ok", "confirm.ok_highlighted"}, {"confirm.back", "confirm.back_highlighted"}, {nullptr, nullptr}};
const tButtonNames LOSE_BUTTONS[] = {{"lose.retry", "lose.retry_highlighted"},
                                     {"lose.back_to_map", "lose.back_to_map_highlighted"},
                                     {"lose.quit_to_menu", "lose.quit_to_menu_highlighted"},
                                     {nullptr, nullptr}};
const tButtonNames WIN_BUTTONS[] = {{"win.continue", "win.continue_highlighted"}, {nullptr, nullptr}};
const tButtonNames MONSTER_BUTTONS[] = {{"monsterDescription_OK", "monsterDescription_OK_highlighted"},
                                        {nullptr, nullptr}};

// These values are indices into PAUSE_BUTTONS and must keep its order.
enum ePauseButton : int8_t { PAUSE_RETURN, PAUSE_RETRY, PAUSE_BACK_TO_MAP };

void setUpPause(tHud* hud)
{
    // The whole group is shown first, which brings up the normal and the highlighted image of
    // every button as well as the blink object. activateDialog then hides one image of each pair,
    // and the blink object is hidden last. In another order the group call would show them again.
    setGroupObjectsVisible("pause", hud, true);
    setDialogButtons(hud, PAUSE_BUTTONS);
    // Starts at the button chosen last, so coming back from the confirm dialog highlights the
    // entry that opened it.
    activateDialog(hud, hud->lastActivePauseButtonIndex);
    hud->blinkObject = hud->hudLevel ? hud->hudLevel->getInstanceByName("pause.squirrelBlink") : nullptr;
    show(hud, hud->blinkObject, false);
    hud->blinkTimer = float(krvRand()) * 5.0f / 32767.0f + 1.0f;
    hud->isBlinking = 0;
}

// The question is text and not part of the object group, so closing the dialog empties the lines
// instead of hiding them.
void setConfirmLines(tHud* hud, bool filled)
{
    static const char* const LINES[NUM_CONFIRM_QUESTIONS] = {"Your progress on this level", "will be lost!"};
    for (uint32_t i = 0; i < NUM_CONFIRM_QUESTIONS; ++i)
        if (cText* line = hud->confirmQuestion[i]) {
            line->setText(filled ? tarmol2LocText(LINES[i]) : "");
            line->resolve();
        }
}

// Declared ahead because the pause and confirm steps call each other. The calls do not loop: each
// one is made with lastVisible at 0 while visible is still set, so the called step does its setup
// and returns.
void stepConfirmDialog(tHud* hud, float dt);

void stepPauseDialog(tHud* hud, float dt)
{
    if (hud->lastVisible != hud->visible) {
        setUpPause(hud);
        hud->lastVisible = hud->visible;
        return;
    }
    stepBlink(hud, dt);
    if (hud->keyEsc != 0.0f || hud->keyStart != 0.0f) {
        hud->visible = hud->lastVisible = 0;
        // Zeroing a key consumes it, so no later step acts on the same press.
        hud->keyEsc = hud->keyStart = 0.0f;
        // Leaving by key forgets the earlier choice, so the next pause starts at the first button.
        hud->lastActivePauseButtonIndex = 0;
        tarmol2PlayCue("menu_select");
        backToGame(hud);
        return;
    }
    stepSelectionKeys(hud);
    if (hud->keyReturn == 0.0f || hud->activeButtonIndex < 0) return;
    // The confirm dialog reads this later to tell a retry from a return to the map, as both
    // entries lead to the same question.
    hud->lastActivePauseButtonIndex = hud->activeButtonIndex;
    hud->keyReturn = 0.0f;
    // visible stays set while lastVisible drops to 0, which is the signal for the next dialog to
    // set itself up.
    hud->lastVisible = 0;
    tarmol2PlayCue("menu_select");
    if (hud->activeButtonIndex == PAUSE_RETURN) {
        hud->visible = 0;
        backToGame(hud);
        return;
    }
    setGroupObjectsVisible("pause", hud, false);
    hud->dialogType = tHud::DIALOG_CONFIRM;
    // Stepping the new dialog at once shows its objects in the same pass in which the pause group
    // was hidden.
    stepConfirmDialog(hud, dt);
}

// Leaves visible alone and resets lastVisible, so a pause step that follows builds its dialog
// again. The caller still has to set dialogType.
void closeConfirm(tHud* hud)
{
    setGroupObjectsVisible("confirm", hud, false);
    show(hud, hud->blinkObject, false);
    setConfirmLines(hud, false);
    hud->lastVisible = 0;
}

void stepConfirmDialog(tHud* hud, float dt)
{
    if (hud->lastVisible != hud->visible) {
        setGroupObjectsVisible("confirm", hud, true);
        setDialogButtons(hud, CONFIRM_BUTTONS);
        // Opens on "confirm.back", so a second press of Return goes back to the pause dialog
        // instead of giving up the level.
        activateDialog(hud, 1);
        setConfirmLines(hud, true);
        hud->lastVisible = hud->visible;
        return;
    }
    stepBlink(hud, dt);
    if (hud->keyEsc != 0.0f) {
        closeConfirm(hud);
        hud->keyEsc = 0.0f;
        tarmol2PlayCue("menu_select");
        hud->dialogType = tHud::DIALOG_PAUSE;
        stepPauseDialog(hud, dt);
        return;
    }
    stepSelectionKeys(hud);
    if (hud->keyReturn == 0.0f || hud->activeButtonIndex < 0) return;
    // Kept in a local because the pause step below sets up its own buttons and overwrites
    // activeButtonIndex.
    const int8_t chosen = hud->activeButtonIndex;
    closeConfirm(hud);
    hud->keyReturn = 0.0f;
    tarmol2PlayCue("menu_select");
    if (chosen != 0) {
        hud->dialogType = tHud::DIALOG_PAUSE;
        stepPauseDialog(hud, dt);
        return;
    }
    hud->visible = 0;
    // The answer depends on the pause button that led here; any choice other than PAUSE_RETRY goes
    // to the map.
    if (hud->lastActivePauseButtonIndex == PAUSE_RETRY) {
        leave(hud, cTarmol2HudScript::ANSWER_RETRY);
    } else {
        restoreMusic(hud);
        leave(hud, cTarmol2HudScript::ANSWER_BACK_TO_MAP);
    }
}

void stepLoseDialog(tHud* hud)
{
    if (hud->lastVisible != hud->visible) {
        // Showing the group also shows both reason texts; the two showInstance calls below leave
        // one of them. This order has to stay.
        setGroupObjectsVisible("player_lose", hud, true);
        setDialogButtons(hud, LOSE_BUTTONS);
        activateDialog(hud, 0);
        mouseFromPlayer(hud);
        // The reason: no time left, or no lives left.
        const tPlayer* player = playerOf(hud);
        // Lives left mean that the time ran out. Without a player record the dialog reports lost
        // lives.
        const bool outOfTime = player && player->life != 0;
        showInstance(hud, "lose.run_out_of_time", outOfTime);
        showInstance(hud, "lose.run_out_of_lives", !outOfTime);
        hud->lastVisible = hud->visible;
        return;
    }
    // With nothing highlighted, back starts at the last button and on at the first.
    const bool back = hud->keyLeft != 0.0f || hud->keyUp != 0.0f;
    const bool on = hud->keyRight != 0.0f || hud->keyDown != 0.0f;
    if (hud->nButtons && (back || on)) {
        if (hud->activeButtonIndex < 0) {
            hud->activeButtonIndex = hud->lastActiveButtonIndex = back ? int8_t(hud->nButtons - 1) : int8_t(0);
            highlight(hud, hud->activeButtonIndex, true);
            tarmol2PlayCue("menu_move");
        } else {
            moveButtonSelection(hud, back ? -1 : 1);
        }
    }
    // Escape is not read in this dialog, so it ends through one of its buttons.
    if (hud->keyReturn == 0.0f || hud->activeButtonIndex < 0) return;
    const int8_t chosen = hud->activeButtonIndex;
    hud->keyReturn = 0.0f;
    hud->visible = hud->lastVisible = 0;
    tarmol2PlayCue("menu_select");
    if (chosen == 0) {
        leave(hud, cTarmol2HudScript::ANSWER_RETRY);
        return;
    }
    restoreMusic(hud);
    leave(hud, chosen == 1 ? cTarmol2HudScript::ANSWER_BACK_TO_MAP : cTarmol2HudScript::ANSWER_BACK_TO_MENU);
}

// The index is the statistic's number throughout the win dialog: 2 is the perfect bonus, which
// also controls "win.perfect", and 3 is the total, from which the stars are computed.
const char* const STAT_DESCRIPTIONS[NUM_STAT_TYPES] = {"Capture Bonus:", "Time Bonus:", "Perfect Bonus:",
                                                       "TOTAL SCORE:"};

void setStatDescription(tHud* hud, uint32_t statistic)
{
    if (cText* text = hud->statTexts[statistic][0]) {
        text->setText(tarmol2LocText(STAT_DESCRIPTIONS[statistic]));
        text->resolve();
    }
}

// The stars the total earned, popping in.
void stepStars(tHud* hud, float dt)
{
    const tRules* rules = rulesOf(hud);
    uint8_t earned = 0;
    // Zombie mode, missing rules or a cleared allowStars all count as no stars.
    if (hud->allowStars && rules && !cTarmol2::isZombieMode())
        earned = starsEarned(rules->currTerritory, rules->difficulty, hud->stats[3]);
    if (earned == 0) {
        // stepWinDialog waits until this timer reaches 0.5, so setting it to 1 ends the star phase
        // at once when there is nothing to show.
        hud->starsAnimTimer = 1.0f;
        return;
    }
    hud->starsAnimTimer += dt;
    // All earned stars share one timer and so pop in together, shrinking from 1.5 to normal size
    // in half a second.
    const float z = popScale(hud->starsAnimTimer);
    for (uint8_t i = 0; i < earned; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "star_%u", unsigned(i));
        IObject* star = hud->hudLevel ? hud->hudLevel->getInstanceByName(name) : nullptr;
        show(hud, star, true);
        setScale(star, Matrix3::identity(), z);
    }
}

void setUpWin(tHud* hud)
{
    setGroupObjectsVisible("player_win", hud, true);
    // These belong to the group just shown but are revealed one by one during the count.
    for (const char* name : {"win.perfect", "playerWin.line", "star_0", "star_1", "star_2"})
        showInstance(hud, name, false);
    setDialogButtons(hud, WIN_BUTTONS);
    // Nothing is highlighted yet. activateDialog shows the button's normal image in that case, so
    // the next line hides it, and the button stays out of sight until moveButtonSelection
    // highlights it.
    activateDialog(hud, -1);
    show(hud, hud->buttons[0], false);
    mouseFromPlayer(hud);
    for (uint32_t i = 0; i < NUM_STAT_TYPES; ++i) {
        hud->statAnimTimers[i] = 0.0f;
        for (cText* text : hud->statTexts[i])
            if (text) {
                text->setText("");
                text->resolve();
            }
    }
    hud->starsAnimTimer = 0.0f;
    hud->showNextStatTime = 0.0f;
    hud->winScreenDisplayState = 0;
}

// Jumps to the end of the count. Timers at 1 lie past the half second of the pop, so a step of 0 s
// draws every score and star at its final size.
void finishWinCounting(tHud* hud)
{
    showInstance(hud, "playerWin.line", true);
    for (uint32_t i = 0; i < NUM_STAT_TYPES; ++i) {
        setStatDescription(hud, i);
        hud->statAnimTimers[i] = 1.0f;
        stepStatScoreAnimation(hud, i, 0.0f);
    }
    hud->starsAnimTimer = 1.0f;
    stepStars(hud, 0.0f);
    hud->winScreenDisplayState = 3;
    // From state 2 on the button is already highlighted, and moving again would play the cue a
    // second time.
    if (hud->activeButtonIndex < 0) moveButtonSelection(hud, 1);
}

// winScreenDisplayState runs from 0 to 3: 0 brings up the labels, 1 the scores, 2 lets the last
// animations finish with the button already shown, and 3 waits for Return. showNextStatTime is the
// clock of the labels and starts again from 0 for the scores.
void stepWinDialog(tHud* hud, float dt)
{
    if (hud->lastVisible != hud->visible) {
        setUpWin(hud);
        hud->lastVisible = hud->visible;
        return;
    }
    // The first Return during the count completes it, and another one leaves.
    if (hud->keyReturn != 0.0f) {
        hud->keyReturn = 0.0f;
        if (hud->winScreenDisplayState == 3) {
            hud->visible = hud->lastVisible = 0;
            tarmol2PlayCue("menu_select");
            leave(hud, cTarmol2HudScript::ANSWER_CONTINUE);
        } else {
            finishWinCounting(hud);
        }
        return;
    }
    float& t = hud->showNextStatTime;
    int8_t& s = hud->winScreenDisplayState;
    if (s == 0) {
        // Tested before dt is added, so the pass that crosses 2.0 s still gets to set the last
        // label below.
        if (t > 2.0f) {
            s = 1;
            t = 0.0f;
            return;
        }
        t += dt;
        // One item appears every 0.4 s: the three bonus labels after 0.4, 0.8 and 1.2 s, the line
        // after 1.6 s and the total's label after 2.0 s. Items already due are simply set again.
        for (uint32_t k = 0; k < 5; ++k) {
            if (t <= float(k + 1) * 0.4f) continue;
            if (k == 3)
                showInstance(hud, "playerWin.line", true);
            else
                setStatDescription(hud, k == 4 ? 3 : k);
        }
        return;
    }
    if (s != 1 && s != 2) return;
    t += dt;
    bool busy = false;
    for (uint32_t i = 0; i < NUM_STAT_TYPES; ++i) {
        // Scores start 0.4 s apart, the total after 1.6 s. Each is stepped until its timer has
        // passed 0.5, so the last step draws it at scale 1.
        if (t <= float(i + 1) * 0.4f || hud->statAnimTimers[i] > 0.5f) continue;
        stepStatScoreAnimation(hud, i, dt);
        busy = true;
    }
    // The stars wait for 2.0 s, when all four scores have started.
    if (t < 2.0f) return;
    if (hud->starsAnimTimer < 0.5f) {
        stepStars(hud, dt);
        busy = true;
    }
    if (s == 1) {
        s = 2;
        // From -1 a step of 1 lands on button 0, which makes "win.continue" visible for the first
        // time.
        moveButtonSelection(hud, 1);
    } else if (!busy) {
        s = 3;
    }
}

// A row's position is the monsterType it describes, and the MONSTER_ constants below are such
// positions: the ballista is row 8. A row inserted in the middle shifts both. Rows without a model
// show their description alone, and kind picks the entry in MONSTER_TITLES.
struct tMonsterRow {
    const char* description;
    const char* model;
    const char* instance;
    uint8_t kind; // 0 monster, 1 building, 2 hint
};
const tMonsterRow MONSTERS[] = {
    {"monsterDescription_tower", nullptr, nullptr, 1},
    {"monsterDescription_greenDragon", "/characters/green_dragon/dragon_green", "monster_greenDragon", 0},
    {"monsterDescription_boneDragon", "/characters/bone_dragon/dragon_bone", "monster_boneDragon", 0},
    {"monsterDescription_bloodBat", "/characters/bat/bloodBat", "monster_bloodBat", 0},
    {"monsterDescription_ancientTower", "/sets/Green/tower/tower2", "monster_ancientTower", 1},
    {"monsterDescription_blackDragon", "/characters/black_dragon/dragon_black", "monster_blackDragon", 0},
    {"monsterDescription_redDragon", "/characters/red_dragon/dragon_red", "monster_redDragon", 0},
    {"monsterDescription_lomrat", "/characters/lomrat/lomrat", "monster_lomrat", 0},
    {"monsterDescription_ballista", "/Common/ballista/ballista", "monster_ballista", 1},
    {"monsterDescription_orcTower", nullptr, nullptr, 1},
    {"monsterDescription_darkTower", nullptr, nullptr, 1},
    {"monsterDescription_magicOrb", "/Common/magic_orb/magicOrb_base", "monster_magicOrb", 1},
    {"monsterDescription_batCave", "/Common/bat_cave/batCave", "monster_batCave", 1},
    {"monsterDescription_ogre", "/characters/walking_monster/patrol", "monster_ogre", 0},
    {"monsterDescription_wall", nullptr, nullptr, 1},
    {"monsterDescription_gate", nullptr, nullptr, 1},
    {"runInfo", nullptr, nullptr, 2},
    {"zombieInfo", nullptr, nullptr, 2},
};
constexpr int32_t NUM_MONSTER_TYPES = int32_t(sizeof(MONSTERS) / sizeof(MONSTERS[0]));
const char* const MONSTER_TITLES[3] = {"monsterDescription_newMonster", "monsterDescription_newBuilding", "padre_hint"};
constexpr int32_t MONSTER_BLOOD_BAT = 3, MONSTER_BALLISTA = 8, MONSTER_MAGIC_ORB = 11, MONSTER_BAT_CAVE = 12;

bool iconPlacement(const tHud* hud, Vector4* at, Matrix3* rotation)
{
    return hud->hudLevel && hud->hudLevel->getInstancePlacement("monsterDescription_monsterIcon", at, rotation);
}

void setUpMonsterDescription(tHud* hud)
{
    setDialogButtons(hud, MONSTER_BUTTONS);
    activateDialog(hud, 0);
    mouseFromPlayer(hud);
    Vector4 at(0, 0, 0, 0);
    Matrix3 rotation = Matrix3::identity();
    const bool placed = iconPlacement(hud, &at, &rotation);
    showInstance(hud, "monsterDescription_background", true);
    const int32_t type = hud->monsterType;
    // An unknown type still gets the background, a title and the OK button, so the dialog can be
    // closed.
    if (type < 0 || type >= NUM_MONSTER_TYPES) {
        if (type == NUM_MONSTER_TYPES) KASSERT_FAILED(MODULE_GAME, "cTarmol2HudScript::stepMonsterDescriptionDialog");
        showInstance(hud, MONSTER_TITLES[0], true);
        return;
    }
    const tMonsterRow& row = MONSTERS[type];
    showInstance(hud, row.description, true);
    if (row.kind == 2) showInstance(hud, "hint_background", true);
    if (row.model && hud->level) {
        // The monster is created in the game level, not in the HUD level, and releaseMonster gives
        // it back there.
        const uint32_t id = hud->level->loadObject(row.model);
        hud->monster = id != ILevel::NO_OBJECT ? hud->level->createObjectInstance(id, row.instance, true, nullptr) : nullptr;
        if (hud->monster) {
            if (IScriptComponent* script =
                    static_cast<IScriptComponent*>(hud->monster->getComponent(OBJECT_SCRIPT_COMPONENT))) {
                // A script that has an initPosition parameter is given the icon's place too,
                // besides the object being moved there.
                IScriptEnvironment* environment = script->getEnvironment();
                if (environment && environment->hasParameter("initPosition"))
                    environment->setVector3("initPosition", at.x, at.y, at.z);
            }
            if (placed) tarmol2MoveObject(hud->monster, at.x, at.y, at.z);
        }
        if (type == MONSTER_BALLISTA) hud->monsterDescriptionBallistaAnimationRestartTimer = 0.0f;
    }
    if (type == MONSTER_BLOOD_BAT && hud->monstDescCapturingLineGeometry) {
        // Emptied first, so opening the description again does not add a second copy of the line.
        clearLine(hud);
        hud->monstDescCapturingLineGeometry->addLine(Vector4(748, 561, 0, 1), Vector4(748, 457, 0, 1));
    }
    if (row.kind == 2) {
        // Hints have their button elsewhere. Both images move together, and the boxes must be
        // computed again because activateDialog took them at the old place.
        for (IObject* object : {hud->buttons[0], hud->highlightedButtons[0]}) tarmol2MoveObject(object, 640, 375, 2);
        computeButtonBoxes(hud);
    }
    showInstance(hud, MONSTER_TITLES[row.kind], true);
}

void stepMonsterDescriptionDialog(tHud* hud, float dt)
{
    if (hud->lastVisible != hud->visible) {
        setUpMonsterDescription(hud);
        hud->lastVisible = hud->visible;
        return;
    }
    if (IObject* monster = hud->monster) {
        Vector4 at(0, 0, 0, 0);
        Matrix3 rotation = Matrix3::identity();
        const bool placed = iconPlacement(hud, &at, &rotation);
        // Position here and rotation at the end are set again in each pass, so the monster stays
        // on its icon even if something else moves it.
        if (placed) tarmol2MoveObject(monster, at.x, at.y, at.z);
        // Tried in each pass because the skeleton may not be bound yet when the dialog opens. Once
        // an animation is active the call changes nothing.
        startMonsterSkinAnimation(monster, kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH));
        // Its parts stand in front of it, one after the other.
        if (auto* tree = dynamic_cast<cObjectTreeComponent*>(monster->getComponent(OBJECT_TREE_COMPONENT)))
            for (uint16_t i = 0; i < tree->getNChild(); ++i)
                if (IObject* child = tree->getChild(i)) {
                    float local[16] = {};
                    if (ITransform* transform = child->getTransform()) {
                        // Registering and unregistering the pointer is used to read the local
                        // matrix once. Elements 12 and 13 are x and y, which are kept; z becomes
                        // -0.1 for the first child, -0.2 for the second and so on.
                        transform->registerUpdatePointer(local, UPDATE_LOCAL_MATRIX);
                        transform->unRegisterUpdatePointer(local);
                        transform->setPosition(Vector4(local[12], local[13], -0.1f * float(i + 1), 0.0f));
                    }
                }
        // The orb and the cave keep still; the ballista shoots again every 1.5 s.
        cUvAnimComponent* uv = tarmol2obj::uvOf(monster);
        if (uv && hud->monsterType != MONSTER_MAGIC_ORB && hud->monsterType != MONSTER_BAT_CAVE &&
            (uv->isFinished() || !uv->isPlaying())) {
            if (hud->monsterType == MONSTER_BALLISTA) {
                // The timer runs only while the animation is stopped, so the 1.5 s are the gap
                // between two shots and not the whole cycle.
                hud->monsterDescriptionBallistaAnimationRestartTimer += dt;
                if (hud->monsterDescriptionBallistaAnimationRestartTimer >= 1.5f) {
                    hud->monsterDescriptionBallistaAnimationRestartTimer = 0.0f;
                    tarmol2obj::playOnce(monster);
                }
            } else {
                tarmol2obj::playLoop(monster);
            }
        }
        if (placed)
            if (ITransform* transform = monster->getTransform()) transform->setRotation(rotation);
    }
    if (hud->keyReturn == 0.0f) return;
    hud->visible = hud->lastVisible = 0;
    hud->keyReturn = 0.0f;
    tarmol2PlayCue("menu_select");
    // The monster and the line go before backToGame, which hides the dialog's object group but
    // knows nothing of these two.
    releaseMonster(hud);
    clearLine(hud);
    backToGame(hud);
}

// Thresholds of the classic territories 17-31 for one, two and three stars.
const uint32_t STAR_THRESHOLDS[15][3] = {
    {8500, 17000, 24000},  {9000, 21000, 31000},  {9000, 20000, 29000},  {10500, 21500, 30500},
    {10500, 22500, 32500}, {11000, 23000, 33000}, {13000, 24000, 33000}, {11000, 22500, 32000},
    {13000, 24500, 34000}, {11500, 22500, 31500}, {11000, 23000, 33000}, {10000, 22000, 32000},
    {16000, 26500, 35500}, {15000, 26500, 36500}, {47000, 58500, 85200},
};

} // namespace

// Looks at the object itself first, then at its direct children in order, and returns the first
// skin animation found. Deeper levels are not searched.
cSkinAnimComponent* monsterSkinAnimation(IObject* monster)
{
    if (!monster) return nullptr;
    if (auto* own = dynamic_cast<cSkinAnimComponent*>(monster->getComponent(OBJECT_SKINANIM_COMPONENT))) return own;
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(monster->getComponent(OBJECT_TREE_COMPONENT)))
        for (uint16_t i = 0; i < tree->getNChild(); ++i)
            if (IObject* part = tree->getChild(i))
                if (auto* skin = dynamic_cast<cSkinAnimComponent*>(part->getComponent(OBJECT_SKINANIM_COMPONENT)))
                    return skin;
    return nullptr;
}

// Returns true if this call started an animation or put the component into the graph, and false if
// the skin is not ready or is already playing.
bool startMonsterSkinAnimation(IObject* monster, cDependencyGraph* graph)
{
    cSkinAnimComponent* skin = monsterSkinAnimation(monster);
    // Ready once the instance pool has bound the skeleton to the skin.
    if (!skin || skin->getNumBones() == 0 || !skin->getSkinData()) return false;
    uint8_t atEnd = 0;
    if (skin->getActiveAnimation(&atEnd)) return false;
    const bool wasInserted = skin->isInserted();
    // The component is inserted just once; the earlier state is kept for the result below.
    if (!wasInserted && graph) skin->insert(graph, 1);
    if (const char* first = skin->getAnimationName(0)) skin->playAnimation(first, 0.0f, 1);
    return skin->getActiveAnimation(&atEnd) != nullptr || skin->isInserted() != wasInserted;
}

void releaseMonster(tHud* hud)
{
    if (!hud) return;
    if (hud->monster) {
        // Its skin animation may be in the graph by the HUD's own start: it
        // comes out before the level destroys it.
        if (cSkinAnimComponent* skin = monsterSkinAnimation(hud->monster))
            if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) skin->remove(graph);
        if (hud->level) hud->level->releaseInstance(hud->monster);
    }
    // Clearing the pointer makes a second call harmless and stops the dialog step from touching a
    // released instance.
    hud->monster = nullptr;
}

// Applies to each object of the group that has a render component, including both images of a
// button. After showing a group, callers must hide again what should not be seen.
void setGroupObjectsVisible(const char* group, tHud* hud, bool visible)
{
    ILevel* level = hud ? hud->hudLevel : nullptr;
    if (!level) return;
    const uint8_t groupIdx = level->getActiveGroupIndex(group);
    if (!KCHECK(MODULE_GAME, "cTarmol2HudScript::setGroupObjectsVisible", groupIdx != 0xff)) return;
    const uint32_t n = level->getNObjectInGroup(groupIdx);
    for (uint32_t i = 0; i < n; ++i) {
        IObject* object = level->getObjectFromGroup(groupIdx, i);
        if (object && object->getComponent(OBJECT_RENDER_COMPONENT)) show(hud, object, visible);
    }
}

// A pair counts only if both of its images exist in the HUD level; otherwise it is skipped and
// later pairs move up.
void setDialogButtons(tHud* hud, const tButtonNames* pairs)
{
    hud->nButtons = 0;
    for (uint32_t i = 0; pairs && pairs[i][0] && pairs[i][1] && hud->nButtons < MAX_TARMOL_DIALOG_BUTTONS; ++i) {
        IObject* normal = hud->hudLevel ? hud->hudLevel->getInstanceByName(pairs[i][0]) : nullptr;
        IObject* highlighted = hud->hudLevel ? hud->hudLevel->getInstanceByName(pairs[i][1]) : nullptr;
        if (!normal || !highlighted) continue;
        hud->buttons[hud->nButtons] = normal;
        hud->highlightedButtons[hud->nButtons] = highlighted;
        ++hud->nButtons;
    }
    // Clears what a dialog with more buttons left behind, since some callers use slot 0 without
    // looking at nButtons.
    for (uint8_t i = hud->nButtons; i < MAX_TARMOL_DIALOG_BUTTONS; ++i) hud->buttons[i] = hud->highlightedButtons[i] = nullptr;
}

// Takes the input over for the dialog and sets the first highlight. setDialogButtons must have run
// before, because the boxes and the range check for initial depend on its buttons. An initial
// outside the range, such as -1, opens with nothing highlighted.
void activateDialog(tHud* hud, int8_t initial)
{
    if (IInput* in = input()) {
        if (hud->inputComponentIndex != 255) in->setActiveInputComponent(0, hud->inputComponentIndex);
        in->releaseMouse();
    }
    if (hud->cursor) hud->cursor->setCursorState(1);
    // The HUD's own mouse values are stale while the player had the input:
    // the pointer is where the player's input saw it last.
    mouseFromPlayer(hud);
    hud->lastMousePosX = hud->mousePosX;
    hud->lastMousePosY = hud->mousePosY;
    // Old presses are dropped, so the key that opened the dialog cannot also answer it.
    hud->keyUp = hud->keyDown = hud->keyLeft = hud->keyRight = 0.0f;
    hud->keyReturn = hud->keyEsc = hud->keyStart = 0.0f;
    // A button still held from the game does not count as a click.
    hud->mouseButton0 = hud->lastMouseButton0 = 1.0f;
    computeButtonBoxes(hud);
    hud->activeButtonIndex = initial >= 0 && initial < int8_t(hud->nButtons) ? initial : int8_t(-1);
    for (int8_t i = 0; i < int8_t(hud->nButtons); ++i) highlight(hud, i, i == hud->activeButtonIndex);
    hud->lastActiveButtonIndex = hud->activeButtonIndex;
}

// Moves the highlight by step and wraps around at both ends. A step of 0 just removes it and keeps
// lastActiveButtonIndex, from which the keys can resume.
void moveButtonSelection(tHud* hud, int8_t step)
{
    highlight(hud, hud->activeButtonIndex, false);
    if (step == 0 || hud->nButtons == 0) {
        hud->activeButtonIndex = -1;
        return;
    }
    const int32_t from = hud->activeButtonIndex;
    // Adding nButtons keeps the sum from going negative for a step back: with 3 buttons, 0 and -1
    // give 2 % 3 = 2, while 2 and 1 give 6 % 3 = 0.
    hud->activeButtonIndex = int8_t((from + int32_t(hud->nButtons) + step) % int32_t(hud->nButtons));
    if (hud->activeButtonIndex < 0) hud->activeButtonIndex = int8_t(hud->activeButtonIndex + hud->nButtons);
    hud->lastActiveButtonIndex = hud->activeButtonIndex;
    highlight(hud, hud->activeButtonIndex, true);
    // No cue sounds while a dialog is still being set up, when the two flags differ.
    if (hud->lastVisible == hud->visible) tarmol2PlayCue("menu_move");
}

// The edges belong to the box, and where boxes overlap the lower index wins. Returns -1 if the
// point is on no button.
int8_t buttonAt(const tHud* hud, float x, float y)
{
    for (uint8_t i = 0; i < hud->nButtons; ++i) {
        const float* box = hud->buttonBoundingBoxes[i];
        if (x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) return int8_t(i);
    }
    return -1;
}

void backToGame(tHud* hud)
{
    // dialogType decides which group is hidden, so it must still name the closing dialog when this
    // is called. Just these two dialogs resume the game; the others end the level through leave.
    if (hud->dialogType == tHud::DIALOG_PAUSE)
        setGroupObjectsVisible("pause", hud, false);
    else if (hud->dialogType == tHud::DIALOG_MONSTER_DESCRIPTION)
        setGroupObjectsVisible("monster_description", hud, false);
    else
        KASSERT_FAILED(MODULE_GAME, "cTarmol2HudScript::backToGame");
    hud->nButtons = 0;
    hud->dialogType = tHud::DIALOG_NONE;
    if (tRules* rules = rulesOf(hud)) rules->paused = 0;
    if (tPlayer* player = playerOf(hud)) {
        if (IInput* in = input(); in && player->inputComponentIndex < 255)
            in->setActiveInputComponent(0, uint8_t(player->inputComponentIndex));
        // The click that closed the dialog may still be held. Marking the button as already down
        // and waiting for its release keeps it from acting in the game.
        player->lastMouseButton0 = 1.0f;
        player->waitForMouseButtonRelease = 1;
        // The key that closed the dialog is not taken as the game's.
        player->keyEnter = player->keyEsc = 0.0f;
    }
}

void stepDialogMouse(tHud* hud)
{
    const bool moved = hud->mousePosX != hud->lastMousePosX || hud->mousePosY != hud->lastMousePosY;
    // A click is the change to pressed. activateDialog sets both values to 1, so a button held
    // since before the dialog needs a release first.
    const bool clicked = hud->mouseButton0 == 1.0f && hud->lastMouseButton0 != 1.0f;
    if (!moved && !clicked) return;
    // While the win screen counts, the mouse neither highlights nor clicks. Moves are still
    // recorded, so they are not replayed afterwards.
    const bool counting = hud->dialogType == tHud::DIALOG_WIN && hud->winScreenDisplayState < 3;
    float x = 0, y = 0;
    mouseInLayout(hud, &x, &y);
    const int8_t under = buttonAt(hud, x, y);
    if (moved) {
        hud->lastMousePosX = hud->mousePosX;
        hud->lastMousePosY = hud->mousePosY;
        if (!counting) {
            if (under < 0 && hud->activeButtonIndex >= 0) {
                // Leaving all buttons removes the highlight, and Return then does nothing until a
                // button is selected again.
                moveButtonSelection(hud, 0);
            } else if (under >= 0 && under != hud->activeButtonIndex) {
                highlight(hud, hud->activeButtonIndex, false);
                hud->activeButtonIndex = hud->lastActiveButtonIndex = under;
                highlight(hud, under, true);
                tarmol2PlayCue("menu_move");
            }
        }
    }
    if (clicked && !counting && under >= 0) {
        hud->activeButtonIndex = under;
        // From here a click takes the same path as the Return key, and the dialog's step consumes
        // it.
        hud->keyReturn = 1.0f;
    }
}

void stepDialog(tHud* hud, float dt)
{
    switch (hud->dialogType) {
    case tHud::DIALOG_PAUSE: stepPauseDialog(hud, dt); break;
    case tHud::DIALOG_CONFIRM: stepConfirmDialog(hud, dt); break;
    case tHud::DIALOG_LOSE: stepLoseDialog(hud); break;
    case tHud::DIALOG_WIN: stepWinDialog(hud, dt); break;
    case tHud::DIALOG_MONSTER_DESCRIPTION: stepMonsterDescriptionDialog(hud, dt); break;
    default: break;
    }
}

// Counts the thresholds that the total reaches, each multiplied by the difficulty's factor. In the
// first row at difficulty 1 they become 12750, 25500 and 36000, so a total of 26000 earns two
// stars. Territories outside the table and a forfeited total earn none.
uint8_t starsEarned(uint8_t territory, uint8_t difficulty, uint32_t total)
{
    static const float FACTORS[4] = {1.0f, 1.5f, 2.0f, 3.0f};
    if (territory < TARMOL2_CLASSICS_START || territory > 31 || total == tHud::STAT_FORFEITED) return 0;
    // A difficulty outside the table counts as factor 1.
    const float factor = FACTORS[difficulty < 4 ? difficulty : 0];
    uint8_t stars = 0;
    // Compared as double, which holds every 32-bit total exactly; float would round large ones.
    for (uint32_t threshold : STAR_THRESHOLDS[territory - TARMOL2_CLASSICS_START])
        if (double(total) >= double(threshold) * factor) ++stars;
    return stars;
}

// Starts at 1.5 and reaches 1 after half a second: a timer of 0.2 gives 1.3. NaN is caught first
// because clamp would let it through.
float popScale(float timer)
{
    const float z = 1.5f - timer;
    return std::isnan(z) ? 1.0f : std::clamp(z, 1.0f, 1.5f);
}

// Advances one statistic's pop and draws its value. A dt of 0 redraws it at its current stage,
// which finishWinCounting uses.
void stepStatScoreAnimation(tHud* hud, uint32_t statistic, float dt)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2HudScript::stepStatScoreAnimation",
                statistic < cTarmol2HudScriptNativeStruct::NUM_STAT_TYPES))
        return;
    hud->statAnimTimers[statistic] += dt;
    const uint32_t value = hud->stats[statistic];
    const float z = popScale(hud->statAnimTimers[statistic]);
    if (cText* text = hud->statTexts[statistic][1]) {
        char digits[16];
        if (value == tHud::STAT_FORFEITED)
            std::snprintf(digits, sizeof(digits), "%s", tarmol2LocText("CHEATED"));
        else
            alignNumber(value, digits, 12);
        text->setText(digits);
        // Scaling starts from the stored default rotation in each pass, so the pop does not build
        // up on the previous one.
        const Matrix3 base = hud->statTextDefaultRotations ? hud->statTextDefaultRotations[statistic] : Matrix3::identity();
        const float scale = statisticTextScale(statistic);
        text->setRotation(Matrix3(base.col[0] * (z * scale), base.col[1] * (z * scale), base.col[2]));
        text->resolve();
    }
    // The "win.perfect" picture follows the perfect bonus and its timer, and stays hidden when the
    // bonus is 0 or forfeited.
    if (statistic == 2 && value != 0 && value != tHud::STAT_FORFEITED) {
        IObject* perfect = hud->hudLevel ? hud->hudLevel->getInstanceByName("win.perfect") : nullptr;
        show(hud, perfect, true);
        setScale(perfect, Matrix3::identity(), z);
    }
}

// While pulsing, t runs from 0 to 1.5 s and starts over. Otherwise it moves away from the peak at
// 0.75 with five times the speed, downwards from below and upwards from above, so the brightness
// fades from where it stands without a jump. It stops once it is 3 or more away from 1.5; pulsing
// again then restarts it at 0.
float stepCaptureIndicatorTimer(float t, bool pulsing, float dt)
{
    if (!pulsing) {
        if (std::fabs(t - 1.5f) < 3.0f) t = t < 0.75f ? t - 5.0f * dt : t + 5.0f * dt;
        return t;
    }
    t += dt;
    if (t < 0.0f || t > 1.5f) t = 0.0f;
    return t;
}

// Brightness is 0.5 at t = 0, 1 at 0.75 and 0.5 again at 1.5. Beyond that range it goes on falling
// and reaches 0 at -0.75 and 2.25, which is the fade-out of the timer above.
float captureIndicatorBrightness(float t)
{
    const float b = t < 0.75f ? t * 2.0f / 3.0f + 0.5f : 1.0f - (t - 0.75f) * 2.0f / 3.0f;
    return std::isnan(b) ? 0.0f : std::clamp(b, 0.0f, 1.0f);
}

} // namespace tarmol2hud
