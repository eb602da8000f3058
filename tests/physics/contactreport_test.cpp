/*
 * Lets a ball rest on a floor and checks who is told of the touch. There are two receivers: script
 * environments, whose arrays gain the touched object and the time if its group is in their mask,
 * and the two components, which are called for each contact point. touch() builds the pair, pass()
 * simulates and delivers the reports, and the tests then read the arrays or the recorded contacts.
 * An environment is added before the frames that are to reach it.
 */
#include <cstring>
#include <vector>

#include "base/object/object.h"
#include "implementation/script/iscript.h"
#include "physicsfixture.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

// A component on an object that records the contacts it is told of.
class cTouchedComponent : public cFakeComponent {
public:
    IObject* getObject() override { return &object; }
    void onContact(IPhysicsComponent* other, uint32_t events, const Vector3& point, const Vector3& normal,
                   float force) override
    {
        contacts.push_back({other, events, point, normal, force});
    }
    struct tContact {
        IPhysicsComponent* other;
        uint32_t events;
        Vector3 point, normal;
        float force;
    };
    cObject object;
    std::vector<tContact> contacts;
};

// A collision-notify environment with its three arrays, sized by the test.
struct tNotifyEnvironment {
    // The parameter has to be added before init(), because array() returns null for a name the
    // environment does not have. Without the path array just the first two are made.
    explicit tNotifyEnvironment(uint32_t capacity, bool withPathArray = true)
    {
        for (const char* name : {"collidedObjectArray", "objectCollisionTimeArray", "objectPathModifyTimeArray"}) {
            if (!withPathArray && std::strcmp(name, "objectPathModifyTimeArray") == 0) continue;
            env.addParameter(SCRIPT_PARAMETER_ARRAY, name);
            IScript::tArray::init(array(name), capacity);
        }
    }
    ~tNotifyEnvironment()
    {
        // The arrays allocated in the constructor are freed here, while env still exists to look
        // them up; a path array that was left out is skipped.
        for (const char* name : {"collidedObjectArray", "objectCollisionTimeArray", "objectPathModifyTimeArray"})
            if (IScript::tArray* a = array(name)) IScript::tArray::freeArray(a);
    }
    IScript::tArray* array(const char* name)
    {
        if (!env.hasParameter(name)) return nullptr;
        return static_cast<IScript::tArray*>(env.getParameter(name));
    }
    IObject* object(uint32_t i)
    {
        IObject* o;
        // Elements lie 16 bytes apart whatever their type, so entry 2 starts at byte 32. The index
        // is not checked, so it has to be below the array's count.
        std::memcpy(&o, static_cast<uint8_t*>(array("collidedObjectArray")->data) + size_t(i) * 16, sizeof(o));
        return o;
    }
    float time(uint32_t i)
    {
        float t;
        std::memcpy(&t, static_cast<uint8_t*>(array("objectCollisionTimeArray")->data) + size_t(i) * 16, sizeof(t));
        return t;
    }
    cScriptEnvironment env;
};

class ContactReport : public PhysicsService {
protected:
    // A ball of group 5 resting on a floor of group 3.
    void touch()
    {
        // The group is given twice, once to the actor and once to the component, and the two have
        // to agree.
        floorActor = registerFloor(&floor, 0.0f, 3);
        floor.group = 3;
        ballActor = registerBall(&ball, NxVec3(0.0f, 0.5f, 0.0f), 5);
        ball.group = 5;
    }
    cTouchedComponent floor, ball;
    NxActor* floorActor = nullptr;
    NxActor* ballActor = nullptr;
};

