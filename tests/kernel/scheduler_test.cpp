#include <vector>

#include <gtest/gtest.h>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencysolver.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "platform/os/clock.h"
#include "platform/os/framepacer.h"
#include "support/logcapture.h"

namespace {

uint64_t fakeNow = 0;
uint64_t fakeClock() { return fakeNow; }

// Records every resolve the scheduler hands its waiter.
class cRecordingWaiter : public IDependencySolver {
public:
    void setGraph(cDependencyGraph*) override {}
    void resolve(uint32_t msToNextTask, uint32_t) override { nearest.push_back(msToNextTask); }
    void enableClassFilter() override {}
    void disableClassFilter() override {}
    void addFilterClass(ClassID) override {}
    void clearFilterClasses() override {}
    std::vector<uint32_t> nearest;
};

struct tFired {
    std::vector<std::string> names;
};

class Scheduler : public testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000000;
        platform::setClockSource(fakeClock);
        createKernelContext();
        timer = new cWin32KernelTimer();
        setKernelService(ClassID::KERNEL_TIMER, timer);
        scheduler.setWaiter(&waiter);
    }
    void TearDown() override
    {
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        delete timer;
        destroyKernelContext();
        platform::setClockSource(nullptr);
        cScheduler::setScriptCaller(nullptr);
    }
    // One pass of `ms` milliseconds.
    void pass(uint32_t ms)
    {
        fakeNow += uint64_t(ms) * 1000;
        scheduler.tick(nullptr);
    }

    cWin32KernelTimer* timer = nullptr;
    cScheduler scheduler;
    cRecordingWaiter waiter;
};

struct tTaskProbe {
    Scheduler* fixture;
    const char* name;
    std::vector<std::string>* fired;
};

void record(uint32_t, void* value)
{
    auto* probe = static_cast<tTaskProbe*>(value);
    probe->fired->push_back(probe->name);
}

} // namespace

TEST_F(Scheduler, OneShotWithDelayZeroFiresNextPassThenGoes)
{
    std::vector<std::string> fired;
    tTaskProbe probe{this, "a", &fired};
    scheduler.addTask(0, record, &probe, false);
    pass(16);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    EXPECT_EQ(scheduler.getTaskCount(), 0u);
    EXPECT_EQ(waiter.nearest.back(), 1000u);
}

TEST_F(Scheduler, PeriodicTaskFiresOnItsFourthPassOfSixteenMs)
{
    std::vector<std::string> fired;
    tTaskProbe probe{this, "p", &fired};
    scheduler.addTask(50, record, &probe, true);
    std::vector<uint32_t> expectNearest = {34, 18, 2, 50};
    for (int i = 0; i < 4; ++i) pass(16);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(waiter.nearest, expectNearest);
}

TEST_F(Scheduler, LongPassFiresPeriodicTaskOnce)
{
    std::vector<std::string> fired;
    tTaskProbe probe{this, "p", &fired};
    scheduler.addTask(100, record, &probe, true);
    pass(3000);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(waiter.nearest.back(), 100u);
}

