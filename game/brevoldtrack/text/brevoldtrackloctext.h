#pragma once
#include <cstdint>

// Localised texts that are formats: a translation whose conversions differ
// from the ones the code passes would read the arguments wrongly, so it is
// checked first. `conversions` lists the conversion letters in order ("s",
// "dd", "" for none).
bool formatHasConversions(const char* format, const char* conversions);
// Writes the localised text of `key` filled with the arguments; a translation
// that does not fit the conversions is logged and the key's own text is used.
void formatLocalisedText(char* out, uint32_t size, const char* key, const char* conversions, ...)
    __attribute__((format(printf, 3, 5)));
