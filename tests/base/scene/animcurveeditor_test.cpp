/*
 * Tests the on-screen curve editor by feeding it key and mouse events and checking the curve, the
 * camera and the calls made to the replay service. Fakes stand in for the replay system and the
 * animated camera, and the fixture registers the replay before it creates the editor. Mouse input
 * takes effect only in resolve(), so a click or drag is a series of passes, each setting position
 * and button first. Positions are fractions of a 1024 by 768 window, turned into pixels.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/scene/animcurve.h"
#include "base/scene/animcurveeditor.h"
#include "base/scene/spacetestsupport.h"
#include "implementation/base/ireplaysystem.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/ianimatedcamera.h"
#include "kernel/kerneltimer.h"
#include "support/testfiles.h"

namespace {

// Records the calls that control playback in order, so tests can compare whole sequences. The
// clock stands still unless a test sets now, and seek times are cut to whole seconds in the
// record.
class cFakeReplay : public IReplaySystem {
public:
    void print() override {}
    void echo() override {}
    bool isActive() override { return false; }
    float getCurrentTime() override { return now; }
    float getLength() override { return length; }
    void seek(float seconds) override { calls.push_back("seek " + std::to_string(int(seconds))); }
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void attach(cBase*) override { calls.push_back("attach"); }
    void detach(cBase*) override { calls.push_back("detach"); }
    void setMode(int32_t mode) override { calls.push_back("mode " + std::to_string(mode)); }

    float now = 0.0f;
    float length = 0.0f;
    std::vector<std::string> calls;
};

// Keeps only what the editor sets: the time and the paused flag. Both start at values the tests do
// not expect, -1 and paused, so a missing call shows.
class cFakeAnimatedCamera : public tNodeState<IAnimatedCamera> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return camera.view; }
    const float* getProjectionMatrix(float, float, float, float) override { return camera.projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 1.0f; }
    float getAspectRatio() override { return 1.0f; }
    void setObject(IObject*) override {}
    void setLoop(bool) override {}
    bool isFinished() override { return false; }
    void rewind() override {}
    cAnimCurve* getAnimCurve() override { return nullptr; }
    void setAnimCurve(cAnimCurve*) override {}
    void setTime(float seconds) override { time = seconds; }
    void setPaused(bool p) override { paused = p; }

    cFakeCamera camera;
    float time = -1.0f;
    bool paused = true;
};

// A frame time of 0.1 s every pass.
class cStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.1f; }
};

// Window 1024 x 768 (no options service): pixels from screen fractions.
constexpr float W = 1024.0f, H = 768.0f;

float barX(float time, float length = 20.0f) { return (0.2f + 0.6f * time / length) * W; }

class CurveEditor : public ::testing::Test {
protected:
    CurveEditor()
    {
        // The context must exist before a service is registered in it, and the replay must be
        // registered before the editor that uses it. The destructor undoes these steps in reverse
        // while the fakes are still alive.
        createKernelContext();
        setKernelService(ClassID::REPLAY_SYSTEM, &replay);
        editor = new cAnimCurveEditor();
        editor->setCurve(&curve);
        editor->setAnimatedObject(&camera);
        editor->setViewCamera(&view);
    }
    ~CurveEditor() override
    {
        delete editor;
        setKernelService(ClassID::REPLAY_SYSTEM, nullptr);
        destroyKernelContext();
    }

    void addKey(float t, float x)
    {
        const float values[10] = {x, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        // Fills location and quaternion but leaves out the angle channels 3 to 5, which do not
        // count in the quaternion mode the editor sets. The last value, w = 1, makes the rotation
        // an identity.
        for (int c : {0, 1, 2, 6, 7, 8, 9}) curve.addControlPoint(c, t, values[c]);
    }
    // One pass with the mouse at (x, y) in pixels and the button down or up.
    void pass(float x, float y, bool down)
    {
        // Inputs 0 and 1 are the mouse position and 2 is the button; resolve() then acts on all
        // three together.
        editor->handleMouseevent(0, x);
        editor->handleMouseevent(1, y);
        editor->handleMouseevent(2, down ? 1.0f : 0.0f);
        editor->resolve();
    }
    void click(float x, float y)
    {
        // Press and release need a pass each, since the editor sees the button only as it stands
        // at resolve().
        pass(x, y, true);
        pass(x, y, false);
    }

    cFakeReplay replay;
    cFakeAnimatedCamera camera;
    cFakeCamera view{Vector4(1, 2, 3, 1)};
    cAnimCurve curve;
    cAnimCurveEditor* editor = nullptr;
};

} // namespace

TEST_F(CurveEditor, StartsTheReplayClockAndThePlayback)
{
    // The fixture has already attached the camera, so these calls were made before the test body
    // began.
    EXPECT_EQ(replay.calls, (std::vector<std::string>{"stop", "start", "mode 1", "attach"}));
    EXPECT_FALSE(camera.paused);
    EXPECT_EQ(curve.getRotationMode(), cAnimCurve::ROTATION_QUATERNION);
    EXPECT_FLOAT_EQ(editor->getWindowEnd(), 20.0f); // the service reports no length
    EXPECT_EQ(editor->getKeymapCode(12), 44);
    EXPECT_EQ(editor->getControlState(12), 1);
    EXPECT_EQ(editor->getKeymapCode(99), 0);

    editor->handleKeyevent(6, 1);
    EXPECT_EQ(editor->getMode(), cAnimCurveEditor::MODE_ROTATE);
    EXPECT_STREQ(editor->getStatusText(), "Rotate");
    editor->handleKeyevent(5, 0); // released keys do nothing
    EXPECT_EQ(editor->getMode(), cAnimCurveEditor::MODE_ROTATE);
}

TEST_F(CurveEditor, WindowStartDraggedPastItsEndPushesTheEnd)
{
    // End handle from 20 to 10, then the start handle from 0 to 15.
    pass(barX(20), 0.8f * H, true);
    pass(barX(10), 0.8f * H, true);
    // Window handles lie at 0.8 of the height and keys at 0.9. A drag takes a pass to grab, one to
    // move and one to release at the same place.
    pass(barX(10), 0.8f * H, false);
    EXPECT_FLOAT_EQ(editor->getWindowEnd(), 10.0f);
    pass(barX(0), 0.8f * H, true);
    pass(barX(15), 0.8f * H, true);
    pass(barX(15), 0.8f * H, false);
    EXPECT_NEAR(editor->getWindowStart(), 15.0f, 1e-4f);
    // The end is pushed to just after the start, 0.003 further on, so the window never becomes
    // empty.
    EXPECT_NEAR(editor->getWindowEnd(), 15.0f + 0.06f / 20.0f, 1e-4f);
}

TEST_F(CurveEditor, KeyDraggedPastItsNeighbourSwapsAndStaysSelected)
{
    addKey(2.0f, 100.0f);
    addKey(4.0f, 200.0f);
    pass(barX(2), 0.9f * H, true);
    EXPECT_EQ(editor->getDragKey(), 0);
    pass(barX(6), 0.9f * H, true);
    // Moving to time 6 passes the key at 4, so the curve re-sorts. The drag has to follow the new
    // index, 1, or the next pass would move the other key.
    EXPECT_EQ(editor->getDragKey(), 1);
    EXPECT_NEAR(curve.getControlPointTime(0), 4.0f, 1e-4f);
    EXPECT_NEAR(curve.getControlPointTime(1), 6.0f, 1e-4f);
    float x = 0;
    curve.getControlPointValue(0, 1, &x);
    EXPECT_FLOAT_EQ(x, 100.0f); // the dragged key's values went with it
    pass(barX(6), 0.9f * H, false);
    EXPECT_EQ(editor->getDragKey(), -1);
}

TEST_F(CurveEditor, DoubleClickInsertsOneKeyFromTheViewCamera)
{
    const float x = barX(10), y = 0.9f * H;
    editor->handleMouseevent(0, x); // the mouse stands still from here on
    editor->handleMouseevent(1, y);
    click(x, y);
    EXPECT_EQ(curve.getNumControlPoints(), 0u);
    // Only the second click inserts, at the time under the mouse: barX(10) is time 10. Location
    // and rotation come from the view camera, which stands at (1, 2, 3).
    click(x, y); // within the double-click time
    ASSERT_EQ(curve.getNumControlPoints(), 1u);
    EXPECT_NEAR(curve.getControlPointTime(0), 10.0f, 1e-4f);
    float position[3], w = 0;
    for (int c = 0; c < 3; ++c) curve.getControlPointValue(c, 0, &position[c]);
    curve.getControlPointValue(9, 0, &w);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FLOAT_EQ(w, 1.0f); // an unturned camera
    click(barX(12), y);
    click(barX(12), y); // a second double-click within two seconds
    click(barX(12), y);
    EXPECT_EQ(curve.getNumControlPoints(), 1u);
}

TEST_F(CurveEditor, SavesUnderTheFirstFreeNumber)
{
    cTempFolder folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The editor saves to a relative path, so the test works inside the temporary folder and
    // changes back at the end.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    mkdir("anims", 0755);
    folder.write("anims/0.crv", "taken\n");
    addKey(1.0f, 5.0f);
    // Number 0 is taken, so the editor goes on to 1 and leaves the existing file untouched.
    editor->handleKeyevent(7, 1);
    EXPECT_STREQ(editor->getStatusText(), "Anim saved to <anims/1.crv>!");
    EXPECT_EQ(readWholeFile(folder.file("anims/0.crv")), "taken\n");
    EXPECT_FALSE(readWholeFile(folder.file("anims/1.crv")).empty());
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(CurveEditor, SteppingWrapsBothWays)
{
    addKey(1.0f, 0.0f);
    addKey(3.0f, 0.0f);
    addKey(5.0f, 0.0f);
    replay.calls.clear();
    // Stepping takes the camera off the replay clock and places it at the first key. Three keys
    // have the indices 0 to 2, so one step back from 0 gives 2 and one step forward from 2 gives
    // 0.
    editor->handleKeyevent(15, 1);
    EXPECT_TRUE(editor->isStepping());
    EXPECT_EQ(replay.calls, (std::vector<std::string>{"detach"}));
    EXPECT_FLOAT_EQ(camera.time, 1.0f);
    editor->handleKeyevent(14, 1); // back from the first key
    EXPECT_EQ(editor->getStepKey(), 2);
    EXPECT_FLOAT_EQ(camera.time, 5.0f);
    editor->handleKeyevent(13, 1);
    EXPECT_EQ(editor->getStepKey(), 0);
    editor->handleKeyevent(15, 1);
    EXPECT_FALSE(editor->isStepping());
    EXPECT_EQ(replay.calls.back(), "attach");
}

TEST_F(CurveEditor, PlayButtonTogglesThePlayback)
{
    replay.now = 7.0f;
    // This pass runs before the record is cleared, so the calls below come from the button alone;
    // playback goes on from the replay's time, 7.
    editor->resolve();
    replay.calls.clear();
    click(0.91f * W, 0.07f * H);
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_EQ(replay.calls, (std::vector<std::string>{"attach", "seek 7", "start"}));
    click(0.91f * W, 0.07f * H);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_TRUE(camera.paused);
    EXPECT_EQ(replay.calls.back(), "stop");
}

TEST_F(CurveEditor, AxisDragMovesTheKeyAndCtrlZRevertsIt)
{
    // A key 10 in front of the view camera; its x axis end lies at (11, 0, 10).
    storeMatrix4(Matrix4::identity(), view.view);
    addKey(5.0f, 0.0f);
    for (int c : {2}) curve.setControlPointValue(c, 0, 10.0f);
    // The static timer lives to the end of the program, and the local object below unregisters it
    // when the test body is left, also when an ASSERT returns early.
    static cStepTimer timer; // outlives the kernel context, which never owns it
    setKernelService(ClassID::KERNEL_TIMER, &timer);
    struct tUnset {
        ~tUnset() { setKernelService(ClassID::KERNEL_TIMER, nullptr); }
    } unset;
    // Half of 1/10 plus 0.5 is 0.55 of the width, about pixel 563.
    const float ex = (1.0f / 10.0f / 2.0f + 0.5f) * W, ey = 0.5f * H;
    // The first pass only picks the key and the axis; movement is measured from here, so the next
    // pass sees a change of 100 pixels.
    pass(ex, ey, true);
    ASSERT_EQ(editor->getPickedKey(), 0);
    EXPECT_EQ(editor->getAxis(), cAnimCurveEditor::AXIS_X);

    // The x axis runs across the screen, so a move takes the mouse's vertical
    // motion: 0.1 s x speed 1 x 100 pixels x 0.5 = 5 along x.
    pass(ex, ey + 100.0f, true);
    float x = -1;
    curve.getControlPointValue(0, 0, &x);
    EXPECT_NEAR(x, 5.0f, 1e-3f);

    // The button is still down, so the undo must restore the value from before the drag, 0, and
    // not an intermediate one.
    editor->handleKeyevent(12, 1);
    curve.getControlPointValue(0, 0, &x);
    EXPECT_FLOAT_EQ(x, 0.0f);
}
