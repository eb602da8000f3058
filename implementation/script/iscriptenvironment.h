#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "implementation/kernel/base.h"

// The parameter types of a script environment. The pointer-sized kinds (2-5,
// 8, 11) take the width of a pointer in this build and start out null.
enum SCRIPT_PARAMETER_TYPE : int32_t {
    SCRIPT_PARAMETER_OWNER_ROTATION = 0, // 3 x 3 floats, bound to the owner's rotation
    SCRIPT_PARAMETER_OWNER_POSITION = 1, // 3 floats, bound to the owner's position
    SCRIPT_PARAMETER_POINTER_2 = 2,
    SCRIPT_PARAMETER_POINTER_3 = 3,
    SCRIPT_PARAMETER_POINTER_4 = 4,
    SCRIPT_PARAMETER_POINTER_5 = 5,
    SCRIPT_PARAMETER_INT32 = 6,
    SCRIPT_PARAMETER_FLOAT = 7,
    SCRIPT_PARAMETER_POINTER_8 = 8,
    SCRIPT_PARAMETER_VECTOR3 = 9,
    SCRIPT_PARAMETER_MATRIX = 10, // 3 x 3 floats
    SCRIPT_PARAMETER_POINTER_11 = 11,
    SCRIPT_PARAMETER_TEXT = 12,   // 128 characters
    SCRIPT_PARAMETER_NATIVE_STRUCT = 13,
    SCRIPT_PARAMETER_ARRAY = 14,  // IScript::tArray
    SCRIPT_PARAMETER_UNTYPED = 15 // a native-struct member of any other type text; also "no such parameter"
};

constexpr uint32_t SCRIPT_TEXT_LENGTH = 128;

bool isPointerParameter(int32_t type);
// The bytes a parameter of the type takes (0 for a native struct and beyond 14).
uint32_t getScriptParameterTypeSize(int32_t type);

// The named, typed parameter block of one script instance: one contiguous data
// block, and a second copy taken at each commitChanges for change detection.
// Pointers into the block are invalidated when a parameter is added.
class IScriptEnvironment : public cBase {
public:
    IScriptEnvironment() { classId = ClassID::SCRIPT_ENVIRONMENT; }

    virtual uint32_t getNParameter() = 0;
    virtual const char* getParameterNameByIndex(uint32_t index) = 0;
    virtual int32_t getParameterType(const char* name) = 0;
    virtual int32_t getParameterTypeByIndex(uint32_t index) = 0;
    virtual void* getParameter(const char* name) = 0;
    virtual void* getParameterPointerByIndex(uint32_t index) = 0;
    virtual uint32_t getParameterSize(const char* name) = 0;
    virtual void addParameter(int32_t type, const char* name) = 0;
    virtual int32_t isChanged(const char* name) = 0;
    virtual int32_t isChanged(uint32_t index) = 0;
    virtual bool hasParameter(const char* name) = 0;
    virtual void commitChanges() = 0;
    // The bytes the members of the native struct `name` cover. An environment
    // that does not know its records answers with the sizes of the parameters
    // laid out after it, up to `wanted` (0 when they do not end there).
    virtual uint32_t getRecordSize(const char* name, uint32_t wanted);

    // Checked access for callers outside the script: a field that is absent,
    // of another type or of another size than the C++ type asked for is
    // refused with one logged error (naming `method` when given) and left
    // unchanged. tScriptField<T> says which parameter types a T may use.
    template <typename T>
    bool readField(const char* name, T* out, const char* method = nullptr);
    template <typename T>
    bool writeField(const char* name, const T& value, const char* method = nullptr);
    // The value, or `fallback` (logged) when the field cannot hold a T.
    template <typename T>
    T fieldOr(const char* name, T fallback, const char* method = nullptr);
    // The field in place, for callers that keep its address (arrays, records
    // bound by address); valid until a parameter is added.
    template <typename T>
    T* fieldAddress(const char* name, const char* method = nullptr);

    // The one check under every accessor: the field's address when it exists,
    // its type is one of the `types` bits (1 << SCRIPT_PARAMETER_*) and it holds
    // exactly `size` bytes; null with one logged error otherwise. `kind` names
    // what was asked for in the error.
    void* checkedField(const char* name, uint32_t types, uint32_t size, const char* kind, const char* method);

