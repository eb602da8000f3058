/*
 * Runs a cScriptComponent against a scripted test double and checks three things: the links it
 * makes from the script's dependency kinds, the copying of the owner's placement into and out of
 * the script's parameters, and its behaviour without an owner. The fixture makes one script and
 * one resource per test, and the tests fill in the script's lists and callbacks before
 * makeComponent ties the resource to a component. Placement is checked through a transform that
 * counts its setter calls, so a needless write can be told from a real one.
 */
#include <cstring>

#include "scenetestsupport.h"
#include "script/scriptcomponent.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"
#include "script/testscript.h"
#include "support/logcapture.h"

namespace {

// Counts the placement setters the script component calls.
class alignas(16) cCountingTransform : public cTransform {
public:
    // Counts, then forwards to the real setter, so the matrix still changes and a test can check
    // the call count and the resulting placement together.
    void setPosition(const Vector4& p) override
    {
        ++nSetPosition;
        cTransform::setPosition(p);
    }
    void setRotation(const Matrix3& r) override
    {
        ++nSetRotation;
        cTransform::setRotation(r);
    }
    int nSetPosition = 0, nSetRotation = 0;
};

class ScriptComponent : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        script = new cTestScript();
        resource = new cScriptResource(script);
    }
    // The resource goes while the kernel and script services still stand. Tests delete their
    // components before this point, since those were given the resource.
    void TearDown() override
    {
        delete resource;
        SceneFixture::TearDown();
    }
    // The resource is set before the owner, so the script's parameters are known when the owner
    // arrives. Owner may be null. The component is not put into the owner's slot here, so a test
    // that wants the owner's deletion to reach it must call setComponent itself.
    cScriptComponent* makeComponent(IObject* owner)
    {
        auto* component = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
        component->setResource(resource);
        component->setObject(owner);
        return component;
    }

    cTestScript* script = nullptr;
    cScriptResource* resource = nullptr;
};

} // namespace

TEST_F(ScriptComponent, LinksFromTheScriptsDependencyKinds)
{
    cObject* owner = newObject();
    cFakeComponent input("input");
    owner->setComponent(OBJECT_INPUT_COMPONENT, &input);
    cFakeComponent userBlocker("user blocker"), userDependent("user dependent");
    script->blockers = {SCRIPT_DEPENDENCY_TIMER, SCRIPT_DEPENDENCY_OWNER_INPUT, SCRIPT_DEPENDENCY_USER_DEFINED};
    // Matched to the kinds by index: the user-defined kind is third in blockers, so its node is
    // third here, and the nulls fill the places of kinds that find their own node.
    script->userBlockers = {nullptr, nullptr, &userBlocker};
    script->dependents = {SCRIPT_DEPENDENCY_OWNER, SCRIPT_DEPENDENCY_USER_DEFINED};
    script->userDependents = {nullptr, &userDependent};
    cScriptComponent* component = makeComponent(owner);

    cRecordingGraph graph;
    component->insert(&graph, 1);
    EXPECT_TRUE(graph.has(timerNode(), component));
    EXPECT_TRUE(graph.has(&input, component));
    EXPECT_TRUE(graph.has(&userBlocker, component));
    EXPECT_TRUE(graph.has(component, owner));
    EXPECT_TRUE(graph.has(component, &userDependent));
    // Three blockers and two dependents, with no link beyond those checked above.
    EXPECT_EQ(graph.links.size(), 5u);
    EXPECT_EQ(input.nInsert, 1) << "blockers are inserted, dependents are not";
    EXPECT_EQ(userDependent.nInsert, 0);
    component->remove(&graph);
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(input.nRemove, 1);

    // The input fake lives on the stack, so it has to leave its slot before the owner is deleted.
    // The component was never put in a slot, so it is cut from the owner by hand.
    owner->detachComponent(OBJECT_INPUT_COMPONENT);
    component->setObject(nullptr);
    delete owner;
    delete component;
    sceneEvents().clear();
}

TEST_F(ScriptComponent, KindsWithoutANodeMakeNoLink)
{
    LogScope log;
    script->blockers = {SCRIPT_DEPENDENCY_UNSUPPORTED, SCRIPT_DEPENDENCY_OWNER_INPUT, 9};
    script->dependents = {SCRIPT_DEPENDENCY_OWNER, SCRIPT_DEPENDENCY_UNSUPPORTED};
    // Without an owner even the owner and owner-input kinds have no node to offer. That makes all
    // five entries, three blockers and two dependents, end in the null message counted below.
    cScriptComponent* component = makeComponent(nullptr);
    cRecordingGraph graph;
    component->insert(&graph, 1);
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(log->count("ASSERT FAILED"), 2u);
    EXPECT_EQ(log->count("ntmp != NULL"), 5u);
    delete component;
}

