// Achievements and the award screen as a new player meets them: a player whose
// tutorial is done wins the next campaign race from the menu, the race grants
// its achievements, the award screen follows the summary, and the profile file
// keeps what was earned.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/hudbackdrop.h"
#include "support/picturebox.h"
#include "support/programrun.h"
#include "support/userfolder.h"

using namespace std::chrono_literals;

namespace {

// Runs the body with the kernel context's user folder on the run's own
// profile folder, where the game keeps "profiles.dat".
template <class Body>
void inProfileFolder(const cProgramRun& run, Body&& body)
{
    const std::string folder = run.userFolder("BrevoldTrack");
    std::filesystem::create_directories(folder);
    inUserFolder(folder.c_str(), [&] {
        {
            cBrevoldTrackProfile profile;
            profile.load();
            body(profile);
        }
    });
}

// Presses the key until the log holds the answer once more than before, each
// press given its full time to be answered: the summary logs a line every
// frame, which pressUntil would take for a key's answer and press again,
// and the press after the one that closes the summary closes the award screen.
bool pressUntilAnswered(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& answer)
{
    const size_t before = run.logCount(answer);
    for (int press = 0; press < 10 && run.running(); ++press) {
        display.key(key);
        if (run.waitForLogCount(answer, before + 1, 3s)) return true;
    }
    return false;
}

// The award screen's texts are drawn in pure white, which the lit race behind
// them hardly ever reaches: each band of rows holding such pixels is one line
// of text, and two lines drawn over each other make one band too tall for a
// line. Bands of a few rows are left out (a glint in the scene).
struct tTextBand {
    int32_t top, bottom, left, right;
};
std::vector<tTextBand> whiteTextBands(const tPicture& picture)
{
    auto white = [](uint32_t pixel) {
        return (pixel >> 16 & 0xFF) >= 250 && (pixel >> 8 & 0xFF) >= 250 && (pixel & 0xFF) >= 250;
    };
    std::vector<tTextBand> bands;
    bool open = false;
    for (int32_t y = 0; y <= picture.height; ++y) {
        int32_t n = 0, left = picture.width, right = -1;
        for (int32_t x = 0; y < picture.height && x < picture.width; ++x)
            if (white(picture.at(x, y))) {
                ++n;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (n >= 8) {
            if (!open) bands.push_back({y, y, left, right});
            tTextBand& band = bands.back();
            band.bottom = y;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
            open = true;
        } else if (open) {
            open = false;
            if (bands.back().bottom - bands.back().top < 4) bands.pop_back();
        }
    }
    return bands;
}

std::string describe(const std::vector<tTextBand>& bands)
{
    std::string text;
    for (const tTextBand& b : bands)
        text += "rows " + std::to_string(b.top) + "-" + std::to_string(b.bottom) + " columns " +
                std::to_string(b.left) + "-" + std::to_string(b.right) + "\n";
    return text;
}

// The boxes of the pictures of one kind ("cup", "badge", "track", "car")
// that the award screen opened last logged, by place, as shares of the
// window from its top left.
std::vector<tPictureBox> pictureBoxes(const std::string& log, const std::string& kind)
{
    std::vector<tPictureBox> boxes;
    const size_t opened = log.rfind("Award screen open:");
    if (opened == std::string::npos) return boxes;
    const std::string key = "Award screen picture " + kind + " ";
    for (size_t at = log.find(key, opened); at != std::string::npos; at = log.find(key, at + 1)) {
        tPictureBox box{};
        if (readPictureBox(log, at, key, box)) boxes.push_back(box);
    }
    return boxes;
}

// The distinct colours of the middle of a picture's box (its inner three
// fifths each way, clear of its edges), of the pixels the filter takes: a
// picture drawn in one flat colour shows one or two, a textured one many.
template <class Filter>
size_t coloursInside(const tPicture& picture, const tPictureBox& box, Filter&& filter)
{
    std::set<uint32_t> colours;
    forMiddleOf(picture, box, [&](uint32_t pixel) {
        if (filter(pixel)) colours.insert(pixel);
    });
    return colours.size();
}
size_t coloursInside(const tPicture& picture, const tPictureBox& box)
{
    return coloursInside(picture, box, [](uint32_t) { return true; });
}

// The cup stands on the backdrop with its outline: only its metal counts,
// the pixels far warmer than the backdrop's deep blue.
bool warmMetal(uint32_t pixel)
{
    const int32_t r = pixel >> 16 & 0xFF, b = pixel & 0xFF;
    return r >= 90 && r > b + 40;
}

constexpr size_t TEXTURED = 12;

// Every picture of the kinds listed is drawn with its picture (many colours
// inside its box), each kind at least once; the reasons of those that are
// not go to `why`.
bool picturesTextured(const tPicture& screen, const std::string& log, const std::vector<std::string>& kinds,
                      std::string* why = nullptr)
{
    bool textured = true;
    for (const std::string& kind : kinds) {
        const std::vector<tPictureBox> boxes = pictureBoxes(log, kind);
        if (boxes.empty()) {
            textured = false;
            if (why) *why += "no " + kind + " picture logged\n";
        }
        for (const tPictureBox& box : boxes) {
            // Of the badges only the left one stands on every page.
            if (kind == "badge" && box.place != 1) continue;
            const size_t n = kind == "cup" ? coloursInside(screen, box, warmMetal) : coloursInside(screen, box);
            if (n > TEXTURED) continue;
            textured = false;
            if (why) *why += kind + " " + std::to_string(box.place) + ": " + std::to_string(n) + " colours\n";
        }
    }
    return textured;
}

// A player who has finished the tutorial and nothing else (the state the
// tutorial's own test shows a new player reaching at its end), told already
// of every race a win opens when `toldOfUnlocks`, starts the campaign's next
// race from the menu: the chicane race, up to its start signal.
void startTheRaceAfterTheTutorial(cVirtualDisplay& display, cProgramRun& run, bool toldOfUnlocks)
{
    inProfileFolder(run, [toldOfUnlocks](cBrevoldTrackProfile& profile) {
        profile.createProfile(0, "ANNA");
        profile.setActiveProfile(0);
        profile.setCampaignRaceUsed(0);
        profile.setCampaignRaceCompleted(0);
        if (toldOfUnlocks)
            for (uint8_t race = 0; race < 38; ++race) profile.setCampaignRaceUnlockedMessageShown(race);
        EXPECT_TRUE(profile.save());
    });
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("Active page: MainMenu", 30s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished:", 20s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: Campaign")) << run.log();
    ASSERT_TRUE(run.waitForLog("Load finished: mapFadeSeq", 10s)) << run.log();
    // The map opens on the next race to win, the first of the second map:
    // its box, then the car page, whose last point starts the race.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page point: raceInfo")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: CarSelect")) << run.log();
    ASSERT_TRUE(run.waitForLogCount("Load finished: mapFadeSeq", 2, 10s)) << run.log();
    for (const char* point : {"model1", "configuration0", "car_start"})
        ASSERT_TRUE(pressUntil(display, run, "Down", std::string("Active page point: ") + point)) << run.log();
    // The first plain race shows its rules on a picture that waits for a key
    // (on a slow machine the menu's frame-rate notice in its place).
    ASSERT_TRUE(pressUntil(display, run, "Return", "Race <ini\\race\\level_02_race.ini> from the menu set up", 90s))
        << run.log();
    ASSERT_TRUE(run.waitForLog("Achievements watched: race 3, type 0, game type 0, car 0", 30s)) << run.log();
    // The race opens with its cut scene, which waits for a key.
    ASSERT_TRUE(run.waitForLog("Cut scene started with 2 cameras", 30s)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "space", "Cut scene ended by key", 20s)) << run.log();
    ASSERT_TRUE(run.waitForLog("Countdown: START", 60s)) << run.log();
}

} // namespace

