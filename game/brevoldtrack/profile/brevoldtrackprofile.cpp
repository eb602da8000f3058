/*
 * Holds the players' progress, controls and settings as an array of records in memory and mirrors
 * it to one binary file with a backup. load fills the array from the file, from its backup or with
 * new records, and sets the file name that save needs, so it has to run first. After that the
 * accessors work mostly on the active record, and most setters end in save, which rewrites the
 * whole file. encode and decode are the two directions of the file format and have to change
 * together. Ids are checked before they index a table, and a refused id gives a neutral answer or
 * no change.
 */
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/config/options.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/ifile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/replacefile.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filemanager.h"
#include "network/steam.h"
#include "platform/os/bytecodec.h"
#include "platform/os/files.h"

// The position in each of these key tables is the control's number, as passed to getControlKey.
// The pad tables hold codes from 300 up, above HIGHEST_KEYBOARD_CODE, which is how applySettings
// tells them from keyboard codes.
const uint16_t cBrevoldTrackProfile::DEFAULT_KEYBOARD_KEYS[NUM_CONTROL_KEY] = {200, 208, 30, 203, 205,
                                                                               31,  45,  46, 19,  32};
const uint16_t cBrevoldTrackProfile::DEFAULT_PAD_KEYS[NUM_CONTROL_KEY] = {301, 301, 402, 301, 301,
                                                                          400, 405, 404, 403, 401};
// setControllerName copies this set over the pad keys, once per profile.
const uint16_t cBrevoldTrackProfile::XBOX_360_PAD_KEYS[NUM_CONTROL_KEY] = {307, 306, 403, 300, 300,
                                                                           400, 402, 407, 405, 404};

// The achievement id is the index here and in the two tables below, so a new entry has to go to
// the same position in all three.
const char* const cBrevoldTrackProfile::ACHIEVEMENT_NAMES[NUM_BREVOLDTRACK_ACHIEVEMENT] = {
    "ACH_RACER",          "ACH_RECHARGER",        "ACH_IMMORTAL",         "ACH_CAREERIST",
    "ACH_PERFECTIONIST",  "ACH_TRUE_VYRANT_FAN",  "ACH_REVERSI",          "ACH_SPIN_ALONG",
    "ACH_COLLECTOR",      "ACH_SKIMPY",           "ACH_SPENDER",          "ACH_ANTISCRATCH",
    "ACH_FRIENDLY",       "ACH_DEVIANT",          "ACH_DODGE_LOVER",      "ACH_PROFESSIONAL",
    "ACH_LAST_GUY",       "ACH_CUEBALL",          "ACH_DEFICIT",          "ACH_ROADBLOCK_HUNTER",
    "ACH_ICE_SKATER",     "ACH_SPINNING_WHEELS",  "ACH_MASTER_OF_DESTRUCTION", "ACH_DRIFT_KING",
    "ACH_DEMOLITION_MAN", "ACH_AFTERBURNER",      "ACH_COMMUNITY",        "ACH_CHAMPION",
    "ACH_SOCIAL_WORK",    "ACH_THANK_YOU_FOR_PLAYING"};