TEST_F(ContactReport, OnlyTheListenedGroupsObjectIsAppendedOnce)
{
    tNotifyEnvironment listener(10);
    // The mask has one bit per group: 1 << 3 is 8 and matches the floor but not the ball of group
    // 5. 1 << 9 matches neither, so that listener stays empty.
    physics->addCollisionNotifyEnvironment(&listener.env, 1u << 3);
    tNotifyEnvironment deaf(10);
    physics->addCollisionNotifyEnvironment(&deaf.env, 1u << 9);
    touch();
    timer.now = 12.5f;
    for (int i = 0; i < 10; ++i) pass(0.02f);

    // The touch lasts through all ten frames, yet there is one entry: an object still in the array
    // is not appended again.
    ASSERT_EQ(listener.array("collidedObjectArray")->count, 1u);
    EXPECT_EQ(listener.object(0), &floor.object);
    EXPECT_EQ(listener.time(0), 12.5f);
    EXPECT_EQ(listener.array("objectCollisionTimeArray")->count, 1u);
    EXPECT_EQ(listener.array("objectPathModifyTimeArray")->count, 1u);
    EXPECT_EQ(deaf.array("collidedObjectArray")->count, 0u);

    // Once the game empties the arrays the object comes again.
    for (const char* name : {"collidedObjectArray", "objectCollisionTimeArray", "objectPathModifyTimeArray"})
        listener.array(name)->count = 0;
    pass(0.02f);
    EXPECT_EQ(listener.array("collidedObjectArray")->count, 1u);
}

TEST_F(ContactReport, BothComponentsHearEveryPointWithTheSameNormal)
{
    touch();
    // The frames give the ball time to settle, so the last record shows a plain resting contact
    // and the first one the start of the touch.
    for (int i = 0; i < 30; ++i) pass(0.02f);
    ASSERT_FALSE(floor.contacts.empty());
    ASSERT_EQ(floor.contacts.size(), ball.contacts.size());
    const cTouchedComponent::tContact& f = floor.contacts.back();
    const cTouchedComponent::tContact& b = ball.contacts.back();
    EXPECT_EQ(f.other, &ball);
    EXPECT_EQ(b.other, &floor);
    EXPECT_EQ(f.normal.y, b.normal.y);
    // Both sides get the same normal, not one flipped for each, so only its size along y is
    // checked here.
    EXPECT_NEAR(std::fabs(f.normal.y), 1.0f, 1e-3f);
    EXPECT_NEAR(f.point.y, 0.0f, 0.02f);
    EXPECT_EQ(f.events, uint32_t(NX_NOTIFY_ON_TOUCH));
    // The ball's weight, 10 kg under the scene's gravity.
    EXPECT_NEAR(f.force, 10.0f * 19.81f, 10.0f);
    EXPECT_EQ(floor.contacts.front().events, uint32_t(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
}

TEST_F(ContactReport, AFullArrayIsSkippedWithItsMessage)
{
    tNotifyEnvironment full(10, false);
    // With a capacity of 10 the array already counts as full at 9, so the last slot is never
    // filled.
    full.array("collidedObjectArray")->count = 9;
    full.array("objectCollisionTimeArray")->count = 9;
    physics->addCollisionNotifyEnvironment(&full.env, 1u << 3);
    touch();
    LogScope log;
    pass(0.02f);
    EXPECT_TRUE(log->contains("collisionNotifyEnvironment's collidedObjectArray is full!"));
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(full.array("collidedObjectArray")->count, 9u);

    // Arrays out of step are named, and the time array is never overrun.
    full.array("collidedObjectArray")->count = 0;
    full.array("objectCollisionTimeArray")->count = 10;
    // Clearing the log makes sure that the message found next comes from the second pass.
    log->clear();
    pass(0.02f);
    EXPECT_TRUE(log->contains("collidedObjectArray->nElem == objectCollisionTimeArray->nElem"));
    // Neither array is touched when the counts differ, even though the object array has room.
    EXPECT_EQ(full.array("collidedObjectArray")->count, 0u);
    EXPECT_EQ(full.array("objectCollisionTimeArray")->count, 10u);
}

TEST_F(ContactReport, ATestBallTouchesButTellsNoComponent)
{
    floorActor = registerFloor(&floor, 0.0f, 1);
    // This ball is made by the service and has no component behind it. The floor does have one,
    // but it is told nothing, because a report needs a component on both sides.
    physics->dropBall(Vector3(0.0f, 0.45f, 0.0f), Vector3());
    for (int i = 0; i < 10; ++i) pass(0.02f);
    EXPECT_TRUE(floor.contacts.empty());
}

} // namespace
