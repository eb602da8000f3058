#include <algorithm>
#include <cmath>

#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

TEST_F(PhysXScene, FixedTimingStepsWholeStepsAndCarriesTheRest)
{
    struct tCase {
        NxReal elapsed;
        NxU32 steps; // taken by this call
    };
    // Accumulated time: 0.004, 0.011 (one step), 0.006, 0.026 (two), then 0.5
    // that is cut to the eight steps of one call.
    const tCase cases[] = {{0.004f, 0}, {0.007f, 1}, {0.005f, 0}, {0.02f, 2}, {0.5f, 8}};
    for (const tCase& c : cases) {
        NxU32 before = scene->getStepCount();
        scene->simulate(c.elapsed);
        EXPECT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));
        EXPECT_EQ(scene->getStepCount() - before, c.steps) << c.elapsed;
    }
}

TEST_F(PhysXScene, BallFallsUnderGravityAndComesToRestOnTheFloorAsleep)
{
    ASSERT_NE(floor(0.0f), nullptr);
    NxActor* b = ball(NxVec3(0.0f, 2.0f, 0.0f));
    ASSERT_NE(b, nullptr);
    step(10);
    // Free fall for 0.1 s at 19.81 m/s^2.
    EXPECT_NEAR(b->getLinearVelocity().y, -1.981f, 0.05f);
    step(290);
    EXPECT_NEAR(b->getGlobalPosition().y, 0.4f, 0.02f);
    EXPECT_TRUE(b->isSleeping());

    b->addForce(NxVec3(0.0f, 70.0f * 500.0f, 0.0f), NX_FORCE, true);
    EXPECT_FALSE(b->isSleeping());
    step(1);
    EXPECT_GT(b->getLinearVelocity().y, 0.0f);
}

TEST_F(PhysXScene, ForceModesChangeTheVelocityByTheirOwnRules)
{
    scene->setGravity(NxVec3());
    struct tCase {
        NxForceMode mode;
        NxReal expected; // velocity after one step for a push of 100 on mass 50
    };
    const tCase cases[] = {
        {NX_FORCE, 100.0f / 50.0f * 0.01f},
        {NX_IMPULSE, 100.0f / 50.0f},
        {NX_VELOCITY_CHANGE, 100.0f},
        {NX_ACCELERATION, 100.0f * 0.01f},
    };
    for (const tCase& c : cases) {
        NxActor* b = ball(NxVec3(0.0f, 100.0f, 0.0f), 0, 0.5f, 50.0f);
        b->addForce(NxVec3(100.0f, 0.0f, 0.0f), c.mode, true);
        step(1);
        EXPECT_NEAR(b->getLinearVelocity().x, c.expected, c.expected * 1e-3f) << c.mode;
        scene->releaseActor(*b);
    }
}

TEST_F(PhysXScene, InvalidDescriptorsAreRefusedAndReported)
{
    NxSphereShapeDesc sphere;
    sphere.radius = 0.0f;
    NxActorDesc badShape;
    badShape.shapes.push_back(&sphere);
    EXPECT_EQ(scene->createActor(badShape), nullptr);

    NxSphereShapeDesc good;
    NxBodyDesc massless; // no mass and no density
    NxActorDesc noMass;
    noMass.shapes.push_back(&good);
    noMass.body = &massless;
    EXPECT_EQ(scene->createActor(noMass), nullptr);

    NxSphereShapeDesc badGroup;
    badGroup.group = 32;
    NxActorDesc outOfRange;
    outOfRange.shapes.push_back(&badGroup);
    EXPECT_EQ(scene->createActor(outOfRange), nullptr);

    NxActorDesc notFinite;
    notFinite.shapes.push_back(&good);
    notFinite.globalPose.t.x = NAN;
    EXPECT_EQ(scene->createActor(notFinite), nullptr);

    EXPECT_EQ(scene->getNbActors(), 0u);
    ASSERT_EQ(stream.errors.size(), 4u);
    for (const auto& e : stream.errors) EXPECT_EQ(e.code, NXE_INVALID_PARAMETER);
}

