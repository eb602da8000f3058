/*
 * Checks the rules behind the menu pages, mostly by calling static functions on profiles and
 * records built in the test. The map tests cover unlocking, arrow keys and the outlines read from
 * level graphs; others cover name entry, progress, achievements, story text, web links, classic
 * levels and the options page's hamsters. The score box and the castle page are driven as whole
 * scripts, through callFunction and an environment. Tests that need kernel services create the
 * context first and destroy it last, after what they made in it is gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/config/lockit.h"
#include "base/level/level.h"
#include "base/object/object.h"
#include "base/scene/graph.h"
#include "base/scene/transform.h"
#include "base/scene/uvanim.h"
#include "game/tarmol2/menu/tarmol2menuachievementspagescript.h"
#include "game/tarmol2/menu/tarmol2menucastlepagescript.h"
#include "game/tarmol2/menu/tarmol2menuhighscorespagescript.h"
#include "game/tarmol2/menu/tarmol2menulevelselectscript.h"
#include "game/tarmol2/menu/tarmol2menumainmenupagescript.h"
#include "game/tarmol2/menu/tarmol2menuoptionshamsterscript.h"
#include "game/tarmol2/menu/tarmol2menuoptionspagescript.h"
#include "game/tarmol2/menu/tarmol2menuprofilepagescript.h"
#include "game/tarmol2/menu/tarmol2menuprofilesettingspagescript.h"
#include "game/tarmol2/menu/tarmol2menuterritorybuttonscript.h"
#include "game/tarmol2/profile/tarmol2profile.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "platform/os/weblink.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

using tButton = cTarmol2MenuTerritoryButtonScriptNativeStruct;

// A profile in memory only: it names no file, so nothing is written.
struct tFakeProfile {
    tFakeProfile() { profile.createProfile("tester", ITarmol2Profile::GENDER_MALE); }
    // Completion is stored for the profile's current difficulty, so a test that wants another one
    // must call setDifficulty first.
    void complete(std::initializer_list<uint8_t> territories)
    {
        for (uint8_t t : territories) profile.setTerritoryCompleted(t);
    }
    cTarmol2Profile profile;
};

} // namespace

TEST(Tarmol2MenuTerritories, TheMapUnlocksEachTerritoryAfterTheOnesBeforeIt)
{
    struct tCase {
        std::initializer_list<uint8_t> completed;
        uint32_t territory;
        bool unlocked;
    };
    const tCase cases[] = {
        {{}, 0, true},            // the first territory is always open
        {{}, 1, false},
        {{}, 254, true},          // the tutorial, outside zombie mode
        {{0}, 1, true},
        {{0}, 2, false},
        {{2}, 3, true},           // 3 and 4 both follow 2
        {{2}, 4, true},
        {{6}, 7, false},          // 7 needs 6 and 3
        {{3, 6}, 7, true},
        {{7}, 8, false},          // 8 needs 7 and 9
        {{7, 9}, 8, true},
        {{14}, 11, true},
        {{15}, 16, false},        // the last needs 15 and 13
        {{13, 15}, 16, true},
        {{0, 1, 2}, 17, false},   // classic levels are not map territories
        {{}, 253, false},
    };
    for (const tCase& c : cases) {
        // A new profile for each case, since completed territories would otherwise add up from one
        // case to the next.
        tFakeProfile fake;
        fake.complete(c.completed);
        EXPECT_EQ(cTarmol2MenuTerritoryButtonScript::isTerritoryUnlocked(&fake.profile, c.territory), c.unlocked)
            << "territory " << c.territory;
    }
    // Completion counts at the player's own difficulty only.
    tFakeProfile other;
    other.complete({0});
    // Territory 0 was completed at the starting difficulty. After the change it no longer counts,
    // so territory 1 is locked again.
    other.profile.setDifficulty(2);
    EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::isTerritoryUnlocked(&other.profile, 1));
    // Without a profile the answer is locked.
    EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::isTerritoryUnlocked(nullptr, 1));
}

TEST(Tarmol2MenuTerritories, ArrowKeysFollowTheNeighbourTable)
{
    // STAY and CLASSICS are markers and not territory numbers: no move, and a jump to the classic
    // levels.
    constexpr uint8_t STAY = cTarmol2MenuTerritoryButtonScript::STAY;
    constexpr uint8_t CLASSICS = cTarmol2MenuTerritoryButtonScript::CLASSICS;
    struct tCase {
        uint8_t from;
        int32_t direction; // 0 up, 1 left, 2 right, 3 down
        uint8_t to;
    };
    // The table need not be symmetric: down from 0 leads to 254, but up from 254 leads to 1.
    // Direction 4 and territory 40 lie outside the table and must answer STAY.
    const tCase cases[] = {
        {0, 0, 2},   {0, 1, STAY}, {0, 2, 1},   {0, 3, 254},       {7, 0, STAY}, {9, 3, 1},
        {15, 2, CLASSICS}, {15, 3, CLASSICS}, {16, 3, 15}, {254, 0, 1}, {254, 1, 0}, {254, 2, CLASSICS},
        {12, 3, STAY}, {0, 4, STAY}, {40, 0, STAY},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cTarmol2MenuTerritoryButtonScript::neighbour(c.from, c.direction), c.to)
            << int(c.from) << " direction " << c.direction;
}

namespace {

class Tarmol2MenuOutline : public testing::Test {
protected:
    Tarmol2MenuOutline()
    {
        createKernelContext();
        // Both factories have to be in place before a test builds its graphs through the level.
        setKernelFactory(ClassID::GRAPH, createGraph);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        level = new cLevel();
    }
    ~Tarmol2MenuOutline() override
    {
        // getPointsFromGraph leaves an allocated array in the record, and whoever holds the record
        // frees it. When no outline was read the pointer is null, which free accepts.
        std::free(button.territoryBoundaryPoints);
        delete level;
        destroyKernelContext();
    }
    // A graph of the points, each linked to the ones `links` names.
    void graph(const char* name, std::initializer_list<Vector4> points, std::initializer_list<std::pair<int, int>> links)
    {
        // The number in the name is the territory's id in four digits: "graph.0003" belongs to
        // territory 3.
        IGraph* g = level->createGraph(name);
        ASSERT_NE(g, nullptr);
        for (const Vector4& p : points) g->addNode(p);
        // Each pair is a link from the first index to the second; indexes follow the order of the
        // points.
        for (auto [a, b] : links) g->linkNodes(uint32_t(a), uint32_t(b));
    }
    cLevel* level = nullptr;
    // Zeroed, so there is no profile, no outline and no powder until a test sets them.
    tButton button{};
};

} // namespace

TEST_F(Tarmol2MenuOutline, AClosedRingBecomesTheOutlineAndItsBoxTheAreaOfThePowder)
{
    graph("graph.0003", {Vector4(10, 20, 0, 0), Vector4(60, 20, 0, 0), Vector4(60, 50, 0, 0), Vector4(10, 50, 0, 0)},
          {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    button.level = level;
    button.territoryId = 3;
    ASSERT_TRUE(cTarmol2MenuTerritoryButtonScript::getPointsFromGraph(&button));
    EXPECT_EQ(button.nTerritoryBoundaryPoint, 4u);
    // The box comes from the smallest and largest coordinates: x from 10 to 60, y from 20 to 50.
    EXPECT_FLOAT_EQ(button.territoryAreaMin[0], 10.0f);
    EXPECT_FLOAT_EQ(button.territoryAreaMax[1], 50.0f);
    // Unlocked territory 0 on a fake profile: inside and outside the outline.
    tFakeProfile fake;
    button.profile = &fake.profile;
    // The outline stays in the record when the id changes. From here on the id decides just
    // whether the territory is unlocked.
    button.territoryId = 0;
    EXPECT_TRUE(cTarmol2MenuTerritoryButtonScript::isInsideTerritory(&button, 30, 30));
    EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::isInsideTerritory(&button, 70, 30));
    button.territoryId = 5; // locked: never inside
    // The same point that was inside a moment ago, so the lock alone can be the reason for the
    // refusal.
    EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::isInsideTerritory(&button, 30, 30));
}

TEST_F(Tarmol2MenuOutline, RingsThatSkipANodeOrBranchAreIgnoredWithAWarning)
{
    struct tCase {
        const char* what;
        std::initializer_list<std::pair<int, int>> links;
    };
    // With three nodes, the first ring closes after two and leaves node 2 out. In the second, node
    // 0 offers two ways on. In the third, node 2 leads nowhere, so the walk cannot return to its
    // start.
    const tCase cases[] = {
        {"skips a node", {{0, 1}, {1, 0}}},
        {"a node with two links", {{0, 1}, {0, 2}, {1, 2}, {2, 0}}},
        {"an open chain", {{0, 1}, {1, 2}}},
    };
    int n = 0;
    for (const tCase& c : cases) {
        char name[16];
        // The level keeps the graphs of earlier cases, so each one needs its own number, and the
        // territory id has to match it.
        std::snprintf(name, sizeof(name), "graph.%04d", n);
        graph(name, {Vector4(0, 0, 0, 0), Vector4(10, 0, 0, 0), Vector4(10, 10, 0, 0)}, c.links);
        // The old record is overwritten without freeing. That leaks nothing because a refused
        // graph leaves the pointer null, as checked below.
        button = tButton{};
        button.level = level;
        button.territoryId = uint8_t(n++);
        // A scope for each case, so a warning from an earlier case cannot satisfy this check.
        LogScope log;
        EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::getPointsFromGraph(&button)) << c.what;
        EXPECT_EQ(button.nTerritoryBoundaryPoint, 0u);
        EXPECT_EQ(button.territoryBoundaryPoints, nullptr);
        EXPECT_TRUE(log->contains("Graph is not valid. Graph has been ignored.")) << c.what;
    }
    button = tButton{};
    button.level = level;
    button.territoryId = 9; // no graph at all
    EXPECT_FALSE(cTarmol2MenuTerritoryButtonScript::getPointsFromGraph(&button));
}

TEST_F(Tarmol2MenuOutline, APowderBoxUnderAPixelSpawnsNothing)
{
    // A ring whose points all lie on one vertical line has a box of zero width.
    graph("graph.0002", {Vector4(10, 20, 0, 0), Vector4(10, 40, 0, 0), Vector4(10, 60, 0, 0)},
          {{0, 1}, {1, 2}, {2, 0}});
    button.level = level;
    button.territoryId = 2;
    // The outline itself is valid. Its box is 40 high but 0 wide, and that is what must hold back
    // the powder.
    ASSERT_TRUE(cTarmol2MenuTerritoryButtonScript::getPointsFromGraph(&button));
    cObject powder;
    cUvAnimComponent uv;
    powder.setComponent(OBJECT_UVANIM_COMPONENT, &uv);
    button.magicPowderObjects[0] = &powder;
    button.magicPowderActiveFrameIds[0] = 8;
    button.fadeInTimer = 1.0f;
    cTarmol2MenuTerritoryButtonScript::stepMagicPowder(&button, 0.01f);
    EXPECT_EQ(button.magicPowderActiveFrameIds[0], 8); // still waiting: no spawn, no division by the zero width
    // uv is declared after powder and so is destroyed first; it has to come off while both still
    // exist.
    powder.detachComponent(OBJECT_UVANIM_COMPONENT);
}

TEST(Tarmol2MenuNameEntry, KeysTypeLettersDigitsAndBackspaceUpToTenCharacters)
{
    // The text ends in a blank that serves as the cursor. Typed characters go in before it.
    char text[128] = " ";
    float repeat = 0.0f, delay = 0.0f;
    using E = tTarmol2NameEntry;
    // The arguments after the text are the key code, the event (1 press, 2 held, 4 release) and
    // the modifiers, where 4 is Shift. The caller keeps the two timers between calls.
    EXPECT_EQ(E::handleKey(text, 30, 1, 0, &repeat, &delay), E::TYPED); // a
    EXPECT_EQ(E::handleKey(text, 48, 1, 4, &repeat, &delay), E::TYPED); // B with Shift
    EXPECT_EQ(E::handleKey(text, 71, 1, 0, &repeat, &delay), E::TYPED); // keypad 7
    EXPECT_STREQ(text, "aB7 ");
    // Backspace removes the character before the cursor, the 7, and leaves the cursor blank where
    // it belongs.
    EXPECT_EQ(E::handleKey(text, 14, 1, 0, &repeat, &delay), E::ERASED);
    EXPECT_STREQ(text, "aB ");
    EXPECT_EQ(E::handleKey(text, 203, 1, 0, &repeat, &delay), E::CONSUMED); // arrows do nothing
    EXPECT_EQ(E::handleKey(text, 51, 1, 0, &repeat, &delay), E::NOT_HANDLED); // a comma cannot be typed
    EXPECT_EQ(E::handleKey(text, 1, 1, 0, &repeat, &delay), E::ESCAPE);
    // Two characters are already there, so eight of the twelve presses fit and the last four
    // change nothing.
    for (int i = 0; i < 12; ++i) E::handleKey(text, 2, 1, 0, &repeat, &delay);
    EXPECT_STREQ(text, "aB11111111 "); // ten characters and the cursor
    // finish cuts the cursor off the end. It returns false when nothing but the cursor was there,
    // so an empty name can be told apart.
    EXPECT_TRUE(E::finish(text));
    EXPECT_STREQ(text, "aB11111111");
    char empty[8] = " ";
    EXPECT_FALSE(E::finish(empty));
}

TEST(Tarmol2MenuNameEntry, AHeldKeyRepeatsAfterHalfASecondAndThenEveryFiftiethOfASecond)
{
    char text[128] = " ";
    float repeat = 0.0f, delay = 0.0f;
    using E = tTarmol2NameEntry;
    createKernelContext(); // no timer: held events add no time by themselves
    E::handleKey(text, 30, 1, 0, &repeat, &delay);
    // Held events while the delay runs are swallowed.
    delay = 0.4f;
    // Well past the repeat interval, which shows that the delay blocks on its own: 0.4 is still
    // short of the half second.
    repeat = 1.0f;
    EXPECT_EQ(E::handleKey(text, 30, 2, 0, &repeat, &delay), E::CONSUMED);
    EXPECT_STREQ(text, "a ");
    delay = 0.5f;
    EXPECT_EQ(E::handleKey(text, 30, 2, 0, &repeat, &delay), E::TYPED); // past the delay: repeats
    EXPECT_STREQ(text, "aa ");
    // Typing resets the repeat timer but not the delay. The next held event is therefore stopped
    // by the repeat interval alone, until repeat is set to 0.05, more than the 0.02 needed.
    EXPECT_FLOAT_EQ(repeat, 0.0f);
    EXPECT_EQ(E::handleKey(text, 30, 2, 0, &repeat, &delay), E::CONSUMED); // too soon after the last
    repeat = 0.05f;
    EXPECT_EQ(E::handleKey(text, 30, 2, 0, &repeat, &delay), E::TYPED);
    // With both timers back at zero, the next key held down has to wait out the full delay again.
    EXPECT_EQ(E::handleKey(text, 30, 4, 0, &repeat, &delay), E::CONSUMED); // release resets both
    EXPECT_FLOAT_EQ(delay, 0.0f);
    EXPECT_FLOAT_EQ(repeat, 0.0f);
    destroyKernelContext();
}

TEST(Tarmol2MenuPages, ProgressCountsEveryCastleOfTheCompletedTerritories)
{
    tFakeProfile fake;
    EXPECT_EQ(cTarmol2MenuProfileSettingsPageScript::progressPercent(&fake.profile, 1), 0u);
    // Set before complete, so that the territory is stored for difficulty 1.
    fake.profile.setDifficulty(1);
    fake.complete({12}); // three castles of 45
    // 3 * 100 / 45 is 6.67 and the percentage is cut, not rounded, to 6.
    EXPECT_EQ(cTarmol2MenuProfileSettingsPageScript::progressPercent(&fake.profile, 1), 6u);
    // The same profile asked about another difficulty has no progress there.
    EXPECT_EQ(cTarmol2MenuProfileSettingsPageScript::progressPercent(&fake.profile, 0), 0u);
    EXPECT_EQ(cTarmol2MenuProfileSettingsPageScript::progressPercent(nullptr, 0), 0u);
}

TEST(Tarmol2MenuPages, AchievementKeysFollowTheirTableAndSkipTheLastAchievement)
{
    using cPage = cTarmol2MenuAchievementsPageScript;
    struct tCase {
        uint8_t from;
        int32_t direction; // 0 up, 1 left, 2 right, 3 down
        uint8_t to;
    };
    // BACK, NEXT_PAGE and PREVIOUS_PAGE stand for buttons, not achievements. A key with nowhere to
    // go answers the starting achievement itself, as 25 does to the left.
    const tCase cases[] = {
        {21, 3, 24}, {24, 0, 21}, {2, 3, cPage::BACK}, {10, 2, cPage::NEXT_PAGE}, {7, 1, cPage::PREVIOUS_PAGE},
        {0, 1, 17},  {25, 1, 25}, {13, 0, cPage::BACK},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cPage::neighbour(c.from, c.direction), c.to) << int(c.from) << " direction " << c.direction;
    // Pages do not follow the numbers: 18 is on the second page while 19 is on the first.
    EXPECT_EQ(cPage::pageOf(18), 1);
    EXPECT_EQ(cPage::pageOf(19), 0);
}

TEST(Tarmol2MenuPages, StoryLinesFadeInAtTheBottomAndOutAtTheTop)
{
    using cStory = cTarmol2MenuScrollingStoryPageScript;
    EXPECT_FLOAT_EQ(cStory::lineAlpha(400.0f), 1.0f);
    // The lower fade ends at 736 and is 216 long: (736 - 600) / 216 = 0.63.
    EXPECT_NEAR(cStory::lineAlpha(600.0f), 136.0f / 216.0f, 1e-5);
    // The upper fade starts from 64 with the same length: (100 - 64) / 216 = 0.17. Lines between
    // 280 and 520 are therefore fully opaque.
    EXPECT_NEAR(cStory::lineAlpha(100.0f), 36.0f / 216.0f, 1e-5);
    EXPECT_FLOAT_EQ(cStory::lineAlpha(64.0f), 0.0f);
    // Past the end of the fade the formula alone would go negative, so the result has to be held
    // at 0.
    EXPECT_FLOAT_EQ(cStory::lineAlpha(800.0f), 0.0f);
}

TEST(Tarmol2MenuPages, OnlyPlainWebAddressesAreHandedToTheDesktop)
{
    struct tCase {
        const char* link;
        bool safe;
    };
    const tCase cases[] = {
        {"http://korvane.example/tarmol2", true},
        {"https://korvane.example/store?id=7", true},
        {"http://", false},                           // nothing after the scheme
        {"ftp://korvane.example", false},             // another scheme
        {"file:///etc/passwd", false},
        {"http://a.example/ & rm -rf ~", false},      // blanks
        {"http://a.example/\"$(reboot)\"", false},   // quotes
        {"http://a.example/`id`", false},
        {"http://a.example/\nx", false},              // control characters
        {nullptr, false},
    };
    // The null case gets a readable name here because a null C string must not be streamed into
    // the message.
    for (const tCase& c : cases) EXPECT_EQ(platform::isSafeWebLink(c.link), c.safe) << (c.link ? c.link : "(null)");
    // An address with a refused scheme, so the call returns false without starting anything on the
    // desktop.
    EXPECT_FALSE(platform::openWebLink("javascript:alert(1)"));
}

TEST(Tarmol2MenuLevelSelect, ClassicsOpenOneAfterAnotherAndStarsScaleWithTheDifficulty)
{
    using cButton = cTarmol2MenuLevelSelectButtonScript;
    tFakeProfile fake;
    // 17 is the first classic level and needs nothing completed; each later one needs the level
    // before it.
    EXPECT_TRUE(cButton::isUnlocked(&fake.profile, 17));
    EXPECT_FALSE(cButton::isUnlocked(&fake.profile, 18));
    fake.complete({17});
    EXPECT_TRUE(cButton::isUnlocked(&fake.profile, 18));
    EXPECT_FALSE(cButton::isUnlocked(&fake.profile, 19));
    // 16 and 32 lie just outside the classic range of 17 to 31, so both ends are checked.
    EXPECT_FALSE(cButton::isUnlocked(&fake.profile, 16)); // a map territory
    EXPECT_FALSE(cButton::isUnlocked(&fake.profile, 32));
    struct tCase {
        uint8_t level;
        uint32_t best;
        uint8_t difficulty;
        uint32_t stars;
    };
    // A score equal to a threshold earns the star: 8499 gives none and 8500 gives one. At Normal
    // that first threshold rises to 8500 * 1.5 = 12750, which 25000 still passes.
    const tCase cases[] = {
        {17, 25000, 0, 3}, {17, 25000, 1, 1}, // 1.5 times the thresholds at Normal
        {17, 8499, 0, 0},  {17, 8500, 0, 1},  {31, 85200, 0, 3}, {31, 85199, 0, 2}, {0, 15000, 0, 3},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cButton::starCount(c.level, c.best, c.difficulty), c.stars) << int(c.level) << " " << c.best;
    // Left from the first level reaches the back button, while right from the last one stays. Up
    // from 26 lands on 17.
    EXPECT_EQ(cButton::neighbour(17, 1), cButton::BACK);
    EXPECT_EQ(cButton::neighbour(31, 2), cButton::STAY);
    EXPECT_EQ(cButton::neighbour(21, 2), 22);
    EXPECT_EQ(cButton::neighbour(26, 0), 17);
}

TEST(Tarmol2MenuHamsters, AClickedHamsterSinksAndCountsAsHiddenUntilItComesUpAgain)
{
    using cHamster = cTarmol2MenuOptionsHamsterScript;
    using tHamster = cTarmol2MenuOptionsHamsterScriptNativeStruct;
    createKernelContext();
    cTarmol2MenuOptionsPageScriptNativeStruct options{};
    tHamster h{};
    // The hamster reports to the page through this pointer, using hamsterId as the index into
    // hamstersHidden, so both must be set before it is stepped.
    h.optionsData = &options;
    h.hamsterId = 1;
    // The curve: 0 at the bottom, 6 % over the top at 0.3 s, standing at 0.4 s.
    h.state = tHamster::COMING_UP;
    const float curve[][2] = {{0.0f, 0.0f}, {0.1f, 0.5888890f}, {0.3f, 1.06f}, {0.4f, 1.0f}};
    for (const auto& c : curve) {
        h.timer = c[0];
        EXPECT_NEAR(cHamster::popUpCurve(&h), c[1], 1e-4) << c[0];
    }
    // The timer still holds 0.4 from the loop, where the curve gave 1. While hidden the state
    // overrides the timer.
    h.state = tHamster::HIDDEN;
    EXPECT_FLOAT_EQ(cHamster::popUpCurve(&h), 0.0f);

    // A click while it comes up sends it down from where it is, without a new timer.
    h.state = tHamster::COMING_UP;
    h.timer = 0.1f;
    cHamster::mouseClick(&h);
    EXPECT_EQ(h.state, tHamster::GOING_DOWN);
    EXPECT_FLOAT_EQ(h.timer, 0.1f);
    EXPECT_TRUE(h.buttonWasPressed);
    // On the way down the timer runs back along the same curve. Taking 0.2 from 0.1 passes zero,
    // so the hamster is hidden within this one step.
    cHamster::stepHamster(&h, 0.2f); // down: hidden, and marked so
    EXPECT_EQ(h.state, tHamster::HIDDEN);
    EXPECT_TRUE(options.hamstersHidden[1]);
    // The click is used up once the hamster is down, so it does not carry over to its next
    // appearance.
    EXPECT_FALSE(h.buttonWasPressed);
    // The new wait is drawn at random between 0 and 2 seconds, hence a range and not a value.
    EXPECT_GE(h.timer, 0.0f);
    EXPECT_LE(h.timer, 2.0f);
    // Longer than the longest possible wait, so the outcome does not depend on the number drawn.
    cHamster::stepHamster(&h, 2.5f); // its wait is over: up again, no longer hidden
    EXPECT_EQ(h.state, tHamster::COMING_UP);
    EXPECT_FALSE(options.hamstersHidden[1]);
    // A click while it is down only remembers the click for its next way down.
    tHamster down{};
    down.optionsData = &options;
    down.hamsterId = 0;
    cHamster::mouseClick(&down);
    EXPECT_EQ(down.state, tHamster::HIDDEN);
    EXPECT_TRUE(down.buttonWasPressed);
    destroyKernelContext();
}

namespace {

class cStepTimer : public cWin32KernelTimer {
public:
    // A fixed time step, so the outcome of ten steps does not depend on how fast the machine runs
    // them.
    float getDeltaSeconds() override { return 0.01f; }
};

} // namespace

TEST(Tarmol2MenuSubmitScore, NameEntryStartsOnTheTenthStepAndEscapeLeavesThePrompt)
{
    createKernelContext();
    setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
    cStepTimer timer;
    setKernelService(ClassID::KERNEL_TIMER, &timer);
    {
        // The inner block makes sure the box is destroyed before the kernel context it was created
        // in.
        cTarmol2MenuSubmitScoreMessageBoxScript box;
        IScriptEnvironment* env = box.createEnvironment();
        ASSERT_NE(env, nullptr);
        // Both helpers look the parameter up anew at each call, and name() copies the text, so a
        // result already taken does not change with later keys.
        auto name = [env] { return std::string(static_cast<const char*>(env->getParameter("name"))); };
        auto active = [env] { return *static_cast<const int32_t*>(env->getParameter("hasActiveInput")); };
        EXPECT_EQ(name(), "enter your name!");
        EXPECT_STREQ(static_cast<const char*>(env->getParameter("highScore3Score")), "-");
        EXPECT_EQ(box.callFunction(env, "onShow", ""), 1);
        // Nine steps must leave the entry closed, which pins the start to exactly the tenth.
        for (int i = 0; i < 9; ++i) box.step(env);
        EXPECT_EQ(active(), 0);
        box.step(env); // the tenth step after showing
        EXPECT_EQ(active(), 1);
        // The parameters arrive as text: key code, event and modifiers, with the same codes as in
        // the name entry tests. This one presses the A key.
        EXPECT_EQ(box.callFunction(env, "handleKeyEvent", "30, 1, 0"), 1);
        EXPECT_EQ(box.callFunction(env, "handleKeyEvent", "28, 1, 0"), 1); // Enter keeps the entry open
        EXPECT_EQ(active(), 1);
        EXPECT_EQ(name().substr(0, 1), "a");
        {
            LogScope log;
            // Text that does not yield three numbers is answered with -1 and logged, and the entry
            // goes on as before.
            EXPECT_EQ(box.callFunction(env, "handleKeyEvent", "abc"), -1);
            EXPECT_TRUE(log->contains("result == 3"));
        }
        EXPECT_EQ(box.callFunction(env, "handleKeyEvent", "1, 1, 0"), 1); // Escape
        EXPECT_EQ(active(), 0);
        EXPECT_EQ(name(), "(enter your name)");
        // After Escape a single step reopens the entry; the ten-step wait applies after onShow.
        box.step(env); // and the entry starts again, empty
        EXPECT_EQ(active(), 1);
        EXPECT_EQ(name(), " "); // the cursor alone
        box.destroyEnvironment(env);
    }
    destroyKernelContext();
}

TEST(Tarmol2MenuOptions, TheStoreLinkIsRefusedUnlessItIsAPlainHttpAddress)
{
    // Only the refusals are tried: a good link would start the desktop's opener.
    const char* const refused[] = {"https://korvane.example/store", "http://korvane.example/a b", "ftp://x.example",
                                   "http://x.example/\"; reboot", "storeLink"};
    // The store link is held to a tighter rule than isSafeWebLink: the plain https address in this
    // list is refused too.
    for (const char* link : refused) {
        createKernelContext();
        cTempFolder folder;
        // A language file line is the key, a tab and the text. Each link gets its own folder and
        // kit, so no earlier text can be found instead.
        const std::string path = folder.write("language.lang", std::string("storeLink\t") + link + "\n");
        cLocKit kit;
        ASSERT_TRUE(kit.loadLanguageFile(path.c_str()));
        setKernelService(ClassID::LOC_KIT, &kit);
        LogScope log;
        EXPECT_EQ(cTarmol2UrlScript::openStoreUrl(), -1) << link;
        // The message shows that -1 came from the check of the link and not from some other
        // failure.
        EXPECT_TRUE(log->contains("Store link refused")) << link;
        // The kit is local to this pass, so the kernel has to let go of it before it is destroyed.
        setKernelService(ClassID::LOC_KIT, nullptr);
        destroyKernelContext();
    }
}

TEST(Tarmol2MenuCastlePage, EachKeyRevealsTheNextOfEightCastlePartsAndReleasesAreRefused)
{
    createKernelContext();
    setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
    cNativeStructContainer structs;
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
    // Registered before the page creates its environment, because the record fetched below is made
    // from this description.
    structs.registerStruct(new cTarmol2MenuCastlePageScriptNativeStructDescription(),
                           cTarmol2MenuCastlePageScript::RECORD_NAME);
    {
        cTarmol2MenuCastlePageScript page;
        IScriptEnvironment* env = page.createEnvironment();
        auto* record = static_cast<cTarmol2MenuCastlePageScriptNativeStruct*>(
            env->getParameter(cTarmol2MenuCastlePageScript::RECORD_NAME));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(page.callFunction(env, "onShow", ""), 1);
        EXPECT_EQ(record->fadeIndex, 1);
        // The parameters are the key and the event. A release answers -1 and must not move
        // fadeIndex, or each keystroke would reveal two parts.
        EXPECT_EQ(page.callFunction(env, "handleKeyEvent", "57, 4"), -1); // a release
        EXPECT_EQ(record->fadeIndex, 1);
        // onShow left the index at 1, so eight presses bring it to 9, one past the last part.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(page.callFunction(env, "handleKeyEvent", "57, 1"), 1);
        EXPECT_EQ(record->fadeIndex, 9);
        // The ninth press changes nothing and is left to the menu (Enter
        // then clicks the page's button).
        EXPECT_EQ(page.callFunction(env, "handleKeyEvent", "28, 1"), 0);
        EXPECT_EQ(record->fadeIndex, 9);
        // The index equals the number in the part's name, so fadeIndex can be used on the table
        // without an offset.
        EXPECT_STREQ(cTarmol2MenuCastlePageScript::PARTS[8], "castlepart_08");
        page.destroyEnvironment(env);
    }
    // structs is a local variable, so the service is cleared before it goes out of scope.
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
    destroyKernelContext();
}
