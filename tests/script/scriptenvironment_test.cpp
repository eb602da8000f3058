#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "script/scriptenvironment.h"
#include "scriptfixture.h"
#include "support/logcapture.h"

namespace {

struct tLapRecord {
    int32_t a;
    int32_t pad;
    float v;
};

// a, a padding text and v: the padding member is an untyped block.
class cLapNativeStruct : public INativeStruct {
public:
    cLapNativeStruct()
    {
        addMember("a", "int32", 4);
        addMember("pad", "char[4]", 4);
        addMember("v", "float", 4);
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tLapRecord); }
};

using ScriptEnvironment = ScriptFixture;

} // namespace

TEST_F(ScriptEnvironment, EveryParameterType)
{
    struct tRow {
        int32_t type;
        uint32_t size;
        const char* what;
    };
    const tRow rows[] = {
        {0, 36, "owner rotation"},
        {1, 12, "owner position"},
        {2, sizeof(void*), "pointer"},
        {3, sizeof(void*), "pointer"},
        {4, sizeof(void*), "pointer"},
        {5, sizeof(void*), "pointer"},
        {6, 4, "int32"},
        {7, 4, "float"},
        {8, sizeof(void*), "pointer"},
        {9, 12, "vector3"},
        {10, 36, "matrix"},
        {11, sizeof(void*), "pointer"},
        {12, 128, "text"},
        {14, sizeof(IScript::tArray), "array"},
        {15, 0, "untyped given directly: no storage"},
        {40, 0, "beyond the known types: no storage"},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " type " + std::to_string(row.type));
        cScriptEnvironment env;
        // A leading int32 puts every parameter at an offset of 4, unaligned for pointers.
        env.addParameter(SCRIPT_PARAMETER_INT32, "first");
        env.addParameter(row.type, "p");
        EXPECT_EQ(env.getParameterType("p"), row.type);
        EXPECT_EQ(env.getParameterSize("p"), row.size);
        EXPECT_EQ(env.getParameterOffsetByIndex(1), 4u);
        EXPECT_EQ(env.getTotalSize(), 4 + row.size);

        std::vector<uint8_t> zero(row.size, 0);
        if (row.size) {
            EXPECT_EQ(std::memcmp(env.getParameter("p"), zero.data(), row.size), 0) << "starts zeroed / null";
        }
        env.commitChanges();
        EXPECT_EQ(env.isChanged("p"), 0);
        if (!row.size) continue;

        std::vector<uint8_t> value(row.size);
        for (uint32_t i = 0; i < row.size; ++i) value[i] = uint8_t(i + 1);
        {
            LogScope log;
            EXPECT_FALSE(env.setValue("p", row.type, value.data(), row.size - 1)) << "wrong size";
            EXPECT_FALSE(env.setValue("p", row.type == 6 ? 7 : 6, value.data(), row.size)) << "wrong type";
            EXPECT_EQ(log->count("is of type"), 2u);
        }
        EXPECT_EQ(env.isChanged("p"), 0) << "a refused value changes nothing";
        EXPECT_TRUE(env.setValue("p", row.type, value.data(), row.size));
        EXPECT_NE(env.isChanged("p"), 0);
        EXPECT_EQ(env.isChanged("first"), 0);
        std::vector<uint8_t> back(row.size);
        EXPECT_TRUE(env.getValue("p", row.type, back.data(), row.size));
        EXPECT_EQ(back, value);
        env.commitChanges();
        EXPECT_EQ(env.isChanged(1u), 0);
    }
}

TEST_F(ScriptEnvironment, PacksBySize)
{
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_FLOAT, "speed");
    env.addParameter(SCRIPT_PARAMETER_INT32, "laps");
    EXPECT_EQ(env.getParameterOffsetByIndex(0), 0u);
    EXPECT_EQ(env.getParameterOffsetByIndex(1), 4u);
    EXPECT_EQ(env.getTotalSize(), 8u);
    EXPECT_EQ(static_cast<uint8_t*>(env.getParameter("laps")) - static_cast<uint8_t*>(env.getParameter("speed")), 4);
}

