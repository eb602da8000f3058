#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The next line of a description file's text (hud.xml, menu.xml) from
// `cursor`, copied into `buffer` without its line feed and ended. False at the
// end of the text, and for a last line without its line feed, which is never
// read. A line that does not fit the buffer is skipped with a warning naming
// its number and the file; `lineNumber` counts every line taken.
bool readBrevoldTrackDescriptionLine(std::string_view text, size_t& cursor, uint32_t& lineNumber, char* buffer,
                                     size_t bufferSize, const char* fileName, const char* method);
