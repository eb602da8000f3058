/*
 * Parses with the locale-taking strtod_l and strtoll_l, and formats by switching the thread's
 * locale, all through one locale object made on first use.
 */
#include "base/config/numbertext.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace numbertext {
namespace {

locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

double parseDouble(const char* text, const char** end)
{
    if (!text) return 0.0;
    char* stop = nullptr;
    double value = strtod_l(text, &stop, cLocale());
    if (end) *end = stop;
    return value;
}

int32_t parseInt(const char* text)
{
    if (!text) return 0;
    long long value = strtoll_l(text, nullptr, 10, cLocale());
    // The clamp works on the 64-bit result: 3000000000 becomes 2147483647 instead of wrapping.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

int32_t formatFloat(char* buffer, uint32_t size, double value)
{
    // uselocale changes the calling thread only, and that thread's own locale must be back before
    // returning.
    locale_t previous = uselocale(cLocale());
    int32_t length = std::snprintf(buffer, size, "%f", value);
    uselocale(previous);
    return length;
}

} // namespace numbertext
