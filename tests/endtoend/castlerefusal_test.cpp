// A capture that a level object refuses, as a player meets it on a sample
// level: the real program, keys from the virtual display, judged by its log.

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/castlelevelrun.h"
#include "support/castlemenurun.h"
#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// The first avatar's yellow.
constexpr uint32_t AVATAR = 0xffd919;

// The middle of the avatar's yellow on the field, in window pixels; x is -1
// when it does not show (the HUD's digits below the field are left out).
std::pair<int32_t, int32_t> avatarIn(const tPicture& p)
{
    int64_t n = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < p.height * 23 / 25; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (colourDistance(p.at(x, y), AVATAR) <= 8) ++n, sx += x, sy += y;
    return n ? std::make_pair(int32_t(sx / n), int32_t(sy / n)) : std::make_pair(-1, -1);
}

} // namespace

// The magic orb stands near the bottom edge of the fourth dark castle. A
// line round it is refused: nothing is taken and the field keeps its edge,
// so a second, smaller line inside the refused piece is taken.
TEST(CastleRefusal, ALineRoundTheMagicOrbIsRefusedAndTheFieldKeepsItsEdge)
{
    cVirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display (Xvfb)";
    cProgramRun run("korvane", "initTarmol2();", true);
    const unsigned long window = startCastleLevel(display, run, "levels/dark/04/dark_level_04.klf");
    ASSERT_NE(window, 0ul) << run.log();
    const tPicture first = waitForPicture(display, window, [](const tPicture& p) { return avatarIn(p).first >= 0; });
    ASSERT_GE(avatarIn(first).first, 0) << "no avatar on the field";
    // The layout is 1280 x 800 with y upwards, stretched over the window.
    auto windowX = [&](float x) { return int(x * float(first.width) / 1280.0f); };
    auto windowY = [&](float y) { return int(float(first.height) - y * float(first.height) / 800.0f); };
    // Holds the key until the avatar stands where the check wants it (or the
    // log shows the answer), read off the window, so that a slow machine's
    // late frames do not change the line.
    auto holdUntil = [&](const char* key, const std::function<bool(int32_t, int32_t)>& there,
                         const std::string& answer = "") {
        const size_t before = answer.empty() ? 0 : run.logCount(answer);
        display.keyDown(key);
        const bool reached = waitUntil(
            [&] {
                if (!answer.empty() && run.logCount(answer) > before) return true;
                const auto at = avatarIn(captureWindow(display, window));
                return at.first >= 0 && there(at.first, at.second);
            },
            8s, 20ms);
        display.keyUp(key);
        return reached;
    };
    auto above = [&](float y) { return [&, y](int32_t, int32_t wy) { return wy <= windowY(y); }; };
    auto leftOf = [&](float x) { return [&, x](int32_t wx, int32_t) { return wx <= windowX(x); }; };
    auto rightOf = [&](float x) { return [&, x](int32_t wx, int32_t) { return wx >= windowX(x); }; };
    auto never = [](int32_t, int32_t) { return false; };

    // A click walks the avatar along the bottom edge to (420, 96); from there
    // up, left and down round the orb at (380, 220). The field's dragons may
    // cut a line short and cost a life, which puts the avatar back where the
    // line began: the line is tried again.
    bool refused = false;
    for (int attempt = 0; attempt < 3 && !refused; ++attempt) {
        display.mouseMove(window, windowX(420), windowY(110));
        playFor(150ms);
        display.mouseDown(1);
        playFor(150ms);
        display.mouseUp(1);
        waitForPicture(
            display, window,
            [&](const tPicture& p) {
                const auto at = avatarIn(p);
                return std::abs(at.first - windowX(420)) <= 4 && std::abs(at.second - windowY(96)) <= 6;
            },
            10s);
        if (holdUntil("Up", above(260)) && holdUntil("Left", leftOf(335)))
            holdUntil("Down", never, "Capture refused by magicOrb.000");
        refused = run.waitForLog("Capture refused by magicOrb.000", 2s);
    }
    ASSERT_TRUE(refused) << run.log();
    EXPECT_EQ(run.logCount("Capture taken"), 0u) << run.log();

    // Up, right and down again inside the piece just refused: had it been
    // cut off, the line would start off the field and be dropped.
    bool taken = false;
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        if (holdUntil("Up", above(140)) && holdUntil("Right", rightOf(385))) holdUntil("Down", never, "Capture taken");
        taken = run.waitForLog("Capture taken", 2s);
    }
    ASSERT_TRUE(taken) << run.log();
    EXPECT_EQ(run.logCount("Capture refused"), 1u) << run.log();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
    EXPECT_FALSE(hasErrorLine(run.log())) << run.log();
}
