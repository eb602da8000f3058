#pragma once
#include <cstdint>

struct cTarmol2HudScriptNativeStruct;
class cDependencyGraph;
class cSkinAnimComponent;
class IObject;

// The castle HUD's dialogs: the buttons they share (a normal and a
// highlighted HUD object each, chosen by keys, pad or mouse) and the pause,
// confirm, lose, win and monster-description dialogs that run on them.
namespace tarmol2hud {

using tHud = cTarmol2HudScriptNativeStruct;

// (normal, highlighted) HUD instance names; a list ends with a null pair.
using tButtonNames = const char* const[2];

// Shows or hides every drawn object of the HUD level's group.
void setGroupObjectsVisible(const char* group, tHud* hud, bool visible);
// Takes the pairs whose two objects both exist, at most three.
void setDialogButtons(tHud* hud, const tButtonNames* pairs);
// Gives the dialog the input and the cursor and highlights `initial` (none
// when it is not a button).
void activateDialog(tHud* hud, int8_t initial);
// Step 0 clears the highlight; others move it round the buttons.
void moveButtonSelection(tHud* hud, int8_t step);
// The first button whose box holds the layout point, -1 for none.
int8_t buttonAt(const tHud* hud, float x, float y);
// Closes the pause or monster dialog and hands the input back to the player.
void backToGame(tHud* hud);

// The skin animation a monster model shows: its own, else that of the first
// part under it that has one; null for a model without a skeleton.
cSkinAnimComponent* monsterSkinAnimation(IObject* monster);
// Starts the monster's skin animation once its skeleton is bound to its
// skin: puts it into the graph when it is not there yet and loops its first
// animation. Nothing happens while one is already playing; true when it
// started on this call.
bool startMonsterSkinAnimation(IObject* monster, cDependencyGraph* graph);
// Gives the description monster back to its level.
void releaseMonster(tHud* hud);

// The mouse rules of an open dialog: hover highlights, a click acts as Enter.
void stepDialogMouse(tHud* hud);
// Runs the dialog `dialogType` names for one pass.
void stepDialog(tHud* hud, float dt);

// Stars earned on a classic territory at a difficulty (0-3) by a total; 0
// for campaign territories and forfeited totals.
uint8_t starsEarned(uint8_t territory, uint8_t difficulty, uint32_t total);
// The pop-in scale of a value or star whose clock reads `timer`.
float popScale(float timer);
// One statistic's value text for this pass (statistic 0-3).
void stepStatScoreAnimation(tHud* hud, uint32_t statistic, float dt);

// The capture indicator's clock after one pass, and its brightness.
float stepCaptureIndicatorTimer(float timer, bool pulsing, float dt);
float captureIndicatorBrightness(float timer);

} // namespace tarmol2hud
