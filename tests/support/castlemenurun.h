#pragma once
// The castle game started as a player starts it, its menu's layout read off
// the picture, and its log checked for errors.
#include "support/programrun.h"
#include "support/waiting.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Presses the key until the log shows the line once more than before. A key
// the menu takes while it is still between pages is lost, so the key is
// pressed again, but only after a long wait: a loaded program that answers
// late would otherwise take the second press on the page after.
inline bool pressForLine(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& line,
                         int tries = 3)
{
    const size_t before = run.logCount(line);
    for (int i = 0; i < tries && run.running(); ++i) {
        display.key(key);
        if (run.waitForLogCount(line, before + 1, std::chrono::seconds(8))) return true;
    }
    return false;
}

// The menu's line for a page it switches to, whole ("map" is not "map1").
inline std::string menuPageLine(const std::string& page)
{
    return "Menu page: " + page + "\n";
}

// Presses the key until the menu switches to the page.
inline bool pressForPage(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& page)
{
    return pressForLine(display, run, key, menuPageLine(page));
}

// Starts the castle game and waits for its menu's first page with the window
// focused; false (the log says why) when either does not come.
inline bool startCastleMenu(cVirtualDisplay& display, cProgramRun& run, unsigned long& window,
                            const std::vector<std::string>& arguments = {})
{
    run.start(display.environment(), arguments);
    if (!run.waitForLog("Main loop started")) return false;
    window = display.focusWindowOf(run.pid());
    return window != 0ul && run.waitForLog("Menu built") && run.waitForLog("Menu page: ");
}

// A new player's profile: the name typed on the profile page the menu opens
// for a first player, then past the profile settings to the main menu; false
// (the log says why) when a page does not come.
inline bool typeNewProfile(cVirtualDisplay& display, cProgramRun& run)
{
    using namespace std::chrono_literals;
    if (!run.waitForLog(menuPageLine("profiles"))) return false;
    // The menu reads the keyboard once a pass, the keys of one pass by their
    // number rather than in the order typed: each letter waits for the
    // window's next pictures, so a slow pass takes one letter at a time.
    const unsigned long window = display.focusWindowOf(run.pid());
    for (const char* key : {"a", "n", "n", "a"}) {
        tPicture last = captureWindow(display, window);
        display.key(key);
        for (auto wait : {5000ms, 1000ms})
            last = waitForPicture(
                display, window, [&last](const tPicture& picture) { return picture.pixels != last.pixels; }, wait);
    }
    return pressForLine(display, run, "Return", "Profile created: anna") &&
           pressForPage(display, run, "Return", "profile_settings") &&
           pressForPage(display, run, "Return", "main_menu");
}

// From a new player's main menu to the ruined castle the story leads to:
// Play, no tutorial, the story.
inline bool playToTheRuinedCastle(cVirtualDisplay& display, cProgramRun& run)
{
    return pressForPage(display, run, "Return", "messageBoxSelectTutorial") &&
           pressForPage(display, run, "Return", "story") && pressForPage(display, run, "Return", "castle");
}

// The glitter burst over each territory of the ruined castle's map by a
// space each; a map still coming up takes none, so each space is pressed
// until its burst shows.
inline bool burstTheCastleGlitter(cVirtualDisplay& display, cProgramRun& run)
{
    for (const char* at :
         {"400, 360", "520, 360", "640, 360", "400, 440", "520, 440", "640, 440", "400, 520", "520, 520"})
        if (!pressForLine(display, run, "space", std::string("Glitter bursts at ") + at)) return false;
    return true;
}

// The menu started for a new player, through the profile pages to the main
// menu; false (the log says why) when the menu does not come.
inline bool startAsNewPlayer(cVirtualDisplay& display, cProgramRun& run, unsigned long& window,
                             const std::vector<std::string>& arguments = {})
{
    return startCastleMenu(display, run, window, arguments) && typeNewProfile(display, run);
}

