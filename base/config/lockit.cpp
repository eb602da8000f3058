/*
 * Keeps pairs of reference name and text, filled from tab-separated language files and searched
 * from the front. Several files may be loaded one after another, and each adds to the same list. A
 * lookup that finds nothing adds the name as its own text, so lookups can change the list too.
 */
#include "base/config/lockit.h"

#include <cstring>

#include "base/config/configfile.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

cLocKit::cLocKit()
{
    classId = ClassID::LOC_KIT;
}

cLocKit::~cLocKit()
{
    for (uint32_t i = 0; i < entries.count; ++i) {
        delete[] entries[i].name;
        delete[] entries[i].text;
    }
}

bool cLocKit::addEntry(const char* name, uint32_t nameLength, const char* text, uint32_t textLength)
{
    // Both copies are made before the append, so a refused append has to free them here.
    tEntry entry{duplicateRange(name, nameLength), duplicateRange(text, textLength)};
    if (entries.append(entry)) return true;
    delete[] entry.name;
    delete[] entry.text;
    return false;
}

bool cLocKit::loadLanguageFile(const char* name)
{
    static const char* method = "cLocKit::loadLanguageFile";
    size_t size = 0;
    char* data = configfile::readWhole(name, &size);
    if (!data) {
        KLOG_WRN(MODULE_BASE, method, "Language file not found <%s>!", name ? name : "(null)");
        return false;
    }
    const char* end = data + size;
    const char* line = data;
    while (line < end) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        next = next ? next + 1 : end;
        // The line is cut at its first carriage return, then at its first line feed.
        const char* cut = line;
        while (cut < next && *cut != '\r' && *cut != '\n') ++cut;
        const char* tab = static_cast<const char*>(std::memchr(line, '\t', size_t(cut - line)));
        // A line needs a tab and at least one character after it, otherwise it is skipped.
        // "HELLO", a tab and "Hi there" give a name of 5 bytes and a text of 8.
        if (tab && tab + 1 < cut) {
            size_t nameLength = size_t(tab - line);
            if (nameLength > MAX_NAME_LENGTH) {
                KLOG_ERR(MODULE_BASE, method, "Reference name longer than %u bytes in <%s>", MAX_NAME_LENGTH, name);
            } else {
                addEntry(line, uint32_t(nameLength), tab + 1, uint32_t(cut - tab - 1));
            }
        }
        line = next;
    }
    delete[] data;
    return true;
}

const char* cLocKit::getLocText(const char* refname)
{
    static const char* method = "cLocKit::getLocText";
    if (!KCHECK(MODULE_BASE, method, refname != NULL)) return "";
    // An empty name is answered without a warning and without a new entry.
    if (!*refname) return refname;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (std::strcmp(entries[i].name, refname) == 0) return entries[i].text;

    KLOG_WRN(MODULE_BASE, method, "No localized text with refname: %s", refname);
    uint32_t length = uint32_t(std::strlen(refname));
    // The stored copy makes later lookups of this name succeed, so the warning comes once per
    // name. If the append fails, the caller's own pointer is returned.
    if (!addEntry(refname, length, refname, length)) return refname;
    return entries[entries.count - 1].text;
}

cBase* createLocKit()
{
    return new cLocKit();
}
