/*
 * Watches the global lists that objects enter on construction and leave on deletion: live objects,
 * config resources and device resources. The fixture turns tracking on before each test and off
 * after it, and one test without the fixture shows that objects made while it is off enter no
 * list. The lists differ in how they remove an entry, which decides the order seen afterwards. The
 * final test has several threads change the live list at once.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/objecttracking.h"

namespace {

class cPlain : public cBase {
public:
    cPlain() { classId = ClassID::OBJECT; }
    void print() override {}
    void echo() override {}
};

// Set by the test to its local record before any reload, because load() writes through it
// unchecked.
std::vector<int>* loads = nullptr;
class cCountingConfig : public IConfigResource {
public:
    explicit cCountingConfig(int id) : id(id) {}
    void load() override { loads->push_back(id); }
    void setFilename(const char*) override {}
    void setBase(cBase*) override {}
    void addBaseNamed(const char*, cBase*) override {}
    void removeBase(cBase*) override {}
    int id;
};

class ObjectTracking : public testing::Test {
protected:
    void SetUp() override { initObjectTracking(); }
    void TearDown() override { shutdownObjectTracking(); }
};

} // namespace

TEST_F(ObjectTracking, LiveObjectsInOrderOfConstruction)
{
    auto* a = new cPlain();
    auto* b = new cPlain();
    auto* c = new cPlain();
    ASSERT_EQ(getLiveObjectCount(), 3u);
    EXPECT_EQ(a->classId, ClassID::OBJECT);
    delete a;
    // Removal closes the gap, so the remaining objects move down one index and keep their order.
    EXPECT_EQ(getLiveObject(0), b);
    EXPECT_EQ(getLiveObject(1), c);
    // A second removal of the same object changes nothing.
    untrackObject(b);
    untrackObject(b);
    EXPECT_EQ(getLiveObjectCount(), 1u);
    EXPECT_EQ(getLiveObject(0), c);
    // The object has already left the list, so deleting it must cope with finding no entry.
    delete b;
    delete c;
    EXPECT_EQ(getLiveObjectCount(), 0u);
}

TEST_F(ObjectTracking, ConfigListRemovesByMovingTheLast)
{
    std::vector<int> record;
    loads = &record;
    auto* first = new cCountingConfig(1);
    auto* second = new cCountingConfig(2);
    auto* third = new cCountingConfig(3);
    EXPECT_EQ(first->classId, ClassID::CONFIG_RESOURCE);
    delete first;
    getConfigResourceList()->reloadAll();
    // Removing 1 from {1, 2, 3} puts the last entry in its place, so the reload order is 3, 2.
    EXPECT_EQ(record, (std::vector<int>{3, 2}));
    delete second;
    delete third;
    record.clear();
    getConfigResourceList()->reloadAll();
    EXPECT_TRUE(record.empty());
}

TEST_F(ObjectTracking, DeviceResourcesKeepTheirOrder)
{
    // These addresses are mere markers that are never dereferenced; the list only stores and
    // compares them.
    auto* s1 = reinterpret_cast<IShader*>(0x10);
    auto* s2 = reinterpret_cast<IShader*>(0x20);
    auto* s3 = reinterpret_cast<IShader*>(0x30);
    addDeviceResource(s1);
    addDeviceResource(s2);
    addDeviceResource(s3);
    removeDeviceResource(s1);
    ASSERT_EQ(getDeviceResourceCount(), 2u);
    // Here the order survives a removal, in contrast to the config list.
    EXPECT_EQ(getDeviceResource(0), s2);
    EXPECT_EQ(getDeviceResource(1), s3);
    removeDeviceResource(s2);
    removeDeviceResource(s3);
}

TEST(ObjectTrackingOff, ObjectsMadeOutsideTheListsAreInNone)
{
    cPlain plain;
    EXPECT_FALSE(isObjectTrackingActive());
    EXPECT_EQ(plain.classId, ClassID::OBJECT);
    EXPECT_EQ(getLiveObjectCount(), 0u);
    EXPECT_EQ(getConfigResourceList(), nullptr);
}

// The music stream opens its files on its own thread while the main thread
// makes a level's objects: both grow and shrink the list at once.
TEST_F(ObjectTracking, ObjectsMadeAndFreedOnSeveralThreadsAreAllCounted)
{
    // Each run makes and frees 20 * 200 = 4000 objects. Four threads and the main thread run it
    // together, so additions and removals overlap.
    auto churn = [] {
        std::vector<cPlain*> made;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 200; ++i) made.push_back(new cPlain());
            for (cPlain* object : made) delete object;
            made.clear();
        }
    };
    auto* kept = new cPlain();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(churn);
    churn();
    // All threads must have finished before the count is read, or objects still in flight would be
    // included.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(getLiveObjectCount(), 1u);
    // The object made before the threads started must still be listed, which shows that no removal
    // took the wrong entry.
    EXPECT_EQ(getLiveObject(0), kept);
    delete kept;
    EXPECT_EQ(getLiveObjectCount(), 0u);
}
