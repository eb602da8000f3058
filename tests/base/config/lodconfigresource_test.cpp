/*
 * Feeds single LOD lines and whole ini files to cLodConfigResource and compares the parsed
 * descriptions and the calls that load makes. A recording instance pool and a recording level
 * loader append to one shared vector of strings, so the order between their calls is checked too.
 * The fixture registers the pool as a kernel service and sets the level as the resource's base
 * before a test calls load.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/lodconfigresource.h"
#include "base/resource/resourcefixture.h"
#include "support/logcapture.h"

namespace {

// Records what a LOD description asks of the instance pool and the level.
std::string callText(const char* what, uint32_t id, const char* name, float value)
{
    char line[256];
    std::snprintf(line, sizeof(line), "%s %u %s %g", what, id, name ? name : "-", value);
    // %g drops trailing zeros, so 200.0f is written as 200, and a null name becomes "-"; the
    // expected strings below rely on both.
    return line;
}

struct cRecordingPool : cBase, ILodPoolTarget {
    cRecordingPool() { classId = ClassID::INSTANCE_POOL; }
    void print() override {}
    void echo() override {}
    void setMaxDistance(uint32_t id, float distance) override
    {
        // FLT_MAX would print as a long number, so it is recorded as -1; a lifted limit on model 7
        // reads "max 7 - -1".
        calls->push_back(callText("max", id, nullptr, distance == FLT_MAX ? -1.0f : distance));
    }
    void setLodLevel(uint32_t id, tLodLevelDesc* level, float distance) override
    {
        calls->push_back(callText("off", id, level ? "level" : nullptr, distance));
    }
    std::vector<std::string>* calls = nullptr;
};

struct cRecordingLevel : cBase, ILodLevelLoader {
    void print() override {}
    void echo() override {}
    void loadLodLevel(const char* folder, const char* name, uint32_t id, float distance) override
    {
        calls->push_back(callText("load", id, (std::string(folder) + "/" + name).c_str(), distance));
    }
    std::vector<std::string>* calls = nullptr;
};

class LodConfigResource : public testing::Test {
protected:
    // The name the instance pool gives for the folder "data/trees".
    static constexpr const char* NAME = "ini\\loddata/trees/treestrees.ini";

    LodConfigResource()
    {
        pool.calls = &calls;
        level.calls = &calls;
        setKernelService(ClassID::INSTANCE_POOL, &pool);
        resource.setFilename(NAME);
        resource.setBase(&level);
    }
    // The pool is a member of the fixture, so the kernel must drop its pointer before the pool is
    // destroyed.
    ~LodConfigResource() override { setKernelService(ClassID::INSTANCE_POOL, nullptr); }
    void ini(const std::string& text) { services.write("ini/loddata/trees/treestrees.ini", text); }

    // Members are destroyed in reverse order: the resource goes first, while the level, the pool
    // and the vector they write to still exist.
    cResourceServices services;
    std::vector<std::string> calls;
    cRecordingPool pool;
    cRecordingLevel level;
    cLodConfigResource resource;
};

// Writes the used levels as name@key, parted by blanks, with "-" for a level without a name. Keys
// are distances, except -3 for the shadow level and -5 for the reflection level.
std::string levelsOf(const cLodConfigResource::tDescription& desc)
{
    std::string text;
    for (uint8_t i = 0; i < desc.nLodLevel; ++i) {
        char part[160];
        std::snprintf(part, sizeof(part), "%s%s@%g", i ? " " : "", desc.levels[i].name ? desc.levels[i].name : "-",
                      desc.levels[i].key);
        text += part;
    }
    return text;
}

} // namespace

// In the first case shadow:1 repeats the name of the first level under key -3, and off:400 sets
// offDistance without adding a level. A shadow of 0 takes the plain model name, and none gives a
// level without a name. Distances end at the first blank, so "5 ,6" yields one level, and a
// seventh distance is dropped.
TEST(LodDescription, LinesGiveDistanceShadowReflectionAndOffLevels)
{
    const struct {
        const char* line;
        const char* name;
        const char* levels;
        float off;
    } cases[] = {
        {"tree= 50,150 shadow:1 off:400", "tree", "tree_lod1@50 tree_lod2@150 tree_lod1@-3", 400},
        {"tree 50 shadow:none", "tree", "tree_lod1@50 -@-3", 0},
        {"bush 10,20,30 shadow: 0, reflection:3", "bush", "bush_lod1@10 bush_lod2@20 bush_lod3@30 bush@-3 bush_lod3@-5",
         0},
        // A reflection value one past the distances names the shadow level.
        {"rock 5 shadow:0 reflection:2", "rock", "rock_lod1@5 rock@-3 rock@-5", 0},
        {"rock 5 reflection:none off:none", "rock", "rock_lod1@5 -@-5", 0},
        {"rock 5 shadow:,off:", "rock", "rock_lod1@5", 0},       // empty values add nothing
        {"rock 5 shadow: off:", "rock", "rock_lod1@5 rock@-3", 0}, // the value runs to the next comma
        {"rock 5 shadow=1", "rock", "rock_lod1@5", 0},          // only the first '=' is a blank
        {"rock 1,2,3,4,5,6,7", "rock", "rock_lod1@1 rock_lod2@2 rock_lod3@3 rock_lod4@4 rock_lod5@5 rock_lod6@6", 0},
        {"rock 5 ,6", "rock", "rock_lod1@5", 0},
        {"  ", nullptr, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        cLodConfigResource::tDescription desc = cLodConfigResource::parseDescription(c.line);
        if (c.name)
            EXPECT_STREQ(desc.name, c.name);
        else
            EXPECT_EQ(desc.name, nullptr);
        EXPECT_EQ(levelsOf(desc), c.levels);
        EXPECT_EQ(desc.offDistance, c.off);
        cLodConfigResource::freeDescription(desc);
    }
}

// A shadow or reflection number must name a level the line already has: with one distance, 2 is
// out of range and adds nothing, while the level at 50 stays. A name containing .kmf is logged but
// used as written.
TEST(LodDescription, LevelNumbersThatNameNoLevelAndModelNamesAreLogged)
{
    const struct {
        const char* line;
        const char* levels;
        const char* logged;
    } cases[] = {
        {"tree 50 shadow:2", "tree_lod1@50", "lodLevel < desc->nLodLevel"},
        {"tree 50 shadow:-1", "tree_lod1@50", "Negative level -1 for <tree>"},
        {"tree 50 reflection:2", "tree_lod1@50", "lodLevel < desc->nLodLevel"},
        {"tree.kmf 50", "tree.kmf_lod1@50", "strstr(nameTmp, \".kmf\") == NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogScope log;
        cLodConfigResource::tDescription desc = cLodConfigResource::parseDescription(c.line);
        EXPECT_EQ(levelsOf(desc), c.levels);
        EXPECT_TRUE(log->contains(c.logged)) << log->all();
        cLodConfigResource::freeDescription(desc);
    }
}

TEST_F(LodConfigResource, LoadAppliesToRegisteredModelsAndTheNextLoadUndoesIt)
{
    EXPECT_STREQ(resource.getModelFolder(), "trees");
    // The modifiers stand after the tree and bush lines and still apply to them, so no distance
    // can be scaled before the whole file is read.
    ini("// trees of the forest\r\n"
        "tree= 50,150 shadow:1 off:400\r\n"
        "bush 30 shadow:none\r\n"
        "lod_modifier = 2\r\n"
        "off_modifier=0.5 /* everything */\r\n");
    resource.addBaseNamed("tree", 7u);
    resource.addBaseNamed("bush", 8u);
    resource.addBaseNamed("tree", 9u);
    EXPECT_TRUE(calls.empty());

    resource.load();
    EXPECT_EQ(resource.getLodModifier(), 2.0f);
    EXPECT_EQ(resource.getOffModifier(), 0.5f);
    // Distances are doubled (50 to 100, 30 to 60) and the off distance halved (400 to 200), but
    // the key -3 is not scaled. Calls follow the order of the lines in the file, then the order of
    // registration, so 9 comes before 8. Bush has no off distance and gets no "max" call.
    const std::vector<std::string> applied = {
        "max 7 - 200",
        "load 7 trees/tree_lod1 100",
        "load 7 trees/tree_lod2 300",
        "load 7 trees/tree_lod1 -3",
        "max 9 - 200",
        "load 9 trees/tree_lod1 100",
        "load 9 trees/tree_lod2 300",
        "load 9 trees/tree_lod1 -3",
        "load 8 trees/bush_lod1 60",
        "off 8 - -3",
    };
    EXPECT_EQ(calls, applied);

    calls.clear();
    ini("tree 80\r\n");
    resource.load();
    // The old levels are undone first, at the scaled distances they were loaded with, and the -3
    // entries get no call. The new tree level then loads at 80, not 160, because a file without
    // lod_modifier puts the factor back to 1.
    const std::vector<std::string> reloaded = {
        "max 7 - -1", "off 7 - 100", "off 7 - 300", "max 9 - -1", "off 9 - 100", "off 9 - 300",
        "max 8 - -1", "off 8 - 60",
        "load 7 trees/tree_lod1 80", "load 9 trees/tree_lod1 80",
    };
    EXPECT_EQ(calls, reloaded);
}

