/*
 * Exercises scene objects through their whole life: filling component slots, entering and leaving
 * a graph, passing transforms on, resetting from script parameters and being destroyed. Fake
 * components count calls and append to sceneEvents(), while cRecordingGraph keeps the links it is
 * given, so the tests compare recorded effects. Ownership shapes each test's ending: an object
 * deletes most of its slots but not script and input, and components on the stack must be detached
 * before the object is deleted. Dummy, display, light and particle variants are checked for where
 * they differ from the plain object.
 */
#include <cstdio>
#include <cstring>

#include "base/scene/scenetestsupport.h"
#include "script/scriptcomponent.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"
#include "script/testscript.h"
#include "support/logcapture.h"

namespace {

// The struct returns raw pointers to all parts of the scene, so a test can still inspect what
// outlives the object. Pointers to parts the object owns dangle once it is deleted.
class Object : public SceneFixture {
protected:
    // An object with a fake component in every slot the graph cares about,
    // and two children in its tree.
    struct tScene {
        cObject* object;
        cFakeComponent* physics;
        cFakeRenderComponent* render;
        cFakeComponent* space;
        cObjectTreeComponent* tree;
        cFakeLightComponent* light;
        // Script and input are not deleted along with the object, so each test that calls
        // makeScene() deletes these two itself.
        cFakeComponent* script;
        cFakeComponent* input;
        cFakeComponent* history;
        cObject* children[2];
    };
    tScene makeScene()
    {
        tScene s{};
        s.object = newObject();
        s.physics = new cFakeComponent("physics");
        s.render = new cFakeRenderComponent();
        s.space = new cFakeComponent("space");
        // Unlike its neighbours this is a real component, because the children have to be
        // inserted, removed and deleted through it. Its own deletion leaves no entry in
        // sceneEvents().
        s.tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
        s.light = new cFakeLightComponent();
        s.script = new cFakeComponent("script");
        s.input = new cFakeComponent("input");
        s.history = new cFakeComponent("history");
        s.object->setComponent(OBJECT_PHYSICS_COMPONENT, s.physics);
        s.object->setComponent(OBJECT_RENDER_COMPONENT, s.render);
        s.object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, s.space);
        s.object->setComponent(OBJECT_TREE_COMPONENT, s.tree);
        s.object->setComponent(OBJECT_LIGHT_COMPONENT, s.light);
        s.object->setComponent(OBJECT_SCRIPT_COMPONENT, s.script);
        s.object->setComponent(OBJECT_INPUT_COMPONENT, s.input);
        s.object->setComponent(OBJECT_HISTORY_COMPONENT, s.history);
        // The loop variable is a reference to the array element, so each new object is stored in
        // s.children as well as added to the tree.
        for (cObject*& child : s.children) {
            child = newObject();
            s.tree->addChild(child);
        }
        return s;
    }
};

} // namespace

// Inserts and removes twice each, because both calls must be idempotent: the second insert may add
// no link and the second remove may not ask the graph for a link that is already gone.
TEST_F(Object, InsertLinksComponentsAndChildren)
{
    tScene s = makeScene();
    cRecordingGraph graph;
    s.object->insert(&graph, 1);
    s.object->insert(&graph, 1); // a second insert makes nothing new

    EXPECT_TRUE(graph.has(s.object, s.render));
    EXPECT_TRUE(graph.has(s.object, s.space));
    EXPECT_TRUE(graph.has(s.object, s.light));
    EXPECT_TRUE(graph.has(s.object, s.history));
    // The space component is a parent in its own right, with links to render and tree besides
    // those the object makes.
    EXPECT_TRUE(graph.has(s.space, s.render));
    EXPECT_TRUE(graph.has(s.space, s.tree));
    EXPECT_TRUE(graph.has(s.object, s.children[0]));
    EXPECT_TRUE(graph.has(s.object, s.children[1]));
    // The eight are four from the object to its components, two from the space component and two
    // from the object to its children. An exact count also catches a link that nobody looked for
    // by name.
    EXPECT_EQ(graph.links.size(), 8u) << "no link to physics, tree, script or input";
    for (uint8_t flag : graph.flags) EXPECT_EQ(flag, 1);
    EXPECT_EQ(s.physics->nInsert, 1);
    EXPECT_EQ(s.render->nInsert, 1);
    // The tree counts as inserted although the object has no direct link to it.
    EXPECT_TRUE(s.tree->isInserted());
    EXPECT_EQ(s.script->nInsert, 0) << "script and input components are inserted by their owners";
    EXPECT_EQ(s.input->nInsert, 0);
    EXPECT_TRUE(s.children[0]->isInserted());

    s.object->remove(&graph);
    s.object->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    // Stays 0 only if the second remove() returns without touching the graph.
    EXPECT_EQ(graph.nUnknownRemove, 0);
    EXPECT_EQ(s.physics->nRemove, 1);
    EXPECT_FALSE(s.children[1]->isInserted());

    // The object goes first and the two components it does not own follow, so it never sees a
    // deleted component in a slot.
    delete s.object;
    delete s.script;
    delete s.input;
}

