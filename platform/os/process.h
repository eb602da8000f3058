#pragma once
#include <string>
#include <vector>

namespace platform {

// The process's own argument vector, remembered by main so that the program
// can start itself again the way it was started.
void rememberProcessArguments(int argc, const char* const* argv);
const std::vector<std::string>& getProcessArguments();

// The arguments for a restart: the original ones with `extra` ("-name=value")
// in place of an argument of the same "-name=", or appended; null adds nothing.
std::vector<std::string> makeRestartArguments(const std::vector<std::string>& original, const char* extra);

// Replaces this process with a new run of its own executable (no shell).
// Returns only when that fails, with false.
bool restartProcess(const std::vector<std::string>& arguments);

} // namespace platform
