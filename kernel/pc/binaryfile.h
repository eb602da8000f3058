/*
 * Gives typed access to one tFileStream, which is either a file of its own or a member of an
 * archive. Stream control and raw bytes pass straight to the stream, while numbers and characters
 * go through readValues and writeValues, the single-value methods being arrays of one. The stream
 * must be set up by open or makeMember first; until then transfers return 0.
 */
#pragma once
#include "implementation/kernel/ibinaryfile.h"
#include "kernel/pc/filestream.h"

class cBinaryFile : public IBinaryFile {
public:
    cBinaryFile();
    ~cBinaryFile() override;

    // A member only moves to its first byte; otherwise the stream is opened.
    bool open(const char* path, const char* mode);
    // Turns this object into a window of size bytes at offset in the archive's stream. Writes then
    // return 0, and open merely rewinds.
    void makeMember(cBlob* archive, std::FILE* shared, int64_t offset, uint32_t size);
    tFileStream& stream() { return s; }

    // The length noted when the stream was opened or attached; writing through this class does not
    // update it.
    uint32_t getSize() override { return s.size; }
    bool isEof() override { return s.isEof(); }
    int64_t tell() override { return s.tell(); }
    // Origin 0 counts from the start, 1 from the current position, and other values from the end.
    // The result is 0 on success.
    int32_t seek(int32_t origin, int64_t offset) override { return s.seek(origin, offset); }
    void flush() override { s.flush(); }
    void close() override { s.close(); }

    // Raw transfers count bytes and leave their order alone, unlike the typed methods below.
    uint32_t read(void* buffer, uint32_t bytes) override { return s.read(buffer, bytes); }
    uint32_t write(const void* buffer, uint32_t bytes) override { return s.write(buffer, bytes); }

    // The single-value methods return 1 on success and 0 otherwise; on 0 the value must not be
    // used.
    uint32_t readInt32(int32_t* v) override { return readValues(v, 1); }
    uint32_t readUInt32(uint32_t* v) override { return readValues(v, 1); }
    uint32_t readInt16(int16_t* v) override { return readValues(v, 1); }
    uint32_t readUInt16(uint16_t* v) override { return readValues(v, 1); }
    uint32_t readInt8(int8_t* v) override { return readValues(v, 1); }
    uint32_t readUInt8(uint8_t* v) override { return readValues(v, 1); }
    uint32_t readFloat(float* v) override { return readValues(v, 1); }

    // Array methods take and return element counts, not bytes: asking for 10 int32 values with 22
    // bytes left returns 5.
    uint32_t readInt32Array(int32_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readUInt32Array(uint32_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readInt16Array(int16_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readUInt16Array(uint16_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readInt8Array(int8_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readUInt8Array(uint8_t* v, uint32_t n) override { return readValues(v, n); }
    uint32_t readFloatArray(float* v, uint32_t n) override { return readValues(v, n); }
    // Adds no terminating zero; a caller that wants a string must append it.
    uint32_t readCharArray(char* v, uint32_t n) override { return readValues(v, n); }

    uint32_t writeInt32(const int32_t* v) override { return writeValues(v, 1); }
    uint32_t writeUInt32(const uint32_t* v) override { return writeValues(v, 1); }
    uint32_t writeInt16(const int16_t* v) override { return writeValues(v, 1); }
    uint32_t writeUInt16(const uint16_t* v) override { return writeValues(v, 1); }
    uint32_t writeInt8(const int8_t* v) override { return writeValues(v, 1); }
    uint32_t writeUInt8(const uint8_t* v) override { return writeValues(v, 1); }
    uint32_t writeFloat(const float* v) override { return writeValues(v, 1); }

    uint32_t writeInt32Array(const int32_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeUInt32Array(const uint32_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeInt16Array(const int16_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeUInt16Array(const uint16_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeInt8Array(const int8_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeUInt8Array(const uint8_t* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeFloatArray(const float* v, uint32_t n) override { return writeValues(v, n); }
    uint32_t writeCharArray(const char* v, uint32_t n) override { return writeValues(v, n); }

private:
    // The typed values go through the byte codec, so the file holds them
    // little-endian whatever the host's order.
    template <typename T>
    uint32_t readValues(T* values, uint32_t count);
    // Both templates are defined in the source file, which must instantiate them for each T used
    // above.
    template <typename T>
    uint32_t writeValues(const T* values, uint32_t count);

    // Owned by value; the destructor releases it.
    tFileStream s;
};
