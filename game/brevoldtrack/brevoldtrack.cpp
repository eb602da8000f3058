/*
 * Brings the racing game up from kernel services to a menu or a running race, and takes it down
 * again. Start-up is one fixed sequence: log settings, script descriptions and factories,
 * services, sound, options, profile, render targets, then the menu or race and the nodes of the
 * dependency graph. The stages share the service pointers fetched early in that sequence and a few
 * globals, and the helpers here skip work whose service is absent. Shutdown ends a running race
 * first and detaches nodes from the graph before releasing what they use. The destructor frees
 * only two strings, so shutdown has to run before it.
 */
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"

#include <cstdio>
#include <cstring>

#include "base/config/configloader.h"
#include "base/config/lockit.h"
#include "base/config/options.h"
#include "base/config/optionsconfigresource.h"
#include "base/level/kmfcarloader.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/polygonemitter.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/idependencynode.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/logplaces.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/sound/isound.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "kernel/loopdependencynode.h"
#include "kernel/win32/filemanager.h"
#include "kernel/win32/global.h"
#include "render/intermediaterender.h"
#include "window/perspective.h"

// Set by the constructor, and cleared by the destructor only if it still names that game.
cBrevoldTrack* globalBrevoldTrack = nullptr;
// Created by initProfile and deleted by freeProfile, so it is null before start-up reaches the
// profile and after shutdown.
cBrevoldTrackProfile* globalBrevoldTrackProfile = nullptr;
cCameraContainer* globalCameraContainer = nullptr;
ILevel* globalLevel = nullptr;
IScriptComponent* globalLoopScriptComponent = nullptr;
cBrevoldTrackLoopScriptStruct* globalLoopScriptStruct = nullptr;

namespace {

const char* const DEFAULT_OPTIONS_FILE = "ini/options.ini";
constexpr uint32_t CONSTRUCTION_FORMAT_FLAGS = LOG_FORMAT_MESSAGE;
constexpr uint32_t AUTO_USER_TEST_FORMAT_FLAGS = LOG_FORMAT_MESSAGE | LOG_FORMAT_LEVEL;
// The two level masks are complements: an automatic user test logs only TRIGGER messages, an
// ordinary run everything except them.
constexpr uint32_t AUTO_USER_TEST_LEVEL_MASK = TRIGGER;
constexpr uint32_t DEFAULT_LEVEL_MASK = ~uint32_t(TRIGGER);

// Leaves a progress mark with the caller's position. The line has to be passed in, because
// __LINE__ written here would name this helper; the file part is right only for callers in this
// same source file.
void stepLog(const char* method, int32_t line)
{
    KLOG_DBG(MODULE_GAME, method, DBG_1, "%s:%d", sourceRelative(__FILE__), line);
}

} // namespace

cBrevoldTrack::cBrevoldTrack()
{
    classId = ClassID::GAME;
    if (globalLog) globalLog->setFormatFlags(CONSTRUCTION_FORMAT_FLAGS);
    globalBrevoldTrack = this;
    globalBrevoldTrackProfile = nullptr;
    globalLevel = nullptr;
    // A heap copy, so that setOptionsFileName and the destructor can free the name with delete[]
    // whether it is the default or a chosen one.
    optionsFileName = duplicateString(DEFAULT_OPTIONS_FILE);
    // Every frame delta becomes a whole number of physics steps; the rest carries over.
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->setTimeStep(TIME_QUANTUM);
}

cBrevoldTrack::~cBrevoldTrack()
{
    // A game constructed later may have taken over the pointer, and its entry must survive the end
    // of this one.
    if (globalBrevoldTrack == this) globalBrevoldTrack = nullptr;
    delete[] commandLine;
    delete[] optionsFileName;
}

void cBrevoldTrack::setOptionsFileName(const char* name)
{
    // A null or empty name keeps the current file, so optionsFileName is not replaced by a name
    // that cannot be opened.
    if (!name || !*name) return;
    delete[] optionsFileName;
    optionsFileName = duplicateString(name);
}

void cBrevoldTrack::registerScriptDataDescriptions()
{
    registerBrevoldTrackScriptData();
}

