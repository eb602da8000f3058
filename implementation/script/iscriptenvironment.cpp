#include "implementation/script/iscriptenvironment.h"

#include <cstring>

#include "implementation/kernel/log.h"
#include "implementation/script/iscript.h"

bool isPointerParameter(int32_t type)
{
    switch (type) {
    case SCRIPT_PARAMETER_POINTER_2:
    case SCRIPT_PARAMETER_POINTER_3:
    case SCRIPT_PARAMETER_POINTER_4:
    case SCRIPT_PARAMETER_POINTER_5:
    case SCRIPT_PARAMETER_POINTER_8:
    case SCRIPT_PARAMETER_POINTER_11:
        return true;
    default:
        return false;
    }
}

uint32_t getScriptParameterTypeSize(int32_t type)
{
    if (isPointerParameter(type)) return sizeof(void*);
    switch (type) {
    case SCRIPT_PARAMETER_OWNER_ROTATION:
    case SCRIPT_PARAMETER_MATRIX:
        return 9 * sizeof(float);
    case SCRIPT_PARAMETER_OWNER_POSITION:
    case SCRIPT_PARAMETER_VECTOR3:
        return 3 * sizeof(float);
    case SCRIPT_PARAMETER_INT32:
        return sizeof(int32_t);
    case SCRIPT_PARAMETER_FLOAT:
        return sizeof(float);
    case SCRIPT_PARAMETER_TEXT:
        return SCRIPT_TEXT_LENGTH;
    case SCRIPT_PARAMETER_ARRAY:
        return sizeof(IScript::tArray);
    default:
        return 0;
    }
}

bool IScriptEnvironment::setValue(const char* name, int32_t type, const void* data, uint32_t size)
{
    const char* method = "IScriptEnvironment::setValue";
    if (!name || !data) {
        KLOG_ERR(MODULE_SCRIPT, method, "null name or value");
        return false;
    }
    if (!hasParameter(name)) {
        KLOG_ERR(MODULE_SCRIPT, method, "no parameter <%s>", name);
        return false;
    }
    void* target = getParameter(name);
    int32_t actualType = getParameterType(name);
    uint32_t actualSize = getParameterSize(name);
    if (actualType != type || actualSize != size || !target) {
        KLOG_ERR(MODULE_SCRIPT, method, "parameter <%s> is of type %d and size %u, not type %d and size %u", name,
                 actualType, actualSize, type, size);
        return false;
    }
    std::memcpy(target, data, size);
    return true;
}

bool IScriptEnvironment::getValue(const char* name, int32_t type, void* out, uint32_t size)
{
    const char* method = "IScriptEnvironment::getValue";
    if (!name || !out) {
        KLOG_ERR(MODULE_SCRIPT, method, "null name or target");
        return false;
    }
    void* source = getParameter(name);
    int32_t actualType = getParameterType(name);
    uint32_t actualSize = getParameterSize(name);
    if (!source || actualType != type || actualSize != size) {
        KLOG_ERR(MODULE_SCRIPT, method, "parameter <%s> is of type %d and size %u, not type %d and size %u", name,
                 actualType, actualSize, type, size);
        return false;
    }
    std::memcpy(out, source, size);
    return true;
}

bool IScriptEnvironment::setInt32(const char* name, int32_t value)
{
    return setValue(name, SCRIPT_PARAMETER_INT32, &value, sizeof(value));
}

bool IScriptEnvironment::setFloat(const char* name, float value)
{
    return setValue(name, SCRIPT_PARAMETER_FLOAT, &value, sizeof(value));
}

bool IScriptEnvironment::setVector3(const char* name, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    return setValue(name, SCRIPT_PARAMETER_VECTOR3, v, sizeof(v));
}

bool IScriptEnvironment::setText(const char* name, const char* text)
{
    if (!text) {
        KLOG_ERR(MODULE_SCRIPT, "IScriptEnvironment::setText", "null text for <%s>", name ? name : "");
        return false;
    }
    char buffer[SCRIPT_TEXT_LENGTH] = {};
    size_t length = std::strlen(text);
    if (length >= SCRIPT_TEXT_LENGTH) {
        KLOG_WRN(MODULE_SCRIPT, "IScriptEnvironment::setText", "text for <%s> cut to %u characters", name ? name : "",
                 SCRIPT_TEXT_LENGTH - 1);
        length = SCRIPT_TEXT_LENGTH - 1;
    }
    std::memcpy(buffer, text, length);
    return setValue(name, SCRIPT_PARAMETER_TEXT, buffer, sizeof(buffer));
}

bool IScriptEnvironment::setPointer(const char* name, const void* pointer)
{
    // Record members carry no parameter type: one of pointer size takes a pointer.
    const int32_t type = name ? getParameterType(name) : SCRIPT_PARAMETER_UNTYPED;
    const bool pointerKind = isPointerParameter(type) || (type == SCRIPT_PARAMETER_UNTYPED && hasParameter(name));
    if (!name || !pointerKind || getParameterSize(name) != sizeof(void*)) {
        KLOG_ERR(MODULE_SCRIPT, "IScriptEnvironment::setPointer", "<%s> is not a pointer parameter", name ? name : "");
        return false;
    }
    void* target = getParameter(name);
    if (!target) return false;
    std::memcpy(target, &pointer, sizeof(pointer));
    return true;
}

void* IScriptEnvironment::getPointer(const char* name)
{
    if (!name || !isPointerParameter(getParameterType(name)) || getParameterSize(name) != sizeof(void*)) return nullptr;
    void* source = getParameter(name);
    if (!source) return nullptr;
    void* pointer = nullptr;
    std::memcpy(&pointer, source, sizeof(pointer));
    return pointer;
}
