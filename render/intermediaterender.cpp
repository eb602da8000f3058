/*
 * Turns debug lines into something a render target can draw. Callers get a render from the
 * manager, ask it for line objects and add points. A component with its material and LOD data is
 * built per line object when first requested. The manager owns the renders, and a released one is
 * emptied and hidden but kept in memory, since a target may still list its components. Targets
 * therefore have to drop them through removeFrom before the manager is destroyed.
 */
#include "render/intermediaterender.h"

#include <algorithm>
#include <limits>
#include <new>

#include "base/resource/renderbinding.h"
#include "base/resource/shadermanager.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irendertarget.h"
#include "render/rendercomponent.h"

namespace {

// The renderer keeps a vertex buffer per bound geometry: it goes before the lines do.
void unbind(IGeometry* geometry)
{
    // Without a render service there is nothing to unbind from, so teardown also works once that
    // service is gone.
    if (IRenderResources* render = renderResources()) render->unbindGeometry(geometry);
}

} // namespace

cIntermediateLineObject::cIntermediateLineObject()
{
    // The object picker tests for this class id and skips such geometry, so debug lines never
    // become pick results.
    classId = ClassID::LINE_GEOMETRY;
}

cIntermediateLineObject::~cIntermediateLineObject()
{
    if (getRenderData()) unbind(this);
}

void cIntermediateLineObject::setColor(float r, float g, float b, float a)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void cIntermediateLineObject::addLine(const Vector4& from, const Vector4& to)
{
    // Six floats a line, w dropped; getNLine divides by six, so points must only grow in such
    // groups.
    points.insert(points.end(), {from.x, from.y, from.z, to.x, to.y, to.z});
}

void cIntermediateLineObject::clear()
{
    points.clear();
}

uint8_t cIntermediateLineObject::getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx)
{
    switch (bufferType) {
    case INDEX_BUFFER: return 1;
    case POSITION_BUFFER: return 3;
    case PROPERTY_BUFFER: return bufferIdx == 0 ? 4 : 0;
    default: return 0;
    }
}

// Vertex buffers report the fixed batch size, not the current fill: with 300 lines the index
// length is 300 while the position length stays 256 points, or 128 lines.
uint32_t cIntermediateLineObject::getBufferLength(uint32_t bufferType)
{
    switch (bufferType) {
    case INDEX_BUFFER: return getNLine();
    case POSITION_BUFFER:
    case PROPERTY_BUFFER: return BATCH_POINTS;
    default: return 0;
    }
}

// The position pointer aims into the vector, so a later addLine may move the storage and leave it
// dangling. Fetch it again after adding lines. Index data is null, although that buffer has an
// element count and a length.
void* cIntermediateLineObject::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    switch (bufferType) {
    case POSITION_BUFFER: return points.empty() ? nullptr : points.data();
    case PROPERTY_BUFFER: return bufferIdx == 0 ? colour : nullptr;
    default: return nullptr;
    }
}

void cIntermediateLineObject::getMinMax(Vector4* min, Vector4* max)
{
    const float big = std::numeric_limits<float>::max();
    Vector4 lo(big, big, big, 0.0f), hi(-big, -big, -big, 0.0f);
    // With no points the inverted start values would survive as a box; a zero box at the origin is
    // returned instead.
    if (points.empty()) lo = hi = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        lo = Vector4(std::min(lo.x, points[i]), std::min(lo.y, points[i + 1]), std::min(lo.z, points[i + 2]), 0.0f);
        hi = Vector4(std::max(hi.x, points[i]), std::max(hi.y, points[i + 1]), std::max(hi.z, points[i + 2]), 0.0f);
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

cIntermediateRender::~cIntermediateRender()
{
    IRenderResources* render = renderResources();
    for (tDrawing& d : drawings) {
        if (d.component) {
            // Detached first, because the LOD data refers to a line object. The line objects are
            // members and die only after this body has run.
            d.component->setLodData(nullptr);
            releaseKernelObject(d.component);
        }
        releaseKernelObject(d.lodData);
        if (d.material && render) render->unbindMaterial(d.material);
        releaseKernelObject(d.material);
    }
}

void cIntermediateRender::retire()
{
    // Components stay allocated here; emptying and hiding them is enough to stop drawing while a
    // target still holds their pointers.
    for (auto& line : lineObjects) line->clear();
    for (tDrawing& d : drawings)
        if (d.component) d.component->setHidden(true);
}

void cIntermediateRender::removeFrom(IRenderTarget* target)
{
    for (tDrawing& d : drawings)
        if (d.component && target) target->removeRenderComponent(d.component);
}

IRenderComponent* cIntermediateRender::getRenderComponent(uint32_t i)
{
    if (i >= lineObjects.size()) return nullptr;
    // Entry i of drawings belongs to line object i. The resize may move entries, so the reference
    // below is taken only afterwards.
    if (drawings.size() < lineObjects.size()) drawings.resize(lineObjects.size());
    tDrawing& d = drawings[i];
    if (d.component) return d.component;
    d.component = createKernelObject<cRenderComponent>(ClassID::RENDER_COMPONENT);
    d.lodData = createKernelObject<ILodData>(ClassID::LOD_DATA);
    d.material = createKernelObject<IMaterial>(ClassID::MATERIAL);
    if (!d.component || !d.lodData || !d.material) return nullptr;
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        d.material->setShader(shaders->getShader("debuglines"));
    d.lodData->setLevel(LOD_KEY_DEFAULT, lineObjects[i].get(), d.material);
    // The name is passed on once, at creation; a setName after this does not reach the component.
    d.component->setName(name.c_str());
    d.component->setLodData(d.lodData);
    d.component->setIntermediateDrawKind();
    return d.component;
}

IIntermediateLineObject* cIntermediateRender::getLineObject()
{
    return lineObjects.empty() ? addLineObject() : lineObjects.front().get();
}

// Line objects are held by unique_ptr, so pointers handed out earlier stay valid when the vector
// grows.
IIntermediateLineObject* cIntermediateRender::addLineObject()
{
    auto* line = new (std::nothrow) cIntermediateLineObject();
    if (!line) return nullptr;
    lineObjects.emplace_back(line);
    return line;
}

cIntermediateRenderManager::~cIntermediateRenderManager() = default;

IIntermediateRender* cIntermediateRenderManager::createIntermediateRender()
{
    auto* render = new (std::nothrow) cIntermediateRender();
    if (!render) return nullptr;
    renders.emplace_back(render);
    return render;
}

void cIntermediateRenderManager::releaseIntermediateRender(IIntermediateRender* render)
{
    auto it = std::find_if(renders.begin(), renders.end(), [render](const auto& r) { return r.get() == render; });
    if (it == renders.end()) return;
    (*it)->retire();
    // Ownership moves to the retired list before the erase, which then removes only an empty
    // pointer and deletes no render.
    retired.push_back(std::move(*it));
    renders.erase(it);
}

void cIntermediateRenderManager::removeFrom(IRenderTarget* target)
{
    for (auto& r : renders) r->removeFrom(target);
    // Released renders count too: their components may still be listed by the target.
    for (auto& r : retired) r->removeFrom(target);
}

cBase* createIntermediateRenderManager()
{
    return new (std::nothrow) cIntermediateRenderManager();
}
