/*
 * Exercises the menu description in two ways: text handed straight to parse, and files that load
 * picks up from a root directory. The parse tests build small documents with menuFile, then
 * inspect the pages, character sets and load sequences that result, or the warnings captured by a
 * LogScope. The cache tests write menu.xml and its scrambled copy menu.xml.bin, set their relative
 * ages and check both which one was read and what was written back. The last test parses the real
 * data file and follows the names in it to their targets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "kernel/filefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

using tMenu = cBrevoldTrackMenuDescription;

// Wraps the body in the header and menu lines and ends every line with the given feed, so one body
// can be tried with "\n" and "\r\n". Blank lines in the body survive, and a last line without a
// line feed still gets one. An empty body gives just the header and the opening and closing menu
// lines.
std::string menuFile(const std::string& body, const std::string& feed = "\n")
{
    std::string text = "<?xml version=\"1.0\"?>" + feed + "<menu version=\"1\">" + feed;
    size_t start = 0;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        // On a last line without a feed, end is npos and the count becomes huge, which substr cuts
        // to the rest of the string.
        text += body.substr(start, end - start) + feed;
        start = end == std::string::npos ? body.size() : end + 1;
    }
    return text + "</menu>" + feed;
}

// Covers both ways to name a character, by number with ccode and by the character itself with
// code. 304 is 256 + 48, and 48 is the character '0'. The doubled B shows which line wins.
const char* const kSet = "<characterSet name=\"big\" objectDir=\"font_big\">\n"
                         "  <char ccode=\"304\" objectname=\"A.kmf\" />\n"
                         "  <char code=\"B\" objectname=\"B.kmf\" />\n"
                         "  <char code=\"B\" objectname=\"B2.kmf\" />\n"
                         "</characterSet>\n";

TEST(MenuDescription, ReadsEveryElementKindOfAPage)
{
    LogScope log;
    tMenu menu;
    // Quoted and bare attribute values are mixed on purpose, as in key="down" and key=up. The set
    // stands before the page because a label can only name a set already read.
    const std::string text = menuFile(std::string("<environment>menuLight</environment>\n"
                                                  "<level filename=\"menu.klf\" />\n") +
                                      kSet +
                                      "<page name=\"MainMenu\" groupName=\"mainmenu\">\n"
                                      "  <init>\n"
                                      "    <setPoint>main_campaign</setPoint>\n"
                                      "  </init>\n"
                                      "  <label name=\"title\" dynamic=\"false\" align=\"middle\" fixSize=0.5 "
                                      "charset=\"big\" material=\"white\" value=\"Campaign\" width=3.5 />\n"
                                      "  <label name=\"laps\" dynamic=\"true\" align=\"right\" fixSize=0 "
                                      "charset=\"big\" material=\"white\" refValue=\"freePlayLaps\" format=\"%d\" />\n"
                                      "  <point id=\"main_campaign\" objectName=\"main_01_d\">\n"
                                      "    <movecamera target=\"menucam_mainmenu\" />\n"
                                      "    <changeMaterial name=\"title\" type=\"label\" newmaterial=\"red\" />\n"
                                      "    <changeMaterial name=\"box\" type=\"object\" newmaterial=\"red\" />\n"
                                      "    <setObjectVisible name=\"arrow\" visible=\"true\" />\n"
                                      "  </point>\n"
                                      "  <action key=\"down\" pointId=\"main_campaign\">\n"
                                      "    <playSound>menu_move</playSound>\n"
                                      "    <nextPoint>main_options</nextPoint>\n"
                                      "  </action>\n"
                                      "  <action key=up pointId=\"main_campaign\" mouse=\"false\">\n"
                                      "    <increase amount=1 limit=5 turnOverVal=1>freePlayLaps</increase>\n"
                                      "    <hideGroup>mainmenu</hideGroup>\n"
                                      "    <showGroup>options</showGroup>\n"
                                      "  </action>\n"
                                      "  <action key=\"enter\" pointId=\"chat\">\n"
                                      "    <sendChatMessage />\n"
                                      "  </action>\n"
                                      "  <inputField id=\"chat\" refValue=\"lobbyChatInputField\" />\n"
                                      "  <inputField id=\"name\" refValue=\"profile0Name\" />\n"
                                      "</page>\n");
    ASSERT_TRUE(menu.parse(text.data(), text.size())) << log->all();
    EXPECT_EQ(menu.getEnvironmentName(), "menuLight");
    EXPECT_EQ(menu.getLevelFileName(), "menu.klf");

    ASSERT_EQ(menu.getCharacterSets().size(), 1u);
    const tMenuCharacterSet& set = menu.getCharacterSets()[0];
    EXPECT_EQ(set.objectDir, "font_big");
    EXPECT_EQ(set.objectNames['0'], "A.kmf"); // 304 keeps its low 8 bits
    EXPECT_EQ(set.objectNames['B'], "B2.kmf"); // a later line replaces the earlier
    // Parsing fills in object names only; the ids still hold the marker for no character.
    EXPECT_EQ(set.characterObjectIDs['B'], MENU_NO_CHARACTER);

    ASSERT_EQ(menu.getPages().size(), 1u);
    tMenuPage& page = menu.getPages()[0];
    EXPECT_EQ(page.groupName, "mainmenu");
    EXPECT_EQ(page.initialPoint, "main_campaign");
    ASSERT_EQ(page.labels.size(), 2u);
    EXPECT_EQ(page.labels[0].value, "Campaign");
    EXPECT_EQ(page.labels[0].align, MENU_ALIGN_MIDDLE);
    EXPECT_FLOAT_EQ(page.labels[0].fixSize, 0.5f);
    EXPECT_FLOAT_EQ(page.labels[0].width, 3.5f);
    EXPECT_EQ(page.labels[0].hasRefValue, 0);
    EXPECT_EQ(page.labels[0].scrollValue, MENU_LARGEST_FLOAT);
    // A label with refValue keeps the member's name in the same field that holds the literal text
    // of the other label, so hasRefValue must be consulted before value is used.
    EXPECT_EQ(page.labels[1].value, "freePlayLaps");
    EXPECT_EQ(page.labels[1].format, "%d");
    EXPECT_EQ(page.labels[1].dynamic, 1);
    EXPECT_EQ(page.labels[1].hasRefValue, 1);

    ASSERT_EQ(page.points.size(), 1u);
    const tMenuPoint& point = page.points[0];
    EXPECT_EQ(point.objectName, "main_01_d");
    EXPECT_EQ(point.moveCameraTarget, "menucam_mainmenu");
    ASSERT_EQ(point.materialChanges.size(), 2u);
    EXPECT_EQ(point.materialChanges[0].kind, MENU_MATERIAL_LABEL);
    EXPECT_EQ(point.materialChanges[1].kind, MENU_MATERIAL_OBJECT);
    ASSERT_EQ(point.visibilityChanges.size(), 1u);
    EXPECT_EQ(point.visibilityChanges[0].visible, 1);

    ASSERT_EQ(page.actions.size(), 3u);
    EXPECT_EQ(page.actions[0].key, 208);
    // The first action has no mouse attribute and the second says "false", so these two checks
    // cover the default of 1 and the explicit 0.
    EXPECT_EQ(page.actions[0].mouse, 1);
    EXPECT_EQ(page.actions[0].command, MENU_ACTION_NEXT_POINT);
    EXPECT_EQ(page.actions[0].argument, "main_options");
    EXPECT_EQ(page.actions[0].sound, "menu_move");
    EXPECT_EQ(page.actions[1].key, 200);
    EXPECT_EQ(page.actions[1].mouse, 0);
    EXPECT_EQ(page.actions[1].command, MENU_ACTION_INCREASE);
    EXPECT_EQ(page.actions[1].limit, 5);
    EXPECT_EQ(page.actions[1].turnOverValue, 1);
    // A separate flag records that a turn-over value was given, so the value itself needs no
    // reserved number for "none".
    EXPECT_EQ(page.actions[1].hasTurnOver, 1);
    // The group elements do not replace the command: this action is still an increase and also
    // carries a group to hide and one to show.
    EXPECT_EQ(page.actions[1].hideGroup, "mainmenu");
    EXPECT_EQ(page.actions[1].showGroup, "options");
    EXPECT_EQ(page.actions[2].command, MENU_ACTION_SEND_CHAT_MESSAGE);
    EXPECT_FALSE(page.actions[2].hasArgument);
    ASSERT_EQ(page.inputFields.size(), 2u);
    // The limit depends on the referenced member: 27 characters for the chat line, 10 for the
    // profile name.
    EXPECT_EQ(page.inputFields[0].maxLength, 27u);
    EXPECT_EQ(page.inputFields[1].maxLength, 10u);
}

// Each command is read from a single line, so videoPlay and exit count although nothing closes
// them. The element spellings, including the blank in "killMenu >", are part of what the reader
// must accept. Of the eleven lines in the first sequence nine become commands, in the order
// written.
TEST(MenuDescription, ReadsLoadSequenceCommands)
{
    LogScope log;
    tMenu menu;
    const std::string text = menuFile("<loadSequence>\n"
                                      "  <loadImage>\"splash\"</loadImage>\n"
                                      "  <sleep time=0 canSkip=\"true\" />\n"
                                      "  <fadeOut time=2 volumeChange=\"true\" />\n"
                                      "  <fadeIn time=1 volumeChange=false />\n"
                                      "  <videoPlay filename=\"intro.ogv\" canSkip=\"true\">\n"
                                      "  <createRaceLoaing> </createRaceLoaing>\n"
                                      "  <createSimulatorLoaing>Loading...</createSimulatorLoaing>\n"
                                      "  <setRace>3</setRace>\n"
                                      "  <exit>\n"
                                      "  <sleep time=fast canSkip=\"true\" />\n"
                                      "  <page name=\"x\" groupName=\"y\">\n"
                                      "</loadSequence>\n"
                                      "<loadSequence name=\"startRaceSeq\">\n"
                                      "  <killMenu > </killMenu >\n"
                                      "  <loadRace > </loadRace >\n"
                                      "</loadSequence>\n");
    ASSERT_TRUE(menu.parse(text.data(), text.size())) << log->all();
    ASSERT_EQ(menu.getLoadSequences().size(), 2u);
    // A null name asks for the sequence that was written without a name attribute.
    const tLoadSequence* first = menu.findLoadSequence(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->hasName);
    // The malformed sleep and the page line are not commands of the sequence.
    ASSERT_EQ(first->commands.size(), 9u);
    const auto& c = first->commands;
    EXPECT_EQ(c[0].type, EVENT_LOADIMAGE);
    EXPECT_EQ(c[0].text, "splash");
    EXPECT_EQ(c[1].type, EVENT_SLEEP);
    EXPECT_EQ(c[1].timed.time, 0.0f);
    EXPECT_EQ(c[1].timed.flag, 1);
    EXPECT_EQ(c[2].type, EVENT_FADEOUT);
    EXPECT_FLOAT_EQ(c[2].timed.time, 1.0f); // half the written time
    EXPECT_EQ(c[2].timed.flag, 1);
    EXPECT_EQ(c[3].type, EVENT_FADEIN);
    EXPECT_EQ(c[3].timed.flag, 0); // "true" must be quoted
    EXPECT_EQ(c[4].type, EVENT_VIDEOPLAY);
    EXPECT_EQ(c[4].text, "intro.ogv");
    EXPECT_EQ(c[4].timed.flag, 1);
    EXPECT_EQ(c[5].type, EVENT_CREATE_ANIMATED_RACE_LOADING_SCREEN);
    // Content that is only a blank counts as no text, unlike the "Loading..." of the next command.
    EXPECT_FALSE(c[5].hasText);
    EXPECT_EQ(c[6].text, "Loading...");
    EXPECT_EQ(c[7].type, EVENT_SET_RACE);
    EXPECT_EQ(c[7].text, "3");
    EXPECT_EQ(c[8].type, EVENT_EXIT);
    const tLoadSequence* race = menu.findLoadSequence("startRaceSeq");
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(race->commands.size(), 2u);
    EXPECT_EQ(race->commands[1].type, EVENT_INITGAME);
    EXPECT_EQ(menu.findLoadSequence("missing"), nullptr);
}

// Small files against what they read and what they warn about.
TEST(MenuDescription, FixturesOfLineLayoutAndBadValues)
{
    // One document and what must come out of it. The label and action counts are compared only
    // when a page is expected.
    struct tCase {
        const char* what;
        std::string text;
        bool ok;
        size_t pages;
        size_t labels; // of the first page
        size_t actions;
        const char* warning; // empty: none expected
    };
    const std::string page = "<page name=\"P\" groupName=\"g\">\n";
    const std::string label = "<label name=\"l\" dynamic=\"false\" align=\"left\" fixSize=0 charset=\"big\" "
                              "material=\"white\" value=\"x\" />\n";
    // The rows show how far a bad line reaches. A rejected label disappears but its page stays,
    // and an overlong line is skipped while the label after it is still read. An action with an
    // unknown key is kept with a warning, whereas one whose command does not match is dropped. A
    // bad level element or a missing menu line fails the whole read. The first line is consumed as
    // the header whatever it holds, so a menu line in that place is lost and the read fails.
    const tCase cases[] = {
        {"line feeds", menuFile(std::string(kSet) + page + label + "</page>\n"), true, 1, 1, 0, ""},
        {"carriage returns and line feeds", menuFile(std::string(kSet) + page + label + "</page>\n", "\r\n"), true, 1,
         1, 0, ""},
        {"blank and tab-only lines", menuFile(std::string(kSet) + "\n \t \n" + page + "\t\n" + label + "</page>\n"),
         true, 1, 1, 0, ""},
        {"unquoted page attributes and extra blanks",
         menuFile(std::string(kSet) + "<page   name=P   groupName=g >\n" + label + "</page>\n"), true, 1, 1, 0, ""},
        {"an unknown alignment", menuFile(std::string(kSet) + page +
                                          "<label name=\"l\" dynamic=\"false\" align=\"top\" fixSize=0 charset=\"big\" "
                                          "material=\"white\" value=\"x\" />\n</page>\n"),
         true, 1, 0, 0, "Label alignment <\"top\"> is not supported!"},
        {"an unquoted alignment", menuFile(std::string(kSet) + page +
                                           "<label name=\"l\" dynamic=\"false\" align=left fixSize=0 charset=\"big\" "
                                           "material=\"white\" value=\"x\" />\n</page>\n"),
         true, 1, 0, 0, "Label alignment <left> is not supported!"},
        {"a character set defined after the page", menuFile(page + label + "</page>\n" + kSet), true, 1, 0, 0,
         "Invalid characterSet name: <\"big\">!"},
        {"an unknown key name", menuFile(page + "<action key=\"tab\" pointId=\"p\">\n<nextPage>x</nextPage>\n"
                                                "</action>\n</page>\n"),
         true, 1, 0, 1, "Unsupported key name: \"tab\""},
        {"a command that does not match drops its action",
         menuFile(page + "<action key=\"esc\" pointId=\"p\">\n<increase amount=x>v</increase>\n</action>\n</page>\n"),
         true, 1, 0, 0, ""},
        {"no final line feed loses the closing menu line",
         [] {
             std::string t = menuFile("");
             // Removes the final line feed, leaving "</menu>" as an unfinished line that the
             // reader does not count.
             t.pop_back();
             return t;
         }(),
         false, 0, 0, 0, "Menu load failed from <menu.xml>!"},
        {"a bad header is only a warning",
         std::string("<?xml encoding=\"x\"?>\n<menu version=\"1\">\n") + page + "</page>\n</menu>\n", true, 1, 0, 0,
         "Header not found in <menu.xml>!"},
        {"without a header the menu line is taken for it",
         std::string("<menu version=\"1\">\n") + page + "</page>\n</menu>\n", false, 0, 0, 0,
         "Header not found in <menu.xml>!"},
        {"no menu element", "<?xml version=\"1.0\"?>\n<hud version=\"1\">\n</hud>\n", false, 0, 0, 0,
         "Menu load failed from <menu.xml>!"},
        {"a bad level element fails the read", menuFile("<level file=\"menu.klf\" />\n"), false, 0, 0, 0,
         "Menu load failed from <menu.xml>!"},
        {"a line longer than the buffer is skipped",
         menuFile(std::string(kSet) + page + "<label name=\"" + std::string(1100, 'x') + "\" />\n" + label +
                  "</page>\n"),
         true, 1, 1, 0, "longer than 1023 characters"},
        {"a line that grows past the buffer when blanks are inserted is skipped",
         menuFile(std::string(kSet) + page + [] {
             std::string quotes;
             for (int i = 0; i < 300; ++i) quotes += "a\"b\"";
             return "<label " + quotes + "\n";
         }() + label + "</page>\n"),
         true, 1, 1, 0, "longer than 1023 characters"},
        {"a value longer than a word does not match",
         menuFile(std::string(kSet) + page +
                  "<label name=\"l\" dynamic=\"false\" align=\"left\" fixSize=0 charset=\"big\" material=\"white\" "
                  "value=\"" +
                  std::string(200, 'v') + "\" />\n</page>\n"),
         true, 1, 0, 0, ""},
    };
    for (const tCase& c : cases) {
        // Declared inside the loop so that a warning from one row cannot satisfy the check of
        // another.
        LogScope log;
        tMenu menu;
        EXPECT_EQ(menu.parse(c.text.data(), c.text.size()), c.ok) << c.what << "\n" << log->all();
        // Stops the test on a wrong count, since the checks below index the first page.
        ASSERT_EQ(menu.getPages().size(), c.pages) << c.what;
        if (c.pages) {
            EXPECT_EQ(menu.getPages()[0].labels.size(), c.labels) << c.what;
            EXPECT_EQ(menu.getPages()[0].actions.size(), c.actions) << c.what;
        }
        if (*c.warning) {
            EXPECT_TRUE(log->contains(c.warning)) << c.what << "\n" << log->all();
        }
    }
}

// Upper and lower case are treated alike, and a blank before the closing bracket does no harm. A
// closing tag is not classified as its element. Key names are accepted with or without their
// quotes.
TEST(MenuDescription, ClassifiesElementsAndTranslatesKeys)
{
    EXPECT_EQ(tMenu::classifyElement("<EXIT >"), MENU_ELEMENT_EXIT);
    EXPECT_EQ(tMenu::classifyElement("<fadeOutNitroFlame />"), MENU_ELEMENT_FADE_OUT_NITRO_FLAME);
    EXPECT_EQ(tMenu::classifyElement("</menu >"), MENU_ELEMENT_UNKNOWN);
    EXPECT_EQ(tMenu::translateKey("\"ESC\""), 1);
    EXPECT_EQ(tMenu::translateKey("Right"), 205);
}

// Gives each test a root directory of its own, in which load finds menu.xml and menu.xml.bin by
// their fixed names.
struct MenuCache : FileServiceTest {
    void SetUp() override
    {
        // The base set-up has to run first, because the next line already uses the file service.
        FileServiceTest::SetUp();
        files->setRootDirectory(folder.path().c_str());
    }
    void write(const char* name, const std::string& bytes) { folder.write(name, bytes); }
    std::string read(const char* name) { return readWholeFile(folder.file(name)); }
    // Takes the text by value and scrambles that copy in place, so the caller's string stays
    // readable for later comparisons. The length does not change.
    static std::string scrambled(std::string text)
    {
        tMenu::scramble(reinterpret_cast<uint8_t*>(text.data()), text.size());
        return text;
    }
    // Sets the cache's time relative to the xml's own, so the result does not hang on how fast the
    // two files were written. A positive age makes the cache newer. Both files must exist, as
    // last_write_time throws on a missing one.
    void setTimes(int cacheAge)
    {
        const auto xml = std::filesystem::last_write_time(folder.file("menu.xml"));
        std::filesystem::last_write_time(folder.file("menu.xml.bin"), xml + std::chrono::seconds(cacheAge));
    }
    void remove(const char* name) { std::filesystem::remove(folder.file(name)); }
};

// The two files name different environments, so the name found after loading tells which was read.
// The cache must be strictly newer to win; at equal times the xml is taken.
TEST_F(MenuCache, NewerCacheWinsOlderOrEqualIsReplaced)
{
    const std::string fromXml = menuFile("<environment>xml</environment>\n");
    const std::string fromCache = menuFile("<environment>cache</environment>\n");
    struct tCase {
        const char* what;
        int cacheAge; // seconds relative to the xml's time
        const char* environment;
    };
    const tCase cases[] = {{"newer cache", 10, "cache"}, {"equal times", 0, "xml"}, {"older cache", -10, "xml"}};
    for (const tCase& c : cases) {
        LogScope log;
        // Both files are written afresh for each row, because the load in the row before has
        // rewritten the cache.
        write("menu.xml", fromXml);
        write("menu.xml.bin", scrambled(fromCache));
        setTimes(c.cacheAge);
        tMenu menu;
        EXPECT_TRUE(menu.load()) << c.what << log->all();
        EXPECT_EQ(menu.getEnvironmentName(), c.environment) << c.what;
        // The cache is rewritten from what was read, exactly as long as the text.
        const std::string expected = std::string(c.environment) == "cache" ? fromCache : fromXml;
        // Comparing the whole file also catches leftover bytes: "xml" is two characters shorter
        // than "cache", so a rewrite that did not shorten the file would leave two bytes at the
        // end.
        EXPECT_EQ(read("menu.xml.bin"), scrambled(expected)) << c.what;
    }
}

// Without menu.xml there is no time to compare, and the cache must serve by itself.
TEST_F(MenuCache, CacheAloneIsReadAndWrittenBackUnchanged)
{
    LogScope log;
    const std::string text = menuFile("<environment>only</environment>\n");
    write("menu.xml.bin", scrambled(text));
    tMenu menu;
    ASSERT_TRUE(menu.load()) << log->all();
    EXPECT_EQ(menu.getEnvironmentName(), "only");
    EXPECT_EQ(read("menu.xml.bin"), scrambled(text));
    // Scrambling twice gives the text back, which is why one function serves for both reading and
    // writing the cache.
    EXPECT_EQ(scrambled(scrambled(text)), text);
}

TEST_F(MenuCache, MissingOrBrokenFilesAreReportedNotFatal)
{
    {
        LogScope log;
        tMenu menu;
        // Neither file has been written yet, so the failure comes from opening.
        EXPECT_FALSE(menu.load());
        EXPECT_TRUE(log->contains("Failed to open file <menu.xml>!"));
    }
    {
        LogScope log;
        // The length of 13 takes in the whole literal: two lines ending in line feeds, with bytes
        // outside plain text in both. This time the file opens and the failure comes from parsing.
        write("menu.xml", std::string("\x01\x02garbage\n\xff\xfe\n", 13));
        // Clears away any cache so that only the broken xml can be read; removing a file that is
        // not there is no error.
        remove("menu.xml.bin");
        tMenu menu;
        EXPECT_FALSE(menu.load());
        EXPECT_TRUE(log->contains("Menu load failed from <menu.xml>!"));
    }
}

// The shipped menu reads without a warning, and every page, point, sequence
// and record member its actions and labels name exists.
TEST(MenuDescription, ShippedMenuIsComplete)
{
    // Binary mode hands the line ends to parse exactly as stored.
    std::ifstream in(sourceDir() + "/data/menu.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A file that cannot be opened reads as empty text, so this stops here with a clear cause.
    ASSERT_FALSE(text.empty());
    LogScope log;
    tMenu menu;
    ASSERT_TRUE(menu.parse(text.data(), text.size()));
    EXPECT_TRUE(log->lines().empty()) << log->all();
    cBrevoldTrackMenuScriptNativeStructDescription record;
    // Looks a name up among the members of the script record, which is where refValue labels and
    // the increase and decrease actions get their numbers and texts.
    auto isMember = [&](const std::string& name) {
        for (uint32_t m = 0; m < record.getNMember(); ++m)
            if (name == record.getMemberName(m)) return true;
        return false;
    };
    // These names are checked by themselves, since following the actions would not notice a page
    // that no action leads to.
    const char* const pages[] = {"MainMenu", "Campaign", "FreePlay", "CarSelect", "Profile", "Options",
                                 "Controls", "Video", "Audio", "GameSettings", "Multiplayer", "MultiplayerLobby",
                                 "TrophyRoom", "Achivements", "Credits", "AreYouSureBox", "MessageBox2"};
    for (const char* name : pages) EXPECT_NE(menu.findPage(name), nullptr) << name;
    EXPECT_NE(menu.findLoadSequence(nullptr), nullptr);
    for (const char* name : {"demoSeq", "optionsChanged", "startRaceSeq", "quitWithTitleScreenSeq",
                             "joinToServerFromSteamStartMenu", "startInLowGraphics", "mapFadeSeq"})
        EXPECT_NE(menu.findLoadSequence(name), nullptr) << name;
    for (tMenuPage& page : menu.getPages()) {
        // Points are looked up within their own page, so an equal id on another page does not
        // help.
        EXPECT_NE(page.findPoint(page.initialPoint.c_str()), nullptr) << page.name;
        for (const tMenuPoint& point : page.points)
            EXPECT_NE(page.findLabel(point.objectName.c_str()), nullptr) << page.name << " " << point.id;
        for (const tMenuLabel& label : page.labels)
            if (label.hasRefValue) {
                EXPECT_TRUE(isMember(label.value)) << page.name << " " << label.value;
            }
        for (const tMenuAction& action : page.actions) {
            EXPECT_NE(action.key, 0) << page.name;
            EXPECT_NE(page.findPoint(action.pointId.c_str()), nullptr) << page.name << " " << action.pointId;
            if (action.command == MENU_ACTION_NEXT_POINT) {
                EXPECT_NE(page.findPoint(action.argument.c_str()), nullptr) << page.name << " " << action.argument;
            }
            // PREVIOUS_PAGE stands for going back and is not the name of a page, so it is left out
            // of the lookup.
            if (action.command == MENU_ACTION_NEXT_PAGE && action.argument != PREVIOUS_PAGE) {
                EXPECT_NE(menu.findPage(action.argument.c_str()), nullptr) << page.name << " " << action.argument;
            }
            if (action.command == MENU_ACTION_NEXT_LOAD_SEQUENCE) {
                EXPECT_NE(menu.findLoadSequence(action.argument.c_str()), nullptr) << action.argument;
            }
            // For these two commands the argument is the record member to change, not a page or
            // point.
            if (action.command == MENU_ACTION_INCREASE || action.command == MENU_ACTION_DECREASE) {
                EXPECT_TRUE(isMember(action.argument)) << page.name << " " << action.argument;
            }
        }
    }
}

} // namespace
