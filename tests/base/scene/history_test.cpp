/*
 * Checks the motion history of scene objects: the placement recorded by the manager, the motion
 * matrix derived from it, and the stencil IDs that group objects moving alike. Objects and
 * histories are made in pairs, and pass runs the steps of one frame in their fixed order. The
 * manager keeps the list of histories and the numbering, while each history answers for its own
 * object, so most effects of a manager call are read back through a history.
 */
#include <cmath>

#include "scenetestsupport.h"
#include "support/logcapture.h"

namespace {

class History : public SceneFixture {
protected:
    struct tMover {
        cObject* object;
        cHistoryComponent* history;
    };
    tMover addMover(float x)
    {
        // Creating the history through the manager puts it on the manager's list, which it needs
        // in order to get an ID.
        tMover m{newObject(), historyManager()->createHistoryComponent()};
        m.object->getTransform()->setPosition(Vector4(x, 0, 0, 0));
        m.object->setComponent(OBJECT_HISTORY_COMPONENT, m.history);
        return m;
    }
    // One pass: the manager records, then the objects move, then each history resolves.
    void pass(std::vector<tMover>& movers, const std::vector<Vector4>& moves)
    {
        // Recording has to come before the move; after it, recorded and current placement would be
        // equal and no motion would show. moves needs an entry for each mover, as both are read
        // with the same index.
        historyManager()->resolve();
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector4 p = transformOf(movers[i].object)->getLocalMatrix().getTranslation();
            movers[i].object->getTransform()->setPosition(p + moves[i]);
        }
        // Automatic IDs are given out in this order, so the first mover with a new motion gets the
        // lowest one available.
        for (tMover& m : movers) m.history->resolve();
    }
    void release(std::vector<tMover>& movers)
    {
        for (tMover& m : movers) delete m.object;
    }
};

} // namespace

TEST_F(History, FrameHistoryOfAMovingObject)
{
    std::vector<tMover> movers = {addMover(0)};
    cHistoryComponent* h = movers[0].history;
    pass(movers, {Vector4(0, 0, 0, 0)});
    pass(movers, {Vector4(0, 0, 0, 0)});
    EXPECT_EQ(h->getStencilId(), 0) << "a still object needs no ID";

    pass(movers, {Vector4(2, 0, 0, 0)});
    EXPECT_EQ(h->getStencilId(), 1);
    // The motion takes the current placement back to the recorded one.
    float motion[16], recorded[16];
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    h->getMotionMatrix(motion, identity, identity, identity);
    // Recorded at x = 0 and now at 2, so the way back is -2. Element 12 is the x translation.
    EXPECT_NEAR(motion[12], -2.0f, 1e-5f);
    h->getRecordedMatrix(recorded);
    EXPECT_FLOAT_EQ(recorded[12], 0.0f);

    pass(movers, {Vector4(3, 0, 0, 0)});
    h->getRecordedMatrix(recorded);
    EXPECT_FLOAT_EQ(recorded[12], 2.0f) << "the record follows one pass behind";
    h->getMotionMatrix(motion, identity, identity, identity);
    // The object is now at 2 + 3 = 5 with 2 recorded, and 2 - 5 = -3.
    EXPECT_NEAR(motion[12], -3.0f, 1e-5f);

    h->setIdentityMotion();
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    h->getMotionMatrix(motion, identity, scale, identity);
    EXPECT_FLOAT_EQ(motion[0], 2.0f) << "identity motion gives b x c";
    EXPECT_FLOAT_EQ(motion[12], 0.0f);
    release(movers);
}

