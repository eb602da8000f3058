/*
 * Checks how the concrete views obtain, move and free their render targets as they enter, resize
 * in and leave a perspective. The fake renderer names its targets in order of creation and logs
 * each request, so whole sequences can be compared as text. A view gets its target only on
 * entering a perspective; from then on, changes to its rectangle reach the renderer with y counted
 * from the bottom of the window. The file also covers the view factories and how a render target
 * finds the render component behind a widget.
 */
#include <memory>

#include <gtest/gtest.h>

#include "base/object/object.h"
#include "base/scene/projection.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "support/logcapture.h"
#include "window/perspective.h"
#include "window/views.h"
#include "window/windowinit.h"
#include "windowtestsupport.h"

using namespace windowtest;

namespace {

// A target that remembers the camera it draws through.
class cCameraTarget : public cTestRenderTarget {
public:
    using cTestRenderTarget::cTestRenderTarget;
    // Only stores the pointer, so a test can see which camera is bound and that it is released
    // before the target goes.
    void setCamera(ICamera* newCamera) override { camera = newCamera; }
    ICamera* camera = nullptr;
};

// Hands out named targets ("t1", "t2", ...) and logs what views ask of them.
class cViewRender : public cWindowRender {
public:
    IRenderTarget* createRenderTarget(uint16_t width, uint16_t height, int32_t x, int32_t y, int32_t type) override
    {
        // The name comes from the size before the push, so the first target is t1 at index 0.
        // Holding each target by pointer keeps its address valid for the view when the vector
        // grows.
        targets.push_back(std::make_unique<cCameraTarget>("t" + std::to_string(targets.size() + 1)));
        log("createRenderTarget " + geometry(width, height, x, y) + " type " + std::to_string(type) + " -> " +
            targets.back()->name);
        return targets.back().get();
    }
    void resizeRenderTarget(IRenderTarget* target, uint16_t width, uint16_t height, int32_t x, int32_t y) override
    {
        log("resizeRenderTarget " + nameOf(target) + " " + geometry(width, height, x, y));
    }
    void unBindRenderTarget(IRenderTarget* target) override { log("unBindRenderTarget " + nameOf(target)); }
    void destroyRenderTarget(IRenderTarget* target) override
    {
        // The target is marked, not freed: a test can still read its name and camera after the
        // view has let it go. The log line is written first, so it shows the name without the
        // suffix.
        log("destroyRenderTarget " + nameOf(target));
        for (auto& owned : targets)
            if (owned.get() == target) owned->name += " (destroyed)";
    }

    // The cast holds because the targets handed to views here come from createRenderTarget above.
    // A null target must not be passed.
    static std::string nameOf(IRenderTarget* target) { return static_cast<cTestRenderTarget*>(target)->name; }
    static std::string geometry(uint16_t width, uint16_t height, int32_t x, int32_t y)
    {
        return std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(x) + "," +
               std::to_string(y);
    }
    // Answers null for an index that was never created, so an expectation on a missing target
    // compares against null instead of reading past the end.
    cCameraTarget* target(size_t index) const { return index < targets.size() ? targets[index].get() : nullptr; }

    std::vector<std::unique_ptr<cCameraTarget>> targets;
};

// A 1024 x 768 perspective over the recording renderer, with the transform
// and projection factories the 2D camera builds on.
struct ViewsTest : ::testing::Test {
    cViewRender* render = nullptr;
    cPerspective* perspective = nullptr;

    // The factories must be in place before a 2D view asks for its camera, which is built from a
    // transform and a projection. Setting the window size logs a renderer call, so the log is
    // cleared to let each test start from an empty list.
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::PROJECTION, createProjection);
        render = new cViewRender();
        setKernelService(ClassID::RENDER, render);
        perspective = new cPerspective();
        perspective->setWindowSize(1024, 768);
        render->calls.clear();
    }
    // The perspective goes while the renderer is still registered, since its destructor frees
    // targets and the window through it. Deleting the renderer then frees the target objects it
    // kept.
    void TearDown() override
    {
        delete perspective;
        setKernelService(ClassID::RENDER, nullptr);
        delete render;
        destroyKernelContext();
    }
};

