/*
 * Tests volume textures read from TGA files that stack the slices in one tall image, and the
 * loader that caches them by name. Each test writes generated files through the fixture's
 * services, loads them and checks sizes, texels and log text. A refused or missing file still sets
 * the loaded flag, so the format, not the flag, tells whether there is an image.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/resource/filevolumetexture.h"
#include "base/resource/volumetextureloader.h"
#include "resourcefixture.h"
#include "support/logcapture.h"

namespace {

// A TGA of w x h texels whose file row r holds the byte value r in every channel.
std::string volumeTga(uint16_t w, uint16_t h, uint8_t bits = 24, uint8_t type = 2)
{
    // The TGA header is 18 bytes, with width and height stored low byte first; fields not set here
    // stay zero.
    std::string s(18, '\0');
    s[2] = char(type);
    s[12] = char(w & 0xFF);
    s[13] = char(w >> 8);
    s[14] = char(h & 0xFF);
    s[15] = char(h >> 8);
    s[16] = char(bits);
    for (uint32_t row = 0; row < h; ++row) s.append(size_t(w) * (bits / 8), char(row));
    return s;
}

class VolumeTexture : public testing::Test {
protected:
    cResourceServices services;
};

TEST_F(VolumeTexture, SlicesStackedInATgaLoadAsACube)
{
    services.write("textures/lut.tga", volumeTga(16, 256));
    cFileVolumeTexture t("textures/lut.tga");
    LogScope log;
    EXPECT_EQ(t.getFormat(), ITexture::UNDEFINED);
    EXPECT_TRUE(log->contains("format != ITexture::UNDEFINED"));
    t.preload();
    EXPECT_EQ(t.getFormat(), ITexture::VOLUME_RGB);
    EXPECT_EQ(t.getWidth(), 16);
    EXPECT_EQ(t.getHeight(), 16);
    EXPECT_EQ(t.getDepth(), 16);
    // 16 texels of 3 bytes make a row of 48 bytes, 16 rows a slice of 768 and 16 slices 12288.
    EXPECT_EQ(t.getRowPitch(), 48u);
    EXPECT_EQ(t.getSlicePitch(), 768u);
    EXPECT_EQ(t.getDataSize(), 12288u);
    // Bottom-up on disk: the last file row comes first.
    const uint8_t* texels = static_cast<uint8_t*>(t.getData(0, 0));
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[12288 - 1], 0);
    EXPECT_NE(t.getStateFlags() & RESOURCE_LOADED, 0);
}

TEST_F(VolumeTexture, HeadersThatFailTheChecksAreRefused)
{
    const struct {
        std::string bytes;
        const char* check;
    } cases[] = {
        {volumeTga(16, 250), "header.width * header.width == header.height"},
        {volumeTga(16, 256, 32), "header.bits == 24"},
        {volumeTga(4, 16, 24, 10), "header.imagetype == 2"},
        {std::string(10, '\0'), "bytesRead == sizeof(header)"},
    };
    // The cases share one path, so each rewrites the file and uses a new texture and a new log.
    for (const auto& c : cases) {
        LogScope log;
        services.write("textures/bad.tga", c.bytes);
        cFileVolumeTexture t("textures/bad.tga");
        t.preload();
        EXPECT_EQ(t.getFormat(), ITexture::UNDEFINED) << c.check;
        EXPECT_EQ(t.getData(0, 0), nullptr);
        EXPECT_NE(t.getStateFlags() & RESOURCE_LOADED, 0);
        EXPECT_TRUE(log->contains("Volume texture refused")) << log->all();
        EXPECT_TRUE(log->contains(c.check)) << log->all();
    }
    cFileVolumeTexture missing("textures/none.tga");
    missing.preload();
    EXPECT_NE(missing.getStateFlags() & RESOURCE_LOADED, 0);
}

TEST_F(VolumeTexture, LoaderCachesByName)
{
    cVolumeTextureLoader loader;
    LogScope log;
    ITexture* a = loader.load("lut.tga");
    EXPECT_TRUE(log->contains("Texture name should start with '/' character! <lut.tga>"));
    EXPECT_STREQ(static_cast<cFileVolumeTexture*>(a)->getPath(), "textures/lut.tga");
    // The cache key is the name as passed, so the same file with and without the slash gives two
    // entries.
    EXPECT_EQ(loader.load("lut.tga"), a);
    EXPECT_NE(loader.load("/lut.tga"), a);
    EXPECT_EQ(loader.getCount(), 2u);

    // The file exists only from here on. Reloading fills the object already handed out, so a shows
    // the new width without another load().
    services.write("textures/lut.tga", volumeTga(4, 16));
    loader.reloadAll();
    EXPECT_EQ(a->getStateFlags(), RESOURCE_LOADED | RESOURCE_RELOADED);
    EXPECT_EQ(a->getWidth(), 4);
    loader.clear();
    EXPECT_EQ(loader.getCount(), 0u);
}

} // namespace
