// Knocked props: one vanishes 3.5 s after its hit and stays listed while a
// driving car is near the place it started from; once every driving car is
// 200 units away it stands there again, collides again and leaves the lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/object/object.h"
#include "base/scene/history.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "render/rendercomponent.h"

namespace {

// The constructor registers this timer as the kernel's timer service, so a test moves time by
// writing seconds and nothing elapses between two steps.
class cSetClock : public cWin32KernelTimer {
public:
    float getTimeSeconds() override { return seconds; }
    float seconds = 100.0f;
};

// A hit list of object pointers and one of floats, as the contact report fills them.
struct tLists {
    IObject* objects[4] = {};
    float times[4] = {};
    float pathTimes[4] = {};
    // Binds a script array to storage owned by the caller. The capacity of 4 matches the length of
    // the arrays in this struct, and the struct must outlive the array because only the pointer is
    // kept.
    static void use(IScript::tArray& array, void* data, uint32_t size)
    {
        array.data = data;
        array.capacity = 4;
        array.elementSize = size;
        array.count = 0;
    }
};

// The loop script with its upkeep step in reach.
class cOpenLoopScript : public cBrevoldTrackLoopScript {
public:
    using cBrevoldTrackLoopScript::updateKnockedObjects;
};

class BrevoldTrackKnockedProps : public testing::Test {
protected:
    // The order matters: the kernel context exists before the clock is registered in it, and each
    // record is zeroed before its arrays and pointers are set, since a later memset would wipe
    // them again.
    BrevoldTrackKnockedProps()
    {
        createKernelContext();
        setKernelService(ClassID::KERNEL_TIMER, &clock);
        race = std::make_unique<cBrevoldTrackLoopScriptStruct>();
        std::memset(static_cast<void*>(race.get()), 0, sizeof(*race));
        tLists::use(race->collidedObjectArray, raceLists.objects, sizeof(IObject*));
        tLists::use(race->objectCollisionTimeArray, raceLists.times, sizeof(float));
        props = std::make_unique<tBrevoldTrackDynamicObjectRecord>();
        std::memset(static_cast<void*>(props.get()), 0, sizeof(*props));
        tLists::use(props->collidedObjectArray, propLists.objects, sizeof(IObject*));
        tLists::use(props->objectCollisionTimeArray, propLists.times, sizeof(float));
        tLists::use(props->objectPathModifyTimeArray, propLists.pathTimes, sizeof(float));
        // The race record only borrows the props' record; the fixture's unique_ptr keeps owning
        // it.
        race->dynamicObjectNativeStruct = props.get();
        car = std::make_unique<tBrevoldTrackCarRecordData>();
        std::memset(static_cast<void*>(car.get()), 0, sizeof(*car));
        // With haveControl set the car counts as a driving one. The other car slots stay null from
        // the memset, so this car alone decides whether the prop may return.
        car->haveControl = 1;
        race->carControlScriptNativeStructs[0] = car.get();

        prop = std::make_unique<cObject>();
        physics = new cNGeometryPysicsComponent();
        physics->setDynamic(true);
        // Group 7 is the prop's own group. It differs from the 9 expected while the prop is gone,
        // so the tests can tell that the old group really comes back.
        physics->setCollisionGroup(7);
        prop->setComponent(OBJECT_PHYSICS_COMPONENT, physics);
        render = new cRenderComponent();
        prop->setComponent(OBJECT_RENDER_COMPONENT, render);
        history = new cHistoryComponent();
        history->getRecord(0)->matrix = Matrix4::identity();
        // The fourth column is the translation, so record 0 holds the place the prop started from,
        // and car distances are measured to x 30, z -44.
        history->getRecord(0)->matrix.col[3] = Vector4(30.0f, 0.25f, -44.0f, 1.0f);
        prop->setComponent(OBJECT_HISTORY_COMPONENT, history);
    }
    ~BrevoldTrackKnockedProps() override
    {
        // Members are destroyed only after this body has run, so without the explicit reset the
        // prop and its components would outlive the kernel context. The clock is unregistered
        // before it dies for the same reason.
        prop.reset(); // releases its components
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        destroyKernelContext();
    }
    // Records one hit as parallel entries: the prop goes into both object lists and the time into
    // all three time lists, so the same index means the same hit everywhere. Nothing checks the
    // capacity, so a test may call this at most four times.
    void hit(float time)
    {
        IScript::tArray* lists[] = {&race->collidedObjectArray, &props->collidedObjectArray};
        for (IScript::tArray* list : lists) {
            IObject* object = prop.get();
            // The array data is untyped, so the pointer's bytes are copied to the offset count
            // times elementSize, which is the next free slot.
            std::memcpy(static_cast<uint8_t*>(list->data) + list->count * list->elementSize, &object, sizeof(object));
            ++list->count;
        }
        for (IScript::tArray* list : {&race->objectCollisionTimeArray, &props->objectCollisionTimeArray,
                                      &props->objectPathModifyTimeArray})
            static_cast<float*>(list->data)[list->count++] = time;
    }
    // Sets only the ground position; the height stays at the zero left by the memset.
    void placeCar(float x, float z)
    {
        car->worldPosition[0] = x;
        car->worldPosition[2] = z;
    }

