/*
 * Tests the loader that reads cue settings from a line-based, XML-like sound file and keeps a
 * scrambled ".bin" cache beside it. A load prefers the cache, falls back to the plain file when
 * the cache is broken or missing, and then writes a new cache. For that reason the tests control
 * which of the two files exists before each load. The cache key is static state shared by all
 * loaders, so the fixture resets it after each test. Faulty elements are dropped one by one, while
 * a faulty overall structure makes the load return false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sound/soundxmlloader.h"
#include "soundfixture.h"
#include "support/logcapture.h"

namespace {

// Scrambling works in place, so the text is taken by value and the caller's string stays as it
// was. The key in force at the time of the call is used, so set the key first.
std::string scrambled(std::string bytes)
{
    cSoundXmlLoader::scramble(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

// A sound file around the given cue lines.
std::string soundFile(const std::string& cues)
{
    return "<?xml version=\"1.0\"?>\n<sound version=\"1.0\">\n" + cues + "</sound>\n";
}

// Holds the paths of the plain file and of its cache; the loader forms the cache name by appending
// ".bin" to the full name.
struct SoundXmlLoaderTest : FileServiceTest {
    std::string xml;
    std::string bin;

    void SetUp() override
    {
        FileServiceTest::SetUp();
        xml = folder.file("sound.xml");
        bin = xml + ".bin";
    }
    void TearDown() override
    {
        // The key outlives any single loader. Without this reset, a test that sets another key
        // would change how later tests read and write their caches.
        cSoundXmlLoader::resetCacheKey();
        FileServiceTest::TearDown();
    }
    // Writes the plain file (no cache beside it) and loads it.
    bool loadPlain(cSoundXmlLoader& loader, const std::string& text)
    {
        // A cache left by an earlier load would be read in place of the new text, and each good
        // load of a plain file writes one.
        std::filesystem::remove(bin);
        folder.write("sound.xml", text);
        return loader.load(xml.c_str());
    }
};

TEST_F(SoundXmlLoaderTest, ReadsCuesWithVolumesRandomNamesAndChanges)
{
    cSoundXmlLoader loader;
    LogScope log;
    // The attribute is spelled "funciton" in this file format. A change written with "function" is
    // dropped, so the spelling here has to stay.
    ASSERT_TRUE(loadPlain(loader, soundFile("  <cue name=\"Car Horn\">\n"
                                            "\t<volume=0.5 />\n"
                                            "\t<random name=\"horn a\" />\n"
                                            "\t<random name=horn_b />\n"
                                            "\t<change funciton=\"engine\">\n"
                                            "\t\t<speed min=0 max=100 />\n"
                                            "\t\t<speed min=10 max=200 />\n"
                                            "\t\t<pitch min=0.5 max=1.5 />\n"
                                            "\t</change>\n"
                                            "\t<change funciton=hit>\n"
                                            "\t\t<force min=1 max=2 />\n"
                                            "\t</change>\n"
                                            "  </cue>\n"
                                            "  <cue name=plain>\n"
                                            "  </cue>\n")))
        << log->all();
    EXPECT_TRUE(log->lines().empty()) << log->all();
    // Version strings keep their quotes, whereas cue and random names lose them.
    EXPECT_STREQ(loader.getXmlVersion(), "\"1.0\"");
    EXPECT_STREQ(loader.getSoundVersion(), "\"1.0\"");
    ASSERT_EQ(loader.getNumCueConfigs(), 2u);

    // Blanks in a name are stored as underscores, and find() does not convert its argument, so
    // only "Car_Horn" matches.
    EXPECT_EQ(loader.find("Car Horn"), nullptr);
    EXPECT_EQ(loader.find("car_horn"), nullptr); // names match case-sensitively
    const tCueConfig* horn = loader.find("Car_Horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_FLOAT_EQ(horn->volume, 0.5f);
    ASSERT_EQ(horn->nRandom, 2);
    EXPECT_STREQ(horn->randoms[0], "horn_a");
    EXPECT_STREQ(horn->randoms[1], "horn_b");

    ASSERT_EQ(horn->nChange, 2);
    // A change holds one input range and one output range. Lines of the same kind overwrite each
    // other, so two speed lines and a pitch line still make one change.
    const tCueChange& engine = horn->changes[0];
    EXPECT_STREQ(engine.functionName, "engine");
    EXPECT_EQ(engine.inputKind, CUE_INPUT_SPEED);
    EXPECT_FLOAT_EQ(engine.inputMin, 10.0f); // the second speed line wins
    EXPECT_FLOAT_EQ(engine.inputMax, 200.0f);
    EXPECT_EQ(engine.outputKind, CUE_OUTPUT_PITCH);
    EXPECT_FLOAT_EQ(engine.outputMin, 0.5f);
    EXPECT_FLOAT_EQ(engine.outputMax, 1.5f);
    const tCueChange& hit = horn->changes[1];
    EXPECT_STREQ(hit.functionName, "hit");
    EXPECT_EQ(hit.inputKind, CUE_INPUT_FORCE);
    // This change has no output line, so volume with a range ending at 0 is what a new change
    // starts with.
    EXPECT_EQ(hit.outputKind, CUE_OUTPUT_VOLUME);
    EXPECT_FLOAT_EQ(hit.outputMax, 0.0f);

    const tCueConfig* plain = loader.find("plain");
    ASSERT_NE(plain, nullptr);
    // Without a volume line the cue keeps the neutral volume 1.
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    EXPECT_EQ(plain->nRandom, 0);
    EXPECT_EQ(plain->nChange, 0);
}

TEST_F(SoundXmlLoaderTest, FaultyElementsAreDroppedAndLogged)
{
    const struct {
        const char* what;
        std::string text;
        // The result of load(), which says whether the file's structure was read to its end. It is
        // independent of the cues: with the last line unread, load() returns false and cue "a" is
        // still there.
        bool bodyParses;
        // Null demands an empty log, because a dropped cue or change is not reported at all.
        const char* error; // expected in the log, or null for none
        bool keptCue;      // is cue "a" there
        // A change fails as a whole: a range with only a minimum drops it even though its volume
        // line is good, and the next change of the same cue is still read. That case therefore
        // expects 1.
        int32_t nChange;   // of cue "a" when it is kept
    } cases[] = {
        {"CRLF line ends read as plain ones",
         "<?xml version=\"1.0\"?>\r\n<sound version=\"1.0\">\r\n<cue name=\"a\">\r\n<change funciton=f>\r\n"
         "<rpm min=1 max=2 />\r\n</change>\r\n</cue>\r\n</sound>\r\n",
         true, nullptr, true, 1},
        {"quoted volume fails the cue", soundFile("<cue name=a>\n<volume=\"0.5\" />\n</cue>\n"), true, nullptr,
         false, 0},
        {"random without a name fails the cue", soundFile("<cue name=a>\n<random />\n</cue>\n"), true, nullptr, false,
         0},
        {"cue without a name is dropped, the next one stays",
         soundFile("<cue>\n<volume=0.1 />\n</cue>\n<cue name=a>\n</cue>\n"), true, nullptr, true, 0},
        {"range with one number fails only its change",
         soundFile("<cue name=a>\n<change funciton=f>\n<rpm min=1 />\n<volume min=0 max=1 />\n</change>\n"
                   "<change funciton=g>\n<rpm min=1 max=2 />\n</change>\n</cue>\n"),
         true, nullptr, true, 1},
        {"upper-case tag is recognised, but its pattern does not match: the change fails",
         soundFile("<cue name=a>\n<change funciton=f>\n<FORCE min=1 max=2 />\n</change>\n</cue>\n"), true, nullptr,
         true, 0},
        {"misspelt change attribute drops the change",
         soundFile("<cue name=a>\n<change function=f>\n<volume min=0 max=1 />\n</change>\n</cue>\n"), true, nullptr,
         true, 0},
        {"last line without a line feed is not read",
         "<?xml version=1?>\n<sound version=1>\n<cue name=a>\n</cue>\n</sound>", false,
         "Sound config load failed from <", true, 0},
        {"unclosed cue swallows the end of the body", soundFile("<cue name=a>\n"), false,
         "Sound config load failed from <", false, 0},
        {"no header: the sound line is looked for in the second line",
         "<sound version=1>\n<cue name=a>\n</cue>\n</sound>\n", false, "Header not found in <", false, 0},
        {"malformed sound line", "<?xml version=1?>\n<sound>\n<cue name=a>\n</cue>\n</sound>\n", false,
         "Sound config load failed from <", false, 0},
        {"line too long for the buffer is skipped",
         soundFile("<cue name=a>\n<random name=" + std::string(1100, 'x') + " />\n</cue>\n"), true,
         "longer than 1023 characters", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A loader holds one file and refuses a second, so each case gets a new one.
        cSoundXmlLoader loader;
        LogScope log;
        EXPECT_EQ(loadPlain(loader, c.text), c.bodyParses);
        if (c.error)
            EXPECT_TRUE(log->contains(c.error)) << log->all();
        else
            EXPECT_TRUE(log->lines().empty()) << log->all();
        const tCueConfig* a = loader.find("a");
        EXPECT_EQ(a != nullptr, c.keptCue);
        if (a) {
            EXPECT_EQ(a->nChange, c.nChange);
            // No case leaves a random name behind: the bad element fails its cue, and the overlong
            // line is skipped without failing anything.
            EXPECT_EQ(a->nRandom, 0);
        }
    }
}

TEST_F(SoundXmlLoaderTest, CountsStopAt255PerCueButNotForCues)
{
    std::string many;
    // One entry above the limit of 255. Index 254 is the last one kept, so r254 and c254 are found
    // there while r255 and c255 are dropped.
    for (int i = 0; i < 256; ++i) many += "<random name=r" + std::to_string(i) + " />\n";
    for (int i = 0; i < 256; ++i) many += "<change funciton=c" + std::to_string(i) + ">\n<time min=0 max=1 />\n</change>\n";
    std::string cues = "<cue name=big>\n" + many + "</cue>\n";
    for (int i = 0; i < 256; ++i) cues += "<cue name=n" + std::to_string(i) + ">\n</cue>\n";

    cSoundXmlLoader loader;
    LogScope log;
    EXPECT_TRUE(loadPlain(loader, soundFile(cues)));
    const tCueConfig* big = loader.find("big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->nRandom, 255);
    EXPECT_STREQ(big->randoms[254], "r254");
    EXPECT_EQ(big->nChange, 255);
    EXPECT_STREQ(big->changes[254].functionName, "c254");
    EXPECT_TRUE(log->contains("cue.nChange < 255"));
    EXPECT_TRUE(log->contains("More than 255 random names in cue <big>, <r255> dropped"));
    // 257 cues: the expected limit is logged for the 256th and the 257th, both kept.
    EXPECT_EQ(loader.getNumCueConfigs(), 257u);
    EXPECT_EQ(log->count("nCueConfig < 255"), 2u);
    // "big" is the first cue, which makes n255 the 257th; it is found although the limit was
    // logged.
    EXPECT_NE(loader.find("n255"), nullptr);
}

TEST_F(SoundXmlLoaderTest, CacheIsWrittenScrambledAndPreferredAfterwards)
{
    const std::string first = soundFile("<cue name=first>\n</cue>\n");
    {
        cSoundXmlLoader loader;
        ASSERT_TRUE(loadPlain(loader, first));
    }
    std::string cache = readWholeFile(bin);
    // Scrambling changes bytes but adds none, neither a header nor a checksum, so both files have
    // the same length.
    ASSERT_EQ(cache.size(), first.size());
    EXPECT_NE(cache, first);
    const uint8_t* key = cSoundXmlLoader::getCacheKey();
    std::string plain;
    // Undoes the scrambling by hand: each byte is XORed with the key, which repeats every 16
    // bytes. Byte 20, for example, uses key[4].
    for (size_t i = 0; i < cache.size(); ++i) plain.push_back(char(uint8_t(cache[i]) ^ key[i % 16]));
    EXPECT_EQ(plain, first);

    // Edits of the plain file count only once the cache is gone.
    folder.write("sound.xml", soundFile("<cue name=second>\n</cue>\n"));
    {
        cSoundXmlLoader loader;
        EXPECT_TRUE(loader.load(xml.c_str()));
        EXPECT_NE(loader.find("first"), nullptr);
        EXPECT_EQ(loader.find("second"), nullptr);
    }
    // Loading from the cache must leave the cache file unchanged.
    EXPECT_EQ(readWholeFile(bin), cache);
    std::filesystem::remove(xml);
    {
        cSoundXmlLoader loader;
        EXPECT_TRUE(loader.load(xml.c_str())); // the cache stands in for a missing file
        EXPECT_NE(loader.find("first"), nullptr);
    }
    std::filesystem::remove(bin);
    {
        cSoundXmlLoader loader;
        LogScope log;
        EXPECT_FALSE(loader.load(xml.c_str()));
        EXPECT_TRUE(log->lines().empty()) << log->all();
        // A load that finds neither file records no name, which leaves reload() with nothing to
        // read. The failure is silent, so callers have to look at the result.
        EXPECT_EQ(loader.getSourceFileName(), nullptr);
        EXPECT_FALSE(loader.reload());
    }
}

TEST_F(SoundXmlLoaderTest, BrokenCacheFallsBackToThePlainFile)
{
    const std::string good = soundFile("<cue name=good>\n</cue>\n");
    const uint8_t otherKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The other key is set only while the stale cache is made. It has to be reset before the loads
    // below, or they would read that cache without complaint.
    cSoundXmlLoader::setCacheKey(otherKey);
    const std::string otherKeyCache = scrambled(soundFile("<cue name=stale>\n</cue>\n"));
    cSoundXmlLoader::resetCacheKey();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"scrambled with another key", otherKeyCache},
        {"zero bytes", std::string(40, '\0')},
        {"plain text, not scrambled", good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("sound.xml", good);
        folder.write("sound.xml.bin", c.bytes);
        cSoundXmlLoader loader;
        LogScope log;
        EXPECT_TRUE(loader.load(xml.c_str()));
        EXPECT_TRUE(log->contains("Broken cache file <" + bin + ">, reading <" + xml + ">")) << log->all();
        EXPECT_NE(loader.find("good"), nullptr);
        // The key is the default again at this point, so the expected bytes are those a normal
        // load would write, and the next load can use the cache.
        EXPECT_EQ(readWholeFile(bin), scrambled(good)); // rewritten from the plain file
    }

    // Without the plain file nothing is read, and the broken cache stays as it was.
    std::filesystem::remove(xml);
    // The loop left a repaired cache behind, so a broken one has to be put back first.
    folder.write("sound.xml.bin", otherKeyCache);
    cSoundXmlLoader loader;
    LogScope log;
    EXPECT_FALSE(loader.load(xml.c_str()));
    EXPECT_EQ(loader.getNumCueConfigs(), 0u);
    // Only a good read of the plain file replaces a cache; a failed load does not touch it.
    EXPECT_EQ(readWholeFile(bin), otherKeyCache);
}

TEST_F(SoundXmlLoaderTest, KeySettingIsSharedByWriterAndReader)
{
    const uint8_t otherKey[16] = {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    cSoundXmlLoader::setCacheKey(otherKey);
    const std::string text = soundFile("<cue name=keyed>\n</cue>\n");
    {
        cSoundXmlLoader loader;
        ASSERT_TRUE(loadPlain(loader, text));
    }
    EXPECT_EQ(readWholeFile(bin), scrambled(text));
    // With the plain file gone, the cue below can only come from the cache.
    std::filesystem::remove(xml);
    {
        cSoundXmlLoader loader;
        EXPECT_TRUE(loader.load(xml.c_str()));
        EXPECT_NE(loader.find("keyed"), nullptr);
    }
    // Read with the default key, the same cache is broken.
    cSoundXmlLoader::resetCacheKey();
    cSoundXmlLoader loader;
    LogScope log;
    // The plain file is already removed, so there is nothing to fall back on and the load fails.
    EXPECT_FALSE(loader.load(xml.c_str()));
    EXPECT_TRUE(log->contains("Broken cache file")) << log->all();
}

TEST_F(SoundXmlLoaderTest, ReloadReplacesTheRecords)
{
    // A name longer than 128 characters must still name the same file.
    std::string name = folder.file(std::string(150, 'n') + ".xml");
    folder.write(std::string(150, 'n') + ".xml", soundFile("<cue name=old>\n</cue>\n"));
    cSoundXmlLoader loader;
    ASSERT_TRUE(loader.load(name.c_str()));
    {
        LogScope log;
        // The refused call leaves the name and the records of the first load in place.
        EXPECT_FALSE(loader.load(name.c_str())); // a loader holds one file
        EXPECT_TRUE(log->contains("sourceFilename == NULL"));
        EXPECT_EQ(loader.getNumCueConfigs(), 1u);
    }
    // The first load wrote a cache with the old cue. It would be preferred to the edited file, so
    // it has to go before the reload.
    std::filesystem::remove(name + ".bin");
    folder.write(std::string(150, 'n') + ".xml", soundFile("<cue name=new>\n<volume=2 />\n</cue>\n"));
    LogScope log;
    EXPECT_TRUE(loader.reload());
    EXPECT_TRUE(log->lines().empty()) << log->all();
    EXPECT_STREQ(loader.getSourceFileName(), name.c_str());
    // Reloading clears the old records first: the count stays at 1 and "old" is gone.
    EXPECT_EQ(loader.find("old"), nullptr);
    ASSERT_NE(loader.find("new"), nullptr);
    // A volume above 1 is kept as written, not clamped.
    EXPECT_FLOAT_EQ(loader.find("new")->volume, 2.0f);
    EXPECT_EQ(loader.getNumCueConfigs(), 1u);
}

TEST_F(SoundXmlLoaderTest, SampleDataFileReads)
{
    // Copied, so that its cache is not written into the source tree.
    folder.write("sound.xml", readWholeFile(sourceDir() + "/data/sound/sound.xml"));
    cSoundXmlLoader loader;
    LogScope log;
    EXPECT_TRUE(loader.load(xml.c_str()));
    EXPECT_TRUE(log->lines().empty()) << log->all();
    // Lower bounds let the shipped file grow without breaking this test. The first change of
    // "car1_on" and the three random names of "crash" are fixed, though, so editing those cues
    // means editing this test.
    EXPECT_GE(loader.getNumCueConfigs(), 3u);
    const tCueConfig* engine = loader.find("car1_on");
    ASSERT_NE(engine, nullptr);
    ASSERT_GE(engine->nChange, 1);
    EXPECT_EQ(engine->changes[0].inputKind, CUE_INPUT_RPM);
    ASSERT_NE(loader.find("crash"), nullptr);
    EXPECT_EQ(loader.find("crash")->nRandom, 3);
}

} // namespace
