#pragma once
#include <cstdint>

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

    // Checked access for callers outside the script: a parameter of another
    // type or size is refused with a logged error and left unchanged.
    bool setValue(const char* name, int32_t type, const void* data, uint32_t size);
    bool getValue(const char* name, int32_t type, void* out, uint32_t size);
    bool setInt32(const char* name, int32_t value);
    bool setFloat(const char* name, float value);
    bool setVector3(const char* name, float x, float y, float z);
    // Texts longer than 127 characters are cut (with a warning) so that the
    // parameter always ends in a NUL.
    bool setText(const char* name, const char* text);
    // Pointer-sized parameters may sit at any offset, so they go through memcpy.
    bool setPointer(const char* name, const void* pointer);
    void* getPointer(const char* name);
};
