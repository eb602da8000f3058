/*
 * Builds two billboard children, each with its own quad, material and draw record joined in a
 * render component, and drives the flare's visibility from an occlusion query. The transform
 * writes into worldMatrix through a registered pointer, and a new query takes its position from
 * there. setQueryRenderTarget starts or ends the query, setPosition moves it, and resolve turns
 * its answer into a gradual fade. The quads, materials and records belong to this object, so the
 * destructor detaches them from the render components before it frees them.
 */
#include "base/scene/sunobject.h"

#include <cmath>

#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/scene/emittersupport.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/irender.h"
#include "kernel/kerneltimer.h"

namespace {

// The position in this list is the child index, so FLARE_CHILD must match the place of the flare
// shader.
const char* const CHILD_SHADERS[cSunObject::NUM_CHILDS] = {"additive", "flare"};
constexpr uint8_t FLARE_CHILD = 1;

// A unit quad facing -z, two triangles.
IGeometry* buildBillboard()
{
    // Built vertex by vertex: only the engine's procedural geometry can do that.
    cBase* made = getKernelObject(ClassID::GEOMETRY);
    // The cast also fails when the kernel makes another kind of geometry. That object is released
    // and the billboard stays null, which scaleFlare checks for.
    auto* quad = dynamic_cast<cGeometry*>(made);
    if (!quad) {
        KLOG_ERR(MODULE_BASE, "cSunObject::cSunObject", "No procedural geometry for the sun's billboards");
        releaseKernelObject(made);
        return nullptr;
    }
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const float normal[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = quad->addVertex(Vector4(corners[i][0], corners[i][1], 0.0f, 0.0f));
        quad->addVertexProperty(v, 2, 3, normal);
        quad->addVertexProperty(v, 3, 2, uvs[i]);
    }
    // Both triangles share the edge 1-2 and wind the same way: for 0, 1, 2 the edges (0, 2) and
    // (2, 0) give a cross product of -4 along z, and 2, 1, 3 gives -4 as well.
    quad->addTriangle(0, 1, 2);
    quad->addTriangle(2, 1, 3);
    return quad;
}

Vector3 normalised(const Vector3& v)
{
    const float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : v;
}

} // namespace

cSunObject::cSunObject()
{
    setName("Sun Object");
    // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity. It has to come before the
    // registration, which may write the real matrix at once; without a transform the sun stays at
    // the origin.
    for (int i = 0; i < 16; ++i) worldMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (transform) transform->registerUpdatePointer(worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT]);
    for (uint8_t i = 0; i < NUM_CHILDS; ++i) {
        geometry[i] = buildBillboard();
        material[i] = createEmitterMaterial(nullptr, CHILD_SHADERS[i]);
        drawRecord[i] = new tDrawParameters();
        auto* child = createKernelObject<IObject>(ClassID::OBJECT);
        if (!child) continue;
        auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
        if (render) {
            render->setDrawParameters(drawRecord[i]);
            ILodData* lod = createKernelObject<ILodData>(ClassID::LOD_DATA);
            if (lod) lod->setLevel(LOD_KEY_DEFAULT, geometry[i], material[i]);
            render->setLodData(lod);
            child->setComponent(OBJECT_RENDER_COMPONENT, render);
        }
        if (tree) tree->addChild(child);
        else releaseKernelObject(child);
    }
}

cSunObject::~cSunObject()
{
    const char* method = "cSunObject::~cSunObject";
    // The query goes first, while queryRenderTarget still names the target it was added to.
    if (queryId != NO_QUERY) releaseQuery(method);
    // The transform must forget this address, or a later update would write into a matrix that no
    // longer exists.
    if (transform) transform->unRegisterUpdatePointer(worldMatrix);
    for (uint8_t i = 0; i < NUM_CHILDS; ++i) {
        IObject* child = getChild(i);
        auto* render = child ? dynamic_cast<IRenderComponent*>(child->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        if (render) {
            // Leaving the container is the LOD data's own last step.
            ILodData* lod = render->getLodData();
            // The render component lets go of the LOD data and the draw record before either is
            // freed, so it is never left with a pointer to freed storage.
            render->setLodData(nullptr);
            render->setDrawParameters(nullptr);
            releaseKernelObject(lod);
        }
        destroyEmitterGeometry(geometry[i]);
        destroyEmitterMaterial(material[i]);
        delete drawRecord[i];
        geometry[i] = nullptr;
        material[i] = nullptr;
        drawRecord[i] = nullptr;
    }
}

bool cSunObject::childInRange(uint32_t i, const char* method) const
{
    return KCHECK(MODULE_BASE, method, i < NUM_CHILDS);
}

IObject* cSunObject::getChild(uint8_t child)
{
    auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT]);
    if (!tree || child >= tree->getNChild()) return nullptr;
    return tree->getChild(child);
}