TEST(RacingAwards, AWonCampaignRaceGrantsItsAchievementAndOpensTheAwardScreen)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_NO_FATAL_FAILURE(startTheRaceAfterTheTutorial(display, run, false));

    // A tester's debug keys drive the race: F2 hands the player's car to the
    // AI driver, and F4 runs the race five times as fast with the other cars
    // held to 16 m/s, so that the AI wins it over its three laps (the field's
    // faster cars beat the AI in a new player's car at full speed).
    ASSERT_TRUE(pressUntil(display, run, "F2", "Debug: the car is driven by the AI")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "F4", "Time multiplier set to 5.0f")) << run.log();
    ASSERT_TRUE(run.waitForLog("Summary screen continue selected", 180s)) << run.log();
    EXPECT_EQ(run.logCount("Debug: the car is driven by the keys"), 0u) << run.log();

    // Enter shows the winner (unless the count got there first), then closes
    // the summary; the award screen follows.
    if (run.logCount("Summary Screen Winner shown") == 0) {
        ASSERT_TRUE(pressUntilAnswered(display, run, "Return", "Summary Screen Winner shown")) << run.log();
    }
    if (run.logCount("Award screen open") == 0) {
        ASSERT_TRUE(pressUntilAnswered(display, run, "Return", "Award screen open")) << run.log();
    }
    const unsigned long window = display.focusWindowOf(run.pid());
    EXPECT_NE(run.log().find("Award objects made: 30 icons, 3 cups"), std::string::npos) << run.log();
    // The screen shows the gold cup of the medal section, an achievement's
    // badge (the pages of two turn every two seconds), the tracks and the
    // cars the win unlocked, each drawn with its picture, and its lines of text.
    const std::vector<std::string> pictures = {"cup", "badge", "track", "car"};
    auto wholeScreen = [&](const tPicture& p) {
        return picturesTextured(p, run.log(), pictures) && whiteTextBands(p).size() >= 8;
    };
    const tPicture screen = waitForPicture(display, window, wholeScreen, 15s);
    std::string flat;
    EXPECT_TRUE(picturesTextured(screen, run.log(), pictures, &flat)) << "flat award pictures\n" << flat << run.log();
    // The screen stands on its dark backdrop, drawn behind the texts (which
    // stay pure white, above): the band between the backdrop's top edge and
    // the title, and the one between the cars' names and the buttons, show
    // the race only darkened.
    EXPECT_LT(brightShare(screen, 0.175f, 0.195f), 0.02) << "no backdrop above the award screen's title";
    EXPECT_LT(brightShare(screen, 0.73f, 0.75f), 0.02) << "no backdrop above the award screen's buttons";

    // Every line stands apart, none drawn over another: the title, the medal's
    // line, the three headings, the achievements' and the tracks' names and the
    // buttons. CONTINUE is selected (yellow), so the lowest white line is RESTART.
    const std::vector<tTextBand> lines = whiteTextBands(screen);
    EXPECT_GE(lines.size(), 8u) << "lines drawn over each other\n" << describe(lines);
    for (const tTextBand& line : lines)
        EXPECT_LE(line.bottom - line.top + 1, screen.height / 16) << "lines drawn over each other\n" << describe(lines);
    ASSERT_FALSE(lines.empty());
    const tTextBand restart = lines.back();
    EXPECT_GT(restart.top, screen.height / 2) << describe(lines);

    // RESTART asks first; "no" brings the award screen back, on CONTINUE.
    ASSERT_TRUE(pressUntil(display, run, "Down", "Award screen selects restart")) << run.log();
    // With RESTART selected the white button is CONTINUE, in the same row and
    // wholly to the left of where RESTART was.
    auto continueLeftOfRestart = [&](const tPicture& p) {
        for (const tTextBand& line : whiteTextBands(p))
            if (line.top <= restart.bottom && line.bottom >= restart.top) return line.right < restart.left;
        return false;
    };
    const tPicture selected = waitForPicture(display, window, continueLeftOfRestart, 5s);
    EXPECT_TRUE(continueLeftOfRestart(selected))
        << "CONTINUE runs into RESTART (columns " << restart.left << "-" << restart.right << ")\n"
        << describe(whiteTextBands(selected));
    ASSERT_TRUE(pressUntil(display, run, "Return", "Game window activeButton: no")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Award screen open")) << run.log();
    EXPECT_EQ(run.logCount("Race restarted:"), 0u) << run.log();

    // The pause key twice on the award screen: the race does not pause under
    // it, and the screen stays whole, cup, badge, track and every line.
    const size_t pausesBefore = run.logCount("Pause window shown");
    for (int i = 0; i < 2; ++i) {
        display.key("Escape");
        EXPECT_FALSE(run.waitForLogCount("Pause window shown", pausesBefore + 1, 2s)) << run.log();
    }
    const tPicture afterPause = waitForPicture(display, window, wholeScreen, 15s);
    EXPECT_TRUE(wholeScreen(afterPause)) << "the award screen lost parts to the pause key\n"
                                         << describe(whiteTextBands(afterPause));

    // Enter on CONTINUE takes the player back to the map.
    ASSERT_TRUE(pressUntil(display, run, "Return", "Load finished: returnAfterCampaignRaceSeq", 60s)) << run.log();
    const std::string log = run.log();
    const size_t earned = log.find("Achievement 0 <");
    ASSERT_NE(earned, std::string::npos) << log;
    EXPECT_LT(earned, log.find("Award screen open")) << log;
    EXPECT_NE(log.find("Award screen open: medal gold"), std::string::npos) << log;
    // The races the win opened, and the won race itself (the tutorial opened it
    // and no award screen told it then), each by a name of its own.
    EXPECT_NE(log.find("Award screen tracks: <CHICANE RACE> <CHICANE FULL FIELD> <CHICANE RACE III> <>"),
              std::string::npos)
        << log;
    // The win unlocks two cars, which the car section shows by their names.
    EXPECT_NE(log.find("Award screen cars: <HESSEN PLATINUM> <MODENA LAMPO> <> <>"), std::string::npos) << log;

    // Back on the main menu, the trophy room's achievement page counts what was earned.
    // A Return that was on its way as the map came back may have opened a race box,
    // which the first Escape closes.
    ASSERT_TRUE(pressUntil(display, run, "Escape", "Active page point: main_campaign")) << run.log();
    for (const char* point : {"main_freeplay", "main_multiplayer", "main_profile", "main_options", "main_trophy"})
        ASSERT_TRUE(pressUntil(display, run, "Down", std::string("Active page point: ") + point)) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Active page: TrophyRoom")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Right", "Active page point: trophyAchievements")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "Return", "Achievements page: ")) << run.log();
    const std::string page = run.log().substr(run.log().rfind("Achievements page: "));
    EXPECT_EQ(page.rfind("Achievements page: 0/30", 0), std::string::npos) << page;
    // The page names the selected achievement in words, and no achievement text shown
    // on the award screen or the page fell back to its key.
    EXPECT_NE(page.find("selected <RACER>"), std::string::npos) << page;
    EXPECT_EQ(run.log().find("No localized text with refname: achievement"), std::string::npos) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();

    ASSERT_TRUE(std::filesystem::exists(run.userFolder("BrevoldTrack") + "profiles.dat"));
    inProfileFolder(run, [](cBrevoldTrackProfile& profile) {
        EXPECT_TRUE(profile.getCampaignRaceCompleted(3));
        EXPECT_EQ(profile.getAchievementStatus(0), ACHIEVEMENT_EARNED);
    });
}

