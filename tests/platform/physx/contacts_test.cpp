#include <functional>
#include <vector>

#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

// Records every report with what its stream holds.
class cRecordingReport : public NxUserContactReport {
public:
    struct tReport {
        NxActor* actors[2] = {nullptr, nullptr};
        NxU32 events = 0;
        NxVec3 sumNormalForce;
        int nPoint = 0;
        bool shapesOfTheirActors = true;
        NxVec3 normal;
        NxReal pointForce = 0.0f;
        std::vector<NxShape*> shapes; // two per shape pair
    };
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        // Runs first, and may release actors of the scene.
        if (before) before(pair);
        tReport r;
        r.actors[0] = pair.actors[0];
        r.actors[1] = pair.actors[1];
        r.events = events;
        r.sumNormalForce = pair.sumNormalForce;
        NxContactStreamIterator it(pair.stream);
        while (it.goNextPair()) {
            r.shapesOfTheirActors &= &it.getShape(0)->getActor() == pair.actors[0] &&
                                     &it.getShape(1)->getActor() == pair.actors[1];
            r.shapes.push_back(it.getShape(0));
            r.shapes.push_back(it.getShape(1));
            while (it.goNextPatch()) {
                r.normal = it.getPatchNormal();
                while (it.goNextPoint()) {
                    ++r.nPoint;
                    r.pointForce += it.getPointNormalForce();
                }
            }
        }
        reports.push_back(r);
    }
    std::vector<tReport> reports;
    std::function<void(NxContactPair&)> before;
};

class PhysXContacts : public PhysXScene {
protected:
    NxSceneDesc sceneDesc() override
    {
        NxSceneDesc desc = PhysXScene::sceneDesc();
        desc.userContactReport = &report;
        return desc;
    }
    cRecordingReport report;
};

TEST_F(PhysXContacts, APairIsReportedAtStartWhileTouchingAndAtTheEnd)
{
    const NxU32 all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH;
    scene->setActorGroupPairFlags(0, 0, all);
    NxActor* ground = floor();
    NxActor* b = ball(NxVec3(0.0f, 0.4f, 0.0f));
    step(1);
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_EQ(report.reports[0].events, NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
    step(60);
    ASSERT_EQ(report.reports.size(), 61u);
    const cRecordingReport::tReport& resting = report.reports.back();
    EXPECT_EQ(resting.events, NxU32(NX_NOTIFY_ON_TOUCH));
    EXPECT_TRUE(resting.shapesOfTheirActors);
    EXPECT_GE(resting.nPoint, 1);
    // The floor carries the ball's weight; the normal points from the second
    // actor towards the first.
    NxActor* first = resting.actors[0];
    EXPECT_TRUE((first == b && resting.actors[1] == ground) || (first == ground && resting.actors[1] == b));
    EXPECT_NEAR(resting.sumNormalForce.magnitude(), 70.0f * 19.81f, 70.0f * 19.81f * 0.05f);
    EXPECT_NEAR(resting.pointForce, 70.0f * 19.81f, 70.0f * 19.81f * 0.05f);
    EXPECT_NEAR(resting.normal.y, first == b ? 1.0f : -1.0f, 1e-3f);

    report.reports.clear();
    b->setGlobalPosition(NxVec3(0.0f, 30.0f, 0.0f));
    step(1);
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_EQ(report.reports[0].events, NxU32(NX_NOTIFY_ON_END_TOUCH));
    EXPECT_EQ(report.reports[0].nPoint, 0);
    step(5);
    EXPECT_EQ(report.reports.size(), 1u);
}

TEST_F(PhysXContacts, OnlyTheEventsTheGroupPairAsksForAreReported)
{
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);
    floor();
    NxActor* b = ball(NxVec3(0.0f, 0.4f, 0.0f));
    step(10);
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_EQ(report.reports[0].events, NxU32(NX_NOTIFY_ON_START_TOUCH));

    // Released while touching: no end is reported for it.
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_END_TOUCH);
    scene->releaseActor(*b);
    step(2);
    EXPECT_EQ(report.reports.size(), 1u);

    scene->setActorGroupPairFlags(0, 0, 0);
    ball(NxVec3(3.0f, 0.4f, 0.0f));
    step(10);
    EXPECT_EQ(report.reports.size(), 1u);
}

