/*
 * Checks the profiler timeline in two layers. The layout functions turn measurements into bars,
 * placed across by time and down by nesting, and find the bar near a point. Above them,
 * cProfilerTimeline receives mouse events as text through callFunction and answers by changing its
 * own state or the camera it was given. The tests therefore read results from both objects, in an
 * order where later steps build on earlier camera moves.
 */
#include "application/profilertool/profilertoolscript.h"

#include <cmath>
#include <cstring>

#include "application/editor/editorcamera.h"
#include "toolfixture.h"

namespace {

using tEntry = cProfilerTool::tProfilerEntry;

// The entry is cleared first, so the name fields hold nothing beyond the copied text. Module and
// function are the same for all entries because these tests tell bars apart by time.
tEntry entry(uint64_t start, uint64_t duration)
{
    tEntry e;
    std::memset(&e, 0, sizeof(e));
    std::strcpy(e.module, "BASE");
    std::strcpy(e.function, "f()");
    e.start = start;
    e.duration = duration;
    return e;
}

// The expected positions below follow from this size: the middle of the view is (500, 360) and the
// top row lies at 710.
constexpr float W = 1000.0f;
constexpr float H = 720.0f;

// The row of a bar: 0 at the top, one row per 10 units downwards.
int rowOf(const tProfilerBar& bar)
{
    // A bar at y 710 gives (720 - 710) / 10 - 1 = 0, the top row. Rounding to the nearest whole
    // number absorbs small float errors that plain truncation would turn into a wrong row.
    return int(std::lround((H - bar.y) / 10.0f)) - 1;
}

} // namespace

// Entries are passed sorted by start. A call goes below another while that one is still running.
// In the second case the call at 30 starts just as the one from 10 with length 20 ends, so it
// takes over row 1 instead of opening row 2. From the fifth level on, everything shares row 4.
TEST(ProfilerTimelineLayout, RowsFollowTheNesting)
{
    struct tCase {
        const char* name;
        std::vector<tEntry> entries;
        std::vector<int> rows;
    };
    const tCase cases[] = {
        {"nested calls go one row deeper each", {entry(0, 100), entry(10, 50), entry(20, 10)}, {0, 1, 2}},
        {"a start exactly at a row's end stays in that row", {entry(0, 100), entry(10, 20), entry(30, 20)}, {0, 1, 1}},
        {"after the inner calls the rows come back up", {entry(0, 50), entry(10, 10), entry(60, 10)}, {0, 1, 0}},
        {"nesting deeper than five stays in the last row",
         {entry(0, 100), entry(1, 90), entry(2, 80), entry(3, 70), entry(4, 60), entry(5, 50), entry(6, 40)},
         {0, 1, 2, 3, 4, 4, 4}},
    };
    for (const tCase& c : cases) {
        std::vector<tProfilerBar> bars;
        layoutProfilerBars(c.entries.data(), uint32_t(c.entries.size()), W, H, bars);
        // An assertion that stops the test, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(bars.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(rowOf(bars[i]), c.rows[i]) << c.name << ", bar " << i;
            // Between the two border lines at x -1 and W + 1.
            EXPECT_GE(bars[i].x1, 0.0f) << c.name;
            EXPECT_LE(bars[i].x2, W) << c.name;
            EXPECT_LE(bars[i].x1, bars[i].x2) << c.name;
        }
    }
}

// The scale runs from the first start, 100, to the latest end, 500, so 400 units fill 1000 pixels.
// The inner call lies at (300 - 100) / 400 * 1000 = 500 and ends at 625.
TEST(ProfilerTimelineLayout, TheSpanFillsTheWidth)
{
    // The outer call ends last although the inner one starts last.
    const std::vector<tEntry> entries = {entry(100, 400), entry(300, 50)};
    std::vector<tProfilerBar> bars;
    layoutProfilerBars(entries.data(), 2, W, H, bars);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[0].x1, 0.0f);
    EXPECT_FLOAT_EQ(bars[0].x2, W);
    EXPECT_FLOAT_EQ(bars[1].x1, 500.0f);
    EXPECT_FLOAT_EQ(bars[1].x2, 625.0f);
}

