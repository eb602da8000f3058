#pragma once
// The one byte codec under every file and wire format: little-endian fields
// (and big-endian ones for the formats that have them) over a span of bytes.
// It sits at the bottom of the tree so that the platform layers' own formats
// (sound banks, shader blobs) use it as the engine's do.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Unchecked loads and stores for slots the caller has already bounded; the
// reader and writer below are built on them.
inline uint16_t loadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t loadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t loadLE64(const uint8_t* p)
{
    return uint64_t(loadLE32(p)) | uint64_t(loadLE32(p + 4)) << 32;
}
inline uint16_t loadBE16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t loadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline float loadLEFloat(const uint8_t* p)
{
    const uint32_t bits = loadLE32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
inline void storeLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void storeLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void storeBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void storeBE32(uint8_t* p, uint32_t v)
{
    storeBE16(p, uint16_t(v >> 16));
    storeBE16(p + 2, uint16_t(v));
}
inline void storeLE64(uint8_t* p, uint64_t v)
{
    storeLE32(p, uint32_t(v));
    storeLE32(p + 4, uint32_t(v >> 32));
}

// Reads fields in order from a span it does not own. A read past the end
// gives 0 (or zeroed bytes), moves nothing and leaves the reader failed; once
// failed, every later read gives 0 too (a count read after the failure cannot
// drive a loop), so a caller may read a whole record and check ok() once.
// The `at` reads look at a fixed offset without moving and give 0 beyond the
// end.
struct tByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;

    tByteReader() = default;
    tByteReader(const void* bytes, size_t n) : data(static_cast<const uint8_t*>(bytes)), size(bytes ? n : 0) {}
    tByteReader(const std::vector<uint8_t>& bytes) : data(bytes.data()), size(bytes.size()) {}

    bool ok() const { return !failed; }
    size_t remaining() const { return pos < size ? size - pos : 0; }
    bool has(size_t bytes) const { return bytes <= remaining(); }
    const uint8_t* current() const { return data + pos; }

    // All `bytes` or none: on a short span `out` is zeroed and the reader fails.
    bool take(void* out, size_t bytes)
    {
        if (!can(bytes)) {
            failed = true;
            if (out && bytes) std::memset(out, 0, bytes);
            return false;
        }
        if (bytes) std::memcpy(out, data + pos, bytes);
        pos += bytes;
        return true;
    }
    // The next `bytes` in place, passed over; false (and failed) when fewer are left.
    bool view(size_t bytes, const uint8_t*& at)
    {
        if (!can(bytes)) {
            failed = true;
            return false;
        }
        at = data + pos;
        pos += bytes;
        return true;
    }
    // Copies what there is, up to `bytes`, and zeroes the rest of `out`;
    // returns the bytes copied. For formats whose short tail is legal.
    size_t read(void* out, size_t bytes)
    {
        const size_t n = bytes < remaining() ? bytes : remaining();
        if (n) std::memcpy(out, data + pos, n);
        if (bytes > n) std::memset(static_cast<uint8_t*>(out) + n, 0, bytes - n);
        pos += n;
        return n;
    }
    // Moves on by `bytes`; past the end it stops at the end and fails.
    bool skip(size_t bytes)
    {
        if (!has(bytes)) {
            pos = size;
            failed = true;
            return false;
        }
        pos += bytes;
        return true;
    }
    bool seek(size_t at)
    {
        if (at > size) {
            failed = true;
            return false;
        }
        pos = at;
        return true;
    }

    uint8_t readU8() { return can(1) ? data[pos++] : fail<uint8_t>(); }
    uint16_t readU16() { return can(2) ? loadLE16(advance(2)) : fail<uint16_t>(); }
    uint32_t readU32() { return can(4) ? loadLE32(advance(4)) : fail<uint32_t>(); }
    uint64_t readU64() { return can(8) ? loadLE64(advance(8)) : fail<uint64_t>(); }
    uint32_t readBE32() { return can(4) ? loadBE32(advance(4)) : fail<uint32_t>(); }
    int8_t readI8() { return int8_t(readU8()); }
    int16_t readI16() { return int16_t(readU16()); }
    int32_t readI32() { return int32_t(readU32()); }
    float readF32()
    {
        const uint32_t bits = readU32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    uint8_t u8(size_t at) const { return at < size ? data[at] : 0; }
    uint16_t le16(size_t at) const { return fits(at, 2) ? loadLE16(data + at) : 0; }
    uint32_t le32(size_t at) const { return fits(at, 4) ? loadLE32(data + at) : 0; }
    uint16_t be16(size_t at) const { return fits(at, 2) ? loadBE16(data + at) : 0; }
    uint32_t be32(size_t at) const { return fits(at, 4) ? loadBE32(data + at) : 0; }

private:
    bool can(size_t bytes) const { return !failed && has(bytes); }
    bool fits(size_t at, size_t bytes) const { return at <= size && bytes <= size - at; }
    // The bytes just passed over.
    const uint8_t* advance(size_t bytes)
    {
        pos += bytes;
        return data + pos - bytes;
    }
    template <typename T>
    T fail()
    {
        failed = true;
        return T(0);
    }
};

// Writes fields in order, either into a span it does not own (a write that
// does not fit writes nothing and leaves the writer failed) or appended to a
// vector that grows.
struct tByteWriter {
    tByteWriter(void* bytes, size_t capacity) : data(static_cast<uint8_t*>(bytes)), capacity(bytes ? capacity : 0) {}
    explicit tByteWriter(std::vector<uint8_t>& grow) : grow(&grow), pos(grow.size()) {}

    bool ok() const { return !failed; }
    // The bytes written so far (for a vector, its whole length).
    size_t size() const { return pos; }

    bool put(const void* bytes, size_t n)
    {
        uint8_t* at = reserve(n);
        if (!at) return false;
        if (n) std::memcpy(at, bytes, n);
        return true;
    }
    bool zeros(size_t n)
    {
        uint8_t* at = reserve(n);
        if (!at) return false;
        if (n) std::memset(at, 0, n);
        return true;
    }
    bool writeU8(uint8_t v) { return put(&v, 1); }
    bool writeU16(uint16_t v)
    {
        uint8_t b[2];
        storeLE16(b, v);
        return put(b, 2);
    }
    bool writeU32(uint32_t v)
    {
        uint8_t b[4];
        storeLE32(b, v);
        return put(b, 4);
    }
    bool writeU64(uint64_t v)
    {
        uint8_t b[8];
        storeLE64(b, v);
        return put(b, 8);
    }
    bool writeI8(int8_t v) { return writeU8(uint8_t(v)); }
    bool writeI16(int16_t v) { return writeU16(uint16_t(v)); }
    bool writeI32(int32_t v) { return writeU32(uint32_t(v)); }
    bool writeF32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        return writeU32(bits);
    }
    // Rewrites a field already written, such as a length known only at the end.
    bool patchU32(size_t at, uint32_t v)
    {
        if (at > pos || pos - at < 4) {
            failed = true;
            return false;
        }
        storeLE32(base() + at, v);
        return true;
    }

private:
    uint8_t* base() { return grow ? grow->data() : data; }
    uint8_t* reserve(size_t n)
    {
        if (grow) {
            grow->resize(pos + n);
        } else if (n > capacity - pos) {
            failed = true;
            return nullptr;
        }
        uint8_t* at = base() + pos;
        pos += n;
        return at;
    }

    uint8_t* data = nullptr;
    size_t capacity = 0;
    std::vector<uint8_t>* grow = nullptr;
    size_t pos = 0;
    bool failed = false;
};

// Appends to a message or file being built in a vector.
inline void appendLE16(std::vector<uint8_t>& out, uint16_t v)
{
    tByteWriter(out).writeU16(v);
}
inline void appendLE32(std::vector<uint8_t>& out, uint32_t v)
{
    tByteWriter(out).writeU32(v);
}
inline void appendLEFloat(std::vector<uint8_t>& out, float v)
{
    tByteWriter(out).writeF32(v);
}
