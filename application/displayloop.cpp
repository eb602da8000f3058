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
        // The perspective draws after the main view's target each pass.
        if (IRenderTarget* target = view ? view->getRenderTarget() : nullptr) target->insert(graph, 1);
        if (perspective) perspective->insert(graph, 1);
    }
    if (IRender* render = getRender()) render->setFullscreen(fullscreen);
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
        input->releaseMouse();
    }
    if (graph) {
        if (IRenderTarget* target = view ? view->getRenderTarget() : nullptr) target->remove(graph);
        if (perspective) {
            perspective->remove(graph);
            if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, perspective);
        }
    }
    if (scheduler) scheduler->setWaiter(nullptr);
    if (solver) solver->setGraph(nullptr);
    releaseKernelObject(perspective);
    perspective = nullptr;
    releaseKernelObject(dynamic_cast<cBase*>(view));
    view = nullptr;
}
