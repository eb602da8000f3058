/*
 * Drives a perspective through its public calls and checks the views, the log and the recorded
 * renderer calls for the outcome. The fixture registers a recording renderer as a kernel service
 * before it builds the perspective, and takes things down in the reverse direction. Views made
 * through the fixture write to one shared event log, so the order in which several views see a
 * mouse or key event can be compared as a list. Covered are slots, the active, capture and focus
 * views, window sizing modes, drawing order, cursor handling and dependency links.
 */
#include <gtest/gtest.h>

#include "implementation/base/icursor.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "platform/window/window.h"
#include "support/logcapture.h"
#include "window/perspective.h"
#include "windowtestsupport.h"

using namespace windowtest;

namespace {

// Records the positions the perspective sends and answers a state the test can set. The state
// starts at 1, which counts as shown; 0 makes the perspective leave the cursor out of a draw. It
// has no geometry or material, so it serves only where the renderer is a recorder.
class cTestCursor : public ICursor {
public:
    void print() override {}
    void echo() override {}
    void setPosition(const Vector4& p) override { positions.push_back(p); }
    void setScale(float) override {}
    void setCursorState(uint8_t s) override { state = s; }
    uint8_t getCursorState() override { return state; }
    IGeometry* getGeometry() override { return nullptr; }
    IMaterial* getMaterial() override { return nullptr; }
    void setGeometry(IGeometry*) override {}
    void setMaterial(IMaterial*) override {}
    const float* getWorldMatrix() override { return nullptr; }

    std::vector<Vector4> positions;
    uint8_t state = 1;
};

// The system cursor's display count, left as it was.
int32_t cursorCount()
{
    // The count can be read only by changing it, so it is raised and lowered again. With a count
    // of 0, the raise answers 1, the lowering brings it back to 0, and 1 - 1 = 0 is returned.
    int32_t raised = platform::showCursor(true);
    platform::showCursor(false);
    return raised - 1;
}

// A perspective over the recording renderer, with up to four stand-in views
// made on demand.
struct PerspectiveTest : ::testing::Test {
    // Shared by the views of a test, which is what makes the order between two views visible.
    tEventLog events;
    cWindowRender* render = nullptr;
    cPerspective* perspective = nullptr;
    // Owned here, not by the perspective: taking a view out of its slot does not delete it.
    std::vector<cTestView*> views;

    // The renderer has to be registered before the perspective is built, because the constructor
    // already creates its window through that service.
    void SetUp() override
    {
        createKernelContext();
        render = new cWindowRender();
        setKernelService(ClassID::RENDER, render);
        perspective = new cPerspective();
    }
    // The perspective goes first, while its views and the renderer still exist: its destructor
    // makes the views leave and destroys the window. A test that deleted the perspective itself
    // must have set the pointer to null, which makes this delete do nothing.
    void TearDown() override
    {
        delete perspective;
        for (cTestView* view : views) delete view;
        setKernelService(ClassID::RENDER, nullptr);
        delete render;
        destroyKernelContext();
    }
    // The fixture deletes the view at the end of the test. With withTarget false the view has no
    // render target, which lets a test check that drawing and linking pass over it.
    cTestView* makeView(const char* name, int16_t x, int16_t y, uint16_t width, uint16_t height, bool withTarget = true)
    {
        auto* view = new cTestView(&events, name, withTarget);
        view->setSize(width, height);
        view->setPosition(x, y);
        views.push_back(view);
        return view;
    }
    // Takes window pixels with y growing downwards, as the perspective expects them. The views log
    // the flipped y.
    void mouse(int16_t x, int16_t y, uint8_t buttons = 0, uint8_t modifiers = 0)
    {
        perspective->handleMouseevent(x, y, 0, buttons, modifiers);
    }
};

} // namespace

