/*
 * Drives the car engine sound through recording fakes: a sound service with two cues, a debug
 * overlay manager and a timer with a fixed step. The fixture registers the sound and the timer
 * before a test builds the engine object, because the constructor is where cues and overlay are
 * fetched. Each update then takes an engine speed, filters it into a smoothed speed and a load,
 * and the tests read the results from the object's fields, from the variables stored in the cues
 * and from the overlay lines. The engine's destructor hands cues and overlay back, so the tests
 * that check this build it in an inner scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"
#include "support/nullsound.h"

namespace {

// A cue that records the commands and variables it is given.
class cRecordingCue : public tNodeState<ISoundInstance> {
public:
    explicit cRecordingCue(std::string cueName) : name(std::move(cueName)) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void applyChange(uint8_t, float) override {}
    // std::to_string prints six decimals, so 0.5 is recorded as "volume 0.500000".
    void setVolume(float v) override { commands.push_back("volume " + std::to_string(v)); }
    void setPitch(float) override {}
    // Records x alone; a test that moves y or z would see no difference here.
    void setPosition(const Vector3& p) override { commands.push_back("position " + std::to_string(p.x)); }
    void setVelocity(const Vector3&) override {}
    // Logged under another word than the plain play, so a command list shows which overload was
    // called.
    void play(const Vector3&) override { commands.push_back("play at"); }
    void play() override { commands.push_back("play"); }
    void stop() override { commands.push_back("stop"); }
    void pause(bool on) override { commands.push_back(on ? "pause" : "resume"); }
    int32_t getState() override { return STATE_NOT_PLAYING; }
    // The two known names get different numbers, so a mix-up of the speed and load lookups shows;
    // any other name gives 0xFFFF.
    uint16_t getVariableIndex(const char* n) override { return std::string(n) == "rpm" ? 3 : std::string(n) == "load" ? 5 : 0xFFFF; }
    // Keeps the last value per name. Values set by index are dropped below, so the tests see a
    // variable only when it is written by name.
    void setVariableByName(const char* n, float value) override { variables[n] = value; }
    void setVariableByIndex(uint16_t, float) override {}

    std::string name;
    std::vector<std::string> commands;
    std::map<std::string, float> variables;
};

// A sound service with a bank of two engine cues.
class cBankOfTwo : public cNullSound {
public:
    // Gives null for a name outside the bank, which is how the tests reach the case of a missing
    // cue. The name itself must not be null, because a std::string is built from it.
    ISoundInstance* createSoundInstance(const char* cueName) override
    {
        std::string n = cueName;
        if (n != "engine_on" && n != "engine_off") return nullptr;
        live.push_back(std::make_unique<cRecordingCue>(n));
        return live.back().get();
    }
    // Erasing the entry destroys the cue, so pointers to it end here and later cues move down one
    // index. An unknown pointer changes nothing.
    void releaseSoundInstance(ISoundInstance* instance) override
    {
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i].get() == instance) live.erase(live.begin() + long(i));
    }

    // Held by pointer so that a cue keeps its address when the vector grows. The order is that of
    // creation.
    std::vector<std::unique_ptr<cRecordingCue>> live;
};

// Clearing drops the lines but keeps the colour, so an object coloured once can be redrawn on each
// update.
struct tLines : IIntermediateLineObject {
    float color[4] = {};
    std::vector<std::pair<Vector4, Vector4>> lines;
    void setColor(float r, float g, float b, float a) override { color[0] = r, color[1] = g, color[2] = b, color[3] = a; }
    void addLine(const Vector4& from, const Vector4& to) override { lines.push_back({from, to}); }
    void clear() override { lines.clear(); }
};
struct tOverlay : IIntermediateRender {
    std::string name;
    // The line object an overlay has from the start; further ones are added to the list below,
    // held by pointer so that references to them survive its growth.
    tLines first;
    std::vector<std::unique_ptr<tLines>> more;
    void setName(const char* n) override { name = n; }
    IIntermediateLineObject* getLineObject() override { return &first; }
    IIntermediateLineObject* addLineObject() override
    {
        more.push_back(std::make_unique<tLines>());
        return more.back().get();
    }
};
class cOverlays : public IIntermediateRenderManager {
public:
    void print() override {}
    void echo() override {}
    IIntermediateRender* createIntermediateRender() override
    {
        live.push_back(std::make_unique<tOverlay>());
        return live.back().get();
    }
    void releaseIntermediateRender(IIntermediateRender* r) override
    {
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i].get() == r) live.erase(live.begin() + long(i));
    }
    std::vector<std::unique_ptr<tOverlay>> live;
};

// Replaces just the frame time. With a constant step the filter weights are fixed numbers that the
// tests can work out by hand.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return step; }
    float step = 0.02f;
};

// The overlay manager is a member but is not registered in SetUp; the overlay test does that
// itself, and the others run without one.
struct EngineSound : ::testing::Test {
    cBankOfTwo sound;
    cOverlays overlays;
    cFixedStepTimer timer;
    void SetUp() override
    {
        createKernelContext();
        setKernelService(ClassID::SOUND, &sound);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
    }
    void TearDown() override
    {
        // The services are members of the fixture, so their slots are emptied before the context
        // goes. The overlay slot is cleared too, since one test fills it.
        setKernelService(ClassID::SOUND, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
        destroyKernelContext();
    }
    // Index 0 is the on cue and 1 the off cue, while a single engine is alive.
    cRecordingCue* cue(size_t i) { return sound.live[i].get(); }
};

} // namespace

TEST_F(EngineSound, MakesBothCuesAndHandsThemBack)
{
    {
        // The inner scope ends the engine's life before the check that the bank is empty again.
        cBrevoldTrackCarEngineSound engine("engine_on", "engine_off");
        ASSERT_EQ(sound.live.size(), 2u);
        EXPECT_EQ(engine.getOnCue(), cue(0));
        EXPECT_EQ(cue(1)->name, "engine_off");
        EXPECT_EQ(engine.getRpmVariableIndex(), 3);
        EXPECT_EQ(engine.getLoadVariableIndex(), 5);
        EXPECT_FLOAT_EQ(engine.rpmSmooth, 0.1f);
        EXPECT_FLOAT_EQ(engine.loadSmooth, 0.05f);
        EXPECT_FLOAT_EQ(engine.negLoadSmooth, 0.05f);
        EXPECT_FLOAT_EQ(engine.loadScale, 10.0f);
        EXPECT_FLOAT_EQ(engine.rpmMax, 1.0f);
        EXPECT_EQ(engine.debugRender, nullptr); // no overlay manager

        engine.play();
        engine.pause(true);
        engine.setVolume(0.5f);
        engine.setPosition(Vector3(2.0f, 0.0f, 0.0f));
        engine.stop();
        // Comparing whole lists also proves that the constructor sent no commands and that both
        // cues got the same ones in the same order.
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(cue(i)->commands,
                      (std::vector<std::string>{"play", "pause", "volume 0.500000", "position 2.000000", "stop"}));
    }
    EXPECT_TRUE(sound.live.empty());
}

TEST_F(EngineSound, FiltersRpmAndLoadAndWritesBothCues)
{
    cBrevoldTrackCarEngineSound engine("engine_on", "engine_off");
    // A range other than 0 to 1 makes the mapping of the smoothed speed visible: the variable is
    // (0.8 - 0.2) * smoothed + 0.2.
    engine.rpmMin = 0.2f;
    engine.rpmMax = 0.8f;
    engine.throttle = 1.0f;

    engine.update(0.6f); // first pass: no previous frame time, the rpm stays
    EXPECT_EQ(engine.smoothedRpm, 0.0f);
    // The gap of 0.6 times the load scale 10 gives 6, and the load moves 0.05 of the way there
    // from 0: 0.3.
    EXPECT_FLOAT_EQ(engine.load, 6.0f * 0.05f);
    EXPECT_FLOAT_EQ(engine.prevFrameTime, 0.02f);

    // Equal frame times: 0.5 * rpmSmooth of the gap per update.
    engine.update(0.6f);
    EXPECT_FLOAT_EQ(engine.smoothedRpm, 0.6f * 0.05f);
    // With a smoothed speed of 0.03 this is 0.218.
    const float expectedRpmVariable = 0.6f * engine.smoothedRpm + 0.2f;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(cue(i)->variables["rpm"], expectedRpmVariable);
        EXPECT_FLOAT_EQ(cue(i)->variables["load"], engine.load);
    }
    engine.update(0.6f);
    // The gap has shrunk from 0.6 to 0.57, so the step shrinks with it: 0.03 + 0.0285 = 0.0585.
    EXPECT_FLOAT_EQ(engine.smoothedRpm, 0.03f + 0.57f * 0.05f);
}

TEST_F(EngineSound, LoadUnderThrottleStaysPositiveAndFallsOffThrottle)
{
    cBrevoldTrackCarEngineSound engine("engine_on", "engine_off");
    engine.smoothedRpm = 0.8f;
    // A non-zero previous frame time lets the smoothing act from the first update, which it would
    // otherwise sit out.
    engine.prevFrameTime = 0.02f;
    engine.throttle = 1.0f;
    // The smoothed speed comes down from 0.8 towards 0.3 but is still above it after 50 steps, so
    // the gap is negative in each pass and the load must still not drop below zero.
    for (int i = 0; i < 50; ++i) {
        engine.update(0.3f); // the engine slows with the throttle held
        EXPECT_GE(engine.load, 0.0f);
    }
    engine.throttle = 0.0f;
    engine.load = 0.0f;
    engine.smoothedRpm = 0.8f;
    // Set apart from loadSmooth, which would give -0.25 here instead of -2.5.
    engine.negLoadSmooth = 0.5f;
    engine.update(0.3f); // a = -5 off throttle uses the falling factor
    // The gap is taken before the smoothed speed moves: 10 * (0.3 - 0.8) = -5, and half of it is
    // -2.5. Taken afterwards it would start from 0.775.
    EXPECT_FLOAT_EQ(engine.load, -2.5f);
}

TEST_F(EngineSound, OverlayShowsScalesAndMarkers)
{
    // Has to come before the engine is built, as the overlay is made in the constructor.
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, &overlays);
    {
        cBrevoldTrackCarEngineSound engine("engine_on", "engine_off");
        ASSERT_EQ(overlays.live.size(), 1u);
        tOverlay* overlay = overlays.live[0].get();
        EXPECT_EQ(overlay->name, "CarEngineSoundIntermediateRender");
        EXPECT_EQ(overlay->first.color[2], 1.0f);
        // The five scale lines are drawn once at construction; the markers live in a second line
        // object so that they can be cleared alone.
        ASSERT_EQ(overlay->first.lines.size(), 5u);
        EXPECT_FLOAT_EQ(overlay->first.lines[4].first.x, 0.5f);
        EXPECT_FLOAT_EQ(overlay->first.lines[4].first.y, 0.15f);
        EXPECT_FLOAT_EQ(overlay->first.lines[0].first.z, 0.1f);
        ASSERT_EQ(overlay->more.size(), 1u);
        tLines& markers = *overlay->more[0];
        EXPECT_EQ(markers.color[0], 1.0f);

        // Equal to the speed passed in below, so the gap is zero and the marker positions are
        // exact.
        engine.smoothedRpm = 0.4f;
        engine.prevFrameTime = 0.0f;
        engine.load = 0.0f;
        engine.throttle = 0.0f;
        engine.update(0.4f); // a = 0: load stays 0, rpm does not move
        engine.update(0.4f);
        ASSERT_EQ(markers.lines.size(), 2u); // redrawn, not appended
        // The speed marker stands at the smoothed speed itself.
        EXPECT_FLOAT_EQ(markers.lines[0].first.x, 0.4f);
        EXPECT_FLOAT_EQ(markers.lines[0].second.y, 0.07f);
        // A load of zero is drawn at the middle, 0.5, where the fifth scale line stands, leaving
        // room for negative loads to its left.
        EXPECT_FLOAT_EQ(markers.lines[1].first.x, 0.5f);
    }
    EXPECT_TRUE(overlays.live.empty());
}

TEST_F(EngineSound, WithoutSoundEverythingIsSkipped)
{
    // Removed before construction, so the engine holds neither service nor cues. The calls below
    // have no result to check; they pass by not crashing.
    setKernelService(ClassID::SOUND, nullptr);
    cBrevoldTrackCarEngineSound engine("engine_on", "engine_off");
    EXPECT_EQ(engine.getOnCue(), nullptr);
    EXPECT_EQ(engine.soundService, nullptr);
    engine.play();
    engine.update(0.5f);
    engine.stop();

    // Now the service is there but yields no cues, a separate path from having no service.
    setKernelService(ClassID::SOUND, &sound);
    cBrevoldTrackCarEngineSound unknown("no_such_cue", nullptr); // a bank without the cues
    EXPECT_EQ(unknown.getOnCue(), nullptr);
    EXPECT_EQ(unknown.getOffCue(), nullptr);
    unknown.update(0.5f);
}
