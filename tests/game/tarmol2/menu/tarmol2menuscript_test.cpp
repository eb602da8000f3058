/*
 * Stores level paths through the menu script's static methods and asks them which level to play.
 * The tests work on a bare record rather than a script environment and pass its address to each
 * call. Registering parses an index and a quoted path into a list the record owns; choosing reads
 * that list or the tables of territories and castles, depending on currentLevel. tMenu prepares
 * the record and frees the list when the test ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "support/logcapture.h"

namespace {

// A record as the menu script's environment holds it, without the environment.
struct tMenu {
    tMenu()
    {
        std::memset(&record, 0, sizeof(record));
        // Zero is a valid list index, so clearing the record is not enough: without NO_LEVEL the
        // choice would look in the list and not in the tables.
        record.currentLevel = cTarmol2MenuScriptNativeStruct::NO_LEVEL;
    }
    ~tMenu()
    {
        // Skipped slots hold null, which free accepts, so gaps in the list need no check.
        auto** slots = static_cast<char**>(record.levels.data);
        for (uint32_t i = 0; i < record.levels.count; ++i) std::free(slots[i]);
        std::free(record.levels.data);
    }
    const char* level(uint32_t i) const
    {
        // A gap inside the list gives null and an index past its end gives "(none)", so a failed
        // check tells the two apart.
        return i < record.levels.count ? static_cast<char**>(record.levels.data)[i] : "(none)";
    }
    cTarmol2MenuScriptNativeStruct record;
};

} // namespace

TEST(Tarmol2MenuScript, RegisteredLevelsGrowTheListAndBadArgumentsAreRefused)
{
    tMenu menu;
    ASSERT_TRUE(cTarmol2MenuScript::registerLevel(&menu.record, "2, \"levels/a.klf\""));
    // Index 2 in an empty list makes it 2 + 1 = 3 long, with null in slots 0 and 1.
    ASSERT_EQ(menu.record.levels.count, 3u);
    EXPECT_EQ(menu.level(0), nullptr);
    EXPECT_EQ(menu.level(1), nullptr);
    EXPECT_STREQ(menu.level(2), "levels/a.klf");
    // The same index again replaces the path (the old copy is freed: ASan says so).
    ASSERT_TRUE(cTarmol2MenuScript::registerLevel(&menu.record, "2, \"levels/b.klf\""));
    EXPECT_STREQ(menu.level(2), "levels/b.klf");
    LogScope log;
    struct tCase {
        const char* text;
        const char* why;
    };
    const tCase refused[] = {
        {"-1, \"levels/c.klf\"", "negative index"},
        {"255, \"levels/c.klf\"", "past the 8-bit level number, whose last value means none"},
        {"100000000, \"levels/c.klf\"", "huge index"},
        {"3, \"", "a lone quote mark"},
        {"3, \"\"", "quotes around nothing"},
        {"3", "no path"},
        {nullptr, "no text"},
    };
    for (const tCase& c : refused) {
        EXPECT_FALSE(cTarmol2MenuScript::registerLevel(&menu.record, c.text)) << c.why;
        // The list ends at index 2, so a refused text that still got in as index 3 would raise the
        // count to 4.
        EXPECT_EQ(menu.record.levels.count, 3u) << c.why;
    }
    EXPECT_TRUE(log->contains("outside 0-254"));
}

TEST(Tarmol2MenuScript, TheChosenLevelComesFromTheListOrTheTablesWithinTheirBounds)
{
    tMenu menu;
    cTarmol2MenuScriptNativeStruct& m = menu.record;
    struct tCase {
        uint8_t territory, castle;
        const char* path; // null: refused
    };
    const tCase cases[] = {
        {0, 0, "levels/green/12/green_level_12.klf"},
        {7, 1, "levels/green/10/green_level_10.klf"},
        {17, 0, "levels/classic/3/level03_1.klf"},
        {31, 0, "levels/classic/12/level12.klf"},
        {TARMOL2_TUTORIAL, 0, cTarmol2::TUTORIAL_LEVEL},
        {0, 1, nullptr},  // territory 0 has one castle
        {0, 3, nullptr},  // past every territory's castles
        {32, 0, nullptr}, // past the tables
        {200, 0, nullptr},
    };
    for (const tCase& c : cases) {
        LogScope log;
        m.territoryId = c.territory;
        m.castleId = c.castle;
        const char* path = cTarmol2MenuScript::chosenLevelPath(&m);
        if (c.path)
            EXPECT_STREQ(path, c.path) << int(c.territory) << "/" << int(c.castle);
        else
            EXPECT_EQ(path, nullptr) << int(c.territory) << "/" << int(c.castle);
        // The log is opened anew for each case, so that a refusal has to log its own ASSERT and a
        // valid choice must log none.
        EXPECT_EQ(log->contains("ASSERT"), c.path == nullptr) << int(c.territory) << "/" << int(c.castle);
    }
    // A registered level is played by its index; an index past the list names none.
    ASSERT_TRUE(cTarmol2MenuScript::registerLevel(&m, "0, \"levels/x.klf\""));
    m.currentLevel = 0;
    // The loop left territory 200 and castle 0, which the tables refuse, so this path can only
    // come from the list: a set currentLevel goes before the territory.
    EXPECT_STREQ(cTarmol2MenuScript::chosenLevelPath(&m), "levels/x.klf");
    m.currentLevel = 5;
    EXPECT_EQ(cTarmol2MenuScript::chosenLevelPath(&m), nullptr);
}
