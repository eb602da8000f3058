#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "implementation/kernel/helpers.h"
#include "support/logcapture.h"
#include "xactsoundfixture.h"

namespace soundtest {
namespace {

tCueChange change(uint8_t input, float inMin, float inMax, uint8_t output, float outMin, float outMax)
{
    tCueChange c{};
    c.inputKind = input;
    c.inputMin = inMin;
    c.inputMax = inMax;
    c.outputKind = output;
    c.outputMin = outMin;
    c.outputMax = outMax;
    return c;
}

struct XactSoundInstanceTest : XactSoundTest {
    cFakeCueSettings* settings = nullptr;

    void SetUp() override
    {
        XactSoundTest::SetUp();
        krvSrand(7);
        settings = new cFakeCueSettings({
            {"loop", 0.5f, {}, {change(CUE_INPUT_SPEED, 0, 200, CUE_OUTPUT_VOLUME, 0.5f, 1.5f),
                                 change(CUE_INPUT_RPM, 1000, 1000, CUE_OUTPUT_PITCH, 2.0f, 3.0f),
                                 change(CUE_INPUT_FORCE, 0, 10, CUE_OUTPUT_PITCH, -4.0f, 4.0f)}},
            {"one", 1.0f, {"b"}, {}},
            {"three", 1.0f, {"a", "b", "c"}, {}},
            {"gaps", 1.0f, {"missing", "c", "absent"}, {}},
            {"none", 1.0f, {"missing", "absent"}, {}},
        });
        sound->setCueSettings(settings);
        sound->initialise();
        ASSERT_TRUE(sound->isInitialised());
    }
};

TEST_F(XactSoundInstanceTest, PlayPauseStopAndTheStates)
{
    cXACTSoundInstance* a = create("loop");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_NOT_PLAYING); // prepared only
    a->play();
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_PLAYING);
    a->pause(true);
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_PAUSED);
    a->play(); // a fresh cue each time: not paused
    EXPECT_EQ(a->getState(), ISoundInstance::STATE_PLAYING);
    a->stop(); // with its 10 ms release
    EXPECT_TRUE(eventually([&] { return a->getState() == ISoundInstance::STATE_NOT_PLAYING; }));
    sound->releaseSoundInstance(a);
}

TEST_F(XactSoundInstanceTest, TheSettingsVolumeScalesTheVolumeVariable)
{
    cXACTSoundInstance* a = create("loop");
    EXPECT_EQ(a->getSettings(), settings->find("loop"));
    a->play();
    EXPECT_FLOAT_EQ(cueVariable(a, "volume"), 0.5f); // set by the prepare
    a->setVolume(2.0f);
    EXPECT_FLOAT_EQ(cueVariable(a, "volume"), 1.0f);
    a->setPitch(3.0f);
    EXPECT_FLOAT_EQ(cueVariable(a, "pitch"), 3.0f);
    a->setVariableByIndex(a->getVariableIndex("pitch"), -2.0f);
    EXPECT_FLOAT_EQ(cueVariable(a, "pitch"), -2.0f);
    a->play(); // a new cue: only the settings' volume is carried over
    EXPECT_FLOAT_EQ(cueVariable(a, "volume"), 0.5f);
    EXPECT_FLOAT_EQ(cueVariable(a, "pitch"), 0.0f);

    cXACTSoundInstance* plain = create("short"); // no settings: the value alone
    plain->setVolume(2.0f);
    EXPECT_FLOAT_EQ(cueVariable(plain, "volume"), 2.0f);

    LogScope log;
    a->setVariableByName("rumble", 1.0f);
    EXPECT_TRUE(log->contains("XACT: There is no cue instance variable with name 'rumble'!"));
    EXPECT_EQ(a->getVariableIndex("rumble"), 0xFFFF);
    a->setVariableByIndex(0xFFFF, 1.0f);
    EXPECT_TRUE(log->contains("ASSERT index != XACTVARIABLEINDEX_INVALID"));
    sound->releaseSoundInstance(a);
    sound->releaseSoundInstance(plain);
}

// Each row feeds one game value through the "loop" cue's changes and reads the variable.
TEST_F(XactSoundInstanceTest, ChangesMapGameValuesOntoVolumeAndPitch)
{
    cXACTSoundInstance* a = create("loop");
    struct tCase {
        uint8_t input;
        float value;
        const char* variable;
        float expected;
    } cases[] = {
        {CUE_INPUT_SPEED, 300.0f, "volume", 1.5f * 0.5f},  // clamped to the top, times the settings' 0.5
        {CUE_INPUT_SPEED, -10.0f, "volume", 0.5f * 0.5f},  // clamped to the bottom
        {CUE_INPUT_SPEED, 100.0f, "volume", 1.0f * 0.5f},
        {CUE_INPUT_FORCE, 7.5f, "pitch", 2.0f},
        {CUE_INPUT_RPM, 5000.0f, "pitch", 2.0f},           // an empty input range gives the output minimum
    };
    for (const tCase& c : cases) {
        a->applyChange(c.input, c.value);
        EXPECT_FLOAT_EQ(cueVariable(a, c.variable), c.expected) << int(c.input) << " " << c.value;
    }
    a->applyChange(CUE_INPUT_TIME, 1.0f); // no change of that kind: nothing
    EXPECT_FLOAT_EQ(cueVariable(a, "pitch"), 2.0f);
    sound->releaseSoundInstance(a);
}

