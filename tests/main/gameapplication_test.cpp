/*
 * Brings the real subsystems up and down inside the test process and checks which objects exist
 * along the way; one test covers the window and view arithmetic alone. Object tracking starts
 * before the kernel and ends after it, so it sees the kernel's objects come and go. The other
 * subsystems live inside the kernel's lifetime, and a display needs script, base, window and
 * render to be up first.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/baseinit.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/game.h"
#include "kernel/kernelinit.h"
#include "main/gameapplication.h"
#include "network/networkinit.h"
#include "physics/physicsinit.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "sound/soundinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/perspective.h"
#include "window/windowinit.h"

TEST(GameApplication, ServicesComeUpAndEveryObjectGoesAtTeardown)
{
    LogScope log;
    initObjectTracking();
    initKernel();
    for (ClassID id : {ClassID::DEPENDENCY_SOLVER, ClassID::DEPENDENCY_GRAPH, ClassID::SCHEDULER,
                       ClassID::LOOPDEPENDENCYNODE, ClassID::KERNEL_TIMER})
        EXPECT_NE(getKernelService(id), nullptr) << getClassIdName(id);
    // The memory pool is registered as a factory, not as a service, so it is looked up in the
    // other way.
    EXPECT_NE(getKernelFactory(ClassID::MEMORY_POOL), nullptr);
    initScript();
    initBase();
    // TIMER belongs to the base subsystem and is checked after initBase; KERNEL_TIMER above came
    // with the kernel.
    EXPECT_NE(getKernelService(ClassID::TIMER), nullptr);
    initWindow();
    initNetwork();
    initRender();
    initPhysics();
    initSound();
    EXPECT_GT(getLiveObjectCount(), 0u);

    // The teardown is not the exact reverse of the start: window goes down before render although
    // it also came up before it. Base, script and kernel go last, in that order.
    shutdownSound();
    shutdownNetwork();
    // The race-control and HTTP clients stay registered after the network shutdown.
    cBase* networkClients[2] = {getKernelService(ClassIDs::REMOTE_CLIENT), getKernelService(ClassIDs::HTTP_CLIENT)};
    shutdownPhysics();
    shutdownWindow();
    shutdownRender();
    shutdownBase();
    shutdownScript();
    // The survivors' pointers are collected while the kernel is still up, because kernelContext is
    // null after shutdownKernel. The loop below then compares addresses only.
    cBase* debugSymbols = getKernelService(ClassIDs::DEBUG_SYMBOLS);
    // The render placeholder textures (126-129) live for the whole process too.
    cBase* placeholders[4];
    for (int32_t i = 0; i < 4; ++i) placeholders[i] = getKernelService(126 + i);
    shutdownKernel();
    EXPECT_EQ(kernelContext, nullptr);
    // Everything the init functions made, the shutdown functions deleted, but
    // the debug symbols and the placeholders, which live for the whole process.
    for (uint32_t i = 0; i < getLiveObjectCount(); ++i) {
        cBase* live = getLiveObject(i);
        bool processLifetime = live == debugSymbols || std::find(placeholders, placeholders + 4, live) != placeholders + 4 ||
                               std::find(networkClients, networkClients + 2, live) != networkClients + 2;
        EXPECT_TRUE(processLifetime) << getClassIdName(live->classId);
    }
    // Tracking ends only now because the loop above still reads the list of live objects.
    shutdownObjectTracking();
    // The process of this test ends here: its network clients go with it.
    for (cBase* client : networkClients) delete client;
}

TEST(GameApplication, ViewPlacement)
{
    struct {
        int32_t desktopWidth, desktopHeight;
        tViewPlacement expected;
    } fullscreen[] = {
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1024, 768, {0, 0, 1024, 768}},
    };
    for (const auto& c : fullscreen) {
        // The view keeps the 4:3 shape of 1024x768 and grows until one side meets the desktop. On
        // 1920x1080 the height is the limit: 768 becomes 1080, 1024 becomes 1440, and half of the
        // spare 480 goes to the left. On 1280x1024 the width is the limit, leaving 32 above.
        tViewPlacement view = fitViewToDesktop(1024, 768, c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(view.x, c.expected.x) << c.desktopWidth;
        EXPECT_EQ(view.y, c.expected.y) << c.desktopWidth;
        EXPECT_EQ(view.width, c.expected.width) << c.desktopWidth;
        EXPECT_EQ(view.height, c.expected.height) << c.desktopWidth;
    }
    // Half of the spare width but a quarter of the spare height: (1920 - 1024) / 2 is 448 and
    // (1080 - 768) / 4 is 78.
    tViewPlacement window = placeWindowOnDesktop(1024, 768, 1920, 1080);
    EXPECT_EQ(window.x, 448);
    EXPECT_EQ(window.y, 78);
}

TEST(GameApplication, KernelStartUpLeavesTheUsersFilesAlone)
{
    cTempFolder folder;
    std::string test = folder.write("test.txt", "a user's notes");
    std::filesystem::path before = std::filesystem::current_path();
    // The kernel starts with the temporary folder as its working directory, so a file it wrote
    // under the relative name test.txt would overwrite the note.
    std::filesystem::current_path(folder.path());
    initObjectTracking();
    initKernel();
    shutdownKernel();
    shutdownObjectTracking();
    // The working directory is shared by the whole process, so it is put back for the tests that
    // follow and before the folder object goes out of scope.
    std::filesystem::current_path(before);
    EXPECT_EQ(readWholeFile(test), "a user's notes");
}

TEST(GameApplication, DisplaySetUpMakesAPerspectiveShowingTheMainView)
{
    LogScope log;
    initObjectTracking();
    initKernel();
    initScript();
    initBase();
    initWindow();
    initRender();
    {
        // The application has a block of its own so that it is destroyed before the subsystems it
        // uses are shut down.
        cGameApplication application(0);
        application.initDisplay();
        cPerspective* perspective = application.getPerspective();
        IView* view = application.getView();
        ASSERT_NE(perspective, nullptr);
        ASSERT_NE(view, nullptr);
        // The class id is a member of cBase, so the interface pointer is cast across to it first.
        EXPECT_EQ(dynamic_cast<cBase*>(view)->classId, ClassID::VIEW3D);
        EXPECT_EQ(perspective->getView(0), view);
        EXPECT_EQ(perspective->getActiveView(), view);
        EXPECT_EQ(perspective->getWindowWidth(), 1024);
        EXPECT_EQ(perspective->getWindowHeight(), 768);
        uint16_t width = 0, height = 0;
        view->getSize(width, height);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        // The view draws through a 3D target of its own, and the window shows it.
        IRenderTarget* target = view->getRenderTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getType(), 1);
        EXPECT_EQ(target->getWidth(), 1024);
        EXPECT_EQ(target->getHeight(), 768);
        EXPECT_TRUE(perspective->resolve());
        application.shutdownDisplay();
        // Both getters must return null after the display is gone; the local perspective and view
        // pointers must not be used from here on.
        EXPECT_EQ(application.getPerspective(), nullptr);
        EXPECT_EQ(application.getView(), nullptr);
    }
    // Checked before the subsystems go down, so it covers start-up, display set-up and display
    // teardown.
    EXPECT_FALSE(log->contains("ASSERT FAILED")) << log->all();
    shutdownWindow();
    shutdownRender();
    shutdownBase();
    shutdownScript();
    shutdownKernel();
    shutdownObjectTracking();
}