// From the map, the first territory's first castle: chosen by Return, then
// its monster's description, opened and closed by Return.
inline bool enterTheFirstCastle(cVirtualDisplay& display, cProgramRun& run)
{
    return pressUntil(display, run, "Return", "Map: territory 0 chosen") &&
           pressUntil(display, run, "Return", "Dialog 5 opens") &&
           pressUntil(display, run, "Return", "Dialog 5 closes");
}

// The pointer moved off the menu's buttons, which it would choose instead of
// the button the keys start on, and given time to leave them.
inline void pointerOffTheButtons(cVirtualDisplay& display, unsigned long window)
{
    using namespace std::chrono_literals;
    display.mouseMove(window, 5, 5);
    playFor(700ms);
}

// Pixels of a box of the menu's layout (1280 x 800, y downwards, centred in
// the window at its scale) within `near` of the colour, or, with `unlike`,
// far from it.
inline int64_t layoutCount(const tPicture& p, uint32_t rgb, float x0, float y0, float x1, float y1, int32_t near = 12,
                           bool unlike = false)
{
    const float scale = std::min(float(p.width) / 1280.0f, float(p.height) / 800.0f);
    const float left = (float(p.width) - 1280.0f * scale) / 2, top = (float(p.height) - 800.0f * scale) / 2;
    int64_t n = 0;
    for (int32_t y = std::max(int32_t(top + y0 * scale), 0); y < std::min(int32_t(top + y1 * scale), p.height); ++y)
        for (int32_t x = std::max(int32_t(left + x0 * scale), 0); x < std::min(int32_t(left + x1 * scale), p.width);
             ++x)
            n += unlike ? colourDistance(p.at(x, y), rgb) > 60 : colourDistance(p.at(x, y), rgb) <= near;
    return n;
}

