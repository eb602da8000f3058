/*
 * Packs single script fields into byte records, reads them back, and turns tagged field names into
 * plain ones. A record holds a start marker, the user id, the zero-terminated name, the data size,
 * the data and an end marker. The checked mode adds a marker after each of the four inner parts,
 * so writer and reader must use the same mode. The reader takes the parts in exactly the order
 * appendUpdateRecord() writes them.
 */
#include "base/updaterecord.h"

#include <cstdio>
#include <cstring>

#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

// For example, "hp<USERID>12</>_max" gives the name "hp12_max" and the user id 12. A broken tag is
// logged, and the name then comes back unchanged as a shared one.
std::string parseTaggedFieldName(const char* name, uint32_t& userId)
{
    static const char OPEN_TAG[] = "<USERID>";
    static const char CLOSE_TAG[] = "</>";
    userId = UPDATE_SHARED_USER_ID;
    if (!name) return std::string();
    const char* open = std::strstr(name, OPEN_TAG);
    if (!open) return name;
    // sizeof counts the terminating zero of the tag, hence the minus 1.
    const char* number = open + sizeof OPEN_TAG - 1;
    const char* close = std::strstr(number, CLOSE_TAG);
    int32_t n = 0;
    if (!close || std::sscanf(number, "%d</>", &n) != 1) {
        KLOG_WRN(MODULE_BASE, "parseTaggedFieldName", "field name <%s> has a broken user id tag", name);
        return name;
    }
    userId = uint32_t(n);
    std::string plain(name, size_t(open - name));
    plain.append(number, size_t(close - number));
    plain.append(close + sizeof CLOSE_TAG - 1);
    return plain;
}

// A field "hp" with 4 bytes of data takes 1 + 4 + 3 + 4 + 4 + 1 = 17 bytes, or 21 in the checked
// mode.
void appendUpdateRecord(std::vector<uint8_t>& out, uint32_t userId, const std::string& name, const void* data,
                        uint32_t size, bool checked)
{
    out.push_back(UPDATE_FB);
    appendLE32(out, userId);
    if (checked) out.push_back(UPDATE_USER_ID_END);
    out.insert(out.end(), name.begin(), name.end());
    // No name length is stored: the reader finds the end of the name by this zero.
    out.push_back(0);
    if (checked) out.push_back(UPDATE_IDENTIFIER_END);
    appendLE32(out, size);
    if (checked) out.push_back(UPDATE_SIZE_END);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size) out.insert(out.end(), bytes, bytes + size);
    if (checked) out.push_back(UPDATE_DATA_END);
    out.push_back(UPDATE_LB);
}

namespace {

// One marker byte; a wrong one is only reported.
bool readMarker(tByteReader& reader, uint8_t expected, const char* method, const char* expression)
{
    // Fails only when no byte is left to read.
    const uint8_t* at = nullptr;
    if (!reader.view(1, at)) return false;
    if (*at != expected && globalLog)
        globalLog->assert_(MODULE_BASE, method, __FILE__, __LINE__, "ASSERT %s %s:%d", expression, __FILE__, __LINE__);
    return true;
}

bool readBytes(tByteReader& reader, uint32_t dataSize, const char* method, const uint8_t*& at)
{
    // A size taken from the message is compared with what is left before any view of that length
    // is made.
    const uint32_t receivedDataSize = uint32_t(reader.remaining());
    if (!KCHECK(MODULE_BASE, method, receivedDataSize >= dataSize)) return false;
    return reader.view(dataSize, at);
}

} // namespace

// On false the record may be partly filled in, because its fields are set as they are read.
bool readUpdateRecord(tByteReader& reader, bool checked, const char* method, tUpdateRecordView& record)
{
    const uint8_t* at = nullptr;
    if (!readMarker(reader, UPDATE_FB, method, "tmp == UPDATE_FB")) return false;
    if (!readBytes(reader, 4, method, at)) return false;
    record.userId = loadLE32(at);
    if (checked && !readMarker(reader, UPDATE_USER_ID_END, method, "tmp == UPDATE_USER_ID_END")) return false;
    // The search is limited to the remaining bytes, so a name without its zero cannot lead it past
    // the message.
    const void* end = std::memchr(reader.current(), 0, reader.remaining());
    if (!end) {
        KLOG_ERR(MODULE_BASE, method, "update record name runs past the end of the message");
        return false;
    }
    // The length includes the zero, 3 for "hp", so the reader moves past it and record.name is a
    // usable C string.
    uint32_t nameLength = uint32_t(static_cast<const uint8_t*>(end) - reader.current()) + 1;
    if (!readBytes(reader, nameLength, method, at)) return false;
    record.name = reinterpret_cast<const char*>(at);
    if (checked && !readMarker(reader, UPDATE_IDENTIFIER_END, method, "tmp == UPDATE_IDENTIFIER_END")) return false;
    if (!readBytes(reader, 4, method, at)) return false;
    uint32_t dataSize = loadLE32(at);
    if (checked && !readMarker(reader, UPDATE_SIZE_END, method, "tmp == UPDATE_SIZE_END")) return false;
    if (!readBytes(reader, dataSize, method, at)) return false;
    record.data = at;
    record.size = dataSize;
    if (checked && !readMarker(reader, UPDATE_DATA_END, method, "tmp == UPDATE_DATA_END")) return false;
    return readMarker(reader, UPDATE_LB, method, "tmp == UPDATE_LB");
}

void* taggedFieldAddress(IScriptEnvironment* environment, const char* name, const char* method)
{
    if (!KCHECK(MODULE_BASE, method, environment != NULL)) return nullptr;
    uint32_t userId = 0;
    // Only the plain name matters for the lookup; the user id is dropped.
    const std::string plain = parseTaggedFieldName(name, userId);
    void* ptr = environment->getParameter(plain.c_str());
    KCHECK(MODULE_BASE, method, ptr != NULL);
    return ptr;
}
