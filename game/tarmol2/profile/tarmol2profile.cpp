/*
 * Keeps the castle game's players in memory and on disk: a growing array of records plus a fixed
 * table of zombie-mode slots, with one row per player under the same index. Calls that read or
 * change progress go through progressSlot, which picks the slot by active player, difficulty and
 * mode, so callers need not know which table they touch. Most setters end in a save that encodes a
 * whole file anew and replaces the old one. Saves do nothing until load has stored a file name;
 * load then accepts the current layouts and older ones, repairs out-of-range values and keeps a
 * copy of damaged files.
 */
#include "game/tarmol2/profile/tarmol2profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "implementation/base/settingstargets.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/replacefile.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/bytecodec.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// The largest file either format can make is below 10 KB; anything far larger
// is not ours and is refused.
constexpr uint32_t MAX_FILE_SIZE = 1u << 20;
// The campaign map has territories 0-16, so this is 17; the classics are the other 15 of the 32.
// The byte offsets in the readers below assume these two counts.
constexpr uint32_t NUM_MAP_TERRITORIES = ITarmol2Profile::TARMOL2_CLASSICS_START;
constexpr uint32_t NUM_CLASSICS = ITarmol2Profile::NUM_TARMOL2_TERRITORIES - NUM_MAP_TERRITORIES;
constexpr int32_t SOUND_CATEGORY_DEFAULT = 1;
constexpr int32_t SOUND_CATEGORY_MUSIC = 2;

// Little-endian values at byte offsets of a block whose size the caller checked.
uint32_t u32At(const uint8_t* p, size_t offset) { return loadLE32(p + offset); }
int32_t i32At(const uint8_t* p, size_t offset) { return int32_t(loadLE32(p + offset)); }
float floatAt(const uint8_t* p, size_t offset) { return loadLEFloat(p + offset); }

// An unplayed slot is all zero except for the lives, which fall with difficulty: 5 on Easy, 4, 3,
// and 2 on Impossible.
void freshSlot(tTarmol2ProgressSlot& slot, uint32_t difficulty)
{
    std::memset(&slot, 0, sizeof slot);
    slot.lives = int32_t(5 - difficulty);
}

// Decodes one 304-byte slot at fixed offsets. writeSlot emits the same fields in the same order,
// so a change to one needs the same change in the other and a new size in the file header.
void readSlot(const uint8_t* p, tTarmol2ProgressSlot& slot)
{
    std::memset(&slot, 0, sizeof slot);
    slot.totalScore = u32At(p, 0);
    slot.lives = i32At(p, 4);
    slot.classicsUnlockedShown = p[8];
    std::memcpy(slot.perfect, p + 9, sizeof slot.perfect);
    slot.completed = u32At(p, 28);
    // Three scores are stored for every map territory, even those with fewer castles. Territory 2,
    // castle 1 is entry 2 * 3 + 1 = 7, at byte 32 + 28 = 60; the 51 entries end at byte 236.
    for (uint32_t t = 0; t < NUM_MAP_TERRITORIES; ++t)
        for (uint32_t c = 0; c < 3; ++c) slot.bestScores[t][c] = i32At(p, 32 + (t * 3 + c) * 4);
    slot.classicPerfect = u32At(p, 236);
    slot.classicCompleted = u32At(p, 240);
    for (uint32_t i = 0; i < NUM_CLASSICS; ++i) slot.classicBestScores[i] = i32At(p, 244 + i * 4);
}

// Writes field by field instead of copying the struct, so the file does not depend on the
// compiler's padding or on the byte order of the machine.
void writeSlot(tByteWriter& w, const tTarmol2ProgressSlot& slot)
{
    w.writeU32(slot.totalScore);
    w.writeI32(slot.lives);
    w.writeU8(slot.classicsUnlockedShown);
    w.put(slot.perfect, sizeof slot.perfect);
    // The 17 perfect bytes end at offset 26; two zeros bring the next word to 28, where readSlot
    // expects it.
    w.zeros(2);
    w.writeU32(slot.completed);
    for (uint32_t t = 0; t < NUM_MAP_TERRITORIES; ++t)
        for (uint32_t c = 0; c < 3; ++c) w.writeI32(slot.bestScores[t][c]);
    w.writeU32(slot.classicPerfect);
    w.writeU32(slot.classicCompleted);
    for (uint32_t i = 0; i < NUM_CLASSICS; ++i) w.writeI32(slot.classicBestScores[i]);
}

// The per-difficulty progress that the 1032-byte records and the old
// zombie-mode blocks store as parallel arrays.
void readSplitProgress(const uint8_t* p, size_t completed, size_t scores, size_t totals, size_t lives, size_t flags,
                       size_t perfect, tTarmol2ProgressSlot (&slots)[ITarmol2Profile::NUM_DIFFICULTIES])
{
    // Each array holds the four difficulties one after another, so slot d is gathered from six
    // places. The memset leaves the classic levels' fields at zero, as these layouts have no data
    // for them.
    for (uint32_t d = 0; d < ITarmol2Profile::NUM_DIFFICULTIES; ++d) {
        tTarmol2ProgressSlot& slot = slots[d];
        std::memset(&slot, 0, sizeof slot);
        slot.completed = u32At(p, completed + d * 4);
        // A difficulty takes 17 * 3 = 51 scores. For difficulty 1, territory 2, castle 1 the entry
        // is (17 + 2) * 3 + 1 = 58, which lies 232 bytes after the start of the scores.
        for (uint32_t t = 0; t < NUM_MAP_TERRITORIES; ++t)
            for (uint32_t c = 0; c < 3; ++c) slot.bestScores[t][c] = i32At(p, scores + ((d * 17 + t) * 3 + c) * 4);
        slot.totalScore = u32At(p, totals + d * 4);
        slot.lives = i32At(p, lives + d * 4);
        // The old zombie-mode blocks have no such flags; their caller passes size_t(-1) and the
        // field stays 0.
        if (flags != size_t(-1)) slot.classicsUnlockedShown = p[flags + d];
        std::memcpy(slot.perfect, p + perfect + d * 17, sizeof slot.perfect);
    }
}

