/*
 * Checks a render component that turns a closed chain of graph nodes into flat geometry. The
 * fixture registers the factories, builds the ring through the graph and leaves it unattached, so
 * each test decides when the shape receives it. From there the tests follow rebuilds through
 * resolve, weights through the shape and the graph, and the dependency link made by insert. The
 * kernel context must outlive the graph and the shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/object/object.h"
#include "base/resource/loddata.h"
#include "base/resource/shapegeometry.h"
#include "base/scene/graph.h"
#include "base/scene/graphrendercomponent.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "render/rendercomponent.h"

namespace {

// Keeps each link as a blocker and dependent pair, with its flag at the same index in flags; the
// last argument is dropped.
struct cLinkRecorder : cDependencyGraph {
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t) override
    {
        links.push_back({blocker, dependent});
        flags.push_back(flag);
    }
    void removeLink(IDependencyNode*, IDependencyNode*) override {}
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> links;
    std::vector<uint8_t> flags;
};

class GraphShape : public testing::Test {
protected:
    GraphShape()
    {
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::RENDER_COMPONENT, R::FACTORY, createRenderComponent},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::GRAPH, R::FACTORY, createGraph},
            {ClassID::LOD_DATA, R::FACTORY, createLodData},
        };
        // Has to precede the createKernelObject call below, which finds the graph's factory by its
        // class ID.
        registerKernelClasses(rows);
        shape = new cGraphRenderComponent();
        graph = createKernelObject<IGraph>(ClassID::GRAPH);
        // A ring of ten nodes on a circle of radius 100, above the plane, linked
        // anticlockwise: the graph publishes its chain backwards, so the shape
        // receives it clockwise.
        for (int i = 0; i < 10; ++i) {
            // Steps of 36 degrees: node 0 is at (100, 0) and node 1 at about (80.9, 58.8).
            const float a = 6.2831853f * float(i) / 10.0f;
            graph->addNode(Vector4(100.0f * std::cos(a), 100.0f * std::sin(a), 5.0f, 0.0f));
        }
        // The modulo closes the ring by linking node 9 to node 0.
        for (uint32_t i = 0; i < 10; ++i) graph->linkNodes(i, (i + 1) % 10);
    }
    ~GraphShape() override
    {
        // The shape was made with new and is deleted, while the graph came from the kernel and is
        // released through it. Both must go before the context does.
        delete shape;
        releaseKernelObject(graph);
        destroyKernelContext();
    }

    IGraph* graph = nullptr;
    cGraphRenderComponent* shape = nullptr;
};

} // namespace

TEST_F(GraphShape, BuildsFromTheChainAndRebuildsOnlyOnChange)
{
    shape->setGraph(graph);
    EXPECT_EQ(graph->getShape(), shape);
    // Attaching the graph builds at once, before any resolve.
    EXPECT_EQ(shape->getRebuildCount(), 1u);
    EXPECT_GT(shape->getShapeGeometry()->getVertexCount(), 0u);
    // The nodes were placed at z = 5, so a zero in the first vertex's third float can't simply be
    // their height passed through.
    const float* positions = shape->getShapeGeometry()->getPositions();
    EXPECT_FLOAT_EQ(positions[2], 0.0f); // flattened into the x-y plane

    shape->resolve(); // the first pass after construction still rebuilds once
    // Later counts are relative to this value, so the test doesn't depend on how many builds the
    // setup took.
    const uint32_t settled = shape->getRebuildCount();
    shape->resolve();
    EXPECT_EQ(shape->getRebuildCount(), settled); // nothing moved

    // The node is moved directly and the shape isn't told; the next resolve has to notice by
    // itself.
    graph->getNodes()[3]->setPosition(Vector4(40.0f, -30.0f, 0.0f, 0.0f));
    shape->resolve();
    EXPECT_EQ(shape->getRebuildCount(), settled + 1);

    // The getter shows the new depth immediately, and by the end of the next resolve it has cost
    // exactly one rebuild.
    shape->setDepth(2.5f);
    EXPECT_FLOAT_EQ(shape->getDepth(), 2.5f);
    shape->resolve();
    EXPECT_EQ(shape->getRebuildCount(), settled + 2);
}

TEST_F(GraphShape, BumpsSpreadTriangularlyAroundTheRing)
{
    shape->setGraph(graph);
    shape->setVertexWeight(0, 1.0f, 2);
    // With a spread of 2 the weight is full at distances 0 and 1, half at 2 and zero from 3 on.
    // Entries 9 and 8 are distances 1 and 2 counted backwards over the end of the ring.
    const float expected[10] = {1.0f, 1.0f, 0.5f, 0, 0, 0, 0, 0, 0.5f, 1.0f};
    for (uint32_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(shape->getVertexWeight(i), expected[i]) << i;
    // A second identical write would read 4 if weights accumulated.
    shape->setVertexWeight(3, 2.0f, 0);
    EXPECT_FLOAT_EQ(shape->getVertexWeight(3), 2.0f);
    shape->setVertexWeight(3, 2.0f, 0);
    EXPECT_FLOAT_EQ(shape->getVertexWeight(3), 2.0f); // set, not added
    // Through the graph, by node ID.
    EXPECT_FLOAT_EQ(graph->getShapeVertexWeight(0) + graph->getShapeVertexWeight(9), 2.0f);
}

TEST_F(GraphShape, LinksAfterTheKernelTimerNode)
{
    struct cNode : tNodeState<IDependencyNode> {
        void print() override {}
        void echo() override {}
        void insert(cDependencyGraph*, int32_t) override {}
        void remove(cDependencyGraph*) override {}
        bool resolve() override { return true; }
    } timerNode;
    // The service must be set before insert, which looks the timer node up to link behind it. It
    // is withdrawn afterwards because timerNode is a local that dies with the test.
    setKernelService(ClassID::KERNEL_TIMER_NODE, &timerNode);
    cLinkRecorder recorder;
    // The 3 given here is expected back as the flag of the link.
    shape->insert(&recorder, 3);
    setKernelService(ClassID::KERNEL_TIMER_NODE, nullptr);
    // Stops the test on failure, since the lines below index the first link.
    ASSERT_EQ(recorder.links.size(), 1u);
    EXPECT_EQ(recorder.links[0].first, &timerNode);
    EXPECT_EQ(recorder.links[0].second, shape);
    EXPECT_EQ(recorder.flags[0], 3);
    EXPECT_NE(shape->getObject()->getComponent(OBJECT_RENDER_COMPONENT), nullptr);
}
