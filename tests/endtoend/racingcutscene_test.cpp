// The cut scene before a campaign race on the chicane circuit: the race,
// opened on the campaign map, starts paused under the level's cameras, which
// cut from one to the other with the race's trophy times; a key ends it and
// the race goes on to its intro flight.

#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"
#include "support/racingmenurun.h"

namespace {

using namespace std::chrono_literals;

// The text of the last log line that starts with `prefix`, after it.
std::string lastLineAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.rfind(prefix);
    if (at == std::string::npos) return std::string();
    const size_t end = log.find('\n', at);
    return log.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

// Near-white pixels in a box of the window given in fractions of its size.
size_t whitePixels(const tPicture& picture, float left, float top, float right, float bottom)
{
    size_t n = 0;
    for (int32_t y = int32_t(picture.height * top); y < int32_t(picture.height * bottom); ++y)
        for (int32_t x = int32_t(picture.width * left); x < int32_t(picture.width * right); ++x)
            n += colourDistance(picture.at(x, y), 0xFFFFFF) < 40 ? 1 : 0;
    return n;
}

// The white "Press Any Key" line low in the middle of the window. A camera
// cut flashes the whole picture white, while the middle of the picture
// stays mostly coloured in any other frame: -1 for a flash.
int64_t pressKeyLine(const tPicture& picture)
{
    const size_t middle = whitePixels(picture, 0.3f, 0.45f, 0.7f, 0.55f);
    const size_t middleArea = size_t(picture.width * 0.4f) * size_t(picture.height * 0.1f);
    return middle * 2 > middleArea ? -1 : int64_t(whitePixels(picture, 0.28f, 0.75f, 0.72f, 0.84f));
}

} // namespace

TEST(RacingCutScene, ACampaignRaceOpensWithTheLevelsCamerasAndAKeyEndsIt)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_TRUE(startRacingMenu(display, run)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();
    // The second map waits for the tutorial's win: the unlock word opens it.
    for (const char* letter : {"o", "p", "e", "n", "e", "v", "e", "r", "y", "r", "o",
                               "a", "d", "a", "n", "d", "m", "o", "t", "o", "r", "s"}) {
        display.key(letter);
        playFor(300ms);
    }
    ASSERT_TRUE(run.waitForLog("Message box: ALL TRACKS UNLOCKED!", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Right", "Campaign map 1", 10s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page point: raceInfo", 10s)) << run.log();
    // The race's own car, taken on the car page, as a free race takes it.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect", 20s)) << run.log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressUntil(display, run, "Down", "Active page point: ")) << run.log();
    // One press: a key held on into the race would end its cut scene.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_FADEOUT> finished", 20s)) << run.log();
    // The first race of a slow machine shows its frame-rate warning first, until a key.
    waitUntil([&] { return run.log().find("Image loaded <performance_test_failed>") != std::string::npos; },
              programDeadline(5s), 200ms);
    if (run.log().find("Image loaded <performance_test_failed>") != std::string::npos) {
        ASSERT_TRUE(pressUntil(display, run, "Return", "Event <EVENT_SLEEP> finished", 20s)) << run.log();
    }
    ASSERT_TRUE(run.waitForLog("level_02_race.ini> from the menu set up: race type 0, 5 cars", 60s)) << run.log();

    // The race's trophy times, from the menu's race table, come with the cuts.
    ASSERT_TRUE(run.waitForLog("Cut scene started with 2 cameras", 20s)) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Cut scene camera ", 3, 40s)) << run.log();
    const std::string log = run.log();
    EXPECT_NE(log.find("Cut scene camera cutscene_cam_01, trophy text <"), std::string::npos) << log;
    EXPECT_NE(log.find("Cut scene camera cutscene_cam_02, trophy text <"), std::string::npos) << log;
    EXPECT_EQ(log.find("(missing)"), std::string::npos) << log;
    // Bronze, silver and gold in turn, one a cut.
    std::string trophies = lastLineAfter(log, "Trophy times: ") + ", ";
    int shown = 0;
    for (size_t at = 0, comma; (comma = trophies.find(", ", at)) != std::string::npos; at = comma + 2, ++shown)
        EXPECT_NE(log.find("trophy text <" + trophies.substr(at, comma - at) + ">"), std::string::npos)
            << trophies.substr(at, comma - at) << "\n"
            << log;
    EXPECT_EQ(shown, 3) << log;
    EXPECT_EQ(log.find("trophy text <>"), std::string::npos) << log;
    // Nothing moves meanwhile: no countdown before the key.
    EXPECT_EQ(log.find("Intro camera started"), std::string::npos) << log;
    // The race's HUD is hidden meanwhile, but the sequence's own labels show
    // over the level's cameras.
    const unsigned long window = display.focusWindowOf(run.pid());
    ASSERT_NE(window, 0ul) << run.log();
    const int64_t during = pressKeyLine(waitForPicture(
        display, window, [](const tPicture& p) { return pressKeyLine(p) > 1500; }, 15s));
    EXPECT_GT(during, 1500) << "no \"Press Any Key\" line in the cut scene";

    ASSERT_TRUE(pressUntil(display, run, "space", "Cut scene ended by key", 10s)) << run.log();
    EXPECT_TRUE(run.waitForLog("Intro camera started", 10s)) << run.log();
    // ... and go with it.
    const auto gone = [&](const tPicture& p) {
        const int64_t n = pressKeyLine(p);
        return n >= 0 && n * 4 < during;
    };
    EXPECT_TRUE(gone(waitForPicture(display, window, gone, 10s))) << "the key line outlives the cut scene";
    EXPECT_TRUE(run.waitForLog("Countdown: 3", 20s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}