// Null means the achievement has no stat: setAchievementStatus then stores the value without a
// progress report.
const char* const cBrevoldTrackProfile::ACHIEVEMENT_STAT_NAMES[NUM_BREVOLDTRACK_ACHIEVEMENT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "stat_nLastInSummary", "stat_nWallCrash",
    nullptr, nullptr, nullptr, "stat_nDriftKing", "stat_nDemolitionMan", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

// A tenth of the maximum is the step between progress notices: 500 gives one every 50. Entries of
// 0 belong to achievements without a stat.
const uint32_t cBrevoldTrackProfile::ACHIEVEMENT_PROGRESS_MAXIMUM[NUM_BREVOLDTRACK_ACHIEVEMENT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 500, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0};

namespace {

const char* const PROFILE_FILE = "profiles.dat";
const char* const BACKUP_FORMAT = "%s.backup";
const char* const UNREADABLE_SUFFIX = ".unreadable";
constexpr uint8_t MAX_VOLUME = 100;
constexpr uint8_t NUM_CAMERAS = 4;
constexpr float GLOBAL_VOLUME = 0.85f;
constexpr float SOUND_VOLUME_SCALE = 0.01f;
// A stored volume of 100 becomes 1.0 for sound but 0.75 for music.
constexpr float MUSIC_VOLUME_SCALE = 0.0075f;
constexpr uint16_t HIGHEST_KEYBOARD_CODE = 254;
const char* const XBOX_360_CONTROLLER = "Xbox 360 Controller";
// Only this many characters are compared, so a controller name that goes on after them matches
// too.
constexpr size_t XBOX_360_CONTROLLER_LENGTH = 19;
// Races 0 to 2 do not count towards the completion percentage.
constexpr uint32_t FIRST_COUNTED_RACE = 3;

// Fields are written one by one, so padding in the struct never reaches the file. The order must
// match readRecord, and the bytes must add up to BREVOLDTRACK_PROFILE_RECORD_SIZE, because decode
// works out the file size from it.
void writeRecord(tByteWriter& w, const cBrevoldTrackProfile::tRecord& r)
{
    // The zero runs in this function stand where readRecord skips the same number of bytes;
    // dropping one would shift every field behind it.
    w.zeros(8);
    for (int32_t status : r.achievementStatus) w.writeI32(status);
    for (const auto& race : r.races) {
        w.writeF32(race.bestTime);
        w.writeU8(race.bestPosition);
        w.writeU8(race.trophy);
        w.writeU8(race.flags);
        w.writeU8(race.countdown);
    }
    for (const auto& car : r.cars) {
        // Byte arrays go out whole, so changing an array's length changes the file format.
        w.put(car.paintFlags, sizeof car.paintFlags);
        w.put(car.paintMarkers, sizeof car.paintMarkers);
        w.writeU8(car.viewed);
        w.writeU8(car.flags);
        w.writeU8(car.nUnlockedPaint);
    }
    w.put(r.name, sizeof r.name);
    for (uint16_t key : r.keyboardKeys) w.writeU16(key);
    for (uint16_t key : r.padKeys) w.writeU16(key);
    w.put(r.raceTypeTutorialShown, sizeof r.raceTypeTutorialShown);
    w.put(r.carUnlocked, sizeof r.carUnlocked);
    w.put(r.raceUnlocked, sizeof r.raceUnlocked);
    w.writeU8(r.selectedCar);
    w.writeU8(r.cameraIndex);
    w.writeU8(r.soundVolume);
    w.writeU8(r.musicVolume);
    w.put(r.controllerName, sizeof r.controllerName);
    w.writeU8(r.selectedPaint);
    w.writeU8(r.campaignEndingShown);
    w.writeU8(r.campaignMapPage);
    w.writeU8(r.optionsChanged);
    w.zeros(2);
    w.writeU8(r.speedMatchHintCount);
    w.writeU8(r.padDefaultsApplied);
    w.zeros(5);
}

// Values the menus use as indices or limits are brought back into range, so a
// hostile record cannot make them read past their tables. True when nothing changed.
bool readRecord(tByteReader& in, cBrevoldTrackProfile::tRecord& r)
{
    std::memset(&r, 0, sizeof r);
    bool clean = true;
    // A value below the bound passes; anything else takes the fallback and marks the record as
    // changed.
    auto limit = [&clean](uint8_t& value, uint8_t bound, uint8_t fallback) {
        if (value < bound) return;
        value = fallback;
        clean = false;
    };
    in.skip(8);
    for (int32_t& status : r.achievementStatus) status = in.readI32();
    for (auto& race : r.races) {
        race.bestTime = in.readF32();
        race.bestPosition = in.readU8();
        race.trophy = in.readU8();
        race.flags = in.readU8();
        race.countdown = in.readU8();
        // Trophies run from 0 to 3, so 4 and above become 0.
        limit(race.trophy, 4, 0);
    }
    for (auto& car : r.cars) {
        in.take(car.paintFlags, sizeof car.paintFlags);
        in.take(car.paintMarkers, sizeof car.paintMarkers);
        car.viewed = in.readU8();
        car.flags = in.readU8();
        car.nUnlockedPaint = in.readU8();
        // This is a count and not an index, so it may equal the number of paints; hence the + 1. A
        // larger count is cut to that number.
        limit(car.nUnlockedPaint, NUM_BREVOLDTRACK_PAINTS_PER_CAR + 1, NUM_BREVOLDTRACK_PAINTS_PER_CAR);
        // At least one paint is open on each car, and setSelectedCar takes the count minus one as
        // the highest paint index.
        if (car.nUnlockedPaint == 0) {
            car.nUnlockedPaint = 1;
            clean = false;
        }
    }
    in.take(r.name, sizeof r.name);
    for (uint16_t& key : r.keyboardKeys) key = in.readU16();
    for (uint16_t& key : r.padKeys) key = in.readU16();
    in.take(r.raceTypeTutorialShown, sizeof r.raceTypeTutorialShown);
    in.take(r.carUnlocked, sizeof r.carUnlocked);
    in.take(r.raceUnlocked, sizeof r.raceUnlocked);
    r.selectedCar = in.readU8();
    r.cameraIndex = in.readU8();
    r.soundVolume = in.readU8();
    r.musicVolume = in.readU8();
    in.take(r.controllerName, sizeof r.controllerName);
    r.selectedPaint = in.readU8();
    r.campaignEndingShown = in.readU8();
    r.campaignMapPage = in.readU8();
    r.optionsChanged = in.readU8();
    in.skip(2);
    r.speedMatchHintCount = in.readU8();
    r.padDefaultsApplied = in.readU8();
    in.skip(5);

    // A last byte other than zero means the text fills its field without a terminator. It is
    // overwritten below, so both names can be read as C strings.
    if (r.name[sizeof r.name - 1] || r.controllerName[sizeof r.controllerName - 1]) clean = false;
    r.name[sizeof r.name - 1] = 0;
    r.controllerName[sizeof r.controllerName - 1] = 0;
    limit(r.selectedCar, NUM_BREVOLDTRACK_CARS, 0);
    limit(r.selectedPaint, NUM_BREVOLDTRACK_PAINTS_PER_CAR, 0);
    limit(r.cameraIndex, NUM_CAMERAS, 0);
    // 100 itself is a valid volume, so the bound is 101; 101 to 255 become 100.
    limit(r.soundVolume, MAX_VOLUME + 1, MAX_VOLUME);
    limit(r.musicVolume, MAX_VOLUME + 1, MAX_VOLUME);
    return clean;
}

// Through the file manager when it runs, so that the profile is found where
// every other game file is; straight from the disk in the tools and tests.
bool readWholeFile(const char* path, std::vector<uint8_t>& out)
{
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) return files->readWholeFile(path, out);
    return platform::readWholeFile(path, out);
}

// Written beside the target and renamed over it, so that a failed or
// interrupted write leaves the previous file whole.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return replaceFile(path, "profiles.dat", bytes.data(), bytes.size());
}

// The checks of decode on the header and size, without logging.
bool isProfileFile(const std::vector<uint8_t>& bytes)
{
    // The size is tested first because the reads below need a full header.
    if (bytes.size() < BREVOLDTRACK_PROFILE_HEADER_SIZE) return false;
    tByteReader in(bytes);
    if (in.readI32() != BREVOLDTRACK_PROFILE_RECORD_SIZE) return false;
    in.skip(4 + NUM_GLOBAL_SETTINGS);
    const uint32_t count = in.readU32();
    // The count is limited before it is multiplied, and the size has to match exactly: a cut file
    // and one with extra bytes both fail.
    return count >= 1 && count <= MAX_BREVOLDTRACK_PROFILE &&
           bytes.size() == BREVOLDTRACK_PROFILE_HEADER_SIZE + size_t(count) * BREVOLDTRACK_PROFILE_RECORD_SIZE;
}

