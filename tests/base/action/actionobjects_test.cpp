// Inserting, deleting and duplicating level instances through actions, each
// with its undo and redo, on a small level that makes plain objects.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../scene/scenetestsupport.h"
#include "base/action.h"
#include "base/actionqueue.h"
#include "base/scene/graph.h"
#include "implementation/base/ilevel.h"

namespace {

// Models are file names; instances are plain objects named "<base>.<nnn>(<file>)".
class cModelLevel : public ILevel {
public:
    // The level owns its objects and graphs, so whatever a test leaves behind is freed here at the
    // latest.
    ~cModelLevel() override { clear(); }
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    // A model's id is its index in models, and a file asked for twice gives the same id: with the
    // tower loaded first and the gate second, another request for the tower returns 0 again.
    uint32_t loadObject(const char* fileName) override
    {
        for (uint32_t i = 0; i < models.size(); ++i)
            if (models[i] == fileName) return i;
        models.emplace_back(fileName);
        return uint32_t(models.size() - 1);
    }
    // Without a name the object is called after its file and that file's own counter. The counter
    // moves on even when a name is passed in, and the id comes from nextId either way.
    IObject* createObjectInstance(uint32_t objectId, const char* name, bool, IObject*) override
    {
        std::string base = models[objectId];
        // For a path without a slash find_last_of gives npos, and adding one wraps to 0, so the
        // whole string is kept.
        base = base.substr(base.find_last_of('/') + 1);
        char unique[64];
        // A new base starts counting at 0, so two towers and a gate become tower.000, tower.001
        // and gate.000.
        std::snprintf(unique, sizeof(unique), "%s.%03u", base.c_str(), counters[base]++);
        return make(objectId, name ? name : unique, nextId++);
    }
    // Brings an object back under an id given out before. nextId does not move and nothing looks
    // for a clash, so the id must not belong to an object still in the level.
    IObject* createObjectInstanceWithId(uint32_t objectId, const char* name, uint32_t id) override
    {
        return make(objectId, name, id);
    }
    void releaseInstance(IObject* instance) override
    {
        // An object enters the list once, in make(), so at most one entry goes. It leaves the list
        // before the delete, so later lookups do not meet a dangling pointer.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == instance) objects.erase(objects.begin() + long(i));
        delete instance;
    }
    // The id travels in the object's user value; make() stores it as int32_t and the cast here
    // turns it back. A null result is how the tests see that an object is gone.
    IObject* getInstanceById(uint32_t id) override
    {
        for (IObject* o : objects)
            if (uint32_t(o->getUserValue()) == id) return o;
        return nullptr;
    }
    // Compares the complete name including the file part, so "tower.000" alone finds nothing while
    // "tower.000(/castle/tower)" does.
    IObject* getInstanceByName(const char* name) override
    {
        for (IObject* o : objects)
            if (std::strcmp(o->getObjectName(), name) == 0) return o;
        return nullptr;
    }
    IGraph* getGraph(const char* name) override
    {
        // find() is used because operator[] would leave a null entry behind for a name that has no
        // graph.
        auto it = graphs.find(name);
        return it == graphs.end() ? nullptr : it->second;
    }
    IGraph* createGraph(const char* name) override { return graphs[name] = new cGraph(); }
    // Frees the graph as well as forgetting its name, so an IGraph pointer taken earlier is dead
    // afterwards and a test has to look the name up again. An unknown name is ignored.
    void removeGraph(const char* name) override
    {
        auto it = graphs.find(name);
        if (it == graphs.end()) return;
        delete it->second;
        graphs.erase(it);
    }
    // Also used between the cases of a looping test. models, counters and nextId are kept, so
    // numbering continues and objects of a later case do not reuse the ids of an earlier one.
    void clear()
    {
        for (IObject* o : objects) delete o;
        objects.clear();
        for (auto& g : graphs) delete g.second;
        graphs.clear();
    }
    std::map<std::string, IGraph*> graphs;

