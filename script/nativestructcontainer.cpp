/*
 * Maps names to struct descriptions with a linear, case-sensitive search over one array. Each
 * entry holds its own copy of the name, while several entries may point at the same description.
 * Descriptions still registered at destruction are deleted with the container.
 */
#include "script/nativestructcontainer.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "implementation/script/inativestruct.h"

cNativeStructContainer::cNativeStructContainer()
{
    classId = ClassID::NATIVE_STRUCT_CONTAINER;
}

cNativeStructContainer::~cNativeStructContainer()
{
    for (uint16_t i = 0; i < entries.count; ++i) {
        // One description may stand under several names; delete it once.
        INativeStruct* structure = entries[i].structure;
        // Later duplicates become null, and deleting null does nothing, so their turn in the outer
        // loop frees just the name.
        for (uint16_t j = i + 1; j < entries.count; ++j)
            if (entries[j].structure == structure) entries[j].structure = nullptr;
        delete structure;
        delete[] entries[i].name;
    }
}

void cNativeStructContainer::registerStruct(INativeStruct* structure, const char* name)
{
    const char* method = "cNativeStructContainer::registerStruct";
    if (!KCHECK(MODULE_SCRIPT, method, structure != NULL)) return;
    if (!KCHECK(MODULE_SCRIPT, method, name != NULL)) return;
    for (uint16_t i = 0; i < entries.count; ++i) {
        if (std::strcmp(entries[i].name, name) != 0) continue;
        if (entries[i].structure != structure)
            KLOG_WRN(MODULE_SCRIPT, method, "A different NativeStruct already registered with name <%s>!", name);
        // The first registration wins. A refused description is not stored, so it stays with the
        // caller, as it does when the append below fails.
        return;
    }
    char* copy = duplicateString(name);
    if (!entries.append(tEntry{structure, copy})) {
        delete[] copy;
        KLOG_ERR(MODULE_SCRIPT, method, "no room for <%s>", name);
        return;
    }
    uint32_t structsize = 0;
    // Padding has to be declared as a member. Members of 1 and 4 bytes in an 8-byte struct add up
    // to 5 and fail the check; a 3-byte filler brings the sum to 8.
    for (uint16_t m = 0; m < structure->getNMember(); ++m) structsize += structure->getMemberSize(m);
    uint32_t structSize = structure->getStructSize();
    if (structsize != structSize) {
        KLOG_WRN(MODULE_SCRIPT, method, "some padding bytes not added!");
        KASSERT(MODULE_SCRIPT, method, structsize == structSize);
    }
}

void cNativeStructContainer::unregisterStruct(INativeStruct* structure)
{
    if (!KCHECK(MODULE_SCRIPT, "cNativeStructContainer::unregisterStruct", structure != NULL)) return;
    for (uint16_t i = 0; i < entries.count;) {
        if (entries[i].structure == structure) {
            delete[] entries[i].name;
            // The last entry moves into slot i, so i stays put and that entry is tested next.
            entries.eraseSwappingLast(i);
        } else {
            ++i;
        }
    }
}

INativeStruct* cNativeStructContainer::getStruct(const char* name)
{
    if (!KCHECK(MODULE_SCRIPT, "cNativeStructContainer::getStruct", name != NULL)) return nullptr;
    for (uint16_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, name) == 0) return entries[i].structure;
    return nullptr;
}

cBase* createNativeStructContainer()
{
    return new cNativeStructContainer();
}
