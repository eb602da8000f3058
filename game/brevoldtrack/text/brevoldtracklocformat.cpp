/*
 * Guards formats that come from a translation: the text is looked up, reduced to its conversion
 * letters and compared with the letters the calling code expects.
 */
#include "game/brevoldtrack/text/brevoldtracklocformat.h"

#include <cstring>

#include "base/config/lockit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace brevoldtrackformat {

bool conversions(const char* format, char* out, size_t size)
{
    size_t n = 0;
    if (!format || !out || size == 0) return false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // strchr also finds the terminating zero, so the end of the text is tested first; a lone %
        // at the end fails here, before the loop could step past it.
        if (!*p || !std::strchr("dicsufx", *p) || n + 1 >= size) return false;
        out[n++] = *p == 'i' ? 'd' : *p;
    }
    out[n] = '\0';
    return true;
}

const char* checked(const char* reference, const char* expected)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    // A missing kit, or a key handed back as its own text, means there is no translation, which is
    // no mismatch and is not logged.
    if (!text || text == reference || std::strcmp(text, reference) == 0) return reference;
    char found[32];
    if (conversions(text, found, sizeof(found)) && std::strcmp(found, expected) == 0) return text;
    KLOG_WRN(MODULE_GAME, "brevoldtrackformat::checked",
             "The translation of <%s> does not take the arguments <%s>; the reference text is used", reference,
             expected);
    return reference;
}

} // namespace brevoldtrackformat
