#include "game/brevoldtrack/render/colourgrading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/resource/filevolumetexture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "tests/base/resource/resourcefixture.h"

namespace {

// A side x side x side volume as the sample data stores one: a 24-bit TGA of
// side x side^2 texels, bottom row first, the last slice's last row at the
// bottom; each texel's bytes red first, as the renderer reads them.
std::string volumeTga(uint32_t side, const std::vector<uint8_t>& texelsRedFirst)
{
    std::string s(18, '\0');
    s[2] = 2;
    s[12] = char(side);
    s[14] = char(side * side);
    s[16] = 24;
    for (uint32_t row = side * side; row-- > 0;)
        for (uint32_t x = 0; x < side; ++x) {
            const uint8_t* t = &texelsRedFirst[(size_t(row) * side + x) * 3];
            s.append(reinterpret_cast<const char*>(t), 3);
        }
    return s;
}

std::vector<uint8_t> identity(uint32_t side)
{
    std::vector<uint8_t> t;
    for (uint32_t z = 0; z < side; ++z)
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                for (uint32_t c : {x, y, z}) t.push_back(uint8_t((c * 255 + (side - 1) / 2) / (side - 1)));
    return t;
}

class ColourGrading : public testing::Test {
protected:
    bool identityOf(const std::string& bytes)
    {
        services.write("textures/volume.tga", bytes);
        cFileVolumeTexture volume("textures/volume.tga");
        return mapsColoursOntoThemselves(&volume);
    }
    cResourceServices services;
};

TEST_F(ColourGrading, TheShippedVolumeChangesNoColour)
{
    const std::string shipped = readWholeFile(sourceDir() + "/data/textures/3d.tga");
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(identityOf(shipped));
}

// Only a volume that gives every colour back lets the display skip it.
TEST_F(ColourGrading, AVolumeThatMovesAnyColourIsKept)
{
    std::vector<uint8_t> warm = identity(4);
    warm[(1 * 4 * 4 + 2 * 4 + 3) * 3 + 0] = 200; // one texel's red, 255 in the identity
    std::vector<uint8_t> swapped = identity(2);
    for (size_t i = 0; i < swapped.size(); i += 3) std::swap(swapped[i], swapped[i + 2]);
    std::vector<uint8_t> nearly = identity(4);
    nearly[5 * 3 + 1] += 1; // within a step of rounding

    const struct {
        const char* what;
        std::string bytes;
        bool identity;
    } cases[] = {
        {"identity, side 4", volumeTga(4, identity(4)), true}, {"one step off", volumeTga(4, nearly), true},
        {"one texel warmer", volumeTga(4, warm), false},       {"red and blue swapped", volumeTga(2, swapped), false},
        {"one texel", volumeTga(1, {0, 0, 0}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(identityOf(c.bytes), c.identity) << c.what;
}

TEST_F(ColourGrading, AVolumeThatDidNotLoadIsKeptWithoutAnAssertion)
{
    LogScope log;
    EXPECT_FALSE(identityOf("not a picture"));
    cFileVolumeTexture missing("textures/none.tga");
    EXPECT_FALSE(mapsColoursOntoThemselves(&missing));
    EXPECT_FALSE(mapsColoursOntoThemselves(nullptr));
    EXPECT_FALSE(log->contains("format != ITexture::UNDEFINED"));
}

} // namespace