// Turns any of the three record layouts into the one in-memory form. The first 24 bytes are common
// to all; the caller must have checked that a whole record of the given layout is present. Fields
// an older layout lacks stay 0 from the memset.
void readRecord(const uint8_t* p, int32_t layout, tTarmol2ProfileRecord& r)
{
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.reserved, p, sizeof r.reserved);
    std::memcpy(r.name, p + 8, sizeof r.name);
    r.gender = p[19];
    r.difficulty = i32At(p, 20);
    // These two layouts share the slot area: four slots of 304 bytes from byte 24, ending at 1240.
    // They differ only in what follows.
    if (layout == cTarmol2Profile::RECORD_SIZE || layout == cTarmol2Profile::RECORD_SIZE_1312) {
        for (uint32_t d = 0; d < ITarmol2Profile::NUM_DIFFICULTIES; ++d) readSlot(p + 24 + d * 304, r.progress[d]);
    }
    if (layout == cTarmol2Profile::RECORD_SIZE) {
        std::memcpy(r.achievements, p + 1240, ITarmol2Profile::NUM_TARMOL2_ACHIEVEMENTS);
        r.tutorialState = p[1266];
        r.avatarId = p[1267];
        r.mapPage = p[1268];
        for (uint32_t i = 0; i < ITarmol2Profile::NUM_TARMOL2_INT32_STATS; ++i) r.stats[i] = i32At(p, 1272 + i * 4);
        r.floatStat = floatAt(p, 1312);
        return;
    }
    // Both older records hold achievements 0-24 and statistics 0-8 only.
    size_t tail = 1240;
    // In the 1032-byte layout the parallel arrays run from byte 24 to 960 and the tail starts
    // there. The tail itself is laid out as in the 1312-byte records, so the code below serves
    // both.
    if (layout == cTarmol2Profile::RECORD_SIZE_1032) {
        readSplitProgress(p, 24, 40, 856, 872, 888, 892, r.progress);
        tail = 960;
    }
    // Achievement 25, the tenth statistic and the map page are not in these records and remain 0.
    // With one achievement byte fewer, the tutorial state and avatar sit at tail + 25 and tail +
    // 26.
    std::memcpy(r.achievements, p + tail, 25);
    r.tutorialState = p[tail + 25];
    r.avatarId = p[tail + 26];
    for (uint32_t i = 0; i < 9; ++i) r.stats[i] = i32At(p, tail + 28 + i * 4);
    r.floatStat = floatAt(p, tail + 64);
}

// Mirrors the newest branch of readRecord; older layouts are only read, so a loaded old file takes
// the new layout at its next save.
void writeRecord(tByteWriter& w, const tTarmol2ProfileRecord& r)
{
    w.put(r.reserved, sizeof r.reserved);
    w.put(r.name, sizeof r.name);
    w.writeU8(r.gender);
    w.writeI32(r.difficulty);
    for (const tTarmol2ProgressSlot& slot : r.progress) writeSlot(w, slot);
    w.put(r.achievements, sizeof r.achievements);
    w.writeU8(r.tutorialState);
    w.writeU8(r.avatarId);
    w.writeU8(r.mapPage);
    // Pads from byte 1269 to 1272, where the statistics begin.
    w.zeros(3);
    for (int32_t stat : r.stats) w.writeI32(stat);
    w.writeF32(r.floatStat);
    // The float ends at byte 1316 and the padding at 1320. The bytes written per record must equal
    // the record size in the header, or every record after the first is read from the wrong place.
    w.zeros(4);
}

// Values that index tables elsewhere are brought into range; false when one was not.
bool sanitizeRecord(tTarmol2ProfileRecord& r, uint32_t index, const char* source)
{
    const char* method = "cTarmol2Profile::readProfiles";
    // A name that fills its whole field has no terminator. Its last character is given up for one,
    // since names are handed out as C strings.
    bool clean = r.name[sizeof r.name - 1] == 0;
    r.name[sizeof r.name - 1] = 0;
    // The cast to unsigned catches negative values with the same test: -1 becomes 4294967295,
    // which is not below 4.
    if (uint32_t(r.difficulty) >= ITarmol2Profile::NUM_DIFFICULTIES) {
        KLOG_WRN(MODULE_GAME, method, "%s: player %u has difficulty %d; it is set to 0", source, index, r.difficulty);
        r.difficulty = 0;
        clean = false;
    }
    if (r.avatarId >= ITarmol2Profile::NUM_AVATAR_TYPES) {
        KLOG_WRN(MODULE_GAME, method, "%s: player %u has avatar %u; it is set to 0", source, index, r.avatarId);
        r.avatarId = 0;
        clean = false;
    }
    return clean;
}

// MISSING is the normal state before the first save and needs no action; FAILED means the file
// exists but its contents were not obtained, so load sets it aside.
enum class tRead { OK, MISSING, FAILED };

// The whole file through the file manager (directly while there is none).
// Anything past the cap is not this game's and is refused.
tRead readWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    const std::string resolved = files ? files->resolveName(path.c_str()) : path;
    if (!platform::fileExists(resolved.c_str())) return tRead::MISSING;
    const bool ok = files ? files->readWholeFile(path.c_str(), out) : platform::readWholeFile(resolved.c_str(), out);
    if (!ok || out.size() > MAX_FILE_SIZE) {
        // The output is emptied on failure, so a caller cannot take part of a file, or an
        // oversized one, for its contents.
        out.clear();
        return tRead::FAILED;
    }
    return tRead::OK;
}

