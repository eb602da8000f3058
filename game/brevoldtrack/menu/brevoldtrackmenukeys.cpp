/*
 * Decides which of a page's actions a key press carries out. The resolver asks the finder for an
 * action of the active point, the finder asks the matcher whether key and action belong together,
 * and the resolver then follows moves between points until it reaches one whose label is not
 * passed over. On the way it changes the page's active point, so a call can leave the page altered
 * even when it returns null.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenukeys.h"

#include "implementation/kernel/log.h"

namespace {

constexpr uint32_t KEY_ESC = 1, KEY_ENTER = 28, KEY_UP = 200, KEY_DOWN = 208, KEY_LEFT = 203, KEY_RIGHT = 205;
constexpr uint32_t PAD_UP = 450, PAD_RIGHT = 451, PAD_LEFT = 452, PAD_DOWN = 453, PAD_BUTTON_0 = 400,
                   PAD_BUTTON_1 = 401;

} // namespace

bool menuActionMatchesKey(uint32_t a, uint32_t k, float value, const tMenuControlKeys& controls)
{
    const uint32_t* ck = controls.key;
    // An exact match comes first, so the key's own action answers whatever the control bindings or
    // the axis value are.
    if (a == k) return true;
    // One axis bound to both directions picks its direction by the value.
    if (a == KEY_LEFT && k == ck[3] && (ck[3] != ck[4] || value < 0.5f)) return true;
    if (a == KEY_RIGHT && k == ck[4] && (ck[3] != ck[4] || value > 0.5f)) return true;
    if (a == KEY_UP && k == ck[0] && (ck[1] != ck[0] || value < 0.5f)) return true;
    if (a == KEY_DOWN && k == ck[1] && (ck[1] != ck[0] || value > 0.5f)) return true;
    // Control keys for select and back count just above 255: a keyboard key bound to select does
    // not act as Enter, while a pad button bound to it does.
    if (k <= 255) return false;
    return (a == KEY_ENTER && k == ck[5]) || (a == KEY_ESC && k == ck[6]) || (a == KEY_LEFT && k == PAD_LEFT) ||
           (a == KEY_RIGHT && k == PAD_RIGHT) || (a == KEY_UP && k == PAD_UP) || (a == KEY_DOWN && k == PAD_DOWN) ||
           (a == KEY_ENTER && k == PAD_BUTTON_0) || (a == KEY_ESC && k == PAD_BUTTON_1);
}

tMenuAction* findMenuAction(tMenuPage& page, uint32_t key, float value, const tMenuControlKeys& controls)
{
    if (!page.activePoint) return nullptr;
    for (tMenuAction& action : page.actions)
        if (action.pointId == page.activePoint->id && menuActionMatchesKey(action.key, key, value, controls))
            return &action;
    return nullptr;
}

tMenuAction* resolveMenuAction(tMenuPage& page, uint32_t key, float value, bool fromMouse,
                               const tMenuControlKeys& controls, const tMenuNavigationHooks& hooks,
                               tMenuPoint** previousPoint)
{
    static const char* method = "cBrevoldTrackMenuScript::handleKeyEvent";
    // Each point can be passed over once; more means the skipped points form a circle.
    for (size_t hops = 0; hops <= page.points.size(); ++hops) {
        tMenuAction* action = findMenuAction(page, key, value, controls);
        if (!action || (fromMouse && !action->mouse)) return nullptr;
        if (hooks.replace) action = hooks.replace(page, action, hooks.context);
        if (!action || action->command != MENU_ACTION_NEXT_POINT) return action;
        tMenuPoint* target = page.findPoint(action->argument.c_str());
        if (!target) {
            KLOG_WRN(MODULE_GAME, method, "No point <%s> on page <%s>", action->argument.c_str(), page.name.c_str());
            return nullptr;
        }
        tMenuLabel* label = page.findLabel(target->objectName.c_str());
        // The action is returned without being carried out: moving to this target is left to the
        // caller.
        if (!label || !hooks.skipped || !hooks.skipped(*label, hooks.context)) return action;
        if (key == KEY_ESC) return nullptr;
        if (previousPoint) *previousPoint = page.activePoint;
        page.activePoint = target;
        value = MENU_KEY_PRESS;
        // The mouse limit applies to the action that was clicked, not to those reached by
        // skipping.
        fromMouse = false;
    }
    KLOG_WRN(MODULE_GAME, method, "Points of page <%s> skip round in a circle; the key is ignored", page.name.c_str());
    return nullptr;
}
