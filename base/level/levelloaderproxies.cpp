/*
 * Buffers the scene work of a level under construction and replays it into the live services
 * later. Calls that add links, render components, space partition components and lights land in
 * vectors, and flush() or commitChanges() passes them on in the order they came. An object
 * destroyed before that must be taken out of the vectors first, because they hold plain pointers
 * and own nothing. Graph operations that make no sense during a build end in a failed assertion.
 */
#include "base/level/levelloaderproxies.h"

#include <algorithm>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

// A null node counts as not driving, so a link with one null end is judged by its other end alone.
bool drivesNodes(IDependencyNode* node)
{
    if (!node) return false;
    const ClassID id = node->classId;
    return id == ClassID::INPUT || id == ClassID::PHYSICS || id == ClassID::TIMER;
}

cDependencyGraph* kernelGraph()
{
    return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
}

} // namespace

void cLevelLoaderDependencyGraph::addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag,
                                          int32_t value)
{
    // One driving end is enough to hold the link, whichever side it is on: timer to object and
    // object to physics both wait for flush().
    if (drivesNodes(blocker) || drivesNodes(dependent)) {
        held.push_back(tLink{blocker, dependent, flag, value});
        return;
    }
    if (cDependencyGraph* graph = kernelGraph()) graph->addLink(blocker, dependent, flag, value);
}

void cLevelLoaderDependencyGraph::removeLink(IDependencyNode*, IDependencyNode*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::removeLink");
}

void cLevelLoaderDependencyGraph::invalidateNode(IDependencyNode*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::invalidateNode");
}

void cLevelLoaderDependencyGraph::validateNode(IDependencyNode*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::validateNode");
}

bool cLevelLoaderDependencyGraph::resolve(IDependencyNode*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::resolve");
    return false;
}

void cLevelLoaderDependencyGraph::setRootNode(IDependencyNode*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::setRootNode");
}

void cLevelLoaderDependencyGraph::requestCompress()
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::requestCompress");
}

void cLevelLoaderDependencyGraph::decompress()
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderDependencyGraph::decompress");
}

IXmlProcessor* cLevelLoaderDependencyGraph::printXml()
{
    return nullptr;
}

void cLevelLoaderDependencyGraph::flush()
{
    // The swap empties the held list before anything is passed on, so a second flush() adds no
    // link twice. It also means that the links are dropped when there is no kernel graph.
    std::vector<tLink> links;
    links.swap(held);
    cDependencyGraph* graph = kernelGraph();
    if (!graph) return;
    // Goes straight to the kernel graph; through this class's own addLink() the same links would
    // be held again.
    for (const tLink& link : links) graph->addLink(link.blocker, link.dependent, link.flag, link.value);
}

void cLevelLoaderDependencyGraph::dropLinksOf(IDependencyNode* node)
{
    // Either end may be the dying node, so both are compared.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [node](const tLink& l) { return l.blocker == node || l.dependent == node; }),
               held.end());
}

void cLevelLoaderRenderTarget::addRenderComponent(IRenderComponent* component)
{
    collected.push_back(component);
}

void cLevelLoaderRenderTarget::removeRenderComponent(IRenderComponent* component)
{
    // An unchanged size means the component was not waiting here. It may already have been
    // flushed, so the removal goes on to the real target.
    const size_t before = collected.size();
    collected.erase(std::remove(collected.begin(), collected.end(), component), collected.end());
    if (collected.size() == before && target) target->removeRenderComponent(component);
}

void cLevelLoaderRenderTarget::setRenderComponentVisible(IRenderComponent*, bool, float)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderRenderTarget::setRenderComponentVisible");
}

void cLevelLoaderRenderTarget::setRenderComponentsVisible(const tRenderVisibilityRecord*, uint32_t)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelLoaderRenderTarget::setRenderComponentsVisible");
}

void cLevelLoaderRenderTarget::flush()
{
    std::vector<IRenderComponent*> components;
    components.swap(collected);
    if (!target) return;
    for (IRenderComponent* component : components) target->addRenderComponent(component);
}

void cLevelLoaderSpacePartitionManager::addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic)
{
    components.push_back(tComponent{component, dynamic});
}

void cLevelLoaderSpacePartitionManager::removeSpacePartitionComponent(cSpacePartitionComponent* component)
{
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [component](const tComponent& c) { return c.component == component; }),
                     components.end());
}

void cLevelLoaderSpacePartitionManager::addCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    cameras.push_back(tCamera{camera, renderTarget});
}

void cLevelLoaderSpacePartitionManager::removeCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    // The same camera may be held with several render targets; just the pair that matches in both
    // parts goes.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                 [&](const tCamera& c) { return c.camera == camera && c.renderTarget == renderTarget; }),
                  cameras.end());
}

void cLevelLoaderSpacePartitionManager::removeLightComponent(ILightComponent* light)
{
    // The caller does not say which kind of light it is, so both lists are searched.
    lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end());
    pointLights.erase(std::remove(pointLights.begin(), pointLights.end(), light), pointLights.end());
}

void cLevelLoaderSpacePartitionManager::commitChanges()
{
    KASSERT(MODULE_BASE, "cLevelLoaderSpacePartitionManager::commitChanges", manager != NULL);
    // Without a manager the held work stays in place instead of being cleared.
    if (!manager) return;
    for (const tComponent& c : components) manager->addSpacePartitionComponent(c.component, c.dynamic);
    for (ILightComponent* light : lights) manager->addLightComponent(light);
    for (ILightComponent* light : pointLights) manager->addPointLightComponent(light);
    components.clear();
    lights.clear();
    pointLights.clear();
    // Passed on once and then reset, so a later commit does not set the same camera again.
    if (debugCamera) {
        manager->setDebugCamera(debugCamera);
        debugCamera = nullptr;
    }
    // NO_DISTANCE_LIMIT marks a limit nobody has set. The exact float comparison works because the
    // member is assigned that very constant.
    if (distanceLimit != NO_DISTANCE_LIMIT) {
        manager->setDistanceLimit(distanceLimit);
        distanceLimit = NO_DISTANCE_LIMIT;
    }
}