// The path a name is written to, by the same rules the file manager opens it with.
std::string writePath(const std::string& path)
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    return platform::resolvePath((files ? files->resolveName(path.c_str()) : path).c_str());
}

// The header checks of readProfiles and readZombieModeProgress, without
// reading or logging: whether a file is this game's at all.
bool looksLikeProfiles(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 8) return false;
    const int32_t layout = i32At(bytes.data(), 0);
    if (layout != cTarmol2Profile::RECORD_SIZE && layout != cTarmol2Profile::RECORD_SIZE_1312 &&
        layout != cTarmol2Profile::RECORD_SIZE_1032)
        return false;
    const uint32_t n = u32At(bytes.data(), 4);
    // The count is tested first, which keeps the product small. Two 1032-byte records need at
    // least 8 + 2064 = 2072 bytes.
    return n <= cTarmol2Profile::MAX_TARMOL2_PLAYERS && bytes.size() - 8 >= size_t(n) * size_t(layout);
}

bool looksLikeZombieModeProgress(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4) return false;
    const int32_t layout = i32At(bytes.data(), 0);
    return layout == cTarmol2Profile::SLOT_SIZE || layout == cTarmol2Profile::ZOMBIE_BLOCK_SIZE_932;
}

// Written beside the target and renamed over it, so that a failed or
// interrupted write leaves the previous file whole.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The tag "profiles" is the same one load passes to removeStaleReplacements, so that leftovers
    // of interrupted writes are found again; keep the two equal.
    return replaceFile(writePath(path), "profiles", bytes.data(), bytes.size());
}

// A file that could not be read whole or correctly would be overwritten by
// the next save; its bytes are kept beside it first.
void keepDamagedFile(const std::string& path, const std::vector<uint8_t>* bytes)
{
    const char* method = "cTarmol2Profile::load";
    const std::string kept = path + ".bad";
    bool ok;
    // With bytes in hand a copy is written and the original stays in place. Without them there is
    // nothing to copy, so the file itself is renamed and the next save creates a new one.
    if (bytes) {
        ok = writeWholeFile(kept, *bytes);
    } else {
        ok = platform::renameFile(writePath(path).c_str(), writePath(kept).c_str());
    }
    if (ok)
        KLOG_MSG(MODULE_GAME, method, "The damaged file %s is kept as %s", path.c_str(), kept.c_str());
    else
        KLOG_ERR(MODULE_GAME, method, "The damaged file %s could not be kept as %s", path.c_str(), kept.c_str());
}

} // namespace

// The zombie-mode table starts fresh, not zeroed, so that a player with no row in the file, or no
// file at all, still has the starting lives of each difficulty.
cTarmol2Profile::cTarmol2Profile()
{
    for (auto& row : zombieModeProgress)
        for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d) freshSlot(row[d], d);
}

// Frees the three arrays this object owns. Nothing is saved here, so statistics changed since the
// last write of the main file are lost.
cTarmol2Profile::~cTarmol2Profile()
{
    delete[] dataFileName;
    delete[] highScoreEntries;
    delete[] players;
}

// The active id may be out of range, because setActiveProfile and the file can set any value.
// Every use of the active player goes through this test or an equal one, and null means no valid
// player. The pointer is good only until the player array is replaced.
tTarmol2ProfileRecord* cTarmol2Profile::activeRecord()
{
    return activePlayerId < nPlayers ? &players[activePlayerId] : nullptr;
}

// The one place where difficulty and mode are turned into storage. ACTIVE_DIFFICULTY (4) becomes
// the player's own, which sanitizeRecord and setDifficulty keep in 0-3; larger values give null.
// In zombie mode the slot comes from the separate table, so progress there leaves the normal
// game's untouched.
tTarmol2ProgressSlot* cTarmol2Profile::progressSlot(uint8_t difficulty)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::progressSlot", difficulty <= ACTIVE_DIFFICULTY)) return nullptr;
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return nullptr;
    const uint32_t d = difficulty == ACTIVE_DIFFICULTY ? uint32_t(record->difficulty) : difficulty;
    if (isZombieMode()) return &zombieModeProgress[activePlayerId][d];
    return &record->progress[d];
}

// Writes only the file that holds the slots of the current mode, matching the choice made in
// progressSlot.
void cTarmol2Profile::saveProgress()
{
    if (isZombieMode())
        saveZombieModeProgress();
    else
        saveProfiles();
}

void cTarmol2Profile::applyVolumes()
{
    auto* sound = settingsTarget<ISoundVolumes>(ClassID::SOUND);
    if (!sound) return;
    sound->setVolume(float(soundVolume) * 0.01f, SOUND_CATEGORY_DEFAULT, nullptr);
    // Music is scaled by a further 0.8: a setting of 100 plays at 0.8, while other sound at 100
    // plays at 1.0. setMusicVolume uses the same factor and must stay in step.
    sound->setVolume(float(musicVolume) * 0.01f * 0.8f, SOUND_CATEGORY_MUSIC, nullptr);
}

