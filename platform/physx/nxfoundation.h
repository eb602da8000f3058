#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

// Scalar, vector and matrix types of the physics layer, and the two callbacks
// the engine hands to the SDK: its output stream and its allocator.

using NxReal = float;
using NxF32 = float;
using NxU8 = uint8_t;
using NxU16 = uint16_t;
using NxU32 = uint32_t;
using NxI32 = int32_t;

constexpr NxU32 NX_PHYSICS_SDK_VERSION = 0x02080100;
constexpr NxReal NX_MAX_REAL = 3.402823466e+38f;

struct NxVec3 {
    NxReal x = 0.0f, y = 0.0f, z = 0.0f;

    NxVec3() = default;
    NxVec3(NxReal x_, NxReal y_, NxReal z_) : x(x_), y(y_), z(z_) {}

    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(NxReal s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3& operator+=(const NxVec3& v) { x += v.x, y += v.y, z += v.z; return *this; }
    NxVec3& operator-=(const NxVec3& v) { x -= v.x, y -= v.y, z -= v.z; return *this; }
    bool operator==(const NxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    NxReal dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    NxReal magnitude() const { return std::sqrt(dot(*this)); }
    NxReal magnitudeSquared() const { return dot(*this); }
    // Leaves a zero vector as it is; returns the length it had.
    NxReal normalize()
    {
        NxReal length = magnitude();
        if (length > 0.0f) {
            x /= length, y /= length, z /= length;
        }
        return length;
    }
};

// A rotation or 3x3 matrix, stored by rows: m[row][column]. A new matrix is
// the identity.
struct NxMat33 {
    NxReal m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    void id() { *this = NxMat33(); }
    NxVec3 getRow(int row) const { return NxVec3(m[row][0], m[row][1], m[row][2]); }
    NxVec3 getColumn(int column) const { return NxVec3(m[0][column], m[1][column], m[2][column]); }
    void setRow(int row, const NxVec3& v) { m[row][0] = v.x, m[row][1] = v.y, m[row][2] = v.z; }
    void setColumn(int column, const NxVec3& v) { m[0][column] = v.x, m[1][column] = v.y, m[2][column] = v.z; }
    NxVec3 operator*(const NxVec3& v) const { return NxVec3(getRow(0).dot(v), getRow(1).dot(v), getRow(2).dot(v)); }
};

// A rigid pose: rotation M, then translation t.
struct NxMat34 {
    NxMat33 M;
    NxVec3 t;

    void id() { *this = NxMat34(); }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
};

struct NxQuat {
    NxReal x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

enum NxErrorCode : NxI32 {
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    // Informational codes: a host may drop everything from here on.
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208
};

enum NxAssertResponse : NxI32 { NX_AR_CONTINUE = 0, NX_AR_IGNORE = 1, NX_AR_BREAKPOINT = 2 };

// Where the SDK reports errors, failed checks and messages.
class NxUserOutputStream {
public:
    virtual ~NxUserOutputStream() = default;
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

enum NxMemoryType : NxI32 { NX_MEMORY_PERSISTENT = 0, NX_MEMORY_TEMP = 1 };

// Memory the SDK or one of its libraries asks its host for.
class NxUserAllocator {
public:
    virtual ~NxUserAllocator() = default;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className,
                              NxMemoryType type) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* malloc(size_t size, NxMemoryType type) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
    virtual void check() = 0;
};

// A byte stream the cooking library writes meshes to and the SDK reads them
// back from. Values are little-endian, of the width each call names.
class NxStream {
public:
    virtual ~NxStream() = default;
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 b) = 0;
    virtual NxStream& storeWord(NxU16 w) = 0;
    virtual NxStream& storeDword(NxU32 d) = 0;
    virtual NxStream& storeFloat(NxF32 f) = 0;
    virtual NxStream& storeDouble(double f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};