    IObject* make(uint32_t objectId, const char* name, uint32_t id)
    {
        auto* o = createKernelObject<cObject>(ClassID::OBJECT);
        o->setUserValue(int32_t(id));
        // The file is appended to whatever name comes in: "gate.000" becomes
        // "gate.000(/castle/gate)". Code that restores an object must pass the name without that
        // part, or it would appear twice.
        o->setObjectName((std::string(name) + "(" + models[objectId] + ")").c_str());
        objects.push_back(o);
        return o;
    }

    std::vector<std::string> models;
    std::map<std::string, uint32_t> counters;
    // Kept in order of creation, which levelNames() exposes; an object brought back by an undo
    // joins at the end, not at its old position.
    std::vector<IObject*> objects;
    uint32_t nextId = 1;
};

// Pairs the model level with the scene services of SceneFixture and adds readers that turn
// selection, level and graphs into strings, so that a whole state can be compared in one
// expectation.
class ActionObjects : public SceneFixture {
protected:
    void TearDown() override
    {
        // The selection refers to objects of the level, so it is emptied before they are deleted.
        // The level is a member and would otherwise free its objects only after the base TearDown
        // has run.
        selection()->clearSelection();
        level.clear();
        SceneFixture::TearDown();
    }
    cSelectionList* selection() { return kernelService<cSelectionList>(ClassID::SELECTION_LIST); }

    // lengthX becomes the length of the matrix's first column, so a test can give an object a
    // scale along x and later find it again as the length of col[0].
    IObject* place(const char* file, const Vector3& p, float lengthX = 1.0f)
    {
        IObject* o = level.createObjectInstance(level.loadObject(file), nullptr, false, nullptr);
        o->getTransform()->setRotation(Matrix3(Vector3(lengthX, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)));
        o->getTransform()->setPosition(Vector4(p, 1.0f));
        return o;
    }
    static Matrix4 world(IObject* o)
    {
        Matrix4 m;
        // Registering has to write the current matrix into m at once, since nothing else updates
        // it before the return. The pointer is taken back because m is a local and dies with this
        // call.
        o->getTransform()->registerUpdatePointer(&m, UPDATE_WORLD_MATRIX);
        o->getTransform()->unRegisterUpdatePointer(&m);
        return m;
    }
    static Vector3 position(IObject* o) { return world(o).col[3].getXYZ(); }
    // Names come in the order of selection, so comparing them also checks which object was
    // selected first.
    std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        for (uint16_t i = 0; i < selection()->getCount(); ++i) names.emplace_back(selection()->getSelected(i)->getObjectName());
        return names;
    }
    std::vector<std::string> levelNames()
    {
        std::vector<std::string> names;
        for (IObject* o : level.objects) names.emplace_back(o->getObjectName());
        return names;
    }

    // A chain graph 0 -> 1 -> ... of `n` nodes along x, made through actions.
    IGraph* chain(cActionQueue& queue, const char* name, uint32_t n, float y = 0.0f)
    {
        // Starts from an empty selection because a new node is linked from the selected one. Each
        // addGraphNode leaves its own node selected, which makes the next call continue the chain:
        // n = 4 gives 0>10,10>20,20>30,30.
        selection()->clearSelection();
        auto* create = new cAction();
        create->createGraph(selection(), &level, name, Vector3(0, y, 1));
        // An action has done its work before it is pushed; from here on the tests reach it only
        // through the queue.
        queue.push(create);
        for (uint32_t i = 1; i < n; ++i) {
            auto* add = new cAction();
            add->addGraphNode(selection(), &level, name, Vector3(10.0f * float(i), y, 1));
            queue.push(add);
        }
        return level.getGraph(name);
    }
    // Builds the name a node's box must carry: index 3 of graph.wall.0000 gives
    // "graphNode.graph.wall.0000.0003(/editor/box)". The result is null when no box has that name.
    IObject* box(const char* graph, uint32_t index)
    {
        char name[160];
        std::snprintf(name, sizeof(name), "graphNode.%s.%04u(/editor/box)", graph, index);
        return level.getInstanceByName(name);
    }
    // The graph as "x>x,x>x" of its nodes' x positions and links, in index order,
    // with "!" after a node whose box is not named for its index.
    std::string layout(const char* name)
    {
        IGraph* graph = level.getGraph(name);
        // A missing graph gives "-", so a test can expect a removed graph in the same way as any
        // other layout.
        if (!graph) return "-";
        std::string out;
        for (uint32_t i = 0; i < graph->getNNodes(); ++i) {
            IGraphNode* node = graph->getNodes()[i];
            Vector4 p;
            node->getPosition(p);
            if (i) out += ",";
            out += std::to_string(int(p.x));
            // Links are written by the x of their target, not by its index, so the text still
            // shows which nodes are joined after indices have changed.
            for (uint32_t k = 0; k < node->getNLinks(); ++k) {
                Vector4 q;
                node->getLinks()[k]->getPosition(q);
                out += ">" + std::to_string(int(q.x));
            }
            IObject* b = box(name, i);
            // The box is looked up by index and must also stand at the node's x. A box that kept
            // its old name after its node moved to another index is therefore noticed.
            if (!b || std::abs(position(b).x - p.x) > 1e-3f) out += "!";
        }
        return out;
    }

