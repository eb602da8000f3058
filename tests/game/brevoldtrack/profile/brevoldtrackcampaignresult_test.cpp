/*
 * Checks what a finished campaign race writes into the profile: position, time, trophy, completion
 * and paint. Each test builds a result table, hands it to applyBrevoldTrackCampaignResult with the
 * same trophy times, and reads the profile back through its getters. The fixture needs the kernel
 * running before the profile loads.
 */
#include <gtest/gtest.h>

#include "game/brevoldtrack/profile/brevoldtrackcampaignresult.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Gold under 1:00.00, silver under 1:10.00, bronze under 1:20.00.
const tBrevoldTrackTrophyTimes TROPHIES = {1, 0, 0, 1, 10, 0, 1, 20, 0};

class BrevoldTrackCampaignResult : public testing::Test {
protected:
    // The members already exist when this body runs, so the temporary documents folder is in place
    // before load touches a file.
    BrevoldTrackCampaignResult()
    {
        initKernel();
        profile.load();
    }
    ~BrevoldTrackCampaignResult() override { shutdownKernel(); }

    cTempDocumentsFolder documents;
    LogScope log;
    cBrevoldTrackProfile profile;
};

} // namespace

TEST_F(BrevoldTrackCampaignResult, AWinBelowTheGoldTimeStoresEverything)
{
    tBrevoldTrackRaceResults results;
    // Read before the result is applied, since the win adds one paint, up to the limit of 5.
    const uint8_t paints = profile.getCarNumUnlockedPaint(profile.getSelectedCar());
    float playerTime = 0.0f;
    // Race 1 takes its time from the argument and counts as won although the table is empty. 55.5
    // s is under the gold time of 60 s, so the trophy is 3.
    ASSERT_TRUE(applyBrevoldTrackCampaignResult(&profile, 1, results, 55.5f, TROPHIES, &playerTime));
    EXPECT_FLOAT_EQ(playerTime, 55.5f);
    EXPECT_EQ(profile.getCampaignRaceBestPosition(1), 1);
    EXPECT_FLOAT_EQ(profile.getCampaignRaceBestTime(1), 55.5f);
    EXPECT_EQ(profile.getCampaignRaceTrophy(1), 3);
    EXPECT_TRUE(profile.getCampaignRaceCompleted(1));
    EXPECT_EQ(profile.getCarNumUnlockedPaint(profile.getSelectedCar()), std::min(paints + 1, 5));
}

TEST_F(BrevoldTrackCampaignResult, LaterRacesTakeThePlayersRow)
{
    tBrevoldTrackRaceResults results;
    results.append(0.0f, 50.0f, "Rudi", 1, nullptr);
    results.append(0.0f, 65.0f, "PLAYER", 0, nullptr);
    // The time argument of 0 is not used here; the row gives 65 s. That would be inside the silver
    // time of 70 s, but second place earns no trophy. The output pointer may be null.
    ASSERT_TRUE(applyBrevoldTrackCampaignResult(&profile, 7, results, 0.0f, TROPHIES, nullptr));
    // Second: the position and the time, but no trophy and not completed.
    EXPECT_EQ(profile.getCampaignRaceBestPosition(7), 2);
    EXPECT_FLOAT_EQ(profile.getCampaignRaceBestTime(7), 65.0f);
    EXPECT_EQ(profile.getCampaignRaceTrophy(7), 0);
    EXPECT_FALSE(profile.getCampaignRaceCompleted(7));
}

TEST_F(BrevoldTrackCampaignResult, NoRowAndUnknownRacesChangeNothing)
{
    tBrevoldTrackRaceResults results;
    results.append(0.0f, 50.0f, "Rudi", 1, nullptr);
    // The player has no row: position 0, nothing stored, nothing read before the table.
    ASSERT_TRUE(applyBrevoldTrackCampaignResult(&profile, 5, results, 0.0f, TROPHIES, nullptr));
    EXPECT_TRUE(log->contains("playerPos != 0"));
    EXPECT_EQ(profile.getCampaignRaceBestPosition(5), 0);
    EXPECT_FLOAT_EQ(profile.getCampaignRaceBestTime(5), 0.0f);
    // Race ids outside the campaign's tables are refused.
    for (int32_t id : {-1, int32_t(NUM_CAMPAIGN_RACES), 1000}) {
        EXPECT_FALSE(applyBrevoldTrackCampaignResult(&profile, id, results, 50.0f, TROPHIES, nullptr)) << id;
    }
    EXPECT_TRUE(log->contains("does not exist"));
}