TEST_F(LodConfigResource, UnixLineEndsCostCharacters)
{
    // The character before a bare line feed is lost as a '\r' would be, so "20" reads as 2. The
    // empty line still counts as a description and also takes the x of xbush. The last line has no
    // line feed and keeps its 10.
    ini("tree 50,150 shadow:1\n\nxbush 20\nrock 10");
    resource.load();
    ASSERT_EQ(resource.getNDescription(), 4u);
    EXPECT_EQ(levelsOf(*resource.getDescription(0)), "tree_lod1@50 tree_lod2@150"); // lost the shadow's "1"
    EXPECT_EQ(resource.getDescription(1)->name, nullptr);
    EXPECT_STREQ(resource.getDescription(2)->name, "bush");
    EXPECT_EQ(levelsOf(*resource.getDescription(2)), "bush_lod1@2");
    EXPECT_EQ(levelsOf(*resource.getDescription(3)), "rock_lod1@10");
}

TEST_F(LodConfigResource, WritesAScrambledCacheAndPrefersOneItFinds)
{
    ini("tree 50 # near\r\n");
    // Writing this file makes the folder exist, so that load has a place for its cache.
    services.write("ini_bin/loddata/trees/placeholder", "");
    resource.load();
    std::string cache = services.read("ini_bin/loddata/trees/treestrees.dat");
    ASSERT_GE(cache.size(), 7u);
    EXPECT_EQ(cache.substr(0, 7), "KRV_INI");
    std::string text = cache.substr(7);
    const uint8_t* key = cConfigReader::getCacheKey();
    // XOR with the same key undoes itself. The 15 key bytes repeat and are counted from behind the
    // seven header bytes, so byte 15 of the text uses key[0] again.
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(uint8_t(text[i]) ^ key[i % 15]);
    EXPECT_EQ(text, std::string("tree 50 ") + '\0'); // the comment took its line end

    // The cache under "ini" is read in place of the text file.
    std::string scrambled = "bush 20\r\n";
    for (size_t i = 0; i < scrambled.size(); ++i) scrambled[i] = char(uint8_t(scrambled[i]) ^ key[i % 15]);
    services.write("ini/loddata/trees/treestrees.dat", "KRV_INI" + scrambled);
    resource.load();
    ASSERT_EQ(resource.getNDescription(), 1u);
    EXPECT_STREQ(resource.getDescription(0)->name, "bush");
}

