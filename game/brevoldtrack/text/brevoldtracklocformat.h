#pragma once
#include <cstddef>

// Localised texts that the race screens print with arguments: a translation
// is used as the format only when its conversions are exactly the ones the
// code passes, in order; otherwise the mismatch is logged and the reference
// wording (the code's own format) is used.
namespace brevoldtrackformat {

// The conversions of a printf format in order as letters ("sd" for "%s has
// %d"), "%%" skipped; flags, width and precision are allowed, length
// modifiers, "*" and "%n" are not. False for a format outside that set.
bool conversions(const char* format, char* out, size_t size);
// The localised text of `reference` when its conversions equal `expected`,
// else `reference` itself.
const char* checked(const char* reference, const char* expected);

} // namespace brevoldtrackformat