TEST_F(ScriptEnvironment, MissingNamesAndIndices)
{
    LogScope log;
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_INT32, "laps");
    EXPECT_EQ(env.getParameterType("Laps"), SCRIPT_PARAMETER_UNTYPED) << "lookups are case-sensitive";
    EXPECT_EQ(env.getParameterSize("missing"), 0u);
    EXPECT_EQ(env.getParameter("missing"), nullptr);
    EXPECT_FALSE(env.hasParameter("missing"));
    EXPECT_EQ(env.isChanged("missing"), 0);
    EXPECT_FALSE(log->contains("ASSERT"));

    EXPECT_EQ(env.getParameterNameByIndex(1), nullptr);
    EXPECT_EQ(env.getParameterPointerByIndex(1), nullptr);
    EXPECT_EQ(env.getParameterTypeByIndex(1), SCRIPT_PARAMETER_UNTYPED);
    EXPECT_EQ(env.isChanged(1u), 0);
    EXPECT_EQ(log->count("index < nParameter"), 4u);

    EXPECT_FALSE(env.setInt32("missing", 3));
    EXPECT_TRUE(log->contains("no parameter <missing>"));
}

TEST_F(ScriptEnvironment, DuplicateNameIsAssertedAndFirstWins)
{
    LogScope log;
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_INT32, "x");
    env.addParameter(SCRIPT_PARAMETER_FLOAT, "x");
    EXPECT_TRUE(log->contains("ASSERT strcmp("));
    EXPECT_EQ(env.getNParameter(), 2u);
    EXPECT_EQ(env.getParameterType("x"), SCRIPT_PARAMETER_INT32);
}

TEST_F(ScriptEnvironment, TextNeverOverflows)
{
    LogScope log;
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_TEXT, "name");
    env.addParameter(SCRIPT_PARAMETER_INT32, "after");
    ASSERT_TRUE(env.setInt32("after", 77));
    EXPECT_TRUE(env.setText("name", "Vyrant"));
    EXPECT_STREQ(static_cast<char*>(env.getParameter("name")), "Vyrant");

    std::string longText(300, 'k');
    EXPECT_TRUE(env.setText("name", longText.c_str()));
    EXPECT_TRUE(log->contains("cut to 127 characters"));
    EXPECT_EQ(std::strlen(static_cast<char*>(env.getParameter("name"))), 127u);
    int32_t after = 0;
    ASSERT_TRUE(env.getValue("after", SCRIPT_PARAMETER_INT32, &after, 4));
    EXPECT_EQ(after, 77) << "the neighbour is untouched";
    EXPECT_FALSE(env.setText("after", "x")) << "not a text parameter";
}

TEST_F(ScriptEnvironment, UnalignedPointerParameter)
{
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_FLOAT, "f");
    env.addParameter(SCRIPT_PARAMETER_POINTER_2, "object");
    ASSERT_EQ(reinterpret_cast<uintptr_t>(env.getParameter("object")) % alignof(void*), 4u % alignof(void*));
    EXPECT_EQ(env.getPointer("object"), nullptr);
    int target = 0;
    EXPECT_TRUE(env.setPointer("object", &target));
    EXPECT_EQ(env.getPointer("object"), &target);
    LogScope log;
    EXPECT_FALSE(env.setPointer("f", &target));
    EXPECT_TRUE(log->contains("not a pointer parameter"));
}

