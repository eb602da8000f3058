/*
 * Checks how a start command is found and what it starts. The commands come from a block at the
 * end of an executable image, from a file beside the executable, or from the command line, and are
 * then mapped to a game or tool number. Blocks are assembled in memory by the helpers below,
 * written to a temporary folder and read back through the startup functions. The malformed
 * variants are made by patching single fields of a good block.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "main/startup.h"
#include "support/testfiles.h"

namespace {

// Appends the value with its low byte first, whatever the byte order of the machine: 40 becomes 28
// 00 00 00 in hex.
void putU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

struct tEntry {
    std::string name, data;
};

// An executable image followed by a block built the way the packager builds it.
std::string withBlock(const std::string& program, const std::vector<tEntry>& entries)
{
    // Each directory entry takes two 32-bit numbers, the name and its NUL, so "init" needs 8 + 4 +
    // 1 = 13 bytes.
    size_t directory = 0;
    for (const tEntry& e : entries) directory += 8 + e.name.size() + 1;
    std::string block;
    // Offsets count from the start of the file, not of the block, and the first data follows the
    // whole directory.
    size_t offset = program.size() + directory;
    for (const tEntry& e : entries) {
        putU32(block, uint32_t(offset));
        putU32(block, uint32_t(e.data.size()));
        block += e.name;
        block.push_back('\0');
        offset += e.data.size();
    }
    for (const tEntry& e : entries) block += e.data;
    // The stored size covers the entire block, including the 8 trailer bytes made up of this
    // number and the magic.
    putU32(block, uint32_t(block.size() + 8));
    block += "KRVA";
    return program + block;
}

} // namespace

TEST(Startup, ShippedBlockIsFortyBytes)
{
    std::string file = withBlock("MZ-program", {{"init", "initBrevoldtrack();"}});
    // The program takes 10 bytes; the block is 13 of directory, 19 of command and 8 of trailer.
    EXPECT_EQ(file.size() - 10, 40u);
    cTempFolder folder;
    std::string command;
    EXPECT_EQ(readInitFromBlock(folder.write("game.exe", file), command), tBlockResult::FOUND);
    EXPECT_EQ(command, "initBrevoldtrack();");
}

TEST(Startup, BlockReader)
{
    cTempFolder folder;
    const std::string program(100, 'p');
    struct {
        const char* what;
        std::string file;
        tBlockResult result;
        const char* command;
    } cases[] = {
        {"two entries", withBlock(program, {{"other", "xyz"}, {"init", "initZentar"}}), tBlockResult::FOUND,
         "initZentar"},
        {"a later init wins", withBlock(program, {{"init", "a"}, {"init", "initPlof"}}), tBlockResult::FOUND, "initPlof"},
        {"no init entry", withBlock(program, {{"other", "xyz"}}), tBlockResult::NO_INIT, ""},
        {"no magic", program, tBlockResult::NO_BLOCK, ""},
        {"63-character name", withBlock(program, {{std::string(63, 'n'), "x"}, {"init", "ok"}}), tBlockResult::FOUND,
         "ok"},
        {"64-character name", withBlock(program, {{std::string(64, 'n'), "x"}}), tBlockResult::BAD_NAME, ""},
        {"tiny file", "KRVA", tBlockResult::NO_BLOCK, ""},
    };
    // The command starts empty for every case, so the cases without a result also check that
    // nothing was written into it.
    for (const auto& c : cases) {
        std::string command;
        EXPECT_EQ(readInitFromBlock(folder.write("prog", c.file), command), c.result) << c.what;
        EXPECT_EQ(command, c.command) << c.what;
    }
}

TEST(Startup, BrokenBlocksNeverReadOutOfBounds)
{
    cTempFolder folder;
    const std::string program(64, 'p');
    std::string good = withBlock(program, {{"init", "initOxbrindle"}});
    // Takes the string by value, so each case damages its own copy and the good block stays intact
    // for the next.
    auto patchU32 = [](std::string s, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) s[at + i] = char((value >> (8 * i)) & 0xFF);
        return s;
    };
    // The first entry begins here with its offset, then its size 4 bytes later and its name 8
    // bytes later.
    const size_t blockStart = program.size();
    struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"size beyond the file", patchU32(good, good.size() - 8, 100000)},
        {"size below the trailer", patchU32(good, good.size() - 8, 4)},
        {"offset past the block", patchU32(good, blockStart, 0x7FFFFFFF)},
        {"offset before the block", patchU32(good, blockStart, 3)},
        {"size past the block", patchU32(good, blockStart + 4, 1000)},
        {"block cut in front", good.substr(blockStart + 3)},
        {"name without its end", [&] {
             std::string s = good;
             s[blockStart + 8 + 4] = 'x'; // the NUL of "init"
             return s;
         }()},
    };
    for (const auto& c : cases) {
        std::string command;
        tBlockResult result = readInitFromBlock(folder.write("prog", c.file), command);
        // Only success is ruled out; which error a damaged block gives is left open.
        EXPECT_NE(result, tBlockResult::FOUND) << c.what;
    }
}

TEST(Startup, InitFileBesideTheExecutable)
{
    cTempFolder folder;
    folder.write("init", "initOxbrindle");
    std::string command;
    // No executable is written, since only its folder matters: the init file is looked for there.
    // In "sub" there is none, so the second call fails.
    ASSERT_TRUE(readInitFile(folder.file("vyrant"), command));
    EXPECT_EQ(command, "initOxbrindle");
    EXPECT_FALSE(readInitFile(folder.file("sub/vyrant"), command));
}

TEST(Startup, CommandTables)
{
    using K = tApplicationChoice;
    // Commands match by their beginning, so trailing text is harmless. Where one name begins
    // another, the longer must win: "initTarmol3()" gives 6, not the 4 of "initTarmol".
    struct {
        const char* command;
        K::tKind kind;
        int32_t number;
    } cases[] = {
        {"initBrevoldtrack();", K::GAME, 7},
        {"initBrevoldtrackWhatever", K::GAME, 7},
        {"initZentaX", K::GAME, 0}, // only nine characters are compared
        {"initTarmol3()", K::GAME, 6},
        {"initTarmol()", K::GAME, 4},
        {"initTarmol2();", K::GAME, 5},
        {"initOxbrindle", K::GAME, 2},
        {"minimalApplication", K::GAME, 8},
        {"loadingTest();", K::GAME, 12},
        {"initLumoTowerLottery();", K::GAME, 11},
        {"editor", K::TOOL, 0},
        {"initEditor", K::TOOL, 0},
        {"editorX", K::TOOL, 0},
        {"initModelViewer", K::TOOL, 1},
        {"kmf2kbf", K::TOOL, 2},
        {"ini2dat", K::TOOL, 3},
        {"blobTool", K::TOOL, 6},
        {"memoryTool();", K::TOOL, 8},
        {"nothing", K::NOTHING, -1},
        {"", K::NOTHING, -1},
    };
    for (const auto& c : cases) {
        tApplicationChoice choice = chooseApplication(c.command);
        EXPECT_EQ(choice.kind, c.kind) << c.command;
        EXPECT_EQ(choice.number, c.number) << c.command;
    }
}

TEST(Startup, OptionsFileAndExecutablePath)
{
    readOptionsFileName("\"C:\\Games\\vyrant.exe\" options=my.ini -report");
    EXPECT_STREQ(getOptionsFilePath(), "ini/my.ini");
    // A command line without the option puts the default back, so nothing of the earlier call
    // remains.
    readOptionsFileName("vyrant.exe -report");
    EXPECT_STREQ(getOptionsFilePath(), "ini/options.ini");
    // A name that would not fit is refused rather than cut.
    readOptionsFileName(("vyrant options=" + std::string(200, 'a')).c_str());
    EXPECT_STREQ(getOptionsFilePath(), "ini/options.ini");

    EXPECT_EQ(executablePathFromCommandLine("\"C:\\My Games\\v.exe\" -x"), "C:\\My Games\\v.exe");
    EXPECT_EQ(executablePathFromCommandLine("v.exe -x"), "v.exe");
    EXPECT_EQ(executablePathFromCommandLine("v.exe"), "v.exe");
    // Without a closing quote the rest of the line is the path.
    EXPECT_EQ(executablePathFromCommandLine("\"unclosed path"), "unclosed path");
}

TEST(Startup, CommandLineRebuiltFromArguments)
{
    char program[] = "/opt/my games/vyrant";
    char a[] = "-report";
    char b[] = "options=x.ini";
    char* argv[] = {program, a, b};
    // The program path is put in quotes because it contains a space; unquoted, the path would
    // appear to end after "/opt/my".
    EXPECT_EQ(rebuildCommandLine(3, argv), "\"/opt/my games/vyrant\" -report options=x.ini");
}

TEST(Startup, ToolCommandsReturnTheToolsExitCode)
{
    // The geometry optimiser ends at once with success; so does the editor
    // when it has no level to open and no dialog to ask for one.
    EXPECT_EQ(initMain("initGeomOpt", "korvane"), 0);
    EXPECT_EQ(initMain("editorSomething", "korvane"), 0);
}
