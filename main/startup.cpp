/*
 * Turns a command line into a running game or tool. krvMain first settles the options file name,
 * then takes the executable path off the command line and looks for an init command, in the data
 * block at the end of the executable and failing that in a file beside it. initMain matches the
 * command against two tables of literals and runs the application whose number stands in the
 * matching row. The options path outlives the calls: it sits in a static buffer that
 * getOptionsFilePath hands out.
 */
#include "main/startup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "application/editor/editor.h"
#include "application/toolapplication.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol3/tarmol3.h"
#include "implementation/kernel/helpers.h"
#include "main/gameapplication.h"
#include "platform/os/bytecodec.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// Terminator included, so the longest path is 127 characters.
constexpr size_t OPTIONS_PATH_SIZE = 128;
char optionsFilePath[OPTIONS_PATH_SIZE] = "ini/options.ini";

// The last four bytes of a file that carries a block; the four bytes before them hold the block
// size, little endian.
constexpr char BLOCK_MAGIC[4] = {'K', 'R', 'V', 'A'};
constexpr uint32_t MAX_ENTRY_NAME = 64; // NUL included

// One row of a command table. What follows the compared part of a command is not looked at, and
// `compared` may be shorter than the literal: "initZentar" is compared over 9 characters, so
// "initZenta" already gives number 0.
struct tCommand {
    const char* literal;
    size_t compared;
    int32_t number;
};

// Compared in this order, games before tools; a prefix compare over the given count.
const tCommand gameCommands[] = {
    {"initTarmol3()", 13, 6},   {"initBrevoldtrack", 16, 7},  {"initTarmol()", 12, 4},
    {"initTarmol2();", 14, 5},  {"initZentar", 9, 0},         {"initPlof", 8, 1},
    {"initArdentia2", 13, 3},   {"initOxbrindle", 13, 2},     {"minimalApplication", 18, 8},
    {"soundTest", 9, 9},        {"loadingTest();", 14, 12},   {"initShooter();", 14, 10},
    {"initLumoTowerLottery();", 23, 11},
};
// Tools have a number series of their own. 0 to 8 also occur among the games, so a number means
// something only together with its kind.
const tCommand toolCommands[] = {
    {"initModelViewer", 15, 1}, {"initEditor", 10, 0},          {"kmf2kbf", 7, 2},
    {"blobTool", 8, 6},         {"ini2dat", 7, 3},              {"editor", 6, 0},
    {"initGeomOpt", 11, 4},     {"initObjectViewer();", 19, 5}, {"profilerTool();", 15, 7},
    {"memoryTool();", 13, 8},
};

// The games the level editor plays a level in, by the level's rules script.
cGame* makeEditorGame(const char* levelScript)
{
    if (std::strcmp(levelScript, "tarmol2LevelScript") == 0) return new cTarmol2();
    if (std::strcmp(levelScript, "tarmol3GameScript") == 0) return new cTarmol3();
    return nullptr;
}

} // namespace

// The pointer stays valid for the whole run, but the text behind it changes with the next
// readOptionsFileName.
const char* getOptionsFilePath()
{
    return optionsFilePath;
}

void readOptionsFileName(const char* commandLine)
{
    // Back to the default first, so that a line without a usable option does not keep the name
    // from an earlier call.
    std::snprintf(optionsFilePath, sizeof(optionsFilePath), "%s", "ini/options.ini");
    if (!commandLine) return;
    const char* found = std::strstr(commandLine, "options=");
    if (!found) return;
    const char* word = found + std::strlen("options=");
    // The name ends at the first blank, tab or line end. "ini/" takes 4 characters, so a name of
    // 123 still fits with its terminator and one of 124 is refused.
    size_t length = std::strcspn(word, " \t\r\n");
    // A name cut to fit would open another file: refuse it and keep the default.
    if (length == 0 || length + std::strlen("ini/") >= OPTIONS_PATH_SIZE) {
        std::printf("Options file name too long or empty, using %s\n", optionsFilePath);
        return;
    }
    std::snprintf(optionsFilePath, sizeof(optionsFilePath), "ini/%.*s", int(length), word);
}