float cSunObject::getVisibility() const
{
    return drawRecord[FLARE_CHILD] ? drawRecord[FLARE_CHILD]->visibility : 0.0f;
}

void cSunObject::addTexture(ITexture* texture, uint8_t child)
{
    const char* method = "cSunObject::addTexture";
    if (!KCHECK(MODULE_BASE, method, texture != NULL) || !childInRange(child, method) || !material[child]) return;
    material[child]->addTexture(texture, IMaterial::ADDRESS_REPEAT);
}

void cSunObject::scaleFlare(uint8_t child, float factor)
{
    if (!childInRange(child, "cSunObject::scaleFlare") || !geometry[child]) return;
    IGeometry* quad = geometry[child];
    auto* positions = static_cast<float*>(quad->getBuffer(IGeometry::POSITION_BUFFER, 0));
    const uint32_t n = quad->getBufferLength(IGeometry::POSITION_BUFFER) *
                       quad->getBufferElementCount(IGeometry::POSITION_BUFFER, 0);
    if (!positions) return;
    // Scales the vertices in place, so calls add up: a factor of 2 followed by 3 leaves the quad
    // six times its first size, and a factor of 0 cannot be undone by a later call.
    for (uint32_t i = 0; i < n; ++i) positions[i] *= factor;
}

void cSunObject::releaseQuery(const char* method)
{
    IRenderTarget* flareChildQueryRenderTarget = queryRenderTarget;
    if (KCHECK(MODULE_BASE, method, flareChildQueryRenderTarget != NULL)) {
        if (IRender* render = getRender()) render->removeQueryVertex(queryId, queryRenderTarget);
    }
    queryId = NO_QUERY;
}

void cSunObject::setQueryRenderTarget(IRenderTarget* target)
{
    if (target == queryRenderTarget) return;
    // The old query must go before queryRenderTarget changes, because releaseQuery passes that
    // member on to name the target. A null target just ends the query.
    if (queryId != NO_QUERY) releaseQuery("cSunObject::setQueryRenderTarget");
    if (target) {
        const Vector3 position = sunPosition();
        IRender* render = getRender();
        queryId = render ? render->addVertexToQuery(&position, target) : NO_QUERY;
    }
    queryRenderTarget = target;
}

void cSunObject::setDirection(const Vector4& direction)
{
    const Vector3 f = normalised(direction.getXYZ());
    Vector3 side = cross(Vector3(0, 1, 0), f);
    // Straight up or down the cross product vanishes; any horizontal side will do.
    if (length(side) == 0.0f) side = Vector3(1, 0, 0);
    // Right, up and forward become the columns of the rotation. Direction (0, 0, 1) gives right
    // (1, 0, 0) and up (0, 1, 0), the identity; straight up, (0, 1, 0), takes the fallback side
    // and gives up (0, 0, -1). The direction must not be zero, and only the glow child is turned.
    const Vector3 r = normalised(side);
    const Vector3 u = normalised(cross(f, r));
    IObject* glow = getChild(0);
    if (glow && glow->getTransform()) glow->getTransform()->setRotation(Matrix3(r, u, f));
}

void cSunObject::setPosition(const Vector4& position)
{
    if (transform) transform->setPosition(position);
    if (queryId == NO_QUERY) return;
    const Vector3 p(position.x, position.y, position.z);
    if (IRender* render = getRender()) render->refreshQueryVertex(queryId, &p);
}

bool cSunObject::resolve()
{
    valid = 1;
    if (transform) transform->update();
    if (queryId == NO_QUERY || !drawRecord[FLARE_CHILD]) return true;
    IRender* render = getRender();
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    float& visibility = drawRecord[FLARE_CHILD]->visibility;
    // The rate is 2 per second, so a full fade takes half a second; a frame of 0.016 s moves it by
    // 0.032. A missing renderer counts as hidden, and without a timer the step is zero.
    visibility += (render && render->vertexIsVisible(queryId) ? 2.0f : -2.0f) * dt;
    // Comparisons with NaN are false, so the two limits alone would let a NaN through and each
    // later sum would keep it.
    if (std::isnan(visibility) || visibility < 0.0f) visibility = 0.0f;
    if (visibility > 1.0f) visibility = 1.0f;
    return true;
}
