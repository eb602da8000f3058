#pragma once
#include <cstddef>
#include <cstdint>

// The one place where the configuration classes touch files. Names are given
// as the data writes them ("ini\options.ini"); the file layer resolves them.
namespace configfile {

// The whole file as a new NUL-terminated buffer (free with delete[]) and its
// size without the terminator; null when the file cannot be opened or read.
char* readWhole(const char* name, size_t* size);

// The file's modification time in nanoseconds; false when it does not exist.
bool getModificationTime(const char* name, int64_t* time);

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so a reader never sees a half-written file.
bool writeReplacing(const char* name, const void* data, size_t size);

// Makes the folders the named file would go in; true when they exist afterwards.
bool makeParentFolders(const char* name);

} // namespace configfile
