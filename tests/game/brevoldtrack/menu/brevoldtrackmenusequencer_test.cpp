/*
 * Steps the menu sequencer through short menu texts at a fixed clock and checks what it asks of
 * its host. A text is parsed into the description, runLoadSequence picks a sequence from it, and
 * each pass then advances either the active event or the sequence itself. The script record is the
 * shared state: it holds the event type, the time left, the key press and the race handshake.
 * Tests set those fields between passes and count the passes, so the number of steps is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menufakes.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "support/logcapture.h"

namespace {

// A quarter is exact in binary, so repeated steps add no rounding error and a one second event
// ends on its last quarter.
constexpr float FRAME = 0.25f; // a fixed clock: four passes a second

// Commands are kept as text in call order, while the fade and the volume keep just the last value
// written.
struct tFakeHost : IBrevoldTrackMenuSequenceHost {
    std::vector<std::string> calls;
    int32_t levelLoadPasses = 0; // loadPage stays this many passes
    // Starts true so that an unnamed sequence runs plainly; the performance test has to clear it
    // first.
    bool testDone = true;
    // Minus one lies outside the 0 to 1 of a fade, so an untouched value can be told from a faded
    // one. Both fade calls write this field.
    float fade = -1.0f;
    float volume = -1.0f;
    std::string page;

    void loadImage(const char* name) override { calls.push_back(std::string("image ") + (name ? name : "")); }
    void deleteImage() override { calls.push_back("deleteImage"); }
    // A false answer makes the sequencer ask again on a later pass. With levelLoadPasses at 2, two
    // calls return false and the third records the page.
    bool loadPage(const char* name, float) override
    {
        if (levelLoadPasses > 0) {
            --levelLoadPasses;
            return false;
        }
        page = name ? name : "";
        calls.push_back("page " + page);
        return true;
    }
    void killMenu() override { calls.push_back("killMenu"); }
    void exitProgram() override { calls.push_back("exit"); }
    void restartProgram() override { calls.push_back("restart"); }
    void restartInLowGraphics() override { calls.push_back("lowGraphics"); }
    void playVideo(const char* file, bool) override { calls.push_back(std::string("video ") + file); }
    void playMusic(const char* name) override { calls.push_back(std::string("music ") + name); }
    void playRaceMusic() override { calls.push_back("raceMusic"); }
    void pauseRace(bool pause) override { calls.push_back(pause ? "pause" : "unpause"); }
    void setRace(const char* index) override { calls.push_back(std::string("race ") + index); }
    void loadingScreen(int32_t type, const char*) override { calls.push_back("loading " + std::to_string(type)); }
    void animateLoadingScreen(float) override {}
    void fadeLoadingScreen(float value) override { fade = value; }
    void setFadeFactor(float value) override { fade = value; }
    bool setGlobalVolume(float value) override
    {
        volume = value;
        return true;
    }
    void fadeMainMenuBackplanes(float) override {}
    void updateTimer() override {}
    void returnToPreviousPage() override { calls.push_back("previousPage"); }
    const char* getActivePageName() override { return page.empty() ? nullptr : page.c_str(); }
    bool getPerformanceTestDone() override { return testDone; }
    void setPerformanceTestDone() override { testDone = true; }
};

struct tCounter : IFunctor {
    std::vector<int32_t>* calls;
    explicit tCounter(std::vector<int32_t>* calls) : calls(calls) {}
    void operator()(int32_t argument) override { calls->push_back(argument); }
};

class MenuSequencer : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE leaves this helper but not the calling test, which goes on with
    // whatever was parsed.
    void read(const std::string& sequences)
    {
        const std::string text = menufakes::menuText(sequences);
        ASSERT_TRUE(description.parse(text.data(), text.size())) << log->all();
    }
    // One menu pass: the event alone while it runs, else the sequence.
    void pass()
    {
        // The type is looked at once, before stepping, so the pass that ends an event does not
        // start the next command as well.
        if (record->activeEventType != 0)
            sequencer.stepActiveEvent(record.get(), FRAME);
        else
            sequencer.stepLoadSequence(record.get(), FRAME);
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i) pass();
    }

    LogScope log;
    cBrevoldTrackMenuDescription description;
    tFakeHost host;
    // Holds references to the description and the host, so both must be declared above it to be
    // built before it and destroyed after it.
    cBrevoldTrackMenuSequencer sequencer{description, host};
    std::unique_ptr<cBrevoldTrackMenuScriptNativeStruct> record{new cBrevoldTrackMenuScriptNativeStruct()};
};

TEST_F(MenuSequencer, UnknownNameChangesNothing)
{
    read("<loadSequence name=\"a\">\n<killMenu > </killMenu >\n</loadSequence>\n");
    ASSERT_TRUE(sequencer.runLoadSequence("a"));
    EXPECT_FALSE(sequencer.runLoadSequence("b"));
    EXPECT_TRUE(log->contains("LoadSequence not found with name <b>!"));
    EXPECT_FALSE(sequencer.runLoadSequence(nullptr)); // no sequence without a name
    // Neither failed lookup disturbs the sequence chosen before.
    EXPECT_EQ(sequencer.getActiveLoadSequence()->name, "a");
}

TEST_F(MenuSequencer, SleepsOnTheFixedClock)
{
    read("<loadSequence>\n"
         "<sleep time=0.1 canSkip=\"false\" />\n" // shorter than a pass: no event
         "<sleep time=1 canSkip=\"false\" />\n"
         "<sleep time=1 canSkip=\"true\" />\n"
         "<sleep time=0 canSkip=\"true\" />\n"
         "<loadImage>end</loadImage>\n"
         "</loadSequence>\n");
    ASSERT_TRUE(sequencer.runLoadSequence(nullptr));
    pass();
    EXPECT_EQ(record->activeEventType, 0);
    pass(); // the 1 s sleep: 0.75 s left after this pass, three more passes
    EXPECT_EQ(record->activeEventType, EVENT_SLEEP);
    EXPECT_FLOAT_EQ(record->activeEventTime, 0.75f);
    record->keyPressed = 1; // may not be skipped; cleared every pass
    pass();
    EXPECT_EQ(record->keyPressed, 0);
    EXPECT_EQ(record->activeEventType, EVENT_SLEEP);
    passes(2);
    EXPECT_EQ(record->activeEventType, 0);
    pass(); // the skippable sleep starts
    record->keyPressed = 1;
    pass();
    EXPECT_EQ(record->activeEventType, 0);
    pass(); // the sleep without a time waits for a key
    passes(20);
    EXPECT_EQ(record->activeEventType, EVENT_SLEEP);
    EXPECT_TRUE(host.calls.empty());
    record->keyPressed = 1;
    // The first pass ends the sleep on the key and the second runs loadImage.
    passes(2);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], "image end");
    // Running past the last command takes a pass of its own, which clears the active sequence.
    pass();
    EXPECT_EQ(sequencer.getActiveLoadSequence(), nullptr);
}

TEST_F(MenuSequencer, FadeOutTakesHalfItsWrittenTimeAndReachesZero)
{
    read("<loadSequence name=\"f\">\n<fadeOut time=2 volumeChange=\"true\" />\n</loadSequence>\n");
    record->origGlobalVolume = 0.8f;
    sequencer.runLoadSequence("f");
    pass();
    ASSERT_EQ(record->activeEventType, EVENT_FADEOUT);
    // The starting pass is not counted. From here each pass takes 0.25 of the one second: the fade
    // is 0.75 first, and the volume 0.8 * 0.75 = 0.6.
    pass();
    EXPECT_FLOAT_EQ(host.fade, 0.75f);
    EXPECT_FLOAT_EQ(host.volume, 0.6f);
    passes(2);
    EXPECT_EQ(record->activeEventType, EVENT_FADEOUT);
    pass(); // one second in all
    // Compared exactly: a fade that stopped just above zero would leave a faint picture.
    EXPECT_EQ(host.fade, 0.0f);
    EXPECT_EQ(record->activeEventType, 0);
    EXPECT_TRUE(log->contains("Event <EVENT_FADEOUT> finished"));
}

TEST_F(MenuSequencer, RaceLoadWaitsForTheGameAndKillRaceCallsBack)
{
    read("<loadSequence name=\"startRaceSeq\">\n<killMenu > </killMenu >\n<loadRace > </loadRace >\n"
         "<killRace > </killRace >\n</loadSequence>\n"
         "<loadSequence name=\"other\">\n<exit >\n</loadSequence>\n");
    std::vector<int32_t> inits, kills;
    tCounter init(&inits), kill(&kills);
    record->applicationInitGameFunctor = &init;
    record->applicationKillGameFunctor = &kill;
    sequencer.runLoadSequence("startRaceSeq");
    passes(3);
    // killMenu takes the first pass, loadRace calls the init functor on the second, and the third
    // only waits, so the step stays at 1.
    EXPECT_EQ(host.calls, std::vector<std::string>{"killMenu"});
    EXPECT_EQ(inits.size(), 1u); // called once while it waits
    EXPECT_EQ(record->gameInitStarted, 1);
    EXPECT_EQ(sequencer.getLoadSequenceStep(), 1u);

    // Another sequence abandons the wait; the handshake stays started.
    sequencer.runLoadSequence("other");
    pass();
    EXPECT_EQ(record->gameInitStarted, 1);
    EXPECT_EQ(sequencer.getLoadSequenceStep(), 0u); // exit does not advance

    sequencer.runLoadSequence("startRaceSeq");
    // Plays the game reporting that its loading is done; the wait in loadRace ends on it and
    // gameInitStarted is cleared.
    record->gameInitFinished = 1;
    passes(3);
    EXPECT_EQ(inits.size(), 1u); // already started: not called again
    EXPECT_EQ(record->gameInitStarted, 0);
    EXPECT_EQ(kills, std::vector<int32_t>{0});

    // Without the callbacks the commands are logged and passed over.
    record->applicationInitGameFunctor = nullptr;
    record->applicationKillGameFunctor = nullptr;
    record->gameInitFinished = 1;
    sequencer.runLoadSequence("startRaceSeq");
    passes(4);
    EXPECT_TRUE(log->contains("applicationInitGameFunctor != NULL"));
    EXPECT_TRUE(log->contains("applicationKillGameFunctor != NULL"));
    EXPECT_EQ(sequencer.getActiveLoadSequence(), nullptr);
}

TEST_F(MenuSequencer, PageWaitsForTheLevelAndMapFadeReturnsAfterSleeps)
{
    read("<loadSequence name=\"mapFadeSeq\">\n<loadPage>Campaign</loadPage>\n<sleep time=0.5 canSkip=\"false\" />\n"
         "</loadSequence>\n");
    host.levelLoadPasses = 2;
    sequencer.runLoadSequence("mapFadeSeq");
    passes(2);
    EXPECT_TRUE(host.calls.empty());
    pass();
    EXPECT_EQ(host.calls, std::vector<std::string>{"page Campaign"});
    // The fourth pass reaches the sleep, and the return to the previous page is recorded by the
    // end of that pass.
    pass();
    EXPECT_EQ(host.calls.back(), "previousPage");
}

TEST_F(MenuSequencer, PerformanceTestRunsInTheFirstUnnamedSequence)
{
    read("<loadSequence>\n<loadImage>logo</loadImage>\n<sleep time=1 canSkip=\"false\" />\n"
         "<loadImage>title</loadImage>\n<loadImage>next</loadImage>\n</loadSequence>\n");
    host.testDone = false;
    // A slow machine: 4 frames a second.
    sequencer.runLoadSequence(nullptr);
    pass();
    EXPECT_TRUE(sequencer.isPerformanceTestRunning());
    // Set on the first pass, while the test is still running, so the flag does not tell whether
    // the machine passed.
    EXPECT_TRUE(host.testDone);
    passes(8);
    EXPECT_TRUE(sequencer.hasPerformanceTestFailed());
    // The failure picture comes where the text has title; the restart in low graphics is then
    // asked for ahead of next.
    EXPECT_EQ(host.calls[1], "image performance_test_failed");
    pass();
    EXPECT_EQ(host.calls[2], "lowGraphics");
    EXPECT_EQ(host.calls[3], "image next");
}

} // namespace
