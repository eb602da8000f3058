// A small scene run through the real dependency graph and solver.
#include <cstring>

#include "kernel/dependencysolver.h"
#include "scenetestsupport.h"
#include "script/scriptcomponent.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"
#include "script/testscript.h"

namespace {

using Scene = SceneFixture;

} // namespace

// The graph, objects, script and output buffers are all set up before the first pass, so a single
// resolve has to carry the script's write through car, wheel and cap. The second pass then shows
// that the init step is not repeated.
TEST_F(Scene, OnePassPushesPlacementsDownTheTree)
{
    cDependencyGraph graph;
    graph.setRootNode(timerNode());
    cQueueBasedDependencySolver solver;
    solver.setGraph(&graph);

    // A car with a wheel, the wheel with a hub cap, each drawn by a render component.
    cObject* car = newObject();
    auto* tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
    car->setComponent(OBJECT_TREE_COMPONENT, tree);
    auto* carRender = new cFakeRenderComponent("car render");
    car->setComponent(OBJECT_RENDER_COMPONENT, carRender);
    cObject* wheel = newObject();
    auto* wheelTree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
    wheel->setComponent(OBJECT_TREE_COMPONENT, wheelTree);
    auto* wheelRender = new cFakeRenderComponent("wheel render");
    wheel->setComponent(OBJECT_RENDER_COMPONENT, wheelRender);
    // This position is relative to the car, because the wheel becomes a child of the car's tree
    // component below. With the quarter turn in place, applying the car's move inside the wheel's
    // frame would send its 2 along y instead of x, so the expected matrices also pin the
    // multiplication order.
    wheel->getTransform()->setPosition(Vector4(1, 0, 0, 0));
    wheel->getTransform()->setRotationAngles(Vector3(0, 0, 1.5707964f));
    tree->addChild(wheel);
    cObject* cap = newObject();
    auto* capRender = new cFakeRenderComponent("cap render");
    cap->setComponent(OBJECT_RENDER_COMPONENT, capRender);
    cap->getTransform()->setPosition(Vector4(0, 0, 0.5f, 0));
    wheelTree->addChild(cap);

    // The car's script drives it forward by 2 along x in its init pass.
    auto* script = new cTestScript();
    script->parameters = {{SCRIPT_PARAMETER_OWNER_POSITION, "position"}};
    // The two lists put the script between the timer and the car, so its write is in place before
    // the car's placement is passed on in the same pass.
    script->blockers = {SCRIPT_DEPENDENCY_TIMER};
    script->dependents = {SCRIPT_DEPENDENCY_OWNER};
    script->onInit = [](IScriptEnvironment* env) { static_cast<float*>(env->getParameter("position"))[0] += 2.0f; };
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    system->registerScriptResource(new cScriptResource(script), "CarScript");
    auto* driver = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    driver->setResource(system->getScriptResource("CarScript"));
    driver->setObject(car);
    car->setComponent(OBJECT_SCRIPT_COMPONENT, driver);
    system->addScriptComponent(driver);

    // Derived values of the cap, registered before the pass.
    struct alignas(16) {
        Matrix4 world;
        Vector4 translation;
        float parent[16];
        float rotation[9];
    } cap_;
    cap->getTransform()->registerUpdatePointer(&cap_.world, UPDATE_WORLD_MATRIX);
    cap->getTransform()->registerUpdatePointer(&cap_.translation, UPDATE_WORLD_TRANSLATION);
    cap->getTransform()->registerUpdatePointer(cap_.parent, UPDATE_PARENT_MATRIX);
    cap->getTransform()->registerUpdatePointer(cap_.rotation, UPDATE_WORLD_ROTATION_FLOATS);
    // No pass has run and the struct has no initialiser, so this value was written by the
    // registration itself: car 0 + wheel 1 + cap 0 = 1.
    EXPECT_NEAR(cap_.translation.x, 1.0f, 1e-5f) << "before the pass the car has not moved";

    car->insert(&graph, 1);
    driver->insert(&graph, 1);
    solver.resolve(0, 0);

    EXPECT_EQ(script->nInit, 1);
    expectMatrixNear(carRender->world, Matrix4::translation(Vector3(2, 0, 0)));
    // The script's 2 plus the wheel's own 1 gives x = 3. The cap sits 0.5 along z, the axis of the
    // turn, so the wheel's rotation leaves that offset as it is.
    Matrix4 wheelWorld = Matrix4::fromRotation(Matrix3::rotationZ(1.5707964f), Vector3(3, 0, 0));
    Matrix4 capWorld = Matrix4::fromRotation(Matrix3::rotationZ(1.5707964f), Vector3(3, 0, 0.5f));
    expectMatrixNear(wheelRender->world, wheelWorld);
    expectMatrixNear(capRender->world, capWorld);
    expectMatrixNear(cap_.world.data(), capWorld);
    expectMatrixNear(cap_.parent, wheelWorld);
    EXPECT_NEAR(cap_.translation.x, 3.0f, 1e-5f);
    EXPECT_NEAR(cap_.translation.z, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(cap_.translation.w, 1.0f);
    // The nine floats run column by column: 0 to 2 hold (cos, sin, 0) = (0, 1, 0), and index 3
    // opens the second column with -sin = -1.
    EXPECT_NEAR(cap_.rotation[1], 1.0f, 1e-5f) << "the first column is the x axis turned onto y";
    EXPECT_NEAR(cap_.rotation[3], -1.0f, 1e-5f);

    // Every render component is reached through its object, once.
    for (const char* e : {"resolve car render", "resolve wheel render", "resolve cap render"})
        EXPECT_EQ(std::count(sceneEvents().begin(), sceneEvents().end(), e), 1) << e;

    // The next pass steps the script instead and leaves the placement.
    solver.resolve(0, 0);
    // No onStep is set, so nothing moves. A second init would add another 2 and put the cap at x =
    // 5.
    EXPECT_EQ(script->nStep, 1);
    expectMatrixNear(capRender->world, capWorld);

    // Both nodes leave the graph while they and the graph still exist. The driver outlives the
    // car, which it can do because losing its owner leaves it ownerless.
    car->remove(&graph);
    driver->remove(&graph);
    delete car;
    delete driver;
}
