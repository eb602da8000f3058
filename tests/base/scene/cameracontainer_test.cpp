// The camera container's switching and the point light holder.
#include <string>

#include "base/scene/cameracontainer.h"
#include "base/scene/spacepartitioncomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/iviewcamerafollower.h"
#include "implementation/kernel/iinput.h"
#include "spacetestsupport.h"
#include "support/logcapture.h"
#include "support/bareinput.h"
#include "support/nullspacemanager.h"

namespace {

// Keeps the camera pairs as "camera:target" texts, in the order they were made.
class cPairRecorder : public cNullSpacePartitionManager {
public:
    // A pair added twice is stored twice, so a renewal that forgets its removal shows up in
    // pairs.size() and makes has() false.
    void addCamera(ICamera* camera, IRenderTarget* target) override { pairs.push_back(key(camera, target)); }
    void removeCamera(ICamera* camera, IRenderTarget* target) override
    {
        auto it = std::find(pairs.begin(), pairs.end(), key(camera, target));
        // A removal that matches no stored pair is counted instead of failing here; tests read the
        // count afterwards to prove that each removal named a pair that had been added.
        if (it == pairs.end()) ++nMissingRemove;
        else pairs.erase(it);
    }

    static std::string key(const void* camera, const void* target)
    {
        // The key is built from raw addresses. addCamera passes interface pointers while tests
        // pass pointers to the fakes, so both give the same text only while the interface part
        // sits at the start of the fake object.
        return std::to_string(reinterpret_cast<uintptr_t>(camera)) + ":" +
               std::to_string(reinterpret_cast<uintptr_t>(target));
    }
    bool has(const void* camera, const void* target) const
    {
        // Exactly one match is required: a duplicate fails just as a missing pair does.
        return std::count(pairs.begin(), pairs.end(), key(camera, target)) == 1;
    }

    std::vector<std::string> pairs;
    int nMissingRemove = 0;
};


class cFakeSunCamera : public cFakeCamera, public IViewCameraFollower {
public:
    void setViewCamera(ICamera* camera) override { viewCamera = camera; }
    // Starts as a non-null dummy address that must not be dereferenced. A test expecting nullptr
    // can therefore pass only after setViewCamera(nullptr) was really called.
    ICamera* viewCamera = reinterpret_cast<ICamera*>(1);
};

class CameraContainer : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        input = new cBareInput();
        setKernelService(ClassID::INPUT, input);
        container.setSpacePartitionManager(&manager);
        // Targets go in before any camera is switched to, so the first switch already has all
        // three to work on.
        for (cFakeRenderTarget* t : {&plain, &shadow, &white}) container.addRenderTarget(t);
        // The three cameras get indices 0, 1 and 2 in this order. Their input indices differ (3,
        // 255, 7), so the active input tells which camera was switched to; 255 stands for the
        // default set below.
        container.registerCamera(&follow, 3, "follow");
        container.registerCamera(&hood, 255, "hood");
        container.registerCamera(&free, 7, nullptr);
        container.setDefaultInputIndex(9);
    }
    void TearDown() override
    {
        // The service entry is cleared before the input is deleted, so the kernel does not keep a
        // dangling pointer.
        setKernelService(ClassID::INPUT, nullptr);
        delete input;
        SceneFixture::TearDown();
    }
    uint8_t activeInput() { return input->getScope(0)->activeInputComponent; }

    cBareInput* input = nullptr;
    // Declared before the container and so destroyed after it, which keeps the container's manager
    // pointer valid for the container's whole life.
    cPairRecorder manager;
    cCameraContainer container;
    // The constructor numbers set the targets apart. On a switch, plain gets both the camera and a
    // pair, shadow gets a pair but keeps its camera, and white gets the camera but no pair.
    cFakeRenderTarget plain{0}, shadow{4}, white{14};
    cFakeCamera follow, hood, free;
    LogScope log; // the input components behind the indices do not exist here
};

