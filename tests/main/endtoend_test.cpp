#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/testfiles.h"

namespace {

struct tRun {
    int exitCode;
    std::string output;
};

// Starts a program in `folder` with its output to a file; sends `signal`
// `runFor` after its main loop started, unless it is 0; waits at most ten
// seconds for the main loop and ten more for the end.
tRun runProgram(const std::string& program, const cTempFolder& folder, int signal, std::chrono::milliseconds runFor,
                std::vector<std::string> arguments = {})
{
    std::string logPath = folder.file("output.txt");
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(99);
        FILE* out = freopen(logPath.c_str(), "w", stdout);
        (void)out;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("HOME", folder.path().c_str(), 1);
        // Under the sanitizers, the leak check at the program's exit stops the
        // graphics driver's own worker threads, which at times crashes the
        // checker itself; the in-process teardown tests check for leaks.
        const char* sanitizer = getenv("ASAN_OPTIONS");
        std::string options = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        execv(program.c_str(), argv.data());
        _exit(98);
    }
    if (signal) {
        // The signal goes once the main loop runs: a program still being
        // loaded would die of it, which says nothing about the program.
        auto started = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto alive = [child] {
            siginfo_t info{};
            return waitid(P_PID, pid_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        };
        while (readWholeFile(logPath).find("Main loop started") == std::string::npos &&
               std::chrono::steady_clock::now() < started && alive())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(runFor);
        kill(child, signal);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return {-1, readWholeFile(logPath)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -2, readWholeFile(logPath)};
}

std::string copyProgram(const cTempFolder& folder, const char* name)
{
    std::string target = folder.file(name);
    std::filesystem::copy_file(binaryDir() + "/bin/" + name, target);
    return target;
}

} // namespace

TEST(EndToEnd, EmptyGameRunsUntilTerminatedAndTearsDown)
{
    cTempFolder folder;
    std::string program = copyProgram(folder, "korvane");
    folder.write("init", "initOxbrindle");
    tRun run = runProgram(program, folder, SIGTERM, std::chrono::milliseconds(500));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Main loop started"), std::string::npos) << run.output;
    size_t stopped = run.output.find("Main loop stopped");
    size_t done = run.output.find("Shutdown complete");
    EXPECT_NE(stopped, std::string::npos) << run.output;
    EXPECT_NE(done, std::string::npos) << run.output;
    EXPECT_LT(stopped, done);
    // The user folder was made under the documents folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("Documents/Korvane")));
}

TEST(EndToEnd, PackagedProgramStartsTheShippedGame)
{
    cTempFolder folder;
    std::string program = copyProgram(folder, "vyrant");
    // The block wins over an "init" file beside the program.
    folder.write("init", "initOxbrindle");
    tRun run = runProgram(program, folder, SIGINT, std::chrono::milliseconds(500));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("No game class"), std::string::npos) << run.output;
    // The racing game logs the steps of its start-up and shutdown.
    size_t started = run.output.find("brevoldtrack.cpp:");
    size_t loop = run.output.find("Main loop started");
    size_t stopped = run.output.rfind("brevoldtrack.cpp:");
    size_t done = run.output.find("Shutdown complete");
    EXPECT_NE(started, std::string::npos) << run.output;
    EXPECT_LT(started, loop) << run.output;
    EXPECT_LT(loop, stopped) << run.output;
    EXPECT_NE(done, std::string::npos) << run.output;
    EXPECT_LT(stopped, done) << run.output;
}

TEST(EndToEnd, MissingInitCommand)
{
    cTempFolder folder;
    std::string program = copyProgram(folder, "korvane");
    tRun run = runProgram(program, folder, 0, std::chrono::milliseconds(0));
    EXPECT_EQ(run.output, "No init found!\n");
    EXPECT_NE(run.exitCode, 0);
}

TEST(EndToEnd, UnknownCommandRunsNothing)
{
    cTempFolder folder;
    std::string program = copyProgram(folder, "korvane");
    folder.write("init", "somethingElse");
    tRun run = runProgram(program, folder, 0, std::chrono::milliseconds(0));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

TEST(EndToEnd, ToolCommandsRunTheToolApplication)
{
    cTempFolder folder;
    std::string program = copyProgram(folder, "korvane");
    folder.write("data/a.txt", "alpha");
    folder.write("list.txt", "/a.txt\n");
    folder.write("init", "blobTool");
    tRun run = runProgram(program, folder, 0, std::chrono::milliseconds(0),
                          {"rootdir:", "data", "input:", "list.txt", "blob:", "out.blob", "buildVersion:", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string blob = readWholeFile(folder.file("out.blob"));
    EXPECT_EQ(blob.substr(0, 4), "LBRK") << run.output;
    EXPECT_NE(blob.find("alpha"), std::string::npos);

    // A tool whose code is not in this build says so and fails.
    folder.write("init", "initEditor");
    run = runProgram(program, folder, 0, std::chrono::milliseconds(0));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("The level editor is not part of this build"), std::string::npos) << run.output;
}