TEST(ProfilerTimelineLayout, ALogThatSpansNothing)
{
    // A leftover bar is put in so that an empty log has to clear the list, not just add nothing.
    std::vector<tProfilerBar> bars = {{1, 2, 3}};
    layoutProfilerBars(nullptr, 0, W, H, bars);
    EXPECT_TRUE(bars.empty());
    EXPECT_EQ(pickProfilerBar(bars, 0.0f, H - 10.0f), -1);

    // One measurement of no duration: a finite bar at the left border.
    const tEntry single = entry(5, 0);
    layoutProfilerBars(&single, 1, W, H, bars);
    ASSERT_EQ(bars.size(), 1u);
    // Start and end coincide here, so a scale of width divided by span would divide by zero; the
    // result must be neither infinite nor NaN.
    EXPECT_TRUE(std::isfinite(bars[0].x1) && std::isfinite(bars[0].x2));
    EXPECT_FLOAT_EQ(bars[0].x1, 0.0f);
    EXPECT_FLOAT_EQ(bars[0].x2, 0.0f);
}

// A bar lists its left end, right end and height. The pointer may be 4 units away from the height
// but not 5, and the right end itself still counts. Where several bars qualify, the one earliest
// in the list is returned; -1 means none.
TEST(ProfilerTimelineLayout, PickingFindsTheFirstBarWithinReach)
{
    const std::vector<tProfilerBar> bars = {{0, 100, 700}, {50, 80, 690}, {200, 300, 700}, {0, 400, 700}};
    EXPECT_EQ(pickProfilerBar(bars, 60, 700), 0);
    EXPECT_EQ(pickProfilerBar(bars, 60, 704), 0);
    EXPECT_EQ(pickProfilerBar(bars, 60, 688), 1);
    EXPECT_EQ(pickProfilerBar(bars, 60, 705), -1);
    EXPECT_EQ(pickProfilerBar(bars, 300, 700), 2); // before the longer bar 3 at the same place
    EXPECT_EQ(pickProfilerBar(bars, 150, 690), -1);
}

class ProfilerTimeline : public ToolFixture {
protected:
    // These give one bar over the full width at y 710 and one from 500 to 750 at y 700. At x 600
    // both are present, so the height alone decides which is hit.
    std::vector<tEntry> entries = {entry(0, 1000), entry(500, 250)};
};