// The order of the stages is part of the contract: many of them read pointers or settings that an
// earlier one filled in. Check what a stage reads before moving it.
void cBrevoldTrack::init(const char* newCommandLine, cPerspective* newPerspective, IView* newView)
{
    const char* method = "cBrevoldTrack::init";
    delete[] commandLine;
    // An empty command line is stored as null, so later code needs only the null test to know
    // whether there are switches.
    commandLine = newCommandLine && *newCommandLine ? duplicateString(newCommandLine) : nullptr;

    if (globalLog) {
        // The switch is found anywhere in the line, including inside a longer word.
        if (commandLine && std::strstr(commandLine, "-autousertest")) {
            globalLog->setLevelMask(AUTO_USER_TEST_LEVEL_MASK);
            globalLog->setFormatFlags(AUTO_USER_TEST_FORMAT_FLAGS);
        } else {
            // Only the level mask changes here; the format flags stay as the constructor set them.
            globalLog->setLevelMask(DEFAULT_LEVEL_MASK);
        }
    }
    stepLog(method, __LINE__);
    // These sizes hold only when there is no options service; otherwise getResolution replaces
    // them further down.
    screenWidth = DEFAULT_SCREEN_WIDTH;
    screenHeight = DEFAULT_SCREEN_HEIGHT;

    // Descriptions first: every racing-game environment and attached camera needs them.
    registerScriptDataDescriptions();
    installCarScriptComponentFactory();
    setKernelFactory(ClassID::POLYGON_EMITTER, createSkidMarkEmitter);

    // Everything from here on works through the members this call fills, so no stage that uses a
    // service may move above it.
    takeServices();
    perspective = newPerspective;
    view = newView;
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) files->setRootDirectory("");
    if (auto* profileService = kernelService<IDependencyNode>(ClassID::PROFILE); profileService && dependencyGraph)
        dependencyGraph->addLink(timerNode, profileService, 1, 0);
    if (carLoader) carLoader->setCarDirectory("cars");
    startSound();
    stepLog(method, __LINE__);

    globalCameraContainer = createKernelObject<cCameraContainer>(ClassID::CAMERA_CONTAINER);
    initFreeCamera();
    options = kernelService<cOptions>(ClassID::OPTIONS);
    loadOptions();
    initHotkeys();
    // Must follow loadOptions, because the profile writes its graphics settings into the options
    // service. It also reads the stored command line for the choice of player record.
    initProfile(commandLine);
    // Once more, so that the options file wins over the profile's graphics settings.
    if (optionsConfigResource) optionsConfigResource->load();
    // The language file is named by the options, so it is chosen only after their final reload.
    loadLanguage();
    // Every caller that finds the debug-render service does debug work each
    // step: only a run whose options name a debug render to show gets it.
    if (options && options->getNUserIntermediateRenders() > 0 &&
        !getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER))
        setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, createIntermediateRenderManager());
    // Read after the options file, the profile and the second reload have all had their say, and
    // before the window layout and the render targets are set up.
    if (options) options->getResolution(&screenWidth, &screenHeight);
    stepLog(method, __LINE__);

    linkNetworkServices();
    initPhysicsGroups();
    initWindowLayout();
    initRenderTargets();
    registerShaderVariants();
    initMenuScript();

    if (globalCameraContainer) globalCameraContainer->setSpacePartitionManager(spacePartitionManager);
    if (spacePartitionManager && options) spacePartitionManager->setDistanceLimit(options->getDrawDistance());
    initRenderTargetList();
    if (windowGlobal && windowGlobal->isFullscreen() && render) render->setFullscreen(true);
    stepLog(method, __LINE__);

    if (!options || options->getMenu())
        initMenu();
    else
        initRace(0);

    // Has to come after the window layout and the render targets: the first decides whether the
    // loop node takes part, and the targets themselves are among the nodes inserted.
    insertFrameNodes();
    initStartupLinks();
    initIntermediateRenders();
    // A race started here is still loading its level, whose loader and level
    // would be bypassed by the compression before they have built anything.
    if (dependencyGraph && !inRace) dependencyGraph->requestCompress();
    if (render && depthRenderTarget && multiRenderTarget) render->shareDepthBuffer(depthRenderTarget, multiRenderTarget);
    initCursor();
    if (kernelTimer) {
        kernelTimer->update();
        kernelTimer->update();
    }
    stepLog(method, __LINE__);
}