    cModelLevel level;
};

} // namespace

TEST_F(ActionObjects, InsertingThreeFilesIsOneStepThatUndoRemovesAndRedoBringsBackUnderTheSameIds)
{
    // Takes tower.000 and stays selected, so the undo has both an object to leave alone and an
    // earlier selection to restore.
    IObject* before = place("/castle/tower", Vector3(5, 5, 50));
    selection()->select(before);
    const char* files[] = {"/castle/tower", "/castle/gate", "/castle/tower"};
    cAction action;
    // The tower occurs twice in the list and must give two objects. With the last argument false
    // the position is used as it is, 100.4 and not 100.
    action.insertObjects(selection(), &level, files, 3, Vector3(100.4f, 200.6f, 89.0f), false);

    EXPECT_EQ(levelNames(), (std::vector<std::string>{"tower.000(/castle/tower)", "tower.001(/castle/tower)",
                                                      "gate.000(/castle/gate)", "tower.002(/castle/tower)"}));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"tower.001(/castle/tower)", "gate.000(/castle/gate)",
                                                         "tower.002(/castle/tower)"}));
    for (uint16_t i = 0; i < 3; ++i) {
        const Vector3 p = position(level.getInstanceById(action.getNewInstance(i)->instanceId));
        EXPECT_FLOAT_EQ(p.x, 100.4f);
        EXPECT_FLOAT_EQ(p.z, 89.0f);
    }
    // The id is noted before the undo deletes the object, since it is the only link between the
    // first gate and the one the redo makes.
    const uint32_t gateId = action.getNewInstance(1)->instanceId;

    action.undo();
    EXPECT_EQ(levelNames(), std::vector<std::string>{"tower.000(/castle/tower)"});
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"tower.000(/castle/tower)"}) << "the earlier selection is back";

    action.redo();
    ASSERT_NE(level.getInstanceById(gateId), nullptr);
    // The name must be handed back along with the id: a gate numbered afresh would be gate.001,
    // because the level's counter has already moved on.
    EXPECT_STREQ(level.getInstanceById(gateId)->getObjectName(), "gate.000(/castle/gate)");
    EXPECT_EQ(selection()->getCount(), 3);
    EXPECT_EQ(level.objects.size(), 4u);
}

TEST_F(ActionObjects, InsertingIn2DPutsTheObjectOnWholeUnits)
{
    const char* files[] = {"/castle/flag"};
    cAction action;
    action.insertObjects(selection(), &level, files, 1, Vector3(100.4f, 200.6f, 89.0f), true);
    const Vector3 p = position(selection()->getSelected(0));
    // Rounding is to the nearest unit, not downwards: 100.4 becomes 100 and 200.6 becomes 201.
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EXPECT_FLOAT_EQ(p.y, 201.0f);
}

