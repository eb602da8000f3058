/*
 * Stores a script's parameters as bytes in two blocks of equal size, the current values and those
 * of the last commit, with a table giving each parameter's type, offset and size. Adding a
 * parameter grows both blocks and appends to the table; lookups go by index or, through a hash
 * map, by name. A change is a byte difference between the blocks, and committing copies current
 * over previous. The replay variant first overwrites current from its recorded sources. Either
 * block can move when a parameter is added, so pointers fetched earlier must be fetched again.
 */
#include "script/scriptenvironment.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "script/nativestructcontainer.h"

cScriptEnvironment::cScriptEnvironment() : cScriptEnvironment(nullptr) {}

cScriptEnvironment::cScriptEnvironment(const tMethodNames* methodNames) : names(methodNames)
{
    static const tMethodNames plain = {"cScriptEnvironment::addParameter",
                                       "cScriptEnvironment::getParameterPointerByIndex",
                                       "cScriptEnvironment::isChanged"};
    // The checks read names without testing it, so null falls back to a static table that outlives
    // the environment.
    if (!names) names = &plain;
}

cScriptEnvironment::~cScriptEnvironment()
{
    for (uint32_t i = 0; i < parameters.count; ++i) delete[] parameters[i].name;
    std::free(current);
    std::free(previous);
}

// Backs the by-index getters, so a bad index is reported under the name of
// getParameterPointerByIndex whichever of them was called.
bool cScriptEnvironment::checkIndex(uint32_t index) const
{
    uint32_t nParameter = parameters.count;
    return KCHECK(MODULE_SCRIPT, names->byIndex, index < nParameter);
}

// The result is 64 bits wide so that -1 for "not found" stays apart from the whole uint32_t index
// range.
int64_t cScriptEnvironment::findParameter(const char* name) const
{
    if (!name) return -1;
    const auto found = byName.find(std::string_view(name));
    return found == byName.end() ? -1 : int64_t(found->second);
}

const char* cScriptEnvironment::getParameterNameByIndex(uint32_t index)
{
    return checkIndex(index) ? parameters[index].name : nullptr;
}

// An unknown name gives the same answer as a parameter that really is untyped; hasParameter tells
// the two apart.
int32_t cScriptEnvironment::getParameterType(const char* name)
{
    int64_t i = findParameter(name);
    return i < 0 ? SCRIPT_PARAMETER_UNTYPED : parameters[uint32_t(i)].type;
}

int32_t cScriptEnvironment::getParameterTypeByIndex(uint32_t index)
{
    return checkIndex(index) ? parameters[index].type : SCRIPT_PARAMETER_UNTYPED;
}

void* cScriptEnvironment::getParameter(const char* name)
{
    int64_t i = findParameter(name);
    if (i < 0 || !current) return nullptr;
    // Offsets are plain running sums, so the address may be unaligned for its type. Copying
    // through memcpy, as the replay commit does, works at any offset.
    return current + parameters[uint32_t(i)].offset;
}

void* cScriptEnvironment::getParameterPointerByIndex(uint32_t index)
{
    if (!checkIndex(index) || !current) return nullptr;
    return current + parameters[index].offset;
}

uint32_t cScriptEnvironment::getParameterSize(const char* name)
{
    int64_t i = findParameter(name);
    return i < 0 ? 0 : parameters[uint32_t(i)].size;
}

uint32_t cScriptEnvironment::getParameterOffsetByIndex(uint32_t index) const
{
    return checkIndex(index) ? parameters[index].offset : 0;
}

uint32_t cScriptEnvironment::getParameterSizeByIndex(uint32_t index) const
{
    return checkIndex(index) ? parameters[index].size : 0;
}

bool cScriptEnvironment::hasParameter(const char* name)
{
    return findParameter(name) >= 0;
}

// newTotal must not be below totalSize, since the lengths cleared are unsigned differences. Each
// realloc result is stored at once because the old pointer is dead after a success. If the second
// realloc fails, current is merely larger than totalSize says, and a later call grows from the
// same total again.
bool cScriptEnvironment::growBlocks(uint32_t newTotal)
{
    // A parameter without bytes needs no growth; while the total is still 0 this leaves both
    // blocks null.
    if (newTotal == totalSize) return true;
    uint8_t* grownCurrent = static_cast<uint8_t*>(std::realloc(current, newTotal));
    if (!grownCurrent) return false;
    current = grownCurrent;
    uint8_t* grownPrevious = static_cast<uint8_t*>(std::realloc(previous, newTotal));
    if (!grownPrevious) return false;
    previous = grownPrevious;
    // Scripts must not rely on it, but zeroed storage keeps the first change
    // test and every read defined.
    std::memset(current + totalSize, 0, newTotal - totalSize);
    std::memset(previous + totalSize, 0, newTotal - totalSize);
    totalSize = newTotal;
    return true;
}

