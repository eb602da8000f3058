// Which touches of a loose prop count as hits, with the race's physics groups
// and hit lists set up as a race sets them: a prop settling on the road after
// a reset is no hit, a car running into it is.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/baseinit.h"
#include "base/object/object.h"
#include "base/resource/geometry.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "physics/physx/nphysics.h"
#include "script/scriptcomponent.h"
#include "script/scriptinit.h"
#include "support/testfiles.h"

namespace {

// A fixed clock of 0.02 seconds a pass, independent of the machine's speed. The time itself stands
// still until play() moves it on by the same amount, so 50 passes make one second.
class cSteppedTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.02f; }
    float getTimeSeconds() override { return now; }
    float now = 5.0f;
};

class cExposedGame : public cBrevoldTrack {
public:
    using cBrevoldTrack::initDynamicObjects;
    using cBrevoldTrack::initPhysicsGroups;
    using cBrevoldTrack::killDynamicObjects;
};

// Reads the pointer stored at the start of element i, stepping by the array's own element size.
// The index is not checked, so a caller must compare it with the count first.
IObject* objectAt(const IScript::tArray& array, uint32_t i)
{
    IObject* object = nullptr;
    std::memcpy(&object, static_cast<const uint8_t*>(array.data) + size_t(i) * array.elementSize, sizeof(object));
    return object;
}

class BrevoldTrackPropContacts : public testing::Test {
protected:
    BrevoldTrackPropContacts()
    {
        initKernel();
        initScript();
        initBase();
        physics = std::make_unique<cNPhysics>();
        // Physics is made known to the kernel before the game sets up its groups, and the groups
        // exist before the first component is created in one of them.
        setKernelService(ClassID::PHYSICS, physics.get());
        game = std::make_unique<cExposedGame>();
        game->setOptionsFileName(folder.write("options.ini", "").c_str());
        game->init("", nullptr, nullptr);
        game->initPhysicsGroups();
        physics->setTimer(&timer);
        loop = std::make_unique<cScriptComponent>();
        resource = std::make_unique<cBrevoldTrackLoopScriptResource>(RACE_TYPE_FREE_DRIVE);
        loop->setResource(resource.get());
        // The globals name this loop and its state before the dynamic objects are set up. The prop
        // record is read from the race state only after that call, and the test checks it for null
        // before using it.
        globalLoopScriptComponent = loop.get();
        race = cBrevoldTrackLoopScript::getRaceState(loop->getEnvironment());
        globalLoopScriptStruct = race;
        game->initDynamicObjects();
        props = static_cast<tBrevoldTrackDynamicObjectRecord*>(race->dynamicObjectNativeStruct);

        // The road, and a cone of the level's dynamic group resting on it.
        for (int i = 0; i < 8; ++i)
            cube.addVertex(Vector4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f));
        // Bits 0, 1 and 2 of a corner's index choose the sign of x, y and z, so corner 5 is (0.5,
        // -0.5, 0.5). Each row goes round one face, which lets the diagonal from its first to its
        // third corner split it into two triangles.
        const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                      {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces) {
            cube.addTriangle(f[0], f[1], f[2]);
            cube.addTriangle(f[0], f[2], f[3]);
        }
        const uint32_t a = road.addVertex(Vector4(-30.0f, 0.0f, -30.0f, 1.0f));
        const uint32_t b = road.addVertex(Vector4(30.0f, 0.0f, -30.0f, 1.0f));
        const uint32_t c = road.addVertex(Vector4(30.0f, 0.0f, 30.0f, 1.0f));
        const uint32_t d = road.addVertex(Vector4(-30.0f, 0.0f, 30.0f, 1.0f));
        // In this order both triangles have their normal along +y, towards the props that fall on
        // them.
        road.addTriangle(a, c, b);
        road.addTriangle(a, d, c);
        // The road is static and in group 1 and has no object; the cone is dynamic, in group 7,
        // and has one that the hit lists can name.
        make(road, false, 1, nullptr);
        cone = make(cube, true, 7, &coneObject);
    }
    ~BrevoldTrackPropContacts() override
    {
        // The components go first, while the physics they were added to still exists. The globals
        // are cleared before the loop they point to is freed, and the resource outlives the loop
        // that was given its bare address.
        components.clear();
        game->killDynamicObjects();
        globalLoopScriptStruct = nullptr;
        globalLoopScriptComponent = nullptr;
        loop.reset();
        resource.reset();
        game->shutdown();
        game.reset();
        setKernelService(ClassID::PHYSICS, nullptr);
        physics.reset();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // The list owns the component. The returned pointer stays good when the list grows, because
    // only the owning pointers move.
    cNGeometryPysicsComponent* make(cGeometry& geometry, bool dynamic, uint16_t group, cObject* object)
    {
        components.push_back(std::make_unique<cNGeometryPysicsComponent>());
        cNGeometryPysicsComponent* component = components.back().get();
        component->addGeometry(&geometry);
        component->setDynamic(dynamic);
        component->create(physics.get(), group);
        physics->addComponent(component);
        if (object) {
            object->setTransform(new cTransform);
            component->setObject(object);
        }
        return component;
    }
    void play(int passes)
    {
        // The clock moves first, then the physics takes its step, then the components are
        // resolved.
        for (int i = 0; i < passes; ++i) {
            timer.now += 0.02f;
            physics->resolve();
            for (auto& component : components) component->resolve();
        }
    }

    cTempFolder folder;
    cSteppedTimer timer;
    std::unique_ptr<cNPhysics> physics;
    std::unique_ptr<cExposedGame> game;
    std::unique_ptr<cScriptComponent> loop;
    std::unique_ptr<cBrevoldTrackLoopScriptResource> resource;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
    tBrevoldTrackDynamicObjectRecord* props = nullptr;
    cGeometry cube, road;
    cObject coneObject, carObject;
    std::vector<std::unique_ptr<cNGeometryPysicsComponent>> components;
    cNGeometryPysicsComponent* cone = nullptr;
};

} // namespace

