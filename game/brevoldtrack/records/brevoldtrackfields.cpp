/*
 * Reads and writes script values found by name, along two paths. An environment's numbers and
 * pointers go through present and the environment's own accessors, and its texts through
 * textField; a record's members go through memberAddress, which takes the offset from the struct's
 * description, then member for the size check and readValue or writeValue for the bytes. Both
 * paths end in copyText for text. The localisation helpers and toInt stand apart from these. No
 * lookup is kept between calls, so each access searches again.
 */
#include "game/brevoldtrack/records/brevoldtrackfields.h"

#include <cstdint>
#include <cstring>

#include "base/config/lockit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscriptenvironment.h"
#include "script/nativestructcontainer.h"

namespace brevoldfields {

namespace {

// A text field of any size: a 128-character text parameter or a record's
// char[N] member. No typed accessor fits a size that varies, so the text is
// reached raw here, and its own size (in `size`) bounds every copy.
char* textField(IScriptEnvironment* environment, const char* name, uint32_t* size)
{
    *size = 0;
    if (!environment || !name) return nullptr;
    auto* field = static_cast<char*>(environment->getParameter(name)); // raw: see above
    if (field) *size = environment->getParameterSize(name);
    // A zero-sized field counts as missing, so a non-null answer has room for at least the
    // terminator.
    return *size > 0 ? field : nullptr;
}

// T is deduced from the fallback, and its size decides how many bytes are read; the caller must
// have checked that the field holds that many.
template <typename T>
T readValue(const void* at, T fallback)
{
    if (!at) return fallback;
    T value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

template <typename T>
bool writeValue(void* at, T value)
{
    if (!at) return false;
    std::memcpy(at, &value, sizeof(value));
    return true;
}

bool copyText(char* at, uint32_t size, const char* text)
{
    if (!at || size == 0) return false;
    size_t n = text ? std::strlen(text) : 0;
    // One byte is kept for the terminator: a 10-character text in a char[8] leaves 7 characters
    // and the '\0'. A null text has n = 0 and empties the field, which still counts as success.
    if (n >= size) n = size - 1;
    if (n) std::memmove(at, text, n);
    at[n] = '\0';
    return true;
}

// Checks size only, not type. A member larger than `need` passes too, and the caller then reaches
// just its first bytes, such as element 0 of an array.
void* member(const char* structName, const void* record, const char* name, uint32_t need)
{
    uint32_t size = 0;
    void* at = memberAddress(structName, record, name, &size);
    return at && size >= need ? at : nullptr;
}

} // namespace

namespace {

// A field the script leaves out is passed over quietly; one of the wrong type
// or size is logged by the accessors.
bool present(IScriptEnvironment* e, const char* name)
{
    return e && name && e->hasParameter(name);
}

} // namespace

int32_t getInt(IScriptEnvironment* e, const char* name, int32_t fallback)
{
    return present(e, name) ? e->fieldOr(name, fallback) : fallback;
}
float getFloat(IScriptEnvironment* e, const char* name, float fallback)
{
    return present(e, name) ? e->fieldOr(name, fallback) : fallback;
}
void* getPointer(IScriptEnvironment* e, const char* name)
{
    // The type is spelled out because nullptr alone would deduce std::nullptr_t.
    return present(e, name) ? e->fieldOr<void*>(name, nullptr) : nullptr;
}
bool setInt(IScriptEnvironment* e, const char* name, int32_t value)
{
    return present(e, name) && e->writeField(name, value);
}
bool setFloat(IScriptEnvironment* e, const char* name, float value)
{
    return present(e, name) && e->writeField(name, value);
}
bool setPointer(IScriptEnvironment* e, const char* name, const void* value)
{
    return present(e, name) && e->writeField(name, value);
}
bool setText(IScriptEnvironment* e, const char* name, const char* text)
{
    uint32_t size = 0;
    char* at = textField(e, name, &size);
    return at && copyText(at, size, text);
}
char* getText(IScriptEnvironment* e, const char* name, uint32_t* size)
{
    uint32_t own = 0;
    char* at = textField(e, name, &own);
    if (size) *size = own;
    return at;
}

// Walks the description's members in order and answers the first whose name matches exactly, at
// the record's start plus its offset. The cost grows with the member count, so a loop over one
// member does better to keep the address.
void* memberAddress(const char* structName, const void* record, const char* name, uint32_t* size)
{
    // Cleared before any early return, so a caller sees size 0 whenever the answer is null.
    if (size) *size = 0;
    if (!record || !name) return nullptr;
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs ? structs->getStruct(structName) : nullptr;
    if (!description) return nullptr;
    for (uint16_t m = 0; m < description->getNMember(); ++m) {
        if (std::strcmp(description->getMemberName(m), name) != 0) continue;
        if (size) *size = description->getMemberSize(m);
        // The const is cast away so that one lookup serves getters and setters; the setters take a
        // non-const record themselves.
        return const_cast<uint8_t*>(static_cast<const uint8_t*>(record)) + description->getMemberOffset(m);
    }
    return nullptr;
}

int32_t getMemberInt(const char* s, const void* r, const char* name, int32_t fallback)
{
    return readValue(member(s, r, name, sizeof(int32_t)), fallback);
}
float getMemberFloat(const char* s, const void* r, const char* name, float fallback)
{
    return readValue(member(s, r, name, sizeof(float)), fallback);
}
void* getMemberPointer(const char* s, const void* r, const char* name)
{
    return readValue<void*>(member(s, r, name, sizeof(void*)), nullptr);
}
bool setMemberInt(const char* s, void* r, const char* name, int32_t value)
{
    return writeValue(member(s, r, name, sizeof(value)), value);
}
bool setMemberFloat(const char* s, void* r, const char* name, float value)
{
    return writeValue(member(s, r, name, sizeof(value)), value);
}
bool setMemberPointer(const char* s, void* r, const char* name, const void* value)
{
    return writeValue(member(s, r, name, sizeof(value)), value);
}
// Skips member and its minimum size, since a text fits a char[N] of any N from 1 up; copyText
// turns down a null address.
bool setMemberText(const char* s, void* r, const char* name, const char* text)
{
    uint32_t size = 0;
    char* at = static_cast<char*>(memberAddress(s, r, name, &size));
    return copyText(at, size, text);
}

int32_t toInt(float value)
{
    // NaN is the only value unequal to itself. It has to be caught first: both range tests below
    // are false for it, and it would reach the cast.
    if (value != value) return 0;
    // 2147483520 is the largest float below 2^31, where floats lie 128 apart, so it and everything
    // above answer 2147483647. Below it the cast is in range: -2.7 gives -2.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// Walks the format with `expected` one letter ahead of the matches so far. "Lap %d: %5.2f%%"
// against "df" matches d, skips the width and precision, matches f and passes over "%%", so it is
// true. A positional "%2$s" fails at the '$', so a translation cannot reorder its values.
bool formatConversionsAre(const char* format, const char* conversions)
{
    if (!format || !conversions) return false;
    const char* expected = conversions;
    for (const char* c = format; *c; ++c) {
        if (*c != '%') continue;
        // From here c may rest on the terminator. The flag and length loops test *c first because
        // strchr also finds the '\0' of its own set, and they would otherwise run past the end.
        ++c;
        if (*c == '%') continue;
        while (*c && std::strchr("-+ #0", *c)) ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (*c == '.') {
            ++c;
            while (*c >= '0' && *c <= '9') ++c;
        }
        while (*c && std::strchr("hlLqjzt", *c)) ++c;
        // A lone '%' at the end stops here, before the for loop could step beyond the terminator.
        // A surplus conversion fails too, as `expected` then rests on '\0'.
        if (!*c || *c == '*' || *c == 'n' || *c != *expected) return false;
        ++expected;
    }
    // Letters left over mean the format takes fewer values than the caller passes: "Lap" against
    // "d" is false.
    return *expected == '\0';
}

const char* localisedFormat(const char* reference, const char* conversions)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    // Compares addresses, not characters: when the kit hands back the very pointer it was given,
    // there is nothing to check or log.
    if (!text || text == reference) return reference;
    if (formatConversionsAre(text, conversions)) return text;
    KLOG_ERR(MODULE_GAME, "localisedFormat", "The translation of <%s> does not take the conversions <%s>; the original is used",
             reference, conversions);
    return reference;
}

// Does no check of conversions, so a text meant as a printf format goes through localisedFormat
// instead. A null reference skips the lookup and comes back as null.
const char* localised(const char* reference)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit && reference ? kit->getLocText(reference) : nullptr;
    return text ? text : reference;
}

} // namespace brevoldfields
