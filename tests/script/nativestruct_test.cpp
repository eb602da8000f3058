/*
 * Checks how native records are described to scripts: a description lists members with name, type
 * and size, the registry compares the sum of the sizes with the record's size, and a script
 * environment lays the record out from the description. Hand-made sizes test lookups and
 * registration, while a description taken from a real type is compared with the compiler's own
 * offsets and then with the addresses the environment hands out. A last test covers the array type
 * that such records can contain.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "script/scriptenvironment.h"
#include "scriptfixture.h"
#include "support/logcapture.h"

namespace {

// A description with explicit member sizes for a record of a given size.
class cSizedNativeStruct : public INativeStruct {
public:
    cSizedNativeStruct(std::initializer_list<uint32_t> sizes, uint32_t recordSize) : recordSize(recordSize)
    {
        // Four names, so a test may pass at most four sizes.
        static const char* const names[] = {"m0", "m1", "m2", "m3"};
        uint32_t i = 0;
        for (uint32_t size : sizes) addMember(names[i++], "int32", size);
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return recordSize; }

private:
    uint32_t recordSize;
};

// A record whose layout differs between 32 and 64 bits: the description is
// made from the type itself.
struct tCarData {
    int32_t gear;
    IScript::tArray trail;
    float speed;
    // Three bytes leave a one-byte gap before rpm, which has to be aligned to 4. The description
    // must account for such gaps or later offsets would be wrong.
    uint8_t flags[3];
    float rpm;
    char* label;
};

class cCarNativeStruct : public INativeStruct {
public:
    cCarNativeStruct()
    {
        NATIVE_STRUCT_MEMBER(tCarData, gear, "int32");
        NATIVE_STRUCT_MEMBER(tCarData, trail, "IScript::tArray");
        NATIVE_STRUCT_MEMBER(tCarData, speed, "float");
        NATIVE_STRUCT_MEMBER(tCarData, flags, "uint8[3]");
        NATIVE_STRUCT_MEMBER(tCarData, rpm, "float");
        NATIVE_STRUCT_MEMBER(tCarData, label, "char*");
        // Called last, so that the sizes reach sizeof(tCarData) even where the compiler pads the
        // end of the record; registration compares the two.
        addTailPadding(sizeof(tCarData));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tCarData); }
};

using NativeStruct = ScriptFixture;

} // namespace

TEST_F(NativeStruct, MembersByIndex)
{
    cSizedNativeStruct s({4, 4, 8}, 16);
    EXPECT_EQ(s.getNMember(), 3);
    EXPECT_STREQ(s.getMemberName(2), "m2");
    EXPECT_EQ(s.getMemberSize(2), 8u);
    // Index 3 is one past the last member: name and type are null and the size is 0, with no
    // out-of-range read.
    EXPECT_EQ(s.getMemberName(3), nullptr);
    EXPECT_EQ(s.getMemberType(3), nullptr);
    EXPECT_EQ(s.getMemberSize(3), 0u);
}

TEST_F(NativeStruct, RegistrationChecksCoverage)
{
    LogScope log;
    auto* complete = new cSizedNativeStruct({4, 4, 8}, 16);
    structs()->registerStruct(complete, "cCompleteNativeStruct");
    EXPECT_TRUE(log->lines().empty()) << log->all();

    // The sizes add up to 12 of 16 bytes. Registration reports the missing four but keeps the
    // description.
    auto* incomplete = new cSizedNativeStruct({4, 4, 4}, 16);
    structs()->registerStruct(incomplete, "cIncompleteNativeStruct");
    EXPECT_TRUE(log->contains("some padding bytes not added!"));
    EXPECT_TRUE(log->contains("structsize == structSize"));
    EXPECT_EQ(structs()->getStruct("cIncompleteNativeStruct"), incomplete) << "stays registered";

    log->clear();
    structs()->registerStruct(complete, "cCompleteNativeStruct");
    EXPECT_TRUE(log->lines().empty()) << "the same description again is silent";
    EXPECT_EQ(structs()->getCount(), 2);

    // A single member covers all 16 bytes, so the size check has nothing to report and the clash
    // of names is the one reason for refusal.
    auto* other = new cSizedNativeStruct({16}, 16);
    structs()->registerStruct(other, "cCompleteNativeStruct");
    EXPECT_TRUE(log->contains("A different NativeStruct already registered with name <cCompleteNativeStruct>!"));
    EXPECT_EQ(structs()->getStruct("cCompleteNativeStruct"), complete);
    // A refused description is still the caller's, so the test deletes it.
    delete other;

    EXPECT_EQ(structs()->getStruct("cMissingNativeStruct"), nullptr);
    // Names are compared with regard to case.
    EXPECT_EQ(structs()->getStruct("ccompletenativestruct"), nullptr);

    structs()->unregisterStruct(complete);
    EXPECT_EQ(structs()->getStruct("cCompleteNativeStruct"), nullptr);
    EXPECT_EQ(structs()->getStruct("cIncompleteNativeStruct"), incomplete);
    // Unregistering does not delete the description, so the test does.
    delete complete;
}

TEST_F(NativeStruct, DescriptionFromTheRecordType)
{
    LogScope log;
    auto* car = new cCarNativeStruct();
    structs()->registerStruct(car, "cCarNativeStruct");
    EXPECT_TRUE(log->lines().empty()) << log->all();

    // Every named member sits at its offsetof, and the sizes add up to sizeof.
    struct tField {
        const char* name;
        size_t offset;
        size_t size;
    };
    const tField fields[] = {
        {"gear", offsetof(tCarData, gear), sizeof(tCarData::gear)},
        {"trail", offsetof(tCarData, trail), sizeof(tCarData::trail)},
        {"speed", offsetof(tCarData, speed), sizeof(tCarData::speed)},
        {"flags", offsetof(tCarData, flags), sizeof(tCarData::flags)},
        {"rpm", offsetof(tCarData, rpm), sizeof(tCarData::rpm)},
        {"label", offsetof(tCarData, label), sizeof(tCarData::label)},
    };
    // Counts the matches, since a member missing from the description would otherwise go
    // unnoticed. Members that match no field, such as padding, are passed over.
    size_t found = 0;
    for (uint16_t m = 0; m < car->getNMember(); ++m) {
        for (const tField& f : fields) {
            if (std::strcmp(car->getMemberName(m), f.name) != 0) continue;
            EXPECT_EQ(car->getMemberOffset(m), f.offset) << f.name;
            EXPECT_EQ(car->getMemberSize(m), f.size) << f.name;
            ++found;
        }
    }
    EXPECT_EQ(found, 6u);
    uint16_t last = uint16_t(car->getNMember() - 1);
    // The last member ends exactly where the record ends, whether it is label or tail padding.
    EXPECT_EQ(car->getMemberOffset(last) + car->getMemberSize(last), sizeof(tCarData));

    // The environment lays the record out exactly so.
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cCarNativeStruct");
    // The record's own name gives its start, and each member's name gives an address inside it, so
    // the difference is the member's offset.
    auto* base = static_cast<uint8_t*>(env.getParameter("cCarNativeStruct"));
    for (const tField& f : fields)
        EXPECT_EQ(static_cast<uint8_t*>(env.getParameter(f.name)) - base, ptrdiff_t(f.offset)) << f.name;
    EXPECT_EQ(env.getParameterType("trail"), SCRIPT_PARAMETER_ARRAY);
    EXPECT_EQ(env.getParameterType("label"), SCRIPT_PARAMETER_UNTYPED);

    // A pointer-sized member takes a pointer by name (a level hands itself to
    // its scripts' "level" so); a member of another size refuses it.
    char text[] = "car";
    // The pointer is written into the record itself, as the read through tCarData shows.
    EXPECT_TRUE(env.setPointer("label", text));
    EXPECT_EQ(static_cast<tCarData*>(env.getParameter("cCarNativeStruct"))->label, text);
    // flags is three bytes long and cannot hold a pointer; storing one would run into the members
    // after it.
    EXPECT_FALSE(env.setPointer("flags", text));
    EXPECT_FALSE(env.setPointer("missing", text));
    EXPECT_TRUE(log->contains("<flags> is not a pointer parameter")) << log->all();
}

TEST(ScriptArray, InitAndFree)
{
    // The braces zero the array, and init() needs this: it refuses an array whose data pointer is
    // not null.
    IScript::tArray array{};
    IScript::tArray::init(&array, 4);
    ASSERT_NE(array.data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data) % 16, 0u);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.capacity, 4u);
    EXPECT_EQ(array.elementSize, 16u);
    EXPECT_EQ(array.aligned, 1);
    uint8_t zero[64] = {};
    // Four elements of 16 bytes make 64 bytes, which must all start as zero although count is
    // still 0.
    EXPECT_EQ(std::memcmp(array.data, zero, 64), 0);

    // A second init would lose the elements: refused.
    LogScope log;
    void* before = array.data;
    IScript::tArray::init(&array, 8);
    EXPECT_TRUE(log->contains("ptr == NULL"));
    EXPECT_EQ(array.data, before);
    // The refused call leaves the capacity at 4 as well, so it still matches the memory that is
    // held.
    EXPECT_EQ(array.capacity, 4u);

    IScript::tArray::freeArray(&array);
    // Freeing resets pointer and capacity together, so the array does not claim room it no longer
    // has.
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.capacity, 0u);
}
