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

// Which closing brackets `normaliseBrevoldTrackDescriptionLine` splits off.
enum class eDescriptionClosing : uint8_t {
    BRACKETS,             // only '>' (hud.xml)
    BRACKETS_AND_END_TAGS // '>' and "</" after text (menu.xml: "<name>x</name>")
};

// Blanks around quoted values and before the closing brackets, so that the
// files' scan templates take every attribute as a word of its own. False, with
// `out` emptied, when the result would not fit `outSize` (ending included).
bool normaliseBrevoldTrackDescriptionLine(const char* in, char* out, size_t outSize, eDescriptionClosing closing);