std::string backupName(const char* filename)
{
    char name[1200];
    std::snprintf(name, sizeof name, BACKUP_FORMAT, filename);
    return name;
}

// Builds the record of an unused slot. Plain zeros would not do, since paint counts, countdowns,
// volumes and keys all need starting values.
void newRecord(cBrevoldTrackProfile::tRecord& r)
{
    std::memset(&r, 0, sizeof r);
    for (auto& car : r.cars) car.nUnlockedPaint = 1;
    // Idle is a value of its own, apart from 0, which is a countdown that has run out.
    for (auto& race : r.races) race.countdown = cBrevoldTrackProfile::COUNTDOWN_IDLE;
    // The first three races start as used and already announced, so no unlock message comes up for
    // them.
    for (uint32_t i = 0; i < 3; ++i)
        r.races[i].flags =
            cBrevoldTrackProfile::RACE_FLAG_UNLOCKED_MESSAGE_SHOWN | cBrevoldTrackProfile::RACE_FLAG_USED;
    // Cars 0 and 5 are open from the start, and their messages count as shown.
    for (uint32_t car : {0u, 5u}) {
        r.carUnlocked[car] = 1;
        r.cars[car].flags = cBrevoldTrackProfile::CAR_FLAG_UNLOCKED_MESSAGE_SHOWN;
    }
    r.soundVolume = MAX_VOLUME;
    r.musicVolume = MAX_VOLUME;
    std::memcpy(r.keyboardKeys, cBrevoldTrackProfile::DEFAULT_KEYBOARD_KEYS, sizeof r.keyboardKeys);
    std::memcpy(r.padKeys, cBrevoldTrackProfile::DEFAULT_PAD_KEYS, sizeof r.padKeys);
}

} // namespace

// The header holds the record size, the active profile, the global settings and the number of
// records; the records follow without gaps.
std::vector<uint8_t> cBrevoldTrackProfile::encode(const tFileState& state)
{
    std::vector<uint8_t> out;
    out.reserve(BREVOLDTRACK_PROFILE_HEADER_SIZE + state.records.size() * BREVOLDTRACK_PROFILE_RECORD_SIZE);
    tByteWriter w(out);
    // The record size doubles as the format mark: decode refuses a file that starts with another
    // value.
    w.writeI32(BREVOLDTRACK_PROFILE_RECORD_SIZE);
    w.writeI32(state.activeProfile);
    w.put(state.globalSettings, NUM_GLOBAL_SETTINGS);
    w.writeU32(uint32_t(state.records.size()));
    for (const tRecord& record : state.records) writeRecord(w, record);
    return out;
}

// The caller's state is assigned only at the very end, so a failed decode leaves it as it was.
// Values out of range inside a record do not fail the decode; they are reset and logged.
bool cBrevoldTrackProfile::decode(const uint8_t* data, size_t size, tFileState& state, const char* source)
{
    const char* method = "cBrevoldTrackProfile::decode";
    if (!data || size < BREVOLDTRACK_PROFILE_HEADER_SIZE) {
        KLOG_ERR(MODULE_GAME, method, "%s: truncated header (%zu bytes)", source, size);
        return false;
    }
    tByteReader in(data, size);
    const int32_t recordSize = in.readI32();
    if (recordSize != BREVOLDTRACK_PROFILE_RECORD_SIZE) {
        KLOG_ERR(MODULE_GAME, method, "%s: unknown format %d", source, recordSize);
        return false;
    }
    tFileState read;
    read.activeProfile = in.readI32();
    in.take(read.globalSettings, NUM_GLOBAL_SETTINGS);
    const uint32_t count = in.readU32();
    // The limit comes before the size calculation and the resize, so a wild count can neither
    // overflow the one nor make the other allocate a huge array.
    if (count == 0 || count > MAX_BREVOLDTRACK_PROFILE) {
        KLOG_ERR(MODULE_GAME, method, "%s: %u profiles", source, count);
        return false;
    }
    const size_t expected = BREVOLDTRACK_PROFILE_HEADER_SIZE + size_t(count) * BREVOLDTRACK_PROFILE_RECORD_SIZE;
    // With the exact size proven here, the record loop needs no length checks of its own.
    if (size != expected) {
        KLOG_ERR(MODULE_GAME, method, "%s: %zu bytes where %u profiles take %zu", source, size, count, expected);
        return false;
    }
    read.records.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!readRecord(in, read.records[i]))
            KLOG_WRN(MODULE_GAME, method, "%s: profile %u held values out of range; they were reset", source, i);
    state = std::move(read);
    return true;
}

cBrevoldTrackProfile::cBrevoldTrackProfile() : records(new tRecord[MAX_BREVOLDTRACK_PROFILE])
{
    // These zeros only stand in until load fills every slot. Clearing by memset requires tRecord
    // to stay a plain struct without strings or vectors.
    std::memset(records, 0, sizeof(tRecord) * MAX_BREVOLDTRACK_PROFILE);
}

cBrevoldTrackProfile::~cBrevoldTrackProfile()
{
    delete[] filename;
    delete[] records;
}

void cBrevoldTrackProfile::takeFileState(const tFileState& state)
{
    std::memcpy(globalSettings, state.globalSettings, NUM_GLOBAL_SETTINGS);
    // The menus always show five slots: a file with fewer keeps the rest as new records.
    nProfile = MAX_BREVOLDTRACK_PROFILE;
    // A file with two profiles fills slots 0 and 1, and the others start as new.
    for (uint32_t i = 0; i < MAX_BREVOLDTRACK_PROFILE; ++i) {
        if (i < state.records.size())
            records[i] = state.records[i];
        else
            newRecord(records[i]);
    }
    // A negative number becomes a very large one in the unsigned comparison, so it falls back to 0
    // just like one that is too high.
    activeProfile = uint32_t(state.activeProfile) < MAX_BREVOLDTRACK_PROFILE ? uint32_t(state.activeProfile) : 0;
}

