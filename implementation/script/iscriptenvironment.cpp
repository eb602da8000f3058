/*
 * Copies values in and out of a script's parameter block by name. The setters and getValue funnel
 * into checkedField, which compares the parameter's type and size with what the caller wants and
 * hands back its address or null; the bytes then move by memcpy. getPointer makes its own quiet
 * test instead. For a native struct the size comes from getRecordSize, which here adds up the
 * parameters listed after it.
 */
#include "implementation/script/iscriptenvironment.h"

#include <cstdio>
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

// Finds the record by name, then sums the sizes of the parameters after it until they reach
// `wanted`. Members of 4, 4 and 4 bytes answer a wanted 12; members of 8 and 8 overshoot to 16 and
// give 0, as does an unknown name.
uint32_t IScriptEnvironment::getRecordSize(const char* name, uint32_t wanted)
{
    // The members follow their record's entry in the block, in order.
    const uint32_t nParameter = getNParameter();
    uint32_t index = 0;
    auto nameIs = [&](uint32_t i, const char* wantedName) {
        const char* at = getParameterNameByIndex(i);
        return at && std::strcmp(at, wantedName) == 0;
    };
    while (index < nParameter && !nameIs(index, name)) ++index;
    uint32_t covered = 0;
    // The first increment steps past the record's own entry; if no name matched, it starts beyond
    // the end and the loop body never runs.
    for (++index; index < nParameter && covered < wanted; ++index) {
        const char* member = getParameterNameByIndex(index);
        covered += member ? getParameterSize(member) : 0;
    }
    return covered == wanted ? covered : 0;
}

void* IScriptEnvironment::checkedField(const char* name, uint32_t types, uint32_t size, const char* kind,
                                       const char* method)
{
    if (!method) method = "IScriptEnvironment::checkedField";
    if (!name) {
        KLOG_ERR(MODULE_SCRIPT, method, "null name");
        return nullptr;
    }
    // Asked first because an unknown name also reports the untyped type, which would otherwise
    // look like a real member.
    if (!hasParameter(name)) {
        KLOG_ERR(MODULE_SCRIPT, method, "no parameter <%s>", name);
        return nullptr;
    }
    const int32_t type = getParameterType(name);
    uint32_t actualSize = getParameterSize(name);
    // A record's own entry takes no bytes; its members cover it.
    if (type == SCRIPT_PARAMETER_NATIVE_STRUCT) actualSize = getRecordSize(name, size);
    void* field = getParameter(name);
    // The range test comes before the shift: shifting a 32-bit value by 32 or more is undefined,
    // and a negative type would turn into such a count.
    const bool typeFits = type >= 0 && type < 32 && (types & scriptTypeBit(type)) != 0;
    if (!field || !typeFits || actualSize != size) {
        if (types == tScriptField<void*>::types)
            KLOG_ERR(MODULE_SCRIPT, method, "<%s> is not a pointer parameter: type %d and size %u", name, type,
                     actualSize);
        else
            KLOG_ERR(MODULE_SCRIPT, method, "parameter <%s> is of type %d and size %u, not %s of %u bytes", name, type,
                     actualSize, kind, size);
        return nullptr;
    }
    return field;
}

bool IScriptEnvironment::setValue(const char* name, int32_t type, const void* data, uint32_t size)
{
    const char* method = "IScriptEnvironment::setValue";
    if (!data) {
        KLOG_ERR(MODULE_SCRIPT, method, "null value for <%s>", name ? name : "");
        return false;
    }
    char kind[16];
    std::snprintf(kind, sizeof(kind), "type %d", type);
    // Only the one bit of `type` is allowed, so unlike writeField this refuses an untyped member
    // unless `type` is itself untyped. A type outside 0 to 31 gives an empty mask, which matches
    // no field.
    void* target = checkedField(name, type >= 0 && type < 32 ? scriptTypeBit(type) : 0, size, kind, method);
    if (!target) return false;
    std::memcpy(target, data, size);
    return true;
}

bool IScriptEnvironment::getValue(const char* name, int32_t type, void* out, uint32_t size)
{
    const char* method = "IScriptEnvironment::getValue";
    if (!out) {
        KLOG_ERR(MODULE_SCRIPT, method, "null target for <%s>", name ? name : "");
        return false;
    }
    char kind[16];
    std::snprintf(kind, sizeof(kind), "type %d", type);
    const void* source = checkedField(name, type >= 0 && type < 32 ? scriptTypeBit(type) : 0, size, kind, method);
    if (!source) return false;
    std::memcpy(out, source, size);
    return true;
}

// An owner position has the same 12 bytes but another type, so it is refused here.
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
        // A 200-character text keeps its first 127, and the last zero of the buffer ends it.
        length = SCRIPT_TEXT_LENGTH - 1;
    }
    std::memcpy(buffer, text, length);
    // The whole zero-filled buffer is written, so nothing of a longer earlier text remains.
    return setValue(name, SCRIPT_PARAMETER_TEXT, buffer, sizeof(buffer));
}

bool IScriptEnvironment::setPointer(const char* name, const void* pointer)
{
    return writeField(name, pointer, "IScriptEnvironment::setPointer");
}

// Untyped members give null here even when they are pointer-sized; setPointer and readField do
// accept those.
void* IScriptEnvironment::getPointer(const char* name)
{
    // Callers probe optional pointer fields with this, so a miss stays quiet.
    if (!name || !isPointerParameter(getParameterType(name)) || getParameterSize(name) != sizeof(void*)) return nullptr;
    void* source = getParameter(name);
    if (!source) return nullptr;
    void* pointer = nullptr;
    std::memcpy(&pointer, source, sizeof(pointer));
    return pointer;
}
