/*
 * Feeds HUD descriptions to the loader, as text in memory through parse and as files through load,
 * and checks the resulting tables and log. The parse tests show which damage costs a line or an
 * element and which fails the whole text. The file tests write hud.xml and its scrambled copy
 * hud.xml.bin with chosen ages and tell by the camera name which of them was read. The cache key
 * is static state of the loader, so that fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "kernel/filefixture.h"
#include "support/logcapture.h"

namespace {

using tLoader = cBrevoldTrackHudLoader;

// The body must bring its own line feeds. The feed after the closing tag matters as well: a text
// that ends right after it does not load.
std::string hudFile(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<hud version=\"0.1\">\n" + body + "</hud>\n";
}

// A character is given by number or by itself: 48 is '0', 321 wraps to 321 - 256 = 65, which is
// 'A', and code takes the letter as written. Labels that use this set have to spell its name
// exactly.
const char* const kSet = "\t<characterSet name=\"dex\" objectDir=\"hud_dex\">\n"
                         "\t\t<char ccode=\"48\" objectname=\"zero.kmf\" />\n"
                         "\t\t<char ccode=\"321\" objectname=\"A.kmf\" />\n"
                         "\t\t<char code=\"B\" objectname=\"B.kmf\" />\n"
                         "\t\t<note code=\"C\" objectname=\"C.kmf\" />\n"
                         "\t</characterSet>\n";

TEST(HudLoader, ParsesEveryElementKindIntoItsTables)
{
    tLoader loader;
    LogScope log;
    // Numbers stand without quotes here because the loader expects them so; a quoted number does
    // not scan.
    const std::string text = hudFile(std::string("\t<camera name=\"hudCamera\" />\n"
                                                 "\t<wideScreen displacementX=-0.25 />\n") +
                                     kSet +
                                     "\t<label name=\"speed\" dynamic=\"true\" align=\"right\" fixSize=1.5 "
                                     "charset=\"dex\" material=\"white\" refValue=\"carSpeed\" />\n"
                                     "\t<label name=\"title\" dynamic=\"false\" align=\"middle\" fixSize=0 "
                                     "charset=\"dex\" material=\"white\" value=\"Race type:\" />\n"
                                     "\t<object name=\"needle\">\n"
                                     "\t\t<transform refValue=\"rpm\" type=\"rotationZ\" min=0 max=270 />\n"
                                     "\t</object>\n");
    ASSERT_TRUE(loader.parse(text.data(), text.size())) << log->all();
    EXPECT_EQ(loader.getXmlVersion(), "1.0");
    EXPECT_EQ(loader.getHudVersion(), "0.1");
    EXPECT_STREQ(loader.getCameraName(), "hudCamera");
    EXPECT_STREQ(loader.getSceneName(), "");
    EXPECT_FLOAT_EQ(loader.getWideScreenDisplacementX(), -0.25f);

    ASSERT_EQ(loader.getNCharacterSet(), 1u);
    const tLoader::tCharacterSet* set = loader.getCharacterSet(0);
    EXPECT_EQ(set->name, "dex");
    EXPECT_EQ(set->objectDir, "hud_dex");
    EXPECT_EQ(set->characterObjectNames['0'], "zero.kmf");
    EXPECT_EQ(set->characterObjectNames[65], "A.kmf"); // 321 modulo 256
    EXPECT_EQ(set->characterObjectNames['B'], "B.kmf");
    EXPECT_TRUE(set->characterObjectNames['C'].empty()); // not a char line
    EXPECT_EQ(set->characterObjectIDs['A'], tLoader::NO_CHARACTER);

    ASSERT_EQ(loader.getNLabel(), 2u);
    const tLoader::tLabel* speed = loader.getLabel(0);
    EXPECT_EQ(speed->name, "speed");
    // value and refValue share one field; refValueFromEnvironment tells whether it holds the text
    // itself or the name of a script field.
    EXPECT_EQ(speed->value, "carSpeed");
    EXPECT_EQ(speed->align, tLoader::ALIGN_RIGHT);
    EXPECT_FLOAT_EQ(speed->fixSize, 1.5f);
    EXPECT_EQ(speed->dynamic, 1);
    EXPECT_EQ(speed->refValueFromEnvironment, 1);
    EXPECT_EQ(speed->visible, 1);
    const tLoader::tLabel* title = loader.getLabel(1);
    EXPECT_EQ(title->value, "Race"); // a value is one word
    EXPECT_EQ(title->align, tLoader::ALIGN_MIDDLE);
    EXPECT_EQ(title->dynamic, 0);
    EXPECT_EQ(title->refValueFromEnvironment, 0);

    ASSERT_EQ(loader.getNObject(), 1u);
    const tLoader::tObject* needle = loader.getObject(0);
    EXPECT_EQ(needle->name, "needle");
    ASSERT_EQ(needle->modifiers.size(), 1u);
    EXPECT_EQ(needle->modifiers[0].refValue, "rpm");
    EXPECT_EQ(needle->modifiers[0].type, "rotationZ");
    EXPECT_FLOAT_EQ(needle->modifiers[0].max, 270.0f);
}

// Lines that the templates drop, with what the rest of the file still gives.
TEST(HudLoader, DropsBadLinesAndReadsOn)
{
    const std::string longValue(2000, 'x');
    // A null warning or an nModifier of 0 means that this is not checked for the case. nLabel
    // includes the good label that follows each body.
    struct tCase {
        const char* what;
        std::string body;
        const char* warning;
        uint32_t nLabel;
        size_t nModifier;
    };
    // Appended after every bad body, so finding it last in the table proves that reading went on.
    const std::string good = "<label name=\"ok\" dynamic=\"false\" align=\"left\" fixSize=0 charset=\"dex\" "
                             "material=\"white\" value=\"ok\" />\n";
    // In the modifier case only the first of three transforms is kept: the quoted min stops the
    // list, and the well-formed one after it is dropped too. In the character set case the names
    // differ only in the case of one letter, which is enough to make them different.
    const tCase cases[] = {
        {"quoted fixSize does not scan",
         "<label name=\"a\" dynamic=\"false\" align=\"left\" fixSize=\"1.5\" charset=\"dex\" material=\"m\" "
         "refValue=\"carSpeed\" />\n",
         nullptr, 1, 0},
        {"unsupported alignment",
         "<label name=\"a\" dynamic=\"false\" align=\"centre\" fixSize=0 charset=\"dex\" "
         "material=\"m\" value=\"x\" />\n",
         "Label alignment <\"centre\"> is not supported!", 1, 0},
        {"unknown character set",
         "<label name=\"a\" dynamic=\"false\" align=\"left\" fixSize=0 charset=\"Dex\" "
         "material=\"m\" value=\"x\" />\n",
         "Invalid characterSet name: <Dex>!", 1, 0},
        {"quoted min ends the modifiers",
         "<object name=\"needle\">\n<transform refValue=\"rpm\" type=\"rotationZ\" min=0 max=1 />\n"
         "<transform refValue=\"rpm\" type=\"rotationZ\" min=\"0\" max=1 />\n"
         "<transform refValue=\"nitroLevel\" type=\"rotationZ\" min=0 max=1 />\n</object>\n",
         nullptr, 1, 1},
        {"over-long line", "<label name=\"" + longValue + "\" />\n", "is longer than 1023 characters; skipped", 1, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogScope log;
        tLoader loader;
        const std::string text = hudFile(std::string(kSet) + c.body + good);
        ASSERT_TRUE(loader.parse(text.data(), text.size())) << log->all();
        EXPECT_EQ(loader.getNLabel(), c.nLabel);
        EXPECT_EQ(loader.getLabel(loader.getNLabel() - 1)->name, "ok");
        if (c.nModifier) {
            EXPECT_EQ(loader.getObject(0)->modifiers.size(), c.nModifier);
        }
        if (c.warning) {
            EXPECT_TRUE(log->contains(c.warning)) << log->all();
        }
    }
}

// Three ways to fail: the last line has no line feed, a character set is never closed, and the xml
// line is absent. Unlike a bad element line, each makes parse return false.
TEST(HudLoader, AnElementOpenAtTheEndFailsTheLoad)
{
    const std::string withoutFeed = "<?xml version=\"1.0\"?>\n<hud version=\"0.1\">\n</hud>";
    const std::string openSet =
        "<?xml version=\"1.0\"?>\n<hud version=\"0.1\">\n<characterSet name=\"a\" objectDir=\"b\">\n";
    const std::string noHeader = "<hud version=\"0.1\">\n</hud>\n";
    for (const std::string* text : {&withoutFeed, &openSet, &noHeader}) {
        LogScope log;
        tLoader loader;
        EXPECT_FALSE(loader.parse(text->data(), text->size()));
        EXPECT_TRUE(log->contains("Hud load failed from <hud.xml>!")) << log->all();
    }
}

// Damaged descriptions: the sample elements cut, spliced and peppered with
// quotes, angle brackets and long runs; the reader must stay inside its line
// buffer and its tables whatever it gets.
TEST(HudLoader, DamagedTextsStayInsideTheBuffers)
{
    LogScope log;
    // Valid pieces are mixed with damaged ones: 1500 quotes overrun the limit of 1023 characters a
    // line, 600 brackets fit within it, and the negative ccode must not index in front of the
    // table.
    const std::string pieces[] = {
        "<label name=\"a\" dynamic=\"true\" align=\"left\" fixSize=1 charset=\"dex\" "
        "material=\"m\" refValue=\"carSpeed\" />\n",
        kSet,
        "<object name=\"o\">\n<transform refValue=\"rpm\" type=\"rotationZ\" min=0 max=1 />\n",
        "</object>\n",
        "\"\"\"\">>>>\n",
        std::string(1500, '"') + "\n",
        std::string(600, '>') + "\n",
        "<char ccode=\"-7\" objectname=x />\n",
        "\r\n"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int run = 0; run < 300; ++run) {
        std::string body;
        for (int n = 0; n < 40; ++n) {
            std::string piece = pieces[random() % std::size(pieces)];
            // About one piece in three is cut at a random length, from empty to whole, which often
            // removes its line feed and joins it to the next piece.
            if (random() % 3 == 0) piece.resize(random() % (piece.size() + 1));
            body += piece;
        }
        const std::string text = hudFile(body);
        tLoader loader;
        // The result is ignored, since a damaged text may load or fail; only the table limits are
        // checked.
        loader.parse(text.data(), text.size());
        EXPECT_LE(loader.getNLabel(), tLoader::MAX_ENTRIES);
        EXPECT_LE(loader.getNCharacterSet(), tLoader::MAX_ENTRIES);
    }
}

struct HudLoaderFiles : FileServiceTest {
    void SetUp() override
    {
        FileServiceTest::SetUp();
        files->setRootDirectory(folder.path().c_str());
    }
    void TearDown() override
    {
        tLoader::resetCacheKey();
        FileServiceTest::TearDown();
    }
    std::string scrambled(std::string bytes)
    {
        tLoader::scramble(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return bytes;
    }
    void age(const std::string& name, int seconds)
    {
        // Moves the time back from what the file has now, so the order of two files rests on a gap
        // of seconds and not on how fast they were written.
        const auto path = folder.file(name);
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(seconds));
    }
    // The camera name tells which of the two files was read.
    std::string loadCameraName()
    {
        tLoader loader;
        loader.load();
        return loader.getCameraName();
    }
};

TEST_F(HudLoaderFiles, TheCacheIsReadWhenNewerAndAlwaysRewrittenFromTheText)
{
    const std::string xml = hudFile("<camera name=\"fromXml\" />\n");
    const std::string cache = hudFile("<camera name=\"fromCache\" />\n");
    LogScope log;

    folder.write("hud.xml", xml);
    folder.write("hud.xml.bin", scrambled(cache));
    // hud.xml is now about 10 seconds older than the cache, so the cache is read. Writing it again
    // from the text just read leaves the same bytes on disk.
    age("hud.xml", 10);
    EXPECT_EQ(loadCameraName(), "fromCache");
    EXPECT_EQ(readWholeFile(folder.file("hud.xml.bin")), scrambled(cache));

    folder.write("hud.xml.bin", scrambled(cache));
    // Now the cache is the older one, by about 10 seconds, and is replaced by the scrambled
    // description.
    age("hud.xml.bin", 20);
    EXPECT_EQ(loadCameraName(), "fromXml");
    EXPECT_EQ(readWholeFile(folder.file("hud.xml.bin")), scrambled(xml));

    std::filesystem::remove(folder.file("hud.xml"));
    EXPECT_EQ(loadCameraName(), "fromXml"); // the cache written just before

    std::filesystem::remove(folder.file("hud.xml.bin"));
    // The description now carries the other name, so getting fromCache here proves that hud.xml
    // was read.
    folder.write("hud.xml", cache);
    EXPECT_EQ(loadCameraName(), "fromCache");

    std::filesystem::remove(folder.file("hud.xml"));
    std::filesystem::remove(folder.file("hud.xml.bin"));
    EXPECT_EQ(loadCameraName(), "");
    EXPECT_TRUE(log->contains("Failed to open file <hud.xml>!")) << log->all();
}

TEST_F(HudLoaderFiles, ABrokenCacheFallsBackToTheDescription)
{
    LogScope log;
    const std::string xml = hudFile("<camera name=\"fromXml\" />\n");
    folder.write("hud.xml", xml);
    // This cache is newer and so is tried first, but with no line feed it cannot parse. The loader
    // then reads the description and writes a good cache over the broken one.
    folder.write("hud.xml.bin", scrambled("garbage without a line feed"));
    age("hud.xml", 10);
    EXPECT_EQ(loadCameraName(), "fromXml");
    EXPECT_TRUE(log->contains("Broken cache file <hud.xml.bin>, reading <hud.xml>")) << log->all();
    EXPECT_EQ(readWholeFile(folder.file("hud.xml.bin")), scrambled(xml));
}

// The first argument is the cache's time, the second the description's, and -1 stands for a file
// that does not exist. The cache has to be strictly newer.
TEST(HudLoader, CacheChoice)
{
    EXPECT_TRUE(tLoader::preferCache(10, 5));
    EXPECT_FALSE(tLoader::preferCache(5, 5)); // equal times: the description
    EXPECT_FALSE(tLoader::preferCache(4, 5));
    EXPECT_TRUE(tLoader::preferCache(4, -1));  // only the cache
    EXPECT_FALSE(tLoader::preferCache(-1, 5)); // only the description
}

} // namespace