void cBrevoldTrackProfile::load()
{
    const char* method = "cBrevoldTrackProfile::load";
    // The old name is released first, so load can be called again on the same object.
    delete[] filename;
    // The racing game's players from the time every game shared one folder
    // come along once; another game's "profiles.dat" stays where it is.
    if (adoptSharedUserFile(PROFILE_FILE, isProfileFile)) adoptSharedUserFile(backupName(PROFILE_FILE).c_str(), isProfileFile);
    filename = duplicateString((std::string(getUserFolder()) + PROFILE_FILE).c_str());
    removeStaleReplacements(filename, "profiles.dat");
    const std::string backup = backupName(filename);

    std::vector<uint8_t> bytes;
    tFileState state;
    const bool present = readWholeFile(filename, bytes);
    // decode runs only when the file could be read, so a missing file goes on to the backup
    // without a decode error in the log.
    bool loaded = present && decode(bytes.data(), bytes.size(), state, filename);
    if (present && !loaded) {
        // Whatever it holds, the next save would overwrite it: it is kept aside.
        const std::string aside = std::string(filename) + UNREADABLE_SUFFIX;
        // With the bad file moved away, the next save finds no current file and leaves the backup
        // alone.
        if (platform::renameFile(filename, aside.c_str()))
            KLOG_WRN(MODULE_GAME, method, "Unreadable %s kept as %s", filename, aside.c_str());
    }
    if (!loaded) {
        loaded = readWholeFile(backup.c_str(), bytes) && decode(bytes.data(), bytes.size(), state, backup.c_str());
        if (loaded) KLOG_MSG(MODULE_GAME, method, "Profiles read from %s", backup.c_str());
    }
    if (loaded) {
        takeFileState(state);
        // applySettings ends in a save, so profiles that came from the backup are written to the
        // main file again at once.
        applySettings();
        return;
    }
    KLOG_MSG(MODULE_GAME, method, "No readable profile file; new profiles are made");
    nProfile = MAX_BREVOLDTRACK_PROFILE;
    for (uint32_t i = 0; i < nProfile; ++i) newRecord(records[i]);
    activeProfile = 0;
    // This first save creates the file. The one at the end of applySettings then finds it and
    // copies it to the backup.
    save();
    applySettings();
}

// Copies the current file to the backup and then writes all records, not just the active one. As
// most setters call this, each of them costs a full rewrite of the file.
bool cBrevoldTrackProfile::save()
{
    const char* method = "cBrevoldTrackProfile::save";
    if (!KCHECK(MODULE_GAME, method, filename != NULL)) return false;
    const std::string backup = backupName(filename);

    // The backup holds the state one save behind. A current file that does not
    // read is only copied when the backup does not read either, so that a good
    // backup is never replaced by a broken file.
    std::vector<uint8_t> current;
    if (readWholeFile(filename, current)) {
        bool copy = isProfileFile(current);
        if (!copy) {
            std::vector<uint8_t> previous;
            copy = !(readWholeFile(backup.c_str(), previous) && isProfileFile(previous));
        }
        // A backup that cannot be written is only logged; the save itself goes on.
        if (copy && !writeWholeFile(backup, current))
            KLOG_WRN(MODULE_GAME, method, "Failed to write %s", backup.c_str());
    }

    tFileState state;
    state.activeProfile = int32_t(activeProfile);
    std::memcpy(state.globalSettings, globalSettings, NUM_GLOBAL_SETTINGS);
    state.records.assign(records, records + nProfile);
    // Cleared so that an error left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (writeWholeFile(filename, encode(state))) {
        saveFailing = false;
        return true;
    }
    const std::string error = errno ? std::strerror(errno) : "write failed";
    KLOG_ERR(MODULE_GAME, method, "Failed to save %s: %s", filename, error.c_str());
    // The hook runs for the first failure of a series only, so setters that keep failing do not
    // repeat the message. A successful save arms it again.
    if (!saveFailing && saveFailedHook) saveFailedHook(filename, error);
    saveFailing = true;
    return false;
}

// This check and the ones after it report a bad id through KCHECK and hand back the result, so
// accessors can refuse it before they touch a table.
bool cBrevoldTrackProfile::raceOk(uint8_t id)
{
    return KCHECK(MODULE_GAME, "cBrevoldTrackProfile", id < NUM_CAMPAIGN_RACES);
}
bool cBrevoldTrackProfile::carOk(uint8_t carId)
{
    return KCHECK(MODULE_GAME, "cBrevoldTrackProfile", carId < NUM_BREVOLDTRACK_CARS);
}
bool cBrevoldTrackProfile::paintOk(uint8_t paintId)
{
    return KCHECK(MODULE_GAME, "cBrevoldTrackProfile", paintId < NUM_BREVOLDTRACK_PAINTS_PER_CAR);
}
bool cBrevoldTrackProfile::achievementOk(uint8_t achiID)
{
    return KCHECK(MODULE_GAME, "cBrevoldTrackProfile", achiID < NUM_BREVOLDTRACK_ACHIEVEMENT);
}
bool cBrevoldTrackProfile::profileOk(uint8_t profileId)
{
    // The first test keeps the id inside the allocated array, the second inside the profiles in
    // use.
    return KCHECK(MODULE_GAME, "cBrevoldTrackProfile", profileId < MAX_BREVOLDTRACK_PROFILE) &&
           KCHECK(MODULE_GAME, "cBrevoldTrackProfile", profileId < nProfile);
}

// Resets the slot in memory only; unlike createProfile and deleteProfile it does not save.
void cBrevoldTrackProfile::setProfileDefaults(uint8_t id)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::setProfileDefaults", id < nProfile)) return;
    newRecord(records[id]);
}

