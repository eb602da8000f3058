/*
 * Checks how cConfigReader turns ini text into answers: single values, named blocks, brace lists
 * of pairs, comment removal, and the encoded .dat cache that can be read in place of the .ini.
 * Most tests write a text into a temporary folder, load it with a fresh reader and compare the
 * answers and often the log. The cache tests share a fixture that leaves a cache and an ini with
 * different speeds, so the number read back tells which file was used. Where that choice depends
 * on modification times, the tests set them explicitly.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "base/config/configreader.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Rewrites test.ini in the folder on each call, so one folder can serve many texts. The second
// argument of load is false here; tests that want a cache file written pass true. The result of
// load is dropped, so a failed load shows up only as wrong answers or log lines later.
std::unique_ptr<cConfigReader> loadText(const cTempFolder& folder, const std::string& text)
{
    std::string path = folder.write("test.ini", text);
    auto reader = std::make_unique<cConfigReader>();
    reader->load(path.c_str(), false);
    return reader;
}

// Takes ownership of an array made with new[], as getString and makeCacheName return it, and frees
// it after copying. Null becomes "(null)", which lets a test compare a null answer like any other
// string.
std::string takeString(char* text)
{
    std::string copy = text ? text : "(null)";
    delete[] text;
    return copy;
}

// Sets access and modification time to the same whole second, with no nanoseconds, so two files
// can be given exactly equal times. A failed ASSERT_EQ leaves only this helper; the calling test
// runs on.
void setModificationTime(const std::string& path, time_t seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One row of the lookup table. A null text means that the test builds the text itself, and an
// empty logged means that nothing at all may be logged.
struct tLookupCase {
    const char* what;
    const char* text;
    const char* key;
    const char* expected; // getString with the default "dflt"
    const char* logged;   // a fragment the lookup must log, or ""
};

// Whole-text lookups: every row is one ini text and one key.
const tLookupCase lookupCases[] = {
    {"plain value", "speed=3\n", "speed", "3", ""},
    {"blanks around =", "speed = 3\n", "speed", "3", ""},
    {"value ends at the first blank", "name = hello world\n", "name", "hello", ""},
    {"line comment joins the next line", "a = 1 // note\nb = 2\n", "b", "2", ""},
    {"the joined line still starts with its key", "a = 1 // note\nb = 2\n", "a", "1", ""},
    {"block comment removed", "/* x = 3 */ x = 4\n", "x", "4", ""},
    {"hash comment inside a value", "color = #ff0000\nx = 1\n", "color", "x", ""},
    {"unterminated block comment drops the rest", "a = 1 /* b = 2\n", "b", "dflt", ""},
    {"marker joined by a removal is removed too", "k = 5 //*x*/* y = 3 */\nc = 1\n", "y", "dflt", ""},
    {"key found inside a longer key", "sky_fog_start = 5\nfog_start = 7\n", "fog_start", "5", ""},
    {"occurrence without = is a syntax error", "bloom_max = 1\nbloom = 2\n", "bloom", "dflt",
     "Key syntax error <bloom> in <"},
    {"empty value is a syntax error", "k =\nz = 1\n", "k", "dflt", "Key syntax error <k>"},
    {"missing key gives the default", "a = 1\n", "nothere", "dflt", ""},
    {"duplicate key: the first one", "a = 1\na = 2\n", "a", "1", ""},
    {"value as long as the buffer allows", nullptr, "long", "", ""},
    {"over-long value is refused", nullptr, "long", "dflt", "is longer than 255 characters"},
};

} // namespace

TEST(ConfigReader, LookupTable)
{
    cTempFolder folder;
    for (const tLookupCase& c : lookupCases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text ? c.text : "";
        std::string expected = c.expected;
        // The two rows without a text probe the length limit. An empty expected asks for 255
        // letters, which must come back whole; "dflt" asks for 256, one too many, so the default
        // must come back.
        if (!c.text) {
            size_t length = expected.empty() ? 255 : 256;
            text = "long = " + std::string(length, 'v') + "\n";
            if (expected.empty()) expected = std::string(length, 'v');
        }
        // Opened before the load, so messages from loading count as well as those from the lookup.
        LogScope log;
        auto reader = loadText(folder, text);
        EXPECT_EQ(takeString(reader->getString(c.key, "dflt")), expected);
        // An empty fragment starts with the terminator, so the test then demands an empty log.
        if (*c.logged)
            EXPECT_TRUE(log->contains(c.logged)) << log->all();
        else
            EXPECT_TRUE(log->lines().empty()) << log->all();
    }
}

