// The racing menu's free races: one program runs a short AI-driven free race
// of each lap race type the free-play page offers, one after another, by keys
// alone, and comes back to the free-play page after each.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

bool waitForCount(cProgramRun& run, const std::string& text, size_t count, std::chrono::milliseconds timeout)
{
    return run.waitForLogCount(text, count, timeout);
}

void replaceInFile(const std::string& name, const std::string& from, const std::string& to)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    ASSERT_NE(content.find(from), std::string::npos) << name;
    content.replace(content.find(from), from.size(), to);
    std::ofstream(name, std::ios::trunc) << content;
}

// From the start to the free-play page by keys.
void openFreePlayPage(cVirtualDisplay& display, cProgramRun& run)
{
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: main_freeplay")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: FreePlay")) << run.log();
}

// From the page's first point down to its race type.
void goToRaceType(cVirtualDisplay& display, cProgramRun& run)
{
    ASSERT_TRUE(downTo(display, run, "raceType")) << run.log();
    ASSERT_TRUE(run.log().rfind("Active page point: raceType") > run.log().rfind("Active page point: aiDifficulty"));
}

// From the race type on to the car page and the page's race, the number
// `races` of this program: the player's car, chosen in the menu, and the
// page's AI cars (one unless the page was stepped).
void startPageRace(cVirtualDisplay& display, cProgramRun& run, int type, size_t races, int aiCars = 1)
{
    ASSERT_TRUE(downTo(display, run, "freeplay_start")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect")) << run.log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: ")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_FADEOUT> finished", 20s)) << run.log();
    ASSERT_TRUE(waitForCount(run, "Load finished: startRaceSeq", races, 60s)) << run.log();
    // Free drive on the oval brings the fifteen standing cars of the "manycars" row.
    constexpr int FREE_DRIVE = 3;
    const int nCars = 1 + aiCars + (type == FREE_DRIVE ? 15 : 0);
    const std::string started =
        "from the menu set up: race type " + std::to_string(type) + ", " + std::to_string(nCars) + " cars";
    ASSERT_TRUE(run.waitForLog(started, 10s)) << run.log();
    EXPECT_EQ(occurrences(run.log(), started), 1u) << run.log();
}

// From the open pause window (on its first button) through its restart and
// the question; true once the race's own restart has run.
bool restartFromThePauseWindow(cVirtualDisplay& display, cProgramRun& run)
{
    return pressUntil(display, run, "Down", "Game window activeButton: pause_restart") &&
           pressUntil(display, run, "Return", "Game window activeButton: no") &&
           pressUntil(display, run, "Left", "Game window activeButton: yes") &&
           pressUntil(display, run, "Return", "Race restarted:", 20s);
}

// Escape skips the cut scene, then opens the pause window once the HUD is
// up; then the restart.
bool restartRaceByThePauseWindow(cVirtualDisplay& display, cProgramRun& run)
{
    return pressUntil(display, run, "Escape", "Pause window shown", 40s) && restartFromThePauseWindow(display, run);
}

} // namespace

