/*
 * Checks how the object viewer gets from a command line to a list of sprites. The first tests
 * cover splitting the line into arguments and deriving the texture's name from that of the asset.
 * The fixture then writes an ini text, loads it through cConfigReader and passes it with a texture
 * size to readObjectViewerSprites. Blocks that cannot be used are left out of the result and
 * logged, so the tests compare both the records and the messages.
 */
#include "application/objectviewer/objectviewerasset.h"

#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "toolfixture.h"

// The program name stays the first argument. A quote opens a quoted argument just at its start, so
// the one inside a"b is an ordinary character. An opening quote at the very end still yields an
// argument, an empty one, whereas an empty or null line yields none.
TEST(ObjectViewerArguments, SplitAtBlanksAndQuotes)
{
    struct tCase {
        const char* line;
        std::vector<std::string> arguments;
    };
    const tCase cases[] = {
        {"korvane sprites.ini", {"korvane", "sprites.ini"}},
        {"  korvane \t\"my sprites.ini\"\r\n", {"korvane", "my sprites.ini"}},
        {"\"/opt/k v/korvane\" a\"b", {"/opt/k v/korvane", "a\"b"}},
        // An unterminated quote ends the argument with the text.
        {"korvane \"sprites.ini", {"korvane", "sprites.ini"}},
        {"korvane \"", {"korvane", ""}},
        {"", {}},
    };
    for (const tCase& c : cases) EXPECT_EQ(splitObjectViewerArguments(c.line), c.arguments) << c.line;
    EXPECT_TRUE(splitObjectViewerArguments(nullptr).empty());
}

// The name is cut at the dot even when that dot belongs to a folder: "a.b/sprites" becomes
// "a.psd". A path without a dot gives an empty name.
TEST(ObjectViewerArguments, TheTextureIsThePsdOfTheAsset)
{
    EXPECT_EQ(objectViewerTextureName("objects/viewer/sprites.ini"), "objects/viewer/sprites.psd");
    EXPECT_EQ(objectViewerTextureName("a.b/sprites"), "a.psd");
    EXPECT_EQ(objectViewerTextureName("sprites"), "");
}

class ObjectViewerAsset : public ToolFixture {
protected:
    // The texture size matters because start positions are given in pixels and turned into
    // fractions of it; the cases below count on the default of 256 by 128.
    std::vector<tObjectViewerSprite> read(const std::string& ini, uint32_t w = 256, uint32_t h = 128)
    {
        folder.write("asset.ini", ini);
        cConfigReader reader;
        EXPECT_TRUE(reader.load("asset.ini", false));
        return readObjectViewerSprites(reader, w, h);
    }
};

// A block named "sprite:animation" adds to the sprite before the colon instead of making a new
// one, so six blocks give three sprites. An empty part after the colon is named "(default)". The
// block that starts at frame 6 and also ends there is reported and dropped, leaving two animations
// for "jump".
TEST_F(ObjectViewerAsset, SpritesAndTheirAnimations)
{
    auto sprites = read("[still]\nsize=33x16\nstart=64\t32\n"
                        "[walk]\nsize=32x32\nframes=8\nframesPerLine=4\nfps=10\n"
                        "[jump]\nsize=16x16\nframes=6\nframesPerLine=3\nfps=12\n"
                        "[jump:up]\nfirstFrame=1\nlastFrame=3\n"
                        "[jump:]\nfirstFrame=2\nlastFrame=6\n"
                        "[jump:bad]\nfirstFrame=6\nlastFrame=6\n");
    ASSERT_EQ(sprites.size(), 3u) << log->all();
    EXPECT_EQ(sprites[0].name, "still");
    EXPECT_EQ(sprites[0].width, 33);
    // 64 / 256 and 32 / 128 both come to 0.25.
    EXPECT_FLOAT_EQ(sprites[0].u, 0.25f);
    EXPECT_FLOAT_EQ(sprites[0].v, 0.25f);
    EXPECT_TRUE(sprites[0].animations.empty());
    // Without animation blocks: one over all frames.
    ASSERT_EQ(sprites[1].animations.size(), 1u);
    EXPECT_EQ(sprites[1].animations[0].name, "(default)");
    EXPECT_EQ(sprites[1].animations[0].firstFrame, 0);
    EXPECT_EQ(sprites[1].animations[0].lastFrame, 7);
    // Frames counted from 1 in the file, from 0 in the record.
    ASSERT_EQ(sprites[2].animations.size(), 2u);
    EXPECT_EQ(sprites[2].animations[0].name, "up");
    EXPECT_EQ(sprites[2].animations[0].firstFrame, 0);
    EXPECT_EQ(sprites[2].animations[0].lastFrame, 2);
    EXPECT_EQ(sprites[2].animations[1].name, "(default)");
    EXPECT_EQ(sprites[2].animations[1].lastFrame, 5);
    EXPECT_TRUE(log->contains("Invalid firstFrame value: 6")) << log->all();
}

// Every block breaks one rule: unreadable values, a start of 300 in a texture 256 wide, counts
// above 65535 frames or 255 per line, and frame settings that do not fit together, such as 8 per
// line with 4 frames in all or an fps without frames.
TEST_F(ObjectViewerAsset, BadSpritesAreReportedAndLeftOut)
{
    struct tCase {
        const char* block;
        const char* warning;
    };
    const tCase cases[] = {
        {"[a]\nstart=1\t1\n", "Object has no size!"},
        {"[a]\nsize=32\n", "Cannot read size from string: 32"},
        {"[a]\nsize=8x8\nstart=x\n", "Cannot read uv from string: x"},
        {"[a]\nsize=8x8\nstart=300\t0\n", "UV must be inside the dimensions of the texture."},
        {"[a]\nsize=8x8\nframes=many\n", "Cannot read number of frames from string: many"},
        {"[a]\nsize=8x8\nframes=70000\nframesPerLine=1\nfps=1\n", "Number of frames limit exceeded: 65535"},
        {"[a]\nsize=8x8\nframes=300\nframesPerLine=256\nfps=1\n", "Number of frames per line limit exceeded: 255"},
        {"[a]\nsize=8x8\nframes=4\nframesPerLine=2\nfps=fast\n", "Cannot read fps from string: fast"},
        {"[a]\nsize=8x8\nframes=4\nframesPerLine=8\nfps=1\n", "are not consistent"},
        {"[a]\nsize=8x8\nfps=1\n", "are not consistent"},
    };
    for (const tCase& c : cases) {
        // The log is emptied per case so that a warning from an earlier block cannot satisfy this
        // one.
        log->clear();
        EXPECT_TRUE(read(c.block).empty()) << c.block;
        EXPECT_TRUE(log->contains(c.warning)) << c.block << log->all();
    }
}

// Sprites s0 to s254 fill the list. The two that follow, s255 and s256, are each refused with
// their own message, hence the count of 2.
TEST_F(ObjectViewerAsset, AtMost255Sprites)
{
    std::string ini;
    for (int i = 0; i < 257; ++i) ini += "[s" + std::to_string(i) + "]\nsize=4x4\n";
    auto sprites = read(ini);
    ASSERT_EQ(sprites.size(), 255u);
    EXPECT_EQ(sprites.back().name, "s254");
    EXPECT_EQ(log->count("< MAX_OBJECT_VIEWER_OBJECTS"), 2u) << log->all();
}
