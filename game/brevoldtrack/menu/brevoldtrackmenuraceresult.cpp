/*
 * Reduces the race summary to one flag, which the campaign map reads when it chooses the race to
 * select.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuraceresult.h"

#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "implementation/script/iscriptenvironment.h"

bool menuRaceWon(const cBrevoldTrackSummaryScreenScriptNativeStruct* summary)
{
    return summary && summary->calculateFinalTimeState == 2 && summary->playerIDs[0] == 0;
}

void storeMenuLastRaceWon(IScriptEnvironment* menuEnvironment,
                          const cBrevoldTrackSummaryScreenScriptNativeStruct* summary)
{
    // A null summary still writes false, so an earlier win does not linger.
    if (auto* won = menuEnvironment ? static_cast<bool*>(menuEnvironment->getParameter("lastRaceWon")) : nullptr)
        *won = menuRaceWon(summary);
}
