#pragma once
#include <cstdint>

// Where log lines say they come from.

// A program's log reports each failed assertion once per source place: a
// check that fails every frame would bury everything else. Off by default,
// so that a test sees every report.
void setLogAssertsOncePerPlace(bool on);

// A source file's name relative to the source tree, as log lines give it,
// whether the compiler saw it by its absolute or by a relative path.
const char* sourceRelative(const char* file);
