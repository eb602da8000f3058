// The campaign's first race, the tutorial, as a new player meets it: its
// message box opens with the lesson texts of the sample data, Enter closes it
// and the lessons move on to the drifting lesson.

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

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
