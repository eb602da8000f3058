#include "implementation/kernel/replacefile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/testfiles.h"

namespace {

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(ReplaceFile, NewContentsTakeTheNameAndNothingIsLeftBeside)
{
    cTempFolder folder;
    const std::string target = folder.write("profiles.dat", "old contents");
    ASSERT_TRUE(replaceFile(target, "profiles.dat", "new", 3));
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"profiles.dat"});
    // An ordinary file's permissions, not the private temporary file's.
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    ASSERT_TRUE(replaceFile(target, "profiles.dat", nullptr, 0));
    EXPECT_EQ(readWholeFile(target), "");
}

TEST(ReplaceFile, AFailedOrAbandonedReplacementLeavesTheOldFileWhole)
{
    cTempFolder folder;
    const std::string target = folder.write("graph.kgf", "kept");
    {
        cFileReplacement abandoned(target, ".kgf");
        ASSERT_NE(abandoned.file(), nullptr);
        std::fputs("half of it", abandoned.file());
    }
    EXPECT_EQ(readWholeFile(target), "kept");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"graph.kgf"});

    EXPECT_FALSE(replaceFile(folder.file("missing/graph.kgf"), ".kgf", "x", 1));
    cFileReplacement nowhere(folder.file("missing/graph.kgf"), ".kgf");
    EXPECT_EQ(nowhere.file(), nullptr);
    EXPECT_FALSE(nowhere.commit());
}

} // namespace