TEST_F(PhysXScene, StaticActorsRefuseDynamicOperations)
{
    NxActor* f = floor();
    f->addForce(NxVec3(1.0f, 0.0f, 0.0f), NX_FORCE, true);
    f->setLinearVelocity(NxVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(f->getLinearVelocity(), NxVec3());
    EXPECT_EQ(stream.errors.size(), 2u);
    EXPECT_FALSE(f->isSleeping());
}

TEST_F(PhysXScene, MaterialsTakeTheLowestFreeIndexAndTheDefaultStays)
{
    NxMaterial* defaultMaterial = scene->getMaterialFromIndex(0);
    ASSERT_NE(defaultMaterial, nullptr);
    NxMaterialDesc desc;
    desc.restitution = 0.5f;
    NxMaterial* a = scene->createMaterial(desc);
    NxMaterial* b = scene->createMaterial(desc);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getMaterialIndex(), 1);
    EXPECT_EQ(b->getMaterialIndex(), 2);
    scene->releaseMaterial(*a);
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    NxMaterial* c = scene->createMaterial(desc);
    EXPECT_EQ(c->getMaterialIndex(), 1);
    NxMaterialDesc back;
    c->saveToDesc(back);
    EXPECT_EQ(back.restitution, 0.5f);

    scene->releaseMaterial(*defaultMaterial);
    EXPECT_EQ(scene->getMaterialFromIndex(0), defaultMaterial);
    desc.restitution = 2.0f;
    EXPECT_EQ(scene->createMaterial(desc), nullptr);
    EXPECT_EQ(stream.errors.size(), 2u);
}

TEST_F(PhysXScene, RestitutionIsCombinedByTheStrongerMode)
{
    // The floor's material keeps the default (restitution 0, average); the
    // ball's is fully elastic. Averaged the ball bounces, with MIN it does not.
    NxMaterialDesc elastic;
    elastic.restitution = 1.0f;
    struct tCase {
        NxCombineMode mode;
        bool bounces;
    };
    const tCase cases[] = {{NX_CM_AVERAGE, true}, {NX_CM_MAX, true}, {NX_CM_MIN, false}, {NX_CM_MULTIPLY, false}};
    floor();
    for (const tCase& c : cases) {
        elastic.restitutionCombineMode = c.mode;
        NxMaterial* m = scene->createMaterial(elastic);
        NxActor* b = ball(NxVec3(0.0f, 1.4f, 0.0f));
        b->getShapes()[0]->setMaterial(m->getMaterialIndex());
        NxReal highest = 0.0f;
        bool falling = true;
        for (int i = 0; i < 100; ++i) {
            step(1);
            NxReal vy = b->getLinearVelocity().y;
            if (falling && vy > 0.0f) falling = false;
            if (!falling) highest = std::fmax(highest, b->getGlobalPosition().y);
        }
        if (c.bounces)
            EXPECT_GT(highest, 0.55f) << c.mode;
        else
            EXPECT_LT(highest, 0.45f) << c.mode;
        scene->releaseActor(*b);
        scene->releaseMaterial(*m);
    }
}

TEST_F(PhysXScene, TheMissingRuntimeCanBeSimulated)
{
    NxSimulateMissingRuntime(true, false);
    EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr), nullptr);
    EXPECT_NE(NxGetCookingLib(NX_PHYSICS_SDK_VERSION), nullptr);
    NxSimulateMissingRuntime(false, true);
    EXPECT_EQ(NxGetCookingLib(NX_PHYSICS_SDK_VERSION), nullptr);
    NxSimulateMissingRuntime(false, false);
    EXPECT_NE(NxGetCookingLib(NX_PHYSICS_SDK_VERSION), nullptr);

    NxSDKCreateError error = NXCE_NO_ERROR;
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, &stream, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
}

