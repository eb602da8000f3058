#pragma once
#include <cstdint>
#include <string>

// The options file named on the command line ("options=my.ini" -> "ini/my.ini"),
// or "ini/options.ini".
const char* getOptionsFilePath();
void readOptionsFileName(const char* commandLine);

// The executable path at the start of the command line: the quoted text, or the
// text up to the first blank.
std::string executablePathFromCommandLine(const char* commandLine);

// The data block appended to an executable: a directory of named entries, their
// data, the block's total size and the magic "KRVA".
enum class tBlockResult {
    NO_BLOCK,     // the file does not end in the magic, or cannot be read
    FOUND,        // an entry named "init" was read
    NO_INIT,      // a valid block without an "init" entry
    BAD_NAME,     // an entry name longer than 63 characters
    BROKEN        // sizes or offsets that point outside the block
};
tBlockResult readInitFromBlock(const std::string& executable, std::string& initCommand);

// The file "init" beside the executable; false when it cannot be read.
bool readInitFile(const std::string& executable, std::string& initCommand);

// What an init command starts; the first literal that begins the command wins.
struct tApplicationChoice {
    enum tKind { NOTHING, GAME, TOOL } kind;
    int32_t number;
};
tApplicationChoice chooseApplication(const char* initCommand);

// The full process command line as the system reports it: the program path
// (quoted when it holds a blank) and the arguments joined by single blanks.
std::string rebuildCommandLine(int argc, char** argv);

// Start-up: finds the init command and runs the application it names.
// Returns the process exit code.
int krvMain(const char* commandLine);
int initMain(const char* initCommand, const char* commandLine);
