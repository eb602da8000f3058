/*
 * Holds the table that ties each race type to its keyword, its script maker, its record name and a
 * function that wires the HUD and cars into that record. The table is indexed by type, and a
 * compile-time check keeps its order true. One lookup returns a row by number, the other turns a
 * keyword into a type. The wiring functions are stamped out from one template per mode, because
 * the records differ in their car member and in the HUD value they keep.
 */
#include "game/brevoldtrack/race/modes/brevoldtrackracemodes.h"

#include <cstring>

#include "game/brevoldtrack/race/modes/brevoldtrackloopscriptlapmodes.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttimedmodes.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttutorial.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/common/optionalfield.h"

namespace {

// Some modes keep the HUD's environment in their `hudScriptEnvironment`,
// others the HUD's record.
enum tHudValue : bool { HUD_ENVIRONMENT = false, HUD_RECORD = true };

// The record of description D in the loop environment, its HUD member set
// when there is a HUD and its car member `Cars` filled from the cars.
template <typename D, auto Cars, tHudValue Hud>
void* wire(const tBrevoldTrackModeWiring& w)
{
    using tRecord = typename D::tRecord;
    // Null when the loop environment has no such record, so the record has to exist before the
    // wiring is done; nothing is written in that case.
    tRecord* m = optionalField<tRecord>(w.loop, D::STRUCT_NAME);
    if (!m) return nullptr;
    if (w.hud) {
        void* hudValue = Hud == HUD_RECORD ? w.hudRecord : static_cast<void*>(w.hud);
        // Copied as raw bytes because the member may be given either an environment or a record
        // pointer, whatever its declared type; it has to be pointer-sized for this to hold.
        std::memcpy(&m->hudScriptEnvironment, &hudValue, sizeof(hudValue));
    }
    // The slot count comes from the member itself: an array of 64 bytes with 8-byte pointers has 8
    // slots. It must be a true array, since a pointer member would give a wrong count.
    const uint8_t n = uint8_t(sizeof(m->*Cars) / sizeof((m->*Cars)[0]));
    // Bounded by both the cars present and the slots available. With 2 cars and 8 slots, the last
    // 6 keep what they held.
    for (uint8_t i = 0; i < w.nCars && i < n; ++i) (m->*Cars)[i] = w.cars[i];
    return m;
}

// Takes the record name and the wiring function from the same description D, so a row cannot pair
// one mode's name with another's record type.
template <typename D, auto Cars, tHudValue Hud>
constexpr tBrevoldTrackRaceMode mode(tBrevoldTrackRaceType type, const char* keyword, bool contained,
                                     cBrevoldTrackLoopScriptResource::tMaker make)
{
    return {type, keyword, contained, make, D::STRUCT_NAME, wire<D, Cars, Hud>};
}

using tRace = cBrevoldTrackLoopScriptRaceNativeStructDescription;
using tKnockout = cBrevoldTrackLoopScriptKnockoutNativeStructDescription;
using tRunOut = cBrevoldTrackLoopScriptRunOutNativeStructDescription;
using tTimeTrial = cBrevoldTrackLoopScriptTimeTrialNativeStructDescription;
using tNeverGiveUp = cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription;
using tMarathon = cBrevoldTrackLoopScriptMarathonNativeStructDescription;
using tTimeWindow = cBrevoldTrackLoopScriptTimeWindowNativeStructDescription;
using tDelivery = cBrevoldTrackLoopScriptDeliveryNativeStructDescription;
using tHitThePoles = cBrevoldTrackLoopScriptHitThePolesNativeStructDescription;
using tTutorial = cBrevoldTrackLoopScriptTutorialNativeStructDescription;
using tSuddenDeath = cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription;

// Names for the keyword column: an exact row must equal the whole keyword, a contained one may
// appear anywhere inside it.
constexpr bool EXACT = false, CONTAINED = true;

// The position in this list is the type number, as lookups index it directly. The free drive row
// has neither keyword, maker, record name nor wiring, so callers must test those pointers even
// when they get a row.
constexpr tBrevoldTrackRaceMode raceModes[NUM_RACE_TYPES] = {
    mode<tRace, &tRace::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(RACE_TYPE_RACE, "race", EXACT,
                                                                                 makeBrevoldTrackLoopScriptRace),
    mode<tKnockout, &tKnockout::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_KNOCKOUT, "knockout", CONTAINED, makeBrevoldTrackLoopScriptKnockout),
    mode<tRunOut, &tRunOut::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(RACE_TYPE_RUN_OUT, "runOut", EXACT,
                                                                                     makeBrevoldTrackLoopScriptRunOut),
    {RACE_TYPE_FREE_DRIVE, nullptr, EXACT, nullptr, nullptr, nullptr},
    mode<tTimeTrial, &tTimeTrial::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_TIME_TRIAL, "timeTrial", EXACT, makeBrevoldTrackLoopScriptTimeTrial),
    mode<tNeverGiveUp, &tNeverGiveUp::tRecord::carControlScriptNativeStructs, HUD_RECORD>(
        RACE_TYPE_NEVER_GIVE_UP, "neverGiveUp", EXACT, makeBrevoldTrackLoopScriptNeverGiveUp),
    mode<tMarathon, &tMarathon::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_MARATHON, "marathon", EXACT, makeBrevoldTrackLoopScriptMarathon),
    mode<tTimeWindow, &tTimeWindow::tRecord::carControlScriptEnvironments, HUD_RECORD>(
        RACE_TYPE_TIME_WINDOW, "timeWindow", EXACT, makeBrevoldTrackLoopScriptTimeWindow),
    mode<tDelivery, &tDelivery::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_DELIVERY, "delivery", EXACT, makeBrevoldTrackLoopScriptDelivery),
    mode<tHitThePoles, &tHitThePoles::tRecord::carControlScriptEnvironments, HUD_RECORD>(
        RACE_TYPE_HIT_THE_POLES, "hitThePoles", EXACT, makeBrevoldTrackLoopScriptHitThePoles),
    mode<tTutorial, &tTutorial::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_TUTORIAL, "tutorial", CONTAINED, makeBrevoldTrackLoopScriptTutorial),
    mode<tSuddenDeath, &tSuddenDeath::tRecord::carControlScriptNativeStructs, HUD_ENVIRONMENT>(
        RACE_TYPE_SUDDEN_DEATH, "suddenDeath", EXACT, makeBrevoldTrackLoopScriptSuddenDeath),
};