TEST_F(PhysXContacts, EachShapePairOfAnActorOfTwoShapesIsInItsStream)
{
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_TOUCH);
    NxActor* ground = floor();
    // Two boxes a metre either side of the actor's origin.
    NxBoxShapeDesc left, right;
    left.dimensions = right.dimensions = NxVec3(0.25f, 0.25f, 0.25f);
    left.localPose.t = NxVec3(-1.0f, 0.0f, 0.0f);
    right.localPose.t = NxVec3(1.0f, 0.0f, 0.0f);
    NxBodyDesc body;
    body.mass = 20.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&left);
    desc.shapes.push_back(&right);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0.0f, 0.25f, 0.0f);
    NxActor* bar = scene->createActor(desc);
    ASSERT_NE(bar, nullptr);
    step(60);
    ASSERT_FALSE(report.reports.empty());
    const cRecordingReport::tReport& r = report.reports.back();
    EXPECT_TRUE(r.shapesOfTheirActors);
    ASSERT_EQ(r.shapes.size(), 4u);
    NxShape* const* barShapes = bar->getShapes();
    const NxU32 barSide = r.actors[0] == bar ? 0 : 1;
    EXPECT_EQ(r.actors[1 - barSide], ground);
    EXPECT_NE(r.shapes[barSide], r.shapes[2 + barSide]);
    for (NxU32 i : {barSide, 2 + barSide})
        EXPECT_TRUE(r.shapes[i] == barShapes[0] || r.shapes[i] == barShapes[1]);
    EXPECT_NEAR(r.pointForce, 20.0f * 19.81f, 20.0f * 19.81f * 0.05f);
    EXPECT_NEAR(bar->getGlobalPosition().y, 0.25f, 0.02f);
}

// A ball's lone shape collides by itself until the actor needs a compound:
// its shape moved off the origin, a second shape, or a mass-centre offset.
TEST_F(PhysXContacts, ALoneShapeKeepsTouchingWhenItsActorMovesOntoACompound)
{
    const NxU32 all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH;
    scene->setActorGroupPairFlags(0, 0, all);
    floor();
    NxActor* grown = ball(NxVec3(-4.0f, 0.4f, 0.0f));
    NxActor* offset = ball(NxVec3(0.0f, 0.4f, 0.0f));
    NxActor* raised = ball(NxVec3(4.0f, 0.4f, 0.0f));
    step(30);
    report.reports.clear();

    NxSphereShapeDesc inner;
    inner.radius = 0.2f;
    ASSERT_NE(grown->createShape(inner), nullptr);
    offset->setCMassOffsetLocalPosition(NxVec3(0.0f, 0.1f, 0.0f));
    NxShape* shape = raised->getShapes()[0];
    shape->setLocalPosition(NxVec3(0.0f, 0.5f, 0.0f));
    step(60);
    for (const cRecordingReport::tReport& r : report.reports) {
        // The raised ball falls half a metre before it touches again.
        if (r.actors[0] == raised || r.actors[1] == raised) continue;
        EXPECT_EQ(r.events, NxU32(NX_NOTIFY_ON_TOUCH));
        EXPECT_TRUE(r.shapesOfTheirActors);
    }
    EXPECT_NEAR(grown->getGlobalPosition().y, 0.4f, 0.02f);
    EXPECT_NEAR(offset->getGlobalPosition().y, 0.4f, 0.02f);
    EXPECT_NEAR(shape->getGlobalPose().t.y, 0.4f, 0.02f);
    EXPECT_NEAR(raised->getGlobalPosition().y, -0.1f, 0.02f);
}

TEST_F(PhysXContacts, ACallbackThatReleasesActorsEndsTheirReportsAndStreams)
{
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_TOUCH);
    floor();
    NxActor* balls[3] = {ball(NxVec3(-3.0f, 0.4f, 0.0f)), ball(NxVec3(0.0f, 0.4f, 0.0f)),
                         ball(NxVec3(3.0f, 0.4f, 0.0f))};
    step(10);
    ASSERT_EQ(report.reports.size(), 30u);
    report.reports.clear();

    // The first report of the step releases its own ball and the next
    // ball's pair is still to come: neither is seen again.
    NxActor* first = nullptr;
    NxActor* other = nullptr;
    report.before = [&](NxContactPair& pair) {
        if (first) return;
        NxActor* own = pair.actors[0]->isDynamic() ? pair.actors[0] : pair.actors[1];
        first = own;
        other = own == balls[0] ? balls[1] : balls[0];
        scene->releaseActor(*own);
        scene->releaseActor(*other);
    };
    step(1);
    ASSERT_EQ(report.reports.size(), 2u);
    EXPECT_EQ(report.reports[0].nPoint, 0);
    EXPECT_TRUE(report.reports[0].shapes.empty());
    const cRecordingReport::tReport& remaining = report.reports[1];
    EXPECT_GE(remaining.nPoint, 1);
    for (NxActor* gone : {first, other})
        EXPECT_TRUE(remaining.actors[0] != gone && remaining.actors[1] != gone);
    report.before = nullptr;
    step(1);
    EXPECT_EQ(report.reports.size(), 3u);
}

} // namespace

