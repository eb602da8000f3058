// The racing game's own command-line switches. Each is read from where its
// text starts; a value outside what the switch can mean is logged and the
// switch is ignored, never used.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/kernel/log.h"

namespace {

const char* const METHOD = "cBrevoldTrack::commandLine";
constexpr long NUM_PROFILES = 5;

// A decimal number at `text` within [low, high]; `end` gets the first character after it.
bool readNumber(const char* text, long long low, long long high, long long* value, const char** end)
{
    if (!text || !(*text >= '0' && *text <= '9')) return false;
    errno = 0;
    char* after = nullptr;
    const long long v = std::strtoll(text, &after, 10);
    if (errno != 0 || v < low || v > high) return false;
    *value = v;
    *end = after;
    return true;
}

} // namespace

bool cBrevoldTrack::parseActiveProfile(const char* commandLine, uint8_t* index)
{
    const char* at = commandLine ? std::strstr(commandLine, "-activeProfile=") : nullptr;
    if (!at || !index) return false;
    long long value = 0;
    const char* end = nullptr;
    if (!readNumber(at + std::strlen("-activeProfile="), 0, NUM_PROFILES - 1, &value, &end)) {
        KLOG_ERR(MODULE_GAME, METHOD, "-activeProfile= needs a profile 0-%d; the switch is ignored", int(NUM_PROFILES - 1));
        return false;
    }
    *index = uint8_t(value);
    return true;
}

cBrevoldTrack::tConnectSwitch cBrevoldTrack::parseConnect(const char* commandLine)
{
    tConnectSwitch result;
    const char* at = commandLine ? std::strstr(commandLine, "+connect") : nullptr;
    if (!at) return result;
    result.present = true;
    long long value = 0;
    const char* end = nullptr;
    if (std::strncmp(at, "+connect_lobby ", 15) == 0) {
        // An unsigned 64-bit lobby identifier, in full.
        const char* digits = at + 15;
        if (*digits >= '0' && *digits <= '9') {
            errno = 0;
            char* after = nullptr;
            const unsigned long long lobby = std::strtoull(digits, &after, 10);
            if (errno == 0) {
                result.lobby = lobby;
                result.valid = true;
                return result;
            }
        }
        KLOG_ERR(MODULE_GAME, METHOD, "+connect_lobby needs a lobby number; the switch is ignored");
        return result;
    }
    if (std::strncmp(at, "+connect ", 9) != 0) {
        KLOG_ERR(MODULE_GAME, METHOD, "+connect needs an address a.b.c.d:port; the switch is ignored");
        return result;
    }
    const char* p = at + 9;
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (!readNumber(p, 0, 255, &value, &end) || *end != (part < 3 ? '.' : ':')) {
            KLOG_ERR(MODULE_GAME, METHOD, "+connect needs an address a.b.c.d:port with parts 0-255; the switch is ignored");
            return result;
        }
        address = address << 8 | uint32_t(value);
        p = end + 1;
    }
    if (!readNumber(p, 1, 65535, &value, &end)) {
        KLOG_ERR(MODULE_GAME, METHOD, "+connect needs a port 1-65535; the switch is ignored");
        return result;
    }
    result.address = address;
    result.port = uint16_t(value);
    result.valid = true;
    return result;
}

bool cBrevoldTrack::parseLoadSequence(const char* commandLine, char* out, uint32_t size)
{
    const char* at = commandLine ? std::strstr(commandLine, "-loadSequence=") : nullptr;
    if (!at || !out || size == 0) return false;
    at += std::strlen("-loadSequence=");
    // The name runs to the next blank; a longer one than the buffer holds is refused, not cut.
    const size_t length = std::strcspn(at, " \t\r\n");
    if (length == 0 || length >= size) {
        KLOG_ERR(MODULE_GAME, METHOD, "-loadSequence= needs a name of 1-%u characters; the switch is ignored",
                 unsigned(size - 1));
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, at, length);
    out[length] = '\0';
    return true;
}
