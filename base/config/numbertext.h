#pragma once
#include <cstdint>

// Numbers in configuration texts are always read and written in the C locale,
// whatever locale the process runs in.
namespace numbertext {

// strtod/atof in the C locale; `end` as strtod gives it.
double parseDouble(const char* text, const char** end = nullptr);

// atoi in the C locale; values beyond 32 bits saturate.
int32_t parseInt(const char* text);

// "%f" of the value in the C locale into the buffer; returns the length
// (as snprintf: the length it needed).
int32_t formatFloat(char* buffer, uint32_t size, double value);

} // namespace numbertext
