/*
 * Vets a text as a web address and passes it to the desktop's opener in a child process;
 * openWebLink spawns nothing until isSafeWebLink has accepted the link.
 */
#include "platform/os/weblink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace platform {

bool isSafeWebLink(const char* link)
{
    if (!link) return false;
    size_t prefix = 0;
    if (std::strncmp(link, "http://", 7) == 0)
        prefix = 7;
    else if (std::strncmp(link, "https://", 8) == 0)
        prefix = 8;
    else
        return false;
    const char* rest = link + prefix;
    if (!*rest || std::strlen(rest) > 2000) return false;
    for (const char* c = rest; *c; ++c) {
        // Unsigned, a UTF-8 byte such as 0xE9 compares as 233 and fails the upper bound.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u <= 0x20 || u >= 0x7F) return false;
        if (std::strchr("\"'`\\<>", *c)) return false;
    }
    return true;
}

bool openWebLink(const char* link)
{
    if (!isSafeWebLink(link)) return false;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(link), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, not -1, so anything but 0 is a failure.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener runs on its own; reap it when it has already ended.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

} // namespace platform
