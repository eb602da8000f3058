/*
 * Checks how cLocKit reads language files, one name and text per line with a tab between them, and
 * how it answers for names it does not know. Texts from several files add up in one kit. Lookups
 * give a string in each case tested, so the log is what tells a real text from a fallback.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/config/lockit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

// The first tab ends the name and everything after it is text, so "b" keeps a leading tab and
// "tabs" an inner one. Blanks stay on both sides, a carriage return at the line end is dropped,
// and a second "a" is ignored.
TEST(LocKit, LanguageFileRules)
{
    cTempFolder folder;
    std::string path = folder.write("english.lang",
                                    "a\tHello\n"
                                    "b\t\tx\n"
                                    "empty\t\n"
                                    "a comment line without a tab\n"
                                    "\n"
                                    "crlf\tWindows line\r\n"
                                    " spaced \t keep blanks \n"
                                    "tabs\tone\ttwo\n"
                                    "a\tsecond a\n"
                                    "last\tno line end");
    cLocKit kit;
    ASSERT_TRUE(kit.loadLanguageFile(path.c_str()));
    EXPECT_STREQ(kit.getLocText("a"), "Hello");
    EXPECT_STREQ(kit.getLocText("b"), "\tx");
    EXPECT_STREQ(kit.getLocText("crlf"), "Windows line");
    EXPECT_STREQ(kit.getLocText(" spaced "), " keep blanks ");
    EXPECT_STREQ(kit.getLocText("tabs"), "one\ttwo");
    EXPECT_STREQ(kit.getLocText("last"), "no line end");

    LogScope log;
    // An entry with an empty text is treated like an unknown name: the name comes back with a
    // warning.
    EXPECT_STREQ(kit.getLocText("empty"), "empty");
    EXPECT_TRUE(log->contains("No localized text with refname: empty"));
}

TEST(LocKit, MissingNamesAnswerThemselvesAndWarnOnce)
{
    cLocKit kit;
    LogScope log;
    const char* first = kit.getLocText("MENU_START");
    const char* second = kit.getLocText("MENU_START");
    EXPECT_STREQ(first, "MENU_START");
    // Compares addresses, not characters: the second lookup must return the very same string.
    EXPECT_EQ(first, second);
    EXPECT_EQ(log->count("No localized text with refname: MENU_START"), 1u);
    EXPECT_STREQ(kit.getLocText(""), "");
    // Still the one warning from before, so the empty name was answered without logging.
    EXPECT_EQ(log->lines().size(), 1u);
    EXPECT_STREQ(kit.getLocText(nullptr), "");
    EXPECT_TRUE(log->contains("ASSERT refname != NULL"));
}

TEST(LocKit, FilesAppendAndTheFirstTextWins)
{
    cTempFolder folder;
    std::string one = folder.write("one.lang", "title\tFirst\n");
    std::string two = folder.write("two.lang", "title\tSecond\nother\tOther\n");
    // The name is 512 bytes, one over the limit. Its line is refused, but loading goes on to the
    // "ok" line.
    std::string longName = folder.write("long.lang", std::string(512, 'n') + "\ttext\nok\tfine\n");
    cLocKit kit;
    LogScope log;
    EXPECT_FALSE(kit.loadLanguageFile(folder.file("absent.lang").c_str()));
    EXPECT_TRUE(log->contains("Language file not found <" + folder.file("absent.lang") + ">!"));
    kit.loadLanguageFile(one.c_str());
    kit.loadLanguageFile(two.c_str());
    EXPECT_STREQ(kit.getLocText("title"), "First");
    EXPECT_STREQ(kit.getLocText("other"), "Other");

    kit.loadLanguageFile(longName.c_str());
    EXPECT_TRUE(log->contains("Reference name longer than 511 bytes"));
    EXPECT_STREQ(kit.getLocText("ok"), "fine");
}
