/*
 * Runs one game, chosen by number, from start-up to exit code. run() installs the log, starts the
 * engine modules, opens the display, creates and initialises the game, and then stays in the
 * scheduler's loop until that ends. Afterwards it takes everything down again, the game first and
 * the log last. The view and perspective made by initDisplay are shared with the game, so they
 * have to exist before it and outlive it.
 */
#include "main/gameapplication.h"

#include <cstring>
#include <ctime>

#include "application/displayloop.h"
#include "base/baseinit.h"
#include "game/ardentia2/ardentia2.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/minimalgame/loadingtest.h"
#include "game/minimalgame/minimalgame.h"
#include "game/oxbrindle/oxbrindle.h"
#include "game/plof/plof.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol3/tarmol3.h"
#include "game/zentar/zentar.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/logplaces.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/consolelog.h"
#include "kernel/daemonlog.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/game.h"
#include "kernel/kernelinit.h"
#include "kernel/scheduler.h"
#include "kernel/userfolder.h"
#include "kernel/win32/global.h"
#include "main/gamedescriptor.h"
#include "main/startup.h"
#include "network/networkinit.h"
#include "physics/physicsinit.h"
#include "platform/os/clock.h"
#include "platform/os/framepacer.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "sound/soundinit.h"
#include "window/perspective.h"
#include "window/windowinit.h"

namespace {
// A bit mask: 0x82 is 0x80 plus 0x02, one bit for each of the two parts.
constexpr uint32_t APPLICATION_FORMAT_FLAGS = 0x82; // level name and message
constexpr int32_t RACING_GAME = 7;
constexpr int32_t CASTLE_GAME = 5;
constexpr int32_t THIRD_CASTLE_GAME = 6;
constexpr int32_t CAR_GAME = 3;
constexpr int32_t CHARACTER_GAME = 1;
} // namespace

cGameApplication::cGameApplication(int32_t number) : gameNumber(number)
{
    classId = ClassID::MAIN;
}

cGameApplication::~cGameApplication()
{
    delete[] commandLine;
}

void cGameApplication::setCommandLine(const char* text)
{
    // Null keeps the earlier command line instead of clearing it. Other text is duplicated, so the
    // caller's buffer may go away afterwards.
    if (!text) return;
    delete[] commandLine;
    commandLine = duplicateString(text);
}

// Each game keeps its user files in a folder named after its class, made
// before its init reads any of them.
cGame* createGame(cGameApplication* application)
{
    // The caller owns the returned game; run() deletes it after the main loop.
    switch (application->getGameNumber()) {
    case 0: setGameUserFolder("Zentar"); return new cZentar();
    case 2: setGameUserFolder("Oxbrindle"); return new cOxbrindle();
    case CHARACTER_GAME: setGameUserFolder("Plof"); return new cPlof();
    case CAR_GAME: setGameUserFolder("Ardentia2"); return new cArdentia2();
    // The castle game names its folder itself ("Tarmol2").
    case CASTLE_GAME: return new cTarmol2();
    case THIRD_CASTLE_GAME: setGameUserFolder("Tarmol3"); return new cTarmol3();
    case RACING_GAME: {
        setGameUserFolder("BrevoldTrack");
        auto* game = new cBrevoldTrack();
        // The file name is handed over here, before run() calls init on the game.
        game->setOptionsFileName(getOptionsFilePath());
        return game;
    }
    case 8: setGameUserFolder("MinimalGame"); return new cMinimalGame();
    case 12: setGameUserFolder("LoadingTest"); return new cLoadingTest();
    // A number without a case, such as 4, ends here; run() accepts the null and goes on without a
    // game.
    default: return nullptr;
    }
}