TEST_F(ActionObjects, UndoOfADeletionRestoresIdNameAndPlacementAndRedoDeletesAgain)
{
    IObject* a = place("/castle/tower", Vector3(10, 20, 50), 2.0f);
    IObject* b = place("/castle/gate", Vector3(30, 40, 60));
    // Not selected, so it has to survive the deletion, the undo and the redo.
    place("/castle/flag", Vector3(0, 0, 0));
    // Both ids are read now because a and b point to deleted objects once the action has run.
    const uint32_t idA = uint32_t(a->getUserValue()), idB = uint32_t(b->getUserValue());
    selection()->select(a);
    selection()->select(b);
    cAction action;
    action.deleteInstances(selection(), &level);
    EXPECT_EQ(level.objects.size(), 1u);
    EXPECT_EQ(selection()->getCount(), 0);

    action.undo();
    ASSERT_NE(level.getInstanceById(idA), nullptr);
    ASSERT_NE(level.getInstanceById(idB), nullptr);
    // The restored tower is a new object with the old id, so the pointer has to be fetched again.
    a = level.getInstanceById(idA);
    EXPECT_STREQ(a->getObjectName(), "tower.000(/castle/tower)");
    EXPECT_NEAR(position(a).y, 20.0f, 1e-5f);
    EXPECT_NEAR(length(world(a).col[0].getXYZ()), 2.0f, 1e-5f) << "the scale comes back with the matrix";
    EXPECT_STREQ(level.getInstanceById(idB)->getObjectName(), "gate.000(/castle/gate)");
    EXPECT_EQ(selection()->getCount(), 2);

    action.redo();
    EXPECT_EQ(level.getInstanceById(idA), nullptr);
    EXPECT_EQ(level.getInstanceById(idB), nullptr);
    EXPECT_EQ(levelNames(), std::vector<std::string>{"flag.000(/castle/flag)"});
}

TEST_F(ActionObjects, DuplicatesKeepTheirSpacingAroundTheTargetAtTheirOldHeights)
{
    IObject* a = place("/castle/tower", Vector3(0, 0, 50), 3.0f);
    IObject* b = place("/castle/tower", Vector3(10, 0, 70));
    selection()->select(a);
    selection()->select(b);
    cAction action;
    // The sources stand at x 0 and 10, so their middle is 5. Moved to 640 they land at 635 and
    // 645. The target's z of 89 is not used: the copies stay at 50 and 70.
    action.duplicateInstances(selection(), &level, Vector3(640, 400, 89));
    ASSERT_EQ(action.getNNewInstances(), 2);
    IObject* copyA = level.getInstanceById(action.getNewInstance(0)->instanceId);
    IObject* copyB = level.getInstanceById(action.getNewInstance(1)->instanceId);
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    EXPECT_NEAR(position(copyA).x, 635.0f, 1e-4f);
    EXPECT_NEAR(position(copyB).x, 645.0f, 1e-4f);
    EXPECT_NEAR(position(copyA).y, 400.0f, 1e-4f);
    EXPECT_NEAR(position(copyA).z, 50.0f, 1e-4f);
    EXPECT_NEAR(position(copyB).z, 70.0f, 1e-4f);
    EXPECT_NEAR(length(world(copyA).col[0].getXYZ()), 3.0f, 1e-5f) << "the copy keeps its source's scale";
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"tower.002(/castle/tower)", "tower.003(/castle/tower)"}));

    // copyB is deleted by the undo, so only its id can lead to the object that the redo creates.
    const uint32_t copyId = uint32_t(copyB->getUserValue());
    action.undo();
    EXPECT_EQ(level.objects.size(), 2u);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"tower.000(/castle/tower)", "tower.001(/castle/tower)"}));
    action.redo();
    ASSERT_NE(level.getInstanceById(copyId), nullptr);
    EXPECT_STREQ(level.getInstanceById(copyId)->getObjectName(), "tower.003(/castle/tower)");
    EXPECT_EQ(selection()->getCount(), 2);
}

