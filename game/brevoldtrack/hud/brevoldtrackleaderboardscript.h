#pragma once
#include <cstdint>

// The "DAILY RANKING" table of the network races: up to nine rows of
// position, name and time as the race-control station reported them.
class cBrevoldTrackLeaderboardScript {
public:
    static constexpr uint32_t NUM_ROWS = 9;
    static constexpr uint32_t NAME_SIZE = 32; // at most 31 characters shown
    static constexpr uint32_t FIELD_SIZE = 16;

    struct tEntry {
        const char* name;
        int32_t position;
        float time; // seconds
    };

    struct tRow {
        char pos[FIELD_SIZE];
        char name[NAME_SIZE];
        char time[FIELD_SIZE];
        bool highlighted; // the local player's row
    };

    // "mm:ss:hh" from whole minutes, whole seconds and truncated hundredths;
    // a negative or non-finite time from the station shows as zero.
    static void formatTime(float seconds, char* out, uint32_t outSize);
    // Fills all nine rows: the reported entries first (their count clamped to
    // nine), then "-" in every column. Names are copied as text, bounded.
    static void fillRows(const tEntry* entries, int32_t nEntry, int32_t localEntry, tRow (&rows)[NUM_ROWS]);
};
