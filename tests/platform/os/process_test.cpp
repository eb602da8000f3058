/*
 * Builds restart arguments from the remembered ones and compares whole lists, so order counts as
 * well as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/process.h"

namespace {

using tArgs = std::vector<std::string>;

TEST(Process, RestartKeepsTheOriginalArguments)
{
    const char* argv[] = {"/opt/korvane/vyrant", "initBrevoldTrack();", "-loadSequence=demoSeq", "-x"};
    platform::rememberProcessArguments(4, argv);
    const tArgs& original = platform::getProcessArguments();
    ASSERT_EQ(original.size(), 4u);
    struct tCase {
        const char* extra;
        tArgs expected;
    };
    // A null extra changes nothing, one whose name before the = is already present replaces that
    // entry in place, and a new name goes last.
    const tCase cases[] = {
        {nullptr, {argv[0], argv[1], argv[2], argv[3]}},
        {"-loadSequence=startInLowGraphics", {argv[0], argv[1], "-loadSequence=startInLowGraphics", argv[3]}},
        {"-menu=1", {argv[0], argv[1], argv[2], argv[3], "-menu=1"}},
    };
    for (const tCase& c : cases) EXPECT_EQ(platform::makeRestartArguments(original, c.extra), c.expected);
    // With no program to start the call returns, so the test goes on.
    EXPECT_FALSE(platform::restartProcess({}));
}

} // namespace