std::string executablePathFromCommandLine(const char* commandLine)
{
    if (!commandLine) return std::string();
    if (commandLine[0] == '"') {
        const char* end = std::strchr(commandLine + 1, '"');
        // An unclosed quote takes the rest of the line.
        return end ? std::string(commandLine + 1, end) : std::string(commandLine + 1);
    }
    const char* blank = std::strchr(commandLine, ' ');
    return blank ? std::string(commandLine, blank) : std::string(commandLine);
}

// Works backwards from the end of the file: magic, then size, then the directory at the block's
// start. initCommand may already be filled when a later entry turns the result into BROKEN, so its
// text counts only with FOUND.
tBlockResult readInitFromBlock(const std::string& executable, std::string& initCommand)
{
    // Only the block is read: the size field says how far back it starts.
    FILE* file = std::fopen(platform::resolvePath(executable.c_str()).c_str(), "rb");
    if (!file) return tBlockResult::NO_BLOCK;
    unsigned char tail[8];
    long fileSizeSigned = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) fileSizeSigned = std::ftell(file);
    if (fileSizeSigned < 8 || std::fseek(file, fileSizeSigned - 8, SEEK_SET) != 0 ||
        std::fread(tail, 1, 8, file) != 8 || std::memcmp(tail + 4, BLOCK_MAGIC, 4) != 0) {
        std::fclose(file);
        return tBlockResult::NO_BLOCK;
    }
    const size_t fileSize = size_t(fileSizeSigned);
    // The size covers the 8 tail bytes as well. In a file of 1000 bytes a size of 100 puts the
    // block start at 900 and the block end at 992, and 92 bytes are read.
    const uint32_t blockSize = loadLE32(tail);
    if (blockSize < 8 || blockSize > fileSize) {
        std::fclose(file);
        std::printf("Broken data block: size %u\n", blockSize);
        return tBlockResult::BROKEN;
    }
    const size_t blockStart = fileSize - blockSize;
    std::vector<unsigned char> block(blockSize - 8);
    bool readOk = std::fseek(file, long(blockStart), SEEK_SET) == 0 &&
                  std::fread(block.data(), 1, block.size(), file) == block.size();
    std::fclose(file);
    if (!readOk) return tBlockResult::NO_BLOCK;

    // Offsets in the directory are absolute file positions; `at` is relative to the block.
    const size_t blockEnd = fileSize - 8;
    // Valid only for positions from blockStart up to, but not including, blockEnd; the checks in
    // the loop keep to that before each use.
    auto at = [&](size_t absolute) { return &block[absolute - blockStart]; };
    bool found = false;
    size_t position = blockStart;
    size_t directoryEnd = blockEnd;
    bool first = true;
    while (position < directoryEnd) {
        if (position + 8 > directoryEnd) {
            std::printf("Broken data block: truncated directory\n");
            return tBlockResult::BROKEN;
        }
        const uint32_t offset = loadLE32(at(position));
        const uint32_t size = loadLE32(at(position + 4));
        const size_t nameStart = position + 8;
        size_t nameLength = 0;
        while (nameStart + nameLength < directoryEnd && *at(nameStart + nameLength) != 0) {
            if (++nameLength >= MAX_ENTRY_NAME) {
                std::printf("Error reading file name\n");
                return tBlockResult::BAD_NAME;
            }
        }
        if (nameStart + nameLength >= directoryEnd) {
            std::printf("Broken data block: unterminated entry name\n");
            return tBlockResult::BROKEN;
        }
        // The order matters: offset is known to be at most blockEnd before the subtraction, which
        // therefore cannot wrap. The first entry's data must also lie behind its own name: with
        // the name at 908 and its zero at 912, the lowest offset accepted is 913.
        if (offset < blockStart || offset > blockEnd || size > blockEnd - offset ||
            (first && offset <= nameStart + nameLength)) {
            std::printf("Broken data block: entry outside the block\n");
            return tBlockResult::BROKEN;
        }
        if (first) {
            // The directory ends where the first entry's data begins.
            directoryEnd = offset;
            first = false;
        }
        // The scan above found the terminating zero inside the directory, so strcmp stays within
        // the block.
        const char* name = reinterpret_cast<const char*>(at(nameStart));
        if (std::strcmp(name, "init") == 0) {
            // A later entry named "init" replaces an earlier one.
            initCommand.assign(reinterpret_cast<const char*>(block.data() + (offset - blockStart)), size);
            found = true;
        }
        position = nameStart + nameLength + 1;
    }
    // The entries must fill the directory exactly. A single "init" entry starting at 900 ends at
    // 913, which has to be its data offset too.
    if (position != directoryEnd) {
        std::printf("Broken data block: directory overruns the data\n");
        return tBlockResult::BROKEN;
    }
    return found ? tBlockResult::FOUND : tBlockResult::NO_INIT;
}

