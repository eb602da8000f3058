#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "game/brevoldtrack/records/brevoldtrackhelpscreendata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

class BrevoldTrackScriptData : public testing::Test {
protected:
    BrevoldTrackScriptData()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
    }
    ~BrevoldTrackScriptData() override
    {
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }

    // The members a description names, without the padding the layout adds.
    static std::vector<std::string> namedMembers(INativeStruct* record)
    {
        std::vector<std::string> names;
        for (uint32_t m = 0; m < record->getNMember(); ++m)
            if (std::strncmp(record->getMemberName(m), "padding@", 8) != 0) names.push_back(record->getMemberName(m));
        return names;
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
};

} // namespace

TEST_F(BrevoldTrackScriptData, RegistersTheBuiltDescriptionsInTableOrderOnce)
{
    const tBrevoldTrackScriptDataRow* rows = getBrevoldTrackScriptDataRows();
    EXPECT_STREQ(rows[0].structName, "cBrevoldTrackLoopScriptStruct");
    EXPECT_STREQ(rows[11].structName, "cBrevoldTrackMenuScriptNativeStruct");
    EXPECT_STREQ(rows[31].structName, "cBrevoldTrackFollowCameraNativeStruct");
    EXPECT_STREQ(rows[NUM_BREVOLDTRACK_SCRIPT_DATA - 1].structName, "cBrevoldTrackNameEnterScriptNativeStruct");

    registerBrevoldTrackScriptData();
    registerBrevoldTrackScriptData(); // a second run keeps what is there
    for (uint32_t row = 0; row < NUM_BREVOLDTRACK_SCRIPT_DATA; ++row) EXPECT_NE(rows[row].make, nullptr) << row;
    ASSERT_EQ(container->getCount(), NUM_BREVOLDTRACK_SCRIPT_DATA);
    INativeStruct* loop = container->getStruct("cBrevoldTrackLoopScriptStruct");
    INativeStruct* camera = container->getStruct("cBrevoldTrackFollowCameraNativeStruct");
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(log->contains("ASSERT"));
    EXPECT_FALSE(log->contains("A different NativeStruct"));
    EXPECT_FALSE(log->contains("not built yet"));

    unregisterBrevoldTrackScriptData();
    EXPECT_EQ(container->getCount(), 0);
}

// The names come from the descriptions' types; the scripts and the race
// data find the records by these texts, so each must stay as it is.
TEST_F(BrevoldTrackScriptData, EveryRowIsNamedAsTheScriptsFindIt)
{
    const char* const names[NUM_BREVOLDTRACK_SCRIPT_DATA] = {
        "cBrevoldTrackLoopScriptStruct",
        "cBrevoldTrackLoopScriptTimeTrialNativeStruct",
        "cBrevoldTrackLoopScriptMarathonNativeStruct",
        "cBrevoldTrackLoopScriptTimeWindowNativeStruct",
        "cBrevoldTrackLoopScriptDeliveryNativeStruct",
        "cBrevoldTrackLoopScriptNeverGiveUpNativeStruct",
        "cBrevoldTrackLoopScriptHitThePolesNativeStruct",
        "cBrevoldTrackLoopScriptSuddenDeathNativeStruct",
        "cBrevoldTrackLoopScriptRaceNativeStruct",
        "cBrevoldTrackLoopScriptRunOutNativeStruct",
        "cBrevoldTrackLoopScriptKnockoutNativeStruct",
        "cBrevoldTrackMenuScriptNativeStruct",
        "cBrevoldTrackMenuUpdaterScriptNativeStruct",
        "cBrevoldTrackAiControlScriptNativeStruct",
        "cBrevoldTrackCarControlScriptNativeStruct",
        "cBrevoldTrackCarEffectControlScriptNativeStruct",
        "cBrevoldTrackSparkEmitterScriptNativeStruct",
        "cBrevoldTrackHudScriptNativeStruct",
        "cBrevoldTrackSmokeParticleScriptNativeStruct",
        "cBrevoldTrackPackageControlScriptNativeStruct",
        "cBrevoldTrackGameWindowScriptNativeStruct",
        "cBrevoldTrackScoringScriptNativeStruct",
        "cBrevoldTrackHelpScriptNativeStruct",
        "cBrevoldTrackCutSceneScriptNativeStruct",
        "cBrevoldTrackSummaryScreenScriptNativeStruct",
        "cBrevoldTrackSimblockLightScriptNativeStruct",
        "cBrevoldTrackFakePostEffectNativeStruct",
        "cBrevoldTrackLoopScriptTutorialNativeStruct",
        "cBrevoldTrackLanGameScriptNativeStruct",
        "cBrevoldTrackDynamicObjectControlScriptNativeStruct",
        "cBrevoldTrackAchievementScriptNativeStruct",
        "cBrevoldTrackFollowCameraNativeStruct",
        "cBrevoldTrackMessageBoxScriptNativeStruct",
        "cBrevoldTrackLeaderboardScriptNativeStruct",
        "cBrevoldTrackNameEnterScriptNativeStruct",
    };
    const tBrevoldTrackScriptDataRow* rows = getBrevoldTrackScriptDataRows();
    for (uint32_t row = 0; row < NUM_BREVOLDTRACK_SCRIPT_DATA; ++row) EXPECT_STREQ(rows[row].structName, names[row]);
}

