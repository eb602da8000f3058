/*
 * Checks the player profile both through its getters and through the bytes of its file: new
 * records, round trips, backups, damaged files, failed saves and the rules on races, paints, keys
 * and achievements. The fixture sets up a bare kernel with a real file manager, a recording Steam
 * object and a pad list, and points the user folder at a temporary one. Profile setters save at
 * once, so a second profile object that loads afterwards sees the change. Tests that damage a file
 * write it between two such objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config/options.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filemanager.h"
#include "kernel/win32/input.h"
#include "network/steam.h"
#include "platform/os/files.h"
#include "support/bareinput.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Keeps the two kinds of achievement call as text, so that a case can compare the whole list,
// including an empty one.
class cRecordingSteam : public cSteam {
public:
    void setAchievement(const char* name) override { calls.push_back(std::string("set ") + name); }
    void indicateAchievementProgress(const char* name, uint32_t value, uint32_t maximum) override
    {
        calls.push_back("progress " + std::string(name) + " " + std::to_string(value) + "/" + std::to_string(maximum));
    }
    std::vector<std::string> calls;
};

// A pad that has nothing but a name, which is what a profile stores to find its controller again.
class cPad : public cJoystickBase {
public:
    explicit cPad(const char* name) { setName(name); }
    void addForce(uint8_t, float, uint8_t, float) override {}
    void update() override {}
};

// The pads are borrowed from the test, which must keep them alive while they are listed. An index
// past the end gives null.
class cPadInput : public cBareInput {
public:
    uint8_t getNumJoysticks() override { return uint8_t(pads.size()); }
    IJoystick* getJoystick(uint8_t index) override { return index < pads.size() ? pads[index] : nullptr; }
    void setActiveJoystick(IJoystick* joystick) override { active = joystick; }
    std::vector<IJoystick*> pads;
    IJoystick* active = nullptr;
};

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads a little-endian word from its highest byte down. The bytes 78 03 00 00 give 0x378 = 888.
// The caller must make sure that four bytes follow the offset.
int32_t wordAt(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[offset + i]);
    return v;
}

// A header of 20 bytes and five records of 888 bytes make 4460. The header has the format word at
// 0, the active profile at 4, eight settings bytes at 8 and the record count at 16.
constexpr size_t FULL_FILE = 20 + 5 * 888;

class BrevoldTrackProfile : public testing::Test {
protected:
    // The context has to exist before services are registered in it. The user folder ends in a
    // slash because file names are appended to it directly.
    BrevoldTrackProfile()
    {
        createKernelContext();
        setKernelService(ClassID::FILE_MANAGER, files);
        setKernelService(ClassID::STEAM, steam);
        setKernelService(ClassID::INPUT, input);
        setUserFolder((folder.path() + "/").c_str());
    }
    // The services are taken out of the kernel before they are deleted, so it never holds a
    // pointer to a dead object; the context goes last.
    ~BrevoldTrackProfile() override
    {
        setUserFolder("");
        setKernelService(ClassID::FILE_MANAGER, nullptr);
        setKernelService(ClassID::STEAM, nullptr);
        setKernelService(ClassID::INPUT, nullptr);
        delete files;
        delete steam;
        delete input;
        destroyKernelContext();
    }
    std::string mainFile() const { return folder.file("profiles.dat"); }
    std::string backupFile() const { return folder.file("profiles.dat.backup"); }

    LogScope log;
    cTempFolder folder;
    cWin32FileManager* files = new cWin32FileManager();
    cRecordingSteam* steam = new cRecordingSteam();
    cPadInput* input = new cPadInput();
};

} // namespace

TEST_F(BrevoldTrackProfile, FirstStartWritesFiveNewRecords)
{
    cBrevoldTrackProfile profile;
    profile.load();
    const std::string file = readWholeFile(mainFile());
    ASSERT_EQ(file.size(), FULL_FILE);
    EXPECT_EQ(wordAt(file, 0), 888);
    EXPECT_EQ(wordAt(file, 4), 0);
    EXPECT_EQ(wordAt(file, 16), 5);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 16), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 2, 0}));

    EXPECT_EQ(profile.getActiveProfile(), 0u);
    EXPECT_EQ(profile.getControlKey(0), 200);
    EXPECT_EQ(profile.getControlKey(9), 32);
    uint8_t sound = 0, music = 0;
    profile.getVolumes(&sound, &music);
    EXPECT_EQ(sound, 100);
    EXPECT_EQ(music, 100);
    EXPECT_TRUE(profile.getCarUnlocked(0));
    EXPECT_TRUE(profile.getCarUnlocked(5));
    EXPECT_FALSE(profile.getCarUnlocked(1));
    // The starting cars count as already announced, so a new player gets no unlock message for
    // them.
    EXPECT_TRUE(profile.getCarUnlockedMessageShown(5));
    EXPECT_TRUE(profile.getCampaignRaceUsed(2));
    EXPECT_FALSE(profile.getCampaignRaceUsed(3));
    // 255 means that no countdown is running for the race.
    EXPECT_EQ(profile.getCampaignRaceCountdown(37), 255);
    EXPECT_EQ(profile.getCarNumUnlockedPaint(14), 1);
    // The record's fixed offsets in the file: races 0-2 flags 3, cars 0 and 5 unlocked, volumes, pad keys.
    const size_t record = 20;
    // Race 0 starts at 128 in the record; its byte 6 holds the flags and byte 7 the countdown.
    EXPECT_EQ(uint8_t(file[record + 128 + 6]), 3);
    EXPECT_EQ(uint8_t(file[record + 128 + 7]), 255);
    EXPECT_EQ(uint8_t(file[record + 432 + 12]), 1);
    EXPECT_EQ(uint8_t(file[record + 690 + 5]), 1);
    EXPECT_EQ(uint8_t(file[record + 745]), 100);
    EXPECT_EQ(uint8_t(file[record + 638]), 200);
    // 301 does not fit in one byte: the low byte is 45 and the high byte 1. The pad set follows
    // the keyboard set at 638, ten keys of two bytes later.
    EXPECT_EQ(uint8_t(file[record + 658]), 301 & 0xFF);
    EXPECT_EQ(uint8_t(file[record + 659]), 301 >> 8);
}

// Every game once kept its "profiles.dat" in the one folder "Korvane/".
TEST_F(BrevoldTrackProfile, ItsOwnFileFromTheSharedFolderMovesIntoItsFolderOnce)
{
    { cBrevoldTrackProfile first; first.load(); }
    // Taken after the first profile object is gone, these bytes are a genuine file that load will
    // accept as its own.
    const std::string own = readWholeFile(mainFile());
    ASSERT_EQ(own.size(), FULL_FILE);

    cTempDocumentsFolder documents;
    documents.folder().write("Korvane/profiles.dat", own);
    documents.folder().write("Korvane/profiles.dat.backup", own);
    ASSERT_TRUE(setGameUserFolder("BrevoldTrack"));
    EXPECT_EQ(std::string(getUserFolder()), documents.shared() + "BrevoldTrack/");
    { cBrevoldTrackProfile moved; moved.load(); }
    EXPECT_EQ(readWholeFile(documents.shared() + "BrevoldTrack/profiles.dat"), own);
    EXPECT_TRUE(platform::fileExists((documents.shared() + "BrevoldTrack/profiles.dat.backup").c_str()));
    // The file was moved, not copied, so a later start finds nothing to move a second time.
    EXPECT_FALSE(platform::fileExists((documents.shared() + "profiles.dat").c_str()));
    EXPECT_TRUE(log->contains("Moved"));

    // Once the game has its own file, one in the shared folder stays there.
    documents.folder().write("Korvane/profiles.dat", own);
    { cBrevoldTrackProfile again; again.load(); }
    EXPECT_TRUE(platform::fileExists((documents.shared() + "profiles.dat").c_str()));
}

TEST_F(BrevoldTrackProfile, TheCastleGamesFileInTheSharedFolderIsLeftAlone)
{
    cTempDocumentsFolder documents;
    // A castle-game main file: 1,320-byte records, none stored.
    const std::string castle("\x28\x05\0\0\0\0\0\0", 8);
    documents.folder().write("Korvane/profiles.dat", castle);
    ASSERT_TRUE(setGameUserFolder("BrevoldTrack"));
    cBrevoldTrackProfile profile;
    // The first word of the castle file is 0x0528 = 1320, where this game writes 888, so the file
    // is recognised as another game's and new records are written in the game's own folder.
    profile.load();
    EXPECT_EQ(readWholeFile(documents.shared() + "profiles.dat"), castle);
    EXPECT_EQ(readWholeFile(documents.shared() + "BrevoldTrack/profiles.dat").size(), FULL_FILE);
    // Setting a file aside as unreadable is for this game's own damaged files; another game's file
    // must not be renamed.
    EXPECT_FALSE(platform::fileExists((documents.shared() + "profiles.dat.unreadable").c_str()));
}

TEST_F(BrevoldTrackProfile, RoundTripKeepsEveryField)
{
    cBrevoldTrackProfile written;
    written.load();
    // Creating a profile also makes it the active one, so the setters below write to record 2.
    written.createProfile(2, "Andreaslongname");
    written.setAchievementStatus(3, -1);
    written.setAchievementStatus(17, 123);
    written.setCampaignRaceBestTime(7, 61.25f, 10.0f);
    written.setCampaignRaceBestPosition(7, 2);
    written.setCampaignRaceTrophy(7, 3);
    written.setCampaignRaceCompleted(7);
    written.setCampaignRaceUnlocked(30);
    written.setCarUnlocked(9);
    written.setCarNumUnlockedPaint(9, 4);
    written.setCarPaintUsed(9, 3);
    written.setCarPaintMarker(9, 2);
    written.setCarViewed(9);
    written.setCarUsed(9);
    // The paint comes first and the car second. Paint 3 is allowed because car 9 was given 4
    // paints above, with indices 0 to 3.
    written.setSelectedCar(3, 9);
    written.setCameraIndex(2);
    written.setVolumes(40, 70);
    written.setControlKey(4, 77);
    written.setRaceTypeTutorialShown(11);
    written.setCampaignEndingShown();
    written.setCampaignMapPage(4);
    written.setOptionsChanged();
    written.increaseSpeedMatchHintCount();
    written.setShadow(1);
    written.setPostEffect(1);
    written.setPerformanceTestDone();

    // Nothing calls save here; the setters have already written the file that this second object
    // reads.
    cBrevoldTrackProfile read;
    read.load();
    EXPECT_EQ(read.getActiveProfile(), 2u);
    // 255 asks for the active profile. The name field keeps ten characters and a terminator, so
    // the longer name comes back cut.
    EXPECT_STREQ(read.getProfileName(255), "Andreaslon");
    // Whole records are compared byte by byte, so a field that encode or decode leaves out shows
    // up even without a getter for it.
    for (uint8_t i = 0; i < 5; ++i)
        EXPECT_EQ(std::memcmp(read.getRecord(i), written.getRecord(i), sizeof(cBrevoldTrackProfile::tRecord)), 0)
            << "record " << int(i);
    EXPECT_EQ(std::memcmp(read.getGlobalSettings(), written.getGlobalSettings(), 8), 0);
    // This byte is 1 in a new file. The setters above add 0x10 and leave the low bit standing, so
    // one byte carries more than one setting.
    EXPECT_EQ(read.getGlobalSettings()[2], 0x11);
    EXPECT_EQ(read.getCampaignRaceBestTime(7), 61.25f);
    // Taking the flag also clears it, which is why the second call gives 0.
    EXPECT_EQ(read.takeOptionsChanged(), 1);
    EXPECT_EQ(read.takeOptionsChanged(), 0);
    EXPECT_FALSE(log->contains("decode"));
}

TEST_F(BrevoldTrackProfile, BackupHoldsThePreviousSave)
{
    cBrevoldTrackProfile profile;
    profile.load();
    profile.setCameraIndex(1);
    // Each setter saves once, so the main file at this point is what the next setter must turn
    // into the backup.
    const std::string before = readWholeFile(mainFile());
    profile.setCameraIndex(3);
    EXPECT_EQ(readWholeFile(backupFile()), before);
    EXPECT_NE(readWholeFile(mainFile()), before);
}

TEST_F(BrevoldTrackProfile, EveryTruncationIsRefused)
{
    cBrevoldTrackProfile profile;
    profile.load();
    const std::vector<uint8_t> whole = bytesOf(readWholeFile(mainFile()));
    cBrevoldTrackProfile::tFileState state;
    // Fills the state with five records first, so the last check can notice a refused decode that
    // touched its output.
    ASSERT_TRUE(cBrevoldTrackProfile::decode(whole.data(), whole.size(), state, "whole"));
    log->clear();
    // Runs from an empty buffer to one byte short of the whole file; the record count in the
    // header demands the full length.
    for (size_t length = 0; length < whole.size(); ++length)
        ASSERT_FALSE(cBrevoldTrackProfile::decode(whole.data(), length, state, "cut")) << length;
    EXPECT_EQ(state.records.size(), 5u); // a refused file leaves the output as it was
}

TEST_F(BrevoldTrackProfile, BrokenMainFileFallsBackToTheBackupAndKeepsIt)
{
    {
        cBrevoldTrackProfile profile;
        profile.load();
        // Makes profile 1 active, so an active index of 1 later proves that the backup was read:
        // new records would give 0.
        profile.createProfile(1, "Backup");
    }
    const std::string good = readWholeFile(mainFile());
    // The cuts fall at an empty file, inside the first word, one byte short of the header, right
    // after the header, inside the first record where its name begins, and one byte short of the
    // end.
    for (size_t length : {size_t(0), size_t(3), size_t(19), size_t(20), size_t(20 + 627), FULL_FILE - 1}) {
        folder.write("profiles.dat.backup", good);
        folder.write("profiles.dat", good.substr(0, length));
        // Cleared for each length, so a message from an earlier round cannot satisfy the check
        // below.
        log->clear();
        cBrevoldTrackProfile profile;
        profile.load();
        EXPECT_EQ(profile.getActiveProfile(), 1u) << length;
        EXPECT_STREQ(profile.getProfileName(1), "Backup") << length;
        // The broken file did not replace the good backup, and the main file is whole again.
        EXPECT_EQ(readWholeFile(backupFile()), good) << length;
        // load writes a complete main file again after falling back, so the next start does not
        // depend on the backup.
        EXPECT_EQ(readWholeFile(mainFile()).size(), FULL_FILE) << length;
        EXPECT_EQ(readWholeFile(mainFile() + ".unreadable"), good.substr(0, length)) << length;
        EXPECT_TRUE(log->contains("profiles.dat")) << length;
    }
}

TEST_F(BrevoldTrackProfile, WrongVersionEverywhereGivesNewRecordsAndKeepsTheFile)
{
    // The length is that of a good file, so the refusal rests on the format word: 79 03 00 00 is
    // 0x379 = 889. There is no backup either, which leaves new records as the last resort.
    std::string foreign(FULL_FILE, '\x07');
    foreign[0] = char(0x79); // 889
    foreign[1] = 3;
    foreign[2] = foreign[3] = 0;
    folder.write("profiles.dat", foreign);
    cBrevoldTrackProfile profile;
    profile.load();
    EXPECT_TRUE(log->contains("unknown format 889"));
    EXPECT_EQ(profile.getActiveProfile(), 0u);
    EXPECT_STREQ(profile.getProfileName(0), "");
    EXPECT_EQ(wordAt(readWholeFile(mainFile()), 0), 888);
    // The unreadable file is kept aside rather than overwritten.
    EXPECT_EQ(readWholeFile(mainFile() + ".unreadable"), foreign);
    EXPECT_TRUE(log->contains("kept as"));
}

TEST_F(BrevoldTrackProfile, HostileHeadersAndRecords)
{
    cBrevoldTrackProfile profile;
    profile.load();
    const std::string good = readWholeFile(mainFile());
    cBrevoldTrackProfile::tFileState state;
    auto withCount = [&good](uint32_t count) {
        // Works on a copy and replaces the four count bytes at offset 16, lowest byte first; the
        // length stays that of five records.
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[16 + i] = char(count >> (8 * i));
        return bytesOf(bytes);
    };
    // A count must lie from 1 to 5. The two large ones would overflow 32 bits when multiplied by
    // the record size, and the last reads as -1 when signed.
    for (uint32_t count : {0u, 6u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = withCount(count);
        EXPECT_FALSE(cBrevoldTrackProfile::decode(bytes.data(), bytes.size(), state, "hostile")) << count;
    }
    // Extra bytes are refused just as missing ones are: the length has to match the count exactly.
    std::vector<uint8_t> longer = bytesOf(good + "x");
    EXPECT_FALSE(cBrevoldTrackProfile::decode(longer.data(), longer.size(), state, "longer"));

    // Out-of-range values inside a record come back in range.
    std::string bytes = good;
    const size_t r = 20;
    std::memset(&bytes[r + 627], 'N', 11);  // name without its terminator
    std::memset(&bytes[r + 747], 'C', 128); // controller name without its terminator
    bytes[r + 743] = char(200);             // selected car
    bytes[r + 875] = char(9);               // selected paint
    bytes[r + 744] = char(7);               // camera
    bytes[r + 745] = char(250);             // sound volume
    bytes[r + 432 + 12] = 0;                // unlocked paints
    bytes[r + 128 + 5] = 9;                 // trophy
    for (int i = 0; i < 4; ++i) bytes[4 + i] = char(uint32_t(7) >> (8 * i)); // active 7
    std::vector<uint8_t> raw = bytesOf(bytes);
    // Bad values inside a record are mended and the file is accepted; a wrong length, count or
    // format refuses the whole file.
    ASSERT_TRUE(cBrevoldTrackProfile::decode(raw.data(), raw.size(), state, "hostile"));
    EXPECT_TRUE(log->contains("out of range"));
    const cBrevoldTrackProfile::tRecord& rec = state.records[0];
    // Eleven letters fill the field, so decode has to put the terminator over the last one,
    // leaving ten. The controller name goes from 128 to 127 the same way.
    EXPECT_EQ(std::strlen(rec.name), 10u);
    EXPECT_EQ(std::strlen(rec.controllerName), 127u);
    EXPECT_EQ(rec.selectedCar, 0);
    EXPECT_EQ(rec.selectedPaint, 0);
    EXPECT_EQ(rec.cameraIndex, 0);
    // A volume of 250 comes back as 100, while car, paint, camera and trophy come back as 0.
    EXPECT_EQ(rec.soundVolume, 100);
    // A car has at least one paint, so a stored 0 becomes 1.
    EXPECT_EQ(rec.cars[0].nUnlockedPaint, 1);
    EXPECT_EQ(rec.races[0].trophy, 0);

    folder.write("profiles.dat", bytes);
    cBrevoldTrackProfile loaded;
    loaded.load();
    EXPECT_EQ(loaded.getActiveProfile(), 0u); // a stored index of 7 loads as profile 0
}

TEST_F(BrevoldTrackProfile, AFileWithFewerRecordsKeepsThemAndFillsTheRest)
{
    cBrevoldTrackProfile::tFileState state;
    state.activeProfile = 1;
    state.records.resize(2);
    // Records are plain bytes, and clearing them gives known values for the fields that the test
    // does not set.
    std::memset(state.records.data(), 0, 2 * sizeof(cBrevoldTrackProfile::tRecord));
    std::strcpy(state.records[1].name, "Two");
    state.records[1].cars[0].nUnlockedPaint = 2;
    state.records[1].soundVolume = 50;
    const std::vector<uint8_t> bytes = cBrevoldTrackProfile::encode(state);
    // Two records give 20 + 2 * 888 = 1796 bytes, a valid length for a count of 2.
    ASSERT_EQ(bytes.size(), 20u + 2 * 888);
    folder.write("profiles.dat", std::string(bytes.begin(), bytes.end()));

    cBrevoldTrackProfile profile;
    profile.load();
    EXPECT_EQ(profile.getNProfile(), 5u);
    EXPECT_EQ(profile.getActiveProfile(), 1u);
    EXPECT_STREQ(profile.getProfileName(1), "Two");
    EXPECT_STREQ(profile.getProfileName(4), "");
    // The cleared records had a volume of 0, so 100 shows that record 4 was made as a new one.
    EXPECT_EQ(profile.getRecord(4)->soundVolume, 100);
    // The file has grown to five records, so load has saved the filled set.
    EXPECT_EQ(readWholeFile(mainFile()).size(), FULL_FILE);
}

// A save that cannot be written says which file and why, and the player is
// told once until saving works again.
TEST_F(BrevoldTrackProfile, FailedWriteIsLoggedToldOnceAndKeepsTheState)
{
    cBrevoldTrackProfile unsaved;
    std::vector<std::string> told;
    unsaved.setSaveFailedHook(
        [&](const std::string& file, const std::string& error) { told.push_back(file + "|" + error); });
    // The folder does not exist, so every attempt to write below it fails.
    setUserFolder((folder.path() + "/missing/").c_str());
    unsaved.load();
    EXPECT_FALSE(unsaved.save());
    EXPECT_FALSE(unsaved.save());
    const std::string file = folder.path() + "/missing/profiles.dat";
    // A single entry after two failed saves: the hook is called for the first failure and then
    // stays quiet.
    EXPECT_EQ(told, std::vector<std::string>{file + "|No such file or directory"});
    // The log, unlike the hook, gets a line for each failure.
    EXPECT_GE(log->count("Failed to save " + file + ": No such file or directory"), 2u) << log->all();
    // The setter tries to save and fails, but the new value stays in memory for the running game.
    unsaved.setCameraIndex(2);
    EXPECT_EQ(unsaved.getCameraIndex(), 2);

    // Once the folder is there, saving works and a later failure is told again.
    std::filesystem::create_directory(folder.path() + "/missing");
    EXPECT_TRUE(unsaved.save());
    std::filesystem::remove_all(folder.path() + "/missing");
    // The successful save in between has armed the hook again, so this failure makes the second
    // entry.
    EXPECT_FALSE(unsaved.save());
    EXPECT_EQ(told.size(), 2u);
}

// A save killed in the middle left its temporary file; the next start clears it.
TEST_F(BrevoldTrackProfile, ASaveKilledInTheMiddleLeavesNothingForGood)
{
    const std::string left = folder.file("profiles.dat.tmp.Q1w2E3");
    std::ofstream(left) << "half a profile";
    // Dated two hours back, the file counts as a leftover and not as a save still in progress.
    std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    {
        cBrevoldTrackProfile profile;
        profile.load();
        EXPECT_FALSE(std::filesystem::exists(left));
        // load has already written the main file, so this second save is what creates the backup
        // expected in the listing.
        EXPECT_TRUE(profile.save());
    }
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        listing.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, (std::vector<std::string>{"profiles.dat", "profiles.dat.backup"}));
}

TEST_F(BrevoldTrackProfile, CampaignRaceCountdowns)
{
    cBrevoldTrackProfile profile;
    profile.load();
    // The countdown starts at a random length; the seed makes the run repeatable, while the checks
    // accept the whole range from 3 to 7.
    krvSrand(1);
    profile.setCampaignRaceBestTime(4, 50.0f, 40.0f); // slower than the reference: idle stays
    EXPECT_EQ(profile.getCampaignRaceCountdown(4), 255);
    // 30 s beats the reference of 40 s, and that starts the countdown.
    profile.setCampaignRaceBestTime(4, 30.0f, 40.0f);
    const uint8_t started = profile.getCampaignRaceCountdown(4);
    EXPECT_GE(started, 3);
    EXPECT_LE(started, 7);
    // Completing any race, here 9, takes one off the running countdowns, so as many completions as
    // the starting value bring race 4 to 0.
    for (uint8_t i = 0; i < started; ++i) profile.setCampaignRaceCompleted(9);
    EXPECT_EQ(profile.getCampaignRaceCountdown(4), 0);
    profile.setCampaignRaceCompleted(9); // 0 stays 0, idle stays idle
    EXPECT_EQ(profile.getCampaignRaceCountdown(4), 0);
    EXPECT_EQ(profile.getCampaignRaceCountdown(5), 255);
    EXPECT_TRUE(profile.getCampaignRaceCompleted(9));
    EXPECT_FALSE(profile.getCampaignRaceCompleted(10));
    profile.setCampaignRaceUnlocked(10); // an outright unlock counts as completed
    EXPECT_TRUE(profile.getCampaignRaceCompleted(10));
}

TEST_F(BrevoldTrackProfile, PaintLimits)
{
    cBrevoldTrackProfile profile;
    profile.load();
    // Nine is more than a car has, so it is cut to 5, and the increase below must stop there too.
    profile.setCarNumUnlockedPaint(2, 9);
    EXPECT_EQ(profile.getCarNumUnlockedPaint(2), 5);
    profile.increaseCarNumUnlockedPaint(2);
    EXPECT_EQ(profile.getCarNumUnlockedPaint(2), 5);
    profile.setCarNumUnlockedPaint(3, 2);
    // Paint 4 is asked for car 3, which has two paints, so the highest index left is 1.
    profile.setSelectedCar(4, 3);
    EXPECT_EQ(profile.getSelectedCar(), 3);
    EXPECT_EQ(profile.getSelectedPaint(), 1);
}

TEST_F(BrevoldTrackProfile, VideoSettingsReachTheOptions)
{
    // What the options must hold after the profile has been applied; one lod value stands for both
    // modifiers.
    struct tOut {
        uint16_t width, height;
        bool motionBlur, depthOfField, antiAliasing;
        uint8_t shadow, reflection, particles;
        float lod;
    };
    // Steps 0, 1 and 2 of shadow, reflection and particles become option levels 0, 2 and 1, so the
    // menu's best step is level 1. The lod steps become 1.0, 1.5 and 2.0.
    const struct {
        const char* what;
        uint8_t resolution, motionBlur, depthOfField, postEffect, shadow, reflection, particles, lod;
        tOut out;
    } cases[] = {
        // A fresh profile: every detail on at its best, no anti-aliasing.
        {"fresh", 1, 1, 1, 0, 2, 2, 2, 2, {1024, 576, true, true, false, 1, 1, 1, 2.0f}},
        {"all off", 0, 0, 0, 0, 0, 0, 0, 0, {800, 450, false, false, false, 0, 0, 0, 1.0f}},
        // The menu's step 1 is the options' level 2.
        {"middle", 4, 1, 0, 1, 1, 1, 1, 1, {1366, 768, true, false, true, 2, 2, 2, 1.5f}},
        {"largest", 6, 1, 1, 1, 2, 1, 0, 2, {1920, 1080, true, true, true, 1, 2, 0, 2.0f}},
        // Bytes the menu never writes leave the options as they were.
        {"out of range", 7, 1, 1, 0, 3, 9, 200, 3, {640, 480, true, true, false, 2, 0, 1, 1.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cBrevoldTrackProfile profile;
        profile.load();
        // The setters save into the folder shared by all rounds, so the fresh case has to stay
        // first in the table: later on, load would bring back the values of the case before.
        if (std::strcmp(c.what, "fresh") != 0) {
            profile.setResolution(c.resolution);
            profile.setMotionBlur(c.motionBlur);
            profile.setDepthOfField(c.depthOfField);
            profile.setPostEffect(c.postEffect);
            profile.setShadow(c.shadow);
            profile.setRealReflection(c.reflection);
            profile.setParticles(c.particles);
            profile.setLevelOfDetail(c.lod);
        }
        cOptions options;
        // Starting values that the out of range case must give back unchanged: 640 by 480, shadow
        // 2, reflection 0, particles 1 and lod 1.25.
        options.setResolution(640, 480);
        options.setShadow(2);
        options.setRealReflection(0);
        options.setParticles(1);
        options.setLodModifiers(1.25f, 1.25f);
        profile.applyGraphicsSettings(options);
        uint16_t width = 0, height = 0;
        options.getResolution(&width, &height);
        EXPECT_EQ(width, c.out.width);
        EXPECT_EQ(height, c.out.height);
        EXPECT_EQ(options.getMotionBlur(), c.out.motionBlur);
        EXPECT_EQ(options.getDepthOfField(), c.out.depthOfField);
        EXPECT_EQ(options.getAntiAliasing(), c.out.antiAliasing);
        EXPECT_EQ(options.getShadow(), c.out.shadow);
        EXPECT_EQ(options.getRealReflection(), c.out.reflection);
        EXPECT_EQ(options.getParticles(), c.out.particles);
        EXPECT_FLOAT_EQ(options.getGlobalLodModifier(), c.out.lod);
        EXPECT_FLOAT_EQ(options.getGlobalOffModifier(), c.out.lod);
    }
}

TEST_F(BrevoldTrackProfile, AchievementReports)
{
    cBrevoldTrackProfile profile;
    profile.load();
    struct tCase {
        uint8_t id;
        uint32_t value;
        int32_t stored;
        std::vector<std::string> calls;
    };
    // An earned achievement is stored as -1. Progress is reported at multiples of a tenth of the
    // maximum: for 500 that is every 50, so 49 stays quiet and 50 is sent.
    const tCase cases[] = {
        {2, 0xFFAABB00u, -1, {}},                                     // earned silently
        {3, uint32_t(-1), -1, {"set ACH_CAREERIST"}},                  // earned
        {16, 0, 0, {}},                                               // progress 0: the stat only
        {16, 3, 3, {"progress ACH_LAST_GUY 3/10"}},                   // every tenth of 10
        {17, 49, 49, {}},                                             // not a tenth of 500
        {17, 50, 50, {"progress ACH_CUEBALL 50/500"}},
        {21, 30, 30, {"progress ACH_SPINNING_WHEELS 30/100"}},
        {23, 5, 5, {}},                                               // no stat: a plain counter
    };
    for (const tCase& c : cases) {
        // Emptied for each case, so the comparison sees the calls of this one value and not those
        // of earlier cases.
        steam->calls.clear();
        profile.setAchievementStatus(c.id, int32_t(c.value));
        EXPECT_EQ(profile.getAchievementStatus(c.id), c.stored) << int(c.id);
        EXPECT_EQ(steam->calls, c.calls) << int(c.id);
    }
    // Progress of 0 sends no achievement call, but the stat itself is still written.
    EXPECT_TRUE(log->contains("stat stat_nLastInSummary = 0"));
}

TEST_F(BrevoldTrackProfile, MissingControllerIsClearedAndPadCodesLeaveTheKeyboardSet)
{
    {
        cBrevoldTrackProfile profile;
        profile.load();
        profile.setControllerName("Xbox 360 Controller (wired)");
        // Naming this pad also changes its first key, which is 301 in a new record, to 307.
        EXPECT_EQ(profile.getControlKey(0), 307); // the pad set while a controller is named
        // Without a controller name the key calls go to the keyboard set again, so the next line
        // writes 401 there.
        profile.setControllerName(nullptr);
        profile.setControlKey(1, 401); // a pad code in the keyboard set
        profile.setControllerName("Wheel");
    }
    // Loads what the block above saved while no pad is attached: the name is cleared, and the pad
    // code in the keyboard set gives way to the key 208.
    cBrevoldTrackProfile profile;
    profile.load();
    EXPECT_STREQ(profile.getControllerName(), "");
    EXPECT_EQ(profile.getControlKey(1), 208);
    // The pad set is kept although its controller is missing.
    EXPECT_EQ(profile.getRecord(0)->padKeys[0], 307);

    cPad wheel("Wheel");
    // With the pad attached, the stored name finds it, and selecting the profile makes it the
    // active joystick.
    input->pads.push_back(&wheel);
    profile.setControllerName("Wheel");
    profile.setActiveProfile(0);
    EXPECT_EQ(input->active, &wheel);
    EXPECT_STREQ(profile.getControllerName(), "Wheel");
}

TEST_F(BrevoldTrackProfile, TheSecondKeySetIsTheOneTheFirstPlayerDoesNotUse)
{
    cBrevoldTrackProfile profile;
    profile.load();
    // On the keyboard the second player takes the pad set, with a pad named the keyboard set.
    EXPECT_EQ(profile.getControlKey(0), 200);
    EXPECT_EQ(profile.getSecondControlKey(0), 301);
    EXPECT_EQ(profile.getSecondControlKey(9), 401);
    profile.setControllerName("Xbox 360 Controller (wired)");
    EXPECT_EQ(profile.getControlKey(0), 307);
    EXPECT_EQ(profile.getSecondControlKey(0), 200);
    EXPECT_EQ(profile.getSecondControlKey(9), 32);
    // The keys are numbered 0 to 9; an index past them gives 0.
    EXPECT_EQ(profile.getSecondControlKey(10), 0);
}

TEST_F(BrevoldTrackProfile, CompletionPercent)
{
    cBrevoldTrackProfile profile;
    profile.load();
    EXPECT_EQ(profile.getCompletionPercent(0), 0); // races 0-2 never count
    // Completes every race with the best trophy. That makes 70 percent, and the achievements set
    // afterwards bring the remaining 30.
    for (uint8_t race = 0; race < NUM_CAMPAIGN_RACES; ++race) {
        profile.setCampaignRaceCompleted(race);
        profile.setCampaignRaceTrophy(race, 3);
    }
    EXPECT_EQ(profile.getCompletionPercent(0), 70);
    // This value is stored as earned without a call to Steam.
    for (uint8_t a = 0; a < NUM_BREVOLDTRACK_ACHIEVEMENT; ++a) profile.setAchievementStatus(a, int32_t(0xFFAABB00u));
    EXPECT_EQ(profile.getCompletionPercent(0), 100);
}

TEST_F(BrevoldTrackProfile, OutOfRangeIndicesAreReportedAndTouchNothing)
{
    cBrevoldTrackProfile profile;
    profile.load();
    // A copy, not a reference: getRecord points into the live profile and would show a change on
    // both sides of the comparison.
    const cBrevoldTrackProfile::tRecord before = *profile.getRecord(0);
    // The indices here are the first ones past their tables: 38 races, 15 cars, 5 paints, 30
    // achievements, 10 keys and 5 profiles.
    profile.setCampaignRaceTrophy(38, 3);
    profile.setCarUnlocked(15);
    profile.setCarPaintUsed(0, 5);
    profile.setAchievementStatus(30, -1);
    profile.setControlKey(10, 1);
    profile.createProfile(5, "x");
    profile.createProfile(0, nullptr);
    // A bad index gives an empty string, which the caller can print without a check for null.
    EXPECT_STREQ(profile.getProfileName(9), "");
    EXPECT_EQ(std::memcmp(&before, profile.getRecord(0), sizeof before), 0);
    // Each refused call logs its failed condition and returns, so all seven texts are found in one
    // run.
    for (const char* text : {"id < NUM_CAMPAIGN_RACES", "carId < NUM_BREVOLDTRACK_CARS",
                             "paintId < NUM_BREVOLDTRACK_PAINTS_PER_CAR", "achiID < NUM_BREVOLDTRACK_ACHIEVEMENT",
                             "key < NUM_CONTROL_KEY", "profileId < MAX_BREVOLDTRACK_PROFILE", "name != NULL"})
        EXPECT_TRUE(log->contains(std::string("ASSERT ") + text)) << text;
}
