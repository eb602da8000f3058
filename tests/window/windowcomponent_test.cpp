/*
 * Tests how window components lay themselves out against each other, hand mouse and key events
 * along, keep focus and capture, and unlink themselves when destroyed, and how a view turns mouse
 * input into script calls. Test components and views append the events they receive to a shared
 * list of strings, and the recording script system keeps each call as text, so a test compares
 * whole sequences in order. Tests of script calls run in a fixture that puts a view into a
 * perspective with the recorder in its kernel slot; the others build their objects as locals.
 * Locals are destroyed in reverse order of declaration, so parents are declared before their
 * children.
 */
#include <gtest/gtest.h>

#include "implementation/kernel/kernelcontext.h"
#include "script/scriptcomponent.h"
#include "support/logcapture.h"
#include "window/perspective.h"
#include "windowtestsupport.h"

using namespace windowtest;

namespace {

using C = IWindowComponent;

// Plain int fields hold both the signed positions and the unsigned sizes, so one comparison covers
// the whole rectangle and the braces in the tests need no casts.
struct tRect {
    int x, y, width, height;
    bool operator==(const tRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// GoogleTest finds this by argument-dependent lookup, as it shares the namespace of tRect, and a
// failed comparison then prints "10,20 100x50" in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const tRect& r)
{
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

tRect rectOf(const IWindowComponent& component)
{
    int16_t x, y;
    uint16_t width, height;
    component.getPosition(x, y);
    component.getSize(width, height);
    return {x, y, width, height};
}

// Sets the size before the position. Each of the two setters lays out the components hooked to
// this one, so a test that needs exact offsets places both parties before it hooks them.
void place(IWindowComponent& component, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    component.setSize(width, height);
    component.setPosition(x, y);
}

// A view in a perspective of 1024 x 768 with the recording script system in
// its slot; the view lies at 10, 20 and is 200 x 100.
struct ViewTest : ::testing::Test {
    tEventLog events;
    cRecordingScriptSystem* scripts = nullptr;
    cPerspective* perspective = nullptr;
    cTestView* view = nullptr;
    cScriptComponent* script = nullptr;

    // The kernel context has to exist before the recorder is put in its slot. The view enters the
    // perspective before it is placed, and gets its script component last; without one its mouse
    // events make no script calls.
    void SetUp() override
    {
        createKernelContext();
        scripts = new cRecordingScriptSystem();
        setKernelService(ClassID::SCRIPT_SYSTEM, scripts);
        perspective = new cPerspective();
        perspective->setWindowSize(1024, 768);
        view = new cTestView(&events, "view");
        perspective->setView(0, view);
        place(*view, 10, 20, 200, 100);
        script = new cScriptComponent();
        view->setScriptComponent(script);
    }
    // The perspective goes while its view still exists. The script system's slot is emptied before
    // the recorder is deleted, so the kernel does not hold a dangling pointer in between.
    void TearDown() override
    {
        delete script;
        delete perspective;
        delete view;
        setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
        delete scripts;
        destroyKernelContext();
    }
    // The qualified call skips the override in cTestView, which would add a "view mouse" line to
    // the list. Coordinates are those of the perspective, so 15, 25 is 5, 5 within the view. The
    // result is dropped; tests that need it call handleMouseevent themselves.
    void mouse(int16_t x, int16_t y, uint8_t buttons) { view->IView::handleMouseevent(x, y, 0, buttons, 0); }
};

} // namespace

TEST(WindowComponent, NewComponentIsOneByOneAtTheOrigin)
{
    tEventLog events;
    cTestComponent component(&events, "c");
    EXPECT_EQ(rectOf(component), (tRect{0, 0, 1, 1}));
    EXPECT_EQ(component.getParent(), nullptr);
    EXPECT_EQ(component.getNHook(), 0);
    EXPECT_FALSE(component.isMouseInside());
    EXPECT_EQ(component.getObject(), nullptr);
}

// A hook keeps the distance of each edge to the same edge of the target, with y as the bottom
// edge. For left and right, the offsets are 150 - 100 = 50 and 250 - 500 = -250; a target 500 wide
// ends at 600, so the component runs from 150 to 350 and is 200 wide. With the right edge alone
// the width stays 100 and x becomes 350 - 100 = 250.
TEST(WindowComponent, AnchorsFollowTheirTargetsEdges)
{
    tEventLog events;
    struct tCase {
        const char* what;
        std::vector<uint8_t> edges;
        tRect target2;     // the target's new rectangle
        tRect expected;    // the anchored component afterwards
    };
    // The target starts at 100, 100, 400 x 300; the component at 150, 120, 100 x 50.
    const tCase cases[] = {
        {"left edge moves with the target", {C::EDGE_LEFT}, {130, 100, 400, 300}, {180, 120, 100, 50}},
        {"left and right stretch", {C::EDGE_LEFT, C::EDGE_RIGHT}, {100, 100, 500, 300}, {150, 120, 200, 50}},
        {"right only keeps the width", {C::EDGE_RIGHT}, {100, 100, 500, 300}, {250, 120, 100, 50}},
        {"bottom and top stretch", {C::EDGE_BOTTOM, C::EDGE_TOP}, {100, 90, 400, 400}, {150, 110, 100, 150}},
        {"top only keeps the height", {C::EDGE_TOP}, {100, 100, 400, 350}, {150, 170, 100, 50}},
        // Narrower than both distances: the candidate width is not positive, x still follows.
        {"too narrow keeps the width", {C::EDGE_LEFT, C::EDGE_RIGHT}, {120, 100, 100, 300}, {170, 120, 100, 50}},
        {"no edges, no change", {}, {0, 0, 10, 10}, {150, 120, 100, 50}},
    };
    // Each case gets a fresh pair, since hooks and offsets would otherwise carry over from the
    // case before. In the too narrow case the right edge would come to 220 - 250 = -30, left of x
    // = 170, so the old width of 100 stays.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cTestComponent target(&events, "target"), anchored(&events, "anchored");
        place(target, 100, 100, 400, 300);
        place(anchored, 150, 120, 100, 50);
        // One call for each edge: the first creates the hook, later ones add their edge to it.
        for (uint8_t edge : c.edges) anchored.setHook(&target, edge);
        target.setSize(uint16_t(c.target2.width), uint16_t(c.target2.height));
        target.setPosition(int16_t(c.target2.x), int16_t(c.target2.y));
        EXPECT_EQ(rectOf(anchored), c.expected);
    }
}

// The first call stores the offsets of all four edges, though it names the left one alone. The
// move to 30, 40 before the second call shows that nothing is measured again: left stays 10 and
// bottom 20, not 30 and 40.
TEST(WindowComponent, SecondHookOnTheSameTargetOnlyAddsAnEdge)
{
    tEventLog events;
    cTestComponent target(&events, "target"), anchored(&events, "anchored");
    place(target, 0, 0, 400, 300);
    place(anchored, 10, 20, 100, 50);
    anchored.setHook(&target, C::EDGE_LEFT);
    anchored.setPosition(30, 40);
    anchored.setHook(&target, C::EDGE_BOTTOM);
    // Fatal on failure, because the pointer fetched next is dereferenced.
    ASSERT_EQ(anchored.getNHook(), 1);
    const C::tHook* hook = anchored.getHook(0);
    EXPECT_EQ(hook->edges, C::HOOK_LEFT | C::HOOK_BOTTOM);
    EXPECT_EQ(hook->left, 10);
    EXPECT_EQ(hook->bottom, 20);
    EXPECT_EQ(hook->right, 110 - 400);
    EXPECT_EQ(hook->top, 70 - 300);
    EXPECT_EQ(target.getNDependent(), 1);
    // The offsets of the first call win: the next layout puts it back.
    target.setPosition(0, 0);
    // The target was already at 0, 0, so setting an unchanged position still runs the layout. It
    // gives x = 0 + 10 and y = 0 + 20.
    EXPECT_EQ(rectOf(anchored), (tRect{10, 20, 100, 50}));
}

// The right edge of b lies 60 beyond that of a, and the right edge of c 30 beyond that of b. With
// a at 200 wide, b ends at 260 and starts at 210, and c ends at 290 and starts at 270. A change
// must therefore pass on from b to its own dependents.
TEST(WindowComponent, ChainsOfAnchorsFollowInTurn)
{
    tEventLog events;
    cTestComponent a(&events, "a"), b(&events, "b"), c(&events, "c");
    place(a, 0, 0, 100, 100);
    place(b, 110, 0, 50, 50);
    place(c, 170, 0, 20, 20);
    b.setHook(&a, C::EDGE_RIGHT);
    c.setHook(&b, C::EDGE_RIGHT);
    a.setSize(200, 100);
    EXPECT_EQ(rectOf(b), (tRect{210, 0, 50, 50}));
    EXPECT_EQ(rectOf(c), (tRect{270, 0, 20, 20}));
}

// The failed assertion is logged and the call returns without adding a hook; the test would not
// get to its checks if it ended the program.
TEST(WindowComponent, HookWithoutTargetIsAnAssertion)
{
    LogScope log;
    tEventLog events;
    cTestComponent anchored(&events, "anchored");
    anchored.setHook(nullptr, C::EDGE_LEFT);
    EXPECT_TRUE(log->contains("ASSERT windowComponent != NULL"));
    EXPECT_EQ(anchored.getNHook(), 0);
}

// A child's position is relative to its parent, so a hook on the parent must measure from 0, 0.
// The left offset is first 10 - 100 = -90 and becomes 10 on adding; kept at -90 it would pull the
// child out of the parent at the next layout. Moving the parent leaves the child's rectangle
// alone, while widening it to 500 puts the right edge at 500 - 290 = 210.
TEST(WindowComponent, TheParentCountsAsTheOrigin)
{
    tEventLog events;
    cTestView parent(&events, "parent", false);
    place(parent, 100, 100, 400, 300);
    cTestComponent child(&events, "child");
    place(child, 10, 20, 100, 50);
    // Hooked before it was added: the offsets are re-based on the parent at 0, 0.
    child.setHook(&parent, C::EDGE_LEFT);
    child.setHook(&parent, C::EDGE_RIGHT);
    EXPECT_EQ(child.getHook(0)->left, 10 - 100);
    parent.addComponent(&child);
    EXPECT_EQ(child.getParent(), &parent);
    EXPECT_EQ(child.getHook(0)->left, 10);
    EXPECT_EQ(child.getHook(0)->right, 110 - 400);
    parent.setSize(500, 300);
    EXPECT_EQ(rectOf(child), (tRect{10, 20, 200, 50}));
    parent.setPosition(0, 0);
    EXPECT_EQ(rectOf(child), (tRect{10, 20, 200, 50}));
}

// Presses and releases come from comparing the button mask with the one before: 1 to 3 is a press,
// 3 to 1 a release although a button is still down. While a button is held the component keeps the
// events even at 200, 200. The final release outside is still delivered, but the answer is false
// and the parent's capture is cleared.
TEST(WindowComponent, MouseStatesFromEnteringToDraggingOut)
{
    tEventLog events;
    cTestView parent(&events, "parent", false);
    place(parent, 0, 0, 400, 300);
    cTestComponent button(&events, "button");
    place(button, 10, 10, 50, 20);
    parent.addComponent(&button);

    EXPECT_FALSE(button.handleMouseevent(5, 5, 0, 0, 0)) << "outside and never entered";
    EXPECT_TRUE(button.handleMouseevent(20, 15, 0, 0, 0));
    EXPECT_TRUE(button.isMouseInside());
    EXPECT_EQ(parent.getCaptureChild(), &button);
    EXPECT_TRUE(button.handleMouseevent(21, 15, 0, 1, 0));   // press
    EXPECT_TRUE(button.handleMouseevent(21, 15, 0, 3, 0));   // a second button is another press
    EXPECT_TRUE(button.handleMouseevent(21, 15, 0, 1, 0));   // right released
    EXPECT_TRUE(button.handleMouseevent(200, 200, 0, 1, 0)); // dragged out: still ours
    EXPECT_TRUE(button.isMouseInside());
    EXPECT_FALSE(button.handleMouseevent(200, 201, 0, 0, 0)); // released outside: let go
    EXPECT_FALSE(button.isMouseInside());
    EXPECT_EQ(parent.getCaptureChild(), nullptr);
    EXPECT_FALSE(button.handleMouseevent(200, 202, 0, 0, 0));
    EXPECT_EQ(events, (tEventLog{"button move 20,15 0", "button press 21,15 1", "button press 21,15 3",
                                 "button release 21,15 1", "button move 200,200 1", "button release 200,201 0"}));
}

// Entering the inner component registers it as the capture child of its parent. The next event
// given to the outer one then reaches the inner one alone, and the outer logs no move of its own.
TEST(WindowComponent, CaptureChildSeesEventsFirst)
{
    tEventLog events;
    cTestComponent outer(&events, "outer"), inner(&events, "inner");
    place(outer, 0, 0, 100, 100);
    place(inner, 0, 0, 10, 10);
    inner.setParent(&outer);
    EXPECT_TRUE(inner.handleMouseevent(5, 5, 0, 0, 0));
    EXPECT_EQ(outer.getCaptureChild(), &inner);
    events.clear();
    EXPECT_TRUE(outer.handleMouseevent(6, 6, 0, 0, 0));
    EXPECT_EQ(events, (tEventLog{"inner move 6,6 0"}));
    // Keys of a plain component go to its capture child.
    inner.takeKeys = true;
    EXPECT_TRUE(outer.handleKeyevent(30, 1, 0));
}

// Links run both ways, so both ends are tested: a destroyed child leaves its parent's child list,
// focus and capture and its target's dependents, and a destroyed target takes its hook away from
// the component anchored to it.
TEST(WindowComponent, DestroyedComponentsLeaveEveryList)
{
    tEventLog events;
    cTestView parent(&events, "parent", false);
    cTestComponent target(&events, "target");
    place(parent, 0, 0, 400, 300);
    // On the heap, so that it can be destroyed while the parent and the target live on to be
    // examined.
    auto* child = new cTestComponent(&events, "child");
    parent.addComponent(child);
    parent.addComponent(&target);
    child->setHook(&target, C::EDGE_LEFT);
    parent.setFocus(child);
    parent.setMouseCapture(child);
    delete child;
    EXPECT_EQ(parent.getNChild(), 1u);
    EXPECT_EQ(parent.getChild(0), &target);
    EXPECT_EQ(parent.getFocusChild(), nullptr);
    EXPECT_EQ(parent.getCaptureChild(), nullptr);
    EXPECT_EQ(target.getNDependent(), 0);

    cTestComponent anchored(&events, "anchored");
    {
        cTestComponent gone(&events, "gone");
        anchored.setHook(&gone, C::EDGE_LEFT);
    }
    EXPECT_EQ(anchored.getNHook(), 0);
}

// A view does not own its children: this one is a local that outlives it. The view's destruction
// must clear the child's parent pointer and its hook, or both would point at a dead object.
TEST(WindowComponent, DestroyedViewLeavesNoParentBehind)
{
    tEventLog events;
    cTestComponent child(&events, "child");
    {
        cTestView parent(&events, "parent", false);
        parent.addComponent(&child);
        child.setHook(&parent, C::EDGE_RIGHT);
    }
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_EQ(child.getNHook(), 0);
}

// Setting the focus deep down marks each level above it: field in box, box in view, view in the
// perspective. Clearing works in both directions, as killFocus empties the view's focus child and
// a null focus on the view also takes the view's place in the perspective.
TEST(WindowComponent, FocusMarksAChainDownToTheTypingComponent)
{
    tEventLog events;
    cTestView view(&events, "view", false);
    cPerspective perspective;
    perspective.setView(0, &view);
    cTestComponent box(&events, "box"), field(&events, "field"), other(&events, "other");
    view.addComponent(&box);
    view.addComponent(&other);
    field.setParent(&box);

    box.setFocus(&field);
    EXPECT_EQ(box.getFocusChild(), &field);
    EXPECT_EQ(view.getFocusChild(), &box);
    EXPECT_EQ(perspective.getFocusView(), &view);

    // Focus moving to another child takes it from the first chain.
    view.setFocus(&other);
    EXPECT_EQ(box.getFocusChild(), nullptr);
    EXPECT_EQ(view.getFocusChild(), &other);

    perspective.killFocus();
    EXPECT_EQ(view.getFocusChild(), nullptr);
    EXPECT_EQ(perspective.getFocusView(), nullptr);

    view.setFocus(&box);
    view.setFocus(nullptr);
    EXPECT_EQ(perspective.getFocusView(), nullptr);
}

// The first key finds no focus child and is refused, though the view has a child. The list holds a
// single entry at the end, so that key did not reach the field.
TEST(View, KeysGoToTheFocusChild)
{
    tEventLog events;
    cTestView view(&events, "view", false);
    cTestComponent field(&events, "field");
    view.addComponent(&field);
    EXPECT_FALSE(view.IView::handleKeyevent(30, 1, 0));
    view.setFocus(&field);
    field.takeKeys = true;
    EXPECT_TRUE(view.IView::handleKeyevent(30, 1, 0));
    EXPECT_EQ(events, (tEventLog{"field key 30"}));
}

// Adding a component again changes neither the list nor the render target. Removing one that is
// not in the list leaves the list alone too, yet the render target is still told.
TEST(View, ChildrenListAndTheRenderTarget)
{
    tEventLog events;
    cTestView view(&events, "view");
    cPerspective perspective;
    // Done before the children are added, because the test view's render target is null until it
    // lies in a perspective.
    perspective.setView(0, &view);
    cTestComponent a(&events, "a"), b(&events, "b"), c(&events, "c"), stranger(&events, "stranger");
    view.addComponent(&a);
    view.addComponent(&b);
    view.addComponent(&a);
    view.addComponent(&c);
    EXPECT_EQ(view.getNChild(), 3u);
    EXPECT_EQ(view.target.added, (std::vector<IWindowComponent*>{&a, &b, &c}));
    view.removeComponent(&b);
    view.removeComponent(&stranger);
    ASSERT_EQ(view.getNChild(), 2u);
    EXPECT_EQ(view.getChild(0), &a);
    EXPECT_EQ(view.getChild(1), &c);
    EXPECT_EQ(view.target.removed, (std::vector<IWindowComponent*>{&b, &stranger}));
    EXPECT_EQ(b.getParent(), &view) << "the parent is left as it was";
}

// The view takes its own position off: 15, 25 becomes 5, 5. The first event inside is the mouse
// over, a change of the button mask a click or release, and an unchanged mask a move.
TEST_F(ViewTest, MouseEventsBecomeScriptCalls)
{
    mouse(15, 25, 0);
    mouse(16, 25, 1);
    mouse(16, 25, 3);
    mouse(16, 25, 1);
    mouse(20, 30, 1);
    mouse(21, 30, 0);
    EXPECT_EQ(scripts->calls, (std::vector<std::string>{
                                  "onMouseOver x=5.000000; y=5.000000; buttonState=0;",
                                  "onMouseClick x=6.000000; y=5.000000; buttonState=1;",
                                  "onMouseClick x=6.000000; y=5.000000; buttonState=3;",
                                  "onMouseRelease x=6.000000; y=5.000000; buttonState=1;",
                                  "onMouseMove x=10.000000; y=10.000000; buttonState=1;",
                                  "onMouseRelease x=11.000000; y=10.000000; buttonState=0;",
                              }));
    EXPECT_EQ(perspective->getCaptureView(), view);
}

TEST_F(ViewTest, LeavingWithoutButtonsReleasesThePerspectiveCapture)
{
    mouse(15, 25, 0);
    EXPECT_EQ(perspective->getCaptureView(), view);
    EXPECT_TRUE(view->IView::handleMouseevent(500, 500, 0, 1, 0)) << "held button keeps the view";
    EXPECT_FALSE(view->IView::handleMouseevent(500, 500, 0, 0, 0));
    EXPECT_EQ(perspective->getCaptureView(), nullptr);
    EXPECT_FALSE(view->isMouseInside());
}

TEST_F(ViewTest, ChildrenGetLocalCoordinatesUnlessAButtonIsHeld)
{
    // As a local it is destroyed when the test body ends, before TearDown deletes its view.
    cTestComponent child(&events, "child");
    place(child, 0, 0, 50, 50);
    view->addComponent(&child);
    events.clear();
    mouse(20, 30, 0); // view-local 10, 10: in the child
    EXPECT_EQ(events, (tEventLog{"child move 10,10 0"}));
    EXPECT_TRUE(scripts->calls.empty());

    // Pressed outside the child, the view keeps the events while the button is held.
    mouse(150, 90, 0);
    // The move without buttons has already taken the pointer off the child, so this press at 140,
    // 70 within the view belongs to the view itself.
    mouse(150, 90, 1);
    events.clear();
    mouse(20, 30, 1);
    EXPECT_EQ(events, (tEventLog{})) << "no child is offered a held-button event";
    EXPECT_EQ(scripts->calls.back(), "onMouseMove x=10.000000; y=10.000000; buttonState=1;");
}

TEST_F(ViewTest, NoScriptComponentNoCalls)
{
    // The fixture keeps its own pointer, so TearDown still deletes the script component.
    view->setScriptComponent(nullptr);
    mouse(15, 25, 0);
    mouse(15, 25, 1);
    EXPECT_TRUE(scripts->calls.empty());
}

// The screen point is a fraction of the view with y upwards; the mouse position is in pixels with
// y counted down from the perspective's height. So 0.5, 0.25 becomes 170 and 768 - 80 = 688. Both
// functions overwrite the array, which lets the second undo the first.
TEST_F(ViewTest, ScreenAndMouseTransformsAreInverse)
{
    place(*view, 10, 20, 320, 240);
    float point[2] = {0.5f, 0.25f};
    view->transformScreenToMousePosition(point);
    EXPECT_FLOAT_EQ(point[0], 320 * 0.5f + 10);
    EXPECT_FLOAT_EQ(point[1], 768 - (20 + 240 * 0.25f));
    view->transformMouseToScreenPosition(point);
    EXPECT_FLOAT_EQ(point[0], 0.5f);
    EXPECT_FLOAT_EQ(point[1], 0.25f);
}

// Each call logs the message once and leaves the point untouched, hence the exact comparison.
TEST(View, TransformsNeedAPerspective)
{
    LogScope log;
    tEventLog events;
    cTestView view(&events, "view", false);
    float point[2] = {0.5f, 0.5f};
    view.transformScreenToMousePosition(point);
    view.transformMouseToScreenPosition(point);
    EXPECT_EQ(log->count("No perspective set for view"), 2u);
    EXPECT_EQ(point[0], 0.5f);
    EXPECT_EQ(point[1], 0.5f);
}

TEST(View, FactoryAnswerConvertsBackToTheWindowPart)
{
    tEventLog events;
    cTestView view(&events, "view", false);
    // The cBase part of the view lies apart from its IView part, so the conversions back must
    // adjust the address and not merely reinterpret it.
    cBase* object = &view;
    EXPECT_EQ(toView(object), &view);
    EXPECT_EQ(toWindowComponent(object), static_cast<IWindowComponent*>(&view));
    EXPECT_EQ(toView(nullptr), nullptr);
}