TEST_F(ActionObjects, NodeBoxNamesGiveTheirGraphAndIndex)
{
    char graph[64];
    uint32_t node = 99;
    // The last dot separates the index, since the graph's own name contains dots:
    // "graph.wall.0002.0005" splits into graph.wall.0002 and 5.
    ASSERT_TRUE(cAction::parseNodeName("graphNode.graph.wall.0002.0005(/editor/box)", graph, sizeof(graph), &node));
    EXPECT_STREQ(graph, "graph.wall.0002");
    EXPECT_EQ(node, 5u);
    EXPECT_FALSE(cAction::parseNodeName("tower.000(/castle/tower)", graph, sizeof(graph), &node));
    // The prefix is there, but no graph name or index follows it.
    EXPECT_FALSE(cAction::parseNodeName("graphNode.(/editor/box)", graph, sizeof(graph), &node));
    // Only 8 bytes are offered, while graph.wall.0002 needs 15 characters and a terminator.
    EXPECT_FALSE(cAction::parseNodeName("graphNode.graph.wall.0002.0005", graph, 8, &node)) << "a name too long for the buffer";
}

TEST_F(ActionObjects, AGraphGrowsByLinkedNodesAndUndoTakesThemBackToNothing)
{
    cAction create;
    create.createGraph(selection(), &level, "graph.wall.0000", Vector3(10, 20, 1));
    IGraph* graph = level.getGraph("graph.wall.0000");
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->getNNodes(), 1u);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"graphNode.graph.wall.0000.0000(/editor/box)"});
    EXPECT_NEAR(length(world(selection()->getSelected(0)).col[0].getXYZ()), 7.0f, 1e-5f) << "boxes are drawn 7 wide";

    cAction add;
    // No node is named in the call: the new one is linked from the node whose box is selected,
    // here the one that createGraph left selected.
    add.addGraphNode(selection(), &level, "graph.wall.0000", Vector3(30, 20, 1));
    ASSERT_EQ(graph->getNNodes(), 2u);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"graphNode.graph.wall.0000.0001(/editor/box)"});
    ASSERT_EQ(graph->getNodes()[0]->getNLinks(), 1u) << "the selected node links to the new one";
    EXPECT_EQ(graph->getNodes()[0]->getLinks()[0], graph->getNodes()[1]);
    Vector4 p;
    graph->getNodes()[1]->getPosition(p);
    EXPECT_FLOAT_EQ(p.x, 30.0f);

    // The undo has to remove the node, the link leading to it and its box, and select node 0
    // again. The graph itself stays, so the pointer held here remains usable.
    add.undo();
    ASSERT_EQ(graph->getNNodes(), 1u);
    EXPECT_EQ(graph->getNodes()[0]->getNLinks(), 0u);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"graphNode.graph.wall.0000.0000(/editor/box)"});
    add.redo();
    ASSERT_EQ(graph->getNNodes(), 2u);
    EXPECT_EQ(graph->getNodes()[0]->getNLinks(), 1u);
    EXPECT_NE(level.getInstanceByName("graphNode.graph.wall.0000.0001(/editor/box)"), nullptr) << "the box comes back by its name";

    // Undone newest first, as a queue would do it, so that create finds the graph with just its
    // own node.
    add.undo();
    create.undo();
    EXPECT_EQ(level.getGraph("graph.wall.0000"), nullptr) << "a graph left without nodes is removed";
    EXPECT_TRUE(level.objects.empty());
    create.redo();
    // The first graph was deleted with its last node, so the old pointer must not be used and the
    // graph is looked up by name.
    ASSERT_NE(level.getGraph("graph.wall.0000"), nullptr);
    EXPECT_EQ(level.getGraph("graph.wall.0000")->getNNodes(), 1u);
}