TEST_F(ScriptComponent, OwnerPlacementInAndOut)
{
    cObject* owner = newObject();
    auto* counting = new cCountingTransform();
    // The object's own transform is released before the counting one takes its place; setTransform
    // is then given a pointer to a live object.
    releaseKernelObject(owner->getTransform());
    owner->setTransform(counting);
    counting->setPosition(Vector4(1, 2, 3, 0));
    // The call just above was the test's own, so it is taken out of the count.
    counting->nSetPosition = 0;

    script->parameters = {{SCRIPT_PARAMETER_OWNER_POSITION, "position"},
                          {SCRIPT_PARAMETER_OWNER_ROTATION, "rotation"},
                          {SCRIPT_PARAMETER_POINTER_2, "object"}};
    float seenAtInit[3] = {};
    // 12 bytes are the three floats of the position.
    script->onInit = [&](IScriptEnvironment* env) { std::memcpy(seenAtInit, env->getParameter("position"), 12); };
    float nextX = 1.0f;
    // Reads the parameter, changes x and writes all three floats back. nextX is captured by
    // reference, so the test can pick a new x between passes without replacing the callback.
    script->onStep = [&](IScriptEnvironment* env) {
        float p[3];
        std::memcpy(p, env->getParameter("position"), sizeof(p));
        p[0] = nextX;
        std::memcpy(env->getParameter("position"), p, sizeof(p));
    };
    cScriptComponent* component = makeComponent(owner);
    // The pointer parameter is filled when the owner is set, before any pass has run.
    EXPECT_EQ(component->getEnvironment()->getPointer("object"), owner);

    component->resolve();
    EXPECT_EQ(script->calls, std::vector<std::string>{"init"});
    EXPECT_FLOAT_EQ(seenAtInit[0], 1.0f) << "the owner's position is there already at init";
    EXPECT_FLOAT_EQ(seenAtInit[2], 3.0f);

    component->resolve(); // writes the same x: the transform is left alone
    EXPECT_EQ(counting->nSetPosition, 0);
    nextX = 6.0f;
    component->resolve();
    // x went from 1 to 6, so exactly one setter call follows.
    EXPECT_EQ(counting->nSetPosition, 1);
    EXPECT_FLOAT_EQ(counting->getLocalMatrix().col[3].x, 6.0f) << "moved in the same pass";

    script->onStep = [](IScriptEnvironment* env) {
        // Three columns in a row: x goes to (0, 1, 0), y to (-1, 0, 0), z stays. That is why
        // col[0].y is 1 afterwards.
        const float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        std::memcpy(env->getParameter("rotation"), quarterTurn, sizeof(quarterTurn));
    };
    component->resolve();
    EXPECT_EQ(counting->nSetRotation, 1);
    EXPECT_FLOAT_EQ(counting->getLocalMatrix().col[0].y, 1.0f);

    // Moving the owner is seen on the next pass.
    counting->setPosition(Vector4(-4, 0, 0, 0));
    // With no step callback the script writes nothing, so the -4 read below was copied from the
    // owner by the pass.
    script->onStep = nullptr;
    component->resolve();
    EXPECT_FLOAT_EQ(static_cast<float*>(component->getEnvironment()->getParameter("position"))[0], -4.0f);

    // The owner going first leaves the component ownerless, not dangling.
    owner->setComponent(OBJECT_SCRIPT_COMPONENT, component);
    delete owner;
    EXPECT_EQ(component->getObject(), nullptr);
    EXPECT_EQ(component->getEnvironment()->getPointer("object"), nullptr);
    component->resolve();
    delete component;
    EXPECT_EQ(script->nExit, 1);
}

TEST_F(ScriptComponent, WithoutOwnerOrObjectParameter)
{
    LogScope log;
    script->parameters = {{SCRIPT_PARAMETER_OWNER_POSITION, "position"}};
    script->onStep = [](IScriptEnvironment* env) { static_cast<float*>(env->getParameter("position"))[0] = 5.0f; };
    cScriptComponent* component = makeComponent(nullptr);
    component->resolve();
    // The first pass was the init, this one is the step, hence a step count of 1.
    component->resolve();
    EXPECT_EQ(script->nStep, 1);

    cObject* owner = newObject();
    component->setObject(owner); // no "object" parameter: nothing is written
    EXPECT_FALSE(log->contains("ASSERT"));
    // The position parameter is the only one declared, so one pointer is registered with the
    // transform, and clearing the owner takes it back.
    EXPECT_EQ(transformOf(owner)->getUpdatePointerCount(), 1u);
    component->setObject(nullptr);
    EXPECT_EQ(transformOf(owner)->getUpdatePointerCount(), 0u);
    delete owner;
    delete component;
}
