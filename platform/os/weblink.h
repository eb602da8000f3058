#pragma once

namespace platform {

// Whether a text may be handed to the desktop as a web address: "http://" or
// "https://", then at least one character, all of them printable ASCII
// without blanks, quotes, backslashes or angle brackets.
bool isSafeWebLink(const char* link);

// Opens a safe web address with the desktop's opener ("xdg-open"), started
// with an argument vector (no shell) and not waited for; false for a link
// that is not safe or when the opener cannot be started.
bool openWebLink(const char* link);

} // namespace platform
