#pragma once
#include <cstdio>

#include "platform/physx/nxfoundation.h"

// The streams meshes are cooked through. Values go in the machine's
// little-endian order, each at its own width.

// Collects what is stored in a growing block it owns; reads answer nothing.
class cMemoryWriteBuffer : public NxStream {
public:
    cMemoryWriteBuffer() = default;
    ~cMemoryWriteBuffer() override;
    cMemoryWriteBuffer(const cMemoryWriteBuffer&) = delete;
    cMemoryWriteBuffer& operator=(const cMemoryWriteBuffer&) = delete;

    NxU8 readByte() const override { return 0; }
    NxU16 readWord() const override { return 0; }
    NxU32 readDword() const override { return 0; }
    NxF32 readFloat() const override { return 0.0f; }
    double readDouble() const override { return 0.0; }
    void readBuffer(void*, NxU32) const override {}
    NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, sizeof(b)); }
    NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, sizeof(w)); }
    NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, sizeof(d)); }
    NxStream& storeFloat(NxF32 f) override { return storeBuffer(&f, sizeof(f)); }
    NxStream& storeDouble(double f) override { return storeBuffer(&f, sizeof(f)); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

    NxU32 getSize() const { return currentSize; }
    NxU32 getCapacity() const { return maxSize; }
    const NxU8* getData() const { return data; }

private:
    NxU32 currentSize = 0;
    NxU32 maxSize = 0;
    NxU8* data = nullptr;
};

// Reads memory it does not own, from the front; stores do nothing. Reading
// past the end answers zeros, so a stream cut short is seen by what it
// holds rather than by reading beyond it.
class cMemoryReadBuffer : public NxStream {
public:
    cMemoryReadBuffer(const NxU8* data, NxU32 size) : buffer(data), end(data + size) {}

    NxU8 readByte() const override { return read<NxU8>(); }
    NxU16 readWord() const override { return read<NxU16>(); }
    NxU32 readDword() const override { return read<NxU32>(); }
    NxF32 readFloat() const override { return read<NxF32>(); }
    double readDouble() const override { return read<double>(); }
    void readBuffer(void* dest, NxU32 size) const override;
    NxStream& storeByte(NxU8) override { return *this; }
    NxStream& storeWord(NxU16) override { return *this; }
    NxStream& storeDword(NxU32) override { return *this; }
    NxStream& storeFloat(NxF32) override { return *this; }
    NxStream& storeDouble(double) override { return *this; }
    NxStream& storeBuffer(const void*, NxU32) override { return *this; }

    // Whether a read went past the end.
    bool overran() const { return overrun; }

private:
    template <typename T>
    T read() const
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }

    mutable const NxU8* buffer;
    const NxU8* end;
    mutable bool overrun = false;
};

// One fread or fwrite per value on a C runtime file, closed by the destructor.
class cFileStream : public NxStream {
public:
    cFileStream(const char* fileName, bool load);
    ~cFileStream() override;
    cFileStream(const cFileStream&) = delete;
    cFileStream& operator=(const cFileStream&) = delete;

    bool isOpen() const { return file != nullptr; }

    NxU8 readByte() const override { return read<NxU8>(); }
    NxU16 readWord() const override { return read<NxU16>(); }
    NxU32 readDword() const override { return read<NxU32>(); }
    NxF32 readFloat() const override { return read<NxF32>(); }
    double readDouble() const override { return read<double>(); }
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, sizeof(b)); }
    NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, sizeof(w)); }
    NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, sizeof(d)); }
    NxStream& storeFloat(NxF32 f) override { return storeBuffer(&f, sizeof(f)); }
    NxStream& storeDouble(double f) override { return storeBuffer(&f, sizeof(f)); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

private:
    template <typename T>
    T read() const
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }

    FILE* file = nullptr;
};