TEST_F(CameraContainer, SwitchRepointsTargetsAndRenewsPairs)
{
    cFakeSunCamera sun;
    cFakeSunCamera editor;
    container.setSunCamera(&sun);
    container.setFollower(&editor);
    shadow.camera = &sun;

    container.switchCamera(&follow);
    EXPECT_EQ(plain.camera, &follow);
    EXPECT_EQ(white.camera, &follow);
    EXPECT_EQ(shadow.camera, &sun); // shadow maps keep their own camera
    // Three targets but two pairs: white looks through the new camera without being paired with
    // it.
    EXPECT_EQ(manager.pairs.size(), 2u);
    EXPECT_TRUE(manager.has(&follow, &plain));
    EXPECT_TRUE(manager.has(&follow, &shadow)); // but their pair follows the view
    EXPECT_EQ(sun.viewCamera, &follow);
    EXPECT_EQ(editor.viewCamera, &follow);
    EXPECT_EQ(activeInput(), 3);
    EXPECT_EQ(container.getActiveCamera(), &follow);

    container.switchCamera(&hood);
    // The count stays at two because the pairs of the previous camera are removed; nMissingRemove
    // at 0 below shows they were removed under the same keys they were added with.
    EXPECT_EQ(manager.pairs.size(), 2u);
    EXPECT_TRUE(manager.has(&hood, &plain));
    EXPECT_TRUE(manager.has(&hood, &shadow));
    EXPECT_EQ(manager.nMissingRemove, 0);
    EXPECT_EQ(activeInput(), 9); // 255 takes the default input index

    // hood is index 1, so the next camera is 2; from there the index wraps to 0 because three
    // cameras are registered.
    EXPECT_EQ(container.nextCamera(), 2);
    EXPECT_EQ(plain.camera, &free);
    EXPECT_EQ(container.nextCamera(), 0);
    EXPECT_EQ(plain.camera, &follow);

    container.removeRenderTarget(&plain);
    EXPECT_EQ(plain.camera, nullptr);
    // Of the two pairs only the one with shadow is left; white never had one.
    EXPECT_EQ(manager.pairs.size(), 1u);
    EXPECT_EQ(container.getNRenderTarget(), 2);
}

TEST_F(CameraContainer, LookupsAndRegistration)
{
    EXPECT_EQ(container.getNCamera(), 3);
    EXPECT_EQ(container.getCameraByName("hood"), &hood);
    EXPECT_EQ(container.getCameraByName("bumper"), nullptr);
    EXPECT_EQ(container.getCameraName(2), nullptr);
    cFakeCamera stranger;
    // 255 means "not found", which is why it can't be a valid camera index.
    EXPECT_EQ(container.getCameraIndex(&stranger), 255);

    // Registering again keeps one entry with the new name and input index.
    container.registerCamera(&hood, 4, "bonnet");
    EXPECT_EQ(container.getNCamera(), 3);
    EXPECT_STREQ(container.getCameraName(1), "bonnet");
    EXPECT_EQ(container.getCameraByName("hood"), nullptr);
    container.switchCamera(&hood);
    EXPECT_EQ(activeInput(), 4);

    // Cleared so that the two messages checked below must come from the calls that follow.
    log->clear();
    EXPECT_EQ(container.getCamera(3), nullptr);
    EXPECT_TRUE(log->contains("idx < nCamera"));
    // A camera that was never registered is refused with a log entry, and hood stays active.
    container.switchCamera(&stranger);
    EXPECT_EQ(container.getActiveCamera(), &hood);
    EXPECT_TRUE(log->contains("aCamera != nCamera"));
}

