#pragma once
#include <cstdint>

class cBrevoldTrackProfile;
struct tBrevoldTrackRaceResults;

// The trophy times of one campaign race, in minutes, seconds and hundredths.
struct tBrevoldTrackTrophyTimes {
    int32_t goldMin, goldSec, goldHundredths;
    int32_t silverMin, silverSec, silverHundredths;
    int32_t bronzeMin, bronzeSec, bronzeHundredths;
};

// What a finished campaign race leaves in the player's profile: the best
// position, the best time with its trophy, the completed flag and one more
// paint of the current car. The first three races count the player first
// with the race time; later ones take the player's summary row (id 0).
// Returns false, and changes nothing, for a race id outside the campaign; a
// player without a row keeps position 0 and no time is stored.
bool applyBrevoldTrackCampaignResult(cBrevoldTrackProfile* profile, int32_t raceId,
                                     const tBrevoldTrackRaceResults& results, float playerRaceTime,
                                     const tBrevoldTrackTrophyTimes& trophies, float* playerTimeOut);