bool readInitFile(const std::string& executable, std::string& initCommand)
{
    // The folder of the executable; the first character never counts as a separator.
    size_t cut = std::string::npos;
    for (size_t i = executable.size(); i > 1; --i) {
        char c = executable[i - 1];
        if (c == '\\' || c == '/') {
            cut = i - 1;
            break;
        }
    }
    std::string folder = cut == std::string::npos ? std::string() : executable.substr(0, cut);
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile((folder + "\\init").c_str(), bytes)) return false;
    initCommand.assign(bytes.begin(), bytes.end());
    return true;
}

// "initEditor()" matches no game row, then the tool row "initEditor" over 10 characters, and gives
// TOOL with number 0. A null or unknown command gives NOTHING with -1.
tApplicationChoice chooseApplication(const char* initCommand)
{
    if (!initCommand) return {tApplicationChoice::NOTHING, -1};
    for (const tCommand& command : gameCommands)
        if (std::strncmp(initCommand, command.literal, command.compared) == 0)
            return {tApplicationChoice::GAME, command.number};
    for (const tCommand& command : toolCommands)
        if (std::strncmp(initCommand, command.literal, command.compared) == 0)
            return {tApplicationChoice::TOOL, command.number};
    return {tApplicationChoice::NOTHING, -1};
}

// The quotes are what lets executablePathFromCommandLine find the end of a program path with
// blanks. Later arguments are joined without quotes, so their own blanks look like separators.
std::string rebuildCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        bool quote = i == 0 && std::strchr(argv[i], ' ') != nullptr;
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    return line;
}

int initMain(const char* initCommand, const char* commandLine)
{
    if (!commandLine) {
        std::printf("ASSERT i_cmdLine != NULL initMain\n");
        return 1;
    }
    char* commandLineCopy = duplicateString(commandLine);
    tApplicationChoice choice = chooseApplication(initCommand);
    int exitCode = 0;
    switch (choice.kind) {
    case tApplicationChoice::GAME: {
        // The application lives only to the end of this case, so it is destroyed before the
        // command line copy is released below.
        cGameApplication application(choice.number);
        application.setCommandLine(commandLineCopy);
        exitCode = application.run();
        break;
    }
    case tApplicationChoice::TOOL: {
        // Set before the tool application exists, so that an editor it starts can already make
        // games.
        cEditor::setGameMaker(makeEditorGame);
        cToolApplication application(uint32_t(choice.number));
        application.setCommandLine(commandLineCopy);
        exitCode = application.run();
        break;
    }
    case tApplicationChoice::NOTHING:
        break;
    }
    delete[] commandLineCopy;
    return exitCode;
}

// An unreadable entry name ends the start at once. Each other result except FOUND falls back to
// the init file, even a broken block.
int krvMain(const char* commandLine)
{
    readOptionsFileName(commandLine);
    std::string executable = executablePathFromCommandLine(commandLine);
    std::string initCommand;
    tBlockResult block = readInitFromBlock(executable, initCommand);
    if (block == tBlockResult::BAD_NAME) return 1;
    if (block != tBlockResult::FOUND && !readInitFile(executable, initCommand)) {
        std::printf("No init found!\n");
        return 1;
    }
    return initMain(initCommand.c_str(), commandLine);
}
