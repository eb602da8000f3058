/*
 * Writes small ini texts to a temporary folder, loads them through an animation config resource
 * and checks which time ranges reach the attached skin animation component. The component records
 * each call and passes it on, so the tests see both the raw calls and the list that results. The
 * reader comes from a kernel factory, which must be registered before the first load. The last
 * test takes the path through the config loader with a sample file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/config/animconfigresource.h"
#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/scene/skinanim.h"
#include "implementation/kernel/kernelcontext.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

class cRecordingSkinAnim : public cSkinAnimComponent {
public:
    struct tAdded {
        const char* name;
        float start, end;
    };
    void addAnimation(const char* name, float start, float end) override
    {
        // Keeps the pointer, not the text, so a test can see whether a name is still readable
        // after loading and whether a reload passes the same pointer.
        added.push_back({name, start, end});
        cSkinAnimComponent::addAnimation(name, start, end);
    }
    std::vector<tAdded> added;
};

class AnimConfig : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory is registered in the context, so the context has to exist first.
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        resource->setBase(&component);
    }
    void TearDown() override
    {
        // The resource is a member and would outlive the context if it were not released here.
        resource.reset();
        destroyKernelContext();
    }
    // Can be called repeatedly in a test; added is not emptied in between, so the calls of a
    // reload follow the earlier ones.
    void load(const std::string& text)
    {
        resource->setFilename(folder.write("anim.ini", text).c_str());
        resource->load();
    }

    cTempFolder folder;
    cRecordingSkinAnim component;
    std::unique_ptr<IConfigResource> resource{makeAnimConfigResource()};
};

} // namespace

TEST_F(AnimConfig, WithoutKeysFiveDefaultRangesAtThirtyFramesPerSecond)
{
    load("");
    const char* names[] = {"idle", "move-forward", "move-backward", "turn-left", "turn-right"};
    ASSERT_EQ(component.added.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(component.added[size_t(i)].name, names[i]);
        // Each default lasts one frame: turn-left, at index 3, runs from 3/30 to 4/30 of a second.
        EXPECT_FLOAT_EQ(component.added[size_t(i)].start, float(i) / 30.0f);
        EXPECT_FLOAT_EQ(component.added[size_t(i)].end, float(i + 1) / 30.0f);
    }
    EXPECT_EQ(component.getNumAnimations(), 5u);
}

TEST_F(AnimConfig, FramesBecomeSecondsAndNamesOutliveTheReader)
{
    load("fps = 25\nnanim = 7\nanim_0_start = 50\nanim_0_end = 75\nanim_1_name = walk\n");
    ASSERT_EQ(component.added.size(), 7u);
    EXPECT_STREQ(component.added[0].name, "idle");
    // Frame 50 at 25 frames per second is second 2, and frame 75 is second 3.
    EXPECT_FLOAT_EQ(component.added[0].start, 2.0f);
    EXPECT_FLOAT_EQ(component.added[0].end, 3.0f);
    EXPECT_STREQ(component.added[1].name, "walk");
    // Past the five named defaults an animation is called by its index.
    EXPECT_STREQ(component.added[5].name, "anim_5");
    EXPECT_STREQ(component.added[6].name, "anim_6");

    // A reload with the same names hands out the same texts; the component's
    // list does not grow.
    const char* walk = component.added[1].name;
    load("fps = 25\nnanim = 7\nanim_1_name = walk\n");
    // The first load made entries 0 to 6, so entry 8 is animation 1 of the reload. The pointers
    // are compared, not the texts.
    EXPECT_EQ(component.added[8].name, walk);
    EXPECT_EQ(component.getNumAnimations(), 7u);
}

TEST_F(AnimConfig, NoAnimationsAndBadValues)
{
    load("nanim = 0\n");
    EXPECT_TRUE(component.added.empty());
    load("nanim = -3\n");
    EXPECT_TRUE(component.added.empty());

    LogScope log;
    load("nanim = 1\nfps = 0\n");
    EXPECT_TRUE(log->contains("fps of 0"));
    ASSERT_EQ(component.added.size(), 1u);
    // With an fps of 0 there is nothing to divide by; the animation is still added, with an empty
    // range at 0.
    EXPECT_EQ(component.added[0].start, 0.0f);
    EXPECT_EQ(component.added[0].end, 0.0f);

    resource->addBaseNamed("skin", &component);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    // Done last, because no later load in this test could get a reader.
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    resource->load();
    EXPECT_TRUE(log->contains("configReader != NULL"));
}

TEST_F(AnimConfig, SampleFileThroughTheLoader)
{
    cConfigLoader loader;
    loader.setBasePath(sourceDir().append("/data").c_str());
    std::unique_ptr<IConfigResource> made(loader.load("ini\\anim_sample.ini"));
    ASSERT_NE(made, nullptr);
    cRecordingSkinAnim sample;
    made->setBase(&sample);
    made->load();
    ASSERT_EQ(sample.added.size(), 6u);
    EXPECT_STREQ(sample.added[1].name, "walk");
    EXPECT_FLOAT_EQ(sample.added[1].start, 2.0f);
    EXPECT_FLOAT_EQ(sample.added[1].end, 3.0f);
    EXPECT_STREQ(sample.added[3].name, "turn-left");
    // Without a name in the file, index 5 would be called anim_5.
    EXPECT_STREQ(sample.added[5].name, "wave");
}