// Whatever the slot held is replaced, and the new profile becomes the active one. Its volumes and
// controller are not applied here; that is the work of applySettings.
void cBrevoldTrackProfile::createProfile(uint8_t profileId, const char* name)
{
    const char* method = "cBrevoldTrackProfile::createProfile";
    if (!profileOk(profileId) || !KCHECK(MODULE_GAME, method, name != NULL)) return;
    newRecord(records[profileId]);
    // A name too long for the field is cut, with room kept for the terminator.
    std::snprintf(records[profileId].name, sizeof records[profileId].name, "%s", name);
    activeProfile = profileId;
    save();
}

// The slot is emptied in place and the others are not moved up, so their ids stay valid. Deleting
// the active profile makes slot 0 active.
void cBrevoldTrackProfile::deleteProfile(uint8_t profileId)
{
    if (!profileOk(profileId)) return;
    newRecord(records[profileId]);
    if (activeProfile == profileId) activeProfile = 0;
    save();
}

void cBrevoldTrackProfile::setActiveProfile(uint8_t profileId)
{
    if (!profileOk(profileId)) return;
    activeProfile = profileId;
    // No save is needed here, because applySettings ends with one.
    applySettings();
}

// Brings the active profile's volumes and controller into the running options and input. A stored
// controller is looked up by its exact name, and if it is not found the profile goes back to the
// keyboard.
void cBrevoldTrackProfile::applySettings()
{
    tRecord& r = active();
    auto* options = kernelService<cOptions>(ClassID::OPTIONS);
    if (options) {
        options->setVolumes(GLOBAL_VOLUME, r.soundVolume * SOUND_VOLUME_SCALE, r.musicVolume * MUSIC_VOLUME_SCALE);
        // Cleared first, so that a name from the previous profile does not stay when this one has
        // no connected controller.
        options->setJoystickName(nullptr);
    }
    if (r.controllerName[0]) {
        auto* input = kernelService<IInput>(ClassID::INPUT);
        IJoystick* found = nullptr;
        // Without an input service the count is 0, and a stored controller is then treated as not
        // connected.
        const uint8_t nJoystick = input ? input->getNumJoysticks() : 0;
        for (uint8_t i = 0; i < nJoystick && !found; ++i) {
            IJoystick* joystick = input->getJoystick(i);
            const char* name = joystick ? joystick->getName() : nullptr;
            if (name && std::strcmp(name, r.controllerName) == 0) found = joystick;
        }
        if (found) {
            input->setActiveJoystick(found);
            if (options) options->setJoystickName(r.controllerName);
        } else {
            // The controller is gone: the keyboard set must not keep pad codes.
            std::memset(r.controllerName, 0, sizeof r.controllerName);
            save();
            // With the controller name gone, the keyboard set becomes the first one. A code such
            // as 301 in it is replaced by that control's default, while 200 is kept.
            for (uint32_t key = 0; key < NUM_CONTROL_KEY; ++key)
                if (r.keyboardKeys[key] > HIGHEST_KEYBOARD_CODE) r.keyboardKeys[key] = DEFAULT_KEYBOARD_KEYS[key];
        }
    }
    save();
}

// ACTIVE_PROFILE stands for the current one. The pointer leads into the record itself, so its text
// changes when that slot is created, deleted or loaded again.
const char* cBrevoldTrackProfile::getProfileName(uint8_t profileId)
{
    if (profileId == ACTIVE_PROFILE) profileId = uint8_t(activeProfile);
    if (!profileOk(profileId)) return "";
    return records[profileId].name;
}

// From race 3 on, a completed race gives one point and a trophy of 3 another; each earned
// achievement adds one. Twenty completed races, ten of them with that trophy, and five
// achievements make 35. The sum stops at 100.
int32_t cBrevoldTrackProfile::getCompletionPercent(uint8_t profileId)
{
    if (!profileOk(profileId)) return 0;
    const tRecord& r = records[profileId];
    int32_t total = 0;
    for (uint32_t i = FIRST_COUNTED_RACE; i < NUM_CAMPAIGN_RACES; ++i) {
        if (r.races[i].flags & RACE_FLAG_COMPLETED) ++total;
        if (r.races[i].trophy == 3) ++total;
    }
    for (int32_t status : r.achievementStatus)
        if (status == ACHIEVEMENT_EARNED) ++total;
    return total > 100 ? 100 : total;
}

// A race opened outright by the profile counts as completed here, whereas getCompletionPercent
// looks at the flag alone.
bool cBrevoldTrackProfile::getCampaignRaceCompleted(uint8_t id)
{
    if (!raceOk(id)) return false;
    return (active().races[id].flags & RACE_FLAG_COMPLETED) || active().raceUnlocked[id];
}

void cBrevoldTrackProfile::setCampaignRaceCompleted(uint8_t id)
{
    if (!raceOk(id)) return;
    tRecord& r = active();
    r.races[id].flags |= RACE_FLAG_COMPLETED;
    // Each completed race moves all running countdowns one step on. They stop at 0, and idle ones
    // are not touched.
    for (auto& race : r.races)
        if (race.countdown != COUNTDOWN_IDLE && race.countdown != 0) --race.countdown;
    save();
}

float cBrevoldTrackProfile::getCampaignRaceBestTime(uint8_t id)
{
    return raceOk(id) ? active().races[id].bestTime : 0.0f;
}

// Stores the time without comparing it to the old one; applyBrevoldTrackCampaignResult makes that
// decision first.
void cBrevoldTrackProfile::setCampaignRaceBestTime(uint8_t id, float time, float referenceTime)
{
    if (!raceOk(id)) return;
    tCampaignRace& race = active().races[id];
    race.bestTime = time;
    // Beating the reference time starts a countdown: a draw of 12 gives 3 + 2 = 5, and
    // non-negative draws give 3 to 7. When the same win then calls setCampaignRaceCompleted, this
    // countdown already loses one.
    if (time < referenceTime) race.countdown = uint8_t(3 + krvRand() % 5);
    save();
}