// Hover, pick, pan and zoom run on one timeline and one camera. The position left by the pan is
// the starting point of the zoom checks, so steps cannot be reordered freely.
TEST_F(ProfilerTimeline, TheMouseHoversPicksPansAndZooms)
{
    // The timeline works on the address of this camera, which is declared first and therefore
    // outlives it.
    cEditorCamera camera(uint16_t(W), uint16_t(H), 0.0f);
    cProfilerTimeline timeline(entries.data(), uint32_t(entries.size()), &camera, uint16_t(W), uint16_t(H));
    ASSERT_EQ(timeline.getBars().size(), 2u);
    // The camera looks at the middle of the view: view and plane agree.
    EXPECT_EQ(timeline.callFunction("onMouseOver", "x=600.000000; y=710.000000; buttonState=0;"), 1);
    EXPECT_EQ(timeline.getHovered(), 0);
    timeline.callFunction("onMouseOver", "x=600.000000; y=700.000000; buttonState=0;");
    EXPECT_EQ(timeline.getHovered(), 1);
    timeline.callFunction("onMouseOver", "x=600.000000; y=300.000000; buttonState=0;");
    EXPECT_EQ(timeline.getHovered(), -1);

    // The right button picks.
    timeline.callFunction("onMouseClick", "x=600.000000; y=700.000000; buttonState=2;");
    EXPECT_EQ(timeline.getPicked(), 1);
    timeline.callFunction("onMouseRelease", "x=600.000000; y=700.000000; buttonState=0;");
    EXPECT_TRUE(log->contains("BASE f() start 500 duration 250")) << log->all();

    // The left button drags the timeline with the mouse.
    timeline.callFunction("onMouseClick", "x=100.000000; y=100.000000; buttonState=1;");
    EXPECT_EQ(timeline.getMode(), cProfilerTimeline::MODE_PAN);
    timeline.callFunction("onMouseMove", "x=150.000000; y=120.000000; buttonState=1;");
    // The camera moves against the mouse, so that the bars follow the pointer: 50 to the right
    // takes it from 500 to 450, and 20 in y takes it from 360 to 340.
    EXPECT_FLOAT_EQ(camera.getPosition().x, W / 2 - 50.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().y, H / 2 - 20.0f);
    // A second click while the button stays down does not restart the drag.
    timeline.callFunction("onMouseClick", "x=150.000000; y=120.000000; buttonState=1;");
    timeline.callFunction("onMouseMove", "x=160.000000; y=120.000000; buttonState=1;");
    // 60 is the whole way from the first click at 100 to the current 160.
    EXPECT_FLOAT_EQ(camera.getPosition().x, W / 2 - 60.0f);
    timeline.callFunction("onMouseRelease", "x=160.000000; y=120.000000; buttonState=0;");
    EXPECT_EQ(timeline.getMode(), cProfilerTimeline::MODE_NONE);
    // Moving without a mode does nothing.
    timeline.callFunction("onMouseMove", "x=0.000000; y=0.000000; buttonState=1;");
    EXPECT_FLOAT_EQ(camera.getPosition().x, W / 2 - 60.0f);

    // The middle button zooms by the vertical drag, 200 pixels doubling it.
    timeline.callFunction("onMouseClick", "x=10.000000; y=100.000000; buttonState=4;");
    timeline.callFunction("onMouseMove", "x=10.000000; y=300.000000; buttonState=4;");
    // From 100 to 300 the drag is 200 pixels, which makes exactly one doubling.
    EXPECT_FLOAT_EQ(camera.getZoom(), 2.0f);
    // A picked point follows the zoom: the plane under the view's middle stays.
    const Vector3 middle = camera.viewToPlane(W / 2, H / 2);
    EXPECT_FLOAT_EQ(middle.x, W / 2 - 60.0f);
    timeline.callFunction("onMouseMove", "x=10.000000; y=-5000.000000; buttonState=4;");
    // The drag far the other way would shrink the view almost to nothing; the zoom stops at its
    // lower limit.
    EXPECT_FLOAT_EQ(camera.getZoom(), cProfilerTimeline::MIN_ZOOM);
    timeline.callFunction("onMouseRelease", "x=0.000000; y=0.000000; buttonState=0;");
}

// An answer of 1 says that the event's name is known, not that it took effect. A click needs three
// values and gets two here, so it is logged and no mode starts. An unknown or null name answers 0.
TEST_F(ProfilerTimeline, MalformedCallsAreRefused)
{
    cEditorCamera camera(uint16_t(W), uint16_t(H), 0.0f);
    cProfilerTimeline timeline(entries.data(), uint32_t(entries.size()), &camera, uint16_t(W), uint16_t(H));
    EXPECT_EQ(timeline.callFunction("onMouseClick", "x=1; y=2"), 1);
    EXPECT_EQ(timeline.getMode(), cProfilerTimeline::MODE_NONE);
    EXPECT_TRUE(log->contains("result == 3")) << log->all();
    EXPECT_EQ(timeline.callFunction("onMouseRelease", "nothing"), 1);
    EXPECT_TRUE(log->contains("result == 1")) << log->all();
    EXPECT_EQ(timeline.callFunction("onSomethingElse", ""), 0);
    EXPECT_EQ(timeline.callFunction(nullptr, nullptr), 0);
}