    cSetClock clock;
    cOpenLoopScript loop;
    std::unique_ptr<cBrevoldTrackLoopScriptStruct> race;
    std::unique_ptr<tBrevoldTrackDynamicObjectRecord> props;
    std::unique_ptr<tBrevoldTrackCarRecordData> car;
    // Backing storage for the arrays of race and props, which hold plain pointers into it.
    tLists raceLists, propLists;
    std::unique_ptr<cObject> prop;
    // These three are borrowed pointers for the checks; prop owns the components, and they dangle
    // once it is reset.
    cNGeometryPysicsComponent* physics = nullptr;
    cRenderComponent* render = nullptr;
    cHistoryComponent* history = nullptr;
};

} // namespace

// The rows form one story on the same prop, so their order matters: the last row can only show a
// return because an earlier one hid the prop.
TEST_F(BrevoldTrackKnockedProps, AHitPropVanishesAndComesBackOnceTheCarsAreFar)
{
    hit(100.0f);
    placeCar(40.0f, -40.0f); // the car that hit it stays near its place
    // The hit is at 100.0, so 103.0 is 3.0 s later and 103.6 is 3.6 s, either side of the 3.5 s
    // limit. The car's z is 4 off the prop's, so x 220 gives a distance of about 190.04 and x 240
    // about 210.04, either side of 200.
    const struct {
        float time, carX;
        bool hidden;
        uint16_t group;
        uint32_t listed;
    } rows[] = {
        {103.0f, 40.0f, false, 7, 1},   // still flying
        {103.6f, 40.0f, true, 9, 1},    // gone, and no car collides with it
        {110.0f, 220.0f, true, 9, 1},   // 190 units from its place: still too near
        {111.0f, 240.0f, false, 7, 0},  // every driving car far: back, and forgotten
    };
    for (const auto& row : rows) {
        clock.seconds = row.time;
        placeCar(row.carX, -40.0f);
        loop.updateKnockedObjects(race.get());
        EXPECT_EQ(render->isHidden(), row.hidden) << "at " << row.time;
        EXPECT_EQ(physics->getCollisionGroup(), row.group) << "at " << row.time;
        EXPECT_EQ(race->collidedObjectArray.count, row.listed) << "at " << row.time;
        // The time lists must shrink together with the object lists, or the remaining indexes
        // would no longer pair a prop with its hit.
        EXPECT_EQ(race->objectCollisionTimeArray.count, row.listed);
        EXPECT_EQ(props->collidedObjectArray.count, row.listed);
        EXPECT_EQ(props->objectPathModifyTimeArray.count, row.listed);
    }
}

// The car stands exactly on the prop's starting place, the strongest case for keeping it away, yet
// without control it is ignored. At 4 s after the hit the delay is over, so a single update is
// enough to leave the prop visible, in group 7 and off the list.
TEST_F(BrevoldTrackKnockedProps, ACarWithoutControlDoesNotKeepAPropAway)
{
    hit(100.0f);
    placeCar(30.0f, -44.0f);
    car->haveControl = 0;
    clock.seconds = 104.0f;
    loop.updateKnockedObjects(race.get());
    EXPECT_FALSE(render->isHidden());
    EXPECT_EQ(physics->getCollisionGroup(), 7);
    EXPECT_EQ(race->collidedObjectArray.count, 0u);
}
