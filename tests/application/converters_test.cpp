/*
 * Checks the command-line converters by running them on small files in the fixture's folder and
 * looking at exit codes, log text and output files. The two parsing helpers are called directly
 * with a command line, so their tests need no fixture. Each run gets a fresh tool object, and the
 * output is read back from disk to prove the conversion.
 */
#include <filesystem>

#include "application/ini2dat/ini2dattool.h"
#include "application/kmf2kbf/kmf2kbf.h"
#include "application/stubtools/stubtools.h"
#include "base/config/configreader.h"
#include "base/level/kbfloader.h"
#include "toolfixture.h"

using Converters = ToolFixture;

// The one character after the destination is dropped, whatever it is. Usually that is a space; in
// the third case it is the dot after "x/b.kbf", which leaves "kmf b.kbf -verify".
TEST(Kmf2kbfOptions, AreWhatFollowsTheFirstOccurrenceOfTheDestination)
{
    struct {
        const char* line;
        const char* destination;
        const char* options;
    } cases[] = {
        {"prog a.kmf b.kbf -verify", "b.kbf", "-verify"},
        {"prog a.kmf b.kbf", "b.kbf", ""},
        // The destination text inside the source path: the options start there.
        {"prog x/b.kbf.kmf b.kbf -verify", "b.kbf", "kmf b.kbf -verify"},
        {"prog a.kmf b.kbf --platform=psp -verify", "b.kbf", "--platform=psp -verify"},
    };
    for (const auto& c : cases) EXPECT_EQ(cKmf2kbf::optionsAfter(c.line, c.destination), c.options) << c.line;
}

TEST_F(Converters, Kmf2kbfWritesAKbfThatReadsBack)
{
    std::filesystem::copy_file(sourceDir() + "/data/objects/sample_box.kmf", folder.file("box.kmf"));
    cKmf2kbf tool;
    EXPECT_EQ(runTool(tool, "korvane box.kmf box.kbf -verify"), 0) << log->all();
    EXPECT_TRUE(log->contains("SRC: box.kmf")) << log->all();
    EXPECT_TRUE(log->contains("DST: box.kbf"));
    // An assertion may only be logged while the exit code stays 0, so its absence is checked
    // separately.
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    std::string bytes = readWholeFile(folder.file("box.kbf"));
    EXPECT_EQ(bytes.substr(0, cKbfLoader::HEADER_LENGTH), cKbfLoader::HEADER);
}

TEST_F(Converters, Kmf2kbfFailsOnAMissingSourceOrAShortLine)
{
    cKmf2kbf missing;
    EXPECT_EQ(runTool(missing, "korvane nothing.kmf out.kbf"), 1);
    EXPECT_TRUE(log->contains("Failed to load object!")) << log->all();
    // A failed load must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.kbf")));
    cKmf2kbf shortLine;
    EXPECT_EQ(runTool(shortLine, "korvane only.kmf"), 1);
}

// A run of spaces counts as one separator, and words after the source are ignored.
TEST(Ini2datSource, IsTheSecondWord)
{
    struct {
        const char* line;
        const char* source;
    } cases[] = {
        {"korvane ini/race.ini", "ini/race.ini"},
        {"korvane    ini/race.ini   more", "ini/race.ini"},
        // Only the program path: the name is empty.
        {"korvane", ""},
        {"korvane ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cIni2datTool::sourceName(c.line), c.source) << c.line;
}

TEST_F(Converters, Ini2datWritesTheScrambledCache)
{
    folder.write("ini/race.ini", "[race]\nlaps=3 // three\n");
    cIni2datTool tool;
    EXPECT_EQ(runTool(tool, "korvane ini/race.ini"), 0) << log->all();
    std::string cache = readWholeFile(folder.file("ini/race.dat"));
    // Something must follow the seven-byte marker, or the missing "laps" below would prove
    // nothing.
    ASSERT_GT(cache.size(), 7u);
    EXPECT_EQ(cache.substr(0, 7), "KRV_INI");
    EXPECT_EQ(cache.find("laps"), std::string::npos);

    // The cache reads back as the ini did, once the ini is gone.
    std::filesystem::remove(folder.file("ini/race.ini"));
    cConfigReader reader;
    // The reader is still given the .ini name, so with that file gone the values can come only
    // from race.dat.
    ASSERT_TRUE(reader.load("ini/race.ini", false)) << log->all();
    // The fallback of 0 differs from the stored 3, so a lost key fails here; the trailing comment
    // in the ini must not disturb the number.
    EXPECT_EQ(reader.getInt("laps", 0), 3);
}

TEST_F(Converters, Ini2datFailsWithoutASourceItCanRead)
{
    for (const char* line : {"korvane", "korvane ini/missing.ini", "korvane notes.txt"}) {
        // This file does exist and holds ini text, so its failure cannot come from a missing
        // source.
        if (std::string(line).find("notes") != std::string::npos) folder.write("notes.txt", "[a]\nb=1\n");
        cIni2datTool tool;
        EXPECT_EQ(runTool(tool, line), 1) << line;
    }
}

// Pins the exit codes of the two stubs when given nothing but the program name: -1 for the viewer,
// 0 for the optimiser.
TEST_F(Converters, StubTools)
{
    cModelViewerTool viewer;
    EXPECT_EQ(runTool(viewer, "korvane"), -1);
    cGeomOptTool optimiser;
    EXPECT_EQ(runTool(optimiser, "korvane"), 0);
}
