// The message box as the lobby uses it: with CANCEL for its button, and the
// wait for the host with its countdown.
#include <cstdio>

#include "base/config/lockit.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/kernel/kernelcontext.h"

namespace {

constexpr float HOST_WAIT_SECONDS = 20.0f;

const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

} // namespace

void cBrevoldTrackMenuOptionPages::showCancelBox()
{
    scene.playSound("menu_unlockpopup");
    setActivePage("MessageBox2");
    setLabelText("message2_03", "CANCEL");
    pointAreasValid = false;
}

void cBrevoldTrackMenuOptionPages::showWaitingForHostBox()
{
    if (!record) return;
    const tMenuPage* page = getActivePage();
    if (!page || page->name != "MessageBox2") {
        setActivePage("MessageBox2");
        setLabelText("message2_03", localised("CANCEL"));
        pointAreasValid = false;
        std::snprintf(record->messageBoxLine0, sizeof(record->messageBoxLine0), "%.63s",
                      localised("Waiting for the host ..."));
        record->messageBoxLine1[0] = '\0';
    }
    // Whole seconds left, never more than two characters.
    float left = HOST_WAIT_SECONDS - record->timer;
    if (!(left > -10.0f)) left = -9.0f;
    if (left > 99.0f) left = 99.0f;
    std::snprintf(record->messageBoxLine1, sizeof(record->messageBoxLine1), "%i", int(left));
}

void cBrevoldTrackMenuOptionPages::stepKnockoutOpponents(const tMenuAction& action)
{
    // In a knockout every lap drops one car: opponents and laps move together.
    int32_t& opponents = record->freePlayAiPlayers;
    int32_t& laps = record->freePlayLaps;
    const int32_t a = action.amount, l = action.limit;
    const bool turnOver = action.hasTurnOver != 0;
    if (action.command == MENU_ACTION_INCREASE) {
        if (opponents + a <= l && laps + 1 <= 5) {
            opponents += a;
            laps += 1;
        } else if (turnOver) {
            opponents = action.turnOverValue;
            laps = 0;
        }
    } else {
        if (opponents - a >= l && laps - 1 >= 0) {
            opponents -= a;
            laps -= 1;
        } else if (turnOver) {
            opponents = action.turnOverValue;
            laps = 5;
        }
    }
}