// The cap on an actor's spin holds for the step that meets it: the pose
// turns at the capped rate, about the axis it spun about.
TEST_F(PhysXScene, ASpinCapHoldsForTheStepThatMeetsIt)
{
    NxActor* spinning = ball(NxVec3(0.0f, 10.0f, 0.0f));
    spinning->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    spinning->setMaxAngularVelocity(1.0f);
    spinning->setAngularVelocity(NxVec3(0.0f, 8.0f, 6.0f));
    step(1);
    const NxMat33 m = spinning->getGlobalOrientation();
    // Turned by 1 rad/s over one step: the cosine of the angle is on the diagonal.
    const NxReal angle = std::acos(std::min(1.0f, (m.m[0][0] + m.m[1][1] + m.m[2][2] - 1.0f) / 2.0f));
    EXPECT_NEAR(angle, 1.0f * STEP, 0.1f * STEP);
    const NxVec3 w = spinning->getAngularVelocity();
    EXPECT_NEAR(w.magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(w.y / w.z, 8.0f / 6.0f, 1e-4f);
}

} // namespace

namespace {

// A dynamic box of half size 0.5 with the body description's mass frame.
NxActor* boxWithMassFrame(NxScene& scene, NxVec3 position, const NxMat34& massPose, NxVec3 inertia = NxVec3())
{
    NxBoxShapeDesc shape;
    shape.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    NxBodyDesc body;
    body.mass = 10.0f;
    body.massLocalPose = massPose;
    body.massSpaceInertia = inertia;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    desc.globalPose.t = position;
    return scene.createActor(desc);
}

} // namespace

// A box standing half over the edge of a ledge stays when the description
// puts its mass centre over the ledge and tips off when it puts it beyond.
TEST_F(PhysXScene, TheDescriptionsMassFramePlacesTheMassCentre)
{
    floor(0.0f, 0, NxVec3(5.0f, 1.0f, 5.0f)); // its edge at x = 5
    struct tCase {
        NxReal massX;
        bool staysOnTheLedge;
    };
    const tCase cases[] = {{-0.3f, true}, {0.3f, false}};
    for (const tCase& c : cases) {
        NxMat34 massPose;
        massPose.t = NxVec3(c.massX, 0.0f, 0.0f);
        NxActor* box = boxWithMassFrame(*scene, NxVec3(5.0f, 0.5f, 0.0f), massPose);
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->getCMassLocalPosition().x, c.massX, 1e-6f);
        EXPECT_NEAR(box->getCMassGlobalPosition().x, 5.0f + c.massX, 1e-5f);
        EXPECT_NEAR(box->getGlobalPosition().x, 5.0f, 1e-5f);
        step(200);
        if (c.staysOnTheLedge) {
            EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.02f);
            EXPECT_NEAR(box->getGlobalPosition().x, 5.0f, 0.02f);
            // The actor frame, not the mass centre, is where the shape is.
            NxRaycastHit hit;
            EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(5.45f, 3.0f, 0.0f), NxVec3(0.0f, -1.0f, 0.0f)),
                                                 NX_DYNAMIC_SHAPES, hit),
                      box->getShapes()[0]);
        } else {
            EXPECT_LT(box->getGlobalPosition().y, -0.5f);
        }
        scene->releaseActor(*box);
    }
}

// A given inertia is about the axes of the mass frame: turned a quarter
// about z, the easy axis of the inertia lies along the actor's y.
TEST_F(PhysXScene, TheDescriptionsMassFrameTurnsTheGivenInertia)
{
    scene->setGravity(NxVec3(0.0f, 0.0f, 0.0f));
    NxMat34 massPose;
    massPose.M.setRow(0, NxVec3(0.0f, -1.0f, 0.0f));
    massPose.M.setRow(1, NxVec3(1.0f, 0.0f, 0.0f));
    NxActor* box = boxWithMassFrame(*scene, NxVec3(0.0f, 5.0f, 0.0f), massPose, NxVec3(0.5f, 5.0f, 5.0f));
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getGlobalOrientation().m[0][0], 1.0f, 1e-6f);
    box->addTorque(NxVec3(1.0f, 1.0f, 0.0f), NX_IMPULSE);
    EXPECT_NEAR(box->getAngularVelocity().y, 1.0f / 0.5f, 1e-4f);
    EXPECT_NEAR(box->getAngularVelocity().x, 1.0f / 5.0f, 1e-4f);
}
