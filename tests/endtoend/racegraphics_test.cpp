// The racing game's race at each graphics level of the options: the program
// builds that level's render targets and shaders on the GL back end, runs
// the race and shuts down cleanly.

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

// Lines of the log that tell of a file or shader the level could not use.
std::vector<std::string> deviceFailures(const std::string& log)
{
    static const char* const FAILURES[] = {"Failed to open", "Failed to compile", "Failed to load", "ASSERT",
                                           "entry point"};
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* failure : FAILURES)
            if (line.find(failure) != std::string::npos) {
                found.push_back(line);
                break;
            }
        start = end + 1;
    }
    return found;
}

} // namespace

TEST(RaceGraphics, EveryGraphicsLevelBuildsItsTargetsAndTheRaceShutsDownCleanly)
{
    const struct {
        const char* label;
        const char* options; // replaces the sample options' graphics lines
        const char* built;
        const char* setUp = "set up: race type 0, 3 cars";
    } levels[] = {
        {"sample options", "", "shadow 1, reflection 1, motion blur 1, split screen 0"},
        {"low", "shadow=0\nrealReflection=0\nmotionBlur=0\ndepthOfField=0\n",
         "shadow 0, reflection 0, motion blur 0, split screen 0"},
        {"medium", "shadow=2\nrealReflection=2\nmotionBlur=0\ndepthOfField=1\n",
         "shadow 2, reflection 2, motion blur 0, split screen 0"},
        {"split screen", "shadow=2\nrealReflection=0\nmotionBlur=0\ndepthOfField=0\nsplitScreen=1\n",
         "shadow 2, reflection 0, motion blur 0, split screen 1", "set up: race type 0, 4 cars"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.label);
        cProgramRun run("vyrant", "", true);
        {
            // The first occurrence of a key counts: the level's lines go first.
            const std::string path = run.workFile("ini/options.ini");
            std::ifstream in(path);
            const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream out(path, std::ios::trunc);
            out << level.options << sample << "\nmenu=0\nmenuSkip=1\nraceName=level_01_race\n";
        }
        run.start({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        EXPECT_TRUE(run.waitForLog(level.setUp, 60s)) << run.log();
        // The race's frames run: the HUD draws its labels.
        EXPECT_TRUE(run.waitForLog("HUD label <", 30s)) << run.log();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.log();
        const std::string output = run.log();
        EXPECT_NE(output.find(std::string("Render targets for 1024x768: ") + level.built), std::string::npos)
            << output;
        EXPECT_EQ(deviceFailures(output), std::vector<std::string>{}) << output;
        EXPECT_NE(output.find("Shutdown complete"), std::string::npos) << output;
    }
}
