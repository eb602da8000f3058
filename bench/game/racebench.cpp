// A five-car all-AI race of the racing game, headless at 1024 x 768 with the
// sample options, pass by pass on a fixed clock, each pass one scheduler tick
// as the game's loop runs it: passes per second and the main thread's CPU per
// pass on the OpenGL back end (the GL driver's work on the calling thread
// included), and the engine's own CPU per pass on the recording back end,
// where no GPU driver shares the time.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "application/displayloop.h"
#include "base/baseinit.h"
#include "bench/game/menupeer.h"
#include "bench/peerrun.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irender.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/userfolder.h"
#include "kernel/win32/global.h"
#include "physics/physicsinit.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/os/framepacer.h"
#include "render/renderinit.h"
#include "render/win32/dx9/win32dx9render.h"
#include "script/scriptinit.h"
#include "window/perspective.h"
#include "window/windowinit.h"

namespace {

void noSleep(uint32_t) {}

// Every pass is one hundredth of a second, so that each run drives the same race.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.01f; }
};

// The menu-off race ends with a quit; the benchmark only counts it.
class cBenchBrevoldTrack : public cBrevoldTrack {
public:
    void quit() override { ++nQuit; }
    int nQuit = 0;
};

struct tRaceBench {
    cFixedStepTimer timer;
    cBase* realTimer = nullptr;
    cPerspective* perspective = nullptr;
    IView* view = nullptr;
    cBenchBrevoldTrack* game = nullptr;
    IDependencySolver* solver = nullptr;
    cScheduler* scheduler = nullptr;
    std::filesystem::path scratch;
    std::string previousFolder;

    // A menu-off race with the number of cars it starts with.
    struct tRace {
        const char* name;
        uint32_t nCar;
    };
    static constexpr tRace LEVEL_02_RACE{"level_02_ai_race", 5};

    // menu: the game's main menu instead of the race, past its logos; paced:
    // presents wait for the display's refresh, as the game's do.
    bool open(d3d9::eBackend backend, bool menu = false, bool paced = false, tRace race = LEVEL_02_RACE)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        d3d9::selectBackend(backend);
        // The profile and options go to a folder of the benchmark's own, not the user's.
        char pattern[] = "/tmp/racebench-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        scratch = pattern;
        setenv("XDG_DOCUMENTS_DIR", scratch.c_str(), 1);
        // The shipped options with the menu skipped: the reader keeps a key's
        // first value, so the race's keys come before the sample file's.
        const std::string options = (scratch / "options.ini").string();
        {
            std::ofstream out(options);
            out << (menu ? std::string("menu=1\nmenuSkip=0\n")
                         : std::string("menu=0\nmenuSkip=1\nraceName=") + race.name + "\n");
            std::ifstream sample(KORVANE_SOURCE_DIR "/data/ini/options.ini");
            if (!sample) return false;
            out << sample.rdbuf();
        }

        cWin32DX9Render::setResetSleep(noSleep);
        initKernel();
        initScript();
        initBase();
        initWindow();
        initRender();
        initPhysics();
        realTimer = getKernelService(ClassID::KERNEL_TIMER);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        startDisplayLoop();
        view = toView(getKernelObject(ClassID::VIEW3D));
        perspective = dynamic_cast<cPerspective*>(getKernelObject(ClassID::PERSPECTIVE));
        if (!view || !perspective) return false;
        placeDisplay(perspective, view, "Race benchmark", 1024, 768, false);
        linkDisplay(perspective, view, false);
        linkInput();
        // Free running: the figure is what the engine can do, not the display's rate.
        if (IRender* render = getRender(); render && !paced) render->setVSync(false);
        solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
        scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
        if (!solver || !scheduler) return false;

        char* here = getcwd(nullptr, 0);
        previousFolder = here ? here : ".";
        std::free(here);
        if (chdir(KORVANE_SOURCE_DIR "/data") != 0) return false;
        setGameUserFolder("BrevoldTrack");
        game = new cBenchBrevoldTrack();
        game->setOptionsFileName(options.c_str());
        game->perspective = perspective;
        game->view = view;
        game->init("vyrant", perspective, view);
        if (menu) {
            // The logos take a few seconds of the fixed clock; the menu's level follows them.
            for (int i = 0; i < 3000 && (i < 800 || !game->isInMenu()); ++i) pass();
            return game->isInMenu();
        }
        for (int i = 0; i < 50 && !game->isRaceSceneBuilt(); ++i) pass();
        return game->isRaceSceneBuilt() && game->getNCars() == race.nCar;
    }
    // One pass of the game's loop: the due tasks, then the graph (simulation,
    // scripts, drawing) through the scheduler's waiter.
    void pass() { scheduler->tick(nullptr); }
    void close()
    {
        if (game) {
            game->shutdown();
            delete game;
            game = nullptr;
        }
        if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) std::perror("racebench");
        releaseDisplay(perspective, view);
        if (realTimer) setKernelService(ClassID::KERNEL_TIMER, realTimer);
        shutdownPhysics();
        shutdownWindow();
        shutdownRender();
        shutdownBase();
        shutdownScript();
        shutdownKernel();
        std::error_code ignored;
        if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
    }
};

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Passes of the race from the start lights on, as long as it runs.
void runRace(benchmark::State& state, d3d9::eBackend backend, bool menu = false,
             tRaceBench::tRace race = tRaceBench::LEVEL_02_RACE)
{
    tRaceBench bench;
    if (!bench.open(backend, menu, false, race)) {
        state.SkipWithError(menu ? "the main menu did not come up" : "the race did not start with all its cars");
        bench.close();
        return;
    }
    int64_t passes = 0;
    double mainSeconds = 0.0;
    const d3d9::tDrawCounts countsBefore = d3d9::drawCounts();
    // The whole process, the rasteriser's threads included.
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        if (bench.game->nQuit != 0) continue;
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        bench.pass();
        mainSeconds += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
        ++passes;
        // The recording back end logs every device call; the log is not the engine's to keep.
        if (backend == d3d9::eBackend::Recording) d3d9::recorder().clear();
    }
    state.counters["passes"] = double(passes);
    if (!menu) state.counters["cars"] = double(bench.game->getNCars());
    state.counters["passes_per_s"] = benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    if (passes > 0) {
        state.counters["main_ms_per_pass"] = 1000.0 * mainSeconds / double(passes);
        state.counters["process_ms_per_pass"] =
            1000.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / double(passes);
        // What the driver was handed a pass: its calling-thread work follows these.
        const d3d9::tDrawCounts counts = d3d9::drawCounts();
        const double n = double(passes);
        state.counters["draws"] = double(counts.draws - countsBefore.draws) / n;
        state.counters["vertices"] = double(counts.vertices - countsBefore.vertices) / n;
        state.counters["triangles"] = double(counts.primitives - countsBefore.primitives) / n;
        state.counters["targets"] = double(counts.targetChanges - countsBefore.targetChanges) / n;
        state.counters["programs"] = double(counts.programChanges - countsBefore.programChanges) / n;
        state.counters["constants"] = double(counts.constantUploads - countsBefore.constantUploads) / n;
        state.counters["states"] = double(counts.stateChanges - countsBefore.stateChanges) / n;
    }
    bench.close();
}

