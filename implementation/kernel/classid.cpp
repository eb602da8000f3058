/*
 * Builds a table from class ID value to name at compile time and stops the build if a value
 * repeats or falls outside it. The lookup then only indexes that table.
 */
#include "implementation/kernel/classid.h"

#include <array>

namespace {

// MAX is itself a valid index, hence the extra entry.
constexpr int32_t NUM_NAMES = toInt(ClassID::MAX) + 1;

constexpr std::array<const char*, NUM_NAMES> makeNames()
{
    std::array<const char*, NUM_NAMES> names{};
#define KORVANE_CLASS_ID_NAME(name, value) names[value] = #name;
    KORVANE_CLASS_IDS(KORVANE_CLASS_ID_NAME)
#undef KORVANE_CLASS_ID_NAME
    return names;
}

// A value listed twice, named or not, would hide one of its names.
constexpr bool eachValueListedOnce()
{
    std::array<int32_t, NUM_NAMES> uses{};
    bool inRange = true;
    auto use = [&](int32_t value) {
        // Tested before counting, since an index outside the array would not be a constant
        // expression.
        if (value < 0 || value >= NUM_NAMES)
            inRange = false;
        else
            ++uses[value];
    };
#define KORVANE_CLASS_ID_USE(name, value) use(value);
    KORVANE_CLASS_IDS(KORVANE_CLASS_ID_USE)
    KORVANE_UNNAMED_CLASS_IDS(KORVANE_CLASS_ID_USE)
#undef KORVANE_CLASS_ID_USE
    for (int32_t n : uses)
        if (n > 1) return false;
    return inRange;
}
static_assert(eachValueListedOnce(), "a class id is listed twice or lies outside 0..MAX");

constexpr std::array<const char*, NUM_NAMES> classIdNames = makeNames();

} // namespace

const char* getClassIdName(int32_t id)
{
    // Unnamed IDs and gaps hold null and get the same text as values out of range.
    if (id < 0 || id >= NUM_NAMES || !classIdNames[id]) return "Invalid Class ID";
    return classIdNames[id];
}
