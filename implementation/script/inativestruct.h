#pragma once
#include <cstddef>
#include <cstdint>

#include "implementation/kernel/base.h"

// Describes one plain record member by member, so that a script environment
// can lay the members out exactly as the record and scripts can find each
// other's data by struct and field name. The members cover the record with
// its padding: the sizes add up to getStructSize.
class INativeStruct : public cBase {
public:
    struct tMember {
        const char* name; // not copied: must live as long as the description
        const char* type; // "int32", "float", "IScript::tArray" or any text for an untyped block
        uint32_t size;
        uint32_t offset; // the sum of the sizes before it: where the environment lays it out
    };

    INativeStruct() { classId = ClassID::NATIVE_STRUCT; }
    ~INativeStruct() override;
    INativeStruct(const INativeStruct&) = delete;
    INativeStruct& operator=(const INativeStruct&) = delete;

    virtual uint32_t getStructSize() = 0;

    uint16_t getNMember() const { return nMember; }
    const char* getMemberName(uint32_t index) const { return index < nMember ? members[index].name : nullptr; }
    const char* getMemberType(uint32_t index) const { return index < nMember ? members[index].type : nullptr; }
    uint32_t getMemberSize(uint32_t index) const { return index < nMember ? members[index].size : 0; }
    uint32_t getMemberOffset(uint32_t index) const { return index < nMember ? members[index].offset : 0; }

protected:
    // Appends one member; call once per member in the record's field order.
    void addMember(const char* name, const char* type, uint32_t size);
    // Appends a member at its real offset, first adding a padding member for
    // any gap before it; addTailPadding closes the record at its real size.
    void addMemberAt(const char* name, const char* type, size_t offset, size_t size);
    void addTailPadding(size_t structSize);

private:
    uint32_t coveredBytes() const;
    void addPadding(uint32_t offset, uint32_t size);

    tMember* members = nullptr;
    uint16_t nMember = 0;
    // Padding members are named after their offset; the description owns those names.
    char** paddingNames = nullptr;
    uint16_t nPaddingName = 0;
};

// A member described from the record type itself, so sizes and offsets are
// those of this build.
#define NATIVE_STRUCT_MEMBER(Record, field, typeText) \
    addMemberAt(#field, typeText, offsetof(Record, field), sizeof(Record::field))
