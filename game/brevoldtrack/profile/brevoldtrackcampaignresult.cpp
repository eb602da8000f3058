/*
 * Turns the end of a campaign race into changes of the active profile, made through its setters,
 * which each save. Position and time are judged apart, so a slower race can still improve the
 * position and the reverse. Trophy, completion and the extra paint need a first place.
 */
#include "game/brevoldtrack/profile/brevoldtrackcampaignresult.h"

#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/log.h"

namespace {

float seconds(int32_t minutes, int32_t secs, int32_t hundredths)
{
    return float(minutes) * 60.0f + float(secs) + float(hundredths) * 0.01f;
}

} // namespace

bool applyBrevoldTrackCampaignResult(cBrevoldTrackProfile* profile, int32_t raceId,
                                     const tBrevoldTrackRaceResults& results, float playerRaceTime,
                                     const tBrevoldTrackTrophyTimes& trophies, float* playerTimeOut)
{
    static const char* method = "applyBrevoldTrackCampaignResult";
    if (!profile) return false;
    if (raceId < 0 || raceId >= int32_t(NUM_CAMPAIGN_RACES)) {
        KLOG_ERR(MODULE_GAME, method, "Campaign race %d does not exist; its result is not kept", int(raceId));
        return false;
    }
    const uint8_t race = uint8_t(raceId);
    uint8_t position = 0;
    float time = 0.0f;
    // The time the summary shows for the player; the largest float when there is no row.
    float rowTime = cBrevoldTrackLoopScriptLapMode::NOT_FINISHED_TIME;
    // For ids 0 to 2 the result rows are not read at all.
    if (raceId <= 2) {
        position = 1;
        time = playerRaceTime;
        rowTime = playerRaceTime;
    } else {
        for (uint8_t i = 0; i < results.nPlayerEntry; ++i) {
            if (results.playerIDs[i] != 0) continue;
            // The row order is the finishing order: a player found at index 2 came third.
            position = uint8_t(i + 1);
            time = results.times[i];
            rowTime = results.times[i];
            break;
        }
        if (position == 0) KLOG_ERR(MODULE_GAME, method, "ASSERT playerPos != 0");
    }
    if (time == 0.0f) KLOG_ERR(MODULE_GAME, method, "ASSERT playerTime != 0.0f");
    if (playerTimeOut) *playerTimeOut = time;
    if (position == 0) return true;

    const uint8_t best = profile->getCampaignRaceBestPosition(race);
    // 0 means no position is stored yet; otherwise a smaller number is better, so 2 replaces 3 but
    // 4 does not.
    if (best == 0 || best > position) profile->setCampaignRaceBestPosition(race, position);

    const float gold = seconds(trophies.goldMin, trophies.goldSec, trophies.goldHundredths);
    const float silver = seconds(trophies.silverMin, trophies.silverSec, trophies.silverHundredths);
    const float bronze = seconds(trophies.bronzeMin, trophies.bronzeSec, trophies.bronzeHundredths);
    const float bestTime = profile->getCampaignRaceBestTime(race);
    // A stored time of 0 means that no time has been set.
    if (bestTime == 0.0f || time < bestTime) {
        if (rowTime != cBrevoldTrackLoopScriptLapMode::NOT_FINISHED_TIME)
            profile->setCampaignRaceBestTime(race, time, bronze);
        if (position != 1) return true;
        // The limits are strict. With gold at 60 s and silver at 70 s, 65 s gives 2, and exactly
        // 60 s also gives 2.
        const uint8_t trophy = gold > time ? 3 : silver > time ? 2 : bronze > time ? 1 : 0;
        // A win without a trophy time leaves an earlier trophy in place.
        if (trophy) profile->setCampaignRaceTrophy(race, trophy);
    } else if (position != 1) {
        return true;
    }
    // A first place gets here even without a better time, so repeated wins go on opening paints of
    // the selected car until it has five.
    profile->setCampaignRaceCompleted(race);
    const uint8_t car = profile->getSelectedCar();
    const uint8_t paints = profile->getCarNumUnlockedPaint(car);
    if (paints < 5) profile->setCarNumUnlockedPaint(car, uint8_t(paints + 1));
    return true;
}
