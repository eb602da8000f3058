#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/blob.h"
#include "kernel/pc/binaryfile.h"
#include "kernel/win32/filemanager.h"
#include "support/logcapture.h"
#include "filefixture.h"
#include "support/testfiles.h"

namespace {

std::string le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string entry(uint32_t size, uint32_t offset, const std::string& name)
{
    return le32(size) + le32(0) + le32(offset) + le32(uint32_t(name.size())) + name;
}

struct BlobTest : FileServiceTest {
    void add(cBlob& blob, const char* name, const std::string& bytes)
    {
        IBinaryFile* source = files->openBinaryFile(folder.write("source", bytes).c_str(), FILE_READ);
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(blob.addFile(name, source));
        files->closeFile(source);
    }
};

TEST_F(BlobTest, WritesTheExactLayoutAndRemovesItsStagingFile)
{
    std::string out = folder.file("out.blob");
    // The staging file goes to the working folder: watch a fresh one.
    cTempFolder work;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    {
        cBlob blob;
        add(blob, "/a.txt", "abc");
        add(blob, "/b/c.txt", "");
        EXPECT_TRUE(blob.saveToFile(out.c_str(), 7));
    }
    std::string expected = "LBRK" + le32(1) + le32(7) + le32(2) + entry(3, 0, "/a.txt") + entry(0, 3, "/b/c.txt") + "abc" + "KRBL";
    EXPECT_EQ(readWholeFile(out), expected);
    // Nothing but the sources and the archive is left behind.
    for (auto& item : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(item.path().filename() == "out.blob" || item.path().filename() == "source") << item.path();
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
    std::filesystem::current_path(previous);
}

// A source that delivers less than its size.
struct cShortFile : cBinaryFile {
    uint32_t getSize() override { return 10; }
    uint32_t read(void*, uint32_t) override { return 3; }
};

TEST_F(BlobTest, SaveWithoutMembersOrToAnUnwritableFolderFails)
{
    LogScope log;
    cBlob shortBlob;
    cShortFile shortSource;
    EXPECT_FALSE(shortBlob.addFile("/short", &shortSource));
    EXPECT_TRUE(log->contains("Short read of /short"));
    EXPECT_EQ(shortBlob.getEntryCount(), 0u);

    cBlob empty;
    EXPECT_FALSE(empty.saveToFile(folder.file("x.blob").c_str(), 1));
    cBlob blob;
    add(blob, "/a", "a");
    EXPECT_FALSE(blob.saveToFile(folder.file("no/such/folder/x.blob").c_str(), 1));
    EXPECT_TRUE(log->contains("Failed to open file for writing: "));
}

TEST_F(BlobTest, FindNormalisesTheLeadingSlashOnly)
{
    std::string archive = folder.write("a.blob", "LBRK" + le32(1) + le32(0) + le32(3) + entry(1, 0, "") + entry(3, 1, "/a.txt") +
                                                     entry(2, 4, "/b/c") + "xabcde" + "KRBL");
    cBlob blob;
    ASSERT_TRUE(blob.load(archive.c_str()));
    int64_t offset = 0;
    uint32_t size = 0;
    const int64_t dataStart = 16 + 16 * 3 + 0 + 6 + 4;
    EXPECT_EQ(blob.getDataStart(), dataStart);
    for (const char* name : {"a.txt", "/a.txt", "//a.txt"}) {
        EXPECT_NE(blob.find(name, &offset, &size), nullptr) << name;
        EXPECT_EQ(offset, dataStart + 1);
        EXPECT_EQ(size, 3u);
    }
    EXPECT_NE(blob.find("b//c", &offset, &size), nullptr);
    EXPECT_EQ(blob.find("/A.txt", &offset, &size), nullptr);
    EXPECT_EQ(blob.find("", &offset, &size), nullptr); // the unnamed entry is never found
    LogScope log;
    EXPECT_EQ(blob.find(std::string(600, 'x').c_str(), &offset, &size), nullptr);
    EXPECT_TRUE(log->contains("Name too long for a lookup: 600 characters"));
}

TEST_F(BlobTest, DamagedArchivesMountNothing)
{
    const std::string head = "LBRK" + le32(1) + le32(0);
    const std::string good = head + le32(1) + entry(3, 0, "/a") + "abc" + "KRBL";
    struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "truncated header"},
        {"header cut", good.substr(0, 10), "truncated header"},
        {"not an archive", "PK\3\4" + good.substr(4), "bad magic"},
        {"count past the end", head + le32(1000000) + entry(3, 0, "/a") + "abc" + "KRBL", "entry count past the end"},
        {"negative count", head + le32(0x80000000u) + "KRBL", "entry count past the end"},
        {"name without its end", head + le32(1) + le32(3) + le32(0) + le32(0) + le32(4000) + "/a" + "KRBL", "name without its end"},
        {"member past the end", head + le32(1) + entry(30, 0, "/a") + "abc" + "KRBL", "member past the end"},
        {"offset past the end", head + le32(1) + entry(3, 2, "/a") + "abc" + "KRBL", "member past the end"},
        {"no trailing magic", head + le32(1) + entry(3, 0, "/a") + "abcXXXX", "missing trailing magic"},
        {"directory cut", good.substr(0, 30), "entry count past the end"},
    };
    for (auto& c : cases) {
        LogScope log;
        files->mountBlob(folder.write("bad.blob", c.bytes).c_str());
        ASSERT_NE(files->getMountedBlob(), nullptr);
        EXPECT_EQ(files->getMountedBlob()->getEntryCount(), 0u) << c.what;
        EXPECT_EQ(files->openBinaryFile("a", FILE_READ), nullptr) << c.what;
        EXPECT_TRUE(log->contains(std::string("(") + c.message + ")")) << c.what << ": " << log->all();
    }
    LogScope log;
    files->mountBlob(folder.write("good.blob", good).c_str());
    EXPECT_EQ(files->getMountedBlob()->getEntryCount(), 1u);
    EXPECT_EQ(log->count("Not a valid archive"), 0u);
}

TEST_F(BlobTest, AMissingArchiveHasNoMembers)
{
    files->mountBlob(folder.file("missing.blob").c_str());
    ASSERT_NE(files->getMountedBlob(), nullptr);
    EXPECT_EQ(files->getMountedBlob()->getEntryCount(), 0u);
    std::string disk = folder.write("x.txt", "x");
    IBinaryFile* file = files->openBinaryFile(disk.c_str(), FILE_READ);
    EXPECT_NE(file, nullptr);
    files->closeFile(file);
}

} // namespace
