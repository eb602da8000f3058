/*
 * Turns the chain published by a graph into a flat shape shown through an object of its own. The
 * graph writes count and positions into this component's members, and resolve compares them with
 * the last copy to decide whether to rebuild. Weights are kept per place on the chain and go into
 * the rebuild with the positions. setGraph has to run before weights are set, since the number of
 * places comes from the graph.
 */
#include "base/scene/graphrendercomponent.h"

#include <cstring>

#include "base/resource/materialmanager.h"
#include "base/resource/renderbinding.h"
#include "base/resource/shapegeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cGraphRenderComponent::cGraphRenderComponent()
{
    classId = ClassIDs::GRAPH_SHAPE_COMPONENT;
    object = createKernelObject<IObject>(ClassID::OBJECT);
    shape = new cShapeGeometry();
    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    if (object) object->setComponent(OBJECT_RENDER_COMPONENT, render);
    if (render) render->setLodData(createKernelObject<ILodData>(ClassID::LOD_DATA));
}

cGraphRenderComponent::~cGraphRenderComponent()
{
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    // The material goes back to its manager while the LOD data can still name it. The LOD data is
    // then detached from the render component before it is released.
    if (lod) {
        IMaterial* material = lod->getMaterial(LOD_KEY_DEFAULT);
        if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); manager && material)
            manager->releaseMaterial(material);
        render->setLodData(nullptr);
        releaseKernelObject(lod);
    }
    // The renderer drops its binding while the geometry still exists; the geometry is deleted
    // after the object that shows it.
    if (IRenderResources* renderer = renderResources(); renderer && shape) renderer->unbindGeometry(shape);
    releaseKernelObject(object);
    delete shape;
    delete[] materialName;
}

void cGraphRenderComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (auto* timerNode = kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE))
        graph->addLink(timerNode, this, uint8_t(value), 0);
}

void cGraphRenderComponent::setGraph(IGraph* graph)
{
    if (!KCHECK(MODULE_BASE, "cGraphRenderComponent::setGraph", graph != NULL)) return;
    graph->setShape(this);
    // Fills nPoints and points before returning, so the lines below already work with the current
    // chain. Later graph changes update both members without a call to this component.
    graph->registerUpdatePointer(&nPoints, &points);
    nPreviousPoints = nPoints;
    previousPoints.assign(points, points + nPoints);
    values.assign(nPoints, 0.0f);
    rebuild();
}

// Flattens the published array itself, not a copy, and then hands it over with the weights. values
// must hold at least nPoints entries, so callers resize it first.
void cGraphRenderComponent::rebuild()
{
    // The shape lies in the x-y plane.
    for (uint32_t i = 0; i < nPoints; ++i) points[i].z = 0.0f;
    if (shape) shape->setShape(points, values.data(), nPoints);
    ++nRebuild;
}

bool cGraphRenderComponent::resolve()
{
    // A bytewise comparison, so the smallest change in any component counts. The stored copy is
    // taken after rebuild has zeroed z, which lets untouched points compare equal next time.
    const bool same = nPoints == nPreviousPoints &&
                      (nPoints == 0 || std::memcmp(points, previousPoints.data(), sizeof(Vector4) * nPoints) == 0);
    if (!same || changed) {
        values.resize(nPoints, 0.0f);
        rebuild();
        nPreviousPoints = nPoints;
        previousPoints.assign(points, points + nPoints);
        changed = false;
    }
    valid = 1;
    return true;
}

void cGraphRenderComponent::setMaterial(const char* name)
{
    if (!KCHECK(MODULE_BASE, "cGraphRenderComponent::setMaterial", name != NULL)) return;
    // The copy is made before the old name is freed, so passing the result of getMaterialName back
    // in works.
    const size_t n = std::strlen(name);
    char* copy = new char[n + 1];
    std::memcpy(copy, name, n + 1);
    delete[] materialName;
    materialName = copy;

    auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* material = manager ? manager->getMaterial(materialName, LOD_KEY_DEFAULT) : nullptr;
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    if (ILodData* lod = render ? render->getLodData() : nullptr) lod->setLevel(LOD_KEY_DEFAULT, shape, material);
}

void cGraphRenderComponent::setDepth(float value)
{
    depth = value;
    changed = true;
}

// With spread 0 the weight is replaced; otherwise amounts are added to what is there. The chain
// counts as a ring, so the bump runs on past either end.
void cGraphRenderComponent::setVertexWeight(uint32_t place, float amount, uint32_t spread)
{
    // The chain may have grown since the last pass.
    if (values.size() < nPoints) values.resize(nPoints, 0.0f);
    const uint32_t n = uint32_t(values.size());
    if (!KCHECK(MODULE_BASE, "cGraphRenderComponent::setVertexWeight", place < n)) return;
    if (spread == 0) {
        values[place] = amount;
    } else {
        values[place] += amount;
        // Neighbours at ring distance d get amount * (spread - d + 1) / spread on both sides.
        for (uint32_t i = 0; i < spread; ++i) {
            // With amount 4 and spread 4, distances 4, 3, 2 and 1 get 1, 2, 3 and 4.
            const float share = amount * float(i + 1) / float(spread);
            const uint64_t distance = spread - i;
            // Adding n and reducing the distance first keeps the unsigned difference from going
            // below zero: place 0, n 5 and distance 7 give 0 + 5 - 2 = 3. A spread wider than the
            // ring reaches some places more than once, and their shares add up.
            values[(place + n - distance % n) % n] += share;
            values[(place + distance) % n] += share;
        }
    }
    changed = true;
}

float cGraphRenderComponent::getVertexWeight(uint32_t place)
{
    if (!KCHECK(MODULE_BASE, "cGraphRenderComponent::getVertexWeight", place < values.size())) return 0.0f;
    return values[place];
}

cBase* createGraphShapeComponent()
{
    return new cGraphRenderComponent();
}