TEST_F(ScriptEnvironment, NativeStructExpandsInPlace)
{
    structs()->registerStruct(new cLapNativeStruct(), "cLapNativeStruct");
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cLapNativeStruct");
    ASSERT_EQ(env.getNParameter(), 4u);
    struct tExpect {
        const char* name;
        int32_t type;
        uint32_t offset;
        uint32_t size;
    };
    const tExpect expected[] = {
        {"cLapNativeStruct", SCRIPT_PARAMETER_NATIVE_STRUCT, 0, 0},
        {"a", SCRIPT_PARAMETER_INT32, 0, 4},
        {"pad", SCRIPT_PARAMETER_UNTYPED, 4, 4},
        {"v", SCRIPT_PARAMETER_FLOAT, 8, 4},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(env.getParameterNameByIndex(i), expected[i].name);
        EXPECT_EQ(env.getParameterTypeByIndex(i), expected[i].type) << i;
        EXPECT_EQ(env.getParameterOffsetByIndex(i), expected[i].offset) << i;
        EXPECT_EQ(env.getParameterSizeByIndex(i), expected[i].size) << i;
    }
    EXPECT_EQ(env.getTotalSize(), 12u);

    // The record is usable in place: what the script writes is what a field lookup reads.
    tLapRecord record{5, 0, 2.5f};
    std::memcpy(env.getParameter("cLapNativeStruct"), &record, sizeof(record));
    float v = 0;
    ASSERT_TRUE(env.getValue("v", SCRIPT_PARAMETER_FLOAT, &v, 4));
    EXPECT_FLOAT_EQ(v, 2.5f);
}

TEST_F(ScriptEnvironment, UnregisteredNativeStruct)
{
    LogScope log;
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cMissingNativeStruct");
    EXPECT_TRUE(log->contains("stmp != NULL"));
    EXPECT_EQ(env.getNParameter(), 1u);
    EXPECT_EQ(env.getTotalSize(), 0u);
}

TEST_F(ScriptEnvironment, ReplayCommitPullsSources)
{
    cReplayScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_INT32, "gear");
    env.addParameter(SCRIPT_PARAMETER_ARRAY, "trail");
    IScript::tArray array{};
    IScript::tArray::init(&array, 2);
    ASSERT_TRUE(env.setValue("trail", SCRIPT_PARAMETER_ARRAY, &array, sizeof(array)));

    int32_t gear = 4;
    float trail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t trailCount = 2;
    ASSERT_TRUE(env.addValueReplay(0, &gear));
    ASSERT_TRUE(env.addArrayReplay(1, trail, &trailCount));
    env.commitChanges();

    int32_t gearNow = 0;
    ASSERT_TRUE(env.getValue("gear", SCRIPT_PARAMETER_INT32, &gearNow, 4));
    EXPECT_EQ(gearNow, 4);
    EXPECT_EQ(env.isChanged("gear"), 0) << "the commit happens after the pull";
    IScript::tArray now{};
    ASSERT_TRUE(env.getValue("trail", SCRIPT_PARAMETER_ARRAY, &now, sizeof(now)));
    EXPECT_EQ(now.count, 2u);
    EXPECT_FLOAT_EQ(static_cast<float*>(now.data)[7], 8.0f);

    // A recorded count above the capacity is clamped, not trusted.
    trailCount = 9;
    {
        LogScope log;
        env.commitChanges();
        EXPECT_TRUE(log->contains("exceeds the capacity"));
    }
    ASSERT_TRUE(env.getValue("trail", SCRIPT_PARAMETER_ARRAY, &now, sizeof(now)));
    EXPECT_EQ(now.count, 2u);
    IScript::tArray::freeArray(&array);
}