int cGameApplication::run()
{
    // Only game 7 gets a descriptor, so each later use has to test the pointer first.
    if (gameNumber == RACING_GAME) descriptor = new cGameDescriptor();

    // A plain substring search, so a longer word that contains "-logdaemon" also matches. Without
    // a command line the console log is used.
    const bool daemon = commandLine && std::strstr(commandLine, "-logdaemon");
    // The casts give both branches the common type ILog*, which the conditional operator needs for
    // two unrelated pointer types.
    ILog* logger = daemon ? static_cast<ILog*>(new cDaemonLog()) : static_cast<ILog*>(new cConsoleLog());
    // Set before the modules start, so that their start-up can already log.
    globalLog = logger;
    // A player's console shows what went wrong, once; the renderer's timing
    // lines, which the profiler tool reads, only when asked for by "-profile".
    setLogAssertsOncePerPlace(true);
    if (!(commandLine && std::strstr(commandLine, "-profile"))) logger->enableDebugKind(DBG_PROFILER, 0);
    logger->setFormatFlags(APPLICATION_FORMAT_FLAGS);

    // Tracking starts before the kernel and stops after it, so it spans the lifetime of the
    // modules between.
    initObjectTracking();
    initKernel();
    initScript();
    initBase();
    initWindow();
    // The castle game posts its leaderboards through the online service.
    if ((descriptor && descriptor->networkOn()) || gameNumber == CASTLE_GAME) initNetwork();
    initRender();
    // The car and character games have no descriptor but drive on physics.
    const bool physicsGame = gameNumber == CAR_GAME || gameNumber == CHARACTER_GAME;
    if ((descriptor && descriptor->physicsOn()) || physicsGame) initPhysics();
    initDisplay();
    initSound();

    // Created only after initDisplay has filled in the perspective and view that the game
    // receives.
    game = createGame(this);
    if (game) {
        // Both fields are assigned before init, so code called from init can already reach them
        // through the game.
        game->perspective = perspective;
        game->view = view;
        game->init(commandLine, perspective, view);
    } else {
        // Game numbers without a game class run the main loop with an empty scene.
        KLOG_WRN(MODULE_MAIN, "cGameApplication::run", "No game class for game number %d", gameNumber);
    }

    KLOG_MSG(MODULE_MAIN, "cGameApplication::run", "Main loop started");
    // The counter may already have moved, so only the difference counts: 1200 frames over 20
    // seconds are logged as 60.0 a second.
    const uint64_t framesBefore = platform::presentedFrames();
    const uint64_t startUs = platform::monotonicMicroseconds();
    // This call lasts as long as the main loop. Without a scheduler service it is skipped and
    // shutdown follows at once.
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->run();
    const double seconds = double(platform::monotonicMicroseconds() - startUs) * 1e-6;
    const uint64_t frames = platform::presentedFrames() - framesBefore;
    KLOG_MSG(MODULE_MAIN, "cGameApplication::run", "Main loop stopped after %.2f s: %llu frames shown, %.1f a second",
             seconds, (unsigned long long)frames, seconds > 0.0 ? double(frames) / seconds : 0.0);

    delete descriptor;
    descriptor = nullptr;
    int exitCode = 0;
    if (game) {
        // Read before the game is deleted; without a game the exit code stays 0.
        exitCode = game->exitCode;
        // The game shuts down while sound, display and the other modules are still running, so it
        // can still release what it holds in them.
        game->shutdown();
        delete game;
        game = nullptr;
    }
    // Sound and display go first, and base, script, kernel and tracking last, mirroring start-up;
    // the four modules between follow an order of their own.
    shutdownSound();
    shutdownDisplay();
    // Network and physics are shut down even when they were not started above, so both calls must
    // cope with that.
    shutdownNetwork();
    shutdownPhysics();
    shutdownWindow();
    shutdownRender();
    shutdownBase();
    shutdownScript();
    shutdownKernel();
    shutdownObjectTracking();
    KLOG_MSG(MODULE_MAIN, "cGameApplication::run", "Shutdown complete");

    // Cleared after the last log line and before the delete, so the global pointer never refers to
    // a destroyed log.
    globalLog = nullptr;
    delete logger;
    return exitCode;
}

void cGameApplication::initDisplay()
{
    // The seed is the time in whole seconds, so two starts within the same second get the same
    // random sequence.
    krvSrand(uint32_t(std::time(nullptr)));
    startDisplayLoop();

    // The main view and the perspective, its window. The view factory answers
    // the view's engine-object part; the application keeps the view itself.
    view = toView(getKernelObject(ClassID::VIEW3D));
    // The cast gives null both for a missing object and for one of another type, so the check
    // below covers both cases.
    perspective = dynamic_cast<cPerspective*>(getKernelObject(ClassID::PERSPECTIVE));
    if (!view) KLOG_ERR(MODULE_MAIN, "cGameApplication::initDisplay", "Cannot create the main view");
    if (!perspective) KLOG_ERR(MODULE_MAIN, "cGameApplication::initDisplay", "Cannot create the perspective");

    // The window: title, placement on the desktop, full screen or windowed.
    auto* windows = kernelService<cWin32Global>(ClassID::GLOBAL);
    // These values stand for each game without a descriptor, which is all but game 7.
    int32_t width = 1024, height = 768;
    const char* title = "Korvane";
    bool fullscreen = windows && windows->isFullscreen();
    if (descriptor) {
        width = descriptor->width();
        height = descriptor->height();
        title = descriptor->title();
        // Either source can turn full screen on, but a descriptor that says windowed does not
        // override the global setting.
        fullscreen = fullscreen || descriptor->fullscreen();
    }
    placeDisplay(perspective, view, title, width, height, fullscreen);
    linkDisplay(perspective, view, fullscreen);
    linkInput();
}

void cGameApplication::shutdownDisplay()
{
    // run() calls this after the game is deleted, so the game no longer uses the view or
    // perspective.
    releaseDisplay(perspective, view);
}
