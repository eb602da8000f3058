/*
 * Drives a character component through a physics service and checks where its controller and its
 * owning object end up. The fixture prepares the service, box() lays static level geometry, make()
 * builds and places the component, and walk() runs frames of move, simulation and resolve in that
 * order. Results are read on two paths: at() gives the controller's centre, while placed and
 * turned receive the owner's world transform through update pointers. Tests with a script
 * environment also check values the component reads from it or writes into it.
 */
#include <cstring>
#include <memory>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "implementation/script/iscriptcomponent.h"
#include "physics/physicsinit.h"
#include "physics/physx/ncharacterphysicscomponent.h"
#include "physicsfixture.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

using physicstest::PhysicsService;

namespace {

// Hands the component a script environment, as a script component does.
class cEnvironmentHolder : public tNodeState<IScriptComponent> {
public:
    // The pointer is borrowed and never deleted here. Apart from getEnvironment() and the running
    // state, the methods are inert and only satisfy the interface.
    explicit cEnvironmentHolder(IScriptEnvironment* e) : environment(e) {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void print() override {}
    void echo() override {}
    void setObject(IObject*) override {}
    void setResource(IScriptResource*) override {}
    IScriptResource* getResource() override { return nullptr; }
    IScriptEnvironment* getEnvironment() override { return environment; }
    int32_t getState() override { return SCRIPT_STATE_RUNNING; }
    void setState(int32_t) override {}
    IObject* getObject() override { return nullptr; }

    IScriptEnvironment* environment;
};

class CharacterPhysics : public PhysicsService {
protected:
    void SetUp() override
    {
        PhysicsService::SetUp();
        setKernelService(ClassID::PHYSICS, physics.get());
        // A table case sets the service up again on the same owner.
        if (object.getTransform()) return;
        object.setTransform(new cTransform);
        // Both pointers aim at fields of the fixture. They are registered once, because the early
        // return above keeps a second SetUp() from replacing the transform they hang on.
        object.getTransform()->registerUpdatePointer(&placed, UPDATE_WORLD_TRANSLATION);
        object.getTransform()->registerUpdatePointer(&turned, UPDATE_WORLD_ROTATION);
    }
    void TearDown() override
    {
        // The component goes first, because it was created from the service that the base class
        // tears down below.
        character.reset();
        setKernelService(ClassID::PHYSICS, nullptr);
        PhysicsService::TearDown();
    }

    // The controller has to exist before setPosition() can place it, so create() comes first; the
    // environment is bound before the component joins the service. The fixture keeps ownership,
    // and the returned pointer dies with the next make() or TearDown().
    cNCharacterPhysicsComponent* make(Vector3 at, IScriptEnvironment* environment = nullptr)
    {
        // This assignment destroys an earlier character before its holder is replaced further
        // down, so a component never outlives the script component it was bound to.
        character = std::make_unique<cNCharacterPhysicsComponent>();
        character->create(physics.get(), 0);
        character->setObject(&object);
        if (environment) {
            holder = std::make_unique<cEnvironmentHolder>(environment);
            character->bindEnvironment(nullptr, holder.get());
        }
        physics->addComponent(character.get());
        character->setPosition(at);
        return character.get();
    }