// Appends a player, makes it the active one and writes both files. A name too long for its field
// is cut by snprintf, which still terminates it.
void cTarmol2Profile::createProfile(const char* name, uint8_t gender)
{
    const char* method = "cTarmol2Profile::createProfile";
    if (!KCHECK(MODULE_GAME, method, name != NULL)) return;
    KASSERT(MODULE_GAME, method, gender == GENDER_MALE || gender == GENDER_FEMALE);
    // Every player needs a row of the zombie-mode table.
    if (!KCHECK(MODULE_GAME, method, nPlayers < MAX_TARMOL2_PLAYERS)) return;

    // The array is kept at exactly nPlayers elements, so adding one means a new array. Pointers
    // from activeRecord, progressSlot or getName are invalid afterwards.
    auto* grown = new tTarmol2ProfileRecord[nPlayers + 1];
    if (nPlayers) std::memcpy(grown, players, sizeof(tTarmol2ProfileRecord) * nPlayers);
    delete[] players;
    players = grown;

    tTarmol2ProfileRecord& record = players[nPlayers];
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.name, sizeof record.name, "%s", name);
    record.gender = gender;
    for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d) {
        freshSlot(record.progress[d], d);
        // The zombie-mode row with the new player's index is reset too, so the player starts with
        // nothing left from earlier use of that row.
        freshSlot(zombieModeProgress[nPlayers][d], d);
    }
    activePlayerId = nPlayers;
    ++nPlayers;
    saveProfiles();
    saveZombieModeProgress();
}

// Removes a player and closes the gap. Players after it move down by one, so ids held by a caller
// may then mean someone else.
void cTarmol2Profile::deleteProfile(uint32_t profileId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::deleteProfile", profileId < nPlayers)) return;
    for (uint32_t i = profileId; i + 1 < nPlayers; ++i) {
        players[i] = players[i + 1];
        // The rows move together with the records, as the index is the only link between them.
        // Deleting player 1 of 4 moves rows 2 and 3 to 1 and 2.
        std::memcpy(zombieModeProgress[i], zombieModeProgress[i + 1], sizeof zombieModeProgress[i]);
    }
    // The last row has been copied down or belonged to the deleted player; it is made fresh before
    // the count drops.
    for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d) freshSlot(zombieModeProgress[nPlayers - 1][d], d);
    --nPlayers;
    tTarmol2ProfileRecord* shrunk = nPlayers ? new tTarmol2ProfileRecord[nPlayers] : nullptr;
    if (nPlayers) std::memcpy(shrunk, players, sizeof(tTarmol2ProfileRecord) * nPlayers);
    delete[] players;
    players = shrunk;
    // The first player becomes active whichever one was deleted. If none is left, 0 is not below
    // nPlayers and activeRecord answers null.
    activePlayerId = 0;
    saveProfiles();
    saveZombieModeProgress();
}

// The cast makes any negative id other than -1 a huge number, which the range check refuses with
// an empty string. The returned pointer refers to the record itself and lasts until players are
// added, deleted or loaded.
const char* cTarmol2Profile::getName(int32_t requested)
{
    const uint32_t profileId = requested == -1 ? activePlayerId : uint32_t(requested);
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::getName", profileId < nPlayers)) return "";
    return players[profileId].name;
}

uint8_t cTarmol2Profile::getGender()
{
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->gender : 0;
}

uint32_t cTarmol2Profile::getTotalScore(uint8_t difficulty)
{
    tTarmol2ProgressSlot* slot = progressSlot(difficulty);
    return slot ? slot->totalScore : 0;
}

uint8_t cTarmol2Profile::getTutorialState()
{
    // Zombie mode is only open to players who know the game.
    if (isZombieMode()) return 1;
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->tutorialState : 0;
}

void cTarmol2Profile::setTutorialState(uint8_t value)
{
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return;
    record->tutorialState = value;
    saveProfiles();
}

uint8_t cTarmol2Profile::getMapPage()
{
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->mapPage : 0;
}

void cTarmol2Profile::setMapPage(uint8_t value)
{
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return;
    record->mapPage = value;
    saveProfiles();
}

uint8_t cTarmol2Profile::getDifficulty()
{
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? uint8_t(record->difficulty) : 0;
}

void cTarmol2Profile::setDifficulty(uint8_t difficulty)
{
    // The difficulty picks one of four progress slots: nothing else may be stored.
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setDifficulty", difficulty < NUM_DIFFICULTIES)) return;
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return;
    record->difficulty = difficulty;
    saveProfiles();
}

bool cTarmol2Profile::getTerritoryCompleted(uint8_t territoryId, uint8_t difficulty)
{
    if (territoryId > MAX_TARMOL2_TERRITORY_ID) return false;
    tTarmol2ProgressSlot* slot = progressSlot(difficulty);
    if (!slot) return false;
    // Classic levels have a mask of their own that starts at bit 0: territory 17 is bit 0 and 31
    // is bit 14. Map territories use their id as the bit.
    if (territoryId >= TARMOL2_CLASSICS_START)
        return ((slot->classicCompleted >> (territoryId - TARMOL2_CLASSICS_START)) & 1) != 0;
    return ((slot->completed >> territoryId) & 1) != 0;
}

void cTarmol2Profile::setTerritoryCompleted(uint8_t territoryId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setTerritoryCompleted", territoryId <= MAX_TARMOL2_TERRITORY_ID))
        return;
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return;
    if (territoryId >= TARMOL2_CLASSICS_START)
        slot->classicCompleted |= 1u << (territoryId - TARMOL2_CLASSICS_START);
    else
        slot->completed |= 1u << territoryId;
    saveProgress();
}

bool cTarmol2Profile::getLevelPerfect(uint8_t territoryId, uint8_t castleId)
{
    const char* method = "cTarmol2Profile::getLevelPerfect";
    if (!KCHECK(MODULE_GAME, method, territoryId <= MAX_TARMOL2_TERRITORY_ID)) return false;
    if (!KCHECK(MODULE_GAME, method, castleId < getNumTerritoryCastles(territoryId))) return false;
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return false;
    if (territoryId >= TARMOL2_CLASSICS_START)
        return ((slot->classicPerfect >> (territoryId - TARMOL2_CLASSICS_START)) & 1) != 0;
    // On the map each territory has a byte with one bit per castle, so castle 2 of territory 12 is
    // tested with mask 4. Classic levels have a single castle and share one word.
    return ((slot->perfect[territoryId] >> castleId) & 1) != 0;
}

