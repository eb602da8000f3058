#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Opens a file through the name rules of resolvePath. The mode is the C
// library's, with one addition: "wrb" (read and write) opens an existing file
// without truncating it and creates a missing one.
std::FILE* openFile(const char* name, const char* mode);

// The whole file, opened through the name rules of resolvePath; false, with
// `bytes` empty, when it cannot be opened or read to its end.
bool readWholeFile(const char* name, std::vector<uint8_t>& bytes);

// The size of an open stream's file in bytes, -1 when the system cannot tell.
int64_t streamFileSize(std::FILE* stream);

// Seconds since 1970 of the file's last modification; -1 when it does not exist.
int64_t fileModificationTime(const char* name);
// The same in nanoseconds, for ordering a file and its cache written within a second.
int64_t fileModificationTimeNs(const char* name);

// Hands what the stream's file holds to the disk (after the stream's own flush).
bool syncFile(std::FILE* stream);

// True when the stream writes to a terminal.
bool isTerminal(std::FILE* stream);

bool fileExists(const char* name);
bool removeFile(const char* name);
// Replaces `to` by `from` in one step (both in the same folder).
bool renameFile(const char* from, const char* to);

// A new, empty file only this process can open, in the given folder ("" for the
// working folder); its path is returned in `path`. Null on failure.
std::FILE* createPrivateTempFile(const std::string& folder, const char* prefix, std::string& path);
// Removes the files createPrivateTempFile made in the folder with that prefix
// that were last written at least the given number of seconds ago (a write
// killed in the middle leaves one); the number removed.
uint32_t removeStaleTempFiles(const std::string& folder, const char* prefix, int64_t olderThanSeconds);

// The folder part of a path without its trailing slash, "" when there is none.
// Gives a file made by createPrivateTempFile the permissions of an ordinary
// new file (0666 less the umask), before it takes its final name.
bool makeOrdinaryFile(const char* name);

std::string folderOf(const std::string& path);

std::string currentDirectory();

// True when a debugger (a tracer) is attached to this process.
bool isDebuggerAttached();

// A read-only view of a whole file in memory.
struct tMappedFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
bool mapFile(const char* name, tMappedFile& mapped);
void unmapFile(tMappedFile& mapped);

} // namespace platform
