/*
 * Builds a record's member list front to back: a new member starts where the sizes already listed
 * end, so calls have to come in ascending field order. Gaps before a member or at the record's end
 * become padding members, which pass through the same append as real ones.
 */
#include "implementation/script/inativestruct.h"

#include <cstdio>
#include <cstdlib>

#include "implementation/kernel/log.h"

INativeStruct::~INativeStruct()
{
    std::free(members);
    for (uint16_t i = 0; i < nPaddingName; ++i) delete[] paddingNames[i];
    std::free(paddingNames);
}

void INativeStruct::addPadding(uint32_t offset, uint32_t size)
{
    char** grown = static_cast<char**>(std::realloc(paddingNames, sizeof(char*) * (size_t(nPaddingName) + 1)));
    if (!grown) {
        KLOG_ERR(MODULE_SCRIPT, "INativeStruct::addPadding", "out of memory");
        return;
    }
    paddingNames = grown;
    char* name = new char[32];
    std::snprintf(name, 32, "padding@%u", offset);
    // Recorded as owned before the append, so the destructor frees the name even if addMember
    // drops the member.
    paddingNames[nPaddingName++] = name;
    addMember(name, "padding", size);
}

void INativeStruct::addMember(const char* name, const char* type, uint32_t size)
{
    if (nMember == UINT16_MAX) {
        KLOG_ERR(MODULE_SCRIPT, "INativeStruct::addMember", "too many members, <%s> dropped", name ? name : "");
        return;
    }
    uint32_t offset = coveredBytes();
    tMember* grown = static_cast<tMember*>(std::realloc(members, sizeof(tMember) * (size_t(nMember) + 1)));
    if (!grown) {
        KLOG_ERR(MODULE_SCRIPT, "INativeStruct::addMember", "out of memory");
        return;
    }
    members = grown;
    members[nMember] = tMember{name, type, size, offset};
    ++nMember;
}

uint32_t INativeStruct::coveredBytes() const
{
    uint32_t total = 0;
    for (uint16_t i = 0; i < nMember; ++i) total += members[i].size;
    return total;
}

void INativeStruct::addMemberAt(const char* name, const char* type, size_t offset, size_t size)
{
    uint32_t covered = coveredBytes();
    // An offset below the covered bytes would overlap an earlier member and adds nothing.
    if (!KCHECK(MODULE_SCRIPT, "INativeStruct::addMemberAt", offset >= covered)) return;
    // With 4 bytes covered and offset 8, "padding@4" of 4 bytes goes in first and the member then
    // lands at 8.
    if (offset > covered) addPadding(covered, uint32_t(offset - covered));
    addMember(name, type, uint32_t(size));
}

void INativeStruct::addTailPadding(size_t structSize)
{
    uint32_t covered = coveredBytes();
    if (structSize > covered) addPadding(covered, uint32_t(structSize - covered));
}