uint8_t cBrevoldTrackProfile::getCampaignRaceBestPosition(uint8_t id)
{
    return raceOk(id) ? active().races[id].bestPosition : 0;
}
// Overwrites the old position even with a worse one, so the caller has to compare first.
void cBrevoldTrackProfile::setCampaignRaceBestPosition(uint8_t id, uint8_t position)
{
    if (!raceOk(id)) return;
    active().races[id].bestPosition = position;
    save();
}
uint8_t cBrevoldTrackProfile::getCampaignRaceTrophy(uint8_t id)
{
    return raceOk(id) ? active().races[id].trophy : 0;
}
// The value has to stay within 0 to 3, since readRecord turns a higher one into 0 at the next
// load.
void cBrevoldTrackProfile::setCampaignRaceTrophy(uint8_t id, uint8_t trophy)
{
    if (!raceOk(id)) return;
    active().races[id].trophy = trophy;
    save();
}
bool cBrevoldTrackProfile::getCampaignRaceUsed(uint8_t id)
{
    return raceOk(id) && (active().races[id].flags & RACE_FLAG_USED);
}
void cBrevoldTrackProfile::setCampaignRaceUsed(uint8_t id)
{
    if (!raceOk(id)) return;
    // The bit is added to the others, so the completed and message flags in the same byte survive.
    active().races[id].flags |= RACE_FLAG_USED;
    save();
}
bool cBrevoldTrackProfile::getCampaignRaceUnlockedMessageShown(uint8_t id)
{
    return raceOk(id) && (active().races[id].flags & RACE_FLAG_UNLOCKED_MESSAGE_SHOWN);
}
void cBrevoldTrackProfile::setCampaignRaceUnlockedMessageShown(uint8_t id)
{
    if (!raceOk(id)) return;
    active().races[id].flags |= RACE_FLAG_UNLOCKED_MESSAGE_SHOWN;
    save();
}
bool cBrevoldTrackProfile::getCampaignRaceUnlocked(uint8_t id)
{
    return raceOk(id) && active().raceUnlocked[id];
}
// This byte is separate from the race's flags, and setting it also makes getCampaignRaceCompleted
// answer true.
void cBrevoldTrackProfile::setCampaignRaceUnlocked(uint8_t id)
{
    if (!raceOk(id)) return;
    active().raceUnlocked[id] = 1;
    save();
}
// A bad id answers idle, not 0, because 0 is a countdown that has ended.
uint8_t cBrevoldTrackProfile::getCampaignRaceCountdown(uint8_t id)
{
    return raceOk(id) ? active().races[id].countdown : COUNTDOWN_IDLE;
}

bool cBrevoldTrackProfile::getCarUsed(uint8_t carId)
{
    return carOk(carId) && (active().cars[carId].flags & CAR_FLAG_USED);
}
void cBrevoldTrackProfile::setCarUsed(uint8_t carId)
{
    if (!carOk(carId)) return;
    active().cars[carId].flags |= CAR_FLAG_USED;
    save();
}
bool cBrevoldTrackProfile::getCarUnlockedMessageShown(uint8_t carId)
{
    return carOk(carId) && (active().cars[carId].flags & CAR_FLAG_UNLOCKED_MESSAGE_SHOWN);
}
void cBrevoldTrackProfile::setCarUnlockedMessageShown(uint8_t carId)
{
    if (!carOk(carId)) return;
    // Shares its byte with the used flag, so it is added and not assigned.
    active().cars[carId].flags |= CAR_FLAG_UNLOCKED_MESSAGE_SHOWN;
    save();
}
bool cBrevoldTrackProfile::getCarPaintUsed(uint8_t carId, uint8_t paintId)
{
    return carOk(carId) && paintOk(paintId) && (active().cars[carId].paintFlags[paintId] & PAINT_FLAG_USED);
}
void cBrevoldTrackProfile::setCarPaintUsed(uint8_t carId, uint8_t paintId)
{
    if (!carOk(carId) || !paintOk(paintId)) return;
    active().cars[carId].paintFlags[paintId] |= PAINT_FLAG_USED;
    save();
}
// A bad id answers 1, the smallest count a new record or a loaded one has.
uint8_t cBrevoldTrackProfile::getCarNumUnlockedPaint(uint8_t carId)
{
    return carOk(carId) ? active().cars[carId].nUnlockedPaint : 1;
}
// Counts above the number of paints are cut to it. A smaller count than before is accepted and
// closes paints again.
void cBrevoldTrackProfile::setCarNumUnlockedPaint(uint8_t carId, uint8_t count)
{
    if (!carOk(carId)) return;
    active().cars[carId].nUnlockedPaint =
        count > NUM_BREVOLDTRACK_PAINTS_PER_CAR ? uint8_t(NUM_BREVOLDTRACK_PAINTS_PER_CAR) : count;
    save();
}
void cBrevoldTrackProfile::increaseCarNumUnlockedPaint(uint8_t carId)
{
    if (!carOk(carId)) return;
    // Callers stop at five; the count still never passes it, so the paint tables stay in bounds.
    uint8_t& count = active().cars[carId].nUnlockedPaint;
    if (count < NUM_BREVOLDTRACK_PAINTS_PER_CAR) ++count;
    save();
}
bool cBrevoldTrackProfile::getCarUnlocked(uint8_t carId)
{
    return carOk(carId) && active().carUnlocked[carId];
}
void cBrevoldTrackProfile::setCarUnlocked(uint8_t carId)
{
    if (!carOk(carId)) return;
    active().carUnlocked[carId] = 1;
    save();
}
bool cBrevoldTrackProfile::getCarViewed(uint8_t carId)
{
    return carOk(carId) && active().cars[carId].viewed;
}
void cBrevoldTrackProfile::setCarViewed(uint8_t carId)
{
    if (!carOk(carId)) return;
    active().cars[carId].viewed = 1;
    save();
}
bool cBrevoldTrackProfile::getCarPaintMarker(uint8_t carId, uint8_t paintId)
{
    return carOk(carId) && paintOk(paintId) && active().cars[carId].paintMarkers[paintId];
}
void cBrevoldTrackProfile::setCarPaintMarker(uint8_t carId, uint8_t paintId)
{
    if (!carOk(carId) || !paintOk(paintId)) return;
    active().cars[carId].paintMarkers[paintId] = 1;
    save();
}
uint8_t cBrevoldTrackProfile::getSelectedCar()
{
    return active().selectedCar;
}
uint8_t cBrevoldTrackProfile::getSelectedPaint()
{
    return active().selectedPaint;
}
// The paint comes before the car, and both have the same type, so swapped arguments would compile.
// A paint that is not open yet falls back to the highest open one: with two open paints, a request
// for index 4 selects index 1.
void cBrevoldTrackProfile::setSelectedCar(uint8_t paintId, uint8_t carId)
{
    if (!carOk(carId)) return;
    tRecord& r = active();
    const uint8_t nPaint = r.cars[carId].nUnlockedPaint;
    const uint8_t highest = nPaint > 0 ? uint8_t(nPaint - 1) : 0;
    r.selectedCar = carId;
    r.selectedPaint = paintId > highest ? highest : paintId;
    save();
}