TEST_F(ViewsTest, View2dTargetAndCameraCoverTheViewRectangle)
{
    cView2d view;
    // Sized and placed before it enters the perspective: the target takes that rectangle.
    view.setSize(320, 240);
    view.setPosition(10, 20);
    // Size and position alone create nothing; the target waits until the view enters the
    // perspective.
    EXPECT_TRUE(render->calls.empty());
    perspective->setView(0, &view);
    // The renderer counts y from the bottom of the window: 768 - 20 - 240 = 508.
    ASSERT_EQ(render->calls, (std::vector<std::string>{"createRenderTarget 320x240 at 10,508 type 0 -> t1"}));
    EXPECT_EQ(view.getRenderTarget(), render->target(0));
    EXPECT_EQ(render->target(0)->camera, view.getCamera());

    // One world unit per pixel: the camera sits over the middle of the rectangle.
    cView2dCamera* camera = view.getCamera();
    ASSERT_NE(camera, nullptr);
    const float* world = camera->getViewMatrix();
    // The middle of a 320 x 240 rectangle, in the translation elements of the matrix. The view's
    // position of 10,20 plays no part in it.
    EXPECT_FLOAT_EQ(world[12], 160.0f);
    EXPECT_FLOAT_EQ(world[13], 120.0f);
    EXPECT_FLOAT_EQ(world[14], 0.0f);
    const float* projection = camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    // 320 world units fill a clip range 2 wide, from -1 to 1, so one unit is one pixel. The last
    // element stays 1 because an orthographic projection does not divide by depth.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 320.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 240.0f);
    EXPECT_FLOAT_EQ(projection[10], 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(projection[15], 1.0f);
    EXPECT_EQ(camera->getProjection()->getMode(), cProjection::ORTHOGRAPHIC);

    // Resizing in place moves the target and re-sizes the camera's box.
    view.setSize(640, 480);
    // Same top edge, new height: 768 - 20 - 480 = 268. The target is still t1, so resizing does
    // not make a new one.
    EXPECT_EQ(render->calls.back(), "resizeRenderTarget t1 640x480 at 10,268");
    EXPECT_FLOAT_EQ(camera->getViewMatrix()[12], 320.0f);
    // Zeros are passed here and UNSET_FLOAT above, yet both calls answer from the view's own size.
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix(0, 0, 0, 0)[0], 2.0f / 640.0f);

    // Leaving the perspective lets go of the camera before the target goes.
    render->calls.clear();
    // Called on the view directly rather than through its slot, so the slot is emptied separately
    // at the end, before the local view is destroyed.
    view.setPerspective(nullptr);
    EXPECT_EQ(render->target(0)->camera, nullptr);
    EXPECT_EQ(render->calls, (std::vector<std::string>{"unBindRenderTarget t1", "destroyRenderTarget t1"}));
    EXPECT_EQ(view.getRenderTarget(), nullptr);
    perspective->setView(0, nullptr);
}

TEST_F(ViewsTest, View2dCameraRefusesFieldOfViewAndTimer)
{
    LogScope log;
    cView2d view;
    view.setSize(320, 240);
    cView2dCamera* camera = view.getCamera();
    ASSERT_NE(camera, nullptr);
    // Taken before the two refused calls, so the comparison below shows that neither changed the
    // projection.
    const float before = camera->getProjectionMatrix(0, 0, 0, 0)[0];
    camera->setFov(1.0f);
    camera->setTimer(nullptr);
    // One assertion for setFov and one for setTimer. Both only log, which is why the camera can
    // still be used afterwards.
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_TRUE(log->contains("views.cpp"));
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix(0, 0, 0, 0)[0], before);
    EXPECT_EQ(camera->getFov(), 0.0f);
    EXPECT_EQ(camera->getAspectRatio(), 0.0f);
    EXPECT_EQ(camera->getInputComponent(), nullptr);
    EXPECT_TRUE(camera->resolve());
}