TEST_F(History, StencilIdsGroupEqualMotion)
{
    std::vector<tMover> movers = {addMover(0), addMover(5), addMover(9), addMover(20)};
    pass(movers, {Vector4(1, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 0, 0)});
    EXPECT_EQ(movers[0].history->getStencilId(), 1);
    EXPECT_EQ(movers[1].history->getStencilId(), 1) << "same translation, same ID";
    EXPECT_EQ(movers[2].history->getStencilId(), 2);
    EXPECT_EQ(movers[3].history->getStencilId(), 0);

    // Numbering restarts every pass.
    pass(movers, {Vector4(0, 3, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(1, 0, 0, 0)});
    // An ID does not stay with a motion: (0, 3, 0) had ID 2 in the pass before and gets 1 here,
    // being first in line.
    EXPECT_EQ(movers[0].history->getStencilId(), 1);
    EXPECT_EQ(movers[3].history->getStencilId(), 2);

    // While frozen, IDs and records stay.
    historyManager()->setFrozen(true);
    float recordedBefore[16], recordedAfter[16];
    movers[0].history->getRecordedMatrix(recordedBefore);
    pass(movers, {Vector4(7, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 9, 0)});
    movers[0].history->getRecordedMatrix(recordedAfter);
    EXPECT_FLOAT_EQ(recordedAfter[12], recordedBefore[12]);
    EXPECT_EQ(movers[0].history->getStencilId(), 1);
    EXPECT_EQ(movers[3].history->getStencilId(), 2);
    historyManager()->setFrozen(false);
    release(movers);
}

TEST_F(History, AtMostTwentyNineIds)
{
    std::vector<tMover> movers;
    std::vector<Vector4> moves;
    for (int i = 0; i < 31; ++i) {
        movers.push_back(addMover(0));
        // Each move has a different length, so no two movers can share an ID and 31 are asked for.
        // Those past the limit get 0, the same value as an object that stands still.
        moves.push_back(Vector4(float(i + 1), 0, 0, 0));
    }
    pass(movers, moves);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(movers[i].history->getStencilId(), i + 1);
    EXPECT_EQ(movers[29].history->getStencilId(), 0);
    EXPECT_EQ(movers[30].history->getStencilId(), 0);
    release(movers);
}

TEST_F(History, FixedIdsComeFirst)
{
    std::vector<tMover> movers = {addMover(0), addMover(0)};
    historyManager()->setStencilId(movers[1].history, 3);
    EXPECT_EQ(historyManager()->getComponent(0), movers[1].history) << "a fixed ID moves ahead of automatic ones";
    pass(movers, {Vector4(1, 0, 0, 0), Vector4(0, 2, 0, 0)});
    EXPECT_EQ(movers[1].history->getStencilId(), 3);
    // Automatic numbering goes on after the fixed ID 3, so this mover gets 4 and not 1.
    EXPECT_EQ(movers[0].history->getStencilId(), 4);
    release(movers);
}

TEST_F(History, UndoAndTeardown)
{
    std::vector<tMover> movers = {addMover(4)};
    cObject* object = movers[0].object;
    object->getTransform()->setRotationQuaternion(Quat::rotation(0.5f, Vector3(0, 0, 1)));
    // Records x = 4 and an angle of 0.5, the state undoAll has to bring back.
    historyManager()->resolve();
    object->getTransform()->setRotationQuaternion(Quat::rotation(1.5f, Vector3(0, 0, 1)));
    object->getTransform()->setPosition(Vector4(8, 8, 0, 0));
    historyManager()->undoAll();
    const Matrix4& local = transformOf(object)->getLocalMatrix();
    EXPECT_NEAR(local.col[3].x, 4.0f, 1e-5f);
    EXPECT_NEAR(local.col[3].y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.col[0].x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(local.col[0].y, std::sin(0.5f), 1e-5f);

    // A destroyed component leaves the manager; an unlisted one gets no ID.
    EXPECT_EQ(historyManager()->getCount(), 1u);
    // Made by the kernel and not by the manager, so it is not listed. It belongs to no object
    // either, which is why the test deletes it itself.
    cHistoryComponent* stray = createKernelObject<cHistoryComponent>(ClassID::HISTORY_COMPONENT);
    release(movers);
    EXPECT_EQ(historyManager()->getCount(), 0u);
    LogScope log;
    EXPECT_EQ(historyManager()->generateStencilID(stray), 0);
    EXPECT_TRUE(log->contains("componentId < nHistoryComponent"));
    delete stray;
}

TEST_F(History, InsertLinksOwnerFirst)
{
    std::vector<tMover> movers = {addMover(0)};
    cRecordingGraph graph;
    movers[0].history->insert(&graph, 1);
    // Inserting twice must leave a single link, and one remove is then enough to clear it.
    movers[0].history->insert(&graph, 1);
    EXPECT_EQ(graph.links.size(), 1u);
    EXPECT_TRUE(graph.has(movers[0].object, movers[0].history));
    movers[0].history->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    release(movers);
}
