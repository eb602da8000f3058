/*
 * Checks which sound cues the car effect script starts, pauses and stops, by giving it a sound
 * service that makes fake cues and records the calls on them. The fixture registers that service,
 * runs init, which creates the cues, then takes one step with the engine start request set, so a
 * test begins with a running engine. The test changes speed, contacts, keys or nitro in the
 * records, steps, and reads the cue counters or the crash flags. A cue's state is an input too:
 * the script passes over a crash cue that is already playing.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"
#include "game/brevoldtrack/effectfixture.h"

using namespace effecttest;

namespace {

// A cue that keeps its state and records what was done to it.
class cCue : public racetest::cCountingSoundInstance {
public:
    using cCountingSoundInstance::cCountingSoundInstance;
    int32_t state = STATE_NOT_PLAYING;
    int resumes = 0, pauses = 0, stops = 0;
    float volume = -1.0f;
    std::vector<std::pair<uint8_t, float>> changes;
    std::vector<float> rpms;

    void play(const Vector3&) override { ++plays, state = STATE_PLAYING; }
    void play() override { ++plays, state = STATE_PLAYING; }
    void stop() override { ++stops, state = STATE_NOT_PLAYING; }
    void pause(bool on) override
    {
        // Each call is counted, but the state moves only between PLAYING and PAUSED, so pausing or
        // resuming a stopped cue leaves it stopped.
        on ? ++pauses : ++resumes;
        if (on && state == STATE_PLAYING) state = STATE_PAUSED;
        if (!on && state == STATE_PAUSED) state = STATE_PLAYING;
    }
    int32_t getState() override { return state; }
    void setVolume(float v) override { volume = v; }
    void applyChange(uint8_t kind, float v) override { changes.emplace_back(kind, v); }
    void setVariableByName(const char* name, float v) override
    {
        if (std::string(name) == "rpm") rpms.push_back(v);
    }
};

class cSound : public racetest::cRecordingSound {
public:
    std::vector<std::unique_ptr<cCue>> cues;
    float fxVolume = 0.8f;
    ISoundInstance* createSoundInstance(const char* name) override
    {
        // A new cue for each call, so one name can occur twice; the unique_ptr keeps the returned
        // pointer valid while the vector grows.
        cues.emplace_back(new cCue(name));
        return cues.back().get();
    }
    // Does nothing: cSound owns the cues, so they can still be inspected after a release.
    void releaseSoundInstance(ISoundInstance*) override {}
    float getVolume(int32_t kind) override { return kind == VOLUME_DEFAULT ? fxVolume : volume; }
    void setVolume(float v, int32_t kind, const char*) override
    {
        if (kind == VOLUME_DEFAULT) fxVolume = v;
    }
    // The n-th instance made of a cue (the wall crashes have two of each).
    cCue* cue(const std::string& name, int n = 0)
    {
        // n goes down only on a name match, because && stops before it otherwise; cue("crash_big",
        // 1) is thus the second crash_big.
        for (auto& c : cues)
            if (c->cue == name && n-- == 0) return c.get();
        return nullptr;
    }
};

class BrevoldTrackCarSounds : public EffectFixture {
protected:
    BrevoldTrackCarSounds()
    {
        setKernelService(ClassID::SOUND, &sound);
        // The cue names and the sound service must be in place before init creates the cues.
        resource.setCarEngineSoundCueNames("car1_on", "car1_off");
        environment = script().createEnvironment();
        e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment);
        carEnvironment = recordEnvironment(cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME);
        car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment);
        car->visible = car->haveControl = 1;
        e->carControlScriptEnvironment = carEnvironment;
        e->isPlayerCar = 1;
        e->soundVolumeFactor = 1.0f;
        script().init(environment);
        // Walls: big from 70, medium from 35, small from 15, very small from 4; cars 45, 18, 3.
        const float speeds[10] = {70, 35, 15, 4, 70, 35, 15, 45, 18, 3};
        // Indices 0 to 3 and 4 to 6 are two sets of wall cues, 7 to 9 the car crashes; flagged()
        // returns the same numbering.
        std::memcpy(e->crashSoundSpeedMin, speeds, sizeof speeds);
        e->chasisMatrix[0] = e->chasisMatrix[5] = e->chasisMatrix[10] = e->chasisMatrix[15] = 1.0f;
        e->startEngineSound = 1;
        timer.step = 0.01f;
        step();
    }
    ~BrevoldTrackCarSounds() override
    {
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    cBrevoldTrackCarEffectControlScript& script() { return *resource.getEffectScript(); }
    void step() { script().step(environment); }
    // The objects the car touches this step, by name.
    void touching(std::initializer_list<const char*> names)
    {
        // The old objects die here while the record still points at them, so its pointers are set
        // again below, before the next step.
        contacts.clear();
        for (const char* name : names) {
            contacts.emplace_back(new cObject());
            contacts.back()->setObjectName(name);
        }
        pointers.clear();
        for (auto& c : contacts) pointers.push_back(c.get());
        // The record borrows this array, which is why contacts and pointers are members and
        // outlive the call.
        car->contactObjects = pointers.data();
        car->nContactObjets = car->nAllocatedContactObjects = int32_t(pointers.size());
    }
    // Display speed D = velocity x 5.76.
    void displaySpeed(float d) { e->velocity = d / 5.76f; }
    std::vector<int> flagged() const
    {
        std::vector<int> out;
        for (int i = 0; i < int(NUM_CRASH_SOUND); ++i)
            if (e->crashSoundPlay[i]) out.push_back(i);
        return out;
    }

    cSound sound;
    cBrevoldTrackCarEffectControlScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    IScriptEnvironment* carEnvironment = nullptr;
    tBrevoldTrackCarEffectRecord* e = nullptr;
    tBrevoldTrackCarRecordData* car = nullptr;
    std::vector<std::unique_ptr<cObject>> contacts;
    std::vector<IObject*> pointers;
};

TEST_F(BrevoldTrackCarSounds, InitMakesEveryCueAndStartsTheEngineSilently)
{
    for (const char* name : {"crash_big", "carcar_verysmall", "simblock.008", "roadsign", "kasztni", "garbage_container",
                             "woobox", "crash_extrabig", "surlodas", "skid", "sodrodas_mely", "nitro", "NitroUse",
                             "horn", "gear_change", "nitroready"})
        EXPECT_NE(sound.cue(name), nullptr) << name;
    EXPECT_NE(sound.cue("crash_big", 1), nullptr);
    EXPECT_FLOAT_EQ(sound.fxVolume, 0.8f);
    EXPECT_EQ(sound.cue("car1_on")->plays, 1);
    EXPECT_FLOAT_EQ(sound.cue("car1_on")->volume, 1.0f); // the start request came
    EXPECT_TRUE(script().isEngineStarted());
}

TEST_F(BrevoldTrackCarSounds, WallCrashesTakeTheBiggestFreeCueTheSpeedAllows)
{
    struct tCase {
        const char* what;
        float speed;
        int wallContacts;
        float crashTimer;
        std::vector<int> expected;
    };
    // One contact takes one cue: at 100 the first gets big (0) and the second moves on to medium
    // (1). 50 is below 70 but above 35, and 10 is below 15 but above 4.
    const tCase cases[] = {
        {"two contacts above every threshold", 100.0f, 2, 0.0f, {0, 1}},
        {"while the scrape fades the big cue waits", 100.0f, 1, 0.05f, {1}},
        {"medium speed", 50.0f, 1, 0.0f, {1}},
        {"slow", 10.0f, 1, 0.0f, {3}},
        {"barely moving: below 0.3 nothing", 1.0f, 1, 0.0f, {}},
    };
    for (const tCase& c : cases) {
        // Frees the cues that earlier cases set playing, which would otherwise count as busy and
        // shift the result.
        for (auto& cue : sound.cues) cue->state = ISoundInstance::STATE_NOT_PLAYING;
        displaySpeed(c.speed);
        e->crashTimer = c.crashTimer;
        std::vector<const char*> names(size_t(c.wallContacts), "coll_side.001");
        // touching() takes a list whose length is fixed in the code, so here it just clears the
        // lists and the loop adds as many walls as the case asks for.
        touching({});
        for (const char* name : names) {
            contacts.emplace_back(new cObject());
            contacts.back()->setObjectName(name);
            pointers.push_back(contacts.back().get());
        }
        // Set again after the loop, since push_back may have moved the array.
        car->contactObjects = pointers.data();
        car->nContactObjets = car->nAllocatedContactObjects = int32_t(pointers.size());
        step();
        EXPECT_EQ(flagged(), c.expected) << c.what;
    }
}

TEST_F(BrevoldTrackCarSounds, BusyCuesPassTheCrashOnAndPropsHaveTheirOwn)
{
    displaySpeed(100.0f);
    for (const char* busy : {"crash_big", "crash_med", "crash_small", "crash_verysmall"})
        sound.cue(busy)->state = ISoundInstance::STATE_PLAYING;
    touching({"coll_side.001"});
    step();
    EXPECT_EQ(flagged(), std::vector<int>{4}); // the second big cue
    EXPECT_EQ(sound.cue("crash_big", 1)->plays, 1);

    for (auto& cue : sound.cues) cue->state = ISoundInstance::STATE_NOT_PLAYING;
    // The number before .kmf picks the block cue, not the one in brackets: 3 gives flag 13 and 12
    // gives none. So six contacts raise five flags.
    touching({"x/simblock.12.kmf (simblock.004)", "post.003", "/sets/simblock.3.kmf (simblock.001)", "woobox.01",
              "garbcont.02", "coll_ground.001"});
    step();
    EXPECT_EQ(flagged(), (std::vector<int>{13, 19, 20, 21, 22})); // block 12 has no cue

    // A car is heard only with a real push: |F| x 0.001 above 0.3.
    touching({"car_01"});
    // 0.2 after scaling, too little, although the display speed is still 100.
    car->contact0Force[0] = 200.0f;
    step();
    EXPECT_EQ(flagged(), std::vector<int>{});
    car->contact0Force[0] = 400.0f;
    // Between 18 and 45, which picks flag 8, the middle car crash.
    displaySpeed(20.0f);
    step();
    EXPECT_EQ(flagged(), std::vector<int>{8}); // 20 is below the big car crash's 45
}

TEST_F(BrevoldTrackCarSounds, TheEngineRpmVariableFollowsTheEngine)
{
    e->engineSoundRpmMin = 800.0f;
    e->engineSoundRpmMax = 7000.0f;
    e->rpmSmooth = 0.2f;
    e->engineRpm = 0.5f;
    e->gear = 3;
    cCue* on = sound.cue("car1_on");
    // Values sent during setup came before these rpm limits were set and don't belong in the
    // rising check.
    on->rpms.clear();
    for (int i = 0; i < 300; ++i) step();
    ASSERT_GT(on->rpms.size(), 100u);
    // The value glides up without falling back towards 800 + 0.5 x 6200 = 3900; after the drop to
    // 0.1 it settles near 1420.
    for (size_t i = 1; i < on->rpms.size(); ++i) EXPECT_GE(on->rpms[i], on->rpms[i - 1]);
    EXPECT_NEAR(on->rpms.back(), 800.0f + 0.5f * 6200.0f, 20.0f);
    e->engineRpm = 0.1f;
    for (int i = 0; i < 300; ++i) step();
    EXPECT_NEAR(on->rpms.back(), 800.0f + 0.1f * 6200.0f, 20.0f);
}

TEST_F(BrevoldTrackCarSounds, NitroPlaysItsBurstOncePerBurnAndFadesOut)
{
    cCue* nitro = sound.cue("nitro");
    cCue* use = sound.cue("NitroUse");
    // The key held with a charge: the car burns what the scoring gave it.
    e->nitroKey = 1.0f;
    e->nitroLevel = 1.0f;
    // Twenty steps of one burn show that its cues are started once, not on each step.
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(use->plays, 1);
    EXPECT_EQ(nitro->plays, 1);
    EXPECT_EQ(e->nitroUsed, 1);
    EXPECT_FLOAT_EQ(sound.fxVolume, 0.4f); // the other effects duck
    e->nitroKey = 0.0f;
    step(); // the level drops to 0 at the end of this step
    step();
    EXPECT_EQ(use->stops, 1);
    // With the step above, 38 steps of 0.01 s have passed since the burn ended; five more reach
    // 0.43 s, so the fade ends in between.
    for (int i = 0; i < 37; ++i) step();
    EXPECT_EQ(nitro->state, ISoundInstance::STATE_PLAYING); // still fading after 0.38 s
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(nitro->state, ISoundInstance::STATE_PAUSED);
    EXPECT_FLOAT_EQ(sound.fxVolume, 0.8f);
    e->nitroKey = 1.0f;
    step();
    step();
    EXPECT_EQ(use->plays, 2); // a new burn
}

TEST_F(BrevoldTrackCarSounds, TheHornResumesFromItsPauseAndSkidsFollowTheRearWheels)
{
    cCue* horn = sound.cue("horn");
    car->keyHorn = 1.0f;
    step();
    EXPECT_EQ(horn->plays, 1);
    // Letting go pauses the horn and doesn't stop it, so the next press resumes the same play and
    // plays stays 1.
    car->keyHorn = 0.0f;
    step();
    EXPECT_EQ(horn->state, ISoundInstance::STATE_PAUSED);
    car->keyHorn = 1.0f;
    step();
    EXPECT_EQ(horn->plays, 1);
    EXPECT_EQ(horn->resumes, 1);

    cCue* skid = sound.cue("skid");
    e->wheelIsSlip = 0.3f;
    e->wheelSlipRearLeft = 0.5f;
    step();
    EXPECT_EQ(skid->plays, 1);
    ASSERT_FALSE(skid->changes.empty());
    EXPECT_EQ(skid->changes.back().first, 0);
    EXPECT_NEAR(skid->changes.back().second, 0.2f, 1e-6f); // the slip above the threshold
}

TEST_F(BrevoldTrackCarSounds, PausingHoldsTheEngineAndTheLoopsResumingOnlyTheEngine)
{
    // Starts a burn so that the nitro loop is playing when the pause comes. The pause holds that
    // loop but stops the burst cue for good.
    e->nitroKey = e->nitroLevel = 1.0f;
    step();
    step();
    cCue* on = sound.cue("car1_on");
    cCue* nitro = sound.cue("nitro");
    e->paused = 1;
    step();
    EXPECT_EQ(on->state, ISoundInstance::STATE_PAUSED);
    EXPECT_EQ(nitro->state, ISoundInstance::STATE_PAUSED);
    EXPECT_EQ(sound.cue("NitroUse")->stops, 1);
    e->paused = 0;
    e->nitroKey = 0.0f;
    car->nitroLevel = 0.0f;
    // Counting starts afresh here, so a resume during the burn can't spoil the check.
    nitro->resumes = 0;
    e->nitroTimer = 1.0f; // its fade is over: nothing brings it back
    step();
    EXPECT_EQ(on->state, ISoundInstance::STATE_PLAYING);
    EXPECT_EQ(nitro->resumes, 0);
}

} // namespace
