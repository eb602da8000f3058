#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

// Localised texts by reference name, read from language files of
// "name<TAB>text" lines. A name without a text answers with itself.
class cLocKit : public cBase {
public:
    // Reference names are at most this long; longer ones are refused.
    static constexpr uint32_t MAX_NAME_LENGTH = 511;

    cLocKit();
    ~cLocKit() override;
    cLocKit(const cLocKit&) = delete;
    cLocKit& operator=(const cLocKit&) = delete;

    void print() override {}
    // Appends the file's entries; entries already held win for repeated names.
    virtual bool loadLanguageFile(const char* name);
    // Owned by the kit for its whole life.
    virtual const char* getLocText(const char* refname);

    uint32_t getNumEntries() const { return entries.count; }

private:
    struct tEntry {
        char* name;
        char* text;
    };
    bool addEntry(const char* name, uint32_t nameLength, const char* text, uint32_t textLength);

    tCountedArray<tEntry> entries;
};

cBase* createLocKit();