int32_t cBrevoldTrackProfile::getAchievementStatus(uint8_t achiID)
{
    return achievementOk(achiID) ? active().achievementStatus[achiID] : 0;
}

void cBrevoldTrackProfile::setAchievementStatus(uint8_t achiID, int32_t value)
{
    if (!achievementOk(achiID)) return;
    int32_t& status = active().achievementStatus[achiID];
    // Stored as earned without telling the online platform.
    if (uint32_t(value) == ACHIEVEMENT_EARNED_UNREPORTED) {
        status = ACHIEVEMENT_EARNED;
        save();
        return;
    }
    status = value;
    const char* name = ACHIEVEMENT_NAMES[achiID];
    auto* platform = kernelService<cSteam>(ClassID::STEAM);
    // An earned achievement goes to the platform by name. Other values count as progress, and only
    // for entries that have a stat name.
    if (name && value == ACHIEVEMENT_EARNED) {
        if (platform) platform->setAchievement(name);
    } else if (name && ACHIEVEMENT_STAT_NAMES[achiID]) {
        const uint32_t maximum = ACHIEVEMENT_PROGRESS_MAXIMUM[achiID];
        const uint32_t step = maximum / 10;
        // With a maximum of 500 the step is 50, so 50 and 100 show a notice and 75 does not. A
        // maximum below 10 would give a step of 0, which the test keeps out of the division.
        if (platform && value != 0 && step != 0 && value % int32_t(step) == 0)
            platform->indicateAchievementProgress(name, uint32_t(value), maximum);
        // Runs with or without a platform service, and for every value, not only at the steps.
        reportStat(ACHIEVEMENT_STAT_NAMES[achiID], value);
    }
    save();
}

// The online-platform service has no stat operation yet; the value is logged
// so that the report is not lost silently.
void cBrevoldTrackProfile::reportStat(const char* statName, int32_t value)
{
    KLOG_DBG(MODULE_GAME, "cBrevoldTrackProfile::setAchievementStatus", DBG_1, "stat %s = %d", statName, value);
}

// A stored controller name makes the pad keys the first set; without one the keyboard keys are.
// getSecondControlKey gives the other set.
uint16_t cBrevoldTrackProfile::getControlKey(uint8_t key)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::getControlKey", key < NUM_CONTROL_KEY)) return 0;
    const tRecord& r = active();
    return r.controllerName[0] ? r.padKeys[key] : r.keyboardKeys[key];
}

uint16_t cBrevoldTrackProfile::getSecondControlKey(uint8_t key)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::getSecondControlKey", key < NUM_CONTROL_KEY)) return 0;
    const tRecord& r = active();
    return r.controllerName[0] ? r.keyboardKeys[key] : r.padKeys[key];
}

// Changes the set that getControlKey reads at this moment, so a key set while a controller is
// chosen leaves the keyboard set alone.
void cBrevoldTrackProfile::setControlKey(uint8_t key, uint16_t code)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::setControlKey", key < NUM_CONTROL_KEY)) return;
    tRecord& r = active();
    (r.controllerName[0] ? r.padKeys : r.keyboardKeys)[key] = code;
    save();
}

const char* cBrevoldTrackProfile::getControllerName()
{
    return active().controllerName;
}

// Null goes back to the keyboard. Only the record changes here; the input device itself is
// switched by applySettings.
void cBrevoldTrackProfile::setControllerName(const char* name)
{
    tRecord& r = active();
    if (!name) {
        std::memset(r.controllerName, 0, sizeof r.controllerName);
    } else {
        // The mark allows this copy once per profile, so pad keys the player has changed later are
        // not overwritten when the controller is chosen again.
        if (std::strncmp(name, XBOX_360_CONTROLLER, XBOX_360_CONTROLLER_LENGTH) == 0 && !r.padDefaultsApplied) {
            std::memcpy(r.padKeys, XBOX_360_PAD_KEYS, sizeof r.padKeys);
            r.padDefaultsApplied = 1;
        }
        // The whole field goes to the file, so it is cleared first to leave no rest of a longer
        // old name behind the new one.
        std::memset(r.controllerName, 0, sizeof r.controllerName);
        std::snprintf(r.controllerName, sizeof r.controllerName, "%s", name);
    }
    save();
}

uint8_t cBrevoldTrackProfile::getCameraIndex()
{
    return active().cameraIndex;
}
void cBrevoldTrackProfile::setCameraIndex(uint8_t index)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::setCameraIndex", index < NUM_CAMERAS)) return;
    active().cameraIndex = index;
    save();
}

