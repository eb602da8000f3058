#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"

// The defines of one shader, each stored once.
struct tDefineList {
    tCountedArray<char*, uint8_t> defines;
    ~tDefineList();
    // False when the list is full.
    bool add(const char* define, const char* method);
};
