/*
 * Text copies, hashing, float helpers and a random generator whose single state is shared, so a
 * draw by one caller, randomRange included, moves the sequence on for the others.
 */
#include "implementation/kernel/helpers.h"

#include <cmath>
#include <cstring>

char* duplicateString(const char* text)
{
    if (!text) return nullptr;
    size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

char* duplicateRange(const char* text, size_t length)
{
    char* copy = new char[length + 1];
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

uint32_t hashText(const char* text, size_t length)
{
    uint32_t hash = 2166136261u;
    // The cast to uint8_t keeps characters above 127 from sign-extending into the hash's upper
    // bits.
    for (size_t i = 0; i < length; ++i) hash = (hash ^ uint8_t(text[i])) * 16777619u;
    return hash;
}

float clampFloat(float value, float minimum, float maximum)
{
    float result = value < minimum ? minimum : value;
    result = result > maximum ? maximum : result;
    // Both comparisons are false for NaN, so it arrives here unchanged.
    return std::isnan(result) ? minimum : result;
}

float roundToNearest(float value)
{
    return value < 0.0f ? std::ceil(value - 0.5f) : std::floor(value + 0.5f);
}

float randomRange(float minimum, float maximum)
{
    int32_t r = krvRand();
    return float(r % 10000) * 0.0001f * (maximum - minimum) + minimum;
}

namespace {
uint32_t randState = 1;
}

void krvSrand(uint32_t seed)
{
    randState = seed;
}

int32_t krvRand()
{
    // From the starting state 1 the new state is 2745024, so the first result is 41.
    randState = randState * 214013u + 2531011u;
    return int32_t((randState >> 16) & 0x7FFF);
}
