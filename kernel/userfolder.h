#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Every game and tool keeps its user files in "Korvane/<name>/" under the
// user's documents folder, so two games that both name a "profiles.dat" never
// share one. Until a game names its folder, the user folder is "Korvane/".

// Makes "Korvane/<name>/" and makes it the user folder; false (and the user
// folder unchanged) when it cannot be made.
bool setGameUserFolder(const char* name);

// "Korvane/" under the documents folder, with its slash: where every game kept
// its files before each had its own folder. "" without a documents folder.
std::string sharedUserFolder();

// Moves a file the game used to keep in the shared folder into its own one,
// once: only while the game's own folder has no file of that name, and only
// when `isOwn` takes the old file's bytes for this game's. True when moved.
bool adoptSharedUserFile(const char* name, bool (*isOwn)(const std::vector<uint8_t>& bytes));