// Share of the pixels of a rectangle (columns and rows, bounds included and
// clipped to the picture) brighter than the backdrops let through.
double brightShareIn(const tPicture& picture, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    size_t bright = 0, all = 0;
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, picture.height - 1); ++y)
        for (int32_t x = std::max(left, 0); x <= std::min(right, picture.width - 1); ++x, ++all) {
            const uint32_t p = picture.at(x, y);
            bright += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 120 ? 1 : 0;
        }
    return all ? double(bright) / double(all) : 1.0;
}

// A player past the tutorial who has already been told of every race the
// chicane race opens wins it: the award screen leaves its race section out
// and closes the gap, and the backdrop, shrunk to what is left, still stands
// behind the title, the cars and the buttons.
TEST(RacingAwards, ABackdropShrunkToTheSectionsShownHoldsTheTitleAndButtons)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    ASSERT_NO_FATAL_FAILURE(startTheRaceAfterTheTutorial(display, run, true));
    ASSERT_TRUE(pressUntil(display, run, "F2", "Debug: the car is driven by the AI")) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "F4", "Time multiplier set to 5.0f")) << run.log();
    ASSERT_TRUE(run.waitForLog("Summary screen continue selected", 180s)) << run.log();
    if (run.logCount("Summary Screen Winner shown") == 0) {
        ASSERT_TRUE(pressUntilAnswered(display, run, "Return", "Summary Screen Winner shown")) << run.log();
    }
    if (run.logCount("Award screen open") == 0) {
        ASSERT_TRUE(pressUntilAnswered(display, run, "Return", "Award screen open")) << run.log();
    }
    ASSERT_NE(run.log().find(" 0 races, 2 cars"), std::string::npos) << run.log();

    // The screen whole, not the summary under it: the gold cup, an
    // achievement's badge, the cars' pictures, and its lines.
    const unsigned long window = display.focusWindowOf(run.pid());
    auto whole = [&](const tPicture& p) {
        return picturesTextured(p, run.log(), {"cup", "badge", "car"}) && whiteTextBands(p).size() >= 6;
    };
    // The screen opens over a few passes: the picture waited for is the
    // whole screen with its backdrop in place (or the last one read).
    const int32_t gap = 768 / 40;
    auto shares = [&](const tPicture& p) {
        const std::vector<tTextBand> bands = whiteTextBands(p);
        const tTextBand title = bands.front(), restart = bands.back(), cars = bands[bands.size() - 2];
        return std::array<double, 3>{
            brightShareIn(p, title.left, title.right, title.top - gap, title.top - 3),
            brightShareIn(p, restart.left, restart.right, restart.bottom + 3, restart.bottom + gap),
            brightShareIn(p, cars.left - gap, cars.left - 3, cars.top, cars.bottom)};
    };
    auto settled = [&](const tPicture& p) {
        if (!whole(p) || p.height != 768) return false;
        for (double share : shares(p))
            if (share >= 0.02) return false;
        return true;
    };
    const tPicture screen = waitForPicture(display, window, settled, 30s);
    const std::vector<tTextBand> lines = whiteTextBands(screen);
    ASSERT_TRUE(whole(screen)) << describe(lines);
    // Just above the title and just below RESTART (the lowest white line) the
    // race shows only darkened, over the lines' own columns.
    ASSERT_EQ(screen.height, 768);
    const tTextBand title = lines.front(), restart = lines.back();
    EXPECT_LT(brightShareIn(screen, title.left, title.right, title.top - gap, title.top - 3), 0.02)
        << "the title stands above the backdrop\n"
        << describe(lines);
    EXPECT_LT(brightShareIn(screen, restart.left, restart.right, restart.bottom + 3, restart.bottom + gap), 0.02)
        << "the buttons stand below the backdrop\n"
        << describe(lines);
    // Left of the first car's name (the line above the buttons), on its rows,
    // the backdrop goes on.
    ASSERT_GE(lines.size(), 2u);
    const tTextBand cars = lines[lines.size() - 2];
    EXPECT_LT(brightShareIn(screen, cars.left - gap, cars.left - 3, cars.top, cars.bottom), 0.02)
        << "the first car's name stands beside the backdrop\n"
        << describe(lines);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_EQ(run.log().find("ASSERT"), std::string::npos) << run.log();
}

// The tester's End key finishes the player's laps: the race ends at once and
// its summary opens, though the player's car has not moved from the grid.
TEST(RacingAwards, TheFinishLapsKeyEndsTheRaceAtOnce)
{
    cVirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "no virtual display (Xvfb)";
    cProgramRun run("vyrant", "", true);
    {
        std::ofstream options(run.workFile("ini/options.ini"), std::ios::app);
        options << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n";
    }
    run.start(display.environment(), {"-autousertest"});
    ASSERT_TRUE(run.waitForLog("level_01_race.ini> from the menu set up", 60s)) << run.log();
    ASSERT_NE(display.focusWindowOf(run.pid()), 0ul) << run.log();
    ASSERT_TRUE(pressUntil(display, run, "End", "Summary screen continue selected", 60s)) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
}
