/*
 * Checks how the file manager resolves names, opens files and archive members, and reads and
 * writes typed values and text, using real files in a temporary folder. The base fixture registers
 * a new manager and the archive factory before each test and unregisters them afterwards. A test
 * puts bytes on disk, opens them through the manager and compares what comes back; files it opened
 * return through closeFile, except where deleting an open one is the point. Archives are built
 * from source files, saved and then mounted, after which members are opened by name like ordinary
 * files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/blob.h"
#include "kernel/win32/filemanager.h"
#include "support/logcapture.h"
#include "filefixture.h"
#include "support/testfiles.h"

namespace {

struct FileManagerTest : FileServiceTest {

    // Builds an archive from (name, bytes) pairs through the builder.
    std::string buildArchive(const std::vector<std::pair<std::string, std::string>>& members, int32_t build = 7)
    {
        cBlob builder;
        for (size_t i = 0; i < members.size(); ++i) {
            // addFile takes an open file and not bytes, so each member passes through src0, src1
            // and so on. The source name does not end up in the archive; the member name is given
            // separately.
            std::string source = folder.write("src" + std::to_string(i), members[i].second);
            IBinaryFile* in = files->openBinaryFile(source.c_str(), FILE_READ);
            EXPECT_TRUE(builder.addFile(members[i].first.c_str(), in));
            // The source is closed before the archive is saved, so the builder cannot go back to
            // it later.
            files->closeFile(in);
        }
        // The output name is fixed, so a second archive built in the same test would overwrite the
        // first.
        std::string out = folder.file("test.blob");
        EXPECT_TRUE(builder.saveToFile(out.c_str(), build));
        return out;
    }
};

TEST_F(FileManagerTest, NamesJoinTheRootUnlessAbsolute)
{
    struct {
        const char* root;
        const char* name;
        const char* expected;
    } cases[] = {
        {"data", "ini/a.ini", "data/ini/a.ini"},
        {"data", "c:/x.ini", "data/x.ini"},  // a drive path resolves under the root
        {"data", "c:\\x.ini", "data/x.ini"},
        {"data", "/tmp/x.ini", "/tmp/x.ini"}, // this system's absolute path
        {"", "ini/a.ini", "ini/a.ini"},
        {"", "c:/x.ini", "x.ini"},
    };
    // The root stays set from one row to the next, so each row sets its own, the empty one
    // included.
    for (auto& c : cases) {
        files->setRootDirectory(c.root);
        EXPECT_EQ(files->resolveName(c.name), c.expected) << c.root << " + " << c.name;
    }
    // Names longer than any fixed path buffer are joined whole and simply fail to open.
    std::string longName(3000, 'n');
    files->setRootDirectory("data");
    EXPECT_EQ(files->resolveName(longName.c_str()), "data/" + longName);
    EXPECT_EQ(files->openBinaryFile(longName.c_str(), FILE_READ), nullptr);
    LogScope log;
    // A null root logs the assertion and leaves the former root, data, in place.
    files->setRootDirectory(nullptr);
    EXPECT_TRUE(log->contains("ASSERT i_rootDir != NULL"));
    EXPECT_STREQ(files->getRootDirectory(), "data");
}

TEST_F(FileManagerTest, OpensThroughTheRootWithBackslashesAndAnyCase)
{
    mkdir(folder.file("Data").c_str(), 0755);
    mkdir(folder.file("Data/Ini").c_str(), 0755);
    // The folders are Data and Ini on disk but data and ini in the request, so the root needs the
    // same matching without regard to case as the file name.
    folder.write("Data/Ini/Options.ini", "x=1\r\n");
    files->setRootDirectory(folder.file("data").c_str());
    ITextFile* file = files->openTextFile("ini\\options.INI", FILE_READ);
    ASSERT_NE(file, nullptr);
    // The text x=1 and its two line end characters make 5 bytes; the line end is not translated.
    EXPECT_EQ(file->getSize(), 5u);
    files->closeFile(file);
}

TEST_F(FileManagerTest, ModeFlags)
{
    EXPECT_STREQ(fileModeText(FILE_READ), "rb");
    EXPECT_STREQ(fileModeText(FILE_WRITE), "wb");
    EXPECT_STREQ(fileModeText(FILE_APPEND), "ab");
    EXPECT_STREQ(fileModeText(0), "");
    // The file exists, so the refusal comes from the empty mode alone. The same file serves the
    // read and write part below.
    EXPECT_EQ(files->openBinaryFile(folder.write("a", "abc").c_str(), 0), nullptr);
    EXPECT_EQ(files->openBinaryFile(folder.file("missing").c_str(), FILE_READ), nullptr);

    // Read and write together keeps the file's bytes.
    IBinaryFile* both = files->openBinaryFile(folder.file("a").c_str(), FILE_READ | FILE_WRITE);
    ASSERT_NE(both, nullptr);
    // Opening with the plain write mode would have emptied the file and given 0 here.
    EXPECT_EQ(both->getSize(), 3u);
    char c = 0;
    EXPECT_EQ(both->readCharArray(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    files->closeFile(both);
    EXPECT_EQ(readWholeFile(folder.file("a")), "abc");
}

TEST_F(FileManagerTest, TypedValuesRoundTripLittleEndian)
{
    std::string path = folder.file("values.bin");
    IBinaryFile* out = files->openBinaryFile(path.c_str(), FILE_WRITE);
    ASSERT_NE(out, nullptr);
    int32_t i32 = -2;
    uint16_t u16 = 0x1234;
    float f = 1.5f;
    int16_t array[3] = {1, -1, 300};
    EXPECT_EQ(out->writeInt32(&i32), 1u);
    EXPECT_EQ(out->writeUInt16(&u16), 1u);
    EXPECT_EQ(out->writeFloat(&f), 1u);
    // The results count elements and not bytes: three 16-bit values give 3, although they take 6
    // bytes.
    EXPECT_EQ(out->writeInt16Array(array, 3), 3u);
    EXPECT_TRUE(out->writeString("abc"));
    // A null string still leaves a record in the file, which the second readString below turns
    // back into a null pointer.
    EXPECT_TRUE(out->writeString(nullptr));
    files->closeFile(out);
    // -2 is 0xFFFFFFFE, stored lowest byte first as FE FF FF FF, and 0x1234 becomes 34 12. Only
    // these first 6 bytes are compared raw.
    EXPECT_EQ(readWholeFile(path).substr(0, 6), std::string("\xFE\xFF\xFF\xFF\x34\x12", 6));

    IBinaryFile* in = files->openBinaryFile(path.c_str(), FILE_READ);
    ASSERT_NE(in, nullptr);
    int32_t ri = 0;
    uint16_t ru = 0;
    float rf = 0;
    int16_t ra[3] = {};
    char* text = nullptr;
    // Starts as a non-null value that is never dereferenced, so the null found later must have
    // been set by readString.
    char* empty = reinterpret_cast<char*>(1);
    // The file holds no type information, so the reads must follow the order of the writes
    // exactly.
    EXPECT_EQ(in->readInt32(&ri), 1u);
    EXPECT_EQ(in->readUInt16(&ru), 1u);
    EXPECT_EQ(in->readFloat(&rf), 1u);
    EXPECT_EQ(in->readInt16Array(ra, 3), 3u);
    EXPECT_TRUE(in->readString(&text));
    EXPECT_TRUE(in->readString(&empty));
    EXPECT_EQ(ri, -2);
    EXPECT_EQ(ru, 0x1234);
    EXPECT_EQ(rf, 1.5f);
    EXPECT_EQ(ra[2], 300);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(empty, nullptr);
    // readString allocates the text and the caller must free it with delete[].
    delete[] text;
    int32_t past = 0;
    // Everything written has been read, so this read delivers no element, and the end of the file
    // is reported after it.
    EXPECT_EQ(in->readInt32(&past), 0u);
    EXPECT_TRUE(in->isEof());
    files->closeFile(in);
}

TEST_F(FileManagerTest, ReadStringRefusesLengthsBeyondTheFile)
{
    LogScope log;
    // The first four bytes are the length, 0x10 or 16, but only three characters follow. The
    // literal is split because a, b and c are hex digits and would join the last escape; the
    // explicit size 7 keeps the zero bytes.
    std::string path = folder.write("bad.bin", std::string("\x10\x00\x00\x00" "abc", 7));
    IBinaryFile* in = files->openBinaryFile(path.c_str(), FILE_READ);
    char* text = reinterpret_cast<char*>(1);
    EXPECT_FALSE(in->readString(&text));
    // A refused read also sets the pointer to null, so the caller is not left with the old value.
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(log->contains("String length 16 exceeds the 3 bytes left"));
    EXPECT_FALSE(in->readString(nullptr));
    EXPECT_TRUE(log->contains("ASSERT ptr != NULL"));
    files->closeFile(in);
}

TEST_F(FileManagerTest, TextLinesKeepTheirEnds)
{
    std::string path = folder.file("t.txt");
    ITextFile* out = files->openTextFile(path.c_str(), FILE_WRITE);
    ASSERT_NE(out, nullptr);
    out->writeLine("one");
    out->writeLine("two");
    files->closeFile(out);
    EXPECT_EQ(readWholeFile(path), "one\r\ntwo\r\n");

    ITextFile* in = files->openTextFile(path.c_str(), FILE_READ);
    char line[64];
    EXPECT_STREQ(in->getLine(line, sizeof line), "one\r\n");
    EXPECT_STREQ(in->getLine(line, sizeof line), "two\r\n");
    // At the end of the file getLine returns null and also empties the buffer, so the last line
    // does not linger in it.
    EXPECT_EQ(in->getLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "");
    files->closeFile(in);
}

TEST_F(FileManagerTest, DeletingAnOpenFileClosesIt)
{
    LogScope log;
    std::string path = folder.file("w.txt");
    ITextFile* out = files->openTextFile(path.c_str(), FILE_WRITE);
    out->writeLine("kept");
    // The destructor reports the file that was left open but still closes it, so the line has
    // reached the disk when it is read back.
    delete out; // without closeFile
    EXPECT_TRUE(log->contains("ASSERT f == NULL"));
    EXPECT_EQ(readWholeFile(path), "kept\r\n");
}

TEST_F(FileManagerTest, FileTimes)
{
    std::string path = folder.write("old.ini", "x");
    utimbuf times{1000000000, 1000000000};
    utime(path.c_str(), &times);
    EXPECT_EQ(files->getFileTime(path.c_str()), 1000000000);
    EXPECT_EQ(files->getFileTime(folder.file("missing").c_str()), -1);

    std::string archive = buildArchive({{"/a.txt", "abc"}});
    utimbuf archiveTimes{1200000000, 1200000000};
    utime(archive.c_str(), &archiveTimes);
    files->mountBlob(archive.c_str());
    // With an archive mounted, the archive's own time answers for a file that exists on disk and
    // for a name that exists nowhere.
    EXPECT_EQ(files->getFileTime(path.c_str()), 1200000000);
    EXPECT_EQ(files->getFileTime("anything"), 1200000000);
}

TEST_F(FileManagerTest, MembersReadFromTheArchiveAndStopAtTheirEnd)
{
    // Members are stored with a leading slash but are opened below without one.
    std::string archive = buildArchive({{"/a.txt", "abc"}, {"/b/c.txt", "defgh"}});
    files->mountBlob(archive.c_str());

    IBinaryFile* b = files->openBinaryFile("b/c.txt", FILE_READ);
    IBinaryFile* a = files->openBinaryFile("a.txt", FILE_READ);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getSize(), 5u);
    EXPECT_EQ(b->tell(), 0);

    char buffer[16] = {};
    // Alternate reads: each member keeps its own position.
    EXPECT_EQ(b->read(buffer, 2), 2u);
    EXPECT_EQ(a->read(buffer + 8, 1), 1u);
    // After the first two bytes only fgh is left, so a request for 16 returns 3, although the
    // reader of the other member moved in between.
    EXPECT_EQ(b->read(buffer + 2, 16), 3u); // stops at the member's end
    EXPECT_EQ(std::string(buffer, 5), "defgh");
    EXPECT_EQ(buffer[8], 'a');
    EXPECT_TRUE(b->isEof());

    EXPECT_EQ(b->seek(2, -2), 0); // from the member's end
    // The member is 5 bytes long, so two back from its end is position 3, counted from the start
    // of the member and not of the archive.
    EXPECT_EQ(b->tell(), 3);
    EXPECT_EQ(b->read(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    files->closeFile(a);
    files->closeFile(b);

    // Writing never goes to the archive, and names outside it fall to the disk.
    std::string disk = folder.file("a.txt");
    // The archive also has a member a.txt, yet opening for writing must create the file on disk.
    IBinaryFile* written = files->openBinaryFile(disk.c_str(), FILE_WRITE);
    ASSERT_NE(written, nullptr);
    files->closeFile(written);
    EXPECT_EQ(files->openBinaryFile("nothere.txt", FILE_READ), nullptr);
}

TEST_F(FileManagerTest, MembersOutliveAnUnmountedArchiveSafely)
{
    files->mountBlob(buildArchive({{"/a.txt", "abc"}}).c_str());
    IBinaryFile* member = files->openBinaryFile("a.txt", FILE_READ);
    ASSERT_NE(member, nullptr);
    // Unmounts the archive while a member is still open. The next read gives 0 bytes instead of a,
    // and the member can still be closed.
    files->mountBlob(nullptr);
    char c;
    EXPECT_EQ(member->read(&c, 1), 0u);
    files->closeFile(member);
}

} // namespace