TEST_F(XactSoundInstanceTest, RandomNamesArePickedWithoutRepeatingTheLast)
{
    cXACTSoundInstance* one = create("one");
    ASSERT_NE(one, nullptr);
    for (int i = 0; i < 5; ++i) {
        one->play();
        EXPECT_EQ(one->getLastRandomPick(), 0);
        EXPECT_NE(one->getCue(), nullptr);
    }

    cXACTSoundInstance* three = create("three");
    std::set<int> seen;
    uint8_t last = three->getLastRandomPick();
    EXPECT_EQ(last, cXACTSoundInstance::NO_PICK);
    for (int i = 0; i < 30; ++i) {
        three->play();
        uint8_t pick = three->getLastRandomPick();
        EXPECT_NE(pick, last);
        EXPECT_LT(pick, 3);
        last = pick;
        seen.insert(pick);
    }
    EXPECT_EQ(seen.size(), 3u);

    // Names the bank lacks are passed over; the cue is made from the one it has.
    LogScope log;
    cXACTSoundInstance* gaps = create("gaps");
    EXPECT_EQ(gaps, nullptr); // the first random name decides at creation
    settings->entries[3].randoms = {"c", "missing", "absent"};
    sound->reloadSoundConfig();
    gaps = create("gaps");
    ASSERT_NE(gaps, nullptr);
    for (int i = 0; i < 10; ++i) {
        gaps->play();
        EXPECT_EQ(gaps->getLastRandomPick(), 0);
        EXPECT_EQ(gaps->getState(), ISoundInstance::STATE_PLAYING);
    }
    EXPECT_EQ(create("none"), nullptr);
    sound->releaseSoundInstance(one);
    sound->releaseSoundInstance(three);
    sound->releaseSoundInstance(gaps);
}

TEST_F(XactSoundInstanceTest, AnInstanceWithoutACueDoesNothingAndSaysSo)
{
    cXACTSoundInstance* gaps = nullptr;
    settings->entries[3].randoms = {"c", "missing"};
    sound->reloadSoundConfig();
    gaps = create("gaps");
    ASSERT_NE(gaps, nullptr);
    // Take the bank's cue away: every later prepare fails.
    settings->entries[3].randoms = {"missing"};
    sound->reloadSoundConfig();
    LogScope log;
    gaps->play();
    EXPECT_EQ(gaps->getCue(), nullptr);
    gaps->setVolume(1.0f);
    gaps->setPosition(Vector3(1, 2, 3));
    log->clear();
    gaps->stop();
    gaps->pause(true);
    EXPECT_EQ(gaps->getState(), ISoundInstance::STATE_NOT_PLAYING);
    EXPECT_EQ(gaps->getVariableIndex("volume"), 0xFFFF);
    gaps->setVariableByName("volume", 1.0f);
    gaps->setVariableByIndex(0, 1.0f);
    EXPECT_EQ(log->count("ASSERT cue != NULL"), 6u);
    sound->releaseSoundInstance(gaps);
}

TEST_F(XactSoundInstanceTest, AReloadHandsEveryInstanceItsNewSettings)
{
    cXACTSoundInstance* a = create("loop");
    cXACTSoundInstance* b = create("short");
    a->play();
    settings->next = {{"loop", 0.25f, {}, {}}, {"short", 2.0f, {}, {}}};
    sound->reloadSoundConfig();
    EXPECT_EQ(settings->reloads, 1);
    EXPECT_EQ(a->getSettings(), settings->find("loop"));
    EXPECT_FLOAT_EQ(cueVariable(a, "volume"), 0.25f); // setVolume(1.0) with the new factor
    EXPECT_FLOAT_EQ(cueVariable(b, "volume"), 2.0f);
    settings->next = {{"short", 1.0f, {}, {}}};
    sound->reloadSoundConfig();
    EXPECT_EQ(a->getSettings(), nullptr); // gone from the file: no settings
    sound->releaseSoundInstance(a);
    sound->releaseSoundInstance(b);

    // Started again after a shutdown, the service reads its settings file again.
    sound->shutdown();
    sound->initialise();
    EXPECT_EQ(settings->loads, 1);
    EXPECT_EQ(settings->reloads, 3);
}

// The 3D update runs against the work thread: the thread-sanitizer pass watches it.
TEST_F(XactSoundInstanceTest, PositionAndVelocityFeedTheCuesThreeDVariables)
{
    cXACTSoundInstance* a = create("loop");
    sound->setListener(Vector3(0, 0, 0), Vector3(0, 0, 1));
    a->play(Vector3(3, 0, 4));
    EXPECT_FLOAT_EQ(a->getPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(cueVariable(a, "Distance"), 5.0f);
    EXPECT_FLOAT_EQ(cueVariable(a, "DopplerPitchScalar"), 1.0f);
    // Straight at the listener at a tenth of the speed of sound.
    a->setVelocity(Vector3(-3 * 34.35f / 5, 0, -4 * 34.35f / 5));
    EXPECT_NEAR(cueVariable(a, "DopplerPitchScalar"), 343.5f / (343.5f - 34.35f), 1e-3f);
    for (int i = 0; i < 200; ++i) a->setPosition(Vector3(float(i % 7), 0, 4));
    EXPECT_TRUE(eventually([&] { return sound->getWorkCount() >= 2; }));
    EXPECT_FLOAT_EQ(cueVariable(a, "Distance"), 5.0f); // the last position, (3, 0, 4)
    sound->releaseSoundInstance(a);
}

} // namespace
} // namespace soundtest
