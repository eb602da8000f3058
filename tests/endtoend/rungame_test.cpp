// tools/run-game starts each game and tool by its name, on a copy of the
// sample data, from the program the build made (without building again).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;

// Starts "tools/run-game <words>" with its output to the log file.
pid_t startRunGame(const cTempFolder& home, const std::string& data, const std::string& log,
                   const std::vector<std::string>& words)
{
    const pid_t child = fork();
    if (child != 0) return child;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(99);
    dup2(out, 1);
    dup2(out, 2);
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("RUN_GAME_NO_BUILD", "1", 1);
    setenv("KORVANE_BUILD", binaryDir().c_str(), 1);
    setenv("KORVANE_DATA", data.c_str(), 1);
    // As for every program the end-to-end tests start: no leak check at its
    // exit (the sanitizer builds check for leaks in process).
    const char* sanitizer = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
    const std::string script = sourceDir() + "/tools/run-game";
    std::vector<std::string> args = {"bash", script};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/bin/bash", argv.data());
    _exit(98);
}

// The exit code once the run ended by itself or by the signal; -1 after the time-out.
int waitForEnd(pid_t child, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

} // namespace

TEST(RunGame, EachGameAndToolStartsByItsName)
{
    cTempFolder home;
    const std::string data = home.file("data");
    std::filesystem::copy(sourceDir() + "/data", data, std::filesystem::copy_options::recursive);
    home.write("list.txt", "ini/options.ini\nenglish.lang\n");
    const struct {
        std::vector<std::string> words;
        const char* shows; // a line only this game or tool logs
        int exitCode;      // -3: runs until stopped
    } rows[] = {
        {{}, "Render targets for 1024x768", -3}, // the racing game, also by "vyrant"
        {{"vyrant"}, "Render targets for 1024x768", -3},
        {{"tarmol2"}, "Menu built:", -3},
        {{"Tarmol3"}, "Level started <levels/tarmol3/level0.klf>", -3}, // names in any case
        {{"zentar"}, "Main loop started", -3},
        {{"minimal"}, "Main loop started", -3},
        {{"oxbrindle"}, "Main loop started", -3},
        {{"ardentia2"}, "The car stands on <startpoint>", -3},
        {{"plof"}, "The character stands in the yard", -3},
        {{"loadingtest"}, "Level loaded <levels/level0.klf>", -3},
        {{"editor", "-loadLevel", data + "/levels/green_blt/13/green_level_13.klf"},
         "Stop",
         -3}, // the castle level's game, stopped
        {{"objectviewer", "objectviewer/sprites.ini"}, "3 objects loaded.", -3},
        {{"profiler", "-log", "profiler/log.txt", "-out", home.file("table.csv")}, "starting the profiler tool", 0},
        {{"memorytool"}, "File not found: MemoryLog.txt", 1},
        {{"kmf2kbf", "nothere.kmf", home.file("out.kbf")}, "Failed to load object!", 1},
        {{"blobtool"}, "Usage: rootdir:", 1},
        // The root folder without its closing slash.
        {{"blobtool", "rootdir:", data, "input:", home.file("list.txt"), "blob:", home.file("out.blob"),
          "buildVersion:", "3"},
         "starting the blob packer",
         0},
        {{"ini2dat", "ini/options.ini"}, "starting the ini scrambler", 0},
        {{"nosuchgame"}, "no game or tool is called \"nosuchgame\"", 2},
    };
    for (const auto& row : rows) {
        const std::string name = row.words.empty() ? "(none)" : row.words[0];
        SCOPED_TRACE(name);
        const std::string log = home.file("run-" + name + ".txt");
        const pid_t child = startRunGame(home, data, log, row.words);
        ASSERT_GT(child, 0);
        bool shown = false;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        int status = 0;
        bool ended = false;
        while (!shown && !ended && std::chrono::steady_clock::now() < deadline) {
            shown = readWholeFile(log).find(row.shows) != std::string::npos;
            if (!shown) std::this_thread::sleep_for(50ms);
            ended = !shown && waitpid(child, &status, WNOHANG) == child;
        }
        if (!shown) shown = readWholeFile(log).find(row.shows) != std::string::npos;
        EXPECT_TRUE(shown) << readWholeFile(log);
        if (row.exitCode == -3) {
            EXPECT_FALSE(ended) << readWholeFile(log);
            if (!ended) {
                kill(child, SIGTERM);
                EXPECT_EQ(waitForEnd(child, 30s), 0) << readWholeFile(log);
            }
        } else {
            const int code = ended ? (WIFEXITED(status) ? WEXITSTATUS(status) : -2) : waitForEnd(child, 30s);
            EXPECT_EQ(code, row.exitCode) << readWholeFile(log);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(home.file("table.csv")));
    EXPECT_GT(std::filesystem::file_size(home.file("out.blob")), readWholeFile(data + "/english.lang").size());
}