void cTarmol2Profile::setLevelPerfect(uint8_t territoryId, uint8_t castleId)
{
    const char* method = "cTarmol2Profile::setLevelPerfect";
    if (!KCHECK(MODULE_GAME, method, territoryId <= MAX_TARMOL2_TERRITORY_ID)) return;
    if (!KCHECK(MODULE_GAME, method, castleId < getNumTerritoryCastles(territoryId))) return;
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return;
    if (territoryId >= TARMOL2_CLASSICS_START)
        slot->classicPerfect |= 1u << (territoryId - TARMOL2_CLASSICS_START);
    else
        slot->perfect[territoryId] |= uint8_t(1u << castleId);
    saveProgress();
}

uint32_t cTarmol2Profile::getLevelBestScore(uint8_t territoryId, uint8_t castleId, uint8_t difficulty)
{
    if (territoryId > MAX_TARMOL2_TERRITORY_ID || castleId >= getNumTerritoryCastles(territoryId)) return 0;
    tTarmol2ProgressSlot* slot = progressSlot(difficulty);
    if (!slot) return 0;
    if (territoryId >= TARMOL2_CLASSICS_START)
        return uint32_t(slot->classicBestScores[territoryId - TARMOL2_CLASSICS_START]);
    return uint32_t(slot->bestScores[territoryId][castleId]);
}

// Castle ids are checked against the number the territory really has, so with castle 0 as the only
// one of territory 3, castle 1 is refused although the array has room for it.
void cTarmol2Profile::setLevelBestScore(uint32_t score, uint8_t territoryId, uint8_t castleId)
{
    const char* method = "cTarmol2Profile::setLevelBestScore";
    if (!KCHECK(MODULE_GAME, method, territoryId <= MAX_TARMOL2_TERRITORY_ID)) return;
    if (!KCHECK(MODULE_GAME, method, castleId < getNumTerritoryCastles(territoryId))) return;
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return;
    if (territoryId >= TARMOL2_CLASSICS_START)
        slot->classicBestScores[territoryId - TARMOL2_CLASSICS_START] = int32_t(score);
    else
        slot->bestScores[territoryId][castleId] = int32_t(score);

    // The total is summed afresh instead of adjusted by the difference, so replacing a score
    // cannot count it twice. Only castles that exist are added: 30 on the map and the 15 classics.
    // Unsigned arithmetic makes an overflow wrap instead of being undefined.
    uint32_t total = 0;
    for (uint8_t t = 0; t < NUM_MAP_TERRITORIES; ++t)
        for (uint8_t c = 0; c < getNumTerritoryCastles(t); ++c) total += uint32_t(slot->bestScores[t][c]);
    for (int32_t classic : slot->classicBestScores) total += uint32_t(classic);
    slot->totalScore = total;
    saveProgress();
}

int32_t cTarmol2Profile::getLives()
{
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    // Without an active player the answer is 5, the number an Easy game starts with.
    return slot ? slot->lives : 5;
}

void cTarmol2Profile::setLives(int32_t lives)
{
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return;
    slot->lives = lives;
    saveProgress();
}

uint8_t cTarmol2Profile::getClassicsUnlockedShown()
{
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    return slot ? slot->classicsUnlockedShown : 0;
}

void cTarmol2Profile::setClassicsUnlockedShown()
{
    tTarmol2ProgressSlot* slot = progressSlot(ACTIVE_DIFFICULTY);
    if (!slot) return;
    slot->classicsUnlockedShown = 1;
    saveProgress();
}

bool cTarmol2Profile::getAchievementCompleted(uint8_t achievementId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::getAchievementCompleted", achievementId < NUM_TARMOL2_ACHIEVEMENTS))
        return false;
    tTarmol2ProfileRecord* record = activeRecord();
    return record && record->achievements[achievementId];
}

void cTarmol2Profile::setAchievementCompleted(uint8_t achievementId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setAchievementCompleted", achievementId < NUM_TARMOL2_ACHIEVEMENTS))
        return;
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return;
    record->achievements[achievementId] = 1;
    saveProfiles();
}

// Only checks the id; the progress values are not used and nothing is stored.
void cTarmol2Profile::indicateAchievementProgress(uint8_t achievementId, uint32_t, uint32_t)
{
    KASSERT(MODULE_GAME, "cTarmol2Profile::indicateAchievementProgress", achievementId < NUM_TARMOL2_ACHIEVEMENTS);
}

int32_t cTarmol2Profile::getStatInt32Value(uint8_t statId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::getStatInt32Value", statId < NUM_TARMOL2_INT32_STATS)) return 0;
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->stats[statId] : 0;
}

// Changes memory only. Statistics reach the disk with the next operation that writes the main
// file, so frequent updates do not each rewrite it; in zombie mode saveProgress does not write
// them.
void cTarmol2Profile::setStatInt32Value(uint8_t statId, int32_t value)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setStatInt32Value", statId < NUM_TARMOL2_INT32_STATS)) return;
    if (tTarmol2ProfileRecord* record = activeRecord()) record->stats[statId] = value;
}

void cTarmol2Profile::addStatInt32Value(uint8_t statId, int32_t delta)
{
    // The addition is done unsigned, because signed overflow would be undefined: 2147483647 plus 1
    // wraps to the lowest negative value. With a bad id the read gives 0 and the set is refused.
    setStatInt32Value(statId, int32_t(uint32_t(getStatInt32Value(statId)) + uint32_t(delta)));
}

float cTarmol2Profile::getStatFloatValue(uint8_t statId)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::getStatFloatValue", statId < NUM_TARMOL2_FLOAT_STATS)) return 0.0f;
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->floatStat : 0.0f;
}

