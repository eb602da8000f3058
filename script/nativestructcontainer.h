#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class INativeStruct;

// The registry of native-struct descriptions by struct name. It owns what is
// registered and checks at registration that the members cover the record.
class cNativeStructContainer : public cBase {
public:
    cNativeStructContainer();
    ~cNativeStructContainer() override;
    cNativeStructContainer(const cNativeStructContainer&) = delete;
    cNativeStructContainer& operator=(const cNativeStructContainer&) = delete;

    void print() override {}
    virtual void registerStruct(INativeStruct* structure, const char* name);
    // Forgets every entry of the description without deleting it.
    virtual void unregisterStruct(INativeStruct* structure);
    virtual INativeStruct* getStruct(const char* name);

    uint16_t getCount() const { return entries.count; }

private:
    struct tEntry {
        INativeStruct* structure;
        char* name;
    };
    tCountedArray<tEntry, uint16_t> entries;
};

cBase* createNativeStructContainer();