TEST_F(ActionObjects, LinksBetweenNodesAreMadeAndRemovedWithUndoAndRedo)
{
    cAction create, add1, add2;
    create.createGraph(selection(), &level, "graph.path.0000", Vector3(0, 0, 1));
    add1.addGraphNode(selection(), &level, "graph.path.0000", Vector3(10, 0, 1));
    add2.addGraphNode(selection(), &level, "graph.path.0000", Vector3(20, 0, 1));
    IGraph* graph = level.getGraph("graph.path.0000");
    ASSERT_EQ(graph->getNNodes(), 3u);
    // Read once and used to the end: the actions that follow change links, not the number of
    // nodes. At this point 0 links to 1 and 1 to 2, while node 2 has no link.
    IGraphNode** n = graph->getNodes();
    ASSERT_EQ(n[2]->getNLinks(), 0u);

    // Node 2 selected, linked to node 0.
    cAction link;
    // The link runs from the selected node to the one given, so it is stored in node 2 and closes
    // the ring.
    EXPECT_TRUE(link.addGraphLink(selection(), &level, "graph.path.0000", 0));
    ASSERT_EQ(n[2]->getNLinks(), 1u);
    EXPECT_EQ(n[2]->getLinks()[0], n[0]);
    cAction again;
    EXPECT_FALSE(again.addGraphLink(selection(), &level, "graph.path.0000", 0)) << "already linked";
    link.undo();
    EXPECT_EQ(n[2]->getNLinks(), 0u);
    link.redo();
    EXPECT_EQ(n[2]->getNLinks(), 1u);

    // All three selected: the links among them go, and come back on undo.
    selection()->clearSelection();
    // The level holds nothing but the three boxes here, so selecting its objects selects the whole
    // graph.
    for (IObject* o : level.objects) selection()->select(o);
    cAction unlink;
    EXPECT_TRUE(unlink.removeGraphLinks(selection(), &level));
    EXPECT_EQ(n[0]->getNLinks() + n[1]->getNLinks() + n[2]->getNLinks(), 0u);
    unlink.undo();
    // One link per node is the ring 0 -> 1 -> 2 -> 0 again, including the link added by hand.
    EXPECT_EQ(n[0]->getNLinks(), 1u);
    EXPECT_EQ(n[1]->getNLinks(), 1u);
    EXPECT_EQ(n[2]->getNLinks(), 1u);
    unlink.redo();
    EXPECT_EQ(n[0]->getNLinks() + n[1]->getNLinks() + n[2]->getNLinks(), 0u);
}

TEST_F(ActionObjects, DeletingAMiddleNodeKeepsTheGraphWholeAndUndoBringsItsLinksBack)
{
    cAction create, add1, add2;
    create.createGraph(selection(), &level, "graph.wall.0000", Vector3(0, 0, 1));
    add1.addGraphNode(selection(), &level, "graph.wall.0000", Vector3(10, 0, 1));
    add2.addGraphNode(selection(), &level, "graph.wall.0000", Vector3(20, 0, 1));
    IGraph* graph = level.getGraph("graph.wall.0000");
    // The box is remembered by id because its name will not do: after the deletion another box is
    // called ...0001.
    const uint32_t middleBox = uint32_t(level.getInstanceByName("graphNode.graph.wall.0000.0001(/editor/box)")->getUserValue());

    selection()->clearSelection();
    selection()->select(level.getInstanceById(middleBox));
    cAction remove;
    remove.deleteInstances(selection(), &level);
    ASSERT_EQ(graph->getNNodes(), 2u);
    EXPECT_EQ(level.objects.size(), 2u) << "one box per node";
    EXPECT_NE(level.getInstanceByName("graphNode.graph.wall.0000.0001(/editor/box)"), nullptr)
        << "the last node took the freed index and its box the index's name";
    // Node 0 linked to the deleted node, so that link must go as well or it would point to freed
    // memory.
    EXPECT_EQ(graph->getNodes()[0]->getNLinks(), 0u);

    remove.undo();
    ASSERT_EQ(graph->getNNodes(), 3u);
    ASSERT_NE(level.getInstanceById(middleBox), nullptr);
    uint32_t links = 0;
    for (uint32_t i = 0; i < 3; ++i) links += graph->getNodes()[i]->getNLinks();
    EXPECT_EQ(links, 2u) << "0 -> middle -> 2 again";
    remove.redo();
    // The redo has to find the same node once more, although the undo built it and its box anew.
    EXPECT_EQ(graph->getNNodes(), 2u);
    EXPECT_EQ(level.getInstanceById(middleBox), nullptr);
}