TEST_F(PerspectiveTest, ConstructionMakesTheWindowAndDestructionFreesIt)
{
    // Kept for comparing addresses later. After the perspective is deleted the pointer must not be
    // followed, only compared with what the renderer recorded.
    const tPerspectiveWindowData* window = perspective->getWindowData();
    EXPECT_EQ(render->created, window);
    EXPECT_EQ(window->width, 800);
    EXPECT_EQ(window->height, 600);
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->show, 0);
    EXPECT_EQ(window->resizable, 0);
    EXPECT_STREQ(perspective->getName(), "perspective");
    EXPECT_EQ(perspective->classId, ClassID::PERSPECTIVE);
    EXPECT_TRUE(perspective->isValid());

    cTestView* view = makeView("main", 0, 0, 800, 600);
    perspective->setView(1, view);
    EXPECT_EQ(view->getPerspective(), perspective);
    delete perspective;
    // Keeps TearDown from deleting the perspective a second time.
    perspective = nullptr;
    EXPECT_EQ(view->getPerspective(), nullptr) << "every view leaves and frees its render target";
    EXPECT_EQ(view->getRenderTarget(), nullptr);
    EXPECT_EQ(render->destroyed, window);
}

TEST_F(PerspectiveTest, SlotsGrowOnDemand)
{
    cTestView* a = makeView("a", 5, 6, 100, 50);
    cTestView* b = makeView("b", 0, 0, 10, 10);
    // Placing a view in slot 3 of an empty perspective makes four slots, 0 to 3, with the lower
    // three left empty. Null is answered because nothing was there before.
    EXPECT_EQ(perspective->setView(3, a), nullptr);
    EXPECT_EQ(perspective->getNView(), 4);
    for (uint8_t slot = 0; slot < 3; ++slot) EXPECT_EQ(perspective->getView(slot), nullptr);
    EXPECT_EQ(perspective->getActiveView(), a) << "the first view placed is the active view";
    EXPECT_EQ(perspective->getViewSlot(a), 3);
    EXPECT_EQ(perspective->getViewSlot(b), IPerspective::NO_SLOT);

    int16_t x = -1, y = -1;
    uint16_t width = 9, height = 9;
    perspective->getViewPosition(3, x, y);
    perspective->getViewSize(3, width, height);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
    // Slot 5 lies past the four slots and slot 1 exists but is empty. Both must write zeros over
    // the values of slot 3 still held in the variables, rather than leave them alone.
    perspective->getViewPosition(5, x, y);
    perspective->getViewSize(1, width, height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // Replacing a, the active view, clears the active view instead of handing that role to b. The
    // slot count does not shrink or grow.
    EXPECT_EQ(perspective->setView(3, b), a) << "the previous view is answered";
    EXPECT_EQ(perspective->getActiveView(), nullptr) << "a view out of every slot is no longer active";
    EXPECT_EQ(perspective->getNView(), 4);
}

TEST_F(PerspectiveTest, SlotTwoHundredFiftyFiveDoesNotExist)
{
    LogScope log;
    cTestView* a = makeView("a", 0, 0, 10, 10);
    // NO_SLOT is what getViewSlot answers for a view it cannot find, so it cannot also name a real
    // slot. The assertion is logged and the call returns, leaving the slot count at 0 and the view
    // without a perspective.
    EXPECT_EQ(perspective->setView(IPerspective::NO_SLOT, a), nullptr);
    EXPECT_TRUE(log->contains("ASSERT slot < NO_SLOT"));
    EXPECT_EQ(perspective->getNView(), 0);
    EXPECT_EQ(a->getPerspective(), nullptr);
}

TEST_F(PerspectiveTest, ViewFocusBySlotAndByView)
{
    LogScope log;
    cTestView* a = makeView("a", 0, 0, 10, 10);
    cTestView* b = makeView("b", 0, 0, 10, 10);
    cTestView* stranger = makeView("stranger", 0, 0, 10, 10);
    perspective->setView(0, a);
    perspective->setView(2, b);
    // The cast selects the overload that takes a slot. The overload that takes a view answers the
    // slot it found, hence the 0 for a below.
    perspective->setViewFocus(uint8_t(2));
    EXPECT_EQ(perspective->getActiveView(), b);
    EXPECT_EQ(perspective->setViewFocus(a), 0);
    EXPECT_EQ(perspective->getActiveView(), a);

    // Slots 0 to 2 exist here, so 7 is out of range while 1 is in range but empty. Each has its
    // own assertion, and the out-of-range call leaves a active.
    perspective->setViewFocus(uint8_t(7));
    EXPECT_TRUE(log->contains("ASSERT slotId < nView"));
    EXPECT_EQ(perspective->getActiveView(), a);
    perspective->setViewFocus(uint8_t(1));
    EXPECT_TRUE(log->contains("ASSERT views[slotId] != NULL"));

    // Focus moves to b first, so that b still being active afterwards shows that the failed search
    // for stranger changed nothing.
    perspective->setViewFocus(b);
    EXPECT_EQ(perspective->setViewFocus(stranger), IPerspective::NO_SLOT);
    EXPECT_TRUE(log->contains("Cannot set focus: View not found in perspective"));
    EXPECT_EQ(perspective->getActiveView(), b);
}

TEST_F(PerspectiveTest, WindowSizeByMode)
{
    struct tCase {
        int32_t mode;
        uint8_t resizable;
        // Whether the view in slot 0, and the one in slot 1, is expected to take the new window
        // size.
        bool firstFollows, secondFollows;
    };
    const tCase cases[] = {
        {0, 0, true, true},   // every view follows
        {1, 1, true, false},  // only slot 0
        {2, 0, false, false}, // none
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new perspective for each mode, so no size or mode carries over from the previous row.
        cPerspective local;
        cTestView first(&events, "first"), second(&events, "second");
        local.setView(0, &first);
        local.setView(1, &second);
        local.setWindowMode(c.mode);
        EXPECT_EQ(local.getWindowData()->resizable, c.resizable);
        // The size must differ from the initial 800 x 600, since setting the current size again
        // has no effect and no view would follow.
        local.setWindowSize(640, 480);
        uint16_t w, h;
        first.getSize(w, h);
        EXPECT_EQ(w == 640 && h == 480, c.firstFollows);
        second.getSize(w, h);
        EXPECT_EQ(w == 640 && h == 480, c.secondFollows);
        // The views are locals declared after the perspective and are destroyed before it, so the
        // slots are emptied while both still exist.
        local.setView(0, nullptr);
        local.setView(1, nullptr);
    }
}

TEST_F(PerspectiveTest, SameWindowSizeDoesNothing)
{
    // Smaller than the window on purpose: had the view been resized along with the window, its
    // width would no longer be 100.
    cTestView* view = makeView("main", 0, 0, 100, 100);
    perspective->setView(0, view);
    render->calls.clear();
    // 800 x 600 is the size a new perspective already has. The call must reach neither the
    // renderer nor the view in slot 0.
    perspective->setWindowSize(800, 600);
    EXPECT_TRUE(render->calls.empty());
    uint16_t w, h;
    view->getSize(w, h);
    EXPECT_EQ(w, 100);

    perspective->setWindowSize(1024, 768);
    EXPECT_EQ(render->calls, (std::vector<std::string>{"updateRenderWindow 1024x768"}));
    EXPECT_EQ(perspective->getWindowWidth(), 1024);
    EXPECT_EQ(perspective->getWindowHeight(), 768);

    render->calls.clear();
    // The window starts at 0,0, so this is a repeat and sends nothing, while the move to 10,20
    // sends exactly one call.
    perspective->setWindowPosition(0, 0);
    EXPECT_TRUE(render->calls.empty()) << "same position";
    perspective->setWindowPosition(10, 20);
    EXPECT_EQ(render->calls.size(), 1u);
    EXPECT_EQ(perspective->getWindowData()->x, 10);
}

TEST_F(PerspectiveTest, StripAlongTheBottomFollowsTheMainView)
{
    cTestView* main = makeView("main", 0, 0, 800, 600);
    cTestView* strip = makeView("strip", 0, 0, 1, 1);
    perspective->setView(0, main);
    // In mode 1 only slot 0 follows the window, so a change in the strip's size can come only from
    // its hooks to the main view.
    perspective->setWindowMode(1);
    perspective->setView(1, strip);
    // In a main view 800 wide, a strip 780 wide at x 10 leaves 800 - 10 - 780 = 10 pixels on the
    // right. At 1024 wide the same margins give 1024 - 10 - 10 = 1004. The top edge is not hooked,
    // so the height stays 40 and the strip keeps its distance of 5 from the bottom.
    strip->setSize(780, 40);
    strip->setPosition(10, 5);
    strip->setHook(main, IWindowComponent::EDGE_LEFT);
    strip->setHook(main, IWindowComponent::EDGE_RIGHT);
    strip->setHook(main, IWindowComponent::EDGE_BOTTOM);
    perspective->setWindowSize(1024, 768);
    int16_t x, y;
    uint16_t w, h;
    strip->getPosition(x, y);
    strip->getSize(w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(w, 1004);
    EXPECT_EQ(h, 40);
}

TEST_F(PerspectiveTest, MouseYIsFlippedOnce)
{
    perspective->setWindowSize(640, 480);
    cTestView* view = makeView("main", 0, 0, 640, 480);
    perspective->setView(0, view);
    // In a window 480 high, y 50 from the top becomes 480 - 50 = 430 from the bottom. A second
    // flip on the way to the view would log 50 again.
    mouse(100, 50, 1);
    EXPECT_EQ(events, (tEventLog{"main mouse 100,430 1"}));
}

TEST_F(PerspectiveTest, TheActiveViewMovesToTheViewUnderTheMouse)
{
    perspective->setWindowSize(1000, 500);
    // a and b overlap between 200 and 400; c lies apart.
    cTestView* a = makeView("a", 0, 0, 400, 500);
    // Covers x from 200 to 600, which leaves a gap from 600 to 800 before c begins.
    cTestView* b = makeView("b", 200, 0, 400, 500);
    cTestView* c = makeView("c", 800, 0, 200, 500);
    perspective->setWindowMode(2);
    perspective->setView(0, a);
    perspective->setView(1, b);
    perspective->setView(2, c);

    // a is active because it was placed first. It stays active at x 300 although b, in a later
    // slot, holds the point too: the search for another view starts only once the active one no
    // longer holds the mouse.
    mouse(300, 100);
    EXPECT_EQ(perspective->getActiveView(), a) << "the active view still holds the point";
    mouse(500, 100);
    EXPECT_EQ(perspective->getActiveView(), b);
    mouse(100, 100);
    EXPECT_EQ(perspective->getActiveView(), a);
    mouse(700, 100);
    EXPECT_EQ(perspective->getActiveView(), nullptr) << "no view holds the point";
    EXPECT_EQ(perspective->getCaptureView(), nullptr);
    // c is made active but does not hold x 300, so the slots are searched. a in slot 0 and b in
    // slot 1 both match there.
    perspective->setViewFocus(uint8_t(2));
    mouse(300, 100);
    EXPECT_EQ(perspective->getActiveView(), b) << "the later slot wins";
}

TEST_F(PerspectiveTest, TheCaptureViewSeesTheMouseFirst)
{
    perspective->setWindowSize(1000, 500);
    cTestView* a = makeView("a", 0, 0, 400, 500);
    cTestView* b = makeView("b", 500, 0, 400, 500);
    perspective->setWindowMode(2);
    perspective->setView(0, a);
    perspective->setView(1, b);
    mouse(100, 100);
    // The press over a is what the following drag relies on: a stays the capture view for as long
    // as the button is down.
    mouse(100, 100, 1);
    EXPECT_EQ(perspective->getCaptureView(), a);
    events.clear();
    mouse(600, 100, 1); // dragged over b: a keeps it
    EXPECT_EQ(events, (tEventLog{"a mouse 600,400 1"}));
    EXPECT_EQ(perspective->getActiveView(), a);
    events.clear();
    // The release goes to the capture view first, so a can end its press. Only then does the same
    // event reach b, which becomes both the active and the capture view.
    mouse(600, 100, 0); // released over b: a lets go, b takes over
    EXPECT_EQ(events, (tEventLog{"a mouse 600,400 0", "b mouse 600,400 0"}));
    EXPECT_EQ(perspective->getActiveView(), b);
    EXPECT_EQ(perspective->getCaptureView(), b);
}

TEST_F(PerspectiveTest, RepeatedMouseEventReachesNoViewButMovesTheCursor)
{
    cTestCursor cursor;
    perspective->setCursor(&cursor);
    cTestView* view = makeView("main", 0, 0, 800, 600);
    perspective->setView(0, view);
    mouse(5, 5); // the first event is never a repeat
    mouse(10, 20, 0, 4);
    // Equal to the event before it in position, buttons and modifiers, so the view does not see
    // it. The next one differs only in its modifiers and does get through, which is why the log
    // holds 10,580 twice.
    mouse(10, 20, 0, 4);
    mouse(10, 20, 0, 1);
    EXPECT_EQ(events, (tEventLog{"main mouse 5,595 0", "main mouse 10,580 0", "main mouse 10,580 0"}));
    // All four events move the cursor, including the repeat. The test stops here on a wrong count,
    // because the lines below index the list.
    ASSERT_EQ(cursor.positions.size(), 4u);
    // Index 2 is the repeated event, the one no view received.
    EXPECT_EQ(cursor.positions[2].x, 10.0f);
    EXPECT_EQ(cursor.positions[2].y, 20.0f) << "window pixels, y downwards";
    EXPECT_EQ(cursor.positions[2].z, 1.0f);
    EXPECT_EQ(cursor.positions[2].w, 0.0f);
    // The cursor is a local and the perspective lives on until TearDown, so it must let go of the
    // pointer here.
    perspective->setCursor(nullptr);
}

TEST_F(PerspectiveTest, KeysGoToTheFocusViewThenTheActiveView)
{
    cTestView* a = makeView("a", 0, 0, 10, 10);
    cTestView* b = makeView("b", 0, 0, 10, 10);
    perspective->setView(0, a);
    perspective->setView(1, b);
    // No focus view is set yet, so the key goes straight to a, the active view as the first one
    // placed.
    EXPECT_TRUE(perspective->handleKeyevent(30, 1, 0));
    EXPECT_EQ(events, (tEventLog{"a key 30"}));

    events.clear();
    // b gets the key first. It does not consume it, so the active view a receives it as well.
    perspective->setFocus(b);
    EXPECT_TRUE(perspective->handleKeyevent(31, 1, 0));
    EXPECT_EQ(events, (tEventLog{"b key 31", "a key 31"}));

    events.clear();
    // Makes b report the key as consumed, which stops it from going on to the active view.
    b->takeKeys = true;
    perspective->handleKeyevent(32, 4, 0);
    EXPECT_EQ(events, (tEventLog{"b key 32"})) << "consumed by the focus view";

    events.clear();
    perspective->setFocus(a);
    perspective->handleKeyevent(33, 2, 0);
    EXPECT_EQ(events, (tEventLog{"a key 33"})) << "once, though focus and active";

    // With both slots empty there is no view left to take a key, and the call must still answer
    // true.
    perspective->setView(0, nullptr);
    perspective->setView(1, nullptr);
    EXPECT_TRUE(perspective->handleKeyevent(34, 1, 0)) << "always taken";
}

TEST_F(PerspectiveTest, DrawShowsTargetsInSlotOrderThenTheCursor)
{
    cTestCursor cursor;
    perspective->setCursor(&cursor);
    // Slots are filled in the order 3, 0, 2, so the expected list can come out right only if
    // drawing goes by slot number. Slot 1 is empty and the view in slot 2 has no target; neither
    // adds a call.
    perspective->setView(3, makeView("third", 0, 0, 10, 10));
    perspective->setView(0, makeView("first", 0, 0, 10, 10));
    perspective->setView(2, makeView("no target", 0, 0, 10, 10, false));
    perspective->invalidate();
    render->calls.clear();
    EXPECT_TRUE(perspective->resolve());
    EXPECT_EQ(render->calls, (std::vector<std::string>{"beginRenderWindow", "displayRenderTarget first",
                                                       "displayRenderTarget third", "displayScreenMesh", "present"}));
    EXPECT_TRUE(perspective->isValid());

    // The cursor is the only source of displayScreenMesh in this test, so a count of zero shows
    // that it was left out.
    cursor.state = 0;
    render->calls.clear();
    perspective->resolve();
    EXPECT_EQ(render->count("displayScreenMesh"), 0u) << "a hidden cursor is not drawn";
    perspective->setCursor(nullptr);
}

TEST_F(PerspectiveTest, ActivationOfAShownWindowUpdatesItAfterTheNextDraw)
{
    perspective->setWindowVisible(true);
    EXPECT_EQ(perspective->getWindowData()->show, 1);
    // Activation only marks the update as pending. Nothing is sent to the renderer until a draw
    // has been presented.
    perspective->onActivate();
    EXPECT_TRUE(perspective->isWindowUpdatePending());
    render->calls.clear();
    // Two draws are made so that the list shows the update once, after the first present, and not
    // again after the second.
    perspective->resolve();
    perspective->resolve();
    EXPECT_EQ(render->calls, (std::vector<std::string>{"beginRenderWindow", "present", "updateRenderWindow 800x600",
                                                       "beginRenderWindow", "present"}));

    // Activating a hidden window leaves no update pending.
    perspective->setWindowVisible(false);
    perspective->onActivate();
    EXPECT_FALSE(perspective->isWindowUpdatePending());
}

TEST_F(PerspectiveTest, OwnCursorHidesTheSystemOneWhileActive)
{
    // The display count belongs to the system and need not be 0 when the test starts, so it is
    // compared with this reading.
    const int32_t before = cursorCount();
    perspective->onActivate();
    EXPECT_EQ(cursorCount(), before) << "no cursor object: the system cursor is left alone";
    cTestCursor cursor;
    perspective->setCursor(&cursor);
    perspective->onActivate();
    // The system shows its cursor while the count is 0 or more, so hiding it means bringing the
    // count below 0.
    EXPECT_LT(cursorCount(), 0);
    perspective->onDeactivate();
    EXPECT_GE(cursorCount(), 0);
    // Activation and deactivation may leave the count at another value than before. The loops
    // below step it back, so later tests find it unchanged.
    perspective->setCursor(nullptr);
    while (cursorCount() > before) platform::showCursor(false);
    while (cursorCount() < before) platform::showCursor(true);
}

TEST_F(PerspectiveTest, InsertLinksEachViewsTargetBeforeThePerspective)
{
    cDependencyGraph graph;
    cTestView* first = makeView("first", 0, 0, 10, 10);
    cTestView* second = makeView("second", 0, 0, 10, 10);
    perspective->setView(0, first);
    perspective->setView(2, second);
    // A view without a target gives nothing to link, so three views produce two pending links.
    perspective->setView(3, makeView("no target", 0, 0, 10, 10, false));
    // The value 7 is handed on unchanged to each target's own insert, once per target.
    perspective->insert(&graph, 7);
    EXPECT_EQ(graph.getPendingLinkCount(), 2u);
    EXPECT_EQ(first->target.inserts, (std::vector<int32_t>{7}));
    EXPECT_EQ(second->target.inserts, (std::vector<int32_t>{7}));
    // Removing the perspective also drops the links still pending; the graph is a local and ends
    // with this test.
    perspective->remove(&graph);
    EXPECT_EQ(graph.getPendingLinkCount(), 0u);
}

// No kernel context or renderer is set up here. Drawing must still succeed, and the size is kept
// in the window data even though nobody is there to receive it.
TEST(PerspectiveWithoutRenderer, DrawsNothingAndKeepsItsWindowData)
{
    cPerspective perspective;
    EXPECT_TRUE(perspective.resolve());
    perspective.setWindowSize(320, 200);
    EXPECT_EQ(perspective.getWindowWidth(), 320);
}
