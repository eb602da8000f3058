/*
 * Draws capture polygons onto small in-memory pictures and checks the pixels marked, the counts
 * returned, the win rule and the sparkle count. The alpha byte carries the state: 255 is castle,
 * 254 is captured and the other values used here count as level. Field coordinates run upwards
 * while picture rows run downwards, so the tests reach pixels through the picture's own offset
 * function and confirm a few rows by raw byte index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/tarmol3/tarmol3pixelcapture.h"

namespace {

// A picture of 4-byte pixels, every one of alpha `alpha`; the colour bytes
// are numbered so that a test can see they are kept.
struct tImage {
    tImage(uint32_t w, uint32_t h, uint8_t alpha) : bytes(size_t(w) * h * 4)
    {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = uint8_t(i), bytes[i + 1] = 7, bytes[i + 2] = 9, bytes[i + 3] = alpha;
        }
        // The image only borrows the vector's storage, so the vector must keep its size and
        // outlive its use.
        image.pixels = bytes.data();
        image.width = w;
        image.height = h;
    }
    // Takes field coordinates and returns null for a point the picture does not hold, so callers
    // that write through the result must pass a point inside it.
    uint8_t* at(int32_t x, int32_t y)
    {
        uint32_t offset = 0;
        return image.offsetOf(x, y, &offset) ? bytes.data() + offset : nullptr;
    }
    std::vector<uint8_t> bytes;
    tTarmol3PixelImage image;
};

// The first corner is repeated at the end, which closes the outline.
std::vector<Vector4> rectangle(float x0, float y0, float x1, float y1)
{
    return {Vector4(x0, y0, 60, 0), Vector4(x1, y0, 60, 0), Vector4(x1, y1, 60, 0), Vector4(x0, y1, 60, 0),
            Vector4(x0, y0, 60, 0)};
}

// Works out the polygon's bounding box and passes it along with the points. The box starts from
// the first point, so the polygon must not be empty.
tTarmol3PixelCount capture(tImage& background, tImage& flash, const std::vector<Vector4>& polygon)
{
    float lo[2] = {polygon[0].x, polygon[0].y}, hi[2] = {polygon[0].x, polygon[0].y};
    for (const Vector4& p : polygon) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
    }
    return captureTarmol3Pixels(background.image, flash.image, polygon.data(), uint32_t(polygon.size()), lo, hi);
}

} // namespace

TEST(Tarmol3PixelCapture, ARectangleMarksItsPixelsAndFlashesThemWhite)
{
    tImage background(2048, 1024, 100), flash(2048, 1024, 0);
    // Last capture's flash is cleared first.
    flash.bytes[5] = 255;
    // A few castle pixels inside the piece, one outside.
    *(background.at(150, 120) + 3) = 255;
    *(background.at(199, 149) + 3) = 255;
    *(background.at(200, 150) + 3) = 255;
    const tTarmol3PixelCount got = capture(background, flash, rectangle(100, 100, 200, 150));
    // The right and top edges are excluded: x 100 to 199 and y 100 to 149 give 5000 pixels. Two of
    // the three castle pixels lie inside; the one at (200, 150) is just beyond both edges.
    EXPECT_EQ(got.nLevelPixels, 100u * 50u - 2u);
    EXPECT_EQ(got.nCastlePixels, 2u);

    size_t marked = 0, white = 0;
    for (int32_t y = 0; y < 800; ++y)
        for (int32_t x = 0; x < 2048; ++x) {
            const bool inside = x >= 100 && x < 200 && y >= 100 && y < 150;
            const uint8_t* p = background.at(x, y);
            const uint8_t* f = flash.at(x, y);
            marked += p[3] == 254;
            white += f[0] == 255 && f[1] == 255 && f[2] == 255 && f[3] == 255;
            if (inside) {
                ASSERT_EQ(p[3], 254) << x << ", " << y;
                ASSERT_EQ(p[1], 7); // the colour stays
            } else {
                ASSERT_NE(p[3], 254) << x << ", " << y;
                ASSERT_EQ(f[0] | f[1] | f[2] | f[3], 0) << x << ", " << y;
            }
        }
    // The two castle pixels are included, since both kinds end at alpha 254 once captured.
    EXPECT_EQ(marked, 5000u);
    EXPECT_EQ(white, 5000u);
    // Field y 100 to 149 are the picture's rows 651 to 700.
    EXPECT_EQ(background.bytes[(size_t(700) * 2048 + 100) * 4 + 3], 254);
    EXPECT_EQ(background.bytes[(size_t(651) * 2048 + 199) * 4 + 3], 254);
    EXPECT_NE(background.bytes[(size_t(650) * 2048 + 150) * 4 + 3], 254);
    EXPECT_NE(background.bytes[(size_t(701) * 2048 + 150) * 4 + 3], 254);
}

TEST(Tarmol3PixelCapture, PiecesAreClippedToThePicture)
{
    struct tCase {
        const char* what;
        uint32_t width, height;
        std::vector<Vector4> polygon;
        uint32_t captured;
    };
    const tCase CASES[] = {
        // Rows 800 - y: y 700 to 799 are rows 1 to 100; the picture has 64.
        {"a short picture covers the rows it has", 2048, 64, rectangle(0, 700, 10, 800), 10u * 63u},
        {"a narrow picture covers the columns it has", 32, 1024, rectangle(20, 100, 60, 110), 12u * 10u},
        {"a piece above the screen's top has no rows", 2048, 1024, rectangle(100, 801, 140, 900), 0u},
        {"a piece at negative coordinates starts at 0", 2048, 1024, rectangle(-50, -50, 5, 5), 5u * 5u},
        {"a line of two points captures nothing", 2048, 1024, {Vector4(0, 0, 0, 0), Vector4(9, 9, 0, 0)}, 0u},
    };
    // Worked limits: columns 20 to 31 leave 12 in a picture 32 wide, and from -50 to 5 only 0 to 4
    // remain each way. The level and castle counts are added because only the size of the clipped
    // piece matters here.
    for (const tCase& c : CASES) {
        tImage background(c.width, c.height, 0), flash(c.width, c.height, 0);
        const tTarmol3PixelCount got = capture(background, flash, c.polygon);
        EXPECT_EQ(got.nLevelPixels + got.nCastlePixels, c.captured) << c.what;
    }
    // A flash picture of another width than the background's takes its own width.
    tImage background(2048, 1024, 0), flash(1024, 1024, 0);
    capture(background, flash, rectangle(1000, 10, 1100, 20));
    size_t white = 0;
    for (size_t i = 0; i < flash.bytes.size(); i += 4) white += flash.bytes[i] == 255;
    // Columns 1000 to 1023 exist in the narrower picture, giving 24 by 10. The whole buffer is
    // scanned, so pixels spilling into the next row would raise the count.
    EXPECT_EQ(white, 24u * 10u);
}

TEST(Tarmol3PixelCapture, TheGameAreaIsCountedByKindAndClipped)
{
    tImage background(2048, 1024, 128);
    for (int32_t y = 40; y < 60; ++y)
        for (int32_t x = 150; x < 160; ++x) *(background.at(x, y) + 3) = 255;
    // The upper bounds are exclusive: 1261 - 138 = 1123 columns and 780 - 21 = 759 rows. The
    // castle block of 10 by 20 is taken out of the level count.
    const uint16_t lo[2] = {138, 21}, hi[2] = {1261, 780};
    const tTarmol3PixelCount area = countTarmol3Pixels(background.image, lo, hi);
    EXPECT_EQ(area.nCastlePixels, 200u);
    EXPECT_EQ(area.nLevelPixels, 1123u * 759u - 200u);
    // A picture that covers only part of the area counts that part.
    tImage small(200, 1024, 128);
    // Only columns 138 to 199 exist in a picture 200 wide, hence 62.
    EXPECT_EQ(countTarmol3Pixels(small.image, lo, hi).nLevelPixels, 62u * 759u);
    tTarmol3PixelImage none;
    EXPECT_EQ(countTarmol3Pixels(none, lo, hi).nLevelPixels, 0u);
}

TEST(Tarmol3PixelCapture, WinNeedsEveryCastlePixelOrMostOfTheField)
{
    struct tCase {
        uint32_t capturedLevel, capturedCastle, level, castle;
        bool won;
    };
    const tCase CASES[] = {
        {0, 500, 100000, 500, true},      // the whole castle, whatever share of the field
        {10, 0, 100000, 0, true},         // no castle at all: the first capture wins
        {97000, 0, 99500, 500, false},    // 97 % is not more than 97 %
        {97000, 10, 99500, 500, true},    // just above
        {50000, 499, 99500, 500, false},  // one castle pixel left
    };
    // The share is taken over level and castle pixels together: 97000 of 100000 is exactly 97 %
    // and loses, 97010 wins. A full castle wins without regard to that share.
    for (const tCase& c : CASES)
        EXPECT_EQ(isTarmol3LevelWon(c.capturedLevel, c.capturedCastle, c.level, c.castle), c.won)
            << c.capturedLevel << " " << c.capturedCastle;
}

TEST(Tarmol3PixelCapture, SparklesGrowWithTheCapturedArea)
{
    const std::pair<float, uint32_t> CASES[] = {
        {0.0f, 4}, {3000.0f, 4}, {15000.0f, 10}, {300000.0f, 99}, {NAN, 4}, {-100.0f, 4}};
    // The count never drops below 4 in these cases, not even for NaN or a negative area, and the
    // largest area gives 99.
    for (const auto& [area, sparkles] : CASES) EXPECT_EQ(tarmol3MagicPowderCount(area), sparkles) << area;
}
