#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"

namespace {

// The offset a description gives its member, or -1.
int64_t offsetOf(INativeStruct& description, const char* name)
{
    for (uint16_t i = 0; i < description.getNMember(); ++i)
        if (std::strcmp(description.getMemberName(i), name) == 0) return description.getMemberOffset(i);
    return -1;
}

} // namespace

TEST(BrevoldTrackCarControlScriptData, CarRecordKeepsTheFileLayoutUpToItsFirstPointer)
{
    cBrevoldTrackCarControlScriptNativeStruct description;
    using tStruct = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    // Everything before the first pointer lies where the record's table puts it.
    const struct {
        const char* name;
        size_t offset;
    } anchors[] = {{"keyAccelerate", 0},         {"keySpeedMatch", 52},          {"steerSense", 288},
                   {"velocity", 300},            {"nGears", 348},                {"gear6", 376},
                   {"wheelHaveContactFrontLeft", 544}, {"distanceFromPlayerCar", 560},
                   {"wheelSlipMultiplierRear", 600}};
    for (const auto& a : anchors) EXPECT_EQ(offsetOf(description, a.name), int64_t(a.offset)) << a.name;
    // The first pointer follows on its own alignment, as this build lays pointers out.
    EXPECT_EQ(offsetof(tStruct, currentMapPoint), (604u + alignof(void*) - 1) / alignof(void*) * alignof(void*));
    // The members cover the record, and the names are those the other scripts look up.
    EXPECT_EQ(description.getStructSize(), sizeof(tStruct));
    uint64_t covered = 0;
    for (uint16_t i = 0; i < description.getNMember(); ++i) covered += description.getMemberSize(i);
    EXPECT_EQ(covered, sizeof(tStruct));
    for (const char* name : {"keyBreak", "longitudalStiffnessFront", "nContactObjets", "drafingLines",
                             "additionalForceAddToChasis", "maxAdditionalDistance", "buldozerCars"})
        EXPECT_GE(offsetOf(description, name), 0) << name;
    EXPECT_EQ(offsetOf(description, "buldozer") + 1, offsetOf(description, "leech"));
}

TEST(BrevoldTrackCarControlScriptData, AiRecordKeepsTheFileLayoutUpToItsFirstPointer)
{
    cBrevoldTrackAiControlScriptNativeStruct description;
    const struct {
        const char* name;
        size_t offset;
    } anchors[] = {{"aiGasPedal", 0}, {"carReset", 52}, {"carRotation", 56}, {"carPosition", 92},
                   {"score", 124},    {"playerCarData", 128}};
    for (const auto& a : anchors) EXPECT_EQ(offsetOf(description, a.name), int64_t(a.offset)) << a.name;
    EXPECT_EQ(description.getStructSize(), sizeof(cBrevoldTrackAiControlScriptNativeStruct::tStruct));
    EXPECT_GE(offsetOf(description, "isFlyingStartActive"), 0);
}