// Race, knockout and run out, the page's first three race types, end by
// themselves with the AI at the wheel. The race runs one lap with one AI
// car; knockout and run out run two with two (the page ties a knockout's
// laps to its cars), so their lap rules play between the laps: the
// knockout drops the last car after the first lap, run out tops the
// points up.
TEST(RacingFreePlay, TheLapRaceTypesOfThePageStartAndEnd)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    // The free races run on the first track with the AI driving for the player.
    replaceInFile(run.workFile("ini/unlock.ini"), "race0_Name=level_01_tutorial", "race0_Name=level_01_ai_sprint");
    run.start(display.environment(), {"-autousertest"});
    ASSERT_NO_FATAL_FAILURE(openFreePlayPage(display, run));

    constexpr int NUM_TYPES = 3; // the page steps the race type on from 0
    constexpr int KNOCKOUT = 1;
    for (int type = 0; type < NUM_TYPES; ++type) {
        SCOPED_TRACE("race type " + std::to_string(type));
        ASSERT_NO_FATAL_FAILURE(goToRaceType(display, run));
        // Each race after the first steps the type on by one.
        if (type > 0) {
            const std::string stepped = "Value <freePlayRaceType> = " + std::to_string(type);
            ASSERT_TRUE(pressUntil(display, run, "Right", stepped)) << run.log();
        }
        // In a knockout each lap drops a car: the laps and the AI cars rows
        // move together, whichever of the two is stepped. Down to none of
        // either, which the page does not start, then two of each.
        if (type == KNOCKOUT) {
            auto step = [&](const char* key, int value) {
                const std::string both = std::to_string(value);
                return pressUntil(display, run, key, "Knockout: laps " + both + ", AI players " + both);
            };
            for (const char* point : {"aiDifficulty", "aiPlayers", "laps"})
                ASSERT_TRUE(pressUntil(display, run, "Up", std::string("Active page point: ") + point)) << run.log();
            ASSERT_TRUE(step("Right", 2)) << run.log();
            ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: aiPlayers")) << run.log();
            ASSERT_TRUE(step("Right", 3)) << run.log();
            for (int value : {2, 1, 0}) ASSERT_TRUE(step("Left", value)) << run.log();
            ASSERT_TRUE(downTo(display, run, "freeplay_start")) << run.log();
            ASSERT_TRUE(pressUntil(display, run, "Return", "A free race of no laps does not start")) << run.log();
            for (const char* point : {"environment", "raceType", "aiDifficulty", "aiPlayers"})
                ASSERT_TRUE(pressUntil(display, run, "Up", std::string("Active page point: ") + point)) << run.log();
            for (int value : {1, 2}) ASSERT_TRUE(step("Right", value)) << run.log();
        }
        ASSERT_NO_FATAL_FAILURE(startPageRace(display, run, type, size_t(type + 1), type == 0 ? 1 : 2));

        // The race ends by itself; its summary waits for Enter, pressed now and then.
        bool back = false;
        for (int i = 0; i < 100 && !back && run.running(); ++i) {
            back = waitForCount(run, "Load finished: returnAfterFreePlaySeq", size_t(type + 1), 1s);
            if (!back && i >= 20 && i % 3 == 0) display.key("Return");
        }
        ASSERT_TRUE(back) << run.log();
        // The menu comes back on the free-play page.
        const std::string log = run.log();
        ASSERT_NE(log.find("Active page: FreePlay", log.rfind("Load finished: startRaceSeq")), std::string::npos) << log;
    }
    const std::string log = run.log();
    // The knockout's first lap: the cars that crossed it were placed, and the
    // last one fell out.
    EXPECT_NE(log.find("Knockout: car "), std::string::npos) << log;
    EXPECT_NE(log.find(" is out of the race"), std::string::npos) << log;
    // Run out starts flying: the cars roll in two lines until the signal,
    // then race; a car that ends its first lap has its points topped up.
    const size_t flying = log.find("Run out: flying start, the lines ");
    const size_t over = log.find("Run out: the flying start is over");
    EXPECT_NE(flying, std::string::npos) << log;
    EXPECT_LT(flying, over) << log;
    EXPECT_NE(log.find(" completed lap 1 with ", over), std::string::npos) << log;
    // The page's difficulty gave each race's AI car its room to pull ahead.
    EXPECT_EQ(occurrences(run.log(), "AI car 0 pulls ahead "), size_t(NUM_TYPES)) << run.log();
    EXPECT_EQ(run.log().find("AI car 0 pulls ahead 0 m"), std::string::npos) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The free drive and the timed races never end by themselves: each starts
