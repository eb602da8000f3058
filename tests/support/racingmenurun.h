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
