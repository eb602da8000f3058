// The rolling credits on a page of twenty slots: the first lines, the pause
// before the roll, the next line taking the slot that scrolled away, and the
// new start at the end of the list.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "game/brevoldtrack/menu/brevoldtrackmenucredits.h"
#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

namespace {

// A page laid out as the credits expect it, with index j holding the label credits_(j+1). The red
// channel alone tells text from headings: 0.5 is normal, 0.9 is a heading.
struct MenuCredits : testing::Test {
    MenuCredits()
    {
        page.name = "Credits";
        for (int j = 1; j <= 20; ++j) {
            char name[16];
            std::snprintf(name, sizeof(name), "credits_%02d", j);
            tMenuLabel label;
            label.name = name;
            page.labels.push_back(label);
        }
        // A twenty-first label beyond the slots, so the page holds more than the rolling lines.
        page.labels.push_back(tMenuLabel{});
        page.labels.back().name = "credits_text";
        cBrevoldTrackMenuCredits::tColours colours;
        colours.normal[0] = 0.5f;
        colours.heading[0] = 0.9f;
        credits.setColours(colours);
    }
    tMenuLabel& slot(int j) { return page.labels[size_t(j)]; }

    tMenuPage page;
    cBrevoldTrackMenuCredits credits;
    // An arbitrary value that setUp has to overwrite with the negative waiting time.
    float scrollTime = 123.0f;
};

} // namespace

TEST_F(MenuCredits, TheFirstLinesFillTheSlotsAndWaitAMomentBeforeTheRoll)
{
    credits.setUp(page, scrollTime);
    EXPECT_FLOAT_EQ(scrollTime, -0.16f);
    // Slot 0 starts blank, so slot j holds line j - 1: slot 17 holds creditsLine16. Each slot is
    // revealed one row of 0.111 later than the one above it.
    const struct {
        int slot;
        const char* text;
        float red;
    } rows[] = {{0, "", 0.5f}, {1, "creditsLine0", 0.9f}, {2, "creditsLine1", 0.5f}, {5, "creditsLine4", 0.9f},
                {17, "creditsLine16", 0.9f}, {19, "creditsLine18", 0.5f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(slot(r.slot).value, r.text);
        EXPECT_FLOAT_EQ(slot(r.slot).colour[0], r.red);
        EXPECT_FLOAT_EQ(slot(r.slot).scrollValue, 0.0f);
        EXPECT_FLOAT_EQ(slot(r.slot).revealLimit, float(r.slot) * 0.111f);
        EXPECT_FLOAT_EQ(slot(r.slot).hideLimit, -2.331f);
        EXPECT_EQ(slot(r.slot).needsRefresh, 1);
    }
    // A second at 60 frames a second: still waiting.
    for (int i = 0; i < 60; ++i) credits.step(page, scrollTime, 1.0f / 60.0f);
    EXPECT_LT(scrollTime, 0.0f);
    EXPECT_FLOAT_EQ(slot(3).scrollValue, 0.0f);
    // Time runs at 0.15 a second, so 70 frames add 0.175 and lift -0.16 to about 0.015.
    for (int i = 0; i < 10; ++i) credits.step(page, scrollTime, 1.0f / 60.0f);
    EXPECT_GE(scrollTime, 0.0f);
    EXPECT_FLOAT_EQ(slot(3).scrollValue, scrollTime);
}

TEST_F(MenuCredits, AStepIsHeldToATenthAndALostFrameTimeCountsAsNone)
{
    credits.setUp(page, scrollTime);
    scrollTime = 1.0f;
    // The limit applies to the movement, not to the seconds: 100 * 0.15 would be 15, and 0.1 is
    // added.
    credits.step(page, scrollTime, 100.0f);
    EXPECT_FLOAT_EQ(scrollTime, 1.1f);
    for (float bad : {std::nanf(""), -1.0f}) {
        const float before = scrollTime;
        credits.step(page, scrollTime, bad);
        EXPECT_FLOAT_EQ(scrollTime, before) << bad;
    }
    credits.step(page, scrollTime, INFINITY);
    EXPECT_FLOAT_EQ(scrollTime, 1.2f);
}

TEST_F(MenuCredits, TheSlotThatScrolledAwayTakesTheNextLine)
{
    credits.setUp(page, scrollTime);
    scrollTime = 0.1f; // line 0
    credits.step(page, scrollTime, 0.0f);
    EXPECT_EQ(credits.getLineIndex(), 0);
    credits.step(page, scrollTime, 0.1f); // 0.115: line 1
    EXPECT_EQ(credits.getLineIndex(), 1);
    EXPECT_EQ(slot(0).value, "creditsLine19");
    // The reused slot goes twenty rows back, 20 * 0.111 = 2.22, which puts it behind the last line
    // still rolling.
    EXPECT_FLOAT_EQ(slot(0).scrollValue, scrollTime - 2.22f);
    EXPECT_FLOAT_EQ(slot(0).hideLimit, scrollTime - 2.22f + 0.111f);
    EXPECT_FLOAT_EQ(slot(1).scrollValue, scrollTime);
    EXPECT_EQ(slot(1).value, "creditsLine0");
    // Line 30 begins a section.
    scrollTime = 12.0f / 9.009009f + 0.001f; // line 12 after the step
    credits.step(page, scrollTime, 0.0f);
    scrollTime = 13.0f / 9.009009f + 0.001f;
    credits.step(page, scrollTime, 0.0f);
    EXPECT_EQ(slot(1).value, "creditsLine30");
    EXPECT_FLOAT_EQ(slot(1).colour[0], 0.9f);
    EXPECT_EQ(slot(12).value, "creditsLine31");
    EXPECT_FLOAT_EQ(slot(12).colour[0], 0.5f);
}

TEST_F(MenuCredits, TheEndOfTheListBringsTheFirstLinesBackAndTheRollStartsAgain)
{
    credits.setUp(page, scrollTime);
    // Marks each slot, so the texts found below must come from the step and not from setUp.
    for (int j = 0; j < 20; ++j) slot(j).value = "gone";
    scrollTime = 4.11f; // line 37, in the second phase
    credits.step(page, scrollTime, 0.0f);
    EXPECT_EQ(slot(0).value, "");
    EXPECT_EQ(slot(4).value, "creditsLine3");
    EXPECT_FLOAT_EQ(slot(4).hideLimit, 14.0f * -0.111f);
    EXPECT_FLOAT_EQ(slot(4).scrollValue, 4.11f - 4.0f - 2.22f);
    // Once the slots have scrolled up past the top, the roll goes on from there.
    scrollTime = 4.0f + 2.22f + 0.05f;
    credits.step(page, scrollTime, 0.0f);
    // Subtracting from the larger float loses low digits, hence the wider tolerance.
    EXPECT_NEAR(scrollTime, 0.05f, 1e-5f);
    EXPECT_EQ(credits.getLineIndex(), 0);
}
