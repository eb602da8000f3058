/*
 * Turns reported race results into fixed-size text rows for a ranking table. The functions keep no
 * state: fillRows bounds the input and calls formatTime for each reported time.
 */
#include "game/brevoldtrack/hud/brevoldtrackleaderboardscript.h"

#include <cmath>
#include <cstdio>

void cBrevoldTrackLeaderboardScript::formatTime(float seconds, char* out, uint32_t outSize)
{
    if (out == nullptr || outSize == 0)
        return;
    // Beyond a day of race time the value is not a lap time any more; keep it
    // bounded so the integer conversions below stay defined.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    // Infinity has already become zero above, so only finite times reach this cap. 86400 gives
    // "1440:00:00", which still fits a row's time field.
    if (seconds > 86400.0f)
        seconds = 86400.0f;
    const int32_t whole = static_cast<int32_t>(seconds);
    // For 75.5 seconds, whole is 75 and the remainder 0.5 gives 50, so the text is "01:15:50".
    const int32_t hundredths = static_cast<int32_t>((seconds - static_cast<float>(whole)) * 100.0f);
    std::snprintf(out, outSize, "%02d:%02d:%02d", whole / 60, whole % 60, hundredths);
}

void cBrevoldTrackLeaderboardScript::fillRows(const tEntry* entries, int32_t nEntry, int32_t localEntry,
                                             tRow (&rows)[NUM_ROWS])
{
    // A null list counts as empty whatever nEntry says, so every row gets dashes.
    if (entries == nullptr || nEntry < 0)
        nEntry = 0;
    if (nEntry > static_cast<int32_t>(NUM_ROWS))
        nEntry = static_cast<int32_t>(NUM_ROWS);
    for (int32_t i = 0; i < static_cast<int32_t>(NUM_ROWS); ++i) {
        tRow& row = rows[i];
        if (i < nEntry) {
            const tEntry& e = entries[i];
            // localEntry is an index into entries, not a position; -1 highlights nothing.
            row.highlighted = i == localEntry;
            std::snprintf(row.name, sizeof(row.name), "%s", e.name != nullptr ? e.name : "");
            std::snprintf(row.pos, sizeof(row.pos), "%d.", e.position);
            formatTime(e.time, row.time, sizeof(row.time));
        } else {
            row.highlighted = false;
            std::snprintf(row.pos, sizeof(row.pos), "-");
            std::snprintf(row.name, sizeof(row.name), "-");
            std::snprintf(row.time, sizeof(row.time), "-");
        }
    }
}
