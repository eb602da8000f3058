#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/bytecodec.h"

// The whole file through the file manager; false when it cannot be opened
// (or no file manager runs).
bool readResourceFile(const char* name, std::vector<uint8_t>& bytes);

// Files held in memory are read through the one byte codec.
