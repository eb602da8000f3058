#include <gtest/gtest.h>

#include "game/brevoldtrack/text/brevoldtrackloctext.h"
#include "support/logcapture.h"

TEST(BrevoldTrackLocText, FormatsAreCheckedAgainstTheValuesPassed)
{
    const struct {
        const char* format;
        const char* conversions;
        bool fits;
    } cases[] = {
        {"%s fell out from the race!", "s", true},
        {"%d laps to go", "d", true},
        {"%i Runden", "d", true},            // %i reads an int as %d does
        {"Final Lap!", "", true},
        {"100%% done", "", true},             // a literal percent takes nothing
        {"%5.2f s", "f", true},
        {"%s fell out", "d", false},          // a text where a number comes
        {"%d laps %d", "d", false},           // one value too many read
        {"laps to go", "d", false},           // the value never used: a wrong translation
        {"%n", "", false},                    // writes through an argument
        {"%*d", "d", false},                  // the width would be read as an argument
        {"%s", "s", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatHasConversions(c.format, c.conversions), c.fits) << c.format;
    EXPECT_FALSE(formatHasConversions(nullptr, "s"));
}

TEST(BrevoldTrackLocText, WithoutTranslationsTheKeyItselfIsTheFormat)
{
    LogScope log;
    char text[64];
    formatLocalisedText(text, sizeof(text), "%s fell out from the race!", "s", "Rudi");
    EXPECT_STREQ(text, "Rudi fell out from the race!");
    formatLocalisedText(text, 8, "%d laps to go", "d", 12);
    EXPECT_STREQ(text, "12 laps");
}
