#include "application/blobtool/blobtool.h"

#include <filesystem>

#include "implementation/kernel/ibinaryfile.h"
#include "kernel/blob.h"
#include "toolfixture.h"

namespace {

std::string member(cBlob& blob, const char* name)
{
    int64_t offset = 0;
    uint32_t size = 0;
    IBinaryFile* file = blob.find(name, &offset, &size);
    if (!file) return "<missing>";
    std::string bytes(size, '\0');
    file->seek(0, offset);
    file->read(bytes.data(), size);
    return bytes;
}

} // namespace

using BlobTool = ToolFixture;

TEST_F(BlobTool, PacksTheListedFilesUnderTheirListedNames)
{
    folder.write("root/a.txt", "alpha");
    folder.write("root/sub/b.bin", std::string("b\0b", 3));
    // Windows line ends and backslashes; an empty line; a file that is missing.
    folder.write("list.txt", "/a.txt\r\n\\sub\\b.bin\r\n\r\n/missing.txt\r\n");
    cBlobTool tool;
    int code = runTool(tool, "korvane rootdir: " + folder.path() + "\\root input: list.txt blob: out.blob buildVersion: 7");
    // The archive is written without the missing file, and the run reports the gap.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(log->contains("Failed to open file <" + folder.path() + "/root/missing.txt>!")) << log->all();

    cBlob blob;
    ASSERT_TRUE(blob.load(folder.file("out.blob").c_str())) << log->all();
    ASSERT_EQ(blob.getEntryCount(), 2u);
    // Names as the list gives them, without root, line end or backslash.
    EXPECT_STREQ(blob.getEntry(0).name, "/a.txt");
    EXPECT_STREQ(blob.getEntry(1).name, "/sub/b.bin");
    EXPECT_EQ(member(blob, "a.txt"), "alpha");
    EXPECT_EQ(member(blob, "sub/b.bin"), std::string("b\0b", 3));
    std::string bytes = readWholeFile(folder.file("out.blob"));
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "LBRK");
    EXPECT_EQ(bytes[8], 7); // build version
}

// The root folder with or without its closing slash, the listed names with
// or without their leading one: every pairing finds the files.
TEST_F(BlobTool, ACompleteListSucceedsWhateverSlashesJoinRootAndNames)
{
    folder.write("root/a.txt", "alpha");
    folder.write("root/sub/b.txt", "beta");
    folder.write("list.txt", "a.txt\n/sub/b.txt\n");
    for (const char* root : {"/root/", "/root", "/root//"}) {
        SCOPED_TRACE(root);
        log->clear();
        cBlobTool tool;
        EXPECT_EQ(runTool(tool, "/bin/korvane rootdir: " + folder.path() + root +
                                    " input: list.txt blob: out.blob buildVersion: 1"),
                  0)
            << log->all();
        cBlob blob;
        ASSERT_TRUE(blob.load(folder.file("out.blob").c_str()));
        EXPECT_EQ(blob.getEntryCount(), 2u);
        EXPECT_EQ(member(blob, "sub/b.txt"), "beta");
    }
}

TEST_F(BlobTool, FailuresEndTheRunWithoutAnArchive)
{
    folder.write("root/a.txt", "alpha");
    struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        // No arguments at all, and one missing.
        {"", "Usage:"},
        {" rootdir: root/ input: list.txt blob: out.blob", "Usage:"},
        // The list file does not exist.
        {" rootdir: root/ input: nolist.txt blob: out.blob buildVersion: 1", "Input file not found!"},
    };
    for (const auto& c : cases) {
        log->clear();
        cBlobTool tool;
        EXPECT_EQ(runTool(tool, std::string("korvane") + c.arguments), 1) << c.arguments;
        EXPECT_TRUE(log->contains(c.message)) << log->all();
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.blob"))) << c.arguments;
    }
}
