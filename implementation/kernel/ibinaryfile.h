#pragma once
#include <cstdint>

#include "implementation/kernel/ifile.h"

// Typed little-endian values and arrays. Every read and write returns the
// number of whole values (or bytes, for read and write) transferred.
class IBinaryFile : public IFile {
public:
    IBinaryFile() { classId = ClassID::BINARY_FILE; }

    virtual int32_t reservedKind() { return 2; }
    virtual void reservedSetup(int32_t, int32_t) {}
    virtual int32_t reservedQuery() { return 0; }

    virtual uint32_t read(void* buffer, uint32_t bytes) = 0;
    virtual uint32_t write(const void* buffer, uint32_t bytes) = 0;

    virtual uint32_t readInt32(int32_t* value) = 0;
    virtual uint32_t readUInt32(uint32_t* value) = 0;
    virtual uint32_t readInt16(int16_t* value) = 0;
    virtual uint32_t readUInt16(uint16_t* value) = 0;
    virtual uint32_t readInt8(int8_t* value) = 0;
    virtual uint32_t readUInt8(uint8_t* value) = 0;
    virtual uint32_t readFloat(float* value) = 0;

    virtual uint32_t readInt32Array(int32_t* values, uint32_t count) = 0;
    virtual uint32_t readUInt32Array(uint32_t* values, uint32_t count) = 0;
    virtual uint32_t readInt16Array(int16_t* values, uint32_t count) = 0;
    virtual uint32_t readUInt16Array(uint16_t* values, uint32_t count) = 0;
    virtual uint32_t readInt8Array(int8_t* values, uint32_t count) = 0;
    virtual uint32_t readUInt8Array(uint8_t* values, uint32_t count) = 0;
    virtual uint32_t readFloatArray(float* values, uint32_t count) = 0;
    virtual uint32_t readCharArray(char* values, uint32_t count) = 0;

    virtual uint32_t writeInt32(const int32_t* value) = 0;
    virtual uint32_t writeUInt32(const uint32_t* value) = 0;
    virtual uint32_t writeInt16(const int16_t* value) = 0;
    virtual uint32_t writeUInt16(const uint16_t* value) = 0;
    virtual uint32_t writeInt8(const int8_t* value) = 0;
    virtual uint32_t writeUInt8(const uint8_t* value) = 0;
    virtual uint32_t writeFloat(const float* value) = 0;

    virtual uint32_t writeInt32Array(const int32_t* values, uint32_t count) = 0;
    virtual uint32_t writeUInt32Array(const uint32_t* values, uint32_t count) = 0;
    virtual uint32_t writeInt16Array(const int16_t* values, uint32_t count) = 0;
    virtual uint32_t writeUInt16Array(const uint16_t* values, uint32_t count) = 0;
    virtual uint32_t writeInt8Array(const int8_t* values, uint32_t count) = 0;
    virtual uint32_t writeUInt8Array(const uint8_t* values, uint32_t count) = 0;
    virtual uint32_t writeFloatArray(const float* values, uint32_t count) = 0;
    virtual uint32_t writeCharArray(const char* values, uint32_t count) = 0;

    // A 32-bit length and that many characters. Length 0 gives null; a length
    // beyond what the file still holds is refused (null) and logged. The caller
    // frees the text with delete[]. False when the text could not be read.
    bool readString(char** ptr);
    // The 32-bit length and the characters, without a terminator; null as length 0.
    bool writeString(const char* text);
};