// Either pointer may be null when only one volume is wanted.
void cBrevoldTrackProfile::getVolumes(uint8_t* sound, uint8_t* music)
{
    if (sound) *sound = active().soundVolume;
    if (music) *music = active().musicVolume;
}

// Values above 100 are stored as 100. The change is heard at once, because the options get the
// same scaled volumes as in applySettings.
void cBrevoldTrackProfile::setVolumes(uint8_t sound, uint8_t music)
{
    tRecord& r = active();
    r.soundVolume = sound > MAX_VOLUME ? MAX_VOLUME : sound;
    r.musicVolume = music > MAX_VOLUME ? MAX_VOLUME : music;
    save();
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS))
        options->setVolumes(GLOBAL_VOLUME, r.soundVolume * SOUND_VOLUME_SCALE, r.musicVolume * MUSIC_VOLUME_SCALE);
}

bool cBrevoldTrackProfile::getRaceTypeTutorialShown(uint8_t type)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::getRaceTypeTutorialShown", type < NUM_BREVOLDTRACK_RACE_TYPES))
        return false;
    return active().raceTypeTutorialShown[type] != 0;
}
void cBrevoldTrackProfile::setRaceTypeTutorialShown(uint8_t type)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackProfile::setRaceTypeTutorialShown", type < NUM_BREVOLDTRACK_RACE_TYPES))
        return;
    active().raceTypeTutorialShown[type] = 1;
    save();
}

bool cBrevoldTrackProfile::getCampaignEndingShown()
{
    return active().campaignEndingShown != 0;
}
// Changes memory only; the flag reaches the file with the next save by another setter. The map
// page and the options mark work the same way.
void cBrevoldTrackProfile::setCampaignEndingShown()
{
    active().campaignEndingShown = 1;
}
uint8_t cBrevoldTrackProfile::getCampaignMapPage()
{
    return active().campaignMapPage;
}
void cBrevoldTrackProfile::setCampaignMapPage(uint8_t page)
{
    active().campaignMapPage = page;
}
// Reading also clears the mark, so a second call gives 0 until setOptionsChanged is called again.
uint8_t cBrevoldTrackProfile::takeOptionsChanged()
{
    const uint8_t changed = active().optionsChanged;
    active().optionsChanged = 0;
    return changed;
}
void cBrevoldTrackProfile::setOptionsChanged()
{
    active().optionsChanged = 1;
}
uint8_t cBrevoldTrackProfile::getSpeedMatchHintCount()
{
    return active().speedMatchHintCount;
}
void cBrevoldTrackProfile::increaseSpeedMatchHintCount()
{
    // Held at its top: a count that wrapped would start the hints over.
    if (active().speedMatchHintCount < UINT8_MAX) ++active().speedMatchHintCount;
    save();
}

// Hands the stored menu choices to the options. A choice outside its table is skipped, so the
// options keep the value they had.
void cBrevoldTrackProfile::applyGraphicsSettings(cOptions& options) const
{
    options.setMotionBlur(getMotionBlur());
    options.setDepthOfField(getDepthOfField() != 0);
    options.setAntiAliasing(getPostEffect() != 0);
    // The index is the stored menu choice. Both 2 and 3 lead to 1280 by 720, so the positions
    // behind them must not be closed up.
    static const uint16_t resolutions[][2] = {{800, 450},  {1024, 576},  {1280, 720}, {1280, 720},
                                              {1366, 768}, {1680, 1050}, {1920, 1080}};
    if (getResolution() < sizeof(resolutions) / sizeof(resolutions[0]))
        options.setResolution(resolutions[getResolution()][0], resolutions[getResolution()][1]);
    // The menu counts its detail steps the other way round from the options:
    // its 1 is the options' best level.
    static const int32_t levels[] = {0, 2, 1};
    // The table maps 0 to 0, 1 to 2 and 2 to 1.
    if (getParticles() < 3) options.setParticles(levels[getParticles()]);
    if (getShadow() < 3) options.setShadow(levels[getShadow()]);
    if (getRealReflection() < 3) options.setRealReflection(levels[getRealReflection()]);
    static const float modifiers[] = {1.0f, 1.5f, 2.0f};
    if (getLevelOfDetail() < 3) options.setLodModifiers(modifiers[getLevelOfDetail()], modifiers[getLevelOfDetail()]);
}

// These settings belong to the file and not to a profile, so switching players does not change
// them. The index is not checked; the setters below pass fixed ones. Nothing takes effect until
// applyGraphicsSettings runs.
void cBrevoldTrackProfile::setGlobal(uint8_t index, uint8_t value)
{
    globalSettings[index] = value;
    save();
}
void cBrevoldTrackProfile::setResolution(uint8_t value)
{
    setGlobal(0, value);
}
void cBrevoldTrackProfile::setMotionBlur(uint8_t value)
{
    setGlobal(1, value);
}
void cBrevoldTrackProfile::setDepthOfField(uint8_t value)
{
    // Two settings share byte 2: this one has the low four bits, the post effect the high four.
    // Setting 3 on 0x21 gives 0x23.
    setGlobal(2, uint8_t((globalSettings[2] & 0xF0) | (value & 0x0F)));
}
void cBrevoldTrackProfile::setPostEffect(uint8_t value)
{
    // Setting 1 on 0x23 gives 0x13, with the depth of field in the low bits kept.
    setGlobal(2, uint8_t((globalSettings[2] & 0x0F) | ((value & 0x0F) << 4)));
}
void cBrevoldTrackProfile::setShadow(uint8_t value)
{
    setGlobal(3, value);
}
void cBrevoldTrackProfile::setRealReflection(uint8_t value)
{
    setGlobal(4, value);
}
void cBrevoldTrackProfile::setParticles(uint8_t value)
{
    setGlobal(5, value);
}
void cBrevoldTrackProfile::setLevelOfDetail(uint8_t value)
{
    setGlobal(6, value);
}
void cBrevoldTrackProfile::setPerformanceTestDone()
{
    setGlobal(7, 1);
}