TEST_F(CameraContainer, UnregisteringKeepsTheActiveCamera)
{
    container.switchCamera(&hood);
    container.unregisterCamera(&follow);
    // hood moves from index 1 to 0 when the entry before it goes, so the active index has to move
    // down with it.
    EXPECT_EQ(container.getActiveIndex(), 0);
    EXPECT_EQ(container.getCamera(0), &hood);
    container.switchCamera(&free);
    EXPECT_EQ(activeInput(), 7); // the third camera kept its input index

    // The active one of two: the other takes over.
    container.unregisterCamera(&free);
    EXPECT_EQ(container.getActiveCamera(), &hood);
    EXPECT_EQ(container.getNCamera(), 1);
    EXPECT_TRUE(manager.has(&hood, &plain));

    // The last one: its pairs go and the followers are told.
    cFakeSunCamera sun;
    container.setSunCamera(&sun);
    shadow.camera = &sun;
    container.unregisterCamera(&hood);
    EXPECT_TRUE(manager.pairs.empty());
    EXPECT_EQ(sun.viewCamera, nullptr);
    // The view targets stop looking through it (it may be released next); shadow maps keep their own.
    EXPECT_EQ(plain.camera, nullptr);
    EXPECT_EQ(shadow.camera, &sun);
    EXPECT_EQ(container.getNCamera(), 0);
    // An emptied container must take cameras again. The final check also shows that switching with
    // no camera active before did not try to remove pairs that no longer exist.
    container.registerCamera(&follow, 1, "follow");
    container.switchCamera(&follow);
    EXPECT_EQ(manager.nMissingRemove, 0);
}

TEST_F(CameraContainer, HoldsAtMost255Cameras)
{
    cCameraContainer full;
    std::vector<cFakeCamera> cameras(256);
    // All cameras share one name, so entries are told apart by the camera pointer. Indices 0 to
    // 254 get filled, and the 256th camera is refused.
    for (cFakeCamera& c : cameras) full.registerCamera(&c, 0, "c");
    EXPECT_EQ(full.getNCamera(), 255);
    EXPECT_EQ(full.getCameraIndex(&cameras[255]), 255);
    EXPECT_TRUE(log->contains("cameras.count < MAX_CAMERAS"));
}

TEST_F(CameraContainer, SecondManagerIsLoggedAndReplaces)
{
    cPairRecorder other;
    container.setSpacePartitionManager(&other);
    EXPECT_TRUE(log->contains("spacePartitionManager == NULL"));
    container.switchCamera(&follow);
    // No camera was active when the manager was replaced, so the first one never received a pair;
    // both pairs of the switch go to the new one.
    EXPECT_TRUE(manager.pairs.empty());
    EXPECT_EQ(other.pairs.size(), 2u);
}

TEST_F(CameraContainer, PointLightCarriesALightOfTypeOne)
{
    using R = tRegistration;
    // The parts are registered along with the light, because creating the light also creates its
    // partition and light components.
    static const tKernelClassRow rows[] = {
        {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY, createSpacePartitionComponent},
        {ClassID::LIGHT_COMPONENT, R::FACTORY, []() -> cBase* { return new cFakeLightComponent(); }},
        {ClassID::POINT_LIGHT, R::FACTORY, createPointLight},
    };
    registerKernelClasses(rows);
    // The default near data exists before the light is created and is destroyed only after the
    // light has been released.
    createDefaultNearData();
    auto* light = createKernelObject<cPointLight>(ClassID::POINT_LIGHT);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->classId, ClassID::POINT_LIGHT);
    IObject* object = light->getObject();
    auto* component = dynamic_cast<cFakeLightComponent*>(object->getComponent(OBJECT_LIGHT_COMPONENT));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->lightType, 1);
    EXPECT_NE(dynamic_cast<cSpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT)),
              nullptr);
    releaseKernelObject(light);
    destroyDefaultNearData();
    // Unregisters in the reverse of the registration order, the light before the component classes
    // it is built from.
    static const tKernelShutdownRow down[] = {{ClassID::POINT_LIGHT, R::FACTORY},
                                              {ClassID::LIGHT_COMPONENT, R::FACTORY},
                                              {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY}};
    unregisterKernelClasses(down);
}

} // namespace
