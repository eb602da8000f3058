#include <gtest/gtest.h>

#include <string>

#include "game/brevoldtrack/text/brevoldtrackdescriptionline.h"

TEST(BrevoldTrackDescriptionLine, NormalisingSplitsQuotedValuesAndClosingBrackets)
{
    const struct {
        const char* in;
        eDescriptionClosing closing;
        const char* out;
    } cases[] = {
        // Quoted values stand apart from the names before and the text after them.
        {"<label name=\"speed\"x=\"0.5\">", eDescriptionClosing::BRACKETS, "<label name= \"speed\" x= \"0.5\" >"},
        // A bracket that a quoted value follows stays on its name, so "<loadImage>" is one word.
        {"<loadImage>\"logo\"", eDescriptionClosing::BRACKETS, "<loadImage> \"logo\""},
        // Blanks inside quotes are kept; a blank already there is not doubled.
        {"<a b= \"x y\" >", eDescriptionClosing::BRACKETS, "<a b= \"x y\" >"},
        // hud.xml leaves end tags joined to their text, menu.xml splits them.
        {"<name>x</name>", eDescriptionClosing::BRACKETS, "<name >x</name >"},
        {"<name>x</name>", eDescriptionClosing::BRACKETS_AND_END_TAGS, "<name >x </name >"},
        {"</menu>", eDescriptionClosing::BRACKETS_AND_END_TAGS, "</menu >"},
        {"", eDescriptionClosing::BRACKETS, ""},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(normaliseBrevoldTrackDescriptionLine(c.in, out, sizeof(out), c.closing)) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST(BrevoldTrackDescriptionLine, ALineThatOutgrowsTheBufferIsEmptied)
{
    char out[8] = "garbage";
    // Seven characters grow to more than seven with the blanks around the quotes.
    EXPECT_FALSE(normaliseBrevoldTrackDescriptionLine("a\"b\"c\"d", out, sizeof(out), eDescriptionClosing::BRACKETS));
    EXPECT_STREQ(out, "");
    // Exactly full: seven characters and the ending.
    EXPECT_TRUE(normaliseBrevoldTrackDescriptionLine("abcdefg", out, sizeof(out), eDescriptionClosing::BRACKETS));
    EXPECT_STREQ(out, "abcdefg");
    EXPECT_FALSE(normaliseBrevoldTrackDescriptionLine("abc", out, 0, eDescriptionClosing::BRACKETS));
    EXPECT_FALSE(normaliseBrevoldTrackDescriptionLine("abc", nullptr, 4, eDescriptionClosing::BRACKETS));
}