    // A static box between low and high corners, registered under the floor owner.
    void box(Vector3 low, Vector3 high, uint16_t group)
    {
        NxBoxShapeDesc shape;
        // The shape takes half extents and the actor takes the centre. Corners (-20, -1, -20) and
        // (20, 0, 20) give dimensions (20, 0.5, 20) around (0, -0.5, 0). With no body in the
        // descriptor the actor is static.
        shape.dimensions = NxVec3((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
        shape.group = group;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose.t = NxVec3((high.x + low.x) * 0.5f, (high.y + low.y) * 0.5f, (high.z + low.z) * 0.5f);
        // A failed ASSERT returns from this helper only: the test is marked as failed, but its
        // caller runs on.
        ASSERT_NE(physics->registerActor(desc, &level), nullptr);
    }

    // One frame of one 0.01 s step with that walking velocity (the service
    // steps while more than a step is due).
    void walk(Vector3 velocity, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The velocity is given anew in each frame, since none of it is left at the end of
            // one. At 2 m/s a frame covers 0.02 m.
            character->move(velocity);
            pass(0.0105f);
            character->resolve();
        }
    }

    // The controller is not checked for null, so this is only for a character whose creation
    // succeeded.
    NxExtendedVec3 at() const { return character->getController()->getPosition(); }

    physicstest::cFakeComponent level;
    cObject object;
    alignas(16) Vector4 placed;
    alignas(16) Matrix3 turned;
    std::unique_ptr<cEnvironmentHolder> holder;
    std::unique_ptr<cNCharacterPhysicsComponent> character;
};

// The controller's centre at rest: half the height, the radius and the skin.
constexpr double REST = 0.1 + 0.4 + 0.1;

TEST_F(CharacterPhysics, FallsToRestOnTheGroundAndStandsItsOwnerThere)
{
    box(Vector3(-20.0f, -1.0f, -20.0f), Vector3(20.0f, 0.0f, 20.0f), 2);
    make(Vector3(1.0f, 3.0f, 2.0f));
    EXPECT_EQ(character->getController()->getActor()->getGroup(), 5);
    // The drop from 3.0 to 0.6 takes about 25 frames at 0.0981 m each; the other frames show that
    // the character stays at rest.
    walk(Vector3(0.0f, 0.0f, 0.0f), 200);
    EXPECT_NEAR(at().y, REST, 0.01);
    EXPECT_NEAR(at().x, 1.0, 1e-5);
    // This tolerance is tighter than the one for the centre, because the owner is set on the group
    // 2 ground itself and not at a fixed distance below the centre.
    EXPECT_NEAR(placed.y, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.x, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.z, 2.0f, 1e-5f);
    // Facing stays the default (0, 0, 1): the placement is unturned.
    EXPECT_NEAR(turned.col[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.col[2].z, 1.0f, 1e-6f);
}

TEST_F(CharacterPhysics, MovesByTheVelocityOverTheSimulatedTimeOnly)
{
    make(Vector3(0.0f, 10.0f, 0.0f));
    walk(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(at().x, 0.01, 1e-5);
    // Gravity enters as a velocity of -9.81 and not as an acceleration, so one step of 0.01 s
    // lowers the centre by 0.0981.
    EXPECT_NEAR(at().y, 10.0 - 0.0981, 1e-5);
    // A frame without a step does not move it, and what was added is dropped.
    character->move(Vector3(5.0f, 0.0f, 0.0f));
    // 0.001 s is less than one step of 0.01 s, so nothing is simulated in this frame.
    pass(0.001f);
    character->resolve();
    EXPECT_NEAR(at().x, 0.01, 1e-5);
    EXPECT_EQ(character->getVelocity().x, 0.0f);
    EXPECT_EQ(character->getVelocity().y, 0.0f);
    // Standing still keeps the facing and still falls.
    character->move(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(character->getFacing().x, 1.0f);
    EXPECT_EQ(character->getVelocity().y, -9.81f);
    // Each call brings its own share of gravity: -9.81 from move() and -9.81 from this one make
    // -19.62. Only move() turns the character, so the added z velocity leaves the facing along x.
    character->addVelocity(Vector3(0.0f, 0.0f, -3.0f));
    EXPECT_EQ(character->getFacing().x, 1.0f);
    EXPECT_EQ(character->getVelocity().y, -19.62f);
    // Without ground of group 2 below, the owner stands 0.6 under the centre,
    // turned towards the walk: sideways, up, then the facing.
    walk(Vector3(0.0f, 0.0f, -2.0f));
    EXPECT_NEAR(placed.y, float(at().y) - 0.6f, 1e-5f);
    EXPECT_NEAR(turned.col[2].z, -1.0f, 1e-6f);
    // Sideways is up crossed with the facing: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0), which keeps the
    // three columns right-handed.
    EXPECT_NEAR(turned.col[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(turned.col[1].y, 1.0f, 1e-6f);
}

TEST_F(CharacterPhysics, ProbesTheWallInFrontForTheScript)
{
    struct tCase {
        uint16_t wallGroup;
        float expectedDistance, expectedHeight;
    };
    // From x = 0 the probe starts 0.5 below the centre, at y = 0.1; the wall
    // face is at x = 3 and its top at y = 2. Group 3 is not probed.
    const tCase cases[] = {{1, 3.0f, 1.9f}, {3, 0.0f, 0.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.wallGroup);
        // A fresh service drops the boxes of the previous row; otherwise its wall would still
        // stand in the same place and be probed too.
        TearDown();
        SetUp();
        box(Vector3(-20.0f, -1.0f, -20.0f), Vector3(20.0f, 0.0f, 20.0f), 2);
        box(Vector3(3.0f, 0.0f, -5.0f), Vector3(4.0f, 2.0f, 5.0f), c.wallGroup);
        cScriptEnvironment environment;
        environment.addParameter(SCRIPT_PARAMETER_FLOAT, "distanceToWall");
        environment.addParameter(SCRIPT_PARAMETER_FLOAT, "wallHeight");
        // Neither row expects -1, so the zeros of the second row prove that the component wrote
        // them and did not just leave the parameters alone.
        environment.setFloat("distanceToWall", -1.0f);
        environment.setFloat("wallHeight", -1.0f);
        make(Vector3(0.0f, float(REST), 0.0f), &environment);
        // The frame moves the centre to x = 0.01, yet 3.0 is expected within 0.001: the distance
        // is taken from where the character stood before the step.
        walk(Vector3(1.0f, 0.0f, 0.0f));
        float distance = 0.0f, height = 0.0f;
        ASSERT_TRUE(environment.getValue("distanceToWall", SCRIPT_PARAMETER_FLOAT, &distance, sizeof distance));
        ASSERT_TRUE(environment.getValue("wallHeight", SCRIPT_PARAMETER_FLOAT, &height, sizeof height));
        EXPECT_NEAR(distance, c.expectedDistance, 1e-3f);
        EXPECT_NEAR(height, c.expectedHeight, 1e-3f);
    }
}

TEST_F(CharacterPhysics, StopsAtWallsAndClimbsOnlyTheStepsTheScriptAllows)
{
    box(Vector3(-20.0f, -1.0f, -20.0f), Vector3(20.0f, 0.0f, 20.0f), 2);
    box(Vector3(2.0f, 0.0f, -5.0f), Vector3(4.0f, 0.4f, 5.0f), 2);
    cScriptEnvironment environment;
    environment.addParameter(SCRIPT_PARAMETER_FLOAT, "stepOffset");
    environment.setFloat("stepOffset", 0.3f);
    make(Vector3(0.0f, float(REST), 0.0f), &environment);
    // 150 frames could cover 3 m, twice the 1.5 m to the stopping point, so it is the 0.4 high
    // step that ends the walk. The centre stays the radius and the skin, 0.4 + 0.1, in front of
    // the face at x = 2.
    walk(Vector3(2.0f, 0.0f, 0.0f), 150);
    EXPECT_FLOAT_EQ(character->getController()->getStepOffset(), 0.3f);
    // The lower half sphere meets the step's edge a little past its face.
    EXPECT_NEAR(at().x, 2.0 - 0.5, 0.02);
    EXPECT_NEAR(at().y, REST, 0.01);
    // The new value takes effect without binding again, so the parameter is read while walking and
    // not just once at the start.
    environment.setFloat("stepOffset", 0.5f);
    // At most 2 m are added to x = 1.5, which keeps the character on the step, whose far side is
    // at x = 4.
    walk(Vector3(2.0f, 0.0f, 0.0f), 100);
    EXPECT_GT(at().x, 2.5);
    EXPECT_NEAR(at().y, 0.4 + REST, 0.01);
    EXPECT_NEAR(placed.y, 0.4f, 1e-3f);
}

TEST_F(CharacterPhysics, InvalidSizesAreReportedAndLeaveNoController)
{
    LogScope log;
    cNCharacterPhysicsComponent c;
    // The radius is set before create(), which builds and checks the descriptor from it.
    c.setRadius(0.0f);
    c.create(physics.get(), 0);
    EXPECT_TRUE(log->contains("desc.isValid()"));
    EXPECT_TRUE(log->contains("character != NULL"));
    EXPECT_EQ(c.getController(), nullptr);
    c.setObject(&object);
    // Without a controller these calls have to do nothing harmful, and resolve() still has to
    // report success.
    c.move(Vector3(1.0f, 0.0f, 0.0f));
    c.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(c.resolve());
}

TEST_F(CharacterPhysics, ThePhysicsInitMakesCharacterComponents)
{
    setKernelService(ClassID::PHYSICS, nullptr);
    initPhysics();
    cBase* made = getKernelObject(ClassID::PHYSICS_CHARACTER_COMPONENT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::PHYSICS_CHARACTER_COMPONENT);
    // This local pointer hides the fixture's member of the same name, which stays empty here. The
    // object came from the kernel, so it goes back through releaseKernelObject(), while the
    // factory is still registered.
    auto* character = static_cast<cNCharacterPhysicsComponent*>(made);
    EXPECT_EQ(character->getMass(), 1.0f);
    uint32_t mask[4] = {};
    character->getGroupsMask(mask[0], mask[1], mask[2], mask[3]);
    EXPECT_EQ(mask[3], 0xFFFFFFFFu);
    releaseKernelObject(made);
    shutdownPhysics();
    EXPECT_EQ(getKernelFactory(ClassID::PHYSICS_CHARACTER_COMPONENT), nullptr);
}

} // namespace
