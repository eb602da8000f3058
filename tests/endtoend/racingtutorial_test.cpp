// The campaign's first race, the tutorial, as a new player meets it: its
// message box opens with the lesson texts of the sample data, Enter closes it
// and the lessons move on; the drifting lesson is passed with the keyboard.

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// Enter closes the box opened last: a close in the log after its opening.
// An Enter still in flight from the presses that opened it may have closed
// it already.
bool closeBox(cVirtualDisplay& display, cProgramRun& run)
{
    auto closed = [&] {
        const std::string log = run.log();
        const size_t open = log.rfind("lesson box open");
        return open != std::string::npos && log.find("Message box closed", open) != std::string::npos;
    };
    for (int i = 0; i < 20; ++i) {
        if (closed()) return true;
        display.key("Return");
        if (waitUntil(closed, 1s)) return true;
    }
    return false;
}

} // namespace

TEST(RacingTutorial, MessageBoxShowsTheLessonsAndEnterMovesThemOn)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_tutorial\n";
    }
    run.start(display.environment());
    ASSERT_TRUE(run.waitForLog("Main loop started", 60s)) << run.log();
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    // Three seconds after the start the welcome box opens and holds the race
    // until Enter closes it; each next box follows a second later.
    ASSERT_TRUE(run.waitForLog("Tutorial step 0: message box shown", 60s)) << run.log();
    ASSERT_TRUE(run.waitForLog("HUD label <tutorial_text.001> shows <WELCOME TO THE TRACK!>")) << run.log();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(run.log().find("Tutorial step 1"), std::string::npos) << run.log();
    for (const char* next : {"Tutorial step 1: message box shown", "Tutorial step 2: message box shown"}) {
        bool shown = false;
        for (int i = 0; i < 20 && !shown; ++i) {
            display.keyDown("Return");
            std::this_thread::sleep_for(150ms);
            display.keyUp("Return");
            shown = run.waitForLog(next, 1s);
        }
        ASSERT_TRUE(shown) << next << "\n" << run.log();
    }
    const std::string output = run.log();
    // Each line of the box has a label of the HUD and a text of the language file.
    EXPECT_EQ(output.find("ASSERT label != NULL"), std::string::npos) << output;
    EXPECT_EQ(output.find("No localized text with refname: tutorial_"), std::string::npos) << output;
    EXPECT_EQ(output.find("not an int32"), std::string::npos) << output;
}

// A new player starts the campaign from the menu and meets the tutorial's
// boxes one by one, each opened by the lesson and closed by Enter, passes the
// drifting lesson and then the objects lesson with the keyboard, and the
// drafting lesson brings the opponent onto the route.
TEST(RacingTutorial, ANewPlayerDriftsAndHitsTheObjectsFromTheMenu)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Load finished: startRaceSeq", 60s)) << run.log();
    ASSERT_TRUE(run.waitForLog("level_01_tutorial.ini> from the menu set up: race type 10, 2 cars", 20s)) << run.log();

    // The welcome and the controls, then the drifting lesson's own box.
    ASSERT_TRUE(run.waitForLog("Tutorial step 0: lesson box open", 40s)) << run.log();
    for (const char* next : {"Tutorial step 1: lesson box open", "Tutorial step 2: lesson box open"})
        ASSERT_TRUE(pressUntil(display, run, "Return", next)) << next << "\n" << run.log();
    // The drifting lesson waits for its points; none are given by the boxes.
    EXPECT_EQ(run.log().find("Tutorial step 2: lesson passed"), std::string::npos) << run.log();

    // Full gas with the wheel turned, the keys already held as Enter closes
    // the box (they count from then on): the tutorial's car goes round and
    // round in slides on the start straight, clear of the walls, and its
    // drifts earn the lesson's 1000 points in about twenty seconds of play.
    display.keyDown("Up");
    display.keyDown("Left");
    ASSERT_TRUE(closeBox(display, run)) << run.log();
    bool passed = run.waitForLog("Tutorial step 2: lesson passed", 60s);
    if (passed) {
        // Passed by its points, counted up in the log before the pass.
        const std::string log = run.log();
        const size_t full = log.find("Tutorial step 2: 1000 points");
        EXPECT_NE(full, std::string::npos) << log;
        EXPECT_LT(full, log.find("Tutorial step 2: lesson passed")) << log;
    }
    // A second later the lesson's closing words, then the objects lesson's
    // box. The car keeps sliding round through the boxes: the lesson's poles
    // stand where its loops go, and knocking four of them over (300 points
    // each) passes it.
    passed = passed && run.waitForLog("Tutorial step 3: lesson box open", 10s) &&
             pressUntil(display, run, "Return", "Tutorial step 4: lesson box open") && closeBox(display, run) &&
             run.waitForLog("Tutorial step 4: lesson passed", 90s);
    display.keyUp("Left");
    display.keyUp("Up");
    ASSERT_TRUE(passed) << run.log();
    EXPECT_NE(run.log().find("Tutorial step 4: 900 points"), std::string::npos) << run.log();

    // The drafting lesson's box; as it closes the opponent joins on the
    // route ahead, the car to drive behind.
    ASSERT_TRUE(run.waitForLog("Tutorial step 5: lesson box open", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Tutorial step 6: lesson box open")) << run.log();
    ASSERT_TRUE(closeBox(display, run)) << run.log();
    ASSERT_TRUE(run.waitForLog("Tutorial opponent joins on the route at", 10s)) << run.log();
    // The player's loops cross the start line, so the node it is put on may
    // lie past the line: it still counts as ahead, not as a lap behind, and
    // waits there for the player to come up behind it.
    const std::string log = run.log();
    const size_t joins = log.find("Tutorial opponent joins on the route at");
    const size_t comma = log.find("), ", joins);
    ASSERT_NE(comma, std::string::npos) << log;
    EXPECT_GT(std::atof(log.c_str() + comma + 3), 0.0) << log.substr(joins, 100);

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("cannot take another entry"), std::string::npos) << run.log();
}
