/*
 * Tests the node graph through its public calls: links and removal, the position array it
 * publishes, the weights it passes to a shape, and saving and loading as XML. Graph and shape meet
 * in the published array: the graph writes count and positions through the pointers the shape
 * registered, and weights are addressed by place in that array, which runs opposite to the order
 * in which nodes are visited. The fake shape is registered as a kernel factory, so a loaded graph
 * gets one too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scene/graph.h"
#include "base/scene/transform.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Stands for the shape component: registers its record like the real one and
// keeps one weight per ring vertex with the same spread rule.
class cFakeShape : public tNodeState<IGraphShapeComponent> {
public:
    // The loader makes its shape through the factory, out of the test's sight, so the test finds
    // the newest instance here. It is valid until that shape is deleted, and SetUp clears it
    // before each test.
    static cFakeShape* last;
    cFakeShape() { last = this; }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return false; }
    void setGraph(IGraph* graph) override
    {
        graph->setShape(this);
        // Registering makes the graph write count at once, so weights can be sized on the next
        // line; before this call count would still be 0.
        graph->registerUpdatePointer(&count, &positions);
        weights.assign(count, 0.0f);
    }
    void setMaterial(const char* name) override { material = name; }
    const char* getMaterialName() override { return material.c_str(); }
    void setDepth(float d) override { depth = d; }
    float getDepth() override { return depth; }
    void setVertexWeight(uint32_t place, float weight, uint32_t spread) override
    {
        // The graph may have gained nodes since setGraph, which puts count ahead of the weights;
        // the new places start at 0.
        if (weights.size() < count) weights.resize(count, 0.0f);
        // A spread of 0 overwrites the weight, while a wider one adds to what is there. The early
        // return also keeps the division by spread below from dividing by zero.
        if (spread == 0) {
            weights[place] = weight;
            return;
        }
        weights[place] += weight;
        for (uint32_t d = 1; d <= spread; ++d) {
            // The falloff is linear and starts after the first neighbour: with weight 1 and spread
            // 2, distance 1 gets 1 * 2 / 2 = 1 and distance 2 gets 1 * 1 / 2 = 0.5.
            const float w = weight * float(spread + 1 - d) / float(spread);
            weights[(place + d) % count] += w;
            // Adding count first keeps the unsigned value from dropping below zero: place 0,
            // distance 2 and count 10 give (0 + 10 - 2) % 10 = 8. Taking d modulo count keeps this
            // true when the spread exceeds the ring.
            weights[(place + count - d % count) % count] += w;
        }
    }
    float getVertexWeight(uint32_t place) override { return place < weights.size() ? weights[place] : 0.0f; }
    IObject* getObject() override { return nullptr; }

    uint32_t count = 0;
    Vector4* positions = nullptr;
    std::vector<float> weights;
    std::string material;
    float depth = 0.0f;
};
cFakeShape* cFakeShape::last = nullptr;

cBase* createFakeShape()
{
    return new cFakeShape();
}

class Graphs : public ::testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassIDs::GRAPH_SHAPE_COMPONENT, createFakeShape);
        cFakeShape::last = nullptr;
    }
    void TearDown() override { destroyKernelContext(); }

    // A ring 0 -> 1 -> ... -> n-1 -> 0 with node i at (i, 2i, 0).
    static void makeRing(cGraph& graph, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) graph.addNode(Vector4(float(i), float(2 * i), 0.0f, 0.0f));
        // A second loop is needed because a link to an ID not below the node count is refused. The
        // modulo closes the ring; n = 1 would ask for a link from a node to itself, which is
        // refused too.
        for (uint32_t i = 0; i < n; ++i) graph.linkNodes(i, (i + 1) % n);
    }
    static Vector4 position(IGraph& graph, uint32_t id)
    {
        Vector4 p;
        graph.getNodes()[id]->getPosition(p);
        return p;
    }
    static uint32_t idOf(IGraph& graph, IGraphNode* node)
    {
        for (uint32_t i = 0; i < graph.getNNodes(); ++i)
            if (graph.getNodes()[i] == node) return i;
        return ~0u;
    }

    cTempFolder folder;
};

} // namespace

TEST_F(Graphs, LinksStayUniqueAndRemovalMovesTheLastNode)
{
    LogScope log;
    cGraph graph;
    for (int i = 0; i < 3; ++i) graph.addNode(Vector4(float(i), 0, 0, 0));
    IGraphNode* a = graph.getNodes()[0];
    IGraphNode* b = graph.getNodes()[1];
    IGraphNode* c = graph.getNodes()[2];
    graph.linkNodes(0, 1);
    graph.linkNodes(0, 1);
    EXPECT_EQ(a->getNLinks(), 1u);
    EXPECT_EQ(b->getNLinkedNodes(), 1u);
    graph.linkNodes(2, 0);
    graph.linkNodes(1, 2);

    graph.linkNodes(1, 1);
    EXPECT_TRUE(log->contains("node != this"));
    graph.linkNodes(0, 3);
    EXPECT_TRUE(log->contains("endID < nNodes"));
    // Links have a direction: 0 to 1 exists but 1 to 0 does not, so there is nothing to remove and
    // the call is logged.
    graph.unlinkNodes(1, 0);
    EXPECT_TRUE(log->contains("i != nLinks"));

    // The links are now 0 to 1, 2 to 0 and 1 to 2. Removing node 1 drops the two that touch it, at
    // both ends, and leaves c to a. Node c goes from ID 2 to ID 1, so a stored ID can go stale
    // while the node pointer stays good.
    graph.removeNode(1);
    ASSERT_EQ(graph.getNNodes(), 2u);
    EXPECT_EQ(graph.getNodes()[1], c); // the last node took the removed ID
    EXPECT_EQ(a->getNLinks(), 0u);
    ASSERT_EQ(c->getNLinks(), 1u);
    EXPECT_EQ(c->getLinks()[0], a);
    EXPECT_EQ(c->getNLinkedNodes(), 0u);
    ASSERT_EQ(a->getNLinkedNodes(), 1u);
    EXPECT_EQ(a->getLinkedNodes()[0], c);

    graph.switchNodes(0, 1);
    EXPECT_EQ(graph.getNodes()[0], c);
    graph.removeNode(2);
    EXPECT_TRUE(log->contains("nodeId < nNodes"));
}

TEST_F(Graphs, PublishedChainFollowsNodesAndMoves)
{
    cGraph graph;
    // Starts at a value other than 0, so the check below proves that registering alone writes the
    // count.
    uint32_t count = 99;
    Vector4* positions = nullptr;
    graph.registerUpdatePointer(&count, &positions);
    EXPECT_EQ(count, 0u); // no nodes yet

    graph.addNode(Vector4(1, 0, 0, 0));
    EXPECT_EQ(count, 1u); // node 0 without links
    graph.addNode(Vector4(2, 0, 0, 0));
    graph.addNode(Vector4(3, 0, 0, 0));
    // Nodes 1 and 2 cannot be reached from node 0 yet, so the chain is still one long.
    EXPECT_EQ(count, 1u);
    graph.linkNodes(0, 1);
    graph.linkNodes(1, 2);
    graph.linkNodes(2, 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(positions[0].x, 3.0f); // the last node visited comes first
    EXPECT_EQ(positions[1].x, 2.0f);
    EXPECT_EQ(positions[2].x, 1.0f);

    graph.getNodes()[1]->setPosition(Vector4(5, 6, 7, 0));
    EXPECT_EQ(positions[1].x, 5.0f);
    EXPECT_EQ(positions[1].y, 6.0f);
    EXPECT_EQ(positions[1].z, 7.0f);

    // Growing past the first capacity moves the array; moves still arrive.
    cGraph big;
    uint32_t bigCount = 0;
    Vector4* bigPositions = nullptr;
    big.registerUpdatePointer(&bigCount, &bigPositions);
    makeRing(big, 25);
    ASSERT_EQ(bigCount, 25u);
    // Node 0 is visited first and so lands in the last place, 25 - 1 = 24. The graph rewrites
    // bigPositions when the array moves, so read it afresh instead of keeping a copy.
    big.getNodes()[0]->setPosition(Vector4(-4, 0, 0, 0));
    EXPECT_EQ(bigPositions[24].x, -4.0f);
    big.removeNode(0); // the chain now starts at the old last node and stops where its links end
    EXPECT_EQ(bigCount, 1u);
}

TEST_F(Graphs, ShapeWeightsSpreadAroundTheRing)
{
    cGraph graph;
    makeRing(graph, 10);
    cFakeShape shape;
    shape.setGraph(&graph);
    ASSERT_EQ(shape.count, 10u);
    EXPECT_EQ(graph.getShape(), &shape);

    // Place p holds node 9 - p: the chain is published in reverse.
    graph.setShapeVertexWeight(4, 1.0f, 2);
    const float expected[10] = {0, 0, 0, 0.5f, 1, 1, 1, 0.5f, 0, 0};
    for (uint32_t p = 0; p < 10; ++p) EXPECT_FLOAT_EQ(shape.weights[p], expected[p]) << p;
    graph.setShapeVertexWeight(0, 2.0f, 0);
    EXPECT_FLOAT_EQ(shape.weights[9], 2.0f);
    EXPECT_FLOAT_EQ(graph.getShapeVertexWeight(0), 2.0f);
    graph.setShapeVertexWeight(9, 1.0f, 2); // place 0: the spread wraps to places 9, 8 and 1, 2
    // The spread adds to what is there: place 9 held 2 from the call before and gets 1 more, which
    // makes 3.
    const float wrapped[10] = {1, 1, 0.5f, 0.5f, 1, 1, 1, 0.5f, 0.5f, 3};
    for (uint32_t p = 0; p < 10; ++p) EXPECT_FLOAT_EQ(shape.weights[p], wrapped[p]) << p;

    LogScope log;
    uint32_t other = 0;
    Vector4* otherPositions = nullptr;
    graph.registerUpdatePointer(&other, &otherPositions);
    // With two update pointers registered the graph no longer has exactly one, and the weight call
    // logs that as a failed check.
    graph.setShapeVertexWeight(1, 1.0f, 0);
    EXPECT_TRUE(log->contains("nUpdatePointers == 1"));
}

TEST_F(Graphs, SaveAndLoadKeepPositionsLinksAndWeights)
{
    cGraph graph;
    makeRing(graph, 4);
    graph.addNode(Vector4(-1.5f, 2.25f, 8.0f, 0.0f)); // off the ring, linked from node 0 as a second link
    graph.linkNodes(0, 4);
    cFakeShape* shape = new cFakeShape();
    shape->setGraph(&graph);
    shape->setMaterial("road_edge");
    shape->setDepth(3.5f);
    // This weight, the depth and the coordinates are exact in binary, so they can be compared with
    // EXPECT_EQ after the trip through text.
    graph.setShapeVertexWeight(2, 0.75f, 0);
    const std::string path = folder.file("route.kgf");
    ASSERT_TRUE(graph.saveToKgf(path.c_str()));
    const std::string text = readWholeFile(path);
    EXPECT_NE(text.find("<?xml version=\"1.0\"?>"), std::string::npos);

    cGraphLoader loader;
    IGraph* loaded = loader.load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getNNodes(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        const Vector4 a = position(graph, i), b = position(*loaded, i);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
        IGraphNode* original = graph.getNodes()[i];
        IGraphNode* copy = loaded->getNodes()[i];
        ASSERT_EQ(original->getNLinks(), copy->getNLinks()) << i;
        for (uint32_t k = 0; k < original->getNLinks(); ++k)
            EXPECT_EQ(idOf(graph, original->getLinks()[k]), idOf(*loaded, copy->getLinks()[k]));
    }
    cFakeShape* loadedShape = cFakeShape::last;
    // If the loader had made no shape, last would still be the saved one; this rules out comparing
    // a shape with itself.
    ASSERT_NE(loadedShape, shape);
    EXPECT_EQ(loaded->getShape(), loadedShape);
    EXPECT_EQ(loadedShape->material, "road_edge");
    EXPECT_EQ(loadedShape->depth, 3.5f);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(loaded->getShapeVertexWeight(i), graph.getShapeVertexWeight(i)) << i;
    EXPECT_EQ(loaded->getShapeVertexWeight(2), 0.75f);
    // The shapes are deleted separately from the graphs that use them, the loaded one after its
    // graph.
    delete loaded;
    delete loadedShape;
    delete shape;
}

TEST_F(Graphs, MalformedFilesAreRefusedAndTheOldFileSurvives)
{
    const std::string header = "<?xml version=\"1.0\"?>\n<graph version=\"0.1\">";
    const std::string twoPoints = "<points><point id=\"0\"><position x=\"1\" y=\"0\" z=\"0\"/></point>"
                                  "<point id=\"1\"/></points>";
    // The first two rows name a node that is not there: two points give IDs 0 and 1, so 2 is too
    // large, and -1 read as unsigned is 4294967295. Edges in the message count from 0. The other
    // rows lack the edges element, stop inside a tag, or are empty.
    struct {
        const char* name;
        std::string text;
        const char* message;
    } rows[] = {
        {"end.kgf", header + twoPoints + "<edges><edge start=\"0\" end=\"2\"/></edges></graph>",
         "Invalid node ID: 2 in edge: 0 in file <"},
        {"start.kgf", header + twoPoints + "<edges><edge start=\"0\" end=\"1\"/><edge start=\"-1\" end=\"0\"/></edges></graph>",
         "Invalid node ID: 4294967295 in edge: 1 in file <"},
        {"noedges.kgf", header + twoPoints + "</graph>", "Graph load failed from <"},
        {"cut.kgf", header + twoPoints + "<edges><edge start=\"0\" en", "Graph load failed from <"},
        {"empty.kgf", "", "Graph load failed from <"},
    };
    cGraphLoader loader;
    for (const auto& row : rows) {
        // A fresh capture for each row, so a message from an earlier row cannot satisfy this one.
        LogScope log;
        const std::string path = folder.write(row.name, row.text);
        EXPECT_EQ(loader.load(path.c_str()), nullptr) << row.name;
        EXPECT_TRUE(log->contains(row.message)) << row.name << "\n" << log->all();
        EXPECT_TRUE(log->contains("Graph load failed from <")) << row.name;
    }
    {
        LogScope log;
        // The only point comes first, at index 0, but says ID 5. That is logged, and the load
        // still succeeds.
        const std::string path = folder.write("order.kgf", header + "<points><point id=\"5\"/></points><edges></edges></graph>");
        IGraph* graph = loader.load(path.c_str());
        ASSERT_NE(graph, nullptr) << log->all();
        EXPECT_TRUE(log->contains("Order of the points in the graph is inconsistent in <"));
        delete graph;
    }

    // A save that cannot be written leaves the previous file untouched.
    const std::string path = folder.file("keep.kgf");
    cGraph graph;
    graph.addNode(Vector4(1, 2, 3, 0));
    ASSERT_TRUE(graph.saveToKgf(path.c_str()));
    const std::string before = readWholeFile(path);
    LogScope log;
    EXPECT_FALSE(graph.saveToKgf(folder.file("missing/keep.kgf").c_str()));
    EXPECT_TRUE(log->contains("Failed to open file for writing: "));
    EXPECT_EQ(readWholeFile(path), before);
}

TEST_F(Graphs, RegisteredAsKernelClasses)
{
    setKernelFactory(ClassID::GRAPH, createGraph);
    IGraph* graph = createKernelObject<IGraph>(ClassID::GRAPH);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->classId, ClassID::GRAPH);
    releaseKernelObject(graph);
    cBase* loader = createGraphLoader();
    EXPECT_EQ(loader->classId, ClassID::GRAPH_LOADER);
    delete loader;
}
