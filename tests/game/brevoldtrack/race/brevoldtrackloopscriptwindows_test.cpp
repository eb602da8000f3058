/*
 * Checks how the race script works with two records outside its own state: the labels in the HUD
 * record and the summary screen record it reaches through a pointer. The fixture creates a HUD and
 * a race environment on a bare kernel context and links them by storing the HUD environment in the
 * race state. The tests then fill the records by hand, call the script directly and look at the
 * fields and the log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

// The using declarations make these inherited methods public here, so the tests can call them
// without running a race.
class cOpenLoopScript : public cBrevoldTrackLoopScript {
public:
    using cBrevoldTrackLoopScript::getFinalTimeState;
    using cBrevoldTrackLoopScript::initStatusLabels;
    using cBrevoldTrackLoopScript::isSummaryScreenVisible;
};

class BrevoldTrackLoopScreens : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        registerBrevoldTrackScriptData();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        loopEnvironment = loopScript.createEnvironment();
        race = cBrevoldTrackLoopScript::getRaceState(loopEnvironment);
        race->hudEnvironment = hudEnvironment;
    }
    void TearDown() override
    {
        // Both environments go while the script data and the struct container are still
        // registered. The container leaves the kernel before it is deleted, so the service never
        // points at freed memory.
        loopScript.destroyEnvironment(loopEnvironment);
        hudScript.destroyEnvironment(hudEnvironment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    cBrevoldTrackHudScript hudScript;
    cOpenLoopScript loopScript;
    IScriptEnvironment* hudEnvironment = nullptr;
    IScriptEnvironment* loopEnvironment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
};

TEST_F(BrevoldTrackLoopScreens, StatusLinesTakeTheirLabelsHiddenAndReportTheMissingOnes)
{
    // The race state keeps addresses of these elements, so the vector must not grow once the HUD
    // record points at it.
    std::vector<cBrevoldTrackHudLoader::tLabel> labels(4);
    const char* names[] = {"ai_name_num.001", "ai_name.001", "ai_score.001", "ai2_name_num.001"};
    for (int j = 0; j < 4; ++j) labels[j].name = names[j];
    hud->labels = labels.data();
    hud->nLabel = 4;
    loopScript.initStatusLabels(loopEnvironment);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(race->statusLabels[0][j], &labels[j]);
        EXPECT_EQ(labels[j].visible, 0);
    }
    EXPECT_EQ(race->statusLabels[1][0], nullptr);
    // Four labels fill row 0. With 16 reports for the empty slots that makes 20 slots, five rows
    // of four.
    EXPECT_EQ(log->count("stmp->statusLabels[i][j] != NULL"), 16u) << log->all();
}

TEST_F(BrevoldTrackLoopScreens, TheRaceReadsTheSummaryThroughItsRecord)
{
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    EXPECT_FALSE(loopScript.isSummaryScreenVisible(race)); // no summary in this race
    race->summaryScreenData = &summary;
    summary.visible = 1;
    summary.calculateFinalTimeState = 2;
    EXPECT_TRUE(loopScript.isSummaryScreenVisible(race));
    EXPECT_EQ(loopScript.getFinalTimeState(race), 2);
    onReturnToSummary(loopEnvironment);
    // Cleared first, so the 1 read back below can come from the setter alone.
    summary.visible = 0;
    cBrevoldTrackLoopScript::setSummaryScreenVisible(race, 1);
    EXPECT_EQ(summary.visible, 1);
}

} // namespace
