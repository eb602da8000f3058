#pragma once
#include <cstdint>

#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"

class IScriptEnvironment;

// What a mode record is tied to when a race starts.
struct tBrevoldTrackModeWiring {
    IScriptEnvironment* loop; // the loop script's environment, which holds the record
    IScriptEnvironment* hud;  // the HUD's environment, null without a HUD
    void* hudRecord;          // the HUD's own record, null without one
    void* const* cars;        // the cars' control records, nCars of them
    uint8_t nCars;
};

// One row per race type, in type order: the keyword a race ini names it by,
// the class the loop script runs, and the record that class keeps in the
// loop environment. The free drive has no keyword, no maker (the loop
// script itself runs) and no record.
struct tBrevoldTrackRaceMode {
    tBrevoldTrackRaceType type;
    const char* keyword;
    // Matched anywhere in the race ini's word, after every exact keyword.
    bool keywordContained;
    cBrevoldTrackLoopScriptResource::tMaker make;
    const char* recordName;
    // Points the record at the HUD and the cars; the record, null when the
    // loop environment has none.
    void* (*wire)(const tBrevoldTrackModeWiring& wiring);
};

// The row of a race type, null for a number that is none.
const tBrevoldTrackRaceMode* brevoldTrackRaceMode(int32_t type);

// The race type a race ini's race-mode keyword names; `current` when it
// names none (or there is no keyword). The exact keywords come first, so an
// exact "race" never reaches a contained one; of the contained ones the
// tutorial wins over the knockout.
int32_t brevoldTrackRaceTypeFromKeyword(const char* keyword, int32_t current);
