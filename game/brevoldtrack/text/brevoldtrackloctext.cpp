/*
 * Fills a localised format with arguments after comparing its conversions, letter by letter, with
 * the list the caller gives.
 */
#include "game/brevoldtrack/text/brevoldtrackloctext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/config/lockit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

bool formatHasConversions(const char* format, const char* conversions)
{
    if (!format || !conversions) return false;
    const char* expected = conversions;
    for (const char* c = format; *c; ++c) {
        if (*c != '%') continue;
        ++c;
        if (*c == '%') continue;
        // Flags, width, precision and length modifiers; a '*' would take an argument.
        while (*c && std::strchr("-+ #0123456789.hlLqjzt", *c)) ++c;
        if (!*c || *c == '*' || *c == 'n') return false;
        char kind = *c;
        if (kind == 'i') kind = 'd';
        // These letters all take a double, so they count as one kind: "%.1f" and "%g" both match
        // "f".
        if (std::strchr("eEgGaA", kind)) kind = 'f';
        if (*expected != kind) return false;
        ++expected;
    }
    // Letters left over mean too few conversions: "%d" against "dd" stops with one d unused and
    // fails.
    return *expected == '\0';
}

void formatLocalisedText(char* out, uint32_t size, const char* key, const char* conversions, ...)
{
    if (!out || size == 0) return;
    out[0] = '\0';
    if (!key) return;
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* format = locKit ? locKit->getLocText(key) : nullptr;
    if (!format || !formatHasConversions(format, conversions)) {
        // A key handed back as its own text is only untranslated, so the error is kept for a real
        // translation that differs.
        if (format && format != key && std::strcmp(format, key) != 0)
            KLOG_ERR(MODULE_GAME, "formatLocalisedText", "The text of <%s> does not take the values given; it is not used",
                     key);
        // The key now is the format, so it must itself take the arguments passed.
        format = key;
    }
    va_list args;
    va_start(args, conversions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(out, size, format, args);
#pragma GCC diagnostic pop
    va_end(args);
}