TEST_F(BrevoldTrackScriptData, NoContainerNoRegistration)
{
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
    registerBrevoldTrackScriptData();
    unregisterBrevoldTrackScriptData();
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
    EXPECT_EQ(container->getCount(), 0);
}

TEST_F(BrevoldTrackScriptData, FollowCameraRecord)
{
    cBrevoldTrackFollowCameraNativeStructDescription record;
    EXPECT_EQ(record.getStructSize(), 12u);
    ASSERT_EQ(record.getNMember(), 3);
    const char* const names[] = {"fov", "motionBlurFactor", "deltaTime"};
    for (uint32_t m = 0; m < 3; ++m) {
        EXPECT_STREQ(record.getMemberName(m), names[m]);
        EXPECT_STREQ(record.getMemberType(m), "float");
        EXPECT_EQ(record.getMemberOffset(m), 4u * m); // pointer-free: the specified offsets
    }
}

TEST_F(BrevoldTrackScriptData, HelpScreenRecordIsDescribedAndFoundByName)
{
    cBrevoldTrackHelpScriptNativeStructDescription record;
    EXPECT_EQ(record.getStructSize(), sizeof(tBrevoldTrackHelpScreenRecord));
    std::vector<std::string> names = namedMembers(&record);
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], "labelInputDevice");
    EXPECT_EQ(names[8], "inputComponent");
    EXPECT_EQ(names[22], "level");
    for (uint32_t m = 0; m < record.getNMember(); ++m) {
        if (std::strcmp(record.getMemberName(m), "backButtonBorderNormals") == 0) {
            EXPECT_EQ(record.getMemberOffset(m), offsetof(tBrevoldTrackHelpScreenRecord, backButtonBorderNormals));
            EXPECT_EQ(record.getMemberSize(m), 48u);
        }
        if (std::strcmp(record.getMemberName(m), "labels") == 0) {
            EXPECT_EQ(record.getMemberSize(m), 10 * sizeof(void*));
        }
    }
    registerBrevoldTrackScriptData();
    EXPECT_NE(container->getStruct("cBrevoldTrackHelpScriptNativeStruct"), nullptr);
    unregisterBrevoldTrackScriptData();
}