TEST_F(ViewsTest, View3dDrawsThroughItsOwnTargetWhileInThePerspective)
{
    // Still in slot 0 when the test ends. Its destructor leaves the perspective, which is deleted
    // later in TearDown.
    cView3d view;
    tEventLog events;
    cTestComponent child(&events, "child");
    view.addComponent(&child); // no target yet: nothing to hand over
    perspective->setView(0, &view);
    // The window size reaches slot 0 in mode 0, and the target follows.
    perspective->setWindowSize(800, 600);
    // The rectangle can be followed through the log. The view enters at 1 x 1, giving 768 - 0 - 1
    // = 767. At window size 800 x 600 it fills the window, giving 600 - 0 - 600 = 0. Moved down by
    // 100 it gives 600 - 100 - 600 = -100, so the target may lie partly outside the window.
    view.setPosition(0, 100);
    EXPECT_EQ(render->calls, (std::vector<std::string>{
                                 "createRenderTarget 1x1 at 0,767 type 1 -> t1",
                                 "updateRenderWindow 800x600",
                                 "resizeRenderTarget t1 800x600 at 0,0",
                                 "resizeRenderTarget t1 800x600 at 0,-100",
                             }));
    EXPECT_EQ(render->target(0)->camera, nullptr); // the game sets the scene camera

    render->calls.clear();
    perspective->resolve();
    EXPECT_EQ(render->calls, (std::vector<std::string>{"beginRenderWindow", "displayRenderTarget t1", "present"}));

    // Components go to the target while it exists.
    view.removeComponent(&child);
    view.addComponent(&child);
    EXPECT_EQ(render->target(0)->removed, (std::vector<IWindowComponent*>{&child}));
    // One entry, although addComponent was called twice: the first call came before there was a
    // target to receive it.
    EXPECT_EQ(render->target(0)->added, (std::vector<IWindowComponent*>{&child}));

    // Out and in again: the old target is freed and a new one made.
    render->calls.clear();
    // The view keeps its rectangle while it is out, so the new target t2 starts at the size and
    // place t1 last had.
    view.setPerspective(nullptr);
    view.setPerspective(perspective);
    EXPECT_EQ(render->calls, (std::vector<std::string>{"unBindRenderTarget t1", "destroyRenderTarget t1",
                                                       "createRenderTarget 800x600 at 0,-100 type 1 -> t2"}));
    // A second perspective while placed changes nothing but the pointer.
    render->calls.clear();
    view.setPerspective(perspective);
    EXPECT_TRUE(render->calls.empty());
    EXPECT_EQ(view.getRenderTarget(), render->target(1));
}

TEST_F(ViewsTest, GraphViewHasNoTargetAndIgnoresComponents)
{
    cBase* made = createViewGraph();
    // The factory answers the base part, so a cast is needed to reach the view calls. The object
    // is deleted through the base pointer it came as.
    auto* view = dynamic_cast<cViewGraph*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(made->classId, ClassID::VIEW_GRAPH);
    tEventLog events;
    cTestComponent child(&events, "child");
    view->addComponent(&child);
    perspective->setView(0, view);
    perspective->setWindowSize(800, 600);
    EXPECT_EQ(view->getRenderTarget(), nullptr);
    EXPECT_EQ(view->getPerspective(), perspective);
    // The resize logs a renderer call of its own, so the log is not empty. Only the creation of a
    // target is ruled out.
    for (const std::string& call : render->calls) EXPECT_EQ(call.find("createRenderTarget"), std::string::npos);
    perspective->setView(0, nullptr);
    delete made;
}

