/*
 * Keeps a shader's defines as owned copies without duplicates.
 */
#include "base/resource/shaderdefinelist.h"

#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

tDefineList::~tDefineList()
{
    for (uint8_t i = 0; i < defines.count; ++i) delete[] defines[i];
}

bool tDefineList::add(const char* define, const char* method)
{
    if (!KCHECK(MODULE_BASE, method, define != NULL)) return false;
    // Duplicates are looked for before the limit is checked, so repeating a known define succeeds
    // even in a full list.
    for (uint8_t i = 0; i < defines.count; ++i)
        if (std::strcmp(defines[i], define) == 0) return true;
    if (!KCHECK(MODULE_BASE, method, defines.count < 255)) return false;
    return defines.append(duplicateString(define));
}