namespace {

// Drops every contact while `drop` is set; counts the calls and sees the shapes.
class cDroppingModify : public NxUserContactModify {
public:
    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32, NxU32,
                             NxContactCallbackData& data) override
    {
        ++calls;
        sawBothShapes &= shape0 && shape1 && &shape0->getActor() != &shape1->getActor();
        lastError = data.error;
        changeFlags = NX_CCC_NONE;
        return !drop;
    }
    bool drop = true;
    int calls = 0;
    bool sawBothShapes = true;
    NxVec3 lastError;
};

class PhysXContactModify : public PhysXScene {
protected:
    NxSceneDesc sceneDesc() override
    {
        NxSceneDesc desc = PhysXScene::sceneDesc();
        desc.userContactModify = &modify;
        return desc;
    }
    cDroppingModify modify;
};

TEST_F(PhysXContactModify, OnlyActorsThatAskAreModifiedAndADroppedContactHoldsNothing)
{
    floor();
    NxActor* plain = ball(NxVec3(-3.0f, 0.4f, 0.0f));
    step(30);
    EXPECT_EQ(modify.calls, 0);
    EXPECT_NEAR(plain->getGlobalPosition().y, 0.4f, 0.02f);

    NxActor* asking = ball(NxVec3(3.0f, 0.4f, 0.0f));
    asking->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    step(30);
    EXPECT_GT(modify.calls, 0);
    EXPECT_TRUE(modify.sawBothShapes);
    EXPECT_LT(asking->getGlobalPosition().y, 0.0f);

    modify.drop = false;
    NxActor* kept = ball(NxVec3(8.0f, 0.4f, 0.0f));
    kept->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    step(30);
    EXPECT_NEAR(kept->getGlobalPosition().y, 0.4f, 0.02f);
}

} // namespace

namespace {

// Moves the attachment point of every contact on `lifted` to the height `y`
// of that actor's frame, as a car's contact modification does.
class cLiftingModify : public NxUserContactModify {
public:
    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32, NxU32,
                             NxContactCallbackData& data) override
    {
        ++calls;
        if (&shape0->getActor() == lifted) {
            data.localpos0.y = y;
            changeFlags |= NX_CCC_LOCALPOS0;
        }
        if (&shape1->getActor() == lifted) {
            data.localpos1.y = y;
            changeFlags |= NX_CCC_LOCALPOS1;
        }
        return true;
    }
    const NxActor* lifted = nullptr;
    NxReal y = 0.0f;
    int calls = 0;
};

class PhysXMovedContacts : public PhysXScene {
protected:
    NxSceneDesc sceneDesc() override
    {
        NxSceneDesc desc = PhysXScene::sceneDesc();
        desc.userContactModify = &modify;
        return desc;
    }
    cLiftingModify modify;
};

// Moving where a contact pushes does not change how deep the shapes are in
// one another: a ball whose floor contact is moved up to its centre (and
// whose mass centre is off its frame's origin) still rests on the floor.
TEST_F(PhysXMovedContacts, AMovedAttachmentPointKeepsTheBodyStandingOnTheFloor)
{
    floor();
    NxActor* lifted = ball(NxVec3(0.0f, 0.4f, 0.0f));
    lifted->setCMassOffsetLocalPosition(NxVec3(0.0f, -0.2f, 0.1f));
    lifted->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    modify.lifted = lifted;
    modify.y = 0.0f;
    step(100);
    EXPECT_GT(modify.calls, 50);
    EXPECT_NEAR(lifted->getGlobalPosition().y, 0.4f, 0.03f);
    EXPECT_LT(lifted->getLinearVelocity().magnitude(), 0.1f);
}

} // namespace