TEST_F(ViewsTest, ViewDestroyedWhileInASlotLeavesItAndFreesItsTarget)
{
    // Made on the heap so that one view can be deleted in the middle of the test while the
    // perspective goes on.
    auto* main = new cView3d();
    auto* overlay = new cView2d();
    perspective->setView(0, main);
    perspective->setView(2, overlay);
    // The same view sits in two slots, so its destructor has to clear both and not stop at the
    // first one found. It has a single target, t2, because main took t1.
    perspective->setView(3, overlay);
    delete overlay;
    EXPECT_EQ(perspective->getView(2), nullptr);
    EXPECT_EQ(perspective->getView(3), nullptr);
    // Readable only because the fake renderer keeps destroyed targets.
    EXPECT_EQ(render->target(1)->name, "t2 (destroyed)");
    EXPECT_EQ(render->target(1)->camera, nullptr);

    // The perspective draws and goes without touching the view that is gone.
    render->calls.clear();
    perspective->resolve();
    EXPECT_EQ(render->calls, (std::vector<std::string>{"beginRenderWindow", "displayRenderTarget t1", "present"}));
    // Here the perspective goes before its view. main must lose its target and its perspective
    // pointer, so that deleting it next touches neither.
    delete perspective;
    perspective = nullptr;
    EXPECT_EQ(main->getRenderTarget(), nullptr);
    EXPECT_EQ(main->getPerspective(), nullptr);
    delete main;
}

TEST(ViewFactories, WindowStartUpMakesTheThreeViews)
{
    createKernelContext();
    // Unlike the fixture, this registers no factory by hand: the views must be available from the
    // window start-up alone.
    initWindow();
    struct {
        ClassID id;
        bool made;
    } rows[] = {{ClassID::VIEW2D, true}, {ClassID::VIEW3D, true}, {ClassID::VIEW_GRAPH, true}};
    for (const auto& row : rows) {
        cBase* object = getKernelObject(row.id);
        EXPECT_EQ(object != nullptr, row.made) << getClassIdName(row.id);
        // A missing object has already been reported by the expectation above; going on to the
        // next row avoids reading its class id through null.
        if (!object) continue;
        EXPECT_EQ(object->classId, row.id);
        IView* view = toView(object);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getRenderTarget(), nullptr);
        // Released inside the loop, before the window part shuts down and the kernel context is
        // destroyed.
        releaseKernelObject(object);
    }
    shutdownWindow();
    destroyKernelContext();
}

// A render target that records what reaches its two virtual list operations.
class cListTarget : public cRenderTarget {
public:
    // Records instead of keeping a draw list, while addObject and removeObject are left as
    // cRenderTarget has them.
    void addRenderComponent(IRenderComponent* component) override { added.push_back(component); }
    void removeRenderComponent(IRenderComponent* component) override { removed.push_back(component); }
    std::vector<IRenderComponent*> added, removed;
};

// A widget showing one scene object, or none.
class cShowingComponent : public IWindowComponent {
public:
    // Does not own the object. Null is allowed and means a widget that shows nothing.
    explicit cShowingComponent(IObject* shown) : shown(shown) {}
    IObject* getObject() override { return shown; }
    void onMouseMove(int16_t, int16_t, uint8_t) override {}
    void onMousePress(int16_t, int16_t, uint8_t) override {}
    void onMouseRelease(int16_t, int16_t, uint8_t) override {}
    IObject* shown;
};

TEST_F(ViewsTest, RenderTargetTakesTheRenderComponentOfAWidgetsObject)
{
    cListTarget target;
    cObject shown, bare;
    cRenderComponent component;
    // Slot 1 is where the target looks for the render component. The object called bare has
    // nothing there.
    shown.setComponent(1, &component);
    cShowingComponent showing(&shown), showingBare(&bare), showingNothing(nullptr);
    // Four cases: an object with a render component, an object without one, a widget without an
    // object, and no widget at all. Only the first may reach the two list operations, so each list
    // ends with exactly one entry.
    for (IWindowComponent* widget : {static_cast<IWindowComponent*>(&showing), static_cast<IWindowComponent*>(&showingBare),
                                     static_cast<IWindowComponent*>(&showingNothing), static_cast<IWindowComponent*>(nullptr)}) {
        target.addObject(widget);
        target.removeObject(widget);
    }
    EXPECT_EQ(target.added, std::vector<IRenderComponent*>{&component});
    EXPECT_EQ(target.removed, std::vector<IRenderComponent*>{&component});
    // The component was declared after the object and is destroyed before it, so it is taken out
    // first to leave no stale pointer behind.
    shown.setComponent(1, nullptr);
}

} // namespace