bool cScriptEnvironment::appendParameter(int32_t type, const char* name, uint32_t size)
{
    // Summed in 64 bits so that an overflow is seen: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to
    // 0x10 and pass.
    if (uint64_t(totalSize) + size > UINT32_MAX) {
        KLOG_ERR(MODULE_SCRIPT, names->addParameter, "parameter <%s> does not fit", name);
        return false;
    }
    // The new parameter starts where the old total ended: after parameters of 4 and 8 bytes, the
    // next one has offset 12.
    uint32_t offset = totalSize;
    if (!growBlocks(totalSize + size)) {
        KLOG_ERR(MODULE_SCRIPT, names->addParameter, "out of memory for <%s>", name);
        return false;
    }
    // The table owns this copy once the append succeeds; until then it has to be freed here.
    char* copy = duplicateString(name);
    if (!parameters.append(tParameter{type, offset, size, copy, 0})) {
        delete[] copy;
        KLOG_ERR(MODULE_SCRIPT, names->addParameter, "out of memory for <%s>", name);
        return false;
    }
    // A repeated name keeps finding its first entry.
    byName.emplace(std::string_view(copy), parameters.count - 1);
    if (isPointerParameter(type)) {
        const void* null = nullptr;
        std::memcpy(current + offset, &null, sizeof(null));
    }
    return true;
}

// A native struct becomes one entry for itself and one per member, in member order. With two
// members of 4 bytes each, added when the total is 16, the struct's entry sits at offset 16 with
// size 0, the members at 16 and 20, and recordSize ends as 8.
void cScriptEnvironment::addParameter(int32_t type, const char* name)
{
    if (!KCHECK(MODULE_SCRIPT, names->addParameter, name != NULL)) return;
    for (uint32_t i = 0; i < parameters.count; ++i)
        KASSERT(MODULE_SCRIPT, names->addParameter, strcmp(parameters[i].name, name) != 0);

    if (type != SCRIPT_PARAMETER_NATIVE_STRUCT) {
        appendParameter(type, name, getScriptParameterTypeSize(type));
        return;
    }

    // The struct's own entry takes no bytes, so it points at the record's start.
    if (!appendParameter(type, name, 0)) return;
    const uint32_t recordIndex = parameters.count - 1;
    const uint32_t recordStart = totalSize;
    auto* container = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* stmp = container ? container->getStruct(name) : nullptr;
    if (!KCHECK(MODULE_SCRIPT, names->addParameter, stmp != NULL)) return;
    for (uint16_t m = 0; m < stmp->getNMember(); ++m) {
        const char* memberType = stmp->getMemberType(m);
        // A member type not recognised below stays untyped but still takes its full size, which
        // keeps the members after it at their offsets in the record.
        int32_t memberKind = SCRIPT_PARAMETER_UNTYPED;
        if (memberType && std::strcmp(memberType, "IScript::tArray") == 0) memberKind = SCRIPT_PARAMETER_ARRAY;
        else if (memberType && std::strcmp(memberType, "int32") == 0) memberKind = SCRIPT_PARAMETER_INT32;
        else if (memberType && std::strcmp(memberType, "float") == 0) memberKind = SCRIPT_PARAMETER_FLOAT;
        if (!appendParameter(memberKind, stmp->getMemberName(m), stmp->getMemberSize(m))) return;
    }
    parameters[recordIndex].recordSize = totalSize - recordStart;
}

// The second argument is ignored. An unknown name and a parameter that is not a native struct both
// give 0.
uint32_t cScriptEnvironment::getRecordSize(const char* name, uint32_t)
{
    int64_t i = findParameter(name);
    return i < 0 ? 0 : parameters[uint32_t(i)].recordSize;
}