TEST_F(LodConfigResource, BrokenFilesFallBackWithoutHarm)
{
    resource.addBaseNamed("tree", 1u);
    {
        LogScope log;
        resource.load(); // no file at all: nothing happens
        EXPECT_EQ(resource.getNDescription(), 0u);
    }
    // A modifier without '=' and one without a value are both logged, and both factors stay at 1.
    ini("tree 50\r\nlod_modifier 2\r\noff_modifier=\r\n");
    {
        LogScope log;
        resource.load();
        EXPECT_TRUE(log->contains("Key syntax error <lod_modifier> in <ini\\loddata/trees/treestrees.ini>"))
            << log->all();
        EXPECT_TRUE(log->contains("Key syntax error <off_modifier>"));
    }
    EXPECT_EQ(resource.getLodModifier(), 1.0f);
    EXPECT_EQ(resource.getOffModifier(), 1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"load 1 trees/tree_lod1 50"});

    // Junk, an open comment and a line far longer than any name.
    std::string junk = std::string("tree ") + std::string(5000, '9') + ",shadow:\x01\xff" + "\r\n/* open";
    // The length is passed because the string would otherwise end at the first zero byte.
    junk += std::string("\0\0\n\n\r", 5);
    ini(junk + std::string(20000, 'x'));
    resource.load();
    EXPECT_EQ(resource.getNDescription(), 1u);
}

TEST(LodConfigResourceName, FolderSitsBetweenTheFirstAndLastSlash)
{
    LogScope log;
    cLodConfigResource resource;
    // The folder is looked for between '/' characters only; the backslash does not count, so this
    // name logs both assertions and leaves an empty folder.
    resource.setFilename("ini\\lodTrees.ini");
    EXPECT_STREQ(resource.getModelFolder(), "");
    EXPECT_TRUE(log->contains("per != NULL")) << log->all();
    EXPECT_TRUE(log->contains("point != NULL"));
    resource.setFilename("ini\\lodmodels/forest/trees/treestrees.ini");
    EXPECT_STREQ(resource.getModelFolder(), "forest/trees");
}

TEST(LodConfigResourceName, TheConfigLoaderMakesItForLodPaths)
{
    cConfigLoader loader;
    LogScope log;
    std::unique_ptr<IConfigResource> made(loader.load("ini\\lodforest/treestrees.ini"));
    // classId holds only the general CONFIG_RESOURCE, so the cast is what proves which class was
    // made.
    auto* lod = dynamic_cast<cLodConfigResource*>(made.get());
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->classId, ClassID::CONFIG_RESOURCE);
    EXPECT_STREQ(lod->getFilename(), "ini\\lodforest/treestrees.ini");
}
