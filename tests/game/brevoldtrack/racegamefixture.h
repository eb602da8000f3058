#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/baseinit.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "physics/physicsinit.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

// The racing game's menu-off races in process: the engine's services on a
// fixed clock, the sample data as the working folder.
// A fixed clock: every pass is one hundredth of a second.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.01f; }
};

// The game whose quit is counted, so that a test sees the menu-off race end.
class cQuitCountingBrevoldTrack : public cBrevoldTrack {
public:
    void quit() override { ++nQuit; }
    int nQuit = 0;
};

class cBrevoldTrackRaceGameFixture : public testing::Test {
protected:
    // The control record of the game's car n; null without one.
    static cBrevoldTrackCarControlScriptNativeStruct::tStruct* carOf(cBrevoldTrack* game, uint8_t n)
    {
        tBrevoldTrackCarRecord* record = game->getCar(n);
        return record && record->carComponent
                   ? cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment())
                   : nullptr;
    }
    cBrevoldTrackRaceGameFixture()
    {
        initKernel();
        initScript();
        initBase();
        initPhysics();
        realTimer = getKernelService(ClassID::KERNEL_TIMER);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
        solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
        if (graph) graph->setRootNode(kernelService<IDependencyNode>(ClassID::TIMER));
        if (solver) solver->setGraph(graph);
        char* here = getcwd(nullptr, 0);
        previousFolder = here ? here : ".";
        std::free(here);
        if (chdir((sourceDir() + "/data").c_str()) != 0) ADD_FAILURE() << "no sample data";
    }
    ~cBrevoldTrackRaceGameFixture() override
    {
        if (chdir(previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousFolder;
        setKernelService(ClassID::KERNEL_TIMER, realTimer);
        shutdownPhysics();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // A menu-off game on the sample data, started for the named race.
    // The game runs in the data folder, as the shipped program does.
    cQuitCountingBrevoldTrack* startGame(const std::string& raceName, const std::string& moreOptions = "")
    {
        auto* game = new cQuitCountingBrevoldTrack();
        game->setOptionsFileName(
            folder.write("options.ini", "menu=0\nmenuSkip=1\nraceName=" + raceName + "\n" + moreOptions).c_str());
        game->init("vyrant", nullptr, nullptr);
        return game;
    }
    // One scheduler pass each: the graph, then the tasks that fall due (the race end's teardown).
    void passes(int n)
    {
        auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        // The game makes the solver the scheduler's waiter, which resolves the
        // graph in its tick; here each pass resolves it once, by hand.
        if (scheduler) scheduler->setWaiter(nullptr);
        for (int i = 0; i < n && solver; ++i) {
            solver->resolve(0, 0);
            if (scheduler) scheduler->tick(nullptr);
        }
    }

    // The profile the game loads and saves lives in a documents folder of the test's own.
    cTempDocumentsFolder documents;
    LogScope log;
    cTempFolder folder;
    std::string previousFolder;
    cBase* realTimer = nullptr;
    cFixedStepTimer timer;
    cDependencyGraph* graph = nullptr;
    IDependencySolver* solver = nullptr;
};
