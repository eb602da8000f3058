#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/testfiles.h"
#include "support/waiting.h"

// One run of the real program, started from a folder of its own. The program
// is copied beside an "init" file naming the game (none when the text is
// empty); `withData` copies the
// sample data beside it and runs the program in that copy, as tools/run-game
// runs it in data/, so that what the game writes stays in the run's folder.
class cProgramRun {
public:
    cProgramRun(const char* program, const std::string& init, bool withData);
    ~cProgramRun();

    // Starts the program with its standard output (the log) to a file; the
    // environment entries ("NAME=value", or "NAME" to unset) come on top of
    // the test's own. A leak check at the program's exit is off: the sanitizer
    // builds check for leaks in process, and the graphics driver's threads at
    // times crash the checker.
    // The software rasteriser draws on two threads unless LP_NUM_THREADS
    // says otherwise.
    void start(const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {});
    // Waits until the log holds the text; false after the time-out or when the
    // program ended.
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the log holds the text at least `count` times.
    bool waitForLogCount(const std::string& text, size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The number of times the log holds the text.
    size_t logCount(const std::string& text) const;
    bool running();
    // Sends the signal and waits for the end; the exit code, -1 after a
    // time-out (the program is killed), -2 for a death by signal.
    int stop(int signal);
    // Waits for an end that comes by itself.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    std::string log() const;
    // Processor time the process used so far, in seconds (user and system).
    double cpuSeconds() const;
    // The same for the program's own threads, leaving out the graphics
    // driver's worker threads. Threads that ended are not counted.
    double ownCpuSeconds() const;
    pid_t pid() const { return child; }
    // The folder the program runs in, and a file in it.
    std::string workFolder() const { return work; }
    std::string workFile(const std::string& name) const { return work + "/" + name; }
    const cTempFolder& folder() const { return temp; }
    // The run's folder of a game's saves (its profile files), with a slash.
    std::string userFolder(const std::string& game) const { return temp.path() + "/Documents/Korvane/" + game + "/"; }

private:
    cTempFolder temp;
    std::string program;
    std::string work;
    pid_t child = 0;
};

// A virtual X display for the runs whose picture a test reads and whose
// keys it presses, as a person would; the real program draws on it through
// SDL's X11 driver.
class cVirtualDisplay {
public:
    // The screen is 1280 x 1024 unless a wider one is asked for.
    explicit cVirtualDisplay(const char* screen = "1280x1024x24");
    ~cVirtualDisplay();
    bool ok() const { return !name.empty(); }
    // The DISPLAY value, such as ":12".
    const std::string& display() const { return name; }
    // The environment a program needs to draw on this display.
    std::vector<std::string> environment() const;

    // The visible window of the process (0 when none appears in time);
    // focuses it, so that it takes keys.
    unsigned long focusWindowOf(pid_t pid);
    // The same for the visible window of this exact title (a system message
    // box names no process).
    unsigned long focusWindowNamed(const std::string& title);
    // Presses and releases keys by their X names ("F6", "Return", "d"), held
    // for a few frames.
    void key(const std::string& name);
    // Presses the key and releases it after the time, both by one command: a
    // release sent by a second one comes as late as a loaded machine starts
    // it, and a menu repeats a key held past a third of a second.
    void tap(const std::string& name, std::chrono::milliseconds held);
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);
    // Moves the pointer to a point of the window (pixels from its top left).
    void mouseMove(unsigned long window, int x, int y);
    // Moves the pointer by pixels from where it stands, as a hand moves a
    // mouse: a program that holds the pointer (relative mode) sees the motion.
    void mouseMoveBy(int dx, int dy);
    // Presses or releases a mouse button (1 left, 2 middle, 3 right).
    void mouseDown(int button);
    void mouseUp(int button);
    // Where the pointer stands, in pixels from the window's top left; false
    // when the display does not say.
    bool pointerIn(unsigned long window, int& x, int& y);
    std::string windowName(unsigned long window);

private:
    std::string run(const std::string& command) const;
    pid_t server = 0;
    std::string name;
};

// Presses the key until the log holds the answer one time more than before
// (a loaded machine may miss a short press); false after the time-out or when
// the program ended.
bool pressUntil(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& answer,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A picture as 0xRRGGBB words, top row first.
struct tPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const;
    // Number of distinct colours.
    size_t colours() const;
};

// What the window shows now, read off the display.
tPicture captureWindow(const cVirtualDisplay& display, unsigned long window);
// Waits until the window shows a picture the check accepts and returns it;
// after the time-out the last picture read (width 0 when none could be read).
template <class Check>
tPicture waitForPicture(const cVirtualDisplay& display, unsigned long window, Check&& check,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    tPicture picture;
    waitUntil(
        [&] {
            picture = captureWindow(display, window);
            return picture.width > 0 && check(picture);
        },
        programDeadline(timeout), std::chrono::milliseconds(50));
    return picture;
}
// Presses the key until the window shows a picture the check accepts, for
// screens that log nothing of a key; the last picture read.
template <class Check>
tPicture pressUntilShown(cVirtualDisplay& display, unsigned long window, const char* key, Check&& check,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    tPicture picture;
    const auto end = std::chrono::steady_clock::now() + programDeadline(timeout);
    do {
        display.key(key);
        picture = waitForPicture(display, window, check, std::chrono::seconds(3));
    } while (!(picture.width > 0 && check(picture)) && std::chrono::steady_clock::now() < end);
    return picture;
}

// Waits until the window shows the same picture twice in a row, a fifth of a
// second apart (the first frames drawn, a fade over), and returns it; after
// the time-out the last picture read.
tPicture waitForStillPicture(const cVirtualDisplay& display, unsigned long window,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until the file is there and whole: not empty, and its size the same
// at two looks in a row.
bool waitForFile(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// A BMP file as the engine's screenshot writes it (24 or 32 bits a pixel).
tPicture readBmp(const std::string& path);
// Channel-wise distance of two colours (the largest of the three).
int32_t colourDistance(uint32_t a, uint32_t b);
