// What a race-control station asks of a LAN race: the host takes its pause
// and restart requests into the race record, which carries them to the
// players.
#include "game/brevoldtrack/lan/brevoldtracklanrace.h"

#include "implementation/kernel/log.h"
#include "network/vyrantremoteclient.h"

bool cBrevoldTrackLanGameScript::takeStationRequests(tBrevoldTrackLanGameRecord& s, cVyrantRemoteClient* station)
{
    static const char* method = "cBrevoldTrackLanGameScript::step";
    if (!station) return false;
    // The pause holds for as long as the station keeps it.
    const int32_t panic = station->isPanic() ? 1 : 0;
    if (panic != s.panicButton)
        KLOG(trigger, MODULE_GAME, method, panic ? "The race-control station pauses the race"
                                                 : "The race-control station lets the race go on");
    s.panicButton = panic;
    // A restart request is taken once; before the race runs there is nothing to restart.
    if (!station->getRestart()) return false;
    if (!s.running) {
        KLOG_WRN(MODULE_GAME, method, "The race-control station asks for a restart before the race runs; none");
        return false;
    }
    KLOG(trigger, MODULE_GAME, method, "The race-control station restarts the race");
    s.restartRace = 1;
    return true;
}