TEST_F(ActionObjects, DuplicatingNodesCopiesTheirGraphUnderTheNextFreeName)
{
    cAction create, add;
    create.createGraph(selection(), &level, "graph.wall.0000", Vector3(0, 0, 1));
    add.addGraphNode(selection(), &level, "graph.wall.0000", Vector3(10, 0, 1));
    selection()->clearSelection();
    for (IObject* o : std::vector<IObject*>(level.objects)) selection()->select(o);
    cAction duplicate;
    // The nodes' middle is x 5 and goes to 100, so the copies stand at 95 and 105. The name
    // graph.wall.0000 is taken, which makes 0001 the next free one.
    duplicate.duplicateInstances(selection(), &level, Vector3(100, 100, 1));
    IGraph* copy = level.getGraph("graph.wall.0001");
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getNNodes(), 2u);
    Vector4 p0, p1;
    copy->getNodes()[0]->getPosition(p0);
    copy->getNodes()[1]->getPosition(p1);
    EXPECT_FLOAT_EQ(p1.x - p0.x, 10.0f) << "the nodes keep their spacing";
    EXPECT_FLOAT_EQ(p0.x, 95.0f);
    uint32_t links = copy->getNodes()[0]->getNLinks() + copy->getNodes()[1]->getNLinks();
    EXPECT_EQ(links, 1u) << "the copy is linked like its source";
    EXPECT_EQ(selection()->getCount(), 2);

    duplicate.undo();
    EXPECT_EQ(level.getGraph("graph.wall.0001"), nullptr);
    EXPECT_EQ(level.objects.size(), 2u);
    duplicate.redo();
    // The undo removed the copied graph, so copy is a dead pointer and the name is looked up
    // again.
    ASSERT_NE(level.getGraph("graph.wall.0001"), nullptr);
    links = level.getGraph("graph.wall.0001")->getNodes()[0]->getNLinks() +
            level.getGraph("graph.wall.0001")->getNodes()[1]->getNLinks();
    EXPECT_EQ(links, 1u);
}

// Deleting nodes of a four-node chain and undoing gives every node back at
// its own index, with its box, its box's name and its links.
TEST_F(ActionObjects, UndoOfANodeDeletionPutsEveryNodeBackInItsPlace)
{
    const std::string whole = "0>10,10>20,20>30,30";
    // A freed index is filled by the last node, and the expected texts depend on the order of
    // removal. For {0, 1} the higher index goes first: 0,10,20,30 becomes 0,30,20 and then 20,30.
    // Starting with index 0 would end in 30,20 instead.
    const struct {
        std::vector<uint32_t> deleted;
        const char* left;
    } cases[] = {
        {{1, 3}, "0,20"},
        {{0, 1}, "20>30,30"},
        {{0}, "30,10>20,20>30"},
        {{3}, "0>10,10>20,20"},
        {{0, 1, 2, 3}, "-"},
    };
    for (const auto& c : cases) {
        cActionQueue queue;
        chain(queue, "graph.wall.0000", 4);
        ASSERT_EQ(layout("graph.wall.0000"), whole);
        std::vector<uint32_t> ids;
        // The layout shows positions and names but not identity, so the ids are kept to prove that
        // each index gets its own box back.
        for (uint32_t i = 0; i < 4; ++i) ids.push_back(uint32_t(box("graph.wall.0000", i)->getUserValue()));
        selection()->clearSelection();
        for (uint32_t i : c.deleted) selection()->select(box("graph.wall.0000", i));
        auto* remove = new cAction();
        remove->deleteInstances(selection(), &level);
        queue.push(remove);
        EXPECT_EQ(layout("graph.wall.0000"), c.left) << c.left;
        queue.undo();
        EXPECT_EQ(layout("graph.wall.0000"), whole) << c.left;
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(uint32_t(box("graph.wall.0000", i)->getUserValue()), ids[i]) << c.left << " node " << i;
        // The undo also selects the restored boxes again, as they were before the deletion.
        EXPECT_EQ(selection()->getCount(), int(c.deleted.size()));
        queue.redo();
        EXPECT_EQ(layout("graph.wall.0000"), c.left) << c.left;
        queue.undo();
        EXPECT_EQ(layout("graph.wall.0000"), whole) << c.left;
        // The next case builds a graph of the same name and needs an empty level. The actions are
        // dropped and the selection emptied before the objects they deal with are deleted.
        queue.clear();
        selection()->clearSelection();
        level.clear();
    }
}

