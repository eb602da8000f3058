#pragma once
#include <cstddef>
#include <cstdint>

// A heap copy of a NUL-terminated text (free with delete[]); null yields null.
char* duplicateString(const char* text);
// A heap copy of the first `length` characters, NUL-terminated (free with delete[]).
char* duplicateRange(const char* text, size_t length);

// The FNV-1a hash of the range, for the readers' name tables.
uint32_t hashText(const char* text, size_t length);

// The value raised to the minimum, then lowered to the maximum; NaN gives the minimum.
float clampFloat(float value, float minimum, float maximum);

// Halves go away from zero.
float roundToNearest(float value);

// In [minimum, maximum) in steps of a ten-thousandth of the range, from krvRand.
float randomRange(float minimum, float maximum);

// The engine's random generator: the classic linear congruential one with a
// result of 0..32767, so every formula written for that range holds.
constexpr int32_t KRV_RAND_MAX = 0x7FFF;
void krvSrand(uint32_t seed);
int32_t krvRand();
