/*
 * Drives the free camera through its input component and checks the placement, angles, projection,
 * links and text dump that come out. Movement and turning events only store amounts, which the
 * next resolve() applies, while the look toggle and the dump take effect inside the event call
 * itself. Each test gets a new camera and a timer it sets by hand, registered as the kernel's
 * timer service, so pass length and mouse timing are exact. One test feeds the dumped text back
 * through the replay configuration.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/config/configreader.h"
#include "base/config/replayconfigresource.h"
#include "kernel/kerneltimer.h"
#include "render/camera/camerafixture.h"
#include "render/camera/cameracommon.h"
#include "render/camera/cameratv.h"
#include "render/camera/freecamera.h"
#include "render/renderinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

using namespace cameratest;

namespace {

constexpr float PI = 3.14159265f;

// Key states as the input service reports them.
constexpr uint8_t PRESSED = 1, HELD = 2, RELEASED = 4;

// Time as a test sets it: the fixed step of every pass and the clock.
class cSteppedTimer : public cWin32KernelTimer {
public:
    float now = 0.0f;
    // At 0 the pad axes move nothing, but key steps still work because they do not scale with
    // time.
    float step = 0.0f;
    float getTimeSeconds() override { return now; }
    float getDeltaSeconds() override { return step; }
};

// Keeps the links in call order, so a test can compare whole sequences. The two unnamed arguments
// are dropped and not checked.
class cLinkRecorder : public cDependencyGraph {
public:
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> added, removed;
    void addLink(IDependencyNode* a, IDependencyNode* b, uint8_t, int32_t) override { added.push_back({a, b}); }
    void removeLink(IDependencyNode* a, IDependencyNode* b) override { removed.push_back({a, b}); }
};

class cNode : public tNodeState<IDependencyNode> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
};

// Runs the process in a fresh folder, since the dump goes to the working directory.
class cInFolder {
public:
    cInFolder()
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof(buffer))) previous = buffer;
        EXPECT_EQ(chdir(folder.path().c_str()), 0);
    }
    // A destructor body runs before the members are destroyed, so the process has already left the
    // folder when cTempFolder's own destructor runs.
    ~cInFolder()
    {
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
    }
    std::string dump() const { return readWholeFile(folder.file("cameras.txt")); }
    const cTempFolder& temp() const { return folder; }

private:
    cTempFolder folder;
    std::string previous;
};

class FreeCamera : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        cam = std::make_unique<cFreeCamera>();
        input = static_cast<cFreeCameraInputComponent*>(cam->getInputComponent());
    }
    void TearDown() override
    {
        // The camera goes first, while the timer service is still registered. The service is then
        // cleared because timer is a member of this fixture and its registered address would
        // outlive it.
        cam.reset();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        CameraFixture::TearDown();
    }

    // Row 3 of getViewMatrix() is the camera's place in the world and rows 0 to 2 are its right,
    // up and forward axes, so nothing has to be inverted.
    Vector3 position() { return row(cam->getViewMatrix(), 3); }
    // Resolves one pass; the clock moves on by the step.
    void pass()
    {
        cam->resolve();
        timer.now += timer.step;
    }

    cSteppedTimer timer;
    std::unique_ptr<cFreeCamera> cam;
    cFreeCameraInputComponent* input = nullptr;
};

} // namespace

TEST_F(FreeCamera, KeysMoveOneStepPerPassAlongTheCameraAxes)
{
    cam->setSpeed(2.0f);
    // Entries are positions in the key map, not key codes. Adding 8 to a keyboard entry gives it
    // with Ctrl, adding 16 gives it with Shift: 21 is entry 5 (C) with Shift, so a step of 2.0
    // becomes 0.2 downwards.
    const struct {
        const char* what;
        uint16_t entry;
        uint8_t state;
        Vector3 moved;
    } cases[] = {
        {"W", 0, PRESSED, {0, 0, 2}},
        {"W held", 0, HELD, {0, 0, 2}},
        {"W released", 0, RELEASED, {0, 0, 0}},
        {"A", 1, HELD, {-2, 0, 0}},
        {"S", 2, HELD, {0, 0, -2}},
        {"D", 3, HELD, {2, 0, 0}},
        {"E", 4, HELD, {0, 2, 0}},
        {"C", 5, HELD, {0, -2, 0}},
        {"Ctrl+W: ten times", 8, HELD, {0, 0, 20}},
        {"Shift+W: a tenth", 16, HELD, {0, 0, 0.2f}},
        {"Shift+C", 21, HELD, {0, -0.2f, 0}},
        {"unused entry", 25, HELD, {0, 0, 0}},
        {"pad forward", 40, HELD, {0, 0, 2}},
        {"pad left", 41, HELD, {-2, 0, 0}},
        {"pad back", 42, HELD, {0, 0, -2}},
        {"pad right", 43, HELD, {2, 0, 0}},
        {"pad up", 44, HELD, {0, 2, 0}},
        {"pad down", 45, HELD, {0, -2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 before = position();
        input->handleKeyevent(c.entry, c.state);
        EXPECT_TRUE(cam->resolve());
        expectVector(position() - before, c.moved, 1e-5f);
        // The amounts are used up: the next pass stands still.
        before = position();
        cam->resolve();
        expectVector(position() - before, Vector3(0, 0, 0), 1e-6f);
    }
}

TEST_F(FreeCamera, FixedStepFlightIsTheSameEveryRun)
{
    auto fly = [this](cFreeCamera& flier) {
        auto* component = flier.getInputComponent();
        timer.step = 1.0f / 60.0f;
        for (int i = 0; i < 60; ++i) {
            component->handleKeyevent(0, HELD);       // W
            component->handleAxisevent(32, 0.6f);     // pad right
            component->handleAxisevent(34, 0.35f);    // pad yaw
            flier.resolve();
        }
        return row(flier.getViewMatrix(), 3);
    };
    cFreeCamera other;
    Vector3 first = fly(*cam);
    Vector3 second = fly(other);
    // Compared exactly, without a tolerance: equal input and equal steps must give equal values,
    // so state carried over from the first flight would show up here.
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.z, second.z);
    // One second of yaw at (0.35 - 0.1) * 5.5 rad/s, flown along the turning axes.
    EXPECT_NEAR(cam->yaw, 0.25f * 5.5f, 1e-4f);

    // Without turning, the same second adds up exactly: 60 key steps forward,
    // 0.5 * dt * 100 a pass to the right.
    cFreeCamera straight;
    timer.step = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        straight.getInputComponent()->handleKeyevent(0, HELD);
        straight.getInputComponent()->handleAxisevent(32, 0.6f);
        straight.resolve();
    }
    // Right: 0.6 less the dead zone of 0.1 is 0.5, times 100 units a second for one second, gives
    // 50. Forward: 60 passes at the default key step of 0.1 give 6. The tolerance allows for
    // rounding over 60 float additions.
    expectVector(row(straight.getViewMatrix(), 3), Vector3(50.0f, 0.0f, 6.0f), 1e-3f);
}

TEST_F(FreeCamera, MovementFollowsTheSteeredRotation)
{
    // A quarter turn of yaw: forward becomes +x, right becomes -z.
    cam->pendingYaw = PI / 2;
    // The turn and the key fall in the same pass, which shows the order inside resolve(): angles
    // first, then the step along the new axes. The other way round the camera would end at z =
    // 0.1.
    input->handleKeyevent(0, PRESSED);
    cam->resolve();
    expectVector(position(), Vector3(0.1f, 0, 0), 1e-5f);
    expectVector(row(cam->getViewMatrix(), 2), Vector3(1, 0, 0), 1e-5f);
    expectVector(row(cam->getViewMatrix(), 0), Vector3(0, 0, -1), 1e-5f);

    // Angles wrap into (-2 pi, 2 pi) after each change.
    cam->pendingYaw = 8.0f;
    cam->resolve();
    // The 1.571 of the first pass plus 8 is 9.571, beyond 2 pi (6.283), so one full turn comes off
    // and 3.288 remains.
    EXPECT_NEAR(cam->yaw, PI / 2 + 8.0f - 2 * PI, 1e-5f);
}

TEST_F(FreeCamera, MouseTurnsOnlyBetweenCloseEvents)
{
    timer.now = 10.0f;
    // The first positions after a pause only re-base.
    input->handleMouseevent(6, 100.0f);
    input->handleMouseevent(7, 50.0f);
    cam->resolve();
    EXPECT_EQ(cam->yaw, 0.0f);
    EXPECT_EQ(cam->pitch, 0.0f);

    timer.now = 10.2f;
    // Mouse values are absolute positions. 0.2 s after the base this one counts as a difference:
    // 130 - 100 = 30, at 0.001 rad a unit 0.03 yaw, and 40 - 50 = -10 gives -0.01 pitch.
    input->handleMouseevent(6, 130.0f);
    input->handleMouseevent(7, 40.0f);
    cam->resolve();
    EXPECT_NEAR(cam->yaw, 0.03f, 1e-6f);
    EXPECT_NEAR(cam->pitch, -0.01f, 1e-6f);

    // More than 0.5 s later: re-based again, no turn.
    timer.now = 10.8f;
    input->handleMouseevent(14, 500.0f); // the Ctrl entry reads the same axis
    input->handleMouseevent(15, 500.0f);
    cam->resolve();
    EXPECT_NEAR(cam->yaw, 0.03f, 1e-6f);
    timer.now = 10.9f;
    // Measured from the 500 that entry 14 left as the new base, so 10 units add 0.01 to the
    // earlier 0.03.
    input->handleMouseevent(6, 510.0f);
    cam->resolve();
    EXPECT_NEAR(cam->yaw, 0.04f, 1e-6f);
}

TEST_F(FreeCamera, LookToggleStopsMouseAndPadLookButNotMovement)
{
    timer.step = 0.1f;
    cam->padRoll = 0.5f;
    input->handleKeyevent(31, HELD); // only a press toggles
    EXPECT_TRUE(input->getLookFlag());
    input->handleKeyevent(31, PRESSED);
    EXPECT_FALSE(input->getLookFlag());
    EXPECT_EQ(cam->padRoll, 0.0f);

    // Two mouse events 0.1 s apart would normally turn the camera by 0.3, and both pad yaw axes
    // are pushed as well, so a yaw of 0 here is the work of the look flag.
    input->handleMouseevent(6, 0.0f);
    timer.now = 0.1f;
    input->handleMouseevent(6, 300.0f);
    input->handleAxisevent(34, 0.9f);
    input->handleAxisevent(38, 0.9f);
    input->handleKeyevent(3, HELD);
    input->handleAxisevent(33, 0.6f); // pad forward axis: minus
    cam->resolve();
    EXPECT_EQ(cam->yaw, 0.0f);
    expectVector(position(), Vector3(0.1f, 0, -0.5f * 0.1f * 100.0f), 1e-5f);

    // With the look flag clear the roll axis tilts the view: a full input is a quarter turn.
    input->handleAxisevent(29, 1.1f);
    // 1.1 less the dead zone of 0.1 is 1.0. The event sets the level instead of adding to it,
    // which is why the 0.05 further down, inside the dead zone, brings it back to 0.
    EXPECT_NEAR(cam->padRoll, 1.0f, 1e-6f);
    cam->resolve();
    expectVector(row(cam->getViewMatrix(), 0), Vector3(0, -1, 0), 1e-5f);
    input->handleAxisevent(29, 0.05f);
    EXPECT_EQ(cam->padRoll, 0.0f);
    input->handleAxisevent(30, -0.5f);
    EXPECT_NEAR(cam->padSecond, -0.6f, 1e-6f);
}

TEST_F(FreeCamera, PadAxesHaveADeadZone)
{
    timer.step = 0.02f;
    // Entries 32 to 37 subtract the dead zone before scaling, so 0.6 counts as 0.5. Entries 38 and
    // 39 use it only as a threshold: 0.08 gives nothing, but 0.6 counts in full, and 0.6 * 0.02 *
    // 2 = 0.024 rad.
    const struct {
        uint16_t entry;
        float value;
        Vector3 moved;
        float yaw, pitch;
    } cases[] = {
        {32, 0.05f, {0, 0, 0}, 0, 0},                  // inside the dead zone
        {32, -0.05f, {0, 0, 0}, 0, 0},
        {32, 0.6f, {0.5f * 0.02f * 100, 0, 0}, 0, 0},  // right
        {36, 0.6f, {0.5f * 0.02f * 50, 0, 0}, 0, 0},   // slow right
        {37, 0.6f, {0, 0, -0.5f * 0.02f * 50}, 0, 0},  // slow forward axis
        {35, 0.6f, {0, 0, 0}, 0, 0.5f * 0.02f * 5.5f}, // pitch
        {39, 0.6f, {0, 0, 0}, 0, 0.6f * 0.02f * 2},    // pitch, second set
        {38, 0.6f, {0, 0, 0}, 0.6f * 0.02f * 2, 0},    // yaw, second set
        {38, 0.08f, {0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        cFreeCamera fresh;
        fresh.getInputComponent()->handleAxisevent(c.entry, c.value);
        fresh.resolve();
        expectVector(row(fresh.getViewMatrix(), 3), c.moved, 1e-5f);
        EXPECT_NEAR(fresh.yaw, c.yaw, 1e-6f);
        EXPECT_NEAR(fresh.pitch, c.pitch, 1e-6f);
    }
}

TEST_F(FreeCamera, DisabledInputIgnoresEverything)
{
    cInFolder folder;
    cam->setInputEnabled(false);
    timer.step = 0.1f;
    input->handleKeyevent(0, HELD);
    input->handleKeyevent(40, HELD);
    input->handleKeyevent(31, PRESSED);
    input->handleMouseevent(6, 1.0f);
    timer.now = 0.1f;
    input->handleMouseevent(6, 500.0f);
    input->handleAxisevent(32, 1.0f);
    input->handleKeyevent(28, PRESSED);
    cam->resolve();
    expectVector(position(), Vector3(0, 0, 0), 0.0f);
    EXPECT_EQ(cam->yaw, 0.0f);
    // The flag starts set, so it would be clear here had the press of entry 31 come through.
    EXPECT_TRUE(input->getLookFlag());
    EXPECT_EQ(folder.dump(), "");
}

TEST_F(FreeCamera, ProjectionLatchesTheFirstFieldOfView)
{
    // With unset arguments the stored matrix comes back as it is, which is all zeros until the
    // first real call.
    const float* stored = cam->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stored[i], 0.0f);
    EXPECT_EQ(cam->getFov(), UNSET_FLOAT);

    const float* m = cam->getProjectionMatrix(2.0f, PI / 2, 0.1f, 4000.0f);
    EXPECT_FLOAT_EQ(cam->getFov(), PI / 2);
    EXPECT_FLOAT_EQ(cam->getAspectRatio(), 2.0f);
    // Element 5 is 1 / tan(fov / 2), here 1 / tan(45 degrees) = 1, and element 0 is that divided
    // by the aspect ratio of 2.
    EXPECT_NEAR(m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m[0], 0.5f, 1e-5f);
    // Later arguments no longer change the field of view.
    m = cam->getProjectionMatrix(1.0f, PI / 3, 0.1f, 4000.0f);
    // A field of view of pi / 3 would give 1.732 here. It is held, while the aspect ratio follows
    // the new argument.
    EXPECT_NEAR(m[5], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cam->getAspectRatio(), 1.0f);
}

TEST_F(FreeCamera, InsertLinksOnceAndRemoveOnlyWhileInserted)
{
    cNode inputService, spm;
    setKernelService(ClassID::INPUT, &inputService);
    setKernelService(ClassID::SPACE_PARTITION_MANAGER, &spm);
    cLinkRecorder graph;
    cam->remove(&graph);
    EXPECT_TRUE(graph.removed.empty());
    cam->insert(&graph, 1);
    cam->insert(&graph, 1);
    // The camera's insert() has already inserted its component, so this direct call adds nothing
    // either.
    input->insert(&graph, 1);
    // Converted to the interface pointer first, because the recorder stores pointers of that type
    // and the pairs are compared with them.
    IDependencyNode* component = input;
    const std::vector<std::pair<IDependencyNode*, IDependencyNode*>> links = {
        {component, cam.get()}, {&inputService, component}, {cam.get(), &spm}};
    EXPECT_EQ(graph.added, links);
    cam->remove(&graph);
    cam->remove(&graph);
    EXPECT_EQ(graph.removed, links);
    setKernelService(ClassID::INPUT, nullptr);
    setKernelService(ClassID::SPACE_PARTITION_MANAGER, nullptr);
}

TEST_F(FreeCamera, EnterAppendsNumberedBlocksToTheDumpFile)
{
    cInFolder folder;
    Vector4 at(1.5f, -2.0f, 300.25f, 0.0f);
    cam->setPosition(&at);
    LogScope log;
    input->handleKeyevent(28, PRESSED);
    input->handleKeyevent(28, HELD); // a held key dumps once
    // Half a turn negates the right and forward axes while up stays, which is why Rot00 and Rot22
    // read -1 in the second block.
    cam->pendingYaw = PI;
    cam->resolve();
    input->handleKeyevent(28, PRESSED);
    EXPECT_EQ(input->getDumpCounter(), 2u);
    EXPECT_TRUE(log->contains("   1.5   -2.0"));

    const std::string text = folder.dump();
    // Compared byte for byte, including the spelling of the name values. Both parts carry the same
    // position, but only the freeCamera part has rotation values.
    const std::string first = "tvCam0Name=tvCameara0\n"
                              "tvCam0PosX=1.500000\n"
                              "tvCam0PosY=-2.000000\n"
                              "tvCam0PosZ=300.250000\n"
                              "freeCamera0Name=freeCamera0\n"
                              "freeCamera0PosX=1.500000\n"
                              "freeCamera0PosY=-2.000000\n"
                              "freeCamera0PosZ=300.250000\n"
                              "freeCamera0Rot00=1.000000\n"
                              "freeCamera0Rot01=0.000000\n"
                              "freeCamera0Rot02=0.000000\n"
                              "freeCamera0Rot10=0.000000\n"
                              "freeCamera0Rot11=1.000000\n"
                              "freeCamera0Rot12=0.000000\n"
                              "freeCamera0Rot20=0.000000\n"
                              "freeCamera0Rot21=0.000000\n"
                              "freeCamera0Rot22=1.000000\n\n";
    // Has to stop the test on failure, because substr() below throws if its start lies beyond the
    // end of the text.
    ASSERT_GE(text.size(), first.size());
    EXPECT_EQ(text.substr(0, first.size()), first);
    const std::string second = text.substr(first.size());
    EXPECT_EQ(second.rfind("tvCam1Name=tvCameara1\n", 0), 0u) << second;
    EXPECT_NE(second.find("freeCamera1Name=freeCamera1\n"), std::string::npos);
    EXPECT_NE(second.find("freeCamera1Rot00=-1.000000\n"), std::string::npos);
    EXPECT_NE(second.find("freeCamera1Rot22=-1.000000\n\n"), std::string::npos);

    // A second run starts numbering at 0 again and appends.
    cFreeCamera again;
    again.getInputComponent()->handleKeyevent(28, PRESSED);
    const std::string appended = folder.dump();
    EXPECT_EQ(appended.substr(0, text.size()), text);
    // The last match sits exactly where the old text ended, so nothing was written between the
    // two.
    EXPECT_EQ(appended.rfind("tvCam0Name=tvCameara0\n"), text.size());
}

TEST_F(FreeCamera, ADumpPastedIntoTheReplayFilePlacesTheCamerasThere)
{
    cInFolder folder;
    setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
    setKernelFactory(ClassID::CAMERA_FREE, createFreeCamera);
    setKernelFactory(ClassID::CAMERA_TV, createCameraTV);

    Vector4 at(12.5f, 3.0f, -40.75f, 0.0f);
    cam->setPosition(&at);
    cam->pendingYaw = 0.7f;
    cam->pendingPitch = -0.3f;
    cam->resolve();
    input->handleKeyevent(28, PRESSED);
    float expected[16];
    std::copy(cam->getViewMatrix(), cam->getViewMatrix() + 16, expected);

    // The dump holds the camera entries but not the counts, so those are put in front of it.
    const std::string file = folder.temp().write("replay.ini", "nTVCamera=1\nnFreeCamera=1\n" + folder.dump());
    cReplayConfigResource replay;
    replay.setFilename(file.c_str());
    replay.load();
    ASSERT_EQ(replay.getNumCamera(), 2u);
    EXPECT_STREQ(replay.getCameraName(0), "tvCameara0");
    EXPECT_STREQ(replay.getCameraName(1), "freeCamera0");

    auto* tv = dynamic_cast<cCameraTV*>(replay.getCamera(0));
    ASSERT_NE(tv, nullptr);
    Vector4 tvAt;
    tv->getPosition(&tvAt);
    expectVector(tvAt.getXYZ(), at.getXYZ(), 1e-5f);

    auto* placed = dynamic_cast<cFreeCamera*>(replay.getCamera(1));
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(placed->isInputEnabled());
    const float* m = placed->getViewMatrix();
    // Four rows of three: the rotation and the position. The dump has six decimals, so the values
    // come back only to about that precision.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r * 4 + c], expected[r * 4 + c], 1e-5f) << r << c;
    // Its input is off: a dump key writes nothing more.
    const std::string before = folder.dump();
    placed->getInputComponent()->handleKeyevent(28, PRESSED);
    EXPECT_EQ(folder.dump(), before);
}

TEST_F(FreeCamera, RenderStartUpRegistersTheFreeAndMenuCameras)
{
    // Unlike the replay test, no factory is set by hand here, so creating the cameras below
    // depends on this call.
    initRender();
    const struct {
        ClassID id;
        const char* name;
    } rows[] = {{ClassID::CAMERA_FREE, "Simple Free Camera"}, {ClassID::CAMERA_MENU, "menu camera"}};
    for (const auto& r : rows) {
        ICamera* made = createKernelObject<ICamera>(r.id);
        ASSERT_NE(made, nullptr) << r.name;
        EXPECT_EQ(made->classId, r.id);
        EXPECT_STREQ(made->getName(), r.name);
        releaseKernelObject(made);
    }
    EXPECT_STREQ(input->getName(), "Free Camera Input Component");
    EXPECT_EQ(input->getNKeymap(), 46);
    EXPECT_EQ(input->getKeymapCode(28), 28);
    EXPECT_EQ(input->getKeymapCode(45), 484);
    // Entries 15 and 16 are neighbours across the border between the Ctrl and Shift groups, so the
    // two checks pin where one ends and the other starts.
    EXPECT_EQ(input->getControlState(15), 1);
    EXPECT_EQ(input->getControlState(16), 4);
    shutdownRender();
}