TEST_F(Object, DestructionReleasesWhatItOwns)
{
    LogScope log;
    tScene s = makeScene();
    cFakeComponent* grandchildComponent = new cFakeComponent("grandchild render");
    // The label says render, but the component sits in the child's space slot. It only has to be
    // recognisable in the event list, where it proves that the child was destroyed before the
    // parent's own components.
    s.children[1]->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, grandchildComponent);
    delete s.object;
    const std::vector<std::string> expected = {"delete grandchild render", "delete physics", "delete render",
                                               "delete space", "delete light", "delete history"};
    EXPECT_EQ(sceneEvents(), expected) << "children first, then the owned slots in order";
    // Readable only because the script component survives the object. Its owner pointer must have
    // been cleared, or it would dangle.
    EXPECT_EQ(s.script->owner, nullptr) << "the script component no longer follows the dead object";
    // Has to come before the second half of the test, which provokes an assertion in the same log.
    EXPECT_FALSE(log->contains("ASSERT"));
    delete s.script;
    delete s.input;

    // An object still in the graph is reported, not silently freed.
    cRecordingGraph graph;
    cObject* inserted = newObject();
    inserted->insert(&graph, 1);
    delete inserted;
    EXPECT_TRUE(log->contains("ASSERT inserted == 0"));
}

TEST_F(Object, RenderAndLightFollowTheTransform)
{
    cObject* object = newObject();
    // The position is set before any component exists, so the value 1 read below shows that
    // setComponent() passes on the current transform and does not wait for the next change.
    object->getTransform()->setPosition(Vector4(1, 2, 3, 0));
    // Lives on the stack, as does the light below. The object would delete whatever is still in
    // those slots, so both are detached before it goes.
    cFakeRenderComponent render;
    object->setComponent(OBJECT_RENDER_COMPONENT, &render);
    // Element 12 is the x translation, the first float of the fourth column.
    EXPECT_FLOAT_EQ(render.world[12], 1.0f) << "written at once";
    EXPECT_EQ(render.owner, object);
    object->getTransform()->setPosition(Vector4(4, 0, 0, 0));
    EXPECT_FLOAT_EQ(render.world[12], 4.0f);

    cFakeLightComponent light;
    object->setComponent(OBJECT_LIGHT_COMPONENT, &light);
    EXPECT_FLOAT_EQ(light.world[12], 4.0f);

    auto* history = historyManager()->createHistoryComponent();
    object->setComponent(OBJECT_HISTORY_COMPONENT, history);
    // The history arrives after the render component, so filling the history slot has to look up
    // the render slot and notify it.
    EXPECT_EQ(render.history, history) << "the render component is told of the history";

    EXPECT_EQ(object->detachComponent(OBJECT_RENDER_COMPONENT), &render);
    EXPECT_EQ(object->detachComponent(OBJECT_LIGHT_COMPONENT), &light);
    object->getTransform()->setPosition(Vector4(9, 0, 0, 0));
    // Position 9 was set after detaching. A 9 here would mean that the transform still held a
    // pointer into the component, which would dangle once the component was gone.
    EXPECT_FLOAT_EQ(render.world[12], 4.0f) << "a detached component is no longer written";
    EXPECT_FLOAT_EQ(light.world[12], 4.0f);
    EXPECT_EQ(object->getComponent(OBJECT_RENDER_COMPONENT), nullptr);
    delete object;
    sceneEvents().clear();
}