TEST_F(Scheduler, DueTasksFireInOrderOfAddition)
{
    std::vector<std::string> fired;
    tTaskProbe a{this, "a", &fired}, b{this, "b", &fired}, c{this, "c", &fired};
    scheduler.addTask(0, record, &a, false);
    scheduler.addTask(5, record, &b, false);
    scheduler.addTask(0, record, &c, false);
    pass(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
}

namespace {
struct tAdder {
    cScheduler* scheduler;
    uint32_t delay;
    tTaskProbe* probe;
    cScheduler::tTaskHandle added = nullptr;
};
void addFromCallback(uint32_t, void* value)
{
    auto* adder = static_cast<tAdder*>(value);
    adder->added = adder->scheduler->addTask(adder->delay, record, adder->probe, false);
}
} // namespace

TEST_F(Scheduler, TaskAddedByCallbackIsExaminedInTheSamePass)
{
    std::vector<std::string> fired;
    tTaskProbe late{this, "late", &fired};
    tAdder now{&scheduler, 0, &late};
    scheduler.addTask(0, addFromCallback, &now, false);
    pass(16);
    EXPECT_EQ(fired, (std::vector<std::string>{"late"}));

    // With a delay, it is already reduced by the pass's elapsed time.
    tAdder later{&scheduler, 40, &late};
    scheduler.addTask(0, addFromCallback, &later, false);
    pass(16);
    EXPECT_EQ(waiter.nearest.back(), 24u);
}

namespace {
struct tRemover {
    cScheduler* scheduler;
    cScheduler::tTaskHandle victim;
};
void removeFromCallback(uint32_t, void* value)
{
    auto* remover = static_cast<tRemover*>(value);
    remover->scheduler->removeTask(remover->victim);
}
} // namespace

TEST_F(Scheduler, CallbackMayRemoveItselfOrTheNextTask)
{
    std::vector<std::string> fired;
    tTaskProbe after{this, "after", &fired};

    // Removing the task that follows: it does not fire.
    tRemover removeNext{&scheduler, nullptr};
    scheduler.addTask(0, removeFromCallback, &removeNext, true);
    removeNext.victim = scheduler.addTask(0, record, &after, false);
    tTaskProbe third{this, "third", &fired};
    scheduler.addTask(0, record, &third, false);
    pass(16);
    EXPECT_EQ(fired, (std::vector<std::string>{"third"}));

    // Removing itself: a periodic task stops.
    LogScope log;
    cScheduler local;
    tRemover removeSelf{&local, nullptr};
    removeSelf.victim = local.addTask(0, removeFromCallback, &removeSelf, true);
    fakeNow += 16000;
    local.tick(nullptr);
    EXPECT_EQ(local.getTaskCount(), 0u);
    EXPECT_FALSE(log->contains("Task not found"));
}

TEST_F(Scheduler, StaleHandlesAreRefused)
{
    LogScope log;
    std::vector<std::string> fired;
    tTaskProbe a{this, "a", &fired}, b{this, "b", &fired};
    cScheduler::tTaskHandle gone = scheduler.addTask(0, record, &a, false);
    pass(1);
    // A newer task, perhaps in the same memory, must not answer to the old handle.
    scheduler.addTask(0, record, &b, false);
    scheduler.removeTask(gone);
    EXPECT_TRUE(log->contains("ERR Task not found in scheduler!"));
    EXPECT_EQ(scheduler.getTaskCount(), 1u);
    scheduler.removeTask(nullptr);
    EXPECT_EQ(log->count("Task not found"), 1u);
}

namespace {
std::vector<std::string> scriptCalls;
int32_t fakeScriptSystem(cBase* component, const char* function, const char* text)
{
    scriptCalls.push_back(std::string(function) + "(" + (text ? text : "null") + ")" +
                          (component ? "" : " without component"));
    return 1;
}
} // namespace

TEST_F(Scheduler, ScriptTasksCallTheScriptSystem)
{
    scriptCalls.clear();
    cScheduler::setScriptCaller(fakeScriptSystem);
    scheduler.addScriptTask(0, nullptr, "initGame", "level1", false);
    scheduler.addScriptTask(20, nullptr, "tick", nullptr, true);
    pass(16);
    pass(16);
    EXPECT_EQ(scriptCalls, (std::vector<std::string>{"initGame(level1) without component", "tick(null) without component"}));
}

namespace {
void stopFromCallback(uint32_t, void* value)
{
    static_cast<cScheduler*>(value)->stop();
}
} // namespace

TEST_F(Scheduler, StopEndsTheLoopAfterThePass)
{
    fakeNow += 1000;
    scheduler.addTask(30, stopFromCallback, &scheduler, false);
    // Every pass takes 10 ms of the fake clock: the loop runs exactly until the task is due.
    platform::setClockSource([] { return fakeNow += 10000; });
    scheduler.run();
    EXPECT_FALSE(scheduler.isRunning());
    EXPECT_EQ(waiter.nearest.size(), 3u);
}

TEST_F(Scheduler, SignalStopIsTakenAtTheEndOfThePass)
{
    cScheduler::requestStop();
    scheduler.run();
    EXPECT_EQ(waiter.nearest.size(), 1u);
}

namespace {

std::vector<uint32_t> idleWaits;
void recordIdleWait(uint32_t ms) { idleWaits.push_back(ms); }

// A waiter that shows a frame on every pass but the ones it is told to skip.
class cPresentingWaiter : public cRecordingWaiter {
public:
    void resolve(uint32_t msToNextTask, uint32_t second) override
    {
        cRecordingWaiter::resolve(msToNextTask, second);
        if (nearest.size() % 2 == 0) platform::countPresentedFrame();
        if (nearest.size() == 4) cScheduler::requestStop();
    }
};

} // namespace

TEST_F(Scheduler, OnlyPassesThatShowNoFrameWaitForWindowEvents)
{
    cPresentingWaiter presenting;
    scheduler.setWaiter(&presenting);
    idleWaits.clear();
    cScheduler::setIdleWait(recordIdleWait);
    // A task 3 ms away bounds the wait of the passes before it; later ones
    // wait about a frame.
    fakeNow += 1000;
    scheduler.addTask(3, [](uint32_t, void*) {}, nullptr, false);
    platform::setClockSource([] { return fakeNow += 1000; });
    scheduler.run();
    cScheduler::setIdleWait(nullptr);
    // Passes 1 and 3 showed nothing; 2 and 4 presented (the last one also stopped).
    ASSERT_EQ(presenting.nearest.size(), 4u);
    EXPECT_EQ(idleWaits, (std::vector<uint32_t>{2, 16}));
}
