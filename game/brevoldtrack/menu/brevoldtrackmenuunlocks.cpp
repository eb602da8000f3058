/*
 * Reads which campaign races each race and car depends on, and decides from the player's progress
 * what is open and what has just opened. tBrevoldTrackUnlockTables::read fills the shared tables
 * from ini files and has to run before the queries mean anything. The queries take progress
 * through a state interface, which the profile-backed class here answers, so the rules themselves
 * never touch the profile. collectNewUnlocks combines the tables, that state and the record of
 * messages already shown into the lists of cars and tracks to announce.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"

#include <cstdio>

#include "base/config/configreader.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

// Until read has run, the dependency lists are empty and every valid race and car counts as
// unlocked.
tBrevoldTrackUnlockTables globalBrevoldTrackUnlockTables;

namespace {

// One row per map, one column per slot, holding race numbers: map 2, slot 0 is race 27. Race 0
// also fills the last two slots of map 0, so a race number does not always identify one slot.
const int32_t CAMPAIGN_SLOTS[NUM_CAMPAIGN_MAPS][NUM_CAMPAIGN_SLOTS] = {
    {0, 1, 2, 0, 0},       {3, 4, 5, 24, 25},     {27, 18, 19, 20, 26}, {12, 13, 14, 28, 29},
    {15, 16, 17, 30, 31},  {21, 22, 23, 32, 33},  {6, 7, 8, 34, 35},    {9, 10, 11, 36, 37}};

// The reader of an ini file, released by the caller; null without the service.
cConfigReader* openIni(const char* fileName)
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) return nullptr;
    // The outcome of the load is not passed on: a non-null return only tells that the reader was
    // created.
    reader->load(fileName, false);
    return reader;
}

void release(cConfigReader* reader)
{
    if (reader) releaseKernelObject(reader);
}

// Reads keys such as race3_nDependency and race3_dependency_0. A missing or negative count gives
// an empty list, which means no condition at all.
std::vector<int32_t> readDependencies(cConfigReader* reader, const char* prefix, uint32_t index)
{
    static const char* method = "cBrevoldTrackMenuScript::init";
    char key[64];
    std::snprintf(key, sizeof(key), "%s%u_nDependency", prefix, unsigned(index));
    const int32_t count = reader->getInt(key, 0);
    std::vector<int32_t> dependencies;
    // The second bound keeps an oversized count in the file from running on.
    for (int32_t d = 0; d < count && d < int32_t(NUM_CAMPAIGN_RACES); ++d) {
        std::snprintf(key, sizeof(key), "%s%u_dependency_%d", prefix, unsigned(index), int(d));
        const int32_t race = reader->getInt(key, 0);
        // Later code casts these numbers to uint8_t and indexes the race table with them
        // unchecked, so nothing out of range may enter the list.
        if (race < 0 || race >= int32_t(NUM_CAMPAIGN_RACES)) {
            KLOG_WRN(MODULE_GAME, method, "<%s> names no campaign race (%d); dropped", key, int(race));
            continue;
        }
        dependencies.push_back(race);
    }
    return dependencies;
}

} // namespace

// Without a profile this and the two queries below answer false, leaving only the dependency lists
// to decide.
bool cBrevoldTrackProfileUnlockState::isRaceCompleted(uint8_t race)
{
    return profile && profile->getCampaignRaceCompleted(race);
}

bool cBrevoldTrackProfileUnlockState::isRaceUnlockedByProfile(uint8_t race)
{
    return profile && profile->getCampaignRaceUnlocked(race);
}

bool cBrevoldTrackProfileUnlockState::isCarUnlockedByProfile(uint8_t car)
{
    return profile && profile->getCarUnlocked(car);
}

tBrevoldTrackUnlockTables::tBrevoldTrackUnlockTables()
{
    for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r)
        paintUnlockRaceWin[r] = paintUnlockRaceBronze[r] = paintUnlockRaceSilver[r] = paintUnlockRaceGold[r] =
            NO_PAINT_UNLOCK;
}

void tBrevoldTrackUnlockTables::read(const char* fileName)
{
    *this = tBrevoldTrackUnlockTables();
    // The reset above leaves empty tables if no reader is available, and keeps nDependentCars from
    // adding up over repeated reads.
    cConfigReader* reader = openIni(fileName);
    if (!reader) return;
    char key[64];
    for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
        tRaceUnlock& race = races[r];
        std::snprintf(key, sizeof(key), "race%u_Name", unsigned(r));
        char* name = reader->getString(key, "NULL");
        race.name = name ? name : "NULL";
        // The caller owns the returned array; it is freed once the name has been copied.
        delete[] name;
        const std::string raceFile = "ini\\race\\" + race.name + ".ini";
        if (cConfigReader* raceIni = openIni(raceFile.c_str())) {
            race.laps = int16_t(raceIni->getInt("laps", 0));
            race.nAiOpponent = int16_t(raceIni->getInt("nAiOpponent", 0));
            release(raceIni);
        }
        race.dependencies = readDependencies(reader, "race", r);
    }
    for (uint32_t c = 0; c < NUM_MENU_CARS; ++c) {
        cars[c].dependencies = readDependencies(reader, "car", c);
        // Counts for each race how many car dependencies name it.
        for (int32_t race : cars[c].dependencies) ++races[race].nDependentCars;
    }
    // Both arrays run in step by k, so race5_gold lands in paintUnlockRaceGold[5].
    int32_t* const arrays[] = {paintUnlockRaceWin, paintUnlockRaceBronze, paintUnlockRaceSilver, paintUnlockRaceGold};
    const char* const kinds[] = {"win", "bronze", "silver", "gold"};
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
            std::snprintf(key, sizeof(key), "race%u_%s", unsigned(r), kinds[k]);
            arrays[k][r] = reader->getInt(key, NO_PAINT_UNLOCK);
        }
    release(reader);
}

// A completed race, or one the profile has opened, is unlocked whatever its dependencies say.
// Otherwise all of them must be completed, which an empty list satisfies.
bool tBrevoldTrackUnlockTables::isRaceUnlocked(uint8_t race, IBrevoldTrackUnlockState& state) const
{
    if (race >= NUM_CAMPAIGN_RACES) return false;
    if (state.isRaceCompleted(race) || state.isRaceUnlockedByProfile(race)) return true;
    for (int32_t dependency : races[race].dependencies)
        if (!state.isRaceCompleted(uint8_t(dependency))) return false;
    return true;
}

bool tBrevoldTrackUnlockTables::isCarUnlocked(uint8_t car, IBrevoldTrackUnlockState& state) const
{
    if (car >= NUM_MENU_CARS) return false;
    if (state.isCarUnlockedByProfile(car)) return true;
    for (int32_t dependency : cars[car].dependencies)
        if (!state.isRaceCompleted(uint8_t(dependency))) return false;
    return true;
}

// Gives -1 for a map or slot out of range, so check the result before using it as an index.
int32_t campaignSlotRace(uint32_t map, uint32_t slot)
{
    return map < NUM_CAMPAIGN_MAPS && slot < NUM_CAMPAIGN_SLOTS ? CAMPAIGN_SLOTS[map][slot] : -1;
}

// Without a profile every message counts as shown, so collectNewUnlocks announces nothing it could
// not remember.
bool cBrevoldTrackProfileUnlockMessages::isCarMessageShown(uint8_t car)
{
    return !profile || profile->getCarUnlockedMessageShown(car);
}

void cBrevoldTrackProfileUnlockMessages::setCarMessageShown(uint8_t car)
{
    if (profile) profile->setCarUnlockedMessageShown(car);
}

bool cBrevoldTrackProfileUnlockMessages::isRaceMessageShown(uint8_t race)
{
    return !profile || profile->getCampaignRaceUnlockedMessageShown(race);
}

// Saves at once, whereas the car counterpart only sets its mark and leaves saving to a later call.
void cBrevoldTrackProfileUnlockMessages::setRaceMessageShown(uint8_t race)
{
    if (!profile) return;
    profile->setCampaignRaceUnlockedMessageShown(race);
    profile->save();
}

// The lists are cleared here but the two counts are not: they are the next free positions, so the
// caller has to pass them in as 0.
void collectNewUnlocks(const tBrevoldTrackUnlockTables& tables, IBrevoldTrackUnlockState& state,
                       IBrevoldTrackUnlockMessages& messages, uint8_t cars[NUM_SHOWN_UNLOCKS],
                       uint8_t tracks[NUM_SHOWN_UNLOCKS], uint8_t& nCars, uint8_t& nTracks)
{
    for (uint8_t i = 0; i < NUM_SHOWN_UNLOCKS; ++i) cars[i] = tracks[i] = NO_UNLOCK;
    // True for an empty list as well, hence the separate empty() tests below: what was open from
    // the start is not news.
    auto done = [&](const std::vector<int32_t>& dependencies) {
        for (int32_t dependency : dependencies)
            if (!state.isRaceCompleted(uint8_t(dependency))) return false;
        return true;
    };
    for (uint8_t c = 0; c < NUM_MENU_CARS; ++c) {
        const std::vector<int32_t>& dependencies = tables.cars[c].dependencies;
        // A car the profile has already unlocked is passed over, unlike a race below, where the
        // profile's unlock is itself a reason to announce it.
        if (messages.isCarMessageShown(c) || dependencies.empty() || !done(dependencies) ||
            state.isCarUnlockedByProfile(c))
            continue;
        messages.setCarMessageShown(c);
        if (nCars < NUM_SHOWN_UNLOCKS) cars[nCars++] = c;
    }
    for (uint8_t r = 0; r < NUM_CAMPAIGN_RACES; ++r) {
        const std::vector<int32_t>& dependencies = tables.races[r].dependencies;
        if (messages.isRaceMessageShown(r) || dependencies.empty() ||
            !(done(dependencies) || state.isRaceUnlockedByProfile(r)))
            continue;
        messages.setRaceMessageShown(r);
        if (nTracks < NUM_SHOWN_UNLOCKS) tracks[nTracks++] = r;
    }
}