TEST_F(Object, NamesAndSlotChecks)
{
    LogScope log;
    cObject* first = newObject();
    cObject* second = newObject();
    int a = 0, b = 0;
    // sscanf returns 1 as soon as the number converts, even if the text after it differs. The
    // complete form is compared for the second object further down.
    ASSERT_EQ(std::sscanf(first->getName(), "%d# Obj", &a), 1);
    ASSERT_EQ(std::sscanf(second->getName(), "%d# Obj", &b), 1);
    EXPECT_GE(a, 1);
    // The numbers are compared with each other and not with fixed values, because objects made
    // earlier in the same run also advance the counter.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(first->getObjectName(), nullptr);
    first->setObjectName("car");
    EXPECT_STREQ(first->getObjectName(), "car");
    EXPECT_STREQ(second->getName(), (std::to_string(b) + "# Obj").c_str()) << "object names leave node names alone";
    // A null name is logged and leaves the object without a name, so "car" is gone afterwards.
    first->setObjectName(nullptr);
    EXPECT_TRUE(log->contains("name != NULL"));
    EXPECT_EQ(first->getObjectName(), nullptr);
    EXPECT_EQ(first->getUserValue(), -1);

    // A slot outside 0..9 is reported instead of written.
    cFakeComponent stray("stray");
    first->setComponent(10, &stray);
    EXPECT_EQ(first->getComponent(10), nullptr);
    EXPECT_EQ(first->detachComponent(-1), nullptr);
    // One report each from setComponent(10), getComponent(10) and detachComponent(-1), which
    // covers both ends of the range. Since stray was never stored, deleting the object does not
    // touch it.
    EXPECT_EQ(log->count("index < OBJECT_COMPONENT_SLOTS"), 3u);
    delete first;
    delete second;
    sceneEvents().clear();
}

TEST_F(Object, ResetFromTheScriptEnvironment)
{
    LogScope log;
    cObject* object = newObject();
    object->reset(); // no script component: nothing
    // Differs from the script's 1, 2, 3, so the checks after reset() cannot pass on a position
    // that was there before.
    object->getTransform()->setPosition(Vector4(7, 7, 7, 0));

    auto* script = new cTestScript();
    script->parameters = {{SCRIPT_PARAMETER_VECTOR3, "initPosition"}, {SCRIPT_PARAMETER_MATRIX, "initRotation"}};
    cScriptResource resource(script);
    auto* component = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    component->setResource(&resource);
    IScriptEnvironment* env = component->getEnvironment();
    env->setVector3("initPosition", 1, 2, 3);
    // Three columns of three floats, a quarter turn about z: the first column is (0, 1, 0) and the
    // second (-1, 0, 0). Read as rows, the two signs tested below would be swapped. Nine floats
    // give the 36 bytes a matrix parameter needs.
    const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    env->setValue("initRotation", SCRIPT_PARAMETER_MATRIX, rotation, sizeof(rotation));
    object->setComponent(OBJECT_SCRIPT_COMPONENT, component);

    object->reset();
    const Matrix4& local = transformOf(object)->getLocalMatrix();
    EXPECT_FLOAT_EQ(local.col[3].x, 1.0f);
    EXPECT_FLOAT_EQ(local.col[3].z, 3.0f);
    EXPECT_FLOAT_EQ(local.col[0].y, 1.0f) << "the first column is floats 0-2";
    EXPECT_FLOAT_EQ(local.col[1].x, -1.0f);
    EXPECT_TRUE(log->lines().empty());
    // The component is taken out of its slot and loses its object before it is deleted, because
    // the object lives on and gets a second script component below.
    object->detachComponent(OBJECT_SCRIPT_COMPONENT);
    component->setObject(nullptr);
    delete component;

    // Parameters of the wrong size are reported and not read.
    auto* wrong = new cTestScript();
    // Both names are right but the sizes are not: 4 bytes where a position needs 12, and 12 where
    // a rotation needs 36. Copying by name alone would read past the stored value.
    wrong->parameters = {{SCRIPT_PARAMETER_FLOAT, "initPosition"}, {SCRIPT_PARAMETER_VECTOR3, "initRotation"}};
    cScriptResource wrongResource(wrong);
    component = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    component->setResource(&wrongResource);
    object->setComponent(OBJECT_SCRIPT_COMPONENT, component);
    object->reset();
    EXPECT_TRUE(log->contains("parameter <initPosition> is of type 7 and size 4, not a vector of 12 bytes"));
    EXPECT_TRUE(log->contains("parameter <initRotation> is of type 9 and size 12, not a matrix of 36 bytes"));
    // Still 1 from the first reset, so a rejected parameter leaves the transform as it was.
    EXPECT_FLOAT_EQ(transformOf(object)->getLocalMatrix().col[3].x, 1.0f);
    delete object;
    delete component;
}