// A service that is not registered leaves its pointer null, which is why the stages test their
// pointers before use.
void cBrevoldTrack::takeServices()
{
    timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    input = kernelService<IInput>(ClassID::INPUT);
    sound = kernelService<ISound>(ClassID::SOUND);
    locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    spacePartitionManager = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    render = kernelService<IRender>(ClassID::RENDER);
    windowGlobal = kernelService<cWin32Global>(ClassID::GLOBAL);
    kernelTimer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    dependencyGraph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    loopNode = kernelService<IDependencyNode>(ClassID::LOOPDEPENDENCYNODE);
    // Unlike the services looked up above, the car loader is created for this game, which releases
    // it in shutdown. Without a registered factory it stays null and no cars directory is set.
    if (getKernelFactory(ClassID::KMF_CAR_LOADER))
        carLoader = createKernelObject<cKmfCarLoader>(ClassID::KMF_CAR_LOADER);
    textureLoader = getKernelService(ClassID::TEXTURE_LOADER);
    volumeTextureLoader = getKernelService(ClassID::VOLUME_TEXTURE_LOADER);
}

// The directory, the bank and the place in the graph are settled before initialise. Shutdown later
// stops the sound before taking it out of the graph.
void cBrevoldTrack::startSound()
{
    if (!sound) return;
    sound->setSoundDirectory("sound");
    sound->setSoundBank("vyrant");
    if (dependencyGraph) sound->insert(dependencyGraph, 1);
    sound->initialise();
}

// The name test covers the first 11 characters, so "ini/options.ini" and "ini/options_low.ini" go
// to the loader, while "custom.ini" or a path with a backslash does not.
void cBrevoldTrack::loadOptions()
{
    if (!options) return;
    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    // The loader knows options files by their usual name; one named otherwise
    // on the command line still gets the options resource.
    if (loader && std::strncmp(optionsFileName, "ini/options", 11) == 0)
        optionsConfigResource = loader->load(optionsFileName);
    // Catches three cases alike: no loader, a name the loader is not asked about, and a load that
    // returned nothing.
    if (!optionsConfigResource) {
        optionsConfigResource = makeOptionsConfigResource();
        if (optionsConfigResource) optionsConfigResource->setFilename(optionsFileName);
    }
    if (!optionsConfigResource) return;
    // The resource is tied to the options service once, here; the reload in init calls load alone
    // and relies on this.
    optionsConfigResource->setBase(options);
    optionsConfigResource->load();
}

void cBrevoldTrack::loadLanguage()
{
    if (!locKit || !options) return;
    // An empty name and the literal word "NULL" both mean that no language file is loaded.
    const char* language = options->getLanguageFileName();
    if (language && *language && std::strcmp(language, "NULL") != 0) locKit->loadLanguageFile(language);
}

void cBrevoldTrack::insertFrameNodes()
{
    if (!dependencyGraph) return;
    // The loop node runs after the history manager; until the window layout
    // names that node it has nothing to follow and stays out of the graph.
    auto* loop = dynamic_cast<cLoopDependencyNode*>(loopNode);
    // The nodes join the graph in this order, and null entries are skipped. A loop node of another
    // type fails the cast and is left out like one without a blocker.
    IDependencyNode* nodes[] = {timerNode,
                                input,
                                loop && loop->getLoopBlocker() ? loopNode : nullptr,
                                perspective,
                                spacePartitionManager,
                                multiRenderTarget,
                                splitScreenPlayerOneMainRenderTarget,
                                splitScreenPlayerTwoMainRenderTarget};
    for (IDependencyNode* node : nodes)
        if (node) node->insert(dependencyGraph, 1);
}