void cTarmol2Profile::setStatFloatValue(uint8_t statId, float value)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setStatFloatValue", statId < NUM_TARMOL2_FLOAT_STATS)) return;
    if (tTarmol2ProfileRecord* record = activeRecord()) record->floatStat = value;
}

void cTarmol2Profile::addStatFloatValue(uint8_t statId, float delta)
{
    setStatFloatValue(statId, getStatFloatValue(statId) + delta);
}

// The sound system is told even when the value is unchanged; only the save is skipped then. Values
// above 100 are cut first, so 250 is stored and compared as 100.
void cTarmol2Profile::setMusicVolume(uint8_t volume)
{
    if (volume > 100) volume = 100;
    if (auto* sound = settingsTarget<ISoundVolumes>(ClassID::SOUND))
        sound->setVolume(float(volume) * 0.01f * 0.8f, SOUND_CATEGORY_MUSIC, nullptr);
    if (volume == musicVolume) return;
    musicVolume = volume;
    saveProfiles();
}

void cTarmol2Profile::setSoundVolume(uint8_t volume)
{
    if (volume > 100) volume = 100;
    if (auto* sound = settingsTarget<ISoundVolumes>(ClassID::SOUND))
        sound->setVolume(float(volume) * 0.01f, SOUND_CATEGORY_DEFAULT, nullptr);
    if (volume == soundVolume) return;
    soundVolume = volume;
    saveProfiles();
}

void cTarmol2Profile::setFullScreen(uint8_t flag)
{
    if (flag == fullScreen) return;
    fullScreen = flag;
    saveProfiles();
}

// Stores the id without a range check. An id of nPlayers or more amounts to no active player:
// getters then answer their defaults and setters do nothing.
void cTarmol2Profile::setActiveProfile(uint32_t profileId)
{
    activePlayerId = profileId;
    saveProfiles();
}

uint8_t cTarmol2Profile::getAvatarId()
{
    tTarmol2ProfileRecord* record = activeRecord();
    return record ? record->avatarId : 0;
}

void cTarmol2Profile::setAvatarId(uint8_t avatarId)
{
    // The menus index their avatar pictures with it.
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::setAvatarId", avatarId < NUM_AVATAR_TYPES)) return;
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return;
    record->avatarId = avatarId;
    saveProfiles();
}

// Rebuilds the table for the current mode, one entry per player and difficulty with a nonzero
// total, so a player can appear up to four times. It is a snapshot: later scores show only after
// another call, which also invalidates names handed out by getHighScoreEntry.
uint8_t cTarmol2Profile::buildHighScores()
{
    delete[] highScoreEntries;
    highScoreEntries = nullptr;
    nHighScoreEntries = 0;
    const bool zombie = isZombieMode();
    tTarmol2HighScoreEntry entries[MAX_TARMOL2_PLAYERS * NUM_DIFFICULTIES];
    uint32_t n = 0;
    for (uint32_t p = 0; p < nPlayers; ++p) {
        for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d) {
            const uint32_t total = zombie ? zombieModeProgress[p][d].totalScore : players[p].progress[d].totalScore;
            if (total == 0) continue;
            tTarmol2HighScoreEntry& entry = entries[n++];
            std::memset(&entry, 0, sizeof entry);
            std::snprintf(entry.name, sizeof entry.name, "%s", players[p].name);
            entry.score = total;
        }
    }
    // Insertion sort: equal scores stay in player, then difficulty order.
    for (uint32_t i = 1; i < n; ++i) {
        const tTarmol2HighScoreEntry entry = entries[i];
        uint32_t j = i;
        // The comparison is strict, so an entry stops behind an equal one. Totals 50, 70, 50
        // become 70, 50, 50 with the first player's 50 still ahead.
        for (; j > 0 && entries[j - 1].score < entry.score; --j) entries[j] = entries[j - 1];
        entries[j] = entry;
    }
    if (n) {
        highScoreEntries = new tTarmol2HighScoreEntry[n];
        std::memcpy(highScoreEntries, entries, sizeof(tTarmol2HighScoreEntry) * n);
    }
    nHighScoreEntries = uint8_t(n);
    return nHighScoreEntries;
}

const char* cTarmol2Profile::getHighScoreEntry(uint8_t entryId, uint32_t* score)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::getHighScoreEntry", entryId < nHighScoreEntries)) {
        if (score) *score = 0;
        return "";
    }
    if (score) *score = highScoreEntries[entryId].score;
    return highScoreEntries[entryId].name;
}

uint32_t cTarmol2Profile::getBestTotalScore()
{
    tTarmol2ProfileRecord* record = activeRecord();
    if (!record) return 0;
    const tTarmol2ProgressSlot* slots = isZombieMode() ? zombieModeProgress[activePlayerId] : record->progress;
    uint32_t best = 0;
    for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d)
        if (slots[d].totalScore > best) best = slots[d].totalScore;
    return best;
}

// Castles per territory: one for 0-6, two for 7-11, three for 12-15, and one for 16 and the
// classics. The bounds of level scores and perfect bits and the sum of the total all rest on this
// table.
uint8_t cTarmol2Profile::getNumTerritoryCastles(uint8_t territoryId)
{
    if (territoryId <= 6) return 1;
    if (territoryId <= 11) return 2;
    if (territoryId <= 15) return 3;
    return 1;
}

void cTarmol2Profile::deleteProgress(uint8_t difficulty)
{
    if (!KCHECK(MODULE_GAME, "cTarmol2Profile::deleteProgress", activePlayerId < nPlayers)) return;
    tTarmol2ProgressSlot* slot = progressSlot(difficulty);
    if (!slot) return;
    // The real difficulty is needed besides the slot, because freshSlot derives the lives from it:
    // resetting Hard (2) gives 3 lives, whereas the raw argument 4 would give 1.
    const uint32_t d = difficulty == ACTIVE_DIFFICULTY ? uint32_t(players[activePlayerId].difficulty) : difficulty;
    freshSlot(*slot, d);
    saveProgress();
}