// A right click on a node of one graph with nodes of others selected moves
// those graphs into the clicked one and links the selected nodes to it; one
// undo gives every graph back as it was.
TEST_F(ActionObjects, LinkingAcrossGraphsMergesThemAndUndoSplitsThemAgain)
{
    const struct {
        std::vector<std::pair<const char*, uint32_t>> selected;
        const char* merged;
        std::vector<const char*> gone;
    } cases[] = {
        // One node of B selected: B's nodes go to A's end, B's node 1 links to A's node 0.
        {{{"graph.wall.0001", 1}}, "0>10,10,0>10,10>0", {"graph.wall.0001"}},
        // A node of A and one of C: both link to A's node 0 (from A's node 1 and C's node 0).
        {{{"graph.wall.0000", 1}, {"graph.wall.0002", 0}}, "0>10,10>0,0>10>0,10", {"graph.wall.0002"}},
        // Nodes of B and C at once: both graphs move in.
        {{{"graph.wall.0001", 0}, {"graph.wall.0002", 1}}, "0>10,10,0>10>0,10,0>10,10>0",
         {"graph.wall.0001", "graph.wall.0002"}},
    };
    const char* names[] = {"graph.wall.0000", "graph.wall.0001", "graph.wall.0002"};
    for (const auto& c : cases) {
        cActionQueue queue;
        // The three chains have the same x positions and differ only in y, so their layouts are
        // the same text, "0>10,10".
        for (uint32_t g = 0; g < 3; ++g) chain(queue, names[g], 2, 100.0f * float(g));
        std::vector<std::string> before;
        for (const char* n : names) before.push_back(layout(n));
        std::vector<uint32_t> ids;
        for (const char* n : names)
            for (uint32_t i = 0; i < 2; ++i) ids.push_back(uint32_t(box(n, i)->getUserValue()));
        // Building the chains left the last new node selected; it would be linked too if it stayed
        // in the selection.
        selection()->clearSelection();
        for (const auto& s : c.selected) selection()->select(box(s.first, s.second));
        auto* link = new cAction();
        ASSERT_TRUE(link->addGraphLink(selection(), &level, "graph.wall.0000", 0)) << c.merged;
        queue.push(link);
        // The absence of "!" also shows that the moved boxes were renamed: in the first case B's
        // two nodes take the indices 2 and 3 of graph.wall.0000.
        EXPECT_EQ(layout("graph.wall.0000"), c.merged);
        for (const char* g : c.gone) EXPECT_EQ(level.getGraph(g), nullptr) << c.merged << " " << g;
        queue.undo();
        for (uint32_t g = 0; g < 3; ++g) {
            EXPECT_EQ(layout(names[g]), before[g]) << c.merged << " " << names[g];
            // Since the layouts are alike, only the ids can tell that a node went back to its own
            // graph. They are stored two per graph, so node 1 of the third graph is at 2 * 2 + 1 =
            // 5.
            for (uint32_t i = 0; i < 2; ++i)
                EXPECT_EQ(uint32_t(box(names[g], i)->getUserValue()), ids[g * 2 + i]) << c.merged;
        }
        queue.redo();
        EXPECT_EQ(layout("graph.wall.0000"), c.merged);
        queue.undo();
        EXPECT_EQ(layout("graph.wall.0001"), before[1]);
        queue.clear();
        selection()->clearSelection();
        level.clear();
    }
}