    bool setValue(const char* name, int32_t type, const void* data, uint32_t size);
    bool getValue(const char* name, int32_t type, void* out, uint32_t size);
    bool setInt32(const char* name, int32_t value) { return writeField(name, value, "IScriptEnvironment::setInt32"); }
    bool setFloat(const char* name, float value) { return writeField(name, value, "IScriptEnvironment::setFloat"); }
    bool setVector3(const char* name, float x, float y, float z);
    // Texts longer than 127 characters are cut (with a warning) so that the
    // parameter always ends in a NUL.
    bool setText(const char* name, const char* text);
    // Pointer-sized parameters may sit at any offset, so they go through memcpy.
    bool setPointer(const char* name, const void* pointer);
    // The pointer a pointer parameter holds; null, quietly, for any other field.
    void* getPointer(const char* name);
};

constexpr uint32_t scriptTypeBit(int32_t type)
{
    return 1u << uint32_t(type);
}

// Which parameter types a C++ type may be read from or written to. Record
// members carry a type only for int32, float and arrays; every other member is
// untyped and checked by its size alone.
template <typename T, typename = void>
struct tScriptField {
    // A plain record: a whole native struct or an untyped member of its size.
    static constexpr uint32_t types =
        scriptTypeBit(SCRIPT_PARAMETER_NATIVE_STRUCT) | scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a record";
};
template <>
struct tScriptField<int32_t> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_INT32) | scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "an int32";
};
template <>
struct tScriptField<uint32_t> : tScriptField<int32_t> {};
template <>
struct tScriptField<float> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_FLOAT) | scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a float";
};
template <typename P>
struct tScriptField<P*> {
    static constexpr uint32_t types =
        scriptTypeBit(SCRIPT_PARAMETER_POINTER_2) | scriptTypeBit(SCRIPT_PARAMETER_POINTER_3) |
        scriptTypeBit(SCRIPT_PARAMETER_POINTER_4) | scriptTypeBit(SCRIPT_PARAMETER_POINTER_5) |
        scriptTypeBit(SCRIPT_PARAMETER_POINTER_8) | scriptTypeBit(SCRIPT_PARAMETER_POINTER_11) |
        scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a pointer";
};
template <>
struct tScriptField<float[3]> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_VECTOR3) |
                                      scriptTypeBit(SCRIPT_PARAMETER_OWNER_POSITION) |
                                      scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a vector";
};
template <>
struct tScriptField<float[9]> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_MATRIX) |
                                      scriptTypeBit(SCRIPT_PARAMETER_OWNER_ROTATION) |
                                      scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a matrix";
};
template <>
struct tScriptField<char[SCRIPT_TEXT_LENGTH]> {
    static constexpr uint32_t types = scriptTypeBit(SCRIPT_PARAMETER_TEXT) | scriptTypeBit(SCRIPT_PARAMETER_UNTYPED);
    static constexpr const char* kind = "a text";
};
// IScript::tArray's entry is in iscript.h, beside the type.

template <typename T>
T* IScriptEnvironment::fieldAddress(const char* name, const char* method)
{
    static_assert(std::is_trivially_copyable_v<T>, "script fields hold plain bytes");
    return static_cast<T*>(checkedField(name, tScriptField<T>::types, sizeof(T), tScriptField<T>::kind, method));
}

template <typename T>
bool IScriptEnvironment::readField(const char* name, T* out, const char* method)
{
    static_assert(std::is_trivially_copyable_v<T>, "script fields hold plain bytes");
    const void* source = checkedField(name, tScriptField<T>::types, sizeof(T), tScriptField<T>::kind, method);
    if (!source || !out) return false;
    std::memcpy(static_cast<void*>(out), source, sizeof(T));
    return true;
}

template <typename T>
bool IScriptEnvironment::writeField(const char* name, const T& value, const char* method)
{
    static_assert(std::is_trivially_copyable_v<T>, "script fields hold plain bytes");
    void* target = checkedField(name, tScriptField<T>::types, sizeof(T), tScriptField<T>::kind, method);
    if (!target) return false;
    std::memcpy(target, static_cast<const void*>(&value), sizeof(T));
    return true;
}

template <typename T>
T IScriptEnvironment::fieldOr(const char* name, T fallback, const char* method)
{
    T value;
    return readField(name, &value, method) ? value : fallback;
}