void BM_RacePassOpenGL(benchmark::State& state) { runRace(state, d3d9::eBackend::OpenGL); }
// Real time: llvmpipe draws on threads of its own.
BENCHMARK(BM_RacePassOpenGL)->Unit(benchmark::kMillisecond)->Iterations(900)->UseRealTime();

// The flat oval, the first race the game ships: three cars under the AI.
void BM_OvalRacePassOpenGL(benchmark::State& state)
{
    runRace(state, d3d9::eBackend::OpenGL, false, {"level_01_ai_race", 3});
}
BENCHMARK(BM_OvalRacePassOpenGL)->Unit(benchmark::kMillisecond)->Iterations(900)->UseRealTime();

void BM_RacePassRecording(benchmark::State& state) { runRace(state, d3d9::eBackend::Recording); }
// The whole process's CPU time, should the engine hand work to threads.
BENCHMARK(BM_RacePassRecording)->Unit(benchmark::kMillisecond)->Iterations(3000)->MeasureProcessCPUTime();

// The racing game's main menu standing still: frames of its scene, pages and
// colour display.
void BM_MenuFrameOpenGL(benchmark::State& state)
{
    // The cost of drawing a menu frame: a still one would be kept, not drawn.
    setenv("KORVANE_REDRAW_STILL", "1", 1);
    runRace(state, d3d9::eBackend::OpenGL, true);
    unsetenv("KORVANE_REDRAW_STILL");
}
BENCHMARK(BM_MenuFrameOpenGL)->Unit(benchmark::kMillisecond)->Iterations(600)->UseRealTime();

// The menu frame against the bare GL program drawing the same passes
// (menupeer.cpp), in turns of ten frames in one run, each turn waiting for
// the rasteriser to finish: the whole process's processor time a frame,
// llvmpipe's threads included (LP_NUM_THREADS sets how many).
void BM_MenuFrameAgainstBareGL(benchmark::State& state)
{
    setenv("KORVANE_REDRAW_STILL", "1", 1);
    tRaceBench bench;
    const bool ok = bench.open(d3d9::eBackend::OpenGL, true) && menupeer::open();
    if (!ok) {
        state.SkipWithError("the main menu or the bare GL context did not come up");
    } else {
        constexpr int FRAMES = 10;
        for (int i = 0; i < 200; ++i) bench.pass();
        glFinish();
        menupeer::draw(FRAMES);
        auto turn = [](auto&& body) {
            const double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            body();
            return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before;
        };
        peerrun::alternate(
            state, "menu frame, process CPU", "ms", false,
            [&] {
                return turn([&] {
                    for (int i = 0; i < FRAMES; ++i) bench.pass();
                    glFinish();
                });
            },
            [&] { return turn([] { menupeer::draw(FRAMES); }); },
            [](double seconds) { return 1000.0 * seconds / FRAMES; });
    }
    menupeer::close();
    bench.close();
    unsetenv("KORVANE_REDRAW_STILL");
}
BENCHMARK(BM_MenuFrameAgainstBareGL)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

// The main menu standing still as the game runs it: presents paced to the
// display, and a pass that showed nothing waits as the main loop does for
// events (none come here) or a frame's time. The figure is the whole
// process's processor time, the rasteriser's threads included, in cores.
// KORVANE_REDRAW_STILL=1 in the environment gives the same menu drawn every
// frame.
void BM_StillMenuCores(benchmark::State& state)
{
    tRaceBench bench;
    if (!bench.open(d3d9::eBackend::OpenGL, true, true)) {
        state.SkipWithError("the main menu did not come up");
        bench.close();
        return;
    }
    // The menu's opening moves end on the fixed clock within a few seconds of it.
    for (int i = 0; i < 600; ++i) bench.pass();
    const uint64_t shownBefore = platform::presentedFrames();
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const uint64_t shown = platform::presentedFrames();
        bench.pass();
        if (platform::presentedFrames() == shown) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["cores"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / wall;
    state.counters["frames_shown_per_s"] = double(platform::presentedFrames() - shownBefore) / wall;
    bench.close();
}
BENCHMARK(BM_StillMenuCores)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

} // namespace

PEERRUN_MAIN("engine", "bare GL");
