#include "application/toolapplication.h"

#include <cstring>
#include <ctime>
#include <string>

#include "application/applicationdescriptor.h"
#include "application/blobtool/blobtool.h"
#include "application/displayloop.h"
#include "application/editor/editor.h"
#include "application/ini2dat/ini2dattool.h"
#include "application/kmf2kbf/kmf2kbf.h"
#include "application/memorytool/memorytool.h"
#include "application/objectviewer/objectviewer.h"
#include "application/profilertool/profilertool.h"
#include "application/stubtools/stubtools.h"
#include "application/tool.h"
#include "base/baseinit.h"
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
#include "kernel/kernelinit.h"
#include "kernel/scheduler.h"
#include "kernel/win32/global.h"
#include "platform/os/filedialog.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "sound/soundinit.h"
#include "window/perspective.h"
#include "window/windowinit.h"

namespace {

// Only the view in slot 0 follows the window's size.
constexpr int32_t SINGLE_VIEW_LAYOUT = 1;

bool wantsWindow(cApplicationDescriptor* descriptor)
{
    return descriptor && descriptor->hasWindow();
}

} // namespace

cToolApplication::cToolApplication(uint32_t number) : toolNumber(number)
{
    classId = ClassID::MAIN;
}

cToolApplication::~cToolApplication()
{
    delete[] commandLine;
    delete descriptor;
}

void cToolApplication::setCommandLine(const char* text)
{
    if (!text) return;
    delete[] commandLine;
    commandLine = duplicateString(text);
}

void cToolApplication::setDescriptor(cApplicationDescriptor* owned)
{
    delete descriptor;
    descriptor = owned;
}

cTool* createTool(uint32_t toolNumber)
{
    switch (toolNumber) {
    case 0: return new cEditor();
    case 1: return new cModelViewerTool();
    case 2: return new cKmf2kbf();
    case 3: return new cIni2datTool();
    case 4: return new cGeomOptTool();
    case 5: return new cObjectViewer();
    case 6: return new cBlobTool();
    case 7: return new cProfilerTool();
    case 8: return new cMemoryTool();
    default: return nullptr;
    }
}

namespace {

// "-fileDialogAnswer <names>" answers the tool's file dialogs ahead, names
// separated by "|": a run with no one at the screen (a script, a test) opens,
// inserts and saves as a person choosing those files would.
void answerFileDialogsFrom(const char* commandLine)
{
    static const char SWITCH[] = "-fileDialogAnswer ";
    const char* at = commandLine ? std::strstr(commandLine, SWITCH) : nullptr;
    if (!at) return;
    at += sizeof(SWITCH) - 1;
    const char* end = std::strchr(at, ' ');
    platform::setFileDialogAnswer(end ? std::string(at, end) : std::string(at));
}

} // namespace

int cToolApplication::run()
{
    setDescriptor(createApplicationDescriptor(toolNumber));

    const bool daemon = commandLine && std::strstr(commandLine, "-logdaemon");
    ILog* logger = daemon ? static_cast<ILog*>(new cDaemonLog()) : static_cast<ILog*>(new cConsoleLog());
    globalLog = logger;
    // A player's console shows what went wrong, once; the renderer's timing
    // lines, which the profiler tool reads, only when asked for by "-profile".
    setLogAssertsOncePerPlace(true);
    if (!(commandLine && std::strstr(commandLine, "-profile"))) logger->enableDebugKind(DBG_PROFILER, 0);

    initObjectTracking();
    initKernel();
    answerFileDialogsFrom(commandLine);
    initScript();
    initBase();
    initRender();
    const bool window = wantsWindow(descriptor);
    if (window) ::initWindow();
    initWindow();
    initSound();

    cTool* tool = createTool(toolNumber);
    if (tool) tool->init(commandLine, perspective, view);
    else KLOG_ERR(MODULE_APPLICATION, "cToolApplication::run", "No tool for tool number %u", toolNumber);

    // A batch tool has done its work (or failed) inside init.
    if (tool && !tool->hasEnded()) {
        if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->run();
    }
    const int exitCode = tool ? tool->getExitCode() : 1;

    setDescriptor(nullptr);
    delete tool;
    // Everything the services made goes with them, so a tool run in a longer
    // process (tests, scripts) leaves nothing behind.
    shutdownSound();
    shutdownWindow();
    if (window) ::shutdownWindow();
    shutdownRender();
    shutdownBase();
    shutdownScript();
    shutdownKernel();
    shutdownObjectTracking();

    globalLog = nullptr;
    delete logger;
    return exitCode;
}

void cToolApplication::initWindow()
{
    krvSrand(uint32_t(std::time(nullptr)));
    startDisplayLoop();

    if (wantsWindow(descriptor)) {
        view = toView(getKernelObject(ClassID::VIEW3D));
        perspective = dynamic_cast<cPerspective*>(getKernelObject(ClassID::PERSPECTIVE));
        if (!view) KLOG_ERR(MODULE_APPLICATION, "cToolApplication::initWindow", "Cannot create the main view");
        if (!perspective) KLOG_ERR(MODULE_APPLICATION, "cToolApplication::initWindow", "Cannot create the perspective");

        auto* windows = kernelService<cWin32Global>(ClassID::GLOBAL);
        const bool fullscreen = windows && windows->isFullscreen();
        placeDisplay(perspective, view, descriptor->title(), descriptor->width(), descriptor->height(), fullscreen);
        // The shared placement leaves the games' layout; with one view both
        // layouts size it alike, the tools' only differs on later resizes.
        if (perspective) perspective->setWindowMode(SINGLE_VIEW_LAYOUT);
        linkDisplay(perspective, view, fullscreen);
    }
    linkInput();
}

void cToolApplication::shutdownWindow()
{
    releaseDisplay(perspective, view);
}
