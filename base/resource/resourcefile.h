#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole file through the file manager; false when it cannot be opened
// (or no file manager runs).
bool readResourceFile(const char* name, std::vector<uint8_t>& bytes);

// Bounded little- and big-endian field reads over a file held in memory.
struct tByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    tByteReader(const std::vector<uint8_t>& bytes) : data(bytes.data()), size(bytes.size()) {}
    size_t remaining() const { return pos < size ? size - pos : 0; }
    // Copies up to `bytes`; the rest of `out` is zeroed. Returns the bytes copied.
    size_t read(void* out, size_t bytes);
    void skip(size_t bytes) { pos = bytes < remaining() ? pos + bytes : size; }
    uint8_t u8(size_t at) const { return at < size ? data[at] : 0; }
    uint16_t le16(size_t at) const { return uint16_t(u8(at) | (u8(at + 1) << 8)); }
    uint32_t le32(size_t at) const { return uint32_t(le16(at)) | (uint32_t(le16(at + 2)) << 16); }
    uint16_t be16(size_t at) const { return uint16_t((u8(at) << 8) | u8(at + 1)); }
    uint32_t be32(size_t at) const { return (uint32_t(be16(at)) << 16) | be16(at + 2); }
};