// A dummy comes with its own tree component and a fixed name without a number. It stores
// components and sets their owner as usual, but its transform does not drive them.
TEST_F(Object, DummyObject)
{
    auto* dummy = createKernelObject<cDummyObject>(ClassID::DUMMY_OBJECT);
    auto* other = createKernelObject<cDummyObject>(ClassID::DUMMY_OBJECT);
    EXPECT_EQ(dummy->classId, ClassID::DUMMY_OBJECT);
    EXPECT_STREQ(dummy->getName(), "Dummy Object");
    EXPECT_STREQ(other->getName(), "Dummy Object");
    auto* tree = dynamic_cast<cObjectTreeComponent*>(dummy->getComponent(OBJECT_TREE_COMPONENT));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getObject(), dummy);

    cFakeRenderComponent render;
    dummy->getTransform()->setPosition(Vector4(5, 0, 0, 0));
    dummy->setComponent(OBJECT_RENDER_COMPONENT, &render);
    EXPECT_FLOAT_EQ(render.world[12], 0.0f) << "a dummy's transform feeds no component";
    EXPECT_EQ(render.owner, dummy);
    auto* space = new cFakeComponent("space");
    dummy->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);

    cRecordingGraph graph;
    dummy->insert(&graph, 1);
    // A plain object with the same slots does get this link. Here the render component hangs from
    // the dummy alone, while the link from space to tree is still made.
    EXPECT_FALSE(graph.has(space, &render));
    EXPECT_TRUE(graph.has(space, tree));
    EXPECT_TRUE(graph.has(dummy, &render));
    dummy->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(dummy->detachComponent(OBJECT_RENDER_COMPONENT), &render);
    delete dummy;
    delete other;
    sceneEvents().clear();
}

TEST_F(Object, DisplayObjectBringsItsDisplay)
{
    auto* display = createKernelObject<cDisplayObject>(ClassID::DISPLAY_OBJECT);
    EXPECT_STREQ(display->getName(), "display Object");
    // Stands in for the display node. It is declared before the display object is created and
    // destroyed after it is deleted, so the parent pointer stays valid throughout.
    cFakeComponent parent("display");
    display->setParentNode(&parent);
    cRecordingGraph graph;
    display->insert(&graph, 1);
    display->insert(&graph, 1);
    EXPECT_TRUE(graph.has(&parent, display));
    // The display object inserts its parent as well, but only once for two insert() calls.
    EXPECT_EQ(parent.nInsert, 1);
    display->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    // Insertion and removal are not symmetric: remove() drops the link but leaves the parent
    // inserted.
    EXPECT_EQ(parent.nRemove, 0) << "the display stays in the graph";
    delete display;

    LogScope log;
    auto* orphan = createKernelObject<cDisplayObject>(ClassID::DISPLAY_OBJECT);
    orphan->insert(&graph, 1);
    EXPECT_TRUE(log->contains("parent != NULL"));
    orphan->remove(&graph);
    // The count covers the whole log, one report from insert() and one from remove(). Both return
    // normally without a parent.
    EXPECT_EQ(log->count("parent != NULL"), 2u);
    delete orphan;
    sceneEvents().clear();
}

TEST_F(Object, Holders)
{
    // Holders create their components by class id, so registering fakes here makes the hidden
    // creation visible and logs the later deletion.
    setKernelFactory(ClassID::LIGHT_COMPONENT, [] { return static_cast<cBase*>(new cFakeLightComponent()); });
    setKernelFactory(ClassID::SPACE_PARTITION_COMPONENT, [] { return static_cast<cBase*>(new cFakeComponent("space")); });
    auto* light = createKernelObject<cLight>(ClassID::LIGHT);
    ASSERT_NE(light->getObject(), nullptr);
    auto* lightComponent = dynamic_cast<cFakeLightComponent*>(light->getObject()->getComponent(OBJECT_LIGHT_COMPONENT));
    ASSERT_NE(lightComponent, nullptr);
    EXPECT_EQ(lightComponent->lightType, 0);
    EXPECT_NE(light->getObject()->getComponent(OBJECT_SPACE_PARTITION_COMPONENT), nullptr);
    releaseKernelObject(light);
    // Releasing the holder also destroys its object and the components in it, in slot order, with
    // space before light.
    EXPECT_EQ(sceneEvents(), (std::vector<std::string>{"delete space", "delete light"}));

    auto* particle = createKernelObject<cParticle>(ClassID::PARTICLE);
    ASSERT_NE(particle->getObject(), nullptr);
    // A particle's object gets no light component even though a factory for one is registered.
    EXPECT_EQ(particle->getObject()->getComponent(OBJECT_LIGHT_COMPONENT), nullptr);
    releaseKernelObject(particle);
    // Unregisters the fakes so that tests running later do not receive them.
    setKernelFactory(ClassID::LIGHT_COMPONENT, nullptr);
    setKernelFactory(ClassID::SPACE_PARTITION_COMPONENT, nullptr);
}
