// The racing game's frame scheduling and window layout, and the debug
// renders that the options ask to see in the scene.
#include <cstring>
#include <vector>

#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/base/idependencynode.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/iintermediaterender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/loopdependencynode.h"
#include "kernel/scheduler.h"
#include "kernel/win32/global.h"
#include "window/perspective.h"

// Works out where the game's window and view go, wires up the frame's dependency graph and adds
// the requested debug renders to the scene. layoutWindow is plain arithmetic on its arguments;
// initWindowLayout feeds it the desktop size and full-screen state, then hands the result to the
// perspective and the view. The same method links the graph to the solver and the solver to the
// scheduler. initIntermediateRenders shares no layout data with them, but needs the render targets
// to exist when it is called.
cBrevoldTrack::tWindowLayout cBrevoldTrack::layoutWindow(bool fullscreen, uint16_t screenW, uint16_t screenH,
                                                         uint16_t gameW, uint16_t gameH)
{
    tWindowLayout layout;
    if (fullscreen) {
        // The whole screen is the window; the view keeps the game's aspect,
        // centred top to bottom.
        layout.windowWidth = layout.viewWidth = screenW;
        layout.windowHeight = screenH;
        // A game height of 0 falls back to an aspect of 1 and so avoids the division by zero. A
        // 1280x1024 game has aspect 1.25, so a 1920x1080 screen gets a view 1536 high at y -228:
        // the view may reach past the top and bottom edges.
        const float aspect = gameH ? float(gameW) / float(gameH) : 1.0f;
        layout.viewHeight = uint16_t(float(screenW) / aspect);
        layout.viewY = int32_t((float(screenH) - float(layout.viewHeight)) * 0.5f);
        return layout;
    }
    layout.windowWidth = layout.viewWidth = gameW;
    layout.windowHeight = layout.viewHeight = gameH;
    // Half the spare width goes to the left, but only a quarter of the spare height goes above:
    // 1280x720 on a 1920x1080 desktop lands at 320, 90. A game larger than the desktop gives
    // negative offsets.
    layout.windowX = (int32_t(screenW) - int32_t(gameW)) / 2;
    layout.windowY = (int32_t(screenH) - int32_t(gameH)) / 4;
    return layout;
}

void cBrevoldTrack::initWindowLayout()
{
    dependencySolver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
    auto* history = kernelService<IDependencyNode>(ClassID::HISTORY_MANAGER);
    if (dependencyGraph && perspective && history) dependencyGraph->addLink(perspective, history, 1, 0);
    // The loop node closes the frame after the history manager has kept it.
    if (auto* loop = dynamic_cast<cLoopDependencyNode*>(loopNode); loop && history) loop->setLoopBlocker(history);
    if (dependencySolver) dependencySolver->setGraph(dependencyGraph);
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->setWaiter(dependencySolver);

    uint16_t screenW = screenWidth, screenH = screenHeight;
    if (windowGlobal) windowGlobal->getDesktopSize(screenW, screenH);
    // A desktop size with a zero side is replaced as a pair by the game's own size, which puts a
    // normal window at 0, 0.
    if (!screenW || !screenH) {
        screenW = screenWidth;
        screenH = screenHeight;
    }
    const bool fullscreen = windowGlobal && windowGlobal->isFullscreen();
    const tWindowLayout layout = layoutWindow(fullscreen, screenW, screenH, screenWidth, screenHeight);
    if (perspective) {
        perspective->setWindowSize(layout.windowWidth, layout.windowHeight);
        // Full screen leaves the position alone, since layoutWindow computes windowX and windowY
        // only for a normal window.
        if (!fullscreen) perspective->setWindowPosition(layout.windowX, layout.windowY);
    }
    if (view) {
        view->setSize(layout.viewWidth, layout.viewHeight);
        view->setPosition(int16_t(layout.viewX), int16_t(layout.viewY));
    }
    if (dependencyGraph) dependencyGraph->setRootNode(timerNode);
    KLOG_MSG(MODULE_GAME, "cBrevoldTrack::initWindowLayout", "Window %ux%u, view %ux%u at %d, %d%s",
             unsigned(layout.windowWidth), unsigned(layout.windowHeight), unsigned(layout.viewWidth),
             unsigned(layout.viewHeight), int(layout.viewX), int(layout.viewY), fullscreen ? " (full screen)" : "");
}

void cBrevoldTrack::initIntermediateRenders()
{
    auto* manager = kernelService<IIntermediateRenderManager>(ClassID::INTERMEDIATE_RENDER_MANAGER);
    // The lines go into the scene's own targets, depth-tested among the
    // models: in the view's target the colour display's picture covers them.
    std::vector<IRenderTarget*> scenes;
    for (IRenderTarget* t :
         {multiRenderTarget, splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget})
        if (t) scenes.push_back(t);
    // The 3D view's target is a fallback, used only when none of the scene targets above exists.
    if (scenes.empty() && view3dRenderTarget) scenes.push_back(view3dRenderTarget);
    if (!manager || !options || scenes.empty()) return;
    const uint32_t nRender = manager->getNIntermediateRender();
    for (uint32_t i = 0; i < nRender; ++i) {
        IIntermediateRender* debug = manager->getIntermediateRender(i);
        const char* name = debug ? debug->getName() : nullptr;
        if (!name) continue;
        bool wanted = false;
        // The search stops at the first matching name, so a render listed twice in the options is
        // still added once. Names must match exactly, including case.
        for (uint8_t k = 0; k < options->getNUserIntermediateRenders() && !wanted; ++k) {
            const char* user = options->getUserIntermediateRender(k);
            wanted = user && std::strcmp(user, name) == 0;
        }
        if (!wanted) continue;
        for (uint32_t c = 0; c < debug->getNRenderComponent(); ++c)
            if (IRenderComponent* component = debug->getRenderComponent(c))
                for (IRenderTarget* t : scenes) t->addRenderComponent(component);
        KLOG_MSG(MODULE_GAME, "cBrevoldTrack::initIntermediateRenders", "Debug render %s drawn into the scene", name);
    }
}