TEST(ConfigReader, TypedLookups)
{
    cTempFolder folder;
    auto reader = loadText(folder, "i = 42\nf = 2.5\nneg = -7\nbig = 99999999999\n");
    EXPECT_EQ(reader->getInt("i", 0), 42);
    EXPECT_EQ(reader->getInt("neg", 0), -7);
    // 99999999999 does not fit 32 bits; the result is held at 2147483647 instead of wrapping.
    EXPECT_EQ(reader->getInt("big", 0), INT32_MAX);
    EXPECT_FLOAT_EQ(reader->getFloat("f", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(reader->getFloat("none", 1.25f), 1.25f);
    EXPECT_EQ(reader->getInt("none", -3), -3);
    // A null default comes back as null, so there is no array to free here.
    EXPECT_EQ(reader->getString("none", nullptr), nullptr);
}

// A failed load returns false and logs the path, but the reader stays usable: lookups give their
// defaults and the counts are 0.
TEST(ConfigReader, MissingFileAnswersDefaults)
{
    cTempFolder folder;
    LogScope log;
    cConfigReader reader;
    std::string path = folder.file("absent.ini");
    EXPECT_FALSE(reader.load(path.c_str(), false));
    EXPECT_TRUE(log->contains("Failed to open file: " + path));
    EXPECT_EQ(reader.getInt("a", 5), 5);
    EXPECT_EQ(reader.getNumBlocks(), 0);
    EXPECT_EQ(reader.getNumStringOperandPair("x"), 0);
}

// A block named again continues the first one. [a] collects x=1, then y=2, x=5 and xy=1, which
// makes three entries because the second x replaces the first. The key xy also shows that x is
// matched as a whole key, unlike the plain lookups, which find a key inside a longer one.
TEST(ConfigReader, BlocksMergeAndParseEntries)
{
    cTempFolder folder;
    auto reader = loadText(folder, "[a]\nx=1\n[b]\nspeed = 3\n[a]\ny=2\nx=5\nxy=1\n[list]\n one, two ,three\n");
    ASSERT_EQ(reader->getNumBlocks(), 3);
    IConfigurationBlock* a = reader->getBlock("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getValue("x"), "5");
    EXPECT_STREQ(a->getValue("y"), "2");
    EXPECT_STREQ(a->getValue("xy"), "1");
    EXPECT_EQ(static_cast<cConfigurationBlock*>(a)->getNumEntries(), 3u);

    // Keys and values keep their blanks: a spaced key matches only with them.
    IConfigurationBlock* b = reader->getBlockByIndex(1);
    // Index 1 is the second block by first appearance; the later [a] does not take a new place.
    EXPECT_STREQ(b->getName(), "b");
    EXPECT_EQ(b->getValue("speed"), nullptr);
    EXPECT_STREQ(b->getValue("speed "), " 3");

    // Items are split at commas, lose their surrounding blanks and each end with a newline.
    EXPECT_STREQ(reader->getBlock("list")->getItems(), "one\ntwo\nthree\n");
    EXPECT_TRUE(reader->hasBlock("list"));
    // Block names are compared with regard to case.
    EXPECT_FALSE(reader->hasBlock("List"));
}

// Blocks of many entries and files of many blocks look keys and names up
// through indexes: later values still replace earlier ones, in a block named
// again too, and a value read before stays readable.
TEST(ConfigReader, LargeBlocksAndManyBlocksMergeLikeSmallOnes)
{
    cTempFolder folder;
    std::string text;
    for (int block = 0; block < 300; ++block) {
        text += "[b" + std::to_string(block) + "]\n";
        for (int key = 0; key < 40; ++key) text += "k" + std::to_string(key) + "=" + std::to_string(block) + "\n";
    }
    // b7 is opened twice more. k3 and k39 replace existing values and only "new" is added, so its
    // 40 entries become 41.
    text += "[b7]\nk3=again\nnew=1\n[b7]\nk39=last\n";
    // Names b299 twenty times over, once for each even key from k0 to k38. Odd keys such as k39
    // keep "299".
    for (int key = 0; key < 40; key += 2) text += "[b299]\nk" + std::to_string(key) + "=even\n";
    auto reader = loadText(folder, text);
    ASSERT_EQ(reader->getNumBlocks(), 300);
    auto* b7 = static_cast<cConfigurationBlock*>(reader->getBlock("b7"));
    ASSERT_NE(b7, nullptr);
    // Lookup by name and by index must give the same object, with the reopened b7 still in its
    // first place.
    EXPECT_EQ(b7, reader->getBlockByIndex(7));
    EXPECT_EQ(b7->getNumEntries(), 41u);
    EXPECT_STREQ(b7->getValue("k3"), "again");
    EXPECT_STREQ(b7->getValue("k39"), "last");
    EXPECT_STREQ(b7->getValue("k38"), "7");
    EXPECT_STREQ(b7->getValue("new"), "1");
    EXPECT_EQ(b7->getValue("k40"), nullptr);
    IConfigurationBlock* last = reader->getBlock("b299");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->getValue("k38"), "even");
    EXPECT_STREQ(last->getValue("k39"), "299");
    // This pointer is held across the append. Replacing k0 must neither free nor overwrite the old
    // text, so "even" stays readable while a new lookup gives "changed".
    const char* before = last->getValue("k0");
    last->append("k0=changed\nextra=2\n");
    EXPECT_STREQ(before, "even");
    EXPECT_STREQ(last->getValue("k0"), "changed");
    EXPECT_STREQ(last->getValue("extra"), "2");
    EXPECT_TRUE(reader->hasBlock("b150"));
    EXPECT_FALSE(reader->hasBlock("b300"));
    // The whole name has to match: b150 exists, but b150x is no hit.
    EXPECT_FALSE(reader->hasBlock("b150x"));
}

// The log is opened after the load, so it holds only what the failing lookups write. With one
// block, index 1 is just past the end; -1 trips the same assertion, which is why the message is
// counted twice.
TEST(ConfigReader, BlockErrors)
{
    cTempFolder folder;
    auto reader = loadText(folder, "[a]\nx=1\n");
    LogScope log;
    EXPECT_EQ(reader->getBlock("missing"), nullptr);
    EXPECT_TRUE(log->contains("Configuration block not found: missing"));
    EXPECT_EQ(reader->getBlockByIndex(1), nullptr);
    EXPECT_EQ(reader->getBlockByIndex(-1), nullptr);
    EXPECT_EQ(log->count("ASSERT index < nConfigurationBlock"), 2u);
}

// A list in braces is read as pairs. The repeated red = 1 counts once, leaving red at index 0 and
// green at index 1, and blanks around names and values are dropped.
TEST(ConfigReader, StringAssignments)
{
    cTempFolder folder;
    auto reader = loadText(folder, "colors = {\n  red = 1\n  green =2\n  red=1\n}\nbad = 5\nempty={}\n");
    EXPECT_EQ(reader->getNumStringOperandPair("colors"), 2);
    // Asking again gives the same count, so a second call must not add the pairs a second time.
    EXPECT_EQ(reader->getNumStringOperandPair("colors"), 2);
    EXPECT_EQ(reader->getNumStringOperandPair("empty"), 0);
    char key[8];
    char value[8];
    ASSERT_TRUE(reader->getStringOperandPair("colors", 1, key, sizeof(key), value, sizeof(value)));
    EXPECT_STREQ(key, "green");
    EXPECT_STREQ(value, "2");

    LogScope log;
    // A value without braces counts as 0 pairs and logs a syntax error, whereas the empty braces
    // above are a valid list of 0.
    EXPECT_EQ(reader->getNumStringOperandPair("bad"), 0);
    EXPECT_TRUE(log->contains("StringAssignment syntax error <bad> in <"));
    // No count was asked for "never" before, and the text has no such list; the call fails with an
    // assertion instead of touching the buffers' owner.
    EXPECT_FALSE(reader->getStringOperandPair("never", 0, key, sizeof(key), value, sizeof(value)));
    EXPECT_TRUE(log->contains("ASSERT i < nAssignmentArray"));
    // Two pairs allow the indexes 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(reader->getStringOperandPair("colors", 2, key, sizeof(key), value, sizeof(value)));
    EXPECT_TRUE(log->contains("ASSERT id < pairs.count"));
    EXPECT_FALSE(reader->getStringOperandPair(nullptr, 0, key, sizeof(key), value, sizeof(value)));
    EXPECT_TRUE(log->contains("ASSERT stringAssignmentName != NULL"));
    // A key that does not fit the caller's buffer is refused, not cut.
    char tiny[4];
    EXPECT_FALSE(reader->getStringOperandPair("colors", 1, tiny, sizeof(tiny), value, sizeof(value)));
    EXPECT_STREQ(tiny, "");
}

// The cache name is the part before ".ini" with ".dat" added, and whatever follows ".ini" is
// dropped. A name without ".ini" gives null.
TEST(ConfigReader, CacheNameAndCommentRemoval)
{
    auto name = [](const char* in) { return takeString(cConfigReader::makeCacheName(in)); };
    EXPECT_EQ(name("ini\\cars\\car.ini"), "ini\\cars\\car.dat");
    EXPECT_EQ(name("a.ini.bak"), "a.dat");
    EXPECT_EQ(name("a.txt"), "(null)");

    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a = 1 # x\nb = 2 /* c\n */d = 3 // e\nf = 4", "a = 1 b = 2 d = 3 f = 4"},
        {"x //*a*/ y", "x / y"},                                  // removing /*a*/ leaves a lone slash
        {"k = 5 //*x*/* y = 3 */\nc = 1\n", "k = 5 \nc = 1\n"}, // the removal joins a new opener
        {"#a\n#b\nc", "c"},
        {"a/*", "a"},
        {"a//", "a"},
        {"/**/", ""},
        {"no comments", "no comments"},
    };
    for (const auto& c : cases) {
        // removeComments shortens the text in place, so it needs a writable copy. The string keeps
        // its old size; comparing through c_str stops at the new terminator.
        std::string text = c.in;
        cConfigReader::removeComments(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}

// Starts each test with car.dat made from an ini with speed 10 and a car.ini that now says 20. A
// speed of 10 therefore means the cache was read, 20 the ini, and -1 that no speed was found.
class ConfigReaderCache : public testing::Test {
protected:
    void SetUp() override
    {
        ini = folder.write("car.ini", "// car\nspeed = 10 # fast\n[gear]\nratio=3\n");
        dat = folder.file("car.dat");
        cConfigReader writer;
        // Passing true makes load write car.dat beside the ini.
        ASSERT_TRUE(writer.load(ini.c_str(), true));
        ASSERT_TRUE(std::filesystem::exists(dat));
        // The ini now says something else, so a test sees which file was read.
        folder.write("car.ini", "speed = 20\n");
    }
    // Loads by the ini's name with a fresh reader and leaves the choice of file to it. chosen, if
    // given, receives the name of the file picked, or an empty string if the reader has none.
    int32_t readSpeed(std::string* chosen = nullptr)
    {
        cConfigReader reader;
        reader.load(ini.c_str(), false);
        if (chosen) *chosen = reader.getFileName() ? reader.getFileName() : "";
        return reader.getInt("speed", -1);
    }

    cTempFolder folder;
    std::string ini;
    std::string dat;
};

TEST_F(ConfigReaderCache, FileLayout)
{
    std::string bytes = readWholeFile(dat);
    // The stored length is that of the ini text before comment removal: 7 bytes of magic, 40 of
    // text and 1 for the terminator make 48.
    const size_t iniLength = std::strlen("// car\nspeed = 10 # fast\n[gear]\nratio=3\n");
    ASSERT_EQ(bytes.size(), 7 + iniLength + 1);
    EXPECT_EQ(bytes.substr(0, 7), "KRV_INI");
    const uint8_t* key = cConfigReader::getCacheKey();
    std::string plain;
    // The key repeats every 15 bytes, counted from the first byte after the magic, so byte 22 uses
    // key[0] again. XOR with the same key restores the text.
    for (size_t i = 7; i < bytes.size(); ++i) plain.push_back(char(uint8_t(bytes[i]) ^ key[(i - 7) % 15]));
    // The comparison ends at the terminator inside the decoded bytes, because the text without
    // comments is shorter than the stored length. Removing "# fast" with its newline puts [gear]
    // on the speed line.
    EXPECT_STREQ(plain.c_str(), "speed = 10 [gear]\nratio=3\n");
}

// The cache wins unless it is strictly older. With the ini at 1000000, a cache at 1000000 is still
// read and one at 999999 is not.
TEST_F(ConfigReaderCache, ChoiceByModificationTime)
{
    const struct {
        const char* what;
        int32_t cacheOffset; // cache time minus ini time, seconds
        int32_t expected;
    } cases[] = {
        {"newer cache is read", 10, 10},
        {"equal times read the cache", 0, 10},
        {"strictly older cache is ignored", -1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setModificationTime(ini, 1000000);
        setModificationTime(dat, 1000000 + c.cacheOffset);
        EXPECT_EQ(readSpeed(), c.expected);
    }
}

TEST_F(ConfigReaderCache, CacheStandsInForMissingIni)
{
    std::filesystem::remove(ini);
    std::string chosen;
    EXPECT_EQ(readSpeed(&chosen), 10);
    // The reader reports the cache's name although it was asked for the ini.
    EXPECT_EQ(chosen, dat);
    cConfigReader reader;
    reader.load(ini.c_str(), false);
    // The [gear] header follows speed on the same line in the cached text, and the block must
    // still be found.
    ASSERT_NE(reader.getBlock("gear"), nullptr);
    EXPECT_STREQ(reader.getBlock("gear")->getValue("ratio"), "3");
}

TEST_F(ConfigReaderCache, BrokenCacheFallsBackToIni)
{
    std::string good = readWholeFile(dat);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated before its terminator", good.substr(0, 12)},
        {"shorter than the magic", good.substr(0, 4)},
        {"wrong magic", "KRV_INX" + good.substr(7)},
        {"plain text", "speed = 30\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the times are set, since writing changes the modification time. The cache
        // is then 100 seconds newer, so only its content can make the reader turn to the ini.
        folder.write("car.dat", c.bytes);
        setModificationTime(ini, 1000000);
        setModificationTime(dat, 1000100);
        LogScope log;
        EXPECT_EQ(readSpeed(), 20);
        EXPECT_TRUE(log->contains("Broken cache file <" + dat + ">")) << log->all();
    }
}

// The cache key is static state of cConfigReader, used for both writing and reading. Each step
// puts a different speed in the ini than in the cache, so 30 can only come from a cache decoded
// with the matching key.
TEST_F(ConfigReaderCache, KeySettingIsSharedByWriterAndReader)
{
    const uint8_t other[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string withDefaultKey = readWholeFile(dat);
    cConfigReader::setCacheKey(other);
    folder.write("car.ini", "speed = 30\n");
    {
        cConfigReader writer;
        writer.load(ini.c_str(), true);
    }
    folder.write("car.ini", "speed = 40\n");
    setModificationTime(ini, 1000000);
    setModificationTime(dat, 1000000);
    EXPECT_EQ(readSpeed(), 30);
    // Also needed for the tests that run later in this process, which would otherwise inherit the
    // other key.
    cConfigReader::resetCacheKey();
    // The same cache read with the default key is garbage, not an error.
    EXPECT_NE(readSpeed(), 30);
    folder.write("car.dat", withDefaultKey);
    setModificationTime(ini, 1000000);
    setModificationTime(dat, 1000000);
    EXPECT_EQ(readSpeed(), 10);
}

// A name with backslashes opens the file under forward slashes, yet getFileName keeps the
// backslashes and only changes the ending to .dat.
TEST(ConfigReader, BackslashNamesOpenAndKeepTheirCacheName)
{
    cTempFolder folder;
    folder.write("ini/cars/racer.ini", "speed = 5\n");
    std::string name = folder.path() + "\\ini\\cars\\racer.ini";
    {
        cConfigReader writer;
        ASSERT_TRUE(writer.load(name.c_str(), true));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("ini/cars/racer.dat")));
    cConfigReader reader;
    ASSERT_TRUE(reader.load(name.c_str(), false));
    EXPECT_EQ(std::string(reader.getFileName()), folder.path() + "\\ini\\cars\\racer.dat");
    EXPECT_EQ(reader.getInt("speed", 0), 5);
}

// With a file manager registered, relative names are resolved against its root directory, for
// writing the cache as well as for reading.
TEST(ConfigReader, ReadsThroughTheFileManagerWhenItRuns)
{
    cTempFolder folder;
    folder.write("ini/cars/racer.ini", "speed = 5\n");
    createKernelContext();
    cWin32FileManager manager;
    manager.setRootDirectory(folder.path().c_str());
    // The context must exist before a service is registered in it. The manager is a local object,
    // registered by address.
    setKernelService(ClassID::FILE_MANAGER, &manager);
    {
        cConfigReader writer;
        ASSERT_TRUE(writer.load("ini\\cars\\racer.ini", true));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("ini/cars/racer.dat")));
    {
        cConfigReader reader;
        ASSERT_TRUE(reader.load("ini\\cars\\racer.ini", false));
        EXPECT_STREQ(reader.getFileName(), "ini\\cars\\racer.dat");
        EXPECT_EQ(reader.getInt("speed", 0), 5);
    }
    // Takes the local manager out of the context before it is destroyed at the end of the test;
    // both readers are already gone by then.
    setKernelService(ClassID::FILE_MANAGER, nullptr);
    destroyKernelContext();
}