TEST_F(BrevoldTrackPropContacts, APropSettlingOnTheRoadIsNoHitButACarRunningIntoItIs)
{
    ASSERT_NE(props, nullptr);
    // Put back above its place, as a reset leaves it, the cone drops and settles.
    cone->setPosition(Vector4(0.0f, 2.0f, 0.0f, 1.0f));
    play(1);
    cone->getActor()->wakeUp();
    // Two seconds on the test's clock for the cone to drop and come to rest.
    play(100);
    // The cube reaches 0.5 below its centre and the road lies at y = 0, so a resting cone has its
    // centre at 0.5.
    EXPECT_NEAR(cone->getActor()->getGlobalPosition().y, 0.5f, 0.05f);
    // The cone has touched the road by now, yet neither the race's list nor the props' own list
    // may hold it.
    EXPECT_EQ(race->collidedObjectArray.count, 0u);
    EXPECT_EQ(props->collidedObjectArray.count, 0u);

    // A body of the player's car group comes down on it.
    cNGeometryPysicsComponent* car = make(cube, true, 2, &carObject);
    // The lower face starts at 2.0, one unit above the top of the resting cone. The shift of 0.2
    // leaves the two overlapping by 0.8 in x, so the fall ends on the cone.
    car->setPosition(Vector4(0.2f, 2.5f, 0.0f, 1.0f));
    play(1);
    car->getActor()->wakeUp();
    play(50);
    // A fatal check, since element 0 is read next. The count must be 1 although the bodies have a
    // whole second in which to touch more than once.
    ASSERT_EQ(props->collidedObjectArray.count, 1u);
    EXPECT_EQ(objectAt(props->collidedObjectArray, 0), &coneObject);
    ASSERT_EQ(race->collidedObjectArray.count, 1u);
    EXPECT_EQ(objectAt(race->collidedObjectArray, 0), &coneObject);
}