// Works from the running scene down to the services. Objects leave the graph and the containers
// that refer to them before they are released, so a step moved earlier can leave a pointer to
// something already gone.
void cBrevoldTrack::shutdown()
{
    const char* method = "cBrevoldTrack::shutdown";
    stepLog(method, __LINE__);
    // A race still running when the program ends (a signal, the window closed) goes first.
    if (inRace) tearDownRace();
    // Leaving from the menu: its lighting goes with it (the display goes with the render targets).
    if (inMenu) {
        releaseKernelObject(environmentConfigResource);
        environmentConfigResource = nullptr;
        inMenu = false;
    }
    killCursor();
    delete[] commandLine;
    // Cleared because the destructor deletes the same member again, which is harmless only for
    // null.
    commandLine = nullptr;

    if (dependencyGraph) {
        auto* loop = dynamic_cast<cLoopDependencyNode*>(loopNode);
        // The reverse of the order in insertFrameNodes, with the same blocker test, so that a loop
        // node that was kept out of the graph is not removed from it.
        IDependencyNode* nodes[] = {spacePartitionManager, perspective,
                                    loop && loop->getLoopBlocker() ? loopNode : nullptr, input, timerNode};
        for (IDependencyNode* node : nodes)
            if (node) node->remove(dependencyGraph);
    }
    unlinkNetworkServices();
    killMenuScript();
    // The scene view outlives the game's targets and walks its components when
    // it leaves the graph: the debug renders' components leave it first.
    auto* debug = dynamic_cast<cIntermediateRenderManager*>(getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER));
    if (debug)
        for (IRenderTarget* t : {view3dRenderTarget, multiRenderTarget, splitScreenPlayerOneMainRenderTarget,
                                 splitScreenPlayerTwoMainRenderTarget})
            if (t) debug->removeFrom(t);
    killRenderTargets();
    if (debug) {
        // The slot is emptied before the delete, so that no lookup can return a manager that no
        // longer exists. Without a debug render in the options init creates no manager, and this
        // block may have nothing to do.
        setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
        delete debug;
    }
    freeProfile();
    stepLog(method, __LINE__);

    // The options service belongs to the kernel context; only the resource goes.
    releaseKernelObject(optionsConfigResource);
    optionsConfigResource = nullptr;
    options = nullptr;
    // The sun camera leaves the graph and the container while all of them still exist: the
    // container is released a few steps below, the camera itself only after it.
    if (sunCamera && dependencyGraph) sunCamera->remove(dependencyGraph);
    if (sunCamera && globalCameraContainer) globalCameraContainer->setSunCamera(nullptr);
    killFreeCamera();

    releaseKernelObject(carLoader);
    carLoader = nullptr;
    releaseKernelObject(textureLoader);
    releaseKernelObject(volumeTextureLoader);
    textureLoader = volumeTextureLoader = nullptr;
    releaseKernelObject(globalCameraContainer);
    globalCameraContainer = nullptr;

    // The graph holds its nodes by pointer, so each camera is taken out before its release.
    if (cubeCamera) {
        if (dependencyGraph) cubeCamera->remove(dependencyGraph);
        releaseKernelObject(cubeCamera);
        cubeCamera = nullptr;
    }
    if (menuCamera) {
        if (dependencyGraph) menuCamera->remove(dependencyGraph);
        releaseKernelObject(menuCamera);
        menuCamera = nullptr;
    }
    releaseKernelObject(sunCamera);
    sunCamera = nullptr;
    killHotkeys();

    if (sound) {
        sound->shutdown();
        if (dependencyGraph) sound->remove(dependencyGraph);
    }
    if (dependencyGraph && perspective)
        if (auto* history = kernelService<IDependencyNode>(ClassID::HISTORY_MANAGER))
            dependencyGraph->removeLink(perspective, history);
    stepLog(method, __LINE__);
}

// Decides which class a kernel request for a car script component produces. Being virtual, it lets
// a derived game install its own factory at the same point of start-up.
void cBrevoldTrack::installCarScriptComponentFactory()
{
    setKernelFactory(ClassID::CAR_SCRIPT_COMPONENT, createBrevoldTrackScriptComponent);
}
// Reuses a profile that already exists. The failure hook is set before the load and captures this
// game, so the profile must not outlive it; shutdown frees the profile while the game is still
// there.
void cBrevoldTrack::initProfile(const char* line)
{
    if (!globalBrevoldTrackProfile) globalBrevoldTrackProfile = new cBrevoldTrackProfile();
    // The player hears of a lost save in the menu, once it shows a page.
    globalBrevoldTrackProfile->setSaveFailedHook([this](const std::string& file, const std::string& error) {
        // Only the file name is shown: in "saves/a.dat" the last separator is at 5, so the text
        // starts at 6 and reads "a.dat". Without a separator, npos + 1 wraps to 0 and the whole
        // name is kept.
        showMenuMessage("Your progress was not saved!", file.substr(file.find_last_of("/\\") + 1) + ": " + error);
    });
    globalBrevoldTrackProfile->load();
    // Five player records: any other index is refused and the loaded one stays active.
    uint8_t index = 0;
    // Comes after the load, since it picks among the loaded records. A command line without a
    // usable index keeps the record that the load made active.
    if (parseActiveProfile(line, &index)) globalBrevoldTrackProfile->setActiveProfile(index);
    // Changes the shared options service and not a copy, which is why init loads the options file
    // again afterwards.
    if (options) globalBrevoldTrackProfile->applyGraphicsSettings(*options);
}

// May be called without a profile or more than once, because deleting null does nothing and the
// pointer is cleared here.
void cBrevoldTrack::freeProfile()
{
    delete globalBrevoldTrackProfile;
    globalBrevoldTrackProfile = nullptr;
}