namespace {

// Pushes the other actor of a contact with `pushed` along z while `pushes`
// lasts, and drops the contact so that only the push moves it.
class cPushingModify : public NxUserContactModify {
public:
    bool onContactConstraint(NxU32&, const NxShape* shape0, const NxShape* shape1, NxU32, NxU32,
                             NxContactCallbackData&) override
    {
        NxActor& other = &shape0->getActor() == pusher ? shape1->getActor() : shape0->getActor();
        if (pushes > 0) {
            --pushes;
            other.addForce(NxVec3(0.0f, 0.0f, force), NX_FORCE, true);
        }
        return false;
    }
    const NxActor* pusher = nullptr;
    int pushes = 0;
    NxReal force = 0.0f;
};

class PhysXContactPush : public PhysXScene {
protected:
    // Without gravity: the push alone moves the body.
    NxSceneDesc sceneDesc() override
    {
        NxSceneDesc desc;
        desc.userContactModify = &modify;
        return desc;
    }
    cPushingModify modify;
};

// A force given while a step solves its contacts acts on the next step,
// once per time it was given: neither lost when the step ends its call nor
// summed over the later steps of a call.
TEST_F(PhysXContactPush, AForceGivenDuringTheStepActsOnceOnTheNextStep)
{
    const struct {
        int pushes;
        NxReal elapsed; // of one simulate call
    } cases[] = {{1, STEP}, {3, STEP}, {3, 4 * STEP}};
    NxReal x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pushes << " pushes, " << c.elapsed << " s a call");
        NxActor* pusher = ball(NxVec3(x, 0.0f, 0.0f));
        NxActor* pushed = ball(NxVec3(x + 0.7f, 0.0f, 0.0f));
        x += 10.0f;
        pusher->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
        modify.pusher = pusher;
        modify.pushes = c.pushes;
        modify.force = 7000.0f; // 70 kg: 100 m/s^2
        for (int i = 0; i < 8; ++i) {
            scene->simulate(c.elapsed);
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
        EXPECT_EQ(modify.pushes, 0);
        EXPECT_NEAR(pushed->getLinearVelocity().z, c.pushes * 100.0f * STEP, 1e-3f);
        scene->releaseActor(*pusher);
        scene->releaseActor(*pushed);
    }
}

} // namespace

namespace {

// Gives every contact of `belt` the target velocity `speed` of the belt's
// side relative to the other side, as a conveyor belt would.
class cBeltModify : public NxUserContactModify {
public:
    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32, NxU32,
                             NxContactCallbackData& data) override
    {
        if (!on) return true;
        if (&shape0->getActor() == belt)
            data.target = speed;
        else if (&shape1->getActor() == belt)
            data.target = NxVec3(-speed.x, -speed.y, -speed.z);
        else
            return true;
        changeFlags |= NX_CCC_TARGET;
        return true;
    }
    const NxActor* belt = nullptr;
    NxVec3 speed;
    bool on = true;
};

class PhysXContactTarget : public PhysXScene {
protected:
    NxSceneDesc sceneDesc() override
    {
        NxSceneDesc desc = PhysXScene::sceneDesc();
        desc.userContactModify = &modify;
        return desc;
    }
    cBeltModify modify;
};

// A static floor whose contacts have a target velocity carries a box along
// like a belt: the box reaches the belt's speed, and stops again by friction
// once the target is gone. A target along the normal does not lift it.
TEST_F(PhysXContactTarget, AChangedTargetVelocityDrivesTheContactInItsPlane)
{
    NxMaterialDesc rubber;
    rubber.dynamicFriction = rubber.staticFriction = 0.8f;
    scene->getMaterialFromIndex(0)->loadFromDesc(rubber);
    NxActor* belt = floor();
    belt->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    modify.belt = belt;
    NxActor* parcel = box(NxVec3(0.0f, 0.25f, 0.0f), NxVec3(0.5f, 0.25f, 0.5f));

    // The belt moves along -x and +z, so the box, relative to it, along +x and -z.
    modify.speed = NxVec3(-1.5f, 0.0f, 1.0f);
    step(100);
    EXPECT_NEAR(parcel->getLinearVelocity().x, 1.5f, 0.05f);
    EXPECT_NEAR(parcel->getLinearVelocity().z, -1.0f, 0.05f);
    EXPECT_NEAR(parcel->getGlobalPosition().y, 0.25f, 0.02f);

    modify.on = false;
    step(100);
    EXPECT_NEAR(parcel->getLinearVelocity().magnitude(), 0.0f, 0.01f);
    const NxVec3 stopped = parcel->getGlobalPosition();

    modify.on = true;
    modify.speed = NxVec3(0.0f, -3.0f, 0.0f);
    step(50);
    EXPECT_NEAR(parcel->getGlobalPosition().x, stopped.x, 0.01f);
    EXPECT_NEAR(parcel->getGlobalPosition().y, 0.25f, 0.02f);
}

} // namespace