// Evaluated by the compiler, so two swapped rows stop the build. A missing last row is caught too:
// it would be filled with zeros, and type 0 does not match its index.
constexpr bool eachRowAtItsType()
{
    for (int32_t i = 0; i < NUM_RACE_TYPES; ++i)
        if (raceModes[i].type != i) return false;
    return true;
}
static_assert(eachRowAtItsType(), "the race modes are listed in type order");

} // namespace

const tBrevoldTrackRaceMode* brevoldTrackRaceMode(int32_t type)
{
    // Both ends are checked, so -1 or a number past the table gives null. The row lives in a
    // static table, so the pointer stays valid and is not to be freed.
    return type >= 0 && type < NUM_RACE_TYPES ? &raceModes[type] : nullptr;
}

// Tries the exact keywords first, then the contained ones, and keeps the current type when the
// keyword is null or matches nothing. Matching is case-sensitive, so "Tutorial" is not found by
// the tutorial row.
int32_t brevoldTrackRaceTypeFromKeyword(const char* keyword, int32_t current)
{
    if (!keyword) return current;
    // The keyword test comes first because the free drive row has none, and strcmp must not be
    // given null. For the same reason free drive can only come back as the current type.
    for (const tBrevoldTrackRaceMode& row : raceModes)
        if (row.keyword && !row.keywordContained && std::strcmp(keyword, row.keyword) == 0) return row.type;
    // From the highest type down, so that a tutorial named after a knockout stays a tutorial.
    for (int32_t i = NUM_RACE_TYPES - 1; i >= 0; --i)
        if (raceModes[i].keyword && raceModes[i].keywordContained && std::strstr(keyword, raceModes[i].keyword))
            return raceModes[i].type;
    return current;
}
