/*
 * Checks how log calls become text lines: which parts the format flags add, which calls the level
 * mask, modules and debug kinds let through, and how source paths and failed assertions are
 * reported. A LogScope installs a capturing logger for the length of a block, and its recorded
 * lines are compared with the expected text. Platform reports take a longer way, through a sink,
 * but end in the same lines. The last tests cover the small numeric, string and random helpers
 * beside the logger.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/logplaces.h"
#include "platform/os/logsink.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

TEST(Log, FormatFlagsBuildTheLine)
{
    LogScope log;
    // Bit 0x80 adds the message and each lower bit one part: 0x02 level, 0x04 module, 0x08 debug
    // kind, 0x10 method, 0x20 file, 0x40 line number. So 0xA0 is file and message.
    struct {
        uint32_t flags;
        const char* expected;
    } cases[] = {
        {0x82, "ERR abc"},
        {0x80, "abc"},
        {0x84, "KERNEL abc"},
        {0x90, "cFoo::bar abc"},
        {0xA0, "file.cpp abc"},
        {0xC0, "7 abc"},
        {0x88, "abc"}, // err carries no debug kind
        {0x00, ""},
    };
    for (const auto& c : cases) {
        log->clear();
        log->setFormatFlags(c.flags);
        globalLog->err(MODULE_KERNEL, "cFoo::bar", "file.cpp", 7, "%s", "abc");
        // A line is recorded even with no flags set; it is merely empty.
        ASSERT_EQ(log->lines().size(), 1u);
        EXPECT_EQ(log->lines()[0].text, c.expected) << std::hex << c.flags;
    }
}

TEST(Log, AllPartsInOrder)
{
    LogScope log;
    log->setFormatFlags(0xFF);
    globalLog->dbg(3, "cFoo::bar", "foo.cpp", 12, DBG_1, "hello %d", 5);
    // Text order differs from bit order: the level has a low bit but stands right before the
    // message, after the line number.
    EXPECT_EQ(log->lines().at(0).text, "EXPERIMENT DBG_1 cFoo::bar foo.cpp 12 DBG hello 5");
}

TEST(Log, ProfilerLinesIgnoreTheFlags)
{
    LogScope log;
    log->setFormatFlags(0x80);
    globalLog->dbg(MODULE_RENDER, "cR::draw", "r.cpp", 1, DBG_PROFILER, "%llu %llu", 1ull, 2ull);
    // Module, kind and method appear although only the message bit is set, and file, line number
    // and level are left out.
    EXPECT_EQ(log->lines().at(0).text, "RENDER DBG_PROFILER cR::draw 1 2");

    log->clear();
    log->enableDebugKind(DBG_PROFILER, 0);
    globalLog->dbg(MODULE_RENDER, "cR::draw", "r.cpp", 1, DBG_PROFILER, "x");
    // The kind is switched on again so that the second call is silenced by the module alone.
    log->enableDebugKind(DBG_PROFILER, 1);
    log->enableModule(MODULE_RENDER, 0);
    globalLog->dbg(MODULE_RENDER, "cR::draw", "r.cpp", 1, DBG_PROFILER, "x");
    EXPECT_TRUE(log->lines().empty());
}

TEST(Log, LevelMaskAndModules)
{
    LogScope log;
    log->setFormatFlags(0x80);
    // Sends one message per level, each naming its own level, so the captured text shows exactly
    // which ones passed.
    auto everyLevel = [] {
        globalLog->dbg(0, "m", "f", 1, DBG_0, "dbg");
        globalLog->wrn(0, "m", "f", 1, "wrn");
        globalLog->err(0, "m", "f", 1, "err");
        globalLog->assert_(0, "m", "f", 1, "assert");
        globalLog->echo(0, "m", "f", 1, "echo");
        globalLog->print(0, "m", "f", 1, "print");
        globalLog->msg(0, "m", "f", 1, "msg");
        globalLog->trigger(0, "m", "f", 1, "trigger");
    };
    log->setLevelMask(0x100);
    everyLevel();
    EXPECT_EQ(log->all(), "trigger\n");

    log->clear();
    // 0x100 selects the trigger level, and 0xFEFF is its complement within 16 bits, so the other
    // seven levels pass.
    log->setLevelMask(0xFEFF);
    everyLevel();
    EXPECT_EQ(log->all(), "dbg\nwrn\nerr\nassert\necho\nprint\nmsg\n");

    log->clear();
    log->enableModule(0, 0);
    everyLevel();
    EXPECT_TRUE(log->lines().empty());
}

// The platform layers link nothing of the engine: their reports reach the
// current logger through the sink every logger installs, with their module,
// level, method and place, and are dropped while no logger exists.
TEST(Log, PlatformReportsGoThroughTheInstalledSink)
{
    {
        // The inner block ends this logger's life, which lets the code after it check a report
        // made while globalLog is null.
        LogScope log;
        log->setFormatFlags(0xFF);
        platform::logReport(platform::PLATFORM_LOG_ERROR, platform::PLATFORM_LOG_RENDER, "cDevice::Reset", "device.cpp",
                            9, "object %s alive", "texture");
        platform::logReport(platform::PLATFORM_LOG_WARNING, platform::PLATFORM_LOG_SOUND, "IXACT3Engine::Initialize",
                            "engine.cpp", 4, "%d%%", 50);
        ASSERT_EQ(log->lines().size(), 2u);
        // The platform's own module and level constants must map to the logger's names:
        // PLATFORM_LOG_ERROR arrives as ERR and PLATFORM_LOG_WARNING as WRN.
        EXPECT_EQ(log->lines()[0].text, "RENDER cDevice::Reset device.cpp 9 ERR object texture alive");
        EXPECT_EQ(log->lines()[1].text, "SOUND IXACT3Engine::Initialize engine.cpp 4 WRN 50%");
    }
    ASSERT_EQ(globalLog, nullptr);
    PLOG_ERR(platform::PLATFORM_LOG_RENDER, "m", "no logger: nothing happens");
}

TEST(Log, ModuleAndKindTexts)
{
    // Each text brings its own trailing space, so an unknown value can return an empty string and
    // leave no gap in the line.
    EXPECT_STREQ(getLogModuleText(0), "APPLICATION ");
    EXPECT_STREQ(getLogModuleText(15), "WINDOW ");
    EXPECT_STREQ(getLogModuleText(16), "");
    EXPECT_STREQ(getDebugKindText(3), "DBG_MEMORY ");
    EXPECT_STREQ(getDebugKindText(4), "");
}

TEST(Log, LongMessagesAreCut)
{
    LogScope log;
    log->setFormatFlags(0x80);
    std::string text(5000, 'x');
    globalLog->msg(0, "m", "f", 1, "%s", text.c_str());
    // Only the message part is switched on, so the whole line length of 2047 is what remains of
    // the 5000 characters.
    EXPECT_EQ(log->lines().at(0).text.size(), 2047u);
}

TEST(Log, AssertionMacros)
{
    LogScope log;
    int value = 3;
    KASSERT(MODULE_BASE, "cFoo::bar", value == 4);
    EXPECT_TRUE(log->contains("ASSERT value == 4 "));
    // KCHECK yields the condition's value besides logging its failure, so it can stand in an if.
    // Together with the KASSERT above, that makes two reports.
    EXPECT_FALSE(KCHECK(MODULE_BASE, "cFoo::bar", value < 0));
    EXPECT_EQ(log->count("ASSERT "), 2u);
    KASSERT_FAILED(MODULE_BASE, "cFoo::bar");
    // With no condition to quote, the macro writes FAILED in its place.
    EXPECT_TRUE(log->contains("ASSERT FAILED "));
}

// Log lines name source files from the tree's root, however the compiler was
// handed them (absolute, or relative to the build folder through ccache).
TEST(Log, SourcePlacesAreRelativeToTheTree)
{
    // The cases below hold pointers into this string, so it must outlive them.
    const std::string inTree = sourceDir() + "/game/x.cpp";
    const struct {
        const char* file;
        const char* relative;
    } cases[] = {
        {inTree.c_str(), "game/x.cpp"}, {"../game/x.cpp", "game/x.cpp"},          {"../../kernel/y.h", "kernel/y.h"},
        {"game/x.cpp", "game/x.cpp"},   {"/elsewhere/z.cpp", "/elsewhere/z.cpp"}, // not of this tree: left whole
    };
    for (const auto& c : cases) EXPECT_STREQ(sourceRelative(c.file), c.relative) << c.file;

    LogScope log;
    log->setFormatFlags(0xA0); // file and message
    // Paths inside the message are shortened as well when a line number follows them, as in
    // "../base/z.cpp:3".
    globalLog->err(MODULE_KERNEL, "m", inTree.c_str(), 1, "at %s:%d and ../base/z.cpp:3", inTree.c_str(), 9);
    EXPECT_EQ(log->lines().at(0).text, "game/x.cpp at game/x.cpp:9 and base/z.cpp:3");
    log->clear();
    // Paths that are no source reference keep their "../".
    globalLog->err(MODULE_KERNEL, "m", "f.cpp", 1, "Failed to open ../data/ini/x.ini");
    EXPECT_EQ(log->lines().at(0).text, "f.cpp Failed to open ../data/ini/x.ini");
    log->clear();
    int value = 3;
    KASSERT(MODULE_BASE, "cFoo::bar", value == 4);
    // The macro supplies this file's own path. The leading space in the pattern ensures that
    // nothing is left in front of the tree-relative part.
    EXPECT_NE(log->lines().at(0).text.find(" tests/implementation/log_test.cpp:"), std::string::npos)
        << log->lines().at(0).text;
}

// A program reports a check that fails every frame once; a second place is
// reported on its own, and tests (the default) see every report.
TEST(Log, AProgramReportsEachFailedAssertionOncePerPlace)
{
    LogScope log;
    // Wrapping the macro in one lambda gives all calls the same source place; writing it out three
    // times would make three places.
    auto check = [](int value) { KASSERT(MODULE_BASE, "cFoo::bar", value == 0); };
    setLogAssertsOncePerPlace(true);
    for (int frame = 1; frame <= 3; ++frame) check(frame);
    EXPECT_EQ(log->count("ASSERT value == 0"), 1u);
    const int other = 1;
    EXPECT_FALSE(KCHECK(MODULE_BASE, "cFoo::bar", other == 0));
    // One report from the lambda and one from the KCHECK, whose different line makes it a place of
    // its own.
    EXPECT_EQ(log->count("ASSERT "), 2u);
    // Returns to the default, which later tests in the same process rely on to see repeated
    // failures.
    setLogAssertsOncePerPlace(false);
    for (int frame = 1; frame <= 3; ++frame) check(frame);
    // The one report from before plus three new ones; the KCHECK's text names another variable and
    // does not match.
    EXPECT_EQ(log->count("ASSERT value == 0"), 4u);
}

TEST(Helpers, SmallHelpers)
{
    // NaN comes out as the lower bound, so it does not travel further.
    EXPECT_EQ(clampFloat(std::nanf(""), 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clampFloat(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(clampFloat(-2.0f, 0.0f, 1.0f), 0.0f);
    // Halves round away from zero, in both directions.
    EXPECT_EQ(roundToNearest(-2.5f), -3.0f);
    EXPECT_EQ(roundToNearest(2.5f), 3.0f);
    EXPECT_EQ(roundToNearest(-2.4f), -2.0f);
    EXPECT_EQ(randomRange(4.0f, 4.0f), 4.0f);
    EXPECT_EQ(duplicateString(nullptr), nullptr);
    char* copy = duplicateString("abc");
    EXPECT_STREQ(copy, "abc");
    // The copy belongs to the caller and is an array, hence delete[].
    delete[] copy;
}

TEST(Helpers, RandomGeneratorIsTheClassicOne)
{
    // state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF
    krvSrand(1);
    // From state 1: 214013 + 2531011 = 2745024, and shifting right by 16 bits leaves 41.
    EXPECT_EQ(krvRand(), 41);
    EXPECT_EQ(krvRand(), 18467);
    EXPECT_EQ(krvRand(), 6334);
    krvSrand(7);
    for (int i = 0; i < 1000; ++i) {
        float r = randomRange(-1.0f, 1.0f);
        ASSERT_GE(r, -1.0f);
        // The upper bound is excluded, unlike the lower one.
        ASSERT_LT(r, 1.0f);
    }
}
