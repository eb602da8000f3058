/*
 * Moves 1-, 2- and 4-byte values between the caller's arrays and a file stream, little-endian on
 * the file's side. The typed methods of the class end up in two templates: readValues fills the
 * caller's array and decodes it in place, while writeValues encodes into a stack buffer, leaving
 * the caller's const array untouched. Both return the number of whole elements moved, so a short
 * count is the sign of the end of the file or a failure.
 */
#include "kernel/pc/binaryfile.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/log.h"
#include "platform/os/bytecodec.h"

cBinaryFile::cBinaryFile()
{
    classId = ClassID::BINARY_FILE;
}

cBinaryFile::~cBinaryFile()
{
    s.release("cBinaryFile::~cBinaryFile");
}

void cBinaryFile::makeMember(cBlob* archive, std::FILE* shared, int64_t offset, uint32_t size)
{
    s.attachMember(archive, shared, offset, size);
}

// For a member neither path nor mode is looked at, so a null path passes. A member already closed
// has no stream: seek gives -1 and open returns false.
bool cBinaryFile::open(const char* path, const char* mode)
{
    if (s.isMember()) return s.seek(0, 0) == 0;
    if (!KCHECK(MODULE_KERNEL, "cBinaryFile::open", path != NULL)) return false;
    return s.openOwn(path, mode);
}

namespace {

template <typename T>
T decode(const uint8_t* bytes)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    if constexpr (sizeof(T) == 1) {
        return T(bytes[0]);
    } else if constexpr (sizeof(T) == 2) {
        return T(loadLE16(bytes));
    } else {
        // The bits are copied, not converted: 0x3F800000 read as a float gives 1.0f.
        const uint32_t bits = loadLE32(bytes);
        T value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
}

template <typename T>
void encode(uint8_t* bytes, T value)
{
    if constexpr (sizeof(T) == 1) {
        bytes[0] = uint8_t(value);
    } else if constexpr (sizeof(T) == 2) {
        storeLE16(bytes, uint16_t(value));
    } else {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        storeLE32(bytes, bits);
    }
}

} // namespace

template <typename T>
uint32_t cBinaryFile::readValues(T* values, uint32_t count)
{
    if (!values) return 0;
    const uint32_t got = s.readElements(values, sizeof(T), count);
    auto* bytes = reinterpret_cast<uint8_t*>(values);
    // Decoding in place works because decode takes an element's bytes before its value is stored
    // over them.
    for (uint32_t i = 0; i < got; ++i) values[i] = decode<T>(bytes + size_t(i) * sizeof(T));
    return got;
}

template <typename T>
uint32_t cBinaryFile::writeValues(const T* values, uint32_t count)
{
    if (!values) return 0;
    uint8_t chunk[4096];
    constexpr uint32_t PER_CHUNK = sizeof(chunk) / sizeof(T);
    uint32_t written = 0;
    while (written < count) {
        // A chunk holds 1,024 values of 4 bytes, so 2,500 of them go out as 1,024, 1,024 and 452.
        const uint32_t n = count - written < PER_CHUNK ? count - written : PER_CHUNK;
        for (uint32_t i = 0; i < n; ++i) encode(chunk + size_t(i) * sizeof(T), values[written + i]);
        const uint32_t put = s.writeElements(chunk, sizeof(T), n);
        written += put;
        // put is already added, so the result includes what a short write did store.
        if (put != n) break;
    }
    return written;
}

// The header only declares the templates but calls them inline, so an element type without an
// instantiation here fails to link in other sources.
template uint32_t cBinaryFile::readValues(int32_t*, uint32_t);
template uint32_t cBinaryFile::readValues(uint32_t*, uint32_t);
template uint32_t cBinaryFile::readValues(int16_t*, uint32_t);
template uint32_t cBinaryFile::readValues(uint16_t*, uint32_t);
template uint32_t cBinaryFile::readValues(int8_t*, uint32_t);
template uint32_t cBinaryFile::readValues(uint8_t*, uint32_t);
template uint32_t cBinaryFile::readValues(float*, uint32_t);
template uint32_t cBinaryFile::readValues(char*, uint32_t);
template uint32_t cBinaryFile::writeValues(const int32_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const uint32_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const int16_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const uint16_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const int8_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const uint8_t*, uint32_t);
template uint32_t cBinaryFile::writeValues(const float*, uint32_t);
template uint32_t cBinaryFile::writeValues(const char*, uint32_t);