std::string cTarmol2Profile::mainFilePath() const
{
    return mainPath;
}

// The zombie-mode file is the main path with "2" appended. Before load there is no main path, and
// the result stays empty too.
std::string cTarmol2Profile::zombieFilePath() const
{
    return mainPath.empty() ? mainPath : mainPath + "2";
}

// Sets the paths, reads both files and applies the volumes. A missing or empty file leaves the
// current state as it is. With a null or empty name no file name is kept, and later saves do
// nothing.
void cTarmol2Profile::load(const char* fileName)
{
    const char* method = "cTarmol2Profile::load";
    if (!KCHECK(MODULE_GAME, method, dataFileName == NULL)) {
        delete[] dataFileName;
        dataFileName = nullptr;
    }
    if (!KCHECK(MODULE_GAME, method, fileName != NULL && fileName[0] != 0)) return;
    dataFileName = duplicateString(fileName);
    mainPath = fileName;
    // Recognises a leading slash or backslash and a drive such as C:/ or C:\. Such a path is used
    // as given; others are placed in the user folder.
    const bool absolute = (mainPath[0] == '/' || mainPath[0] == '\\') || mainPath.find(":/") != std::string::npos ||
                          mainPath.find(":\\") != std::string::npos;
    // The players' files belong in the user folder, not among the game's data.
    // Those kept in the folder all games once shared come along once, when they
    // read as this game's (the racing game names its file the same).
    if (!absolute && adoptSharedUserFile(fileName, looksLikeProfiles))
        adoptSharedUserFile((std::string(fileName) + "2").c_str(), looksLikeZombieModeProgress);
    if (!absolute) mainPath = std::string(getUserFolder()) + mainPath;
    // Done before reading and after the path is final, since the leftovers lie beside the file at
    // its real place.
    removeStaleReplacements(writePath(mainPath), "profiles");
    // A main file without the full-screen byte starts the game full screen.
    fullScreen = 1;

    // Both files go through the same steps and differ only in path and parser. One failing does
    // not stop the other from being read.
    struct {
        std::string path;
        bool (cTarmol2Profile::*parse)(const uint8_t*, size_t, const char*);
    } const files[] = {
        {mainFilePath(), &cTarmol2Profile::readProfiles},
        {zombieFilePath(), &cTarmol2Profile::readZombieModeProgress},
    };
    for (const auto& file : files) {
        std::vector<uint8_t> bytes;
        const tRead read = readWholeFile(file.path, bytes);
        if (read == tRead::FAILED) {
            KLOG_ERR(MODULE_GAME, method, "%s could not be read", file.path.c_str());
            keepDamagedFile(file.path, nullptr);
        } else if (read == tRead::OK && !(this->*file.parse)(bytes.data(), bytes.size(), file.path.c_str())) {
            // The parser may have taken what was usable and still answered false. The original
            // bytes are kept because the next save writes the repaired state over them.
            keepDamagedFile(file.path, &bytes);
        }
    }
    applyVolumes();
}

// Checks the header before touching any member, so an unknown layout or count leaves the present
// players alone. After that it takes what it can, and false means that something was missing or
// had to be changed.
bool cTarmol2Profile::readProfiles(const uint8_t* data, size_t size, const char* source)
{
    const char* method = "cTarmol2Profile::readProfiles";
    if (size == 0) return true;
    if (size < 8) {
        KLOG_ERR(MODULE_GAME, method, "%s: truncated header (%zu bytes)", source, size);
        return false;
    }
    const int32_t layout = i32At(data, 0);
    if (layout != RECORD_SIZE && layout != RECORD_SIZE_1312 && layout != RECORD_SIZE_1032) {
        KLOG_ERR(MODULE_GAME, method, "%s: unknown record size %d", source, layout);
        return false;
    }
    const uint32_t n = u32At(data, 4);
    if (n > MAX_TARMOL2_PLAYERS) {
        KLOG_ERR(MODULE_GAME, method, "%s: %u players, at most %u are possible", source, n, MAX_TARMOL2_PLAYERS);
        return false;
    }

    bool clean = true;
    auto* records = n ? new tTarmol2ProfileRecord[n] : nullptr;
    size_t position = 8;
    uint32_t nTaken = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Comparing what is left avoids adding past the end. Once a record does not fit, position
        // stops moving, so all later ones are zeroed as well; they still count, which keeps
        // indexes in step with the zombie-mode rows.
        if (size - position >= size_t(layout)) {
            readRecord(data + position, layout, records[i]);
            // sanitizeRecord stands first so that it runs on every record; the other way round, &&
            // would skip it after the first bad one.
            clean = sanitizeRecord(records[i], i, source) && clean;
            position += size_t(layout);
            ++nTaken;
        } else {
            std::memset(&records[i], 0, sizeof records[i]);
        }
    }
    if (nTaken < n) {
        KLOG_ERR(MODULE_GAME, method, "%s: %u players named, %u whole records", source, n, nTaken);
        clean = false;
    }
    delete[] players;
    players = records;
    nPlayers = n;

    if (size - position >= 4) {
        activePlayerId = u32At(data, position);
        position += 4;
        uint8_t* const settings[] = {&soundVolume, &musicVolume, &fullScreen};
        for (uint8_t* setting : settings) {
            // The settings are single bytes in the order encodeProfiles writes them, and a file
            // may end before any of them. One that is absent keeps its value, which for full
            // screen is the 1 set by load.
            if (position >= size) break;
            *setting = data[position++];
        }
    }
    for (uint8_t* volume : {&soundVolume, &musicVolume}) {
        if (*volume <= 100) continue;
        KLOG_WRN(MODULE_GAME, method, "%s: volume %u is set to 100", source, *volume);
        *volume = 100;
        clean = false;
    }
    return clean;
}