TEST_F(BrevoldTrackScriptData, LoopRecordDescribesTheRaceStateInFieldOrder)
{
    cBrevoldTrackLoopScriptStructDescription record;
    EXPECT_EQ(record.getStructSize(), sizeof(cBrevoldTrackLoopScriptStruct));
    uint32_t total = 0;
    for (uint32_t m = 0; m < record.getNMember(); ++m) {
        EXPECT_EQ(record.getMemberOffset(m), total) << record.getMemberName(m);
        total += record.getMemberSize(m);
    }
    EXPECT_EQ(total, record.getStructSize());

    std::vector<std::string> names = namedMembers(&record);
    ASSERT_EQ(names.size(), 105u);
    EXPECT_EQ(names[0], "level");
    EXPECT_EQ(names[11], "activeCameraName");
    EXPECT_EQ(names[65], "currentAiDistanceDecreaseFactor");
    EXPECT_EQ(names[95], "multiPaused");
    EXPECT_EQ(names[99], "prevLap");
    EXPECT_EQ(names[104], "wrongWayReplaceTime");

    // Each named member sits where the record type puts it, with the record's type text.
    struct tRow {
        const char* name;
        size_t offset;
        size_t size;
        const char* type;
    };
    const tRow rows[] = {
        {"collidedObjectArray", offsetof(cBrevoldTrackLoopScriptStruct, collidedObjectArray), sizeof(IScript::tArray),
         "IScript::tArray"},
        {"statusLabels", offsetof(cBrevoldTrackLoopScriptStruct, statusLabels), 20 * sizeof(void*),
         "void *[5][NUM_STATUS_LABEL_PER_LINE]"},
        {"activeCameraName", offsetof(cBrevoldTrackLoopScriptStruct, activeCameraName), 128, "char[128]"},
        {"helpScreenData", offsetof(cBrevoldTrackLoopScriptStruct, helpScreenData), sizeof(void*),
         "cBrevoldTrackHelpScriptNativeStruct::tStruct *"},
        {"aiDistanceModifyStepSize3", offsetof(cBrevoldTrackLoopScriptStruct, aiDistanceModifyStepSize3), 4, "uint32"},
        {"profile", offsetof(cBrevoldTrackLoopScriptStruct, profile), sizeof(void*), "cBrevoldTrackProfile*"},
        {"wrongWayReplaceTime", offsetof(cBrevoldTrackLoopScriptStruct, wrongWayReplaceTime), 4, "float"},
    };
    for (const tRow& row : rows) {
        bool found = false;
        for (uint32_t m = 0; m < record.getNMember(); ++m) {
            if (std::strcmp(record.getMemberName(m), row.name) != 0) continue;
            found = true;
            EXPECT_EQ(record.getMemberOffset(m), row.offset) << row.name;
            EXPECT_EQ(record.getMemberSize(m), row.size) << row.name;
            EXPECT_STREQ(record.getMemberType(m), row.type) << row.name;
        }
        EXPECT_TRUE(found) << row.name;
    }
}

TEST_F(BrevoldTrackScriptData, LoopRecordInAnEnvironment)
{
    registerBrevoldTrackScriptData();
    {
        cScriptEnvironment environment;
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptStruct");
        auto* start = static_cast<char*>(environment.getParameter("cBrevoldTrackLoopScriptStruct"));
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(environment.getParameter("level"), start);
        EXPECT_EQ(environment.getParameter("wrongWayReplaceTime"),
                  start + offsetof(cBrevoldTrackLoopScriptStruct, wrongWayReplaceTime));
        EXPECT_EQ(environment.getParameter("multiPaused"), start + offsetof(cBrevoldTrackLoopScriptStruct, multiPaused));

        // Only "int32", "float" and "IScript::tArray" make typed parameters.
        EXPECT_EQ(environment.getParameterType("environmentLoaded"), SCRIPT_PARAMETER_INT32);
        EXPECT_EQ(environment.getParameterType("reverbMax"), SCRIPT_PARAMETER_FLOAT);
        EXPECT_EQ(environment.getParameterType("objectCollisionTimeArray"), SCRIPT_PARAMETER_ARRAY);
        EXPECT_EQ(environment.getParameterType("activeCameraName"), SCRIPT_PARAMETER_UNTYPED);
        EXPECT_EQ(environment.getParameterSize("activeCameraName"), 128u);
        EXPECT_EQ(environment.getParameterType("aiDistanceModifyStepSize"), SCRIPT_PARAMETER_UNTYPED);

        // The attached camera's record works only once the game registered it.
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackFollowCameraNativeStruct");
        EXPECT_EQ(environment.getParameterType("deltaTime"), SCRIPT_PARAMETER_FLOAT);
    }
    EXPECT_FALSE(log->contains("ASSERT"));
    unregisterBrevoldTrackScriptData();
}
