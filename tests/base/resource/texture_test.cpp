/*
 * Feeds image files, mostly built byte by byte, to file textures and checks the format, sizes,
 * pixels and log messages that come out. A test writes a file through cResourceServices, then load
 * makes a texture for it and preloads it, and the result is read through getData. Failure shows as
 * format UNDEFINED plus a message, while the loaded flag is set either way. The remaining tests
 * cover the generated error texture and the loader that shares textures by name and counts
 * references. Tests that need ImageMagick are skipped where convert is not installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/resource/errortexture.h"
#include "base/resource/filetexture.h"
#include "base/resource/textureloader.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

// Unequal sides, so swapped width and height or a wrong row stride shows up in the pixels.
constexpr int W = 4, H = 3;

// Columns give 0, 60, 120, 180 and rows 0, 80, 160, so a pixel's red and green identify its
// position.
uint8_t red(int x) { return uint8_t(x * 60); }
uint8_t green(int y) { return uint8_t(y * 80); }
constexpr uint8_t BLUE = 200;
// Semi-transparent pixels keep their colour as stored.
uint8_t alpha(int x, int y)
{
    // The three values repeat along the rows and shift by one from row to row: pixel (1, 0) gets
    // 128 and pixel (1, 1) gets 0.
    const uint8_t values[3] = {255, 128, 0};
    return values[(x + y) % 3];
}

std::string ppm()
{
    // Binary PPM: a text header, then red, green and blue bytes from the top row down.
    std::string s = "P6\n4 3\n255\n";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s += {char(red(x)), char(green(y)), char(BLUE)};
    return s;
}

std::string pam()
{
    // PAM adds the alpha channel that PPM lacks; DEPTH 4 makes each pixel four bytes.
    std::string s = "P7\nWIDTH 4\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s += {char(red(x)), char(green(y)), char(BLUE), char(alpha(x, y))};
    return s;
}

// An 18-byte TGA header.
std::string tgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor, uint8_t idLength = 0)
{
    std::string s;
    s += char(idLength);
    s += char(0);
    s += char(type);
    // Five bytes of colour map description and four of image origin, all zero. With the three
    // bytes before and the six after, the header comes to 18.
    s.append(9, '\0');
    put16(s, w);
    put16(s, h);
    s += char(bits);
    s += char(descriptor);
    return s;
}

class Texture : public testing::Test {
protected:
    // Loads the file under textures/ through a file texture of its own.
    cFileTexture& load(const std::string& name)
    {
        // Destroys the texture of the previous call, so a reference returned earlier must not be
        // used after another load.
        texture.reset(new cFileTexture(("textures/" + name).c_str()));
        texture->preload();
        return *texture;
    }
    void expectPixel(cFileTexture& t, int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        // Formats other than RGBA are taken as three bytes a pixel, so this helper is not meant
        // for compressed data.
        const uint32_t bpp = t.getFormat() == ITexture::RGBA ? 4 : 3;
        const uint8_t* p = static_cast<uint8_t*>(t.getData(0, 0)) + (size_t(y) * t.getWidth() + x) * bpp;
        // Pixels are stored blue first, in both the three and the four byte layout.
        EXPECT_EQ(p[0], b) << x << "," << y;
        EXPECT_EQ(p[1], g) << x << "," << y;
        EXPECT_EQ(p[2], r) << x << "," << y;
    }
    // The test image at every sampled point; rows counted from the top.
    void expectTestImage(cFileTexture& t, uint32_t format, bool withAlpha = false)
    {
        // The fatal checks leave this helper on a mismatch, before the loops below would read
        // outside a smaller buffer.
        ASSERT_EQ(t.getFormat(), format);
        ASSERT_EQ(t.getWidth(), W);
        ASSERT_EQ(t.getHeight(), H);
        EXPECT_EQ(t.getDataSize(), uint32_t(W * H * (format == ITexture::RGBA ? 4 : 3)));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                expectPixel(t, x, y, red(x), green(y), BLUE);
                if (withAlpha) {
                    EXPECT_EQ(static_cast<uint8_t*>(t.getData(0, 0))[(y * W + x) * 4 + 3], alpha(x, y));
                }
            }
    }

    // Declared before the texture, so the services are still there when the texture is destroyed.
    cResourceServices services;
    std::unique_ptr<cFileTexture> texture;
};

TEST_F(Texture, ImageMagickFilesLoadIntoTheFixedLayouts)
{
    if (!haveConvert()) GTEST_SKIP() << "ImageMagick convert not installed";
    services.write("in.ppm", ppm());
    services.write("in.pam", pam());
    ASSERT_TRUE(services.convert("in.ppm -orient TopLeft -compress none", "textures/raw.tga"));
    ASSERT_TRUE(services.convert("in.ppm -orient TopLeft -compress RLE", "textures/rle.tga"));
    ASSERT_TRUE(services.convert("in.ppm", "textures/rgb.psd"));
    ASSERT_TRUE(services.convert("in.pam -compress RLE", "textures/rgba.psd"));
    ASSERT_TRUE(services.convert("in.pam -compress none", "textures/raw.psd"));
    // The BMP3 prefix asks ImageMagick for the version 3 layout of the format.
    ASSERT_TRUE(services.convert("in.ppm", "BMP3:textures/rgb.bmp"));

    expectTestImage(load("raw.tga"), ITexture::RGB);
    expectTestImage(load("rle.tga"), ITexture::RGB);
    // Three channels are stored three bytes a pixel, as the format says.
    expectTestImage(load("rgb.psd"), ITexture::RGB);
    expectTestImage(load("rgba.psd"), ITexture::RGBA, true);
    expectTestImage(load("raw.psd"), ITexture::RGBA, true);
    expectTestImage(load("rgb.bmp"), ITexture::RGB);
    EXPECT_EQ(texture->getSurfaceCount(), 1);
    // The count leaves out the base level, so 0 means a single image.
    EXPECT_EQ(texture->getMipMapCount(), 0);
    EXPECT_NE(texture->getStateFlags() & RESOURCE_LOADED, 0);
}

TEST_F(Texture, BottomUpTgaIsStoredTopDown)
{
    // The same rows once bottom-up and once top-down (descriptor bit 0x20).
    std::string rows;
    // TGA pixels are stored as blue, green, red, which is why the order differs from ppm().
    for (int fileRow = 0; fileRow < H; ++fileRow)
        for (int x = 0; x < W; ++x) rows += {char(BLUE), char(green(fileRow)), char(red(x))};
    services.write("textures/up.tga", tgaHeader(2, W, H, 24, 0x00) + rows);
    services.write("textures/down.tga", tgaHeader(2, W, H, 24, 0x20) + rows);
    cFileTexture& up = load("up.tga");
    // Without the descriptor bit the first row in the file is the bottom one. Row 0 of the texture
    // must then show green(2) = 160, the last row written.
    for (int y = 0; y < H; ++y) expectPixel(up, 1, y, red(1), green(H - 1 - y), BLUE);
    cFileTexture& down = load("down.tga");
    for (int y = 0; y < H; ++y) expectPixel(down, 1, y, red(1), green(y), BLUE);
}

TEST_F(Texture, TgaIdFieldIsSkippedAndAlphaKept)
{
    // The last argument states an identification field of 5 bytes, the length of "hello", which
    // sits between the header and the pixels. If it were not skipped, the letters would be read as
    // colour.
    std::string s = tgaHeader(2, 2, 1, 32, 0x20, 5) + "hello";
    s += {char(1), char(2), char(3), char(4), char(5), char(6), char(7), char(8)};
    services.write("textures/id.tga", s);
    cFileTexture& t = load("id.tga");
    ASSERT_EQ(t.getFormat(), ITexture::RGBA);
    const uint8_t* p = static_cast<uint8_t*>(t.getData(0, 0));
    // The octal escape \10 is the byte 8. The file's bytes arrive unchanged, alpha included.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 8), std::string("\1\2\3\4\5\6\7\10", 8));
}

TEST_F(Texture, RunLengthPacketPastTheImageEndsAtTheLastPixel)
{
    LogScope log;
    // 2 x 2 pixels, then one packet repeating a pixel 128 times.
    std::string s = tgaHeader(10, 2, 2, 24, 0x20);
    // The top bit marks a run and the low seven bits hold its length less one: 127 + 1 = 128
    // pixels, or 384 bytes, for an image of 12.
    s += char(0x80 | 127);
    s += {char(10), char(20), char(30)};
    services.write("textures/over.tga", s);
    cFileTexture& t = load("over.tga");
    ASSERT_EQ(t.getFormat(), ITexture::RGB);
    EXPECT_EQ(t.getDataSize(), 12u);
    // The packet's bytes 10, 20, 30 are blue, green, red, so red is 30. All four pixels come from
    // the one run.
    for (int i = 0; i < 4; ++i) expectPixel(t, i % 2, i / 2, 30, 20, 10);
}

TEST_F(Texture, ShortTgaPixelDataIsLoggedAndLoads)
{
    // Both files hold two of the four pixels. The raw one has 6 of 12 bytes; in the other, packet
    // 0x81 repeats a pixel twice and the file ends where the next packet should start.
    const struct {
        std::string bytes;
        const char* check;
    } cases[] = {
        {tgaHeader(2, 2, 2, 24, 0x20) + std::string(6, '\5'), "bytesRead == imageSize"},
        {tgaHeader(10, 2, 2, 24, 0x20) + std::string("\x81\5\5\5", 4), "!file->eof()"},
    };
    for (const auto& c : cases) {
        LogScope log;
        services.write("textures/short.tga", c.bytes);
        cFileTexture& t = load("short.tga");
        EXPECT_EQ(t.getFormat(), ITexture::RGB);
        EXPECT_TRUE(log->contains(c.check)) << log->all();
        // The last pixel the file supplies. Data read before the end is kept, and the texture
        // keeps its format.
        expectPixel(t, 1, 0, 5, 5, 5);
    }
}

TEST_F(Texture, BadHeadersLoadNothingAndSayWhy)
{
    // The cases break different things: colour map flag, bit depth, size, signature, compression
    // code or extension. huge.tga asks for 60000 * 60000 * 3 = 10.8 billion bytes, more than 32
    // bits can count. swz.ktf states 64 x 64 texels and ends after its header.
    struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"map.tga", [] { auto s = tgaHeader(2, 2, 2, 24, 0); s[1] = 1; return s + std::string(12, 'x'); }(),
         "Not supported TGA file"},
        {"bits.tga", tgaHeader(2, 2, 2, 16, 0) + std::string(8, 'x'), "Not supported TGA file"},
        {"huge.tga", tgaHeader(2, 60000, 60000, 24, 0) + std::string(30, 'x'), "does not fit"},
        {"short.tga", std::string("\0\0\2", 3), "Not supported TGA file"},
        {"sig.psd", std::string("8BPX") + std::string(40, '\0'), "Invalid signature!"},
        {"fourcc.dds", [] { std::string s = "DDS "; s.append(124, '\0'); std::memcpy(&s[84], "DXT3", 4); return s; }(),
         "Not supported DDS FOURCC format"},
        {"magic.dds", std::string(128, 'x'), "DDS file header error"},
        {"image.xyz", "anything", "Unknown file extension"},
        {"png.bmp", "\x89PNG\r\n\x1a\n" + std::string(30, '\0'), "BMP file header error"},
        {"pic.png", "\x89PNG\r\n\x1a\n", "File load failed! 'textures/pic.png'!"},
        {"pic.ktf", "\x89PNG\r\n\x1a\n", "File load failed! 'textures/pic.ktf'!"},
        {"swz.ktf", [] { std::string s = "SWZ "; put16(s, 64); put16(s, 64); s.append(4, '\0'); return s; }(),
         "Texture levels larger than the file"},
    };
    for (const auto& c : cases) {
        LogScope log;
        services.write(std::string("textures/") + c.name, c.bytes);
        cFileTexture& t = load(c.name);
        EXPECT_EQ(t.getFormat(), ITexture::UNDEFINED) << c.name;
        // The flag is set after a failure too, so callers have to look at the format to learn
        // whether there is an image.
        EXPECT_NE(t.getStateFlags() & RESOURCE_LOADED, 0) << c.name;
        EXPECT_TRUE(log->contains(c.message)) << c.name << "\n" << log->all();
        // The general message comes in addition to the specific one.
        EXPECT_TRUE(log->contains("File load failed!")) << c.name;
    }
}

TEST_F(Texture, PsdHeaderChecksInOrder)
{
    auto psd = [](uint16_t version, uint16_t channels, uint16_t depth, uint16_t mode) {
        std::string s = "8BPS";
        // PSD numbers are big-endian, so the high byte goes first, unlike in the other formats
        // built here.
        auto be16 = [&s](uint16_t v) { s += {char(v >> 8), char(v & 0xFF)}; };
        be16(version);
        s.append(6, '\0');
        be16(channels);
        // Height 2 and width 2, four bytes each.
        s += std::string("\0\0\0\2\0\0\0\2", 8);
        be16(depth);
        be16(mode);
        return s + std::string(16, '\0');
    };
    // Each case has one unacceptable field and the rest valid, so the message shows which check
    // fired. Version 1, three or four channels, 8 bits and mode 3 would pass.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {psd(2, 3, 8, 3), "Invalid header version!"},
        {psd(1, 2, 8, 3), "Invalid number of channels! <2>"},
        {psd(1, 3, 16, 3), "Invalid bit/channel!"},
        {psd(1, 4, 8, 4), "Invalid color mode!"},
    };
    for (const auto& c : cases) {
        LogScope log;
        services.write("textures/bad.psd", c.bytes);
        EXPECT_EQ(load("bad.psd").getFormat(), ITexture::UNDEFINED);
        EXPECT_TRUE(log->contains(c.message)) << log->all();
    }
}

TEST_F(Texture, PsdRunsNeverWritePastTheirPlane)
{
    std::string s = "8BPS";
    s += std::string("\0\1", 2) + std::string(6, '\0') + std::string("\0\3", 2);
    s += std::string("\0\0\0\1\0\0\0\2\0\x08\0\3", 12); // 1 x 2 pixels, 8 bits, RGB
    s += std::string(12, '\0');                                  // three empty sections
    s += std::string("\0\1", 2);                                 // run-length channels
    // Three channels of one row, with two bytes for each length.
    s += std::string(6, '\0');                                    // row lengths, not used
    // A PackBits count byte of 0x81 is -127, which means 1 + 127 repeats. A plane here holds two
    // pixels, so an unclipped run would go far past it.
    for (char value : {'\x10', '\x20', '\x30'}) s += {char(0x81), value}; // 128 repeats each
    services.write("textures/runs.psd", s);
    cFileTexture& t = load("runs.psd");
    ASSERT_EQ(t.getFormat(), ITexture::RGB);
    EXPECT_EQ(t.getDataSize(), 6u);
    // The channels come one after the other as red, green and blue. Had one run spilled into the
    // next channel, these values would be mixed up.
    expectPixel(t, 0, 0, 0x10, 0x20, 0x30);
    expectPixel(t, 1, 0, 0x10, 0x20, 0x30);
}

TEST_F(Texture, DxtLevelsFollowTheHeaderAndShortFilesAreLogged)
{
    if (!haveConvert()) GTEST_SKIP() << "ImageMagick convert not installed";
    ASSERT_TRUE(services.convert("-size 256x64 xc:red -define dds:compression=dxt1", "textures/wide.dds"));
    cFileTexture& t = load("wide.dds");
    ASSERT_EQ(t.getFormat(), ITexture::DXT1);
    EXPECT_EQ(t.getWidth(), 256);
    EXPECT_EQ(t.getHeight(), 64);
    // 256 x 64 halves down to 1 x 1 in eight steps: 128 x 32, 64 x 16, 32 x 8, 16 x 4, 8 x 2, 4 x
    // 1, 2 x 1, 1 x 1.
    ASSERT_EQ(t.getMipMapCount(), 8);
    // Blocks cover 4 x 4 texels and sides round up, so the last three levels still take one block
    // each. The sum is 1369 blocks, or 10952 bytes at 8 bytes a block.
    const uint32_t blocks[] = {64 * 16, 32 * 8, 16 * 4, 8 * 2, 4, 2, 1, 1, 1};
    uint32_t total = 0;
    for (uint32_t b : blocks) total += b * 8;
    EXPECT_EQ(t.getDataSize(), total);
    // The file holds the same bytes in the same order.
    const std::string file = services.read("textures/wide.dds");
    // The smallest level is a single 8-byte block at the very end of the file.
    EXPECT_EQ(std::memcmp(t.getData(8, 0), file.data() + file.size() - 8, 8), 0);

    ASSERT_TRUE(services.convert("-size 64x64 'xc:rgba(0,0,255,0.5)' -define dds:compression=dxt5 -define dds:mipmaps=0",
                                 "textures/five.dds"));
    EXPECT_EQ(load("five.dds").getFormat(), ITexture::DXT5);
    // 64 x 64 texels are 16 x 16 blocks, and a DXT5 block takes 16 bytes.
    EXPECT_EQ(texture->getDataSize(), 16u * 16 * 16);

    LogScope log;
    // Keeps the 128 bytes of signature and header and the first 100 bytes of level 0.
    services.write("textures/cut.dds", file.substr(0, 128 + 100));
    cFileTexture& cut = load("cut.dds");
    EXPECT_EQ(cut.getFormat(), ITexture::DXT1);
    EXPECT_TRUE(log->contains("bytesRead == bufferSize"));
    // Byte 200 lies past the 100 that were read and must be zero. The buffer keeps the size the
    // header asks for, however short the file is.
    EXPECT_EQ(static_cast<uint8_t*>(cut.getData(0, 0))[200], 0);
}

TEST_F(Texture, KtfIsSniffedByContent)
{
    std::string rows;
    for (int i = 0; i < 4; ++i) rows += {char(i), char(i + 1), char(i + 2)};
    // The content decides how a .ktf file is read. This one is a plain TGA.
    services.write("textures/tga.ktf", tgaHeader(2, 2, 2, 24, 0x20) + rows);
    EXPECT_EQ(load("tga.ktf").getFormat(), ITexture::RGB);

    std::string dds = "DDS ";
    dds.append(124, '\0');
    // Height and width, 4 each, at offset 12 of the file. That makes one DXT1 block per face.
    std::memcpy(&dds[4 + 8], "\4\0\0\0\4\0\0\0", 8);
    std::memcpy(&dds[4 + 80], "DXT1", 4);
    // Sets 0x200 in the second capabilities field, the cube map flag.
    dds[4 + 108 + 1] = 0x02; // cube map
    // Six faces of one 8-byte block each, 48 bytes in all.
    dds.append(6 * 8, '\7');
    services.write("textures/cube.ktf", dds);
    cFileTexture& cube = load("cube.ktf");
    EXPECT_EQ(cube.getFormat(), ITexture::DXT1_CUBE);
    EXPECT_EQ(cube.getSurfaceCount(), 6);
    EXPECT_EQ(cube.getDataSize(), 48u);
    LogScope log;
    // Surfaces run from 0 to 5 and this texture has no level 1, so both requests give null and a
    // logged check.
    EXPECT_EQ(cube.getData(0, 6), nullptr);
    EXPECT_TRUE(log->contains("surface < numSurface"));
    EXPECT_EQ(cube.getData(1, 0), nullptr);
    EXPECT_TRUE(log->contains("miplevel < numMipMap + 1"));
}

// Builds a container for 8 x 4 texels. The number of levels written is separate from the number
// the header states, so a test can make the two disagree. sizes must have eight entries.
std::string pvr(bool magic, uint8_t mipMaps, const uint32_t* sizes, uint32_t nLevelsWritten,
                uint32_t format = ITexture::RGBA)
{
    std::string s = magic ? "PVR " : "XXXX";
    put16(s, 8);
    put16(s, 4);
    put32(s, format);
    s += char(mipMaps);
    s.append(3, '\0');
    // The mip count leaves out the base level, so a count of 2 stores three sizes and the other
    // slots are zero.
    for (int i = 0; i < 8; ++i) put32(s, i <= mipMaps && i < 8 ? sizes[i] : 0);
    // Level l is filled with the letter 'a' + l, which lets a reader of the data tell where a
    // level starts.
    for (uint32_t l = 0; l < nLevelsWritten; ++l) s.append(sizes[l], char('a' + l));
    return s;
}

TEST_F(Texture, EngineContainersReadTheirLevels)
{
    // RGBA levels of 8 x 4, 4 x 2 and 2 x 1 texels at four bytes each: 128 + 32 + 8 = 168.
    const uint32_t sizes[8] = {128, 32, 8, 0, 0, 0, 0, 0};
    // Under .pvr the extension is enough and the signature may be anything; the .ktf copy below
    // needs it to be recognised.
    services.write("textures/levels.pvr", pvr(false, 2, sizes, 3));
    cFileTexture& t = load("levels.pvr");
    ASSERT_EQ(t.getFormat(), ITexture::RGBA);
    EXPECT_EQ(t.getWidth(), 8);
    EXPECT_EQ(t.getHeight(), 4);
    EXPECT_EQ(t.getMipMapCount(), 2);
    EXPECT_EQ(t.getDataSize(), 168u);
    // The last of level 2's eight bytes, so both its start and its length have to be right.
    EXPECT_EQ(static_cast<char*>(t.getData(2, 0))[7], 'c');

    services.write("textures/sniffed.ktf", pvr(true, 2, sizes, 3));
    EXPECT_EQ(load("sniffed.ktf").getMipMapCount(), 2);

    std::string swz = "SWZ ";
    put16(swz, 4);
    put16(swz, 4);
    // One mip level below the base, so 4 x 4 and 2 x 2 texels at four bytes each: 64 + 16 = 80.
    swz += char(1);
    swz.append(3, '\0');
    swz.append(64, 'p');
    swz.append(16, 'q');
    services.write("textures/tiles.ktf", swz);
    cFileTexture& s = load("tiles.ktf");
    EXPECT_EQ(s.getFormat(), ITexture::SWIZZLED);
    EXPECT_EQ(s.getDataSize(), 80u);
    EXPECT_EQ(static_cast<char*>(s.getData(1, 0))[15], 'q');

    LogScope log;
    const uint32_t nine[8] = {4, 4, 4, 4, 4, 4, 4, 4};
    // Eight mip levels and the base make nine, one more than the header has sizes for.
    services.write("textures/many.pvr", pvr(false, 8, nine, 8));
    EXPECT_EQ(load("many.pvr").getFormat(), ITexture::UNDEFINED);
    EXPECT_TRUE(log->contains("Too many mip levels (8)"));
    // The header states 168 bytes of levels, but just the 128 of level 0 follow.
    services.write("textures/lies.pvr", pvr(false, 2, sizes, 1));
    EXPECT_EQ(load("lies.pvr").getFormat(), ITexture::UNDEFINED);
    EXPECT_TRUE(log->contains("Texture levels larger than the file"));
}

TEST_F(Texture, ContainerLevelsMustHoldWhatTheirFormatUploads)
{
    // 8 x 4 texels; every file holds all the bytes its header states.
    struct {
        const char* name;
        uint32_t format;
        uint8_t mipMaps;
        uint32_t sizes[8];
        bool loads;
    } cases[] = {
        {"level 0 short, total fits", ITexture::RGBA, 2, {4, 32, 128}, false},
        {"no level bytes at all", ITexture::RGBA, 0, {0}, false},
        {"RGB exact", ITexture::RGB, 1, {96, 24}, true},
        {"DXT1 mip short", ITexture::DXT1, 1, {16, 4}, false},
        {"DXT5 exact", ITexture::DXT5, 2, {32, 16, 16}, true},
        {"cube in one surface", ITexture::DXT1_CUBE, 0, {96}, false},
        {"volume in one surface", ITexture::VOLUME_RGB, 0, {1536}, false},
        {"swizzled short", ITexture::SWIZZLED, 1, {128, 4}, false},
        // Nothing uploads texels of an unknown format.
        {"unknown format", 14, 0, {0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogScope log;
        services.write("textures/fmt.pvr", pvr(false, c.mipMaps, c.sizes, uint32_t(c.mipMaps) + 1, c.format));
        cFileTexture& t = load("fmt.pvr");
        if (c.loads) {
            EXPECT_EQ(t.getFormat(), c.format);
            // An accepted file reports the sizes from its header, including zero for the unknown
            // format.
            for (uint32_t l = 0; l <= c.mipMaps; ++l) EXPECT_EQ(t.getLevelSize(l, 0), c.sizes[l]);
        } else {
            EXPECT_EQ(t.getFormat(), ITexture::UNDEFINED);
            EXPECT_TRUE(log->contains("does not fit format")) << log->all();
        }
    }
}

TEST_F(Texture, BmpSizesAreCheckedBeforeDecoding)
{
    std::string tall = "BM";
    // 54 bytes of headers and 12 of pixels; the string is padded to this size below.
    put32(tall, 54 + 12);
    put32(tall, 0);
    put32(tall, 54);
    put32(tall, 40);
    put32(tall, 2);
    put32(tall, 0x80000000u); // negating it as an int overflows
    tall.append(66 - tall.size(), '\0');
    // The 12-byte header's 16-bit sides: 38,400 x 298 from 28 bytes.
    std::string wide = "BM";
    put32(wide, 0xFA4D);
    put32(wide, 0x35004000);
    put32(wide, 53);
    put32(wide, 12);
    put16(wide, 38400);
    put16(wide, 298);
    put16(wide, 1);
    put16(wide, 3);
    // 400 x 400 of 24 bits in a file of 66 bytes.
    std::string shortData = tall;
    // Overwrites width and height at offset 18 with 0x190 = 400 each. They would need 400 * 400 *
    // 3 = 480000 bytes of pixels.
    shortData.replace(18, 8, std::string("\x90\x01\0\0\x90\x01\0\0", 8));
    struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"tall.bmp", tall, "BMP image size 2x2147483648 out of range"},
        {"wide.bmp", wide, "BMP image size 38400x298 out of range"},
        {"short.bmp", shortData, "BMP image size 400x400 out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.write(std::string("textures/") + c.name, c.bytes);
        LogScope log;
        EXPECT_EQ(load(c.name).getFormat(), ITexture::UNDEFINED);
        // The sizes in the messages are unsigned, so the tall image's height appears as 2147483648
        // and not as a negative number.
        EXPECT_TRUE(log->contains(c.message)) << log->all();
    }
}

TEST_F(Texture, FallbackPathsAndSecondPreload)
{
    std::string rows(12, '\1');
    const std::string tga = tgaHeader(2, 2, 2, 24, 0x20) + rows;
    // A .psd that is missing is looked for as .dds beside it.
    services.write("textures/a/b/stone.dds",
                   [] { std::string s = "DDS "; s.append(124, '\0'); std::memcpy(&s[12], "\4\0\0\0\4\0\0\0", 8);
                        std::memcpy(&s[84], "DXT1", 4); return s + std::string(8, '\0'); }());
    cFileTexture& stone = load("a/b/stone.psd");
    EXPECT_EQ(stone.getFormat(), ITexture::DXT1);
    // The texture takes over the name of the file it found, so getName no longer gives the path
    // asked for.
    EXPECT_STREQ(stone.getName(), "textures/a/b/stone.dds");

    LogScope log;
    services.write("textures/flat.tga", tga);
    // The directory "wrong" does not exist. The lookup falls back to the bare file name in the
    // texture directory, which finds textures/flat.tga.
    cFileTexture& flat = load("wrong/flat.tga");
    EXPECT_EQ(flat.getFormat(), ITexture::RGB);
    EXPECT_TRUE(log->contains("Texture's path is invalid, but found in texture dir: textures/wrong/flat.tga"));

    // A second preload just logs. The message also shows that, unlike with the .psd, the texture
    // kept the name it was given.
    flat.preload();
    EXPECT_TRUE(log->contains("Texture already loaded <textures/wrong/flat.tga>"));
    EXPECT_EQ(flat.getFormat(), ITexture::RGB);

    load("nowhere/missing.tga");
    EXPECT_TRUE(log->contains("File load failed! 'textures/nowhere/missing.tga'!"));
    EXPECT_NE(texture->getStateFlags() & RESOURCE_LOADED, 0);
}

TEST(ErrorTexture, DiagonalStripes)
{
    cErrorTexture t;
    t.preload();
    ASSERT_EQ(t.getFormat(), ITexture::RGBA);
    EXPECT_EQ(t.getWidth(), 128);
    // 128 * 4 bytes a row leaves 128 rows: 65536 / 512.
    EXPECT_EQ(t.getDataSize(), 65536u);
    const uint8_t* p = static_cast<uint8_t*>(t.getData(0, 0));
    // Blue, green, red, alpha: 0, 128, 255, 255 is opaque orange.
    auto orange = [p](int i) { return p[i * 4] == 0 && p[i * 4 + 1] == 128 && p[i * 4 + 2] == 255 && p[i * 4 + 3] == 255; };
    auto black = [p](int i) { return p[i * 4] == 0 && p[i * 4 + 1] == 0 && p[i * 4 + 2] == 0 && p[i * 4 + 3] == 255; };
    EXPECT_TRUE(orange(0));
    EXPECT_TRUE(orange(13));
    // Along the first row, pixels 14 to 25 are black and orange is back at 26.
    for (int i = 14; i < 26; ++i) EXPECT_TRUE(black(i)) << i;
    EXPECT_TRUE(orange(26));
    LogScope log;
    t.preload();
    // Preloading twice trips a logged check here, where a file texture logs that it is already
    // loaded.
    EXPECT_TRUE(log->contains("!(stateFlags & RESOURCE_LOADED)"));
}

class TextureLoader : public testing::Test {
protected:
    cResourceServices services;
    cTextureLoader loader;
};

TEST_F(TextureLoader, SharesByNameAndFreesWithTheLastReference)
{
    LogScope log;
    // No such file has been written, which does not matter because load just creates the object.
    ITexture* a = loader.load("/cars/body.dds");
    EXPECT_STREQ(static_cast<cFileTexture*>(a)->getName(), "textures/cars/body.dds");
    EXPECT_FALSE(log->contains("should start with"));
    ITexture* b = loader.load("cars/body.dds");
    // Textures are shared by the name as given. Both names lead to the same path, but the one
    // without the slash gets an object of its own.
    EXPECT_NE(a, b);
    EXPECT_STREQ(static_cast<cFileTexture*>(b)->getName(), "textures/cars/body.dds");
    EXPECT_TRUE(log->contains("Texture name should start with '/' character! <cars/body.dds>"));
    EXPECT_EQ(a->getStateFlags(), 0) << "the loader does not preload";

    EXPECT_EQ(loader.load("/cars/body.dds"), a);
    EXPECT_EQ(loader.getReferenceCount(a), 2u);
    // The return value is the number of references left: two loads, so 1 and then 0.
    EXPECT_EQ(loader.releaseTexture(a), 1u);
    EXPECT_EQ(loader.releaseTexture(a), 0u);
    // The entry for b is still there.
    EXPECT_EQ(loader.getCount(), 1u);
    // The result 0 looks the same as for a last reference; the logged message is what tells an
    // unknown texture apart.
    EXPECT_EQ(loader.releaseTexture(a), 0u);
    EXPECT_TRUE(log->contains("Texture not found in textureLoader!"));
    EXPECT_EQ(loader.releaseTexture(b), 0u);
}

TEST_F(TextureLoader, ReloadReadsAgainAndMarksReloaded)
{
    services.write("textures/x.tga", tgaHeader(2, 1, 1, 24, 0x20) + "\1\2\3");
    ITexture* t = loader.load("/x.tga");
    t->preload();
    services.write("textures/x.tga", tgaHeader(2, 1, 1, 24, 0x20) + "\7\2\3");
    loader.reloadAll();
    // Being reloaded is marked in addition to being loaded, and the second flag was not lost while
    // the file was read again.
    EXPECT_EQ(t->getStateFlags() & (RESOURCE_LOADED | RESOURCE_RELOADED), RESOURCE_LOADED | RESOURCE_RELOADED);
    // The first byte was 1 before the file was rewritten, so 7 proves a fresh read.
    EXPECT_EQ(static_cast<uint8_t*>(t->getData(0, 0))[0], 7);
    loader.releaseTexture(t);

    // Applies to names loaded from here on. The slash in "art/y.tga" is the one that starts the
    // name.
    loader.setTextureDirectory("art");
    ITexture* u = loader.load("/y.tga");
    EXPECT_STREQ(static_cast<cFileTexture*>(u)->getName(), "art/y.tga");
    loader.releaseTexture(u);
}

} // namespace
