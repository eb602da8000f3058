#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/bytecodec.h"

class IScriptEnvironment;

// The markers of an update record, the unit in which the transmitter and the
// organizer carry one script field. The four inner ones are only written and
// checked in the checked mode.
constexpr uint8_t UPDATE_FB = 250;
constexpr uint8_t UPDATE_LB = 176;
constexpr uint8_t UPDATE_USER_ID_END = 30;
constexpr uint8_t UPDATE_IDENTIFIER_END = 135;
constexpr uint8_t UPDATE_SIZE_END = 7;
constexpr uint8_t UPDATE_DATA_END = 36;

// No user: a shared field.
constexpr uint32_t UPDATE_SHARED_USER_ID = 255;

// Splits the user-id tag off a field name: "<USERID>" n "</>" is replaced by
// n, and n is the field's owner; a name without the tag is shared (255).
std::string parseTaggedFieldName(const char* name, uint32_t& userId);

// The address of the script field a tagged name names in the environment,
// or null (logged under `method`).
void* taggedFieldAddress(IScriptEnvironment* environment, const char* name, const char* method);

// Drops the entry that watches the field, the last entry taking its place.
template <typename Entry>
void removeFieldEntry(std::vector<Entry>& entries, IScriptEnvironment* environment, const char* name,
                      const char* method)
{
    void* ptr = taggedFieldAddress(environment, name, method);
    if (!ptr) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].ptr != ptr) continue;
        if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
        entries.pop_back();
        return;
    }
}

void appendUpdateRecord(std::vector<uint8_t>& out, uint32_t userId, const std::string& name, const void* data,
                        uint32_t size, bool checked);

// One update record as received; name and data point into the message.
struct tUpdateRecordView {
    uint32_t userId;
    const char* name;
    const uint8_t* data;
    uint32_t size;
};

// Consumes one record. Wrong markers are logged as assertions and reading goes
// on; false when the record runs past the end of the message, which leaves
// nothing of it to trust.
bool readUpdateRecord(tByteReader& reader, bool checked, const char* method, tUpdateRecordView& record);
