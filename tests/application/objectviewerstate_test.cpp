/*
 * Checks the viewer's pure calculations: zoom steps, stepping through sprites and frames, and the
 * window size that suits a sprite. They work on plain values passed in, so no window is needed.
 */
#include "application/objectviewer/objectviewerstate.h"

#include <gtest/gtest.h>

#include "support/logcapture.h"

using namespace objectviewer;

// Each step doubles or halves the scale and the result tells whether it changed. Five steps in
// reach 100 * 32 = 3200 percent, a sixth is refused, and direction 0 returns to 100 percent.
TEST(ObjectViewerState, ZoomStopsAtItsLimits)
{
    float zoom = 1.0f;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(updateZoom(zoom, +1));
    EXPECT_EQ(zoomPercent(zoom), 3200u);
    EXPECT_FALSE(updateZoom(zoom, +1));
    EXPECT_EQ(zoomPercent(zoom), 3200u);
    EXPECT_TRUE(updateZoom(zoom, 0));
    EXPECT_FALSE(updateZoom(zoom, 0));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(updateZoom(zoom, -1));
    EXPECT_EQ(zoomPercent(zoom), 6u); // 100 / 16, cut
    EXPECT_FALSE(updateZoom(zoom, -1));

    LogScope log;
    EXPECT_FALSE(updateZoom(zoom, 2));
    EXPECT_TRUE(log->contains("Invalid zoom direction!")) << log->all();
}

// stepFrame takes the frame, the first frame, the number of frames and the step. With nothing to
// step through, stepIndex gives 0 and stepFrame returns the frame unchanged.
TEST(ObjectViewerState, StepsWrapRound)
{
    EXPECT_EQ(stepIndex(0, 3, -1), 2);
    EXPECT_EQ(stepIndex(2, 3, +1), 0);
    EXPECT_EQ(stepIndex(1, 3, 0), 1);
    EXPECT_EQ(stepIndex(0, 0, +1), 0);
    // An animation over frames 4 .. 7.
    EXPECT_EQ(stepFrame(4, 4, 4, -1), 7);
    EXPECT_EQ(stepFrame(7, 4, 4, +1), 4);
    EXPECT_EQ(stepFrame(5, 4, 4, +1), 6);
    EXPECT_EQ(stepFrame(9, 4, 0, +1), 9);
}

// The wanted size is the span divided by the zoom, so 400 at 0.5 needs 800. Growing and shrinking
// are decided by comparing widths. A window too large for the 1920 by 1080 display is scaled as a
// whole: 4000 by 1000 shrinks by 0.48 to 1920 by 480.
TEST(ObjectViewerState, TheWindowFollowsTheSpriteAsTheModeAllows)
{
    struct tCase {
        const char* name;
        float spanX, spanY, zoom;
        tResizeMode mode;
        float prevWidth;
        bool resized;
        uint32_t w, h;
    };
    const tCase cases[] = {
        {"both: the sprite's size", 400, 300, 1.0f, RESIZE_BOTH, 800, true, 400, 300},
        {"zoomed in twice the size", 400, 300, 0.5f, RESIZE_BOTH, 0, true, 800, 600},
        {"at least 150 wide and 100 high", 32, 32, 1.0f, RESIZE_BOTH, 0, true, 150, 100},
        {"grow only keeps a larger window", 400, 300, 1.0f, RESIZE_GROW, 800, false, 0, 0},
        {"grow only grows", 900, 300, 1.0f, RESIZE_GROW, 800, true, 900, 300},
        {"shrink only keeps a smaller window", 900, 300, 1.0f, RESIZE_SHRINK, 800, false, 0, 0},
        {"shrink only shrinks", 400, 300, 1.0f, RESIZE_SHRINK, 800, true, 400, 300},
        {"none never resizes", 400, 300, 1.0f, RESIZE_NONE, 0, false, 0, 0},
        {"too wide for the display: fit to its width", 4000, 1000, 1.0f, RESIZE_BOTH, 0, true, 1920, 480},
        {"too tall for the display: fit to its height", 1000, 4000, 1.0f, RESIZE_BOTH, 0, true, 270, 1080},
    };
    for (const tCase& c : cases) {
        tWindowFit fit{0, 0};
        EXPECT_EQ(fitWindow(c.spanX, c.spanY, c.zoom, c.mode, c.prevWidth, 1920, 1080, fit), c.resized) << c.name;
        // Where no resize is due, the size columns are placeholders and are not compared.
        if (!c.resized) continue;
        EXPECT_EQ(fit.width, c.w) << c.name;
        EXPECT_EQ(fit.height, c.h) << c.name;
    }
}