// Whether a line of the log is an error or a failed assertion, or names a
// file that failed to open.
inline bool hasErrorLine(const std::string& log)
{
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("ERR", 0) == 0 || line.rfind("ASSERT", 0) == 0 ||
            line.find("Failed to open") != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

// The middle of the first avatar's yellow on the field, in window pixels; x is
// -1 when it does not show (the HUD's digits below the field are left out).
inline std::pair<int32_t, int32_t> castleAvatarIn(const tPicture& p)
{
    constexpr uint32_t AVATAR = 0xffd919;
    int64_t n = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < p.height * 23 / 25; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (colourDistance(p.at(x, y), AVATAR) <= 8) ++n, sx += x, sy += y;
    return n ? std::make_pair(int32_t(sx / n), int32_t(sy / n)) : std::make_pair(-1, -1);
}

// How often the log says a line or the avatar was hit (a tower's cannonball,
// a ballista's arrow, a creature, the Lomrat's lightning): each costs a life
// and brings the avatar back to where its line began.
inline size_t castleLineCuts(const cProgramRun& run)
{
    return run.logCount("hit the player") + run.logCount("Lomrat lightning hit");
}

// The first picture with the avatar on the field (an empty one if none came).
inline tPicture waitForAvatar(cVirtualDisplay& display, unsigned long window)
{
    return waitForPicture(display, window, [](const tPicture& p) { return castleAvatarIn(p).first >= 0; });
}

// Walks the avatar of a castle level by keys and clicks, judged by where it
// shows in the window, so that a slow machine's late frames do not change a
// line. The layout is 1280 x 800 with y upwards, stretched over the window.
class cCastleField {
public:
    using tThere = std::function<bool(int32_t, int32_t)>;

    cCastleField(cVirtualDisplay& display, cProgramRun& run, unsigned long window, const tPicture& first)
        : display(display), run(run), window(window), width(first.width), height(first.height)
    {}

    int windowX(float x) const { return int(x * float(width) / 1280.0f); }
    int windowY(float y) const { return int(float(height) - y * float(height) / 800.0f); }

    tThere above(float y) const
    {
        return [this, y](int32_t, int32_t wy) { return wy <= windowY(y); };
    }
    tThere leftOf(float x) const
    {
        return [this, x](int32_t wx, int32_t) { return wx <= windowX(x); };
    }
    tThere rightOf(float x) const
    {
        return [this, x](int32_t wx, int32_t) { return wx >= windowX(x); };
    }
    static bool never(int32_t, int32_t) { return false; }

    // Holds the key until the avatar stands where `there` wants it, or the
    // log shows `answer` once more than before; false when neither comes.
    // The key comes up a look at the picture after the avatar was seen, and
    // a loaded machine takes long over a look: the key is let go one look
    // early, where the last look's step would carry the avatar there, and a
    // short tap makes up for a step that fell short. Without that the line
    // runs on past where it was meant to turn.
    bool holdUntil(const char* key, const tThere& there, const std::string& answer = "",
                   std::chrono::milliseconds timeout = std::chrono::seconds(8))
    {
        using namespace std::chrono_literals;
        const size_t before = answer.empty() ? 0 : run.logCount(answer);
        const auto answered = [&] { return !answer.empty() && run.logCount(answer) > before; };
        const auto stands = [&] {
            const auto at = castleAvatarIn(captureWindow(display, window));
            return at.first >= 0 && there(at.first, at.second);
        };
        const auto end = std::chrono::steady_clock::now() + programDeadline(timeout);
        std::pair<int32_t, int32_t> last(-1, -1);
        display.keyDown(key);
        bool reached = waitUntil(
            [&] {
                if (answered()) return true;
                const auto at = castleAvatarIn(captureWindow(display, window));
                if (at.first < 0) return false;
                const bool soon =
                    last.first >= 0 && there(at.first + (at.first - last.first), at.second + (at.second - last.second));
                last = at;
                return there(at.first, at.second) || soon;
            },
            programDeadline(timeout), 20ms);
        display.keyUp(key);
        if (answer.empty() && reached) {
            reached = waitUntil(
                [&] {
                    if (stands()) return true;
                    display.tap(key, 60ms);
                    return false;
                },
                std::max(std::chrono::milliseconds(0),
                         std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())),
                20ms);
        }
        return reached || answered();
    }

    // Up to `top`, left to `left` and down again to the edge: true once the
    // log says the piece is taken. A line that a defender cuts (a tower's
    // cannonball, a ballista's arrow, a creature, the Lomrat's lightning)
    // costs a life and brings the avatar back to where it began: it is drawn
    // once more from there.
    bool captureUpLeftDown(float top, float left)
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const size_t cuts = castleLineCuts(run);
            if (holdUntil("Up", above(top)) && holdUntil("Left", leftOf(left)) &&
                holdUntil("Down", never, "Capture taken"))
                return true;
            if (castleLineCuts(run) == cuts) return false;
            playFor(1500ms);
            waitForAvatar(display, window);
        }
        return false;
    }

    // A click on the bottom edge walks the avatar along it to x; true once it
    // stands there. A click the level takes before its fade-in is over is
    // lost, so an avatar that has not come is clicked on again.
    bool walkAlongBottomTo(float x)
    {
        using namespace std::chrono_literals;
        const auto there = [&](const tPicture& p) {
            const auto at = castleAvatarIn(p);
            return std::abs(at.first - windowX(x)) <= 4 && std::abs(at.second - windowY(96)) <= 6;
        };
        for (int click = 0; click < 3; ++click) {
            display.mouseMove(window, windowX(x), windowY(110));
            playFor(150ms);
            display.mouseDown(1);
            playFor(150ms);
            display.mouseUp(1);
            if (there(waitForPicture(display, window, there, 8s))) return true;
        }
        return false;
    }

private:
    cVirtualDisplay& display;
    cProgramRun& run;
    unsigned long window;
    int32_t width, height;
};