// The file names no player count; rows are matched to players by position alone. The first word
// tells the current slot layout from the older fixed-size blocks.
bool cTarmol2Profile::readZombieModeProgress(const uint8_t* data, size_t size, const char* source)
{
    const char* method = "cTarmol2Profile::readZombieModeProgress";
    if (size == 0) return true;
    if (size < 4) {
        KLOG_ERR(MODULE_GAME, method, "%s: truncated header (%zu bytes)", source, size);
        return false;
    }
    const int32_t layout = i32At(data, 0);
    if (layout == SLOT_SIZE) {
        for (uint32_t row = 0; row < MAX_TARMOL2_PLAYERS; ++row)
            for (uint32_t d = 0; d < NUM_DIFFICULTIES; ++d) {
                const size_t offset = 4 + (row * NUM_DIFFICULTIES + d) * size_t(SLOT_SIZE);
                // Only slots that lie wholly inside the file are read; the others keep what the
                // table held. Whether the length was right is judged afterwards, so whole slots of
                // a cut-off file are still used.
                if (offset + SLOT_SIZE <= size) readSlot(data + offset, zombieModeProgress[row][d]);
            }
        const size_t rowSize = NUM_DIFFICULTIES * size_t(SLOT_SIZE);
        // A row is 4 * 304 = 1216 bytes, so two players make 4 + 2432 = 2436 bytes. A file of the
        // header alone is valid and holds no rows.
        if ((size - 4) % rowSize != 0 || size - 4 > MAX_TARMOL2_PLAYERS * rowSize) {
            KLOG_ERR(MODULE_GAME, method, "%s: %zu bytes do not hold whole players", source, size);
            return false;
        }
        return true;
    }
    if (layout == ZOMBIE_BLOCK_SIZE_932) {
        static const uint8_t empty[ZOMBIE_BLOCK_SIZE_932] = {};
        for (uint32_t row = 0; row < MAX_TARMOL2_PLAYERS; ++row) {
            const size_t offset = 4 + row * size_t(ZOMBIE_BLOCK_SIZE_932);
            // The old layout has a block for every possible player. One that does not fit is read
            // from a zero block, so readSplitProgress never runs past the end of the data.
            const uint8_t* block = offset + ZOMBIE_BLOCK_SIZE_932 <= size ? data + offset : empty;
            readSplitProgress(block, 0, 16, 832, 848, size_t(-1), 864, zombieModeProgress[row]);
        }
        if (size != 4 + MAX_TARMOL2_PLAYERS * size_t(ZOMBIE_BLOCK_SIZE_932)) {
            KLOG_ERR(MODULE_GAME, method, "%s: %zu bytes where the old layout takes %zu", source, size,
                     4 + MAX_TARMOL2_PLAYERS * size_t(ZOMBIE_BLOCK_SIZE_932));
            return false;
        }
        return true;
    }
    KLOG_ERR(MODULE_GAME, method, "%s: unknown slot size %d", source, layout);
    return false;
}

std::vector<uint8_t> cTarmol2Profile::encodeProfiles() const
{
    std::vector<uint8_t> out;
    // 15 bytes surround the records: 8 of header before them, then the active id (4) and three
    // settings bytes.
    out.reserve(15 + size_t(RECORD_SIZE) * nPlayers);
    tByteWriter w(out);
    w.writeI32(RECORD_SIZE);
    w.writeU32(nPlayers);
    for (uint32_t i = 0; i < nPlayers; ++i) writeRecord(w, players[i]);
    w.writeU32(activePlayerId);
    w.writeU8(soundVolume);
    w.writeU8(musicVolume);
    w.writeU8(fullScreen);
    return out;
}

std::vector<uint8_t> cTarmol2Profile::encodeZombieModeProgress() const
{
    std::vector<uint8_t> out;
    out.reserve(4 + size_t(SLOT_SIZE) * NUM_DIFFICULTIES * nPlayers);
    tByteWriter w(out);
    w.writeI32(SLOT_SIZE);
    // Writes rows for existing players only; the reader finds their number from the file size.
    // Since rows carry no id, their order must be that of the player array.
    for (uint32_t row = 0; row < nPlayers && row < MAX_TARMOL2_PLAYERS; ++row)
        for (const tTarmol2ProgressSlot& slot : zombieModeProgress[row]) writeSlot(w, slot);
    return out;
}

void cTarmol2Profile::saveProfiles()
{
    if (!dataFileName) return;
    const std::string path = mainFilePath();
    // Cleared first so that reportSaveFailure does not report an error left by some earlier call;
    // if it is still 0 afterwards, the text is a plain "write failed".
    errno = 0;
    if (writeWholeFile(path, encodeProfiles()))
        saveFailing = false;
    else
        reportSaveFailure("cTarmol2Profile::saveProfiles", path);
}

// Logs every failure but calls the hook only on the first of a run. The flag is cleared by the
// next successful write of the main file, not by one of the zombie-mode file.
void cTarmol2Profile::reportSaveFailure(const char* method, const std::string& path)
{
    const std::string error = errno ? std::strerror(errno) : "write failed";
    KLOG_ERR(MODULE_GAME, method, "%s could not be written: %s", path.c_str(), error.c_str());
    // Every save writes both files: the player hears of a failing folder once.
    if (!saveFailing && saveFailedHook) saveFailedHook(path, error);
    saveFailing = true;
}

void cTarmol2Profile::saveZombieModeProgress()
{
    if (!dataFileName) return;
    const std::string path = zombieFilePath();
    errno = 0;
    if (!writeWholeFile(path, encodeZombieModeProgress()))
        reportSaveFailure("cTarmol2Profile::saveZombieModeProgress", path);
}
