#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Rewrites a file so that a crash or a power cut leaves either the old file
// or the new one, never a short one: the bytes go to a private file in the
// target's folder, which is flushed, synced to the disk and renamed over the
// target. The caller logs a failure in its own words.
class cFileReplacement {
public:
    // `target` is the path as the system opens it; `prefix` names the temporary file.
    cFileReplacement(const std::string& target, const char* prefix);
    // A replacement never committed removes its temporary file; the target stays as it was.
    ~cFileReplacement();
    cFileReplacement(const cFileReplacement&) = delete;
    cFileReplacement& operator=(const cFileReplacement&) = delete;

    // Where to write the new contents; null when no temporary file could be made.
    std::FILE* file() const { return stream; }
    // Flushes, syncs, closes and renames; false when any step failed, and the
    // target is then untouched.
    bool commit();

private:
    std::string target, temporary;
    std::FILE* stream = nullptr;
};

// A temporary file older than this belongs to no save still running.
constexpr int64_t STALE_REPLACEMENT_SECONDS = 60;
// Removes what replacements of the target killed in the middle left beside it;
// every replacement does it first, and readers may when they open the folder.
void removeStaleReplacements(const std::string& target, const char* prefix);

// The whole new contents at once.
bool replaceFile(const std::string& target, const char* prefix, const void* data, size_t size);
