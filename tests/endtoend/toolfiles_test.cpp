// The command-line tools as a modder runs them: the real program, started by
// its init command in a copy of the sample data, on the sample data's own
// files, judged by its exit code and what it writes.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/programrun.h"

namespace {

using namespace std::chrono_literals;

std::uintmax_t sizeOf(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

TEST(ToolFiles, BlobToolPacksSampleFilesOfAList)
{
    cProgramRun run("korvane", "blobTool", true);
    run.folder().write("data/list.txt", "/ini/race/level_01_tutorial.ini\n/english.lang\n");
    run.start({}, {"rootdir:", ".", "input:", "list.txt", "blob:", "sample.blob", "buildVersion:", "7"});
    ASSERT_EQ(run.wait(30s), 0) << run.log();
    const std::string blob = readWholeFile(run.workFile("sample.blob"));
    EXPECT_EQ(blob.substr(0, 4), "LBRK") << run.log();
    // Both files' bytes are in the archive as they stand.
    for (const char* name : {"ini/race/level_01_tutorial.ini", "english.lang"}) {
        const std::string file = readWholeFile(run.workFile(name));
        ASSERT_FALSE(file.empty()) << name;
        EXPECT_NE(blob.find(file), std::string::npos) << name;
    }
}

TEST(ToolFiles, Kmf2kbfConvertsASampleObjectAndVerifiesTheResult)
{
    cProgramRun run("korvane", "kmf2kbf", true);
    run.start({}, {"objects/barrier.kmf", "barrier.kbf", "-verify"});
    ASSERT_EQ(run.wait(30s), 0) << run.log();
    EXPECT_NE(run.log().find("SRC: objects/barrier.kmf"), std::string::npos) << run.log();
    EXPECT_GT(sizeOf(run.workFile("barrier.kbf")), 0u) << run.log();

    // A source that is not there fails, and writes nothing.
    cProgramRun missing("korvane", "kmf2kbf", true);
    missing.start({}, {"objects/none.kmf", "none.kbf"});
    EXPECT_EQ(missing.wait(30s), 1) << missing.log();
    EXPECT_NE(missing.log().find("Failed to load object!"), std::string::npos) << missing.log();
    EXPECT_FALSE(std::filesystem::exists(missing.workFile("none.kbf")));
}

TEST(ToolFiles, Ini2datWritesTheScrambledCacheOfASampleIni)
{
    cProgramRun run("korvane", "ini2dat", true);
    const std::string ini = "ini/race/level_01_tutorial.ini";
    const std::string dat = "ini/race/level_01_tutorial.dat";
    std::filesystem::remove(run.workFile(dat));
    run.start({}, {ini});
    ASSERT_EQ(run.wait(30s), 0) << run.log();
    const std::string cache = readWholeFile(run.workFile(dat));
    ASSERT_FALSE(cache.empty()) << run.log();
    // Scrambled: the ini's text does not stand in it.
    EXPECT_EQ(cache.find("raceMode"), std::string::npos);

    cProgramRun missing("korvane", "ini2dat", true);
    missing.start({}, {"ini/race/none.ini"});
    EXPECT_NE(missing.wait(30s), 0) << missing.log();
    EXPECT_NE(missing.log().find("Failed to convert: ini/race/none.ini"), std::string::npos) << missing.log();
}

TEST(ToolFiles, MemoryToolPaintsALogAndNamesItsLeak)
{
    // No part of the engine writes a memory log: one written by hand, as the
    // tool's README shows it.
    cProgramRun run("korvane", "memoryTool();", true);
    run.folder().write("data/MemoryLog.txt", "ALLOC\t8e36020\t16\tmesh\n"
                                             "ALLOC\t8e36040\t8\ttexture\n"
                                             "FREE\t8e36040\n"
                                             "REALLOC\t8e36060\t8e36020\t32\tmesh\n");
    run.start();
    ASSERT_EQ(run.wait(60s), 0) << run.log();
    EXPECT_TRUE(waitForFile(run.workFile("Memory.tga"))) << run.log();
    EXPECT_NE(run.log().find("mesh leaking 32"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("texture leaking"), std::string::npos) << run.log();

    cProgramRun none("korvane", "memoryTool();", true);
    none.start();
    EXPECT_NE(none.wait(30s), 0) << none.log();
    EXPECT_NE(none.log().find("File not found: MemoryLog.txt"), std::string::npos) << none.log();
}

TEST(ToolFiles, GeometryOptimiserEndsAtOnce)
{
    cProgramRun optimiser("korvane", "initGeomOpt", true);
    optimiser.start();
    EXPECT_EQ(optimiser.wait(30s), 0) << optimiser.log();
    EXPECT_EQ(optimiser.log().find("ERR"), std::string::npos) << optimiser.log();
}