// Each C++ type against every kind of field: the typed access takes a field
// only of a parameter type the C++ type may hold and of exactly its size, and
// a refused read or write logs once and changes nothing.
TEST_F(ScriptEnvironment, TypedFieldsCheckTypeAndSize)
{
    structs()->registerStruct(new cLapNativeStruct(), "cLapNativeStruct");
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_INT32, "i");
    env.addParameter(SCRIPT_PARAMETER_FLOAT, "f");
    env.addParameter(SCRIPT_PARAMETER_POINTER_3, "p");
    env.addParameter(SCRIPT_PARAMETER_VECTOR3, "vec");
    env.addParameter(SCRIPT_PARAMETER_OWNER_ROTATION, "rot");
    env.addParameter(SCRIPT_PARAMETER_TEXT, "t");
    env.addParameter(SCRIPT_PARAMETER_ARRAY, "arr");
    env.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cLapNativeStruct"); // a (int32), pad (4 untyped bytes), v (float)
    env.commitChanges();

    auto readInt = [&](const char* n) {
        int32_t x;
        return env.readField(n, &x);
    };
    auto readFloat = [&](const char* n) {
        float x;
        return env.readField(n, &x);
    };
    auto readPointer = [&](const char* n) {
        void* x;
        return env.readField(n, &x);
    };
    auto readVector = [&](const char* n) {
        float x[3];
        return env.readField(n, &x);
    };
    auto readMatrix = [&](const char* n) {
        float x[9];
        return env.readField(n, &x);
    };
    auto readText = [&](const char* n) {
        char x[SCRIPT_TEXT_LENGTH];
        return env.readField(n, &x);
    };
    auto readArray = [&](const char* n) { return env.fieldAddress<IScript::tArray>(n) != nullptr; };
    auto readRecord = [&](const char* n) {
        tLapRecord x;
        return env.readField(n, &x);
    };
    auto readFourBytes = [&](const char* n) {
        char x[4];
        return env.readField(n, &x);
    };
    struct tRow {
        const char* what;
        std::function<bool(const char*)> read;
        std::vector<const char*> takes;
    };
    const tRow rows[] = {
        {"int32", readInt, {"i", "a", "pad"}}, // an untyped member of its size too
        {"float", readFloat, {"f", "v", "pad"}},
        {"pointer", readPointer, {"p"}},
        {"vector", readVector, {"vec"}},
        {"matrix", readMatrix, {"rot"}},
        {"text", readText, {"t"}},
        {"array", readArray, {"arr"}},
        {"record", readRecord, {"cLapNativeStruct"}},
        {"4-byte record", readFourBytes, {"pad"}}, // not the int32 or float members
    };
    const char* const all[] = {"i", "f", "p", "vec", "rot", "t", "arr", "cLapNativeStruct", "a", "pad", "v", "none"};
    for (const tRow& row : rows) {
        for (const char* name : all) {
            const bool takes = std::find_if(row.takes.begin(), row.takes.end(), [&](const char* t) {
                                   return std::strcmp(t, name) == 0;
                               }) != row.takes.end();
            LogScope log;
            EXPECT_EQ(row.read(name), takes) << row.what << " from " << name;
            EXPECT_EQ(log->count("<" + std::string(name) + ">"), takes ? 0u : 1u) << row.what << " from " << name;
        }
    }
    for (uint32_t i = 0; i < env.getNParameter(); ++i) EXPECT_EQ(env.isChanged(i), 0) << "reads change nothing";

    // Writes go through the same check.
    LogScope log;
    EXPECT_TRUE(env.writeField("v", 4.5f));
    EXPECT_FALSE(env.writeField("i", 4.5f));
    EXPECT_FALSE(env.writeField("f", int64_t(1)));
    EXPECT_EQ(env.isChanged("i"), 0);
    EXPECT_EQ(env.isChanged("f"), 0);
    EXPECT_EQ(env.fieldOr("v", 0.0f), 4.5f);
    EXPECT_EQ(env.fieldOr("missing", -1.0f), -1.0f);
    EXPECT_TRUE(log->contains("no parameter <missing>"));
    const tLapRecord lap{3, 0, 1.25f};
    EXPECT_TRUE(env.writeField("cLapNativeStruct", lap));
    EXPECT_EQ(env.fieldOr("a", 0), 3);
}

// A record type larger or smaller than the record the script declares is
// refused instead of reading past the record.
TEST_F(ScriptEnvironment, RecordOfAnotherSizeIsRefused)
{
    structs()->registerStruct(new cLapNativeStruct(), "cLapNativeStruct");
    cScriptEnvironment env;
    env.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cLapNativeStruct");
    struct tBigger {
        tLapRecord lap;
        int32_t more;
    };
    struct tSmaller {
        int32_t a;
        int32_t pad;
    };
    LogScope log;
    tBigger bigger{};
    tSmaller smaller{};
    EXPECT_FALSE(env.readField("cLapNativeStruct", &bigger));
    EXPECT_FALSE(env.readField("cLapNativeStruct", &smaller));
    EXPECT_EQ(log->count("is of type 13"), 2u);
    env.addParameter(SCRIPT_PARAMETER_INT32, "after");
    EXPECT_FALSE(env.readField("cLapNativeStruct", &bigger)) << "a parameter after the record is not part of it";
}
