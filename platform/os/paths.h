#pragma once
#include <string>

namespace platform {

// Turns a name as the data writes it ("ini\Options.ini") into one that opens on
// this system: "\" becomes "/", and where the exact name does not exist each
// component takes the one entry of its folder that matches without regard to case.
std::string resolvePath(const char* name);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::string documentsFolder();

// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& path);

// The running executable's own path.
std::string executablePath();

} // namespace platform
