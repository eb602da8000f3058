/*
 * Tests how a Tarmol2 profile stores its players and settings in profiles.dat and its zombie-mode
 * progress in profiles.dat2. The fixture points the user folder at a temporary directory and
 * registers a file manager and a recording sound service with the kernel; loaded() then builds a
 * profile on top of that. Tests place hand-built bytes in the folder, load them, and check the
 * getters, the log, and the files left behind, including the ".bad" copy of a file set aside. The
 * main file is record size, player count, records, then a 7-byte trailer: active player, sound,
 * music, full screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game/tarmol2/profile/tarmol2profile.h"
#include "implementation/base/settingstargets.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/files.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Stands in for the sound service and records what reaches it. Each call becomes one line,
// category first, so a test can compare the whole sequence in order. %g keeps six significant
// digits, so 0.2f * 0.8f reads as "0.16" despite float rounding.
struct cFakeVolumes : cBase, ISoundVolumes {
    cFakeVolumes() { classId = ClassID::SOUND; }
    void print() override {}
    void echo() override {}
    void setVolume(float volume, int32_t category, const char*) override
    {
        char line[32];
        std::snprintf(line, sizeof(line), "%d %g", category, volume);
        calls.push_back(line);
    }
    std::vector<std::string> calls;
};

// Files built byte by byte, independently of the profile's own writer.
class cBytes {
public:
    // Appenders return the object itself so that calls chain. A chain started on a temporary
    // yields a reference to it, so the result must be copied or used within the same expression.
    cBytes& u8(uint8_t v)
    {
        bytes.push_back(char(v));
        return *this;
    }
    cBytes& u32(uint32_t v)
    {
        // Low byte first: 1320 is 0x528 and is stored as 28 05 00 00.
        for (int s = 0; s < 32; s += 8) u8(uint8_t(v >> s));
        return *this;
    }
    cBytes& text(const char* t, size_t width)
    {
        std::string field(t);
        // Cuts a longer text as well as padding a shorter one. A text that fills the width gets no
        // terminator.
        field.resize(width, '\0');
        bytes += field;
        return *this;
    }
    cBytes& zeros(size_t n)
    {
        bytes.append(n, '\0');
        return *this;
    }
    // A value at a byte offset, for records built as a block of zeros first.
    cBytes& putU32(size_t offset, uint32_t v)
    {
        // Overwrites in place and does not grow the string, so the four bytes must already be
        // there; hence the blocks of zeros first.
        for (int s = 0; s < 32; s += 8) bytes[offset + s / 8] = char(uint8_t(v >> s));
        return *this;
    }
    cBytes& putU8(size_t offset, uint8_t v)
    {
        bytes[offset] = char(v);
        return *this;
    }
    cBytes& append(const cBytes& other)
    {
        bytes += other.bytes;
        return *this;
    }
    std::string bytes;
};

// A file-level flag because the profile takes its query as a plain function pointer, which can't
// carry fixture state. It outlives each test, so both SetUp and TearDown clear it.
bool zombieMode = false;
bool zombieModeQuery() { return zombieMode; }

// Reads a little-endian value from its top byte down: 28 05 00 00 gives 0, 0, 5, then 0x528. The
// cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits. The
// caller must know that offset + 3 lies inside the string.
uint32_t u32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[offset + i]);
    return v;
}

// A current-layout record with a name, a difficulty and a few marks.
cBytes record1320(const char* name, uint32_t difficulty)
{
    cBytes r;
    // The parts before the final zeros add up to 24 bytes: 8 zeros, the name at 8, gender at 19,
    // difficulty at 20. The four 304-byte progress slots start at 24 and end at 1240. The whole
    // block has to exist before the put calls below.
    r.zeros(8).text(name, 11).u8(1).u32(difficulty).zeros(1320 - 24);
    for (uint32_t d = 0; d < 4; ++d) r.putU32(24 + d * 304 + 4, 5 - d); // lives
    // Achievement 25, the map page and statistic 9 are the entries the 1312-byte layout has no
    // room for.
    r.putU8(1240 + 25, 1);                                                // achievement 25
    r.putU8(1268, 1);                                                     // map page
    r.putU32(1272 + 9 * 4, 99);                                           // statistic 9
    return r;
}

// The count written is independent of the records passed, so a test can name more players than the
// file holds. No trailer is added; callers append one when the case needs it.
cBytes mainFile(int32_t recordSize, uint32_t n, const std::vector<cBytes>& records)
{
    cBytes f;
    f.u32(uint32_t(recordSize)).u32(n);
    for (const cBytes& r : records) f.append(r);
    return f;
}

class Tarmol2Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context comes first because the services are registered in it.
        createKernelContext();
        setKernelService(ClassID::FILE_MANAGER, &files);
        setKernelService(ClassID::SOUND, &sound);
        // The data root is elsewhere: the profiles must not land there.
        files.setRootDirectory(dataRoot.path().c_str());
        // The user folder is process-wide, so the earlier value is kept as an own copy and put
        // back in TearDown.
        previousUserFolder = getUserFolder();
        setUserFolder((user.path() + "/").c_str());
        zombieMode = false;
    }
    void TearDown() override
    {
        // The fake services are fixture members, destroyed after TearDown, so the context goes
        // away while they still exist.
        destroyKernelContext();
        setUserFolder(previousUserFolder.c_str());
        zombieMode = false;
    }

    // Builds a profile the way most of the tests need it, with the query set before load runs.
    // Calling it again gives a second object that reads back whatever the first one saved.
    std::unique_ptr<cTarmol2Profile> loaded(const char* name = "profiles.dat")
    {
        auto profile = std::make_unique<cTarmol2Profile>();
        profile->setZombieModeQuery(&zombieModeQuery);
        profile->load(name);
        return profile;
    }
    std::string file(const char* name) const { return readWholeFile(user.file(name)); }
    bool exists(const char* name) const { return platform::fileExists(user.file(name).c_str()); }

    cTempFolder user, dataRoot;
    cWin32FileManager files;
    cFakeVolumes sound;
    std::string previousUserFolder;
};

} // namespace

// The first four bytes decide whose profiles.dat lies in the shared folder: 0x378 is 888, the
// racing game's size, and 0x528 is 1320. Both contents are otherwise identical, with a count of 0.
// The zombie file is the same in both halves and follows the main file: it stays beside the racing
// file and moves along with the other.
TEST_F(Tarmol2Profile, ItsFilesFromTheSharedFolderMoveIntoTarmol2AndTheRacingGamesStay)
{
    cTempDocumentsFolder documents;
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    const std::string castle("\x28\x05\0\0\0\0\0\0", 8);
    // The racing game's file: 888-byte records.
    const std::string racing("\x78\x03\0\0\0\0\0\0", 8);
    const std::string zombie("\x30\x01\0\0", 4);
    documents.folder().write("Korvane/profiles.dat", racing);
    documents.folder().write("Korvane/profiles.dat2", zombie);
    files.setProfileFolder("Tarmol2");
    EXPECT_EQ(std::string(getUserFolder()), documents.shared() + "Tarmol2/");
    // The returned profile is dropped at once; what matters here is what load does to the files.
    loaded();
    EXPECT_EQ(readWholeFile(documents.shared() + "profiles.dat"), racing);
    EXPECT_EQ(readWholeFile(documents.shared() + "profiles.dat2"), zombie);

    // Clears the destination so that the second load starts without profiles of its own.
    platform::removeFile((documents.shared() + "Tarmol2/profiles.dat").c_str());
    platform::removeFile((documents.shared() + "Tarmol2/profiles.dat2").c_str());
    documents.folder().write("Korvane/profiles.dat", castle);
    loaded();
    EXPECT_EQ(readWholeFile(documents.shared() + "Tarmol2/profiles.dat"), castle);
    EXPECT_EQ(readWholeFile(documents.shared() + "Tarmol2/profiles.dat2"), zombie);
    EXPECT_FALSE(platform::fileExists((documents.shared() + "profiles.dat").c_str()));
    EXPECT_FALSE(platform::fileExists((documents.shared() + "profiles.dat2").c_str()));
}

// Ties the structs to the byte offsets the other tests use. The name takes 11 bytes from offset 8,
// so gender falls on 19, and four slots of 304 from offset 24 put the achievements at 1240. A
// field added or reordered shifts the file layout and has to be treated as a new record size.
TEST_F(Tarmol2Profile, RecordsInMemoryHaveTheFileOffsets)
{
    EXPECT_EQ(sizeof(tTarmol2ProgressSlot), 304u);
    EXPECT_EQ(offsetof(tTarmol2ProgressSlot, perfect), 9u);
    EXPECT_EQ(offsetof(tTarmol2ProgressSlot, completed), 28u);
    EXPECT_EQ(offsetof(tTarmol2ProgressSlot, classicCompleted), 240u);
    EXPECT_EQ(sizeof(tTarmol2ProfileRecord), 1320u);
    EXPECT_EQ(offsetof(tTarmol2ProfileRecord, gender), 19u);
    EXPECT_EQ(offsetof(tTarmol2ProfileRecord, difficulty), 20u);
    EXPECT_EQ(offsetof(tTarmol2ProfileRecord, avatarId), 1267u);
    EXPECT_EQ(offsetof(tTarmol2ProfileRecord, mapPage), 1268u);
}

TEST_F(Tarmol2Profile, NewProfileIsActiveAndBothFilesAreWrittenInTheUserFolder)
{
    auto profile = loaded();
    EXPECT_FALSE(exists("profiles.dat")); // loading alone writes nothing
    // Fourteen letters for an 11-byte field: ten are kept and the last byte is the terminator.
    profile->createProfile("ABCDEFGHIJKLMN", ITarmol2Profile::GENDER_FEMALE);
    profile->createProfile("Bo", ITarmol2Profile::GENDER_MALE);

    EXPECT_STREQ(profile->getName(0), "ABCDEFGHIJ");
    EXPECT_EQ(profile->getActiveProfile(), 1u);
    EXPECT_EQ(profile->getGender(), ITarmol2Profile::GENDER_MALE);
    for (uint8_t d = 0; d < 4; ++d) {
        // Starting lives fall with difficulty: 5, 4, 3, 2 for 0 to 3, in normal and in zombie-mode
        // progress alike.
        EXPECT_EQ(profile->getRecord(0)->progress[d].lives, 5 - d);
        EXPECT_EQ(profile->getZombieModeSlot(1, d).lives, 5 - d);
    }

    const std::string dat = file("profiles.dat");
    // 15 is the 8-byte header plus the 7-byte trailer. The size is asserted because the reads
    // below index straight into the string.
    ASSERT_EQ(dat.size(), 15u + 2 * 1320);
    EXPECT_EQ(u32At(dat, 0), 1320u);
    EXPECT_EQ(u32At(dat, 4), 2u);
    EXPECT_EQ(dat.substr(8 + 8, 11), std::string("ABCDEFGHIJ\0", 11));
    EXPECT_EQ(uint8_t(dat[8 + 19]), 1u);
    // Header 8, slots from 24, one slot of 304 on, lives at 4 inside the slot: byte 340.
    EXPECT_EQ(u32At(dat, 8 + 24 + 304 + 4), 4u); // lives at Normal
    EXPECT_EQ(u32At(dat, 8 + 2640), 1u);          // active player
    // The default settings as bytes: sound 100, music 60, full screen 1.
    EXPECT_EQ(dat.substr(12 + 2640), std::string("\x64\x3c\x01", 3));

    const std::string dat2 = file("profiles.dat2");
    // The zombie file holds a 4-byte slot size and then four slots of 304 per player, 1216 in all.
    // It has no player count; the length tells how many rows there are.
    ASSERT_EQ(dat2.size(), 4u + 2 * 1216);
    EXPECT_EQ(u32At(dat2, 0), 304u);
    // Byte 2136: the size field, player 0's row, three slots, then the lives field. 5 - 3 gives 2.
    EXPECT_EQ(u32At(dat2, 4 + 1216 + 3 * 304 + 4), 2u); // player 1, Impossible
    EXPECT_FALSE(platform::fileExists(dataRoot.file("profiles.dat").c_str()));
}

TEST_F(Tarmol2Profile, RoundTripKeepsEveryStoredValue)
{
    {
        auto profile = loaded();
        profile->createProfile("Ann", 1);
        profile->setDifficulty(2);
        // The setter takes score, territory, castle, while the getter takes territory, castle,
        // difficulty. Territory 25 lies in the classic range, which starts at 17, so this score is
        // kept in a different array from the one above.
        profile->setLevelBestScore(1234, 12, 2);
        profile->setLevelBestScore(77, 25, 0);
        profile->setLevelPerfect(9, 1);
        profile->setTerritoryCompleted(30);
        profile->setClassicsUnlockedShown();
        profile->setAchievementCompleted(25);
        profile->setAvatarId(4);
        profile->setMapPage(1);
        profile->setTutorialState(1);
        profile->setStatInt32Value(9, -5);
        profile->setStatFloatValue(0, 2.5f);
        profile->createProfile("Cy", 0);
        zombieMode = true;
        // Cy is active here, so the lives and the 900 points land in zombie row 1 and must not
        // show up in Ann's totals below.
        profile->setLives(11);
        profile->setLevelBestScore(900, 3, 0);
        zombieMode = false;
        profile->setActiveProfile(0); // also saves the statistics above
        profile->setMusicVolume(35);
        profile->setSoundVolume(70);
        profile->setFullScreen(0);
    }
    const std::string dat = file("profiles.dat"), dat2 = file("profiles.dat2");
    auto reloaded = loaded();
    ASSERT_EQ(reloaded->getNumPlayers(), 2u);
    EXPECT_EQ(reloaded->getActiveProfile(), 0u);
    EXPECT_EQ(reloaded->getDifficulty(), 2u);
    // Difficulty 4 stands for the player's own current difficulty, which is 2 here.
    EXPECT_EQ(reloaded->getLevelBestScore(12, 2, 4), 1234u);
    EXPECT_EQ(reloaded->getLevelBestScore(25, 0, 2), 77u);
    // 1234 + 77: the total spans the ordinary and the classic territories.
    EXPECT_EQ(reloaded->getTotalScore(4), 1311u);
    EXPECT_TRUE(reloaded->getLevelPerfect(9, 1));
    EXPECT_TRUE(reloaded->getTerritoryCompleted(30, 4));
    EXPECT_EQ(reloaded->getClassicsUnlockedShown(), 1u);
    EXPECT_TRUE(reloaded->getAchievementCompleted(25));
    EXPECT_EQ(reloaded->getAvatarId(), 4u);
    EXPECT_EQ(reloaded->getMapPage(), 1u);
    EXPECT_EQ(reloaded->getStatInt32Value(9), -5);
    EXPECT_FLOAT_EQ(reloaded->getStatFloatValue(0), 2.5f);
    EXPECT_EQ(reloaded->getMusicVolume(), 35u);
    EXPECT_EQ(reloaded->getSoundVolume(), 70u);
    EXPECT_EQ(reloaded->getFullScreen(), 0u);
    EXPECT_EQ(reloaded->getZombieModeSlot(1, 0).lives, 11);
    EXPECT_EQ(reloaded->getZombieModeSlot(1, 0).totalScore, 900u);
    // Reading and writing again gives the same bytes.
    auto encoded = reloaded->encodeProfiles();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), dat);
    encoded = reloaded->encodeZombieModeProgress();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), dat2);
    EXPECT_FALSE(exists("profiles.dat.bad"));
    EXPECT_FALSE(exists("profiles.dat2.bad"));
}

// Each case gives the bytes of a main file and what is left after loading it. Settings fall back
// to 100, 60 and 1 whenever the trailer can't be reached, as with an unknown record size, even if
// trailer bytes follow. The count in the header is kept when records are missing, but a count
// above seven is refused and leaves no players. An empty file counts as sound.
TEST_F(Tarmol2Profile, MainFileCases)
{
    const cBytes settings = cBytes().u32(0).u8(80).u8(20).u8(0);
    cBytes eightPlayers = mainFile(1320, 8, {});
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t players;
        uint8_t sound, music, fullScreen;
        const char* error; // null: the file is sound and is not set aside
    } cases[] = {
        {"no players, then the settings", mainFile(1320, 0, {}).append(settings).bytes, 0, 80, 20, 0, nullptr},
        {"ends right after the records", mainFile(1320, 1, {record1320("A", 0)}).bytes, 1, 100, 60, 1, nullptr},
        {"three named, two held", mainFile(1320, 3, {record1320("A", 0), record1320("B", 1)}).bytes, 3, 100, 60, 1,
         "3 players named, 2 whole records"},
        {"unknown record size", mainFile(1000, 0, {}).append(settings).bytes, 0, 100, 60, 1,
         "unknown record size 1000"},
        {"more players than the zombie table holds", eightPlayers.bytes, 0, 100, 60, 1, "8 players"},
        {"a huge count", mainFile(1320, 0xFFFFFFFFu, {}).bytes, 0, 100, 60, 1, "4294967295 players"},
        {"header without its count", std::string("\x28\x05\0\0\x01", 5), 0, 100, 60, 1, "truncated header"},
        {"an empty file", "", 0, 100, 60, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the copy set aside by one case would still be there when a later case
        // expects none.
        platform::removeFile(user.file("profiles.dat.bad").c_str());
        user.write("profiles.dat", c.bytes);
        // Opened before the load so that the messages of this case, and not those of an earlier
        // one, are searched.
        LogScope log;
        auto profile = loaded();
        EXPECT_EQ(profile->getNumPlayers(), c.players) << c.what;
        EXPECT_EQ(profile->getSoundVolume(), c.sound) << c.what;
        EXPECT_EQ(profile->getMusicVolume(), c.music) << c.what;
        EXPECT_EQ(profile->getFullScreen(), c.fullScreen) << c.what;
        if (c.error) {
            EXPECT_TRUE(log->contains(c.error)) << c.what << "\n" << log->all();
            EXPECT_EQ(file("profiles.dat.bad"), c.bytes) << c.what;
        } else {
            EXPECT_FALSE(exists("profiles.dat.bad")) << c.what;
        }
    }
    // The record not held is all zero; the two before it are read.
    user.write("profiles.dat", cases[2].bytes);
    LogScope log;
    auto profile = loaded();
    EXPECT_STREQ(profile->getName(1), "B");
    EXPECT_EQ(profile->getRecord(1)->difficulty, 1);
    const tTarmol2ProfileRecord zero = {};
    EXPECT_EQ(std::memcmp(profile->getRecord(2), &zero, sizeof zero), 0);
}

// Feeds records of two earlier sizes, 1312 and 1032 bytes, through load. Fields the older layout
// lacks must come out as zero, and the next save must write 1320-byte records.
TEST_F(Tarmol2Profile, OlderRecordsAreConvertedAndSavedInTheCurrentLayout)
{
    cBytes r1312;
    // This layout has 25 achievements and 9 statistics and no map page, so everything after the
    // achievements sits earlier: tutorial state at 1265, avatar at 1266, statistics from 1268, the
    // float at 1304. 0x40400000 is 3.0f.
    r1312.zeros(1312).putU8(8, 'O').putU8(19, 1).putU32(20, 3);
    r1312.putU32(24 + 3 * 304 + 0, 4321).putU32(24 + 3 * 304 + 244, 17); // Impossible: total, first classic score
    r1312.putU8(1240 + 24, 1).putU8(1265, 1).putU8(1266, 2).putU32(1268 + 8 * 4, 88).putU32(1304, 0x40400000u);

    cBytes r1032;
    // Here progress is stored as one array per field, indexed by difficulty, rather than as one
    // slot per difficulty. Completed bits start at 24, scores at 40, totals at 856, lives at 872,
    // the shown flags at 888 and the perfect marks at 892.
    r1032.zeros(1032).putU8(8, 'P').putU32(20, 1);
    r1032.putU32(24 + 1 * 4, 1u << 6);                  // Normal: territory 6 completed
    // Scores run by difficulty, then 17 territories, then 3 castles: (1 * 17 + 12) * 3 + 2 is
    // entry 89, byte 396.
    r1032.putU32(40 + ((1 * 17 + 12) * 3 + 2) * 4, 500); // Normal: territory 12, castle 2
    r1032.putU32(856 + 4, 500).putU32(872 + 3 * 4, 7).putU8(888 + 1, 1).putU8(892 + 17 + 4, 3);
    r1032.putU8(960 + 24, 1).putU8(985, 1).putU8(986, 3).putU32(988, 42).putU32(1024, 0x3f800000u);

    const cBytes trailer = cBytes().u32(0).u8(50).u8(40).u8(0);
    {
        user.write("profiles.dat", mainFile(1312, 1, {r1312}).append(trailer).bytes);
        auto profile = loaded();
        ASSERT_EQ(profile->getNumPlayers(), 1u);
        const tTarmol2ProfileRecord& r = *profile->getRecord(0);
        EXPECT_STREQ(r.name, "O");
        EXPECT_EQ(r.difficulty, 3);
        EXPECT_EQ(r.progress[3].totalScore, 4321u);
        EXPECT_EQ(r.progress[3].classicBestScores[0], 17);
        EXPECT_EQ(r.achievements[24], 1u);
        EXPECT_EQ(r.achievements[25], 0u);
        EXPECT_EQ(r.tutorialState, 1u);
        EXPECT_EQ(r.avatarId, 2u);
        EXPECT_EQ(r.mapPage, 0u);
        EXPECT_EQ(r.stats[8], 88);
        EXPECT_EQ(r.stats[9], 0);
        EXPECT_FLOAT_EQ(r.floatStat, 3.0f);
        EXPECT_EQ(profile->getSoundVolume(), 50u);

        // The trailer holds 0, so this is a change, and it triggers the save in the new layout.
        profile->setFullScreen(1);
        const std::string saved = file("profiles.dat");
        EXPECT_EQ(saved.size(), 15u + 1320);
        EXPECT_EQ(u32At(saved, 0), 1320u);
    }
    {
        user.write("profiles.dat", mainFile(1032, 1, {r1032}).append(trailer).bytes);
        auto profile = loaded();
        ASSERT_EQ(profile->getNumPlayers(), 1u);
        const tTarmol2ProfileRecord& r = *profile->getRecord(0);
        EXPECT_STREQ(r.name, "P");
        const tTarmol2ProgressSlot& normal = r.progress[1];
        EXPECT_EQ(normal.completed, 1u << 6);
        EXPECT_EQ(normal.bestScores[12][2], 500);
        EXPECT_EQ(normal.totalScore, 500u);
        EXPECT_EQ(normal.classicsUnlockedShown, 1u);
        EXPECT_EQ(normal.perfect[4], 3u);
        // Lives come from their own array as stored: 7 for difficulty 3, and 0 for the ones left
        // zero, with no starting value filled in.
        EXPECT_EQ(r.progress[3].lives, 7);
        EXPECT_EQ(r.progress[0].lives, 0);
        // None of these has a place in the 1032-byte layout. The OR is zero only when all three
        // are.
        EXPECT_EQ(normal.classicPerfect | normal.classicCompleted | uint32_t(normal.classicBestScores[0]), 0u);
        EXPECT_EQ(r.achievements[24], 1u);
        EXPECT_EQ(r.tutorialState, 1u);
        EXPECT_EQ(r.avatarId, 3u);
        EXPECT_EQ(r.stats[0], 42);
        EXPECT_FLOAT_EQ(r.floatStat, 1.0f);
        EXPECT_TRUE(profile->getTerritoryCompleted(6, 1));
    }
    EXPECT_FALSE(exists("profiles.dat.bad"));
}

// No profiles.dat exists here, so there are no players, yet the zombie rows can still be read by
// index. The blocks share one folder and nothing removes the ".bad" copy, so the blocks that
// expect none must run before those that produce one.
TEST_F(Tarmol2Profile, ZombieModeFileCases)
{
    {
        cBytes f;
        f.u32(304).zeros(4 * 304).putU32(4 + 2 * 304 + 4, 9); // row 0, Hard: lives 9
        user.write("profiles.dat2", f.bytes);
        auto profile = loaded();
        EXPECT_EQ(profile->getZombieModeSlot(0, 2).lives, 9);
        // The row in the file replaces the starting values even where it holds zeros; the six rows
        // it doesn't reach keep 5 - d.
        EXPECT_EQ(profile->getZombieModeSlot(0, 0).lives, 0);
        for (uint32_t row = 1; row < 7; ++row)
            for (uint8_t d = 0; d < 4; ++d) EXPECT_EQ(profile->getZombieModeSlot(row, d).lives, 5 - d);
        EXPECT_FALSE(exists("profiles.dat2.bad"));
    }
    {
        cBytes f;
        // The older zombie layout has seven rows of 932 bytes, again one array per field:
        // completed bits at 0, scores at 16, totals at 832, lives at 848, perfect marks at 864.
        f.u32(932).zeros(7 * 932);
        f.putU32(4 + 932 + 0 + 2 * 4, 1u << 3);               // row 1, Hard: territory 3 completed
        // (2 * 17 + 3) * 3 is entry 111, so the score sits 460 bytes into row 1.
        f.putU32(4 + 932 + 16 + ((2 * 17 + 3) * 3) * 4, 250); // its best score
        f.putU32(4 + 932 + 832 + 2 * 4, 250).putU32(4 + 932 + 848 + 2 * 4, 6).putU8(4 + 932 + 864 + 2 * 17 + 3, 1);
        user.write("profiles.dat2", f.bytes);
        auto profile = loaded();
        const tTarmol2ProgressSlot& hard = profile->getZombieModeSlot(1, 2);
        EXPECT_EQ(hard.completed, 1u << 3);
        EXPECT_EQ(hard.bestScores[3][0], 250);
        EXPECT_EQ(hard.totalScore, 250u);
        EXPECT_EQ(hard.lives, 6);
        EXPECT_EQ(hard.perfect[3], 1u);
        EXPECT_EQ(profile->getZombieModeSlot(0, 0).lives, 0);
        EXPECT_FALSE(exists("profiles.dat2.bad"));
    }
    {
        // The old layout cut short: every row is cleared, lives included.
        user.write("profiles.dat2", cBytes().u32(932).zeros(100).bytes);
        LogScope log;
        auto profile = loaded();
        for (uint32_t row = 0; row < 7; ++row)
            for (uint8_t d = 0; d < 4; ++d) EXPECT_EQ(profile->getZombieModeSlot(row, d).lives, 0);
        EXPECT_TRUE(log->contains("the old layout takes"));
        EXPECT_EQ(file("profiles.dat2.bad").size(), 104u);
    }
    {
        user.write("profiles.dat2", cBytes().u32(305).zeros(1216).bytes);
        LogScope log;
        auto profile = loaded();
        // An unknown slot size leaves the starting values alone, 5 - 1 here, unlike the cut old
        // layout above, which clears them.
        EXPECT_EQ(profile->getZombieModeSlot(0, 1).lives, 4);
        EXPECT_TRUE(log->contains("unknown slot size 305"));
    }
}

// Cuts both files at every possible length and reads each piece straight from memory, without
// load. The results are checked against a profile loaded from the uncut files, so that one must be
// right first; the two asserts on its lives see to that.
TEST_F(Tarmol2Profile, TruncationsAtEveryLengthReadOnlyWholeParts)
{
    std::string dat, dat2;
    {
        auto profile = loaded();
        profile->createProfile("First", 0);
        profile->setLevelBestScore(10, 0, 0);
        profile->createProfile("Second", 1);
        profile->setLevelBestScore(20, 1, 0);
        zombieMode = true;
        profile->setLives(30); // row 1, Easy
        profile->setActiveProfile(0);
        profile->setLives(20); // row 0, Easy
        zombieMode = false;
        dat = file("profiles.dat");
        dat2 = file("profiles.dat2");
    }
    auto whole = loaded();
    ASSERT_EQ(whole->getZombieModeSlot(0, 0).lives, 20);
    ASSERT_EQ(whole->getZombieModeSlot(1, 0).lives, 30);
    LogScope log;
    for (size_t length = 0; length < dat.size(); ++length) {
        // An exact-size copy, so that reading one byte too far is caught.
        std::vector<uint8_t> bytes(dat.begin(), dat.begin() + long(length));
        // A new object for each length, because parts that were not read are expected to hold
        // their starting values.
        cTarmol2Profile profile;
        const bool sound = profile.readProfiles(bytes.data(), bytes.size(), "cut");
        // Both records end at 2648. A cut beyond that falls in the trailer and still counts as
        // sound; a cut inside the header or a record does not.
        EXPECT_EQ(sound, length == 0 || length >= 8 + 2 * 1320u) << length;
        // Whole records only: at length 1336, (1336 - 8) / 1320 gives 1. The header's count of 2
        // stands as soon as the 8 header bytes are there.
        const uint32_t held = length < 8 ? 0 : uint32_t((length - 8) / 1320);
        ASSERT_EQ(profile.getNumPlayers(), length < 8 ? 0u : 2u) << length;
        for (uint32_t i = 0; i < held && i < 2; ++i)
            EXPECT_EQ(std::memcmp(profile.getRecord(i), whole->getRecord(i), sizeof(tTarmol2ProfileRecord)), 0);
    }
    for (size_t length = 0; length < dat2.size(); ++length) {
        std::vector<uint8_t> bytes(dat2.begin(), dat2.begin() + long(length));
        cTarmol2Profile profile;
        const bool sound = profile.readZombieModeProgress(bytes.data(), bytes.size(), "cut");
        // Soundness goes by whole player rows of 1216 bytes, while reading goes by single slots.
        // At length 1000 the file is not sound, yet three slots, (1000 - 4) / 304, are taken from
        // it.
        EXPECT_EQ(sound, length == 0 || length == 4 || length == 4 + 1216u) << length;
        // A slot cut short keeps its value from construction.
        const size_t held = length < 4 ? 0 : (length - 4) / 304;
        for (uint32_t s = 0; s < 8; ++s) {
            // Slot s belongs to row s / 4 and difficulty s % 4.
            const int32_t lives = s < held ? whole->getZombieModeSlot(s / 4, s % 4).lives : int32_t(5 - s % 4);
            EXPECT_EQ(profile.getZombieModeSlot(s / 4, s % 4).lives, lives) << length;
        }
    }
    // Through load, a cut file is set aside whole before any save can replace it.
    const std::string cut = dat.substr(0, 8 + 1320 + 600);
    user.write("profiles.dat", cut);
    auto profile = loaded();
    EXPECT_EQ(file("profiles.dat.bad"), cut);
    profile->setActiveProfile(0);
    EXPECT_EQ(file("profiles.dat.bad"), cut);
    // The count of 2 survived the cut, so the save writes two full records again and the short
    // file is gone. That is why the copy has to be made during load.
    EXPECT_EQ(file("profiles.dat").size(), 15u + 2 * 1320);
}

// The file has the right length throughout; only the values are off. Difficulty and avatar fall
// back to 0, volumes are capped at 100, and the name is ended after ten letters. The file is still
// set aside, so the original values are not lost at the next save.
TEST_F(Tarmol2Profile, HostileValuesInARecordAreBroughtIntoRange)
{
    cBytes r = record1320("", 99);
    for (size_t i = 8; i < 19; ++i) r.putU8(i, 'X'); // no terminator
    r.putU8(1267, 200);                              // avatar
    user.write("profiles.dat", mainFile(1320, 1, {r}).u32(0).u8(250).u8(101).u8(1).bytes);
    LogScope log;
    auto profile = loaded();
    // With -1 in place of an index, the name of the active player comes back, here the single one.
    EXPECT_STREQ(profile->getName(-1), "XXXXXXXXXX");
    EXPECT_EQ(profile->getDifficulty(), 0u);
    EXPECT_EQ(profile->getLives(), 5);
    EXPECT_EQ(profile->getAvatarId(), 0u);
    EXPECT_EQ(profile->getSoundVolume(), 100u);
    EXPECT_EQ(profile->getMusicVolume(), 100u);
    EXPECT_TRUE(log->contains("difficulty 99"));
    EXPECT_TRUE(log->contains("avatar 200"));
    EXPECT_TRUE(exists("profiles.dat.bad"));
}

TEST_F(Tarmol2Profile, UnreadableFileIsMovedAsideNotOverwritten)
{
    // A directory can't be read as a file, whatever rights the user running the test has, which
    // makes the failure dependable.
    ASSERT_EQ(mkdir(user.file("profiles.dat").c_str(), 0755), 0);
    LogScope log;
    auto profile = loaded();
    EXPECT_TRUE(log->contains("could not be read"));
    struct stat info {};
    ASSERT_EQ(stat(user.file("profiles.dat.bad").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // With the directory renamed, the path is free and the new profile can be saved.
    profile->createProfile("New", 0);
    EXPECT_EQ(file("profiles.dat").size(), 15u + 1320);
}

TEST_F(Tarmol2Profile, FailedWriteIsLoggedAndLeavesNoTemporaryFile)
{
    auto profile = loaded();
    // Made after the load, which would otherwise move the directory aside as in the test above.
    ASSERT_EQ(mkdir(user.file("profiles.dat2").c_str(), 0755), 0);
    LogScope log;
    profile->createProfile("Ann", 0);
    EXPECT_TRUE(log->contains("profiles.dat2 could not be written: Is a directory")) << log->all();
    // The two files are written separately: the failure of the zombie file does not hold back the
    // main one.
    EXPECT_EQ(file("profiles.dat").size(), 15u + 1320);
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(user.path()))
        listing.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. Comparing the full listing catches any leftover
    // file, whatever it is called.
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, (std::vector<std::string>{"profiles.dat", "profiles.dat2"}));
}

// Zombie rows are tied to players by index alone, so deleting a player has to shift the rows
// together with the records, or C would inherit B's progress.
TEST_F(Tarmol2Profile, DeleteMovesLaterPlayersAndTheirZombieRows)
{
    auto profile = loaded();
    zombieMode = true;
    for (const char* name : {"A", "B", "C"}) {
        profile->createProfile(name, 0);
        // Creating a player makes it active, so each one writes to its own row: 65, 66 and 67
        // lives.
        profile->setLives(int32_t(name[0])); // this player's zombie-mode row, Easy
    }
    zombieMode = false;
    profile->deleteProfile(1);
    ASSERT_EQ(profile->getNumPlayers(), 2u);
    EXPECT_STREQ(profile->getName(1), "C");
    EXPECT_EQ(profile->getZombieModeSlot(1, 0).lives, 'C');
    // The row freed at the end goes back to its starting values, ready for a new player.
    EXPECT_EQ(profile->getZombieModeSlot(2, 0).lives, 5);
    // C was active before the deletion; the choice goes back to player 0 and does not follow C to
    // its new index.
    EXPECT_EQ(profile->getActiveProfile(), 0u);
    EXPECT_EQ(u32At(file("profiles.dat"), 4), 2u);
    EXPECT_EQ(file("profiles.dat2").size(), 4u + 2 * 1216);

    // The two files stay in step when they are read back.
    auto reloaded = loaded();
    EXPECT_STREQ(reloaded->getName(1), "C");
    EXPECT_EQ(reloaded->getZombieModeSlot(1, 0).lives, 'C');
}

TEST_F(Tarmol2Profile, BestScoresTotalsAndBits)
{
    auto profile = loaded();
    // Getters answer without a player too: nothing completed and the starting lives of the lowest
    // difficulty.
    EXPECT_FALSE(profile->getTerritoryCompleted(5, 4)); // no players
    EXPECT_EQ(profile->getLives(), 5);
    profile->createProfile("Ann", 0);
    profile->setDifficulty(1);
    profile->setLevelBestScore(200, 3, 0);
    profile->setLevelBestScore(50, 20, 0);
    profile->setLevelBestScore(1000, 12, 2);
    // 200 + 50 + 1000. After 500 replaces the 1000 below, the total drops to 750, so it follows
    // the stored scores and not the best ever reached.
    EXPECT_EQ(profile->getTotalScore(1), 1250u);
    profile->setLevelBestScore(500, 12, 2); // stored without comparing
    EXPECT_EQ(profile->getTotalScore(4), 750u);
    EXPECT_EQ(profile->getTotalScore(0), 0u);
    EXPECT_EQ(profile->getLevelBestScore(12, 2, 4), 500u);
    EXPECT_EQ(profile->getBestTotalScore(), 750u);

    profile->setLevelPerfect(20, 0);
    // Classic territories count from 17, so 20 is bit 3 of one shared mask. Ordinary territories
    // have a mask each with one bit per castle: castle 2 of territory 13 gives 4.
    EXPECT_EQ(profile->getRecord(0)->progress[1].classicPerfect, 1u << 3);
    EXPECT_TRUE(profile->getLevelPerfect(20, 0));
    profile->setLevelPerfect(13, 2);
    EXPECT_EQ(profile->getRecord(0)->progress[1].perfect[13], 4u);
    profile->setTerritoryCompleted(5);
    EXPECT_TRUE(profile->getTerritoryCompleted(5, 4));
    EXPECT_FALSE(profile->getTerritoryCompleted(5, 0));
    // A territory outside the range reads as not completed.
    EXPECT_FALSE(profile->getTerritoryCompleted(40, 4));

    profile->deleteProgress(4);
    EXPECT_EQ(profile->getTotalScore(4), 0u);
    // The slot returns to its starting state, not to zeros: 5 - 1 at difficulty 1.
    EXPECT_EQ(profile->getLives(), 4);
    EXPECT_FALSE(profile->getTerritoryCompleted(5, 1));
}

// The same setters and getters switch to the zombie slot while the query returns true. The main
// file must stay byte for byte as it was, and leaving the mode must bring back the normal values.
TEST_F(Tarmol2Profile, ZombieModeUsesItsOwnProgressAndOnlyWritesItsFile)
{
    auto profile = loaded();
    profile->createProfile("Ann", 0);
    const std::string dat = file("profiles.dat");
    zombieMode = true;
    // Zombie mode reports 1 regardless of the stored state, which is still 0 when the mode ends.
    EXPECT_EQ(profile->getTutorialState(), 1u);
    profile->setLives(9);
    profile->setLevelBestScore(300, 2, 0);
    profile->setTerritoryCompleted(2);
    EXPECT_EQ(profile->getLives(), 9);
    EXPECT_EQ(profile->getBestTotalScore(), 300u);
    EXPECT_EQ(file("profiles.dat"), dat);
    // Row 0, Easy: 4 bytes for the slot size, then 4 to reach the lives.
    EXPECT_EQ(u32At(file("profiles.dat2"), 4 + 4), 9u);
    zombieMode = false;
    EXPECT_EQ(profile->getTutorialState(), 0u);
    EXPECT_EQ(profile->getLives(), 5);
    EXPECT_FALSE(profile->getTerritoryCompleted(2, 4));
}

// Category 1 carries the sound volume as a fraction of 100. Category 2 carries the music with a
// further factor of 0.8, so 20 becomes 0.16 and 100 becomes 0.8. Loading sends both.
TEST_F(Tarmol2Profile, VolumesAreClampedSentToTheSoundAndSavedWhenChanged)
{
    user.write("profiles.dat", mainFile(1320, 0, {}).u32(0).u8(80).u8(20).u8(0).bytes);
    auto profile = loaded();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"1 0.8", "2 0.16"}));
    sound.calls.clear();
    profile->setMusicVolume(250);
    EXPECT_EQ(profile->getMusicVolume(), 100u);
    // Equal to the clamped value already held, yet it still reaches the sound service: the list
    // below has "2 0.8" twice.
    profile->setMusicVolume(100);
    profile->setSoundVolume(50);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"2 0.8", "2 0.8", "1 0.5"}));
    EXPECT_EQ(file("profiles.dat"), mainFile(1320, 0, {}).u32(0).u8(50).u8(100).u8(0).bytes);
}

// Each player and difficulty with a score makes its own entry, so Ann appears twice, while Dee,
// who has none, is left out. Ann's 500 comes before Bo's because her index is lower.
TEST_F(Tarmol2Profile, HighScoresKeepPlayerOrderForEqualTotals)
{
    auto profile = loaded();
    const struct {
        const char* name;
        uint8_t difficulty;
        uint32_t score;
    } runs[] = {{"Ann", 0, 300}, {"Ann", 2, 500}, {"Bo", 0, 500}, {"Cy", 1, 100}};
    for (const char* name : {"Ann", "Bo", "Cy", "Dee"}) profile->createProfile(name, 0);
    for (const auto& run : runs) {
        // Turns the first letter into the player index, which works because the players are
        // created in alphabetical order.
        profile->setActiveProfile(run.name[0] - 'A');
        profile->setDifficulty(run.difficulty);
        profile->setLevelBestScore(run.score, 0, 0);
    }
    ASSERT_EQ(profile->buildHighScores(), 4u);
    const std::pair<std::string, uint32_t> expected[] = {{"Ann", 500}, {"Bo", 500}, {"Ann", 300}, {"Cy", 100}};
    for (uint8_t i = 0; i < 4; ++i) {
        // Reset each time so that a score left from the previous entry can't pass for this one.
        uint32_t score = 0;
        EXPECT_EQ(profile->getHighScoreEntry(i, &score), expected[i].first);
        EXPECT_EQ(score, expected[i].second);
    }
    zombieMode = true;
    EXPECT_EQ(profile->buildHighScores(), 0u);
}

// Each case passes a bad argument, often the first value past the limit, and expects the failed
// condition in the log. The cases share one profile, and the file is compared after each, so a
// case that changes something is caught at once. The last one shows that a profile can be loaded
// once only.
TEST_F(Tarmol2Profile, ArgumentsOutOfRangeAreLoggedAndChangeNothing)
{
    auto profile = loaded();
    profile->createProfile("Ann", 0);
    const std::string dat = file("profiles.dat");
    const struct {
        const char* expected;
        void (*call)(cTarmol2Profile&);
    } cases[] = {
        {"profileId < nPlayers", [](cTarmol2Profile& p) { EXPECT_STREQ(p.getName(3), ""); }},
        {"profileId < nPlayers", [](cTarmol2Profile& p) { p.deleteProfile(1); }},
        {"name != NULL", [](cTarmol2Profile& p) { p.createProfile(nullptr, 0); }},
        {"difficulty < NUM_DIFFICULTIES", [](cTarmol2Profile& p) { p.setDifficulty(4); }},
        {"difficulty <= ACTIVE_DIFFICULTY", [](cTarmol2Profile& p) { EXPECT_EQ(p.getTotalScore(5), 0u); }},
        {"territoryId <= MAX_TARMOL2_TERRITORY_ID", [](cTarmol2Profile& p) { p.setTerritoryCompleted(32); }},
        {"territoryId <= MAX_TARMOL2_TERRITORY_ID", [](cTarmol2Profile& p) { p.setLevelBestScore(5, 40, 0); }},
        {"castleId < getNumTerritoryCastles(territoryId)", [](cTarmol2Profile& p) { p.setLevelPerfect(3, 1); }},
        {"castleId < getNumTerritoryCastles(territoryId)", [](cTarmol2Profile& p) { p.setLevelBestScore(5, 20, 1); }},
        {"achievementId < NUM_TARMOL2_ACHIEVEMENTS", [](cTarmol2Profile& p) { p.setAchievementCompleted(26); }},
        {"achievementId < NUM_TARMOL2_ACHIEVEMENTS",
         [](cTarmol2Profile& p) { p.indicateAchievementProgress(30, 1, 2); }},
        {"statId < NUM_TARMOL2_INT32_STATS", [](cTarmol2Profile& p) { p.addStatInt32Value(10, 1); }},
        {"statId < NUM_TARMOL2_FLOAT_STATS", [](cTarmol2Profile& p) { p.setStatFloatValue(1, 1.0f); }},
        {"avatarId < NUM_AVATAR_TYPES", [](cTarmol2Profile& p) { p.setAvatarId(5); }},
        {"entryId < nHighScoreEntries", [](cTarmol2Profile& p) {
             // Starts at a value other than 0 to show that the call writes 0 when there is no such
             // entry.
             uint32_t score = 7;
             EXPECT_STREQ(p.getHighScoreEntry(0, &score), "");
             EXPECT_EQ(score, 0u);
         }},
        {"dataFileName == NULL", [](cTarmol2Profile& p) { p.load("profiles.dat"); }},
    };
    for (const auto& c : cases) {
        LogScope log;
        c.call(*profile);
        EXPECT_TRUE(log->contains(c.expected)) << c.expected << "\n" << log->all();
        EXPECT_EQ(file("profiles.dat"), dat) << c.expected;
    }
    EXPECT_EQ(profile->getNumPlayers(), 1u);

    // The zombie-mode table has seven rows: an eighth player is refused.
    for (const char* name : {"B", "C", "D", "E", "F", "G"}) profile->createProfile(name, 0);
    LogScope log;
    profile->createProfile("H", 1);
    EXPECT_TRUE(log->contains("nPlayers < MAX_TARMOL2_PLAYERS"));
    EXPECT_EQ(profile->getNumPlayers(), 7u);
}

// Until load gives it a file name, a profile works in memory alone: the player is added and the
// setters run, but there is no path to save to. No zombie-mode query is set here either.
TEST_F(Tarmol2Profile, NothingIsWrittenBeforeLoad)
{
    cTarmol2Profile profile;
    profile.createProfile("Ann", 0);
    profile.setMusicVolume(10);
    EXPECT_EQ(profile.getNumPlayers(), 1u);
    EXPECT_EQ(profile.mainFilePath(), "");
    EXPECT_FALSE(exists("profiles.dat"));
    EXPECT_FALSE(exists("profiles.dat2"));
}