int32_t cScriptEnvironment::isChanged(const char* name)
{
    int64_t i = findParameter(name);
    if (i < 0) return 0;
    const tParameter& p = parameters[uint32_t(i)];
    return std::memcmp(current + p.offset, previous + p.offset, p.size) != 0 ? 1 : 0;
}

int32_t cScriptEnvironment::isChanged(uint32_t index)
{
    uint32_t nParameter = parameters.count;
    if (!KCHECK(MODULE_SCRIPT, names->isChanged, index < nParameter)) return 0;
    const tParameter& p = parameters[index];
    // With only zero-sized parameters added, both blocks are still null and there is nothing to
    // compare.
    if (p.size == 0) return 0;
    return std::memcmp(current + p.offset, previous + p.offset, p.size) != 0 ? 1 : 0;
}

void cScriptEnvironment::copyCurrentToPrevious()
{
    if (totalSize) std::memcpy(previous, current, totalSize);
}

void cScriptEnvironment::commitChanges()
{
    copyCurrentToPrevious();
}

// The base constructor runs before the members of this class exist, so the name table comes from a
// static inside the lambda.
cReplayScriptEnvironment::cReplayScriptEnvironment()
    : cScriptEnvironment([] {
          static const tMethodNames replay = {"cReplayScriptEnvironment::addParameter",
                                              "cReplayScriptEnvironment::getParameterPointerByIndex",
                                              "cReplayScriptEnvironment::isChanged"};
          return &replay;
      }())
{
}

// Only the pointer is kept, so source must stay readable for the parameter's full size at every
// later commit.
bool cReplayScriptEnvironment::addValueReplay(uint32_t parameterIndex, const void* source)
{
    if (!KCHECK(MODULE_SCRIPT, "cReplayScriptEnvironment::addValueReplay", parameterIndex < getNParameter()))
        return false;
    if (!KCHECK(MODULE_SCRIPT, "cReplayScriptEnvironment::addValueReplay", source != NULL)) return false;
    return valueReplays.append(tValueReplay{parameterIndex, source});
}

bool cReplayScriptEnvironment::addArrayReplay(uint32_t parameterIndex, const void* sourceData,
                                              const uint32_t* sourceCount)
{
    const char* method = "cReplayScriptEnvironment::addArrayReplay";
    if (!KCHECK(MODULE_SCRIPT, method, parameterIndex < getNParameter())) return false;
    if (!KCHECK(MODULE_SCRIPT, method, getParameterTypeByIndex(parameterIndex) == SCRIPT_PARAMETER_ARRAY))
        return false;
    if (!KCHECK(MODULE_SCRIPT, method, sourceData != NULL && sourceCount != NULL)) return false;
    return arrayReplays.append(tArrayReplay{parameterIndex, sourceData, sourceCount});
}

// Values are applied before arrays, each in the order they were added, so a later entry for the
// same parameter wins. The closing copy makes both blocks equal, so isChanged reports 0 until
// something writes to current again.
void cReplayScriptEnvironment::commitChanges()
{
    for (uint32_t i = 0; i < valueReplays.count; ++i) {
        const tValueReplay& r = valueReplays[i];
        void* target = getParameterPointerByIndex(r.index);
        if (target) std::memcpy(target, r.source, getParameterSizeByIndex(r.index));
    }
    for (uint32_t i = 0; i < arrayReplays.count; ++i) {
        const tArrayReplay& r = arrayReplays[i];
        void* target = getParameterPointerByIndex(r.index);
        if (!target) continue;
        // The record may sit at any offset in the block.
        IScript::tArray array;
        std::memcpy(&array, target, sizeof(array));
        uint32_t count = *r.sourceCount;
        if (count > array.capacity) {
            KLOG_WRN(MODULE_SCRIPT, "cReplayScriptEnvironment::commitChanges",
                     "replayed count %u exceeds the capacity %u", count, array.capacity);
            count = array.capacity;
        }
        array.count = count;
        // The whole capacity is copied whatever the count: an element size of 12 and a capacity of
        // 10 copy 120 bytes even when count is 3. sourceData must therefore cover the full
        // capacity.
        if (array.data) std::memcpy(array.data, r.sourceData, size_t(array.elementSize) * array.capacity);
        std::memcpy(target, &array, sizeof(array));
    }
    copyCurrentToPrevious();
}

cBase* createScriptEnvironment()
{
    return new cScriptEnvironment();
}
