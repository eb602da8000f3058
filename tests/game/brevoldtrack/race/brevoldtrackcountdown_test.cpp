/*
 * Drives the race countdown with a hand-set timer and checks what it writes to the HUD, to the
 * cars' control, effect and scoring records, and to the race record. The fixture builds a small
 * kernel, a loop script environment and two cars, then hands them to the countdown, which begins
 * paused at -3 seconds. A counting test unpauses it and calls pass(), which sets the length of one
 * step and resolves the countdown once. Results are read back from the shared records by parameter
 * name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "support/logcapture.h"

using namespace racetest;

namespace {

// One car: its control record with links to its effect and scoring records.
struct tCar {
    std::unique_ptr<cScriptEnvironment> control{new cScriptEnvironment()};
    std::unique_ptr<cScriptEnvironment> effect{intEnvironment({"startEngineSound"})};
    std::unique_ptr<cScriptEnvironment> scoring{intEnvironment({"flyingStart"})};
    tCar()
    {
        control->addParameter(SCRIPT_PARAMETER_INT32, "haveControl");
        control->addParameter(SCRIPT_PARAMETER_POINTER_2, "effectScriptEnvironment");
        control->addParameter(SCRIPT_PARAMETER_POINTER_2, "scoringEnvironment");
        // Only addresses are stored here; the unique_ptr members stay the owners, so a car must
        // live as long as anything that follows these links.
        writePointer(control.get(), "effectScriptEnvironment", effect.get());
        writePointer(control.get(), "scoringEnvironment", scoring.get());
    }
};

class BrevoldTrackCountdown : public testing::Test {
protected:
    BrevoldTrackCountdown()
    {
        // The context must exist before services can be set in it, and the struct container is in
        // place before the record descriptions are registered.
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        hud->addParameter(SCRIPT_PARAMETER_TEXT, "startCount");
        hud->addParameter(SCRIPT_PARAMETER_FLOAT, "startCountTime");
        loop.setResource(&resource);
        race()->hudEnvironment = hud.get();
        IScriptEnvironment* cars[2] = {car[0].control.get(), car[1].control.get()};
        // The fixture owns the returned countdown; the race record and the pause node only end up
        // pointing at it.
        countdown.reset(cBrevoldTrackCountdown::setLoopScriptEnvironment(&loop, cars, 2, nullptr, &pause));
    }
    ~BrevoldTrackCountdown() override
    {
        // Members are destroyed after this body, when the kernel context is already gone, so the
        // countdown is dropped by hand first. If a test has already reset it, this does nothing.
        countdown.reset();
        unregisterBrevoldTrackScriptData();
        destroyKernelContext();
    }

    cBrevoldTrackLoopScriptStruct* race() { return cBrevoldTrackLoopScript::getRaceState(loop.getEnvironment()); }
    std::string startCount() { return static_cast<const char*>(hud->getParameter("startCount")); }
    void pass(float seconds)
    {
        // The whole interval arrives as one step, so a single call can jump over several numbers.
        timer.step = seconds;
        countdown->resolve();
    }

    LogScope log;
    cNativeStructContainer structs;
    cStepTimer timer;
    cBrevoldTrackLoopScriptResource resource{3};
    cScriptComponent loop;
    std::unique_ptr<cScriptEnvironment> hud{new cScriptEnvironment()};
    tCar car[2];
    cBrevoldTrackPause pause;
    std::unique_ptr<cBrevoldTrackCountdown> countdown;
};

} // namespace

TEST_F(BrevoldTrackCountdown, SetUpLinksTheRaceAndArms)
{
    EXPECT_EQ(race()->countdown, countdown.get());
    EXPECT_EQ(pause.getCountdown(), countdown.get());
    EXPECT_EQ(countdown->getState(), cBrevoldTrackCountdown::STATE_ARMED);
    EXPECT_FLOAT_EQ(countdown->getTimer(), -3.0f);
    EXPECT_EQ(countdown->isPaused(), 1); // held until the loop script or pause node lets it run
    pass(0.5f);
    EXPECT_FLOAT_EQ(countdown->getTimer(), -3.0f);
}

TEST_F(BrevoldTrackCountdown, CountsThreeTwoOneStartOneSecondEach)
{
    countdown->setPaused(0);
    struct tRow {
        float after;        // seconds since arming
        const char* shown;  // HUD number
        int32_t state;
        int32_t haveControl;
        int32_t startRace;
        int32_t flyingStart;
    };
    const tRow rows[] = {
        {0.5f, "", 1, 0, 0, 1},    // the three silent seconds: engines told to start, no control
        {3.25f, "3", 2, 0, 0, 1},
        {4.25f, "2", 3, 0, 0, 1},
        {5.25f, "1", 4, 0, 0, 1},
        {6.25f, "START", 5, 1, 1, 0}, // released, race started
        {7.25f, "", 0, 1, 1, 0},      // idle from 4 s after "3"
    };
    float now = 0.0f;
    for (const tRow& row : rows) {
        // Rows hold absolute times, so each pass covers the difference: 3.25 - 0.5 = 2.75 seconds
        // for the second row. Counting from -3, the timer then reads 0.25, inside the "3" second
        // that runs from 0 to 1.
        pass(row.after - now);
        now = row.after;
        SCOPED_TRACE(row.after);
        EXPECT_EQ(startCount(), row.shown);
        EXPECT_EQ(countdown->getState(), row.state);
        EXPECT_EQ(readInt(car[1].control.get(), "haveControl"), row.haveControl);
        EXPECT_EQ(race()->startRace, row.startRace);
        EXPECT_EQ(readInt(car[0].scoring.get(), "flyingStart"), row.flyingStart);
        EXPECT_EQ(readInt(car[0].effect.get(), "startEngineSound"), 1);
    }
    EXPECT_FALSE(log->contains("ASSERT"));
}

TEST_F(BrevoldTrackCountdown, FractionOfTheSecondGoesToTheHud)
{
    countdown->setPaused(0);
    // -3 + 4.25 = 1.25: the whole part selects "2" and the remaining 0.25 goes to startCountTime.
    pass(4.25f);
    EXPECT_FLOAT_EQ(readFloat(hud.get(), "startCountTime"), 0.25f);
}

TEST_F(BrevoldTrackCountdown, PauseFreezesTheNumberOnScreen)
{
    countdown->setPaused(0);
    pass(4.5f);
    EXPECT_EQ(startCount(), "2");
    countdown->setPaused(1);
    pass(10.0f);
    EXPECT_EQ(startCount(), "2");
    EXPECT_FLOAT_EQ(countdown->getTimer(), 1.5f);
    countdown->setPaused(0);
    pass(1.0f);
    EXPECT_EQ(startCount(), "1");
}

TEST_F(BrevoldTrackCountdown, StartHappensOnceAtALowPassRate)
{
    countdown->setPaused(0);
    pass(5.9f); // straight to "1"
    EXPECT_EQ(startCount(), "1");
    pass(0.6f); // "START"
    // Cleared by hand so that a second start would show. The timer goes from 3.5 to 3.8, and both
    // lie in the "START" second.
    race()->startRace = 0;
    pass(0.3f); // still inside the "START" second
    EXPECT_EQ(race()->startRace, 0);
    EXPECT_EQ(countdown->getState(), cBrevoldTrackCountdown::STATE_START);
}

TEST_F(BrevoldTrackCountdown, APassLongerThanTheStartSecondStillReleasesTheCars)
{
    countdown->setPaused(0);
    pass(5.5f);
    // 2.5 + 3.0 = 5.5, so no pass ends inside the "START" second (3 to 4). The release has to come
    // from crossing it, not from the state the pass ends in.
    pass(3.0f); // from "1" past the end of "START"
    EXPECT_EQ(race()->startRace, 1);
    EXPECT_EQ(readInt(car[0].control.get(), "haveControl"), 1);
    EXPECT_EQ(readInt(car[0].scoring.get(), "flyingStart"), 0);
    EXPECT_EQ(countdown->getState(), cBrevoldTrackCountdown::STATE_IDLE);
}

TEST_F(BrevoldTrackCountdown, RearmingCountsDownAgain)
{
    countdown->setPaused(0);
    pass(7.5f);
    pass(1.0f);
    EXPECT_EQ(readInt(car[0].control.get(), "haveControl"), 1);
    // Cleared so that the 1 read below can only come from the new arming.
    car[0].effect->setInt32("startEngineSound", 0);
    countdown->start();
    EXPECT_EQ(readInt(car[0].control.get(), "haveControl"), 0);
    EXPECT_EQ(startCount(), "");
    pass(0.1f);
    EXPECT_EQ(readInt(car[0].effect.get(), "startEngineSound"), 1);
    EXPECT_EQ(countdown->getState(), cBrevoldTrackCountdown::STATE_ARMED);
}

TEST_F(BrevoldTrackCountdown, ACarWithoutControlFieldIsLogged)
{
    std::unique_ptr<cScriptEnvironment> bare(intEnvironment({"speed"}));
    countdown->addCarEnvironment(bare.get());
    countdown->start();
    EXPECT_TRUE(log->contains("no parameter <haveControl>"));
}

TEST_F(BrevoldTrackCountdown, OneSoundPerNumberAndOneForTheStart)
{
    // The fixture's countdown was built without a sound service. A new one is made once the
    // recorder is installed, because the constructor asks for both sounds.
    countdown.reset();
    cRecordingSound sound;
    setKernelService(ClassID::SOUND, &sound);
    countdown.reset(new cBrevoldTrackCountdown());
    ASSERT_EQ(sound.instances.size(), 2u);
    EXPECT_EQ(sound.instances[0]->cue, "countdown");
    EXPECT_EQ(sound.instances[1]->cue, "countdown_go");
    countdown->setLoopEnvironment(loop.getEnvironment());
    countdown->start();
    countdown->setPaused(0);
    // 16 x 0.5 = 8 seconds take the timer from -3 to 5. Each number spans two passes, so one play
    // per pass would give six instead of three.
    for (int i = 0; i < 16; ++i) pass(0.5f);
    EXPECT_EQ(sound.instances[0]->plays, 3);
    EXPECT_EQ(sound.instances[1]->plays, 1);
    // The recorder is a local, so the countdown must release its sounds before the recorder goes
    // out of scope, and the kernel must not keep its address.
    countdown.reset();
    EXPECT_EQ(sound.released, (std::vector<std::string>{"countdown", "countdown_go"}));
    setKernelService(ClassID::SOUND, nullptr);
}
