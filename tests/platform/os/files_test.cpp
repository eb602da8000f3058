/*
 * Runs the file helpers against real files in a cTempFolder that each file test makes for itself,
 * then checks stack capture and address lookup on this program's own code. The file tests often
 * write through one interface and look through another, such as std::filesystem or a mapping, so a
 * stream is closed before its bytes are read back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/os/files.h"
#include "platform/os/stackwalk.h"
#include "support/testfiles.h"

namespace {

TEST(Files, ReadWriteModeKeepsContentAndCreatesMissingFiles)
{
    cTempFolder folder;
    std::string path = folder.write("a.bin", "hello");
    // Plain "wb" would empty the file and "r+b" would fail on a missing one; this mode does
    // neither. Writing starts at byte 0, so just the h is replaced.
    std::FILE* f = platform::openFile(path.c_str(), "wrb");
    ASSERT_NE(f, nullptr);
    std::fwrite("J", 1, 1, f);
    std::fclose(f);
    EXPECT_EQ(readWholeFile(path), "Jello");

    std::FILE* created = platform::openFile(folder.file("new.bin").c_str(), "wrb");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(platform::streamFileSize(created), 0);
    std::fclose(created);
    EXPECT_EQ(platform::openFile(path.c_str(), ""), nullptr);
}

TEST(Files, TempFilesMappingAndFolders)
{
    cTempFolder folder;
    std::string path;
    std::FILE* f = platform::createPrivateTempFile(folder.path(), "x", path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::folderOf(path), folder.path());
    std::fwrite("abc", 1, 3, f);
    // Closing flushes the buffered bytes; a mapping made before that could find fewer than 3.
    std::fclose(f);
    platform::tMappedFile mapped;
    ASSERT_TRUE(platform::mapFile(path.c_str(), mapped));
    ASSERT_EQ(mapped.size, 3u);
    EXPECT_EQ(std::memcmp(mapped.data, "abc", 3), 0);
    platform::unmapFile(mapped);
    EXPECT_TRUE(platform::removeFile(path.c_str()));
    EXPECT_FALSE(platform::fileExists(path.c_str()));
    EXPECT_EQ(platform::fileModificationTime(path.c_str()), -1);
    EXPECT_EQ(platform::folderOf("name"), "");
    EXPECT_EQ(platform::folderOf("/name"), "/");
}

// What a write killed in the middle leaves goes once it is old; nothing
// else of the folder does, however alike its name.
TEST(Files, StaleTempFilesOfAPrefixAreRemoved)
{
    cTempFolder folder;
    std::string made;
    std::FILE* f = platform::createPrivateTempFile(folder.path(), "save", made);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    struct {
        std::string name;
        bool old, removed;
    } const files[] = {
        {made.substr(made.rfind('/') + 1), true, true}, // a killed save's own file
        {"save.tmp.AbC123", true, true},
        {"save.tmp.AbC123x", true, false}, // longer than the pattern
        {"save.tmp.AbC-12", true, false},  // not what the pattern makes
        {"save.backup", true, false},
        {"other.tmp.AbC123", true, false}, // another prefix
        {"save.tmp.young1", false, false}, // a save that may still be writing
    };
    for (const auto& file : files) {
        const std::string path = folder.path() + "/" + file.name;
        // The unnamed stream closes at the end of this statement, before the time is set; a later
        // write would make the file young again.
        std::ofstream(path) << "x";
        if (file.old) std::filesystem::last_write_time(path, old);
    }
    // The name fits the pattern and the time is old, so being a folder is what spares it.
    std::filesystem::create_directory(folder.path() + "/save.tmp.Folder");
    std::filesystem::last_write_time(folder.path() + "/save.tmp.Folder", old);
    EXPECT_EQ(platform::removeStaleTempFiles(folder.path(), "save", 60), 2u);
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(folder.path() + "/" + file.name), !file.removed) << file.name;
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/save.tmp.Folder"));
    EXPECT_EQ(platform::removeStaleTempFiles(folder.path() + "/none", "save", 60), 0u);
}

TEST(StackWalk, CapturesAndNamesFrames)
{
    void* frames[16];
    uint32_t n = platform::captureStack(frames, 16, 0);
    ASSERT_GT(n, 1u);
    char text[512];
    // A return address points just past its call; one byte back lies within the call, so the
    // lookup gives that call's line.
    ASSERT_TRUE(platform::describeAddress(static_cast<char*>(frames[0]) - 1, text, sizeof text));
    EXPECT_NE(std::strstr(text, "files_test.cpp:"), nullptr) << text;
    // No code lies at address 8. The buffer still holds the earlier description, so the empty
    // string shows that a failure clears it.
    EXPECT_FALSE(platform::describeAddress(reinterpret_cast<void*>(uintptr_t(8)), text, sizeof text));
    EXPECT_STREQ(text, "");
}

} // namespace
