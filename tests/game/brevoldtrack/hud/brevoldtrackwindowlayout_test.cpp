// Where the racing game puts its window and main view on the screen.
#include <gtest/gtest.h>

#include "game/brevoldtrack/brevoldtrack.h"

TEST(BrevoldTrackWindowLayout, WindowedCentresTheGameFullScreenKeepsItsAspect)
{
    // Windowed, the spare width is halved and the spare height quartered: (1280 - 1024) / 2 = 128
    // and (1024 - 768) / 4 = 64. On the small screen (601 - 768) / 4 is -41.75, which must give
    // -41; an arithmetic shift would give -42.
    const struct {
        const char* label;
        bool fullscreen;
        uint16_t screenW, screenH, gameW, gameH;
        uint16_t windowW, windowH;
        int32_t windowX, windowY;
        uint16_t viewW, viewH;
        int32_t viewY;
    } rows[] = {
        {"windowed: across the middle, a quarter down", false, 1280, 1024, 1024, 768, 1024, 768, 128, 64, 1024, 768, 0},
        // Divisions round toward zero, also for a screen smaller than the game.
        {"windowed on a small screen", false, 800, 601, 1024, 768, 1024, 768, -112, -41, 1024, 768, 0},
        {"full screen 16:10 with a 16:9 game", true, 1920, 1200, 1280, 720, 1920, 1200, 0, 0, 1920, 1080, 60},
        {"full screen at the game's own aspect", true, 1024, 768, 800, 600, 1024, 768, 0, 0, 1024, 768, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // In full screen the window takes the whole screen and the view keeps the game's shape:
        // 1920 * 720 / 1280 = 1080 high, with (1200 - 1080) / 2 = 60 left above it.
        const cBrevoldTrack::tWindowLayout l =
            cBrevoldTrack::layoutWindow(row.fullscreen, row.screenW, row.screenH, row.gameW, row.gameH);
        EXPECT_EQ(l.windowWidth, row.windowW);
        EXPECT_EQ(l.windowHeight, row.windowH);
        EXPECT_EQ(l.windowX, row.windowX);
        EXPECT_EQ(l.windowY, row.windowY);
        EXPECT_EQ(l.viewWidth, row.viewW);
        EXPECT_EQ(l.viewHeight, row.viewH);
        EXPECT_EQ(l.viewX, 0);
        EXPECT_EQ(l.viewY, row.viewY);
    }
}
