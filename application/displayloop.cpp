/*
 * Wires the display into the kernel's scheduler, solver and dependency graph and takes it out
 * again. startDisplayLoop roots the graph at the timer, linkDisplay and linkInput hang the view's
 * target, the perspective and the input service below that root, and releaseDisplay removes those
 * links before it frees the objects. State lives in the kernel services, which each function looks
 * up again and mostly skips when absent.
 */
#include "application/displayloop.h"

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/dependencysolver.h"
#include "kernel/scheduler.h"
#include "window/perspective.h"

void startDisplayLoop()
{
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    auto* solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    if (scheduler) scheduler->setWaiter(solver);
    if (solver) solver->setGraph(graph);
    if (graph) graph->setRootNode(kernelService<IDependencyNode>(ClassID::TIMER));
}

void linkDisplay(cPerspective* perspective, IView* view, bool fullscreen)
{
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) {
        // The perspective draws after the main view's target each pass. Both
        // follow the timer, the graph's root, so that the solver reaches them
        // even before a game links anything to them: an empty scene is still
        // cleared and shown every pass.
        auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
        IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
        // A view without a target is left out of the graph, while the perspective is still linked.
        if (target) {
            if (timer) graph->addLink(timer, target, 1, 0);
            target->insert(graph, 1);
        }
        if (perspective) {
            if (timer) graph->addLink(timer, perspective, 1, 0);
            perspective->insert(graph, 1);
        }
    }
    if (IRender* render = getRender()) {
        render->setFullscreen(fullscreen);
        // Presents wait for the display's refresh; a game that wants to run
        // free turns this off.
        render->setVSync(true);
    }
}

void linkInput()
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (!input) return;
    input->setActiveScope(0);
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) {
        graph->addLink(kernelService<IDependencyNode>(ClassID::TIMER), input, 1, 0);
        input->insert(graph, 1);
    }
}

void releaseDisplay(cPerspective*& perspective, IView*& view)
{
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    auto* solver = kernelService<IDependencySolver>(ClassID::DEPENDENCY_SOLVER);
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        if (graph) {
            graph->removeLink(kernelService<IDependencyNode>(ClassID::TIMER), input);
            input->remove(graph);
        }
        // Done even when there is no graph, so the mouse does not stay captured after the display
        // goes.
        input->releaseMouse();
    }
    if (graph) {
        auto* timer = kernelService<IDependencyNode>(ClassID::TIMER);
        // The target is reached through the view, so this block has to run while the view is
        // alive. It also needs the same target that linkDisplay inserted, or the old links would
        // stay behind.
        if (IRenderTarget* target = view ? view->getRenderTarget() : nullptr) {
            target->remove(graph);
            if (timer) graph->removeLink(timer, target);
        }
        if (perspective) {
            perspective->remove(graph);
            if (timer) graph->removeLink(timer, perspective);
        }
    }
    // The scheduler lets go of the solver before the solver loses its graph, so it never waits on
    // a solver that has none.
    if (scheduler) scheduler->setWaiter(nullptr);
    if (solver) solver->setGraph(nullptr);
    releaseKernelObject(perspective);
    // Both parameters are references: the caller's own pointers become null and cannot be used
    // after the release.
    perspective = nullptr;
    releaseKernelObject(dynamic_cast<cBase*>(view));
    view = nullptr;
}