// with the menu's car and is left through the pause window's quit and its
// question, back to the free-play page. The timed races with rules of their
// own are restarted from the pause window first, which starts those rules
// over.
TEST(RacingFreePlay, TheOtherRaceTypesOfThePageStartAndLeaveByThePauseWindow)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    replaceInFile(run.workFile("ini/unlock.ini"), "race0_Name=level_01_tutorial", "race0_Name=level_01_ai_sprint");
    // The time trial's lap is cut short so its time runs out in the test.
    replaceInFile(run.workFile("ini/freePlay.ini"), "maxLapTimeLimit = 60", "maxLapTimeLimit = 3");
    run.start(display.environment(), {"-autousertest"});
    ASSERT_NO_FATAL_FAILURE(openFreePlayPage(display, run));

    constexpr int TIME_TRIAL = 4, HIT_THE_POLES = 9;
    constexpr int FIRST_TYPE = 3, LAST_TYPE = 9;
    // By type from FIRST_TYPE: what the race type's restart says (the free
    // drive has no rules of its own to start over), none where another test
    // restarts it (time trial) or its rules are the free drive's (never give up).
    const char* const restarted[] = {
        "Race restarted: ",
        nullptr,
        nullptr,
        "Marathon restarted: lap clocks cleared",
        "Time window restarted: 1.00 left",
        "Delivery restarted: 2 packages back at the start",
        "Hit the poles restarted: ",
    };
    for (int type = FIRST_TYPE; type <= LAST_TYPE; ++type) {
        SCOPED_TRACE("race type " + std::to_string(type));
        const size_t races = size_t(type - FIRST_TYPE + 1);
        ASSERT_NO_FATAL_FAILURE(goToRaceType(display, run));
        // The page starts at type 0; each race after the first steps it on by one.
        for (int stepped = type == FIRST_TYPE ? 1 : type; stepped <= type; ++stepped) {
            const std::string value = "Value <freePlayRaceType> = " + std::to_string(stepped);
            ASSERT_TRUE(pressUntil(display, run, "Right", value)) << run.log();
        }
        ASSERT_NO_FATAL_FAILURE(startPageRace(display, run, type, races));

        // The time trial runs until its lap time is over (any key skips the cut scene).
        if (type == TIME_TRIAL) {
            ASSERT_TRUE(pressUntil(display, run, "Return", "Time trial: the lap time of 3.00 s is over", 60s))
                << run.log();
        }
        // Hit the poles counts the poles from the start signal on.
        if (type == HIT_THE_POLES) {
            ASSERT_TRUE(pressUntil(display, run, "Return", "Hit the poles started: ", 60s)) << run.log();
        }
        if (const char* line = restarted[type - FIRST_TYPE]) {
            ASSERT_TRUE(restartRaceByThePauseWindow(display, run)) << run.log();
            ASSERT_TRUE(run.waitForLog(line, 10s)) << run.log();
        }
        // Escape skips the cut scene, then opens the pause window once the HUD is up.
        ASSERT_TRUE(leaveRaceByThePauseWindow(display, run, "Load finished: returnAfterFreePlaySeq")) << run.log();
        ASSERT_TRUE(waitForCount(run, "Load finished: returnAfterFreePlaySeq", races, 10s)) << run.log();
        const std::string log = run.log();
        ASSERT_NE(log.find("Active page: FreePlay", log.rfind("Load finished: startRaceSeq")), std::string::npos) << log;
    }
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// A lap race and a time trial of the page: the pause window's resume lets
// the race run on, and its restart starts the race type's own rules over
// (laps and finish flags, lap clocks), not only the cars; its quit goes back
// to the page.
TEST(RacingFreePlay, ThePauseWindowResumesAndRestartStartsTheRaceTypeOver)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    run.start(display.environment(), {"-autousertest"});
    ASSERT_NO_FATAL_FAILURE(openFreePlayPage(display, run));

    const struct {
        int type;
        const char* modeRestarted;
    } cases[] = {
        {0, "Race mode restarted: laps and finish flags cleared"},
        {1, "Knockout restarted: every car back in the race"},
        {2, "Run out restarted: every car back to "},
        {4, "Time trial restarted: lap clocks cleared"},
    };
    size_t races = 0;
    int type = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("race type " + std::to_string(c.type));
        ASSERT_NO_FATAL_FAILURE(goToRaceType(display, run));
        // The page keeps the type of the race before.
        for (int stepped = type + 1; stepped <= c.type; ++stepped) {
            const std::string value = "Value <freePlayRaceType> = " + std::to_string(stepped);
            ASSERT_TRUE(pressUntil(display, run, "Right", value)) << run.log();
        }
        type = c.type;
        ASSERT_NO_FATAL_FAILURE(startPageRace(display, run, c.type, ++races));

        // The pause window's first button resumes: the window goes, and the
        // next Escape opens it again.
        ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Return", "Race resumed from the pause window")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();
        EXPECT_EQ(occurrences(run.log(), "Race resumed from the pause window"), races) << run.log();

        ASSERT_TRUE(restartFromThePauseWindow(display, run)) << run.log();
        ASSERT_TRUE(run.waitForLog(c.modeRestarted, 10s)) << run.log();
        EXPECT_EQ(occurrences(run.log(), c.modeRestarted), 1u) << run.log();

        // The restarted race drives and is left by the pause window's quit;
        // "no" to its question goes back to the window first.
        display.keyDown("Up");
        playFor(2s);
        display.keyUp("Up");
        ASSERT_TRUE(pressUntil(display, run, "Escape", "Pause window shown", 40s)) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Down", "Game window activeButton: pause_restart")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Down", "Game window activeButton: pause_quit")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Return", "Pause window asks: quit")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Return", "Pause window back from the question")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Return", "Pause window asks: quit")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Left", "Game window activeButton: yes")) << run.log();
        ASSERT_TRUE(pressUntil(display, run, "Return", "Load finished: returnAfterFreePlaySeq", 30s)) << run.log();
    }
    EXPECT_EQ(occurrences(run.log(), "Race restarted:"), races) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
