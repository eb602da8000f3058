/*
 * Tests the undoable edits of cAction and the queue that keeps them. A typical test places objects
 * in a small level, selects them and calls an edit repeatedly on one action, as a mouse drag
 * would. The first call fixes the reference point and the original state, and later calls work
 * from those originals, so an edit replaces the previous one instead of adding to it. Undo and
 * redo then find the objects through the level, not through the selection. The queue tests need no
 * scene and use an action that merely records its calls.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../scene/scenetestsupport.h"
#include "base/action.h"
#include "base/actionqueue.h"
#include "implementation/base/ilevel.h"
#include "support/logcapture.h"

namespace {

constexpr float DEG = 3.14159265f / 180.0f;

// A level that only knows its instances by ID and name.
class cIdLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    // Searches the user value, which is where place() stores the ID. Null for an unknown ID is
    // what lets a test act as if an instance had been removed.
    IObject* getInstanceById(uint32_t id) override
    {
        for (IObject* o : objects)
            if (uint32_t(o->getUserValue()) == id) return o;
        return nullptr;
    }
    // Compares the full name, including the part in parentheses, and returns the first match in
    // order of placing.
    IObject* getInstanceByName(const char* name) override
    {
        for (IObject* o : objects)
            if (std::strcmp(o->getObjectName(), name) == 0) return o;
        return nullptr;
    }
    // The fixture deletes what is still in this list at teardown. A test that takes an object out
    // must delete it itself.
    std::vector<IObject*> objects;
};

class Action : public SceneFixture {
protected:
    void TearDown() override
    {
        // The selection list is a kernel service that outlives the objects, so it is emptied
        // before they are deleted. The base teardown comes last because the selection list is
        // still needed here.
        selection()->clearSelection();
        for (IObject* o : level.objects) delete o;
        level.objects.clear();
        SceneFixture::TearDown();
    }

    cSelectionList* selection() { return kernelService<cSelectionList>(ClassID::SELECTION_LIST); }

    // Creates an object, registers it with the level and leaves it unselected. The level owns it
    // until teardown.
    IObject* place(uint32_t id, const char* name, const Vector3& position, float angle = 0.0f,
                   const Vector3& lengths = Vector3(1, 1, 1))
    {
        cObject* o = newObject();
        o->setUserValue(int32_t(id));
        o->setObjectName(name);
        const Matrix3 r = Matrix3::rotationZ(angle);
        // Scaling the columns of the rotation gives each local axis its own length without
        // changing its direction. With lengths (2, 3, 4) the columns measure 2, 3 and 4 at any
        // angle, which is what axisLength() reads back.
        o->getTransform()->setRotation(Matrix3(r.col[0] * lengths.x, r.col[1] * lengths.y, r.col[2] * lengths.z));
        o->getTransform()->setPosition(Vector4(position, 1.0f));
        level.objects.push_back(o);
        return o;
    }

    static Matrix4 world(IObject* o)
    {
        Matrix4 m;
        // Registering writes the current world matrix into m at once. The pointer must be
        // unregistered before returning, or the transform would keep the address of a dead local.
        o->getTransform()->registerUpdatePointer(&m, UPDATE_WORLD_MATRIX);
        o->getTransform()->unRegisterUpdatePointer(&m);
        return m;
    }
    static Vector3 position(IObject* o) { return world(o).col[3].getXYZ(); }
    static float axisLength(IObject* o, int a) { return length(world(o).col[a].getXYZ()); }
    // The heading is that of the local x axis, as an angle from 0 up to a full turn, so a small
    // negative turn reads as nearly 360 degrees.
    static float angleOf(IObject* o) { return cAction::getAngle(world(o).col[0]); }

    static void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }

    cIdLevel level;
};

// An action that only counts what the queue does with it.
class cCountingAction : public cAction {
public:
    cCountingAction(int* deleted, std::string* trace, char label) : deleted(deleted), trace(trace), label(label) {}
    // The counter and the trace belong to the test and must outlive the queue, since this runs
    // when the queue deletes the action.
    ~cCountingAction() override { ++*deleted; }
    void undo() override { *trace += std::string("u") + label; }
    void redo() override { *trace += std::string("r") + label; }
    int* deleted;
    std::string* trace;
    char label;
};

} // namespace

TEST(ActionQueue, PushAfterUndoDropsTheRedoBranch)
{
    LogScope log;
    int deleted = 0;
    std::string trace;
    cActionQueue queue;
    queue.push(new cCountingAction(&deleted, &trace, 'a'));
    queue.push(new cCountingAction(&deleted, &trace, 'b'));
    // Top is the index of the last action done. It goes from 1 to 0 here while b stays in the
    // queue, ready for a redo, until the push of c deletes it and takes its place.
    queue.undo();
    queue.push(new cCountingAction(&deleted, &trace, 'c'));
    EXPECT_EQ(queue.getNActions(), 2);
    EXPECT_EQ(queue.getTop(), 1);
    EXPECT_EQ(deleted, 1) << "the undone action is deleted";
    queue.redo();
    EXPECT_EQ(trace, "ub") << "nothing above the top to redo";

    queue.undo();
    queue.undo();
    // This third undo finds top already at -1. The trace therefore gains just "uc" and "ua", and
    // the log holds three undos in all, counting the earlier one of b.
    queue.undo();
    EXPECT_EQ(trace, "ubucua") << "undo with nothing done does nothing";
    EXPECT_EQ(queue.getTop(), -1);
    EXPECT_EQ(log->count("Undo"), 3u);
    queue.redo();
    queue.redo();
    EXPECT_EQ(trace, "ubucuararc");
    EXPECT_EQ(log->count("Redo"), 2u);

    queue.clear();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(queue.getNActions(), 0);
    EXPECT_EQ(queue.getTop(), -1);
    queue.undo();
    queue.redo();
    EXPECT_EQ(log->count("Undo"), 3u) << "an empty queue logs nothing";
}

TEST(ActionQueue, DestructorDeletesItsActions)
{
    int deleted = 0;
    std::string trace;
    {
        cActionQueue queue;
        queue.push(new cCountingAction(&deleted, &trace, 'a'));
        queue.push(new cCountingAction(&deleted, &trace, 'b'));
        // The undone action is above the top but still owned by the queue, so the destructor has
        // to delete both.
        queue.undo();
    }
    EXPECT_EQ(deleted, 2);
}

// Each row gives a mode, a drag and the part of the drag that may reach the object. Mode 3 picks
// the axis with the largest absolute value: (5, -3, 1) keeps x, and in (3, -3, 0) the tie goes to
// y.
TEST_F(Action, MoveMasksTheDragByAxisMode)
{
    struct tCase {
        uint32_t mode;
        Vector3 drag;
        Vector3 expected;
        const char* what;
    } cases[] = {
        {0, {3, -4, 5}, {3, 0, 0}, "x only"},
        {1, {3, -4, 5}, {0, -4, 0}, "y only"},
        {2, {3, -4, 5}, {0, 0, 5}, "z only"},
        {3, {3, -3, 0}, {0, -3, 0}, "dominant: the tie goes to the later axis"},
        {3, {5, -3, 1}, {5, 0, 0}, "dominant x"},
        {3, {0, 0, 0}, {0, 0, 0}, "no drag"},
        {4, {3, -4, 5}, {3, -4, 5}, "all axes"},
    };
    IObject* o = place(7, "crate(models/crate.kmf)", Vector3(1, 2, 3));
    for (const tCase& c : cases) {
        selection()->clearSelection();
        selection()->select(o);
        cAction action;
        action.move(selection(), &level, Vector3(10, 10, 10), c.mode);
        // A detour far away that must leave no trace. The next call is measured from the first
        // point, (10, 10, 10), so the object ends at its original position plus the masked drag.
        action.move(selection(), &level, Vector3(50, 50, 50), c.mode);
        action.move(selection(), &level, Vector3(10, 10, 10) + c.drag, c.mode);
        EXPECT_EQ(action.getKind(), cAction::KIND_MOVE);
        expectNear(position(o), Vector3(1, 2, 3) + c.expected, c.what);
        action.undo();
        expectNear(position(o), Vector3(1, 2, 3), c.what);
    }
}

TEST_F(Action, MoveUndoAndRedo)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 0));
    IObject* b = place(2, "b(b.kmf)", Vector3(4, 0, 0), 30 * DEG);
    selection()->select(a);
    selection()->select(b);
    cAction action;
    action.move(selection(), &level, Vector3(0, 0, 0), cAction::MOVE_DOMINANT_AXIS);
    // x dominates the drag (2, 1, 0), so b goes from x = 4 to 6 and its y holds during the drag.
    action.move(selection(), &level, Vector3(2, 1, 0), cAction::MOVE_DOMINANT_AXIS);
    expectNear(position(b), Vector3(6, 0, 0), "dominant axis while dragging");
    action.undo();
    expectNear(position(a), Vector3(0, 0, 0), "undo");
    expectNear(position(b), Vector3(4, 0, 0), "undo");
    action.redo();
    expectNear(position(a), Vector3(2, 1, 0), "redo applies the whole drag");
    expectNear(position(b), Vector3(6, 1, 0), "redo applies the whole drag");
    EXPECT_NEAR(angleOf(b), 30 * DEG, 1e-5f) << "rotation untouched";
}

// For a single object the resulting angle is snapped, not the sweep. Starting at 10 degrees with
// steps of 15, a sweep of -3 gives 7 and snaps to 0, 3 gives 13 and snaps to 15, and 40 gives 50
// and snaps to 45.
TEST_F(Action, RotateSnapsASingleObjectToTheIncrement)
{
    IObject* o = place(1, "tower(tower.kmf)", Vector3(5, 5, 0), 10 * DEG, Vector3(2, 3, 4));
    struct tCase {
        float sweep;
        float expected;
    } cases[] = {{-3 * DEG, 0.0f}, {3 * DEG, 15 * DEG}, {40 * DEG, 45 * DEG}};
    for (const tCase& c : cases) {
        selection()->clearSelection();
        selection()->select(o);
        cAction action;
        EXPECT_TRUE(action.rotate(selection(), &level, 1.0f, cAction::ROTATE_SNAP, 15 * DEG));
        EXPECT_NEAR(angleOf(o), 10 * DEG, 1e-5f) << "the first call changes nothing";
        EXPECT_TRUE(action.rotate(selection(), &level, 1.0f + c.sweep, cAction::ROTATE_SNAP, 15 * DEG));
        const float a = angleOf(o);
        // An angle a hair below zero is reported as almost a full turn, so values above 6 radians
        // are brought down by one turn before comparing with 0.
        EXPECT_NEAR(a > 6.0f ? a - 6.2831855f : a, c.expected, 1e-4f) << "sweep " << c.sweep;
        EXPECT_NEAR(axisLength(o, 0), 2.0f, 1e-4f) << "scale kept";
        EXPECT_NEAR(axisLength(o, 1), 3.0f, 1e-4f);
        EXPECT_NEAR(axisLength(o, 2), 4.0f, 1e-4f);
        expectNear(position(o), Vector3(5, 5, 0), "a single object turns in place");
        action.undo();
        EXPECT_NEAR(angleOf(o), 10 * DEG, 1e-5f);
    }
}

// The pivot is the midpoint (1, 0, 1). A quarter turn takes the offset (-1, 0) of a to (0, -1),
// which puts a at (1, -1, 1), and b lands opposite at (1, 1, 1).
TEST_F(Action, RotateTurnsTheSelectionAboutItsCentre)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 1));
    IObject* b = place(2, "b(b.kmf)", Vector3(2, 0, 1));
    selection()->select(a);
    selection()->select(b);
    cAction action;
    action.rotate(selection(), &level, 0.5f, 0, 0.0f);
    action.rotate(selection(), &level, 0.5f + 90 * DEG, 0, 0.0f);
    expectNear(position(a), Vector3(1, -1, 1), "about the pivot");
    expectNear(position(b), Vector3(1, 1, 1), "about the pivot");
    EXPECT_NEAR(angleOf(a), 90 * DEG, 1e-4f);

    // Snapped relative turns of a group round the sweep to whole increments.
    action.rotate(selection(), &level, 0.5f + 50 * DEG, cAction::ROTATE_SNAP, 45 * DEG);
    // The sweep of 50 degrees rounds to one step of 45. The turn starts from the original
    // orientation, so the earlier 90 degrees are not added.
    EXPECT_NEAR(angleOf(b), 45 * DEG, 1e-4f);
    action.rotate(selection(), &level, 0.5f + 90 * DEG, cAction::ROTATE_OWN_PIVOT, 0.0f);
    // Switching to own pivots within the same action puts the positions back to the originals,
    // because the earlier turn about the centre is discarded.
    expectNear(position(a), Vector3(0, 0, 1), "each about its own position");

    action.undo();
    expectNear(position(b), Vector3(2, 0, 1), "undo");
    EXPECT_NEAR(angleOf(b), 0.0f, 1e-5f);
    action.redo();
    expectNear(position(b), Vector3(2, 0, 1), "redo gives what the edit left");
    EXPECT_NEAR(angleOf(b), 90 * DEG, 1e-4f);
}

TEST_F(Action, AbsoluteRotationPointsTheXAxis)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(3, 0, 0), 200 * DEG, Vector3(2, 1, 1));
    IObject* b = place(2, "b(b.kmf)", Vector3(-3, 0, 0), 45 * DEG);
    selection()->select(a);
    selection()->select(b);
    cAction action;
    // An absolute angle is a target and needs no reference, so a single call does the whole edit.
    // Both objects end at 90 degrees whatever their starting angle.
    EXPECT_TRUE(action.rotate(selection(), &level, 90 * DEG, cAction::ROTATE_ABSOLUTE, 0.0f));
    EXPECT_NEAR(angleOf(a), 90 * DEG, 1e-4f);
    EXPECT_NEAR(angleOf(b), 90 * DEG, 1e-4f);
    EXPECT_NEAR(axisLength(a, 0), 2.0f, 1e-4f);
    expectNear(position(a), Vector3(3, 0, 0), "the position stays");
    // Straight down the y axis gives 270 degrees, not -90.
    EXPECT_NEAR(cAction::getAngle(Vector4(0, -1, 0, 0)), 270 * DEG, 1e-4f);
}

// A graph node box on its own is refused: the edit returns false and records no instances, so
// there is nothing to undo. The two edits use separate actions so that neither can affect the
// other's record.
TEST_F(Action, AGraphNodeBoxIsNeitherTurnedNorScaled)
{
    IObject* box = place(4, "graphNode.graph.0001(/editor/box)", Vector3(1, 1, 0));
    selection()->select(box);
    cAction turn, grow;
    EXPECT_FALSE(turn.rotate(selection(), &level, 1.0f, cAction::ROTATE_ABSOLUTE, 0.0f));
    EXPECT_EQ(turn.getNOriginalInstances(), 0);
    EXPECT_FALSE(grow.scale(selection(), &level, Vector3(2, 2, 2), 0.1f, cAction::SCALE_ABSOLUTE, 0.0f));
    EXPECT_EQ(grow.getNOriginalInstances(), 0);
    EXPECT_NEAR(angleOf(box), 0.0f, 1e-6f);
    EXPECT_NEAR(axisLength(box, 0), 1.0f, 1e-6f);

    // With another object selected the box turns with it.
    selection()->select(place(5, "a(a.kmf)", Vector3(0, 0, 0)));
    cAction group;
    EXPECT_TRUE(group.rotate(selection(), &level, 1.0f, cAction::ROTATE_ABSOLUTE, 0.0f));
    // Both objects are recorded, the box included, so undo covers it as well.
    EXPECT_EQ(group.getNOriginalInstances(), 2);
}

TEST_F(Action, ScaleSnapsToWholeIncrements)
{
    struct tCase {
        float factor;
        float expected;
        const char* what;
    } cases[] = {
        {1.26f, 1.3f, "rounded to the nearest increment"},
        {0.01f, 0.1f, "at least one increment"},
        {1.0f, 1.0f, "unchanged"},
    };
    IObject* o = place(1, "a(a.kmf)", Vector3(2, 3, 4));
    for (const tCase& c : cases) {
        selection()->clearSelection();
        selection()->select(o);
        cAction action;
        const uint32_t flags = cAction::SCALE_UNIFORM | cAction::SCALE_KEEP_Z | cAction::SCALE_SNAP;
        // The first call sets the reference factor, and the second is applied relative to it.
        EXPECT_TRUE(action.scale(selection(), &level, Vector3(1, 1, 1), 0.1f, flags, 0.1f));
        EXPECT_TRUE(action.scale(selection(), &level, Vector3(c.factor, c.factor, 1), 0.1f, flags, 0.1f));
        EXPECT_NEAR(axisLength(o, 0), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(axisLength(o, 1), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(axisLength(o, 2), 1.0f, 1e-5f) << "z left alone";
        expectNear(position(o), Vector3(2, 3, 4), c.what);
        action.undo();
        EXPECT_NEAR(axisLength(o, 0), 1.0f, 1e-5f);
    }
}

// The x axis of the turned object is about (0, 1, 0) and that of the flipped one about (-1, 0, 0).
// Snapping by matrix component instead of axis length would go wrong on the near-zero or negative
// entries.
TEST_F(Action, ScaleSnapsTurnedAndFlippedObjectsByTheirLength)
{
    IObject* turned = place(1, "a(a.kmf)", Vector3(0, 0, 0), 90 * DEG);
    IObject* flipped = place(2, "b(b.kmf)", Vector3(0, 0, 0), 180 * DEG);
    for (IObject* o : {turned, flipped}) {
        selection()->clearSelection();
        selection()->select(o);
        const Matrix4 before = world(o);
        cAction action;
        const uint32_t flags = cAction::SCALE_UNIFORM | cAction::SCALE_KEEP_Z | cAction::SCALE_SNAP;
        action.scale(selection(), &level, Vector3(1, 1, 1), 0.1f, flags, 0.1f);
        action.scale(selection(), &level, Vector3(1.26f, 1.26f, 1), 0.1f, flags, 0.1f);
        EXPECT_NEAR(axisLength(o, 0), 1.3f, 1e-4f);
        EXPECT_NEAR(axisLength(o, 1), 1.3f, 1e-4f);
        // A positive dot product with the old axis means that it still points the same way. Length
        // alone could not show this, since a mirrored axis is just as long.
        EXPECT_GT(dot(world(o).col[0].getXYZ(), before.col[0].getXYZ()), 0.0f) << "not mirrored";
    }
}

// Each edit that takes a selection gets its own action and a null list. Every one must assert
// exactly once and return without touching the level or the frozen list, which gives eight log
// entries for eight calls.
TEST_F(Action, EditsWithoutASelectionListAreRefused)
{
    LogScope log;
    uint32_t* ids = nullptr;
    uint16_t count = 0;
    cAction a, b, c, d, e, f, g, h;
    a.move(nullptr, &level, Vector3(1, 1, 1), cAction::MOVE_ALL_AXES);
    EXPECT_FALSE(b.rotate(nullptr, &level, 1.0f, 0, 0.0f));
    EXPECT_FALSE(c.scale(nullptr, &level, Vector3(2, 2, 2), 0.1f, 0, 0.0f));
    d.flip(nullptr, &level);
    EXPECT_FALSE(e.resetOrientation(nullptr, &level));
    EXPECT_FALSE(f.select(nullptr, &level));
    EXPECT_FALSE(g.freeze(nullptr, &level, &ids, &count));
    h.rename(nullptr, &level, "x");
    EXPECT_EQ(log->count("selection != NULL"), 8u);
    EXPECT_EQ(count, 0);
}

TEST_F(Action, ScaleAbsoluteAndAboutThePivot)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 0), 30 * DEG, Vector3(1, 3, 5));
    IObject* b = place(2, "b(b.kmf)", Vector3(4, 0, 0));
    selection()->select(a);
    {
        cAction action;
        const float ng = cAction::NOT_GIVEN;
        // NOT_GIVEN leaves an axis at its present length, so (1, 3, 5) becomes (2, 3, 5).
        EXPECT_TRUE(action.scale(selection(), &level, Vector3(2, ng, ng), 0.1f, cAction::SCALE_ABSOLUTE, 0.0f));
        EXPECT_NEAR(axisLength(a, 0), 2.0f, 1e-4f);
        EXPECT_NEAR(axisLength(a, 1), 3.0f, 1e-4f);
        EXPECT_NEAR(axisLength(a, 2), 5.0f, 1e-4f);
        EXPECT_NEAR(angleOf(a), 30 * DEG, 1e-4f) << "direction kept";
        action.undo();
        EXPECT_NEAR(axisLength(a, 0), 1.0f, 1e-4f);
    }
    selection()->clearSelection();
    selection()->select(b);
    // With c at the origin and b at x = 4, the centre is x = 2. Doubling takes the offset of b
    // from 2 to 4, so b ends at x = 6.
    selection()->select(place(3, "c(c.kmf)", Vector3(0, 0, 0)));
    cAction action;
    action.scale(selection(), &level, Vector3(1, 1, 1), 0.1f, 0, 0.0f);
    action.scale(selection(), &level, Vector3(2, 2, 2), 0.1f, 0, 0.0f);
    expectNear(position(b), Vector3(6, 0, 0), "the offset from the centre grows");
    EXPECT_NEAR(axisLength(b, 0), 2.0f, 1e-5f);
    action.scale(selection(), &level, Vector3(2, 2, 2), 0.1f, cAction::SCALE_OWN_PIVOT, 0.0f);
    expectNear(position(b), Vector3(4, 0, 0), "each about its own position");
    action.scale(selection(), &level, Vector3(0.01f, 1, 1), 0.1f, 0, 0.0f);
    // The factor 0.01 on an axis of length 1 is stopped by the minimum length of 0.1, the argument
    // after the factor. No snap flag is needed for this.
    EXPECT_NEAR(axisLength(b, 0), 0.1f, 1e-5f) << "never shorter than the minimum";
    action.undo();
    expectNear(position(b), Vector3(4, 0, 0), "undo");
    EXPECT_NEAR(axisLength(b, 0), 1.0f, 1e-5f);
    action.redo();
    EXPECT_NEAR(axisLength(b, 0), 0.1f, 1e-5f) << "redo";
}

// Flipping turns the x axis around and keeps the position, so a second flip restores the matrix.
// Resetting drops both rotation and scale and leaves a pure translation.
TEST_F(Action, FlipAndResetOrientation)
{
    IObject* o = place(1, "a(a.kmf)", Vector3(1, 2, 3), 30 * DEG, Vector3(2, 1, 1));
    selection()->select(o);
    const Matrix4 before = world(o);
    cAction first, second;
    first.flip(selection(), &level);
    EXPECT_EQ(first.getKind(), cAction::KIND_FLIP);
    EXPECT_NEAR(world(o).col[0].x, -before.col[0].x, 1e-6f);
    expectNear(position(o), Vector3(1, 2, 3), "the position stays");
    second.flip(selection(), &level);
    expectMatrixNear(world(o).data(), before);
    // The later action is undone first, as the queue would do it, because each one restores the
    // state it found.
    second.undo();
    first.undo();
    expectMatrixNear(world(o).data(), before);

    cAction reset;
    EXPECT_TRUE(reset.resetOrientation(selection(), &level));
    expectMatrixNear(world(o).data(), Matrix4::translation(Vector3(1, 2, 3)));
    reset.undo();
    expectMatrixNear(world(o).data(), before);
    reset.redo();
    expectMatrixNear(world(o).data(), Matrix4::translation(Vector3(1, 2, 3)));

    cAction again;
    EXPECT_FALSE(again.resetOrientation(selection(), &level)) << "an unturned, unscaled object";
    // The kind is set even when the edit reports that nothing changed, so the return value, not
    // the kind, tells whether the action is worth keeping.
    EXPECT_EQ(again.getKind(), cAction::KIND_RESET_ORIENTATION);
}

TEST_F(Action, UndoSkipsInstancesTheLevelNoLongerHas)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 0));
    IObject* b = place(2, "b(b.kmf)", Vector3(1, 0, 0));
    selection()->select(a);
    selection()->select(b);
    cAction action;
    action.move(selection(), &level, Vector3(0, 0, 0), cAction::MOVE_ALL_AXES);
    action.move(selection(), &level, Vector3(0, 5, 0), cAction::MOVE_ALL_AXES);
    // The selection must let go of a before the level loses it. The level then returns null for ID
    // 1, and undo and redo have to pass over that entry and still handle b.
    selection()->clearSelection();
    level.objects.erase(level.objects.begin());
    action.undo();
    action.redo();
    expectNear(position(b), Vector3(1, 5, 0), "the remaining instance");
    // No longer in the level's list, so teardown will not delete it.
    delete a;
}

// The first call records the old selection, and later calls replace just the new one. Undo
// therefore goes back to a alone, while redo gives the latest pair.
TEST_F(Action, SelectRecordsBothSelections)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 0));
    IObject* b = place(2, "b(b.kmf)", Vector3(1, 0, 0));
    selection()->select(a);
    cAction action;
    EXPECT_TRUE(action.select(selection(), &level));
    EXPECT_FALSE(action.select(selection(), &level)) << "the same selection";
    selection()->clearSelection();
    selection()->select(b);
    // One object is selected before and after, so comparing counts would miss the change; the
    // contents have to be compared.
    EXPECT_TRUE(action.select(selection(), &level)) << "one replaced by another";
    selection()->select(a);
    EXPECT_TRUE(action.select(selection(), &level)) << "one more";
    EXPECT_EQ(action.getNNewInstances(), 2);

    action.undo();
    EXPECT_EQ(selection()->getCount(), 1);
    EXPECT_TRUE(selection()->isSelected(a));
    action.redo();
    EXPECT_EQ(selection()->getCount(), 2);
    EXPECT_TRUE(selection()->isSelected(b));
}

TEST_F(Action, FreezeUndoKeepsTheSettingsFileFrozen)
{
    IObject* a = place(1, "a(a.kmf)", Vector3(0, 0, 0));
    IObject* b = place(2, "b(b.kmf)", Vector3(1, 0, 0));
    IObject* c = place(3, "c(c.kmf)", Vector3(2, 0, 0));
    // Object 2 is frozen by the settings file.
    uint16_t count = 1;
    // The list is a malloc block passed by address together with its count, because freezing and
    // thawing change its size and may move it. It is released with free at the end.
    uint32_t* ids = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    ids[0] = 2;
    // Captures by reference, so each call sees the current block and count.
    auto frozen = [&] { return std::vector<uint32_t>(ids, ids + count); };

    selection()->select(a);
    selection()->select(b);
    selection()->select(c);
    // Allocated with new because the queue takes ownership on push and deletes it.
    auto* freeze = new cAction();
    EXPECT_TRUE(freeze->freeze(selection(), &level, &ids, &count));
    // Object 2 was in the list already and is not added twice; 1 and 3 are appended behind it. The
    // frozen objects also leave the selection.
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(selection()->getCount(), 0);
    cAction none;
    selection()->select(a);
    EXPECT_FALSE(none.freeze(selection(), &level, &ids, &count)) << "already frozen";

    cActionQueue queue;
    queue.push(freeze);
    queue.undo();
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2})) << "exactly the objects it froze";
    EXPECT_EQ(selection()->getCount(), 3) << "the selection comes back";
    queue.redo();
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2, 1, 3}));

    auto* thaw = new cAction();
    // The last argument is the number of leading entries to keep, here the one from the settings
    // file. {2, 1, 3} shrinks to {2}, and a second call has nothing left to remove and returns
    // false.
    EXPECT_TRUE(thaw->unFreezeAll(&ids, &count, 1));
    queue.push(thaw);
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2}));
    queue.undo();
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2, 1, 3}));
    queue.redo();
    EXPECT_EQ(frozen(), (std::vector<uint32_t>{2}));
    cAction nothing;
    EXPECT_FALSE(nothing.unFreezeAll(&ids, &count, 1));
    EXPECT_EQ(nothing.getNOriginalInstances(), 0);
    std::free(ids);
}

TEST_F(Action, RenameWarnsAboutATakenName)
{
    place(1, "a(a.kmf)", Vector3(0, 0, 0));
    IObject* b = place(2, "b(b.kmf)", Vector3(1, 0, 0));
    selection()->select(b);
    LogScope log;
    cAction action;
    action.rename(selection(), &level, "a(a.kmf)");
    EXPECT_TRUE(log->contains("An object with name \"a(a.kmf)\" already exists."));
    EXPECT_STREQ(b->getObjectName(), "a(a.kmf)") << "the rename still happens";
    // Two objects now share the name, and a search by name would find the other one first. Undo
    // must therefore reach b by something other than its name.
    action.undo();
    EXPECT_STREQ(b->getObjectName(), "b(b.kmf)");
    action.redo();
    EXPECT_STREQ(b->getObjectName(), "a(a.kmf)");
}

// An action that was never given an edit has no kind to undo, so both calls log an assertion and
// do nothing else that the test could see.
TEST_F(Action, AnEmptyActionAssertsOnUndo)
{
    LogScope log;
    cAction action;
    EXPECT_EQ(action.getKind(), cAction::KIND_NONE);
    action.undo();
    action.redo();
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
}

// An object name is an instance name followed by a file name in parentheses. Without an opening
// parenthesis the file name is null, and without a closing one it runs to the end of the text.
TEST(ActionNames, InstanceAndFileNameOfAnObjectName)
{
    struct tCase {
        const char* object;
        const char* instance;
        const char* file;
    } cases[] = {
        {"crate01(models\\crate.kmf)", "crate01", "models\\crate.kmf"},
        {"plain", "plain", nullptr},
        {"open(rest", "open", "rest"},
    };
    for (const tCase& c : cases) {
        char* instance = cAction::getInstanceName(c.object);
        char* file = cAction::getFileName(c.object);
        EXPECT_STREQ(instance, c.instance);
        EXPECT_STREQ(file, c.file);
        // Both results are malloc blocks owned by the caller. Freeing the null file name of
        // "plain" is allowed.
        std::free(instance);
        std::free(file);
    }
}
