#pragma once
// The racing game started through its menu as a new player starts it: the
// main menu up, then the campaign map and its first race.
#include "support/programrun.h"

#include <string>

// Starts the racing game with the menu on the display and waits for its main
// menu, with the window focused; false (the log says why) when it does not come.
inline bool startRacingMenu(cVirtualDisplay& display, cProgramRun& run)
{
    using namespace std::chrono_literals;
    run.start(display.environment(), {"-autousertest"});
    return run.waitForLog("Active page: MainMenu", 30s) && display.focusWindowOf(run.pid()) != 0ul &&
           run.waitForLog("Load finished:", 20s);
}

// From the main menu to the campaign's first race, set up as shipped.
inline bool startFirstCampaignRace(cVirtualDisplay& display, cProgramRun& run)
{
    using namespace std::chrono_literals;
    return pressUntil(display, run, "Down", "Active page point: main_freeplay") &&
           pressUntil(display, run, "Up", "Active page point: main_campaign") &&
           pressUntil(display, run, "Return", "Active page: Campaign") &&
           // Keys wait for the fade between the menu and the map.
           run.waitForLog("Load finished: mapFadeSeq", 10s) &&
           pressUntil(display, run, "Return", "Load finished: startRaceSeq", 60s) &&
           run.waitForLog("level_01_tutorial.ini> from the menu set up: race type 10, 2 cars", 20s);
}

// Down, one point at a time, until the page's point is `point`: the page
// logs its first point as it opens, which may come after a key was pressed,
// so the last point logged says where the page stands.
inline bool downTo(cVirtualDisplay& display, cProgramRun& run, const std::string& point)
{
    const std::string prefix = "Active page point: ";
    auto current = [&] {
        const std::string log = run.log();
        const size_t at = log.rfind(prefix);
        return at == std::string::npos ? std::string()
                                       : log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size());
    };
    for (int i = 0; i < 8 && current() != point; ++i)
        if (!pressUntil(display, run, "Down", prefix)) return false;
    return current() == point;
}

// Leaves a race by its pause window: Escape skips the cut scene and then
// opens the window once the HUD is up, "quit" asks, "yes" answers; true when
// the log then shows the answer (the sequence the menu runs next). Escape
// toggles the window, so it is pressed until the window's own line shows,
// logged as it opens: the button's line comes a pass later, and on a loaded
// machine a second Escape in between would close the window again.
inline bool leaveRaceByThePauseWindow(cVirtualDisplay& display, cProgramRun& run, const std::string& answer)
{
    using namespace std::chrono_literals;
    return pressUntil(display, run, "Escape", "Pause window shown", 40s) &&
           pressUntil(display, run, "Down", "Game window activeButton: pause_restart") &&
           pressUntil(display, run, "Down", "Game window activeButton: pause_quit") &&
           // The question starts on "no".
           pressUntil(display, run, "Return", "Game window activeButton: no") &&
           pressUntil(display, run, "Left", "Game window activeButton: yes") &&
           pressUntil(display, run, "Return", answer, 30s);
}
