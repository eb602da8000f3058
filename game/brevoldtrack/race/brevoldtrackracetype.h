#pragma once
#include <cstdint>

// The race types: what a race ini's race-mode keyword, the free-play page
// and the lobby choose, and what the loop script makes its mode from
// (race/modes/brevoldtrackracemodes.h holds each one's keyword, maker and
// record). The loop state keeps it as `raceMode`.
enum tBrevoldTrackRaceType : int32_t {
    RACE_TYPE_RACE = 0,
    RACE_TYPE_KNOCKOUT = 1,
    RACE_TYPE_RUN_OUT = 2,
    // The loop script without a mode: a free drive with no rules.
    RACE_TYPE_FREE_DRIVE = 3,
    RACE_TYPE_TIME_TRIAL = 4,
    RACE_TYPE_NEVER_GIVE_UP = 5,
    RACE_TYPE_MARATHON = 6,
    RACE_TYPE_TIME_WINDOW = 7,
    RACE_TYPE_DELIVERY = 8,
    RACE_TYPE_HIT_THE_POLES = 9,
    RACE_TYPE_TUTORIAL = 10,
    RACE_TYPE_SUDDEN_DEATH = 11,
};
constexpr int32_t NUM_RACE_TYPES = 12;

// How the menu started the race: the menu record's `gameType`, which the
// loop state keeps as `raceType`.
enum tBrevoldTrackGameType : int32_t {
    GAME_TYPE_CAMPAIGN = 0,
    GAME_TYPE_FREE_PLAY = 1,
    GAME_TYPE_LAN = 2,
};
