/*
 * Keeps the components one render target draws in a list grouped by blend mode and material, and
 * draws it when the dependency graph resolves the target. Entries sit in an array of slots; a
 * treap gives their order, a flat copy of that order serves the walks, and a hash table leads from
 * a component to its slot. Bucket and run tables hold the groups' positions and must change with
 * every insertion, removal or regrouping. A pass reads the camera, computes keys, sorts three runs
 * and then draws. Mask bits in the components tell which targets hold and list them.
 */
#include "render/rendertarget.h"

#include "render/rendertargettypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/window/iwindowcomponent.h"
#include "kernel/dependencygraph.h"
#include "render/objectpicker.h"
#include "render/rendercomponent.h"
#include "render/rendertargettexture.h"

namespace {

// Render targets constructed in this process; each takes the next value.
uint32_t constructedRenderTargets = 0;
// Counts the targets alive now, not those ever made; the destructor that brings it to 0 frees the
// component bits.
uint32_t liveRenderTargets = 0;
// The next component bit to hand out. Once no target is alive every bit is
// free again: without that, a renderer started again in the same process
// (or a second game run) would find the bits used up by targets long gone.
uint32_t nextTargetBit = 0;

// What the target reads of a component.
using tTargetMask = uint64_t;
// Bit index 63 is the last that fits. A shift by 64 would be undefined, hence the check in the
// constructor.
constexpr uint32_t TARGET_MASK_BITS = 64;
// Targets are handed components through the interface; every one of them is
// made by the RENDER_COMPONENT factory, which makes this library's class.
inline cRenderComponent* asDrawn(IRenderComponent* c) { return static_cast<cRenderComponent*>(c); }
inline IDependencyNode* asNode(cRenderComponent* c) { return c; }
inline tTargetMask& memberMask(cRenderComponent* c) { return c->memberMask(); }
inline tTargetMask& listedMask(cRenderComponent* c) { return c->listedMask(); }
inline tTargetMask& filedMask(cRenderComponent* c) { return c->filedMask(); }
inline ILodData* lodDataOf(cRenderComponent* c) { return c->getLodData(); }
inline bool isHidden(cRenderComponent* c) { return c->isHidden(); }
inline const Vector4& worldPositionOf(cRenderComponent* c) { return c->getWorldPosition(); }
inline uint32_t drawKindOf(cRenderComponent* c) { return c->getDrawKind(); }

// How many entries ahead the passes ask for the components they will read.
constexpr uint32_t PREFETCH_AHEAD = 16;

constexpr float CAMERA_NEAR = 0.1f;
constexpr float CAMERA_FAR = 4000.0f;

} // namespace

cRenderTarget::cRenderTarget()
{
    classId = ClassID::RENDER_TARGET;
    // Lookups probe until they meet an empty cell, so the hash table needs its empty marks before
    // the first component arrives. resetTables leaves it alone, because removals empty their own
    // cells.
    std::memset(slotOf, 0xFF, sizeof(slotOf));
    resetTables();
    serial = constructedRenderTargets++;
    ++liveRenderTargets;
    // A component keeps one bit per target in its masks: targets constructed
    // after the mask is full get none and cannot hold components.
    const uint32_t bitIndex = nextTargetBit++;
    // Index 0 gives mask 1, index 5 gives 32 and index 63 the top bit. From index 64 on the mask
    // is 0: membership tests then fail and addRenderComponent turns components away.
    renderTargetBit = bitIndex < TARGET_MASK_BITS ? (uint64_t(1) << bitIndex) : 0;
    if (!renderTargetBit)
        KLOG_WRN(MODULE_RENDER, "cRenderTarget::cRenderTarget", "render target %u has no component bit left: it draws nothing",
                 serial);
    render = getRender();
    viewMatrix = Matrix4::identity();
    projectionMatrix = Matrix4::identity();
    // A failed allocation leaves a null texture, which the size setters skip and the destructor
    // may delete.
    colorTexture = new (std::nothrow) cRenderTargetTexture();
    depthTexture = new (std::nothrow) cRenderTargetTexture();
    extraTexture = new (std::nothrow) cRenderTargetTexture();
}

cRenderTarget::~cRenderTarget()
{
    if (--liveRenderTargets == 0) nextTargetBit = 0;
    std::free(queryIds);
    // Only the array goes; the sub targets in it are not deleted here.
    std::free(subRenderTargets);
    delete colorTexture;
    delete depthTexture;
    delete extraTexture;
    delete picker;
}

void cRenderTarget::restartSerials()
{
    // Starting over with targets alive would give a new target a bit that components already carry
    // for another one.
    if (liveRenderTargets == 0) constructedRenderTargets = nextTargetBit = 0;
}

void cRenderTarget::resetTables()
{
    // In an empty list all groups start and end at 0, so the first entry goes to position 0
    // whatever its mode and material. removeRenderComponentFromList comes here when the last entry
    // has left.
    std::memset(bucketStart, 0, sizeof(bucketStart));
    std::memset(bucketEnd, 0, sizeof(bucketEnd));
    std::memset(bucketCount, 0, sizeof(bucketCount));
    for (uint32_t r = 0; r < 3; ++r) runStart[r] = runEnd[r] = 0;
    // Only called while the list is empty: every slot is free again, and
    // handing them out from the first keeps a fresh list compact.
    root = NO_SLOT;
    freeSlot = NO_SLOT;
    nSlotUsed = 0;
    orderValid = true;
}

// Reporting

void cRenderTarget::print()
{
    // Sub targets print nothing and write no image. For the others the image is named after the
    // target, and a path longer than 1023 characters is cut off.
    if (isSubRenderTarget()) return;
    const char* method = "cRenderTarget::print";
    const char* name = getName() ? getName() : "";
    KLOG_PRINT(MODULE_RENDER, method, "RenderTarget name: %s", name);
    KLOG_PRINT(MODULE_RENDER, method, "width: %d height: %d", int(getWidth()), int(getHeight()));
    char path[1024];
    std::snprintf(path, sizeof(path), "%s%s.tga", getUserFolder(), name);
    if (render) render->saveRenderTargetTextureToFile(this, path);
}

void cRenderTarget::echo()
{
    const char* method = "cRenderTarget::echo";
    KLOG_ECHO(MODULE_RENDER, method, "width: %d height: %d", int(getWidth()), int(getHeight()));
    KLOG_ECHO(MODULE_RENDER, method, "number of render components: %d", int(nRenderComponentList));
}

// Graph

void cRenderTarget::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) graph->addLink(this, subRenderTargets[i], uint8_t(value), 0);
    // Links each listed component to this target and then lets the component link its own object.
    // The order of the list plays no part here.
    for (uint32_t i = 0; i < nRenderComponentList; ++i) {
        cRenderComponent* component = entryAt(i).component;
        graph->addLink(asNode(component), this, 1, 0);
        asNode(component)->insert(graph, value);
    }
}

void cRenderTarget::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) graph->removeLink(this, subRenderTargets[i]);
    // Only the links to this target go. A component's link to its object stays, as another target
    // may still draw it.
    for (uint32_t i = 0; i < nRenderComponentList; ++i) graph->removeLink(asNode(entryAt(i).component), this);
}

// Reports success and sets valid on each path, whether or not anything was drawn, so the graph
// does not learn that a face or sub target was passed over.
bool cRenderTarget::resolve()
{
    // A cube's faces take turns.
    if (type == RENDER_TARGET_CUBE_FACE)
        if (auto* cube = dynamic_cast<cRenderTargetCube*>(parent); cube && !cube->takeFaceTurn(this)) {
            valid = 1;
            return true;
        }
    // A sub target's parent draws it, except a cube face, which draws itself.
    if (!(isSubRenderTarget() && type != RENDER_TARGET_CUBE_FACE)) {
        if (render) {
            render->setRenderTarget(this);
            render->setInputTexture(inputTexture);
            // The shadow splits count only as a full set. With one of them missing all three
            // textures are cleared, so that this target does not draw with splits set for another
            // one.
            if (shadowSplit[0] && shadowSplit[1] && shadowSplit[2]) {
                render->setShadowSplitTexture0(shadowSplit[0]->getDepthTexture());
                render->setShadowSplitTexture1(shadowSplit[1]->getDepthTexture());
                render->setShadowSplitTexture2(shadowSplit[2]->getDepthTexture());
                for (uint8_t i = 0; i < 3; ++i) {
                    // The cast is unchecked, so a split has to be a cRenderTarget. A null matrix
                    // leaves the renderer's matrix for that index as it was.
                    const Matrix4* shadow = static_cast<cRenderTarget*>(shadowSplit[i])->getShadowMatrix();
                    if (shadow) render->setShadowMatrix(shadow, i);
                }
            } else {
                render->setShadowSplitTexture0(nullptr);
                render->setShadowSplitTexture1(nullptr);
                render->setShadowSplitTexture2(nullptr);
            }
        }
        // These steps build on each other: the matrices give the eye, the keys are measured from
        // the eye, and both the sort and the choice of LOD level read the keys. Drawing earlier
        // would choose levels for the camera's previous place.
        Vector4 cameraPosition(0.0f, 0.0f, 0.0f, 0.0f);
        updateCameraMatrices(&cameraPosition);
        computeSortKeys(&cameraPosition);
        for (uint32_t r = 0; r < 3; ++r) sortRun(runStart[r], runEnd[r]);
        drawRenderComponents();
        drawQueries();
        // The phase runs up to 6 and goes back to 1: 5 becomes 6, then 6 becomes 1. Sub targets
        // that their parent draws do not get here, so their phase does not advance.
        if (framePhase != FRAME_PHASE_STOPPED) framePhase = framePhase >= 6 ? 1 : uint8_t(framePhase + 1);
    }
    valid = 1;
    return true;
}

// Components

void cRenderTarget::addRenderComponent(IRenderComponent* handed)
{
    cRenderComponent* component = asDrawn(handed);
    const char* method = "cRenderTarget::addRenderComponent";
    KASSERT(MODULE_RENDER, method, component != NULL);
    if (!component) return;
    KASSERT(MODULE_RENDER, method, nRenderComponentList < MAX_NUM_RENDER_COMPONENT_LIST);
    // A component that already belongs to the target is only shown again. The 10 is merely the key
    // with which the LOD data is asked for a material.
    if (memberMask(component) & renderTargetBit) {
        setRenderComponentVisible(component, true, 10.0f);
        return;
    }
    if (listedMask(component) & renderTargetBit) return;
    if (!renderTargetBit || nRenderComponentList >= MAX_NUM_RENDER_COMPONENT_LIST) return;
    // The member bit says that the component belongs to the target, the listed bit that it is
    // visible there. Hiding clears only the second, so the component can return without being
    // added anew.
    listedMask(component) |= tTargetMask(renderTargetBit);
    memberMask(component) |= tTargetMask(renderTargetBit);
    if (picker) picker->addComponent(component);
    addRenderComponentToList(component);
}

void cRenderTarget::removeRenderComponent(IRenderComponent* handed)
{
    cRenderComponent* component = asDrawn(handed);
    KASSERT(MODULE_RENDER, "cRenderTarget::removeRenderComponent", component != NULL);
    if (!component) return;
    listedMask(component) &= tTargetMask(~renderTargetBit);
    if (!(memberMask(component) & renderTargetBit)) return;
    memberMask(component) &= tTargetMask(~renderTargetBit);
    if (picker) picker->removeComponent(component);
    removeRenderComponentFromList(component);
}

void cRenderTarget::setRenderComponentVisible(IRenderComponent* handed, bool visible, float distance)
{
    cRenderComponent* component = asDrawn(handed);
    KASSERT(MODULE_RENDER, "cRenderTarget::setRenderComponentVisible", component != NULL);
    if (!component) return;
    // Only members can be shown or hidden here, and a request that changes nothing returns before
    // the picker and the list are touched.
    if (!(memberMask(component) & renderTargetBit)) return;
    const bool listed = (listedMask(component) & renderTargetBit) != 0;
    if (visible == listed) return;
    if (visible)
        listedMask(component) |= tTargetMask(renderTargetBit);
    else
        listedMask(component) &= tTargetMask(~renderTargetBit);
    if (!getActiveMaterial(lodDataOf(component), distance)) return;
    if (visible) {
        if (picker) picker->addComponent(component);
        addRenderComponentToList(component);
    } else {
        if (picker) picker->removeComponent(component);
        removeRenderComponentFromList(component);
    }
}

void cRenderTarget::setRenderComponentsVisible(const tRenderVisibilityRecord* records, uint32_t count)
{
    if (!records || !renderTargetBit) return;
    for (uint32_t i = 0; i < count; ++i) {
        cRenderComponent* component = asDrawn(records[i].renderComponent);
        if (!component) continue;
        const bool visible = records[i].visible != 0;
        const bool listed = (listedMask(component) & renderTargetBit) != 0;
        // Callers may send the full state of many components: a record that matches the listed bit
        // costs neither a material lookup nor a list change.
        if (visible == listed) continue;
        if (visible)
            listedMask(component) |= tTargetMask(renderTargetBit);
        else
            listedMask(component) &= tTargetMask(~renderTargetBit);
        if (!getActiveMaterial(lodDataOf(component), 100.0f)) return;
        if (visible)
            addRenderComponentToList(component);
        else
            removeRenderComponentFromList(component);
    }
}

namespace {

// The render component (slot 1) of the scene object a window component shows,
// or null. The call's type check is left out: it would make the render library
// link the window widgets' code, which sits above it.
__attribute__((no_sanitize("vptr"))) cRenderComponent* windowRenderComponent(IWindowComponent* component)
{
    IObject* object = component ? component->getObject() : nullptr;
    IComponent* slot = object ? object->getComponent(1) : nullptr;
    return slot ? dynamic_cast<cRenderComponent*>(slot) : nullptr;
}

} // namespace

void cRenderTarget::addObject(IWindowComponent* component)
{
    if (cRenderComponent* renderComponent = windowRenderComponent(component)) addRenderComponent(renderComponent);
}

void cRenderTarget::removeObject(IWindowComponent* component)
{
    if (cRenderComponent* renderComponent = windowRenderComponent(component)) removeRenderComponent(renderComponent);
}

void cRenderTarget::setCamera(ICamera* newCamera)
{
    // The camera's transform writes the inverse of its local matrix straight into viewMatrix. The
    // old camera has to be unregistered first, or two transforms would write the same matrix. With
    // a null camera the last view matrix stays in use.
    if (camera) {
        if (ITransform* transform = camera->getTransform()) transform->unRegisterUpdatePointer(&viewMatrix);
    }
    camera = newCamera;
    if (camera) {
        if (ITransform* transform = camera->getTransform())
            transform->registerUpdatePointer(&viewMatrix, UPDATE_INVERSE_LOCAL_MATRIX);
    }
    if (picker) picker->setCamera(camera);
}

// Size

void cRenderTarget::setWidth(uint16_t value)
{
    // Both sizes go to the textures on either call, so between setWidth and setHeight they have
    // the new width and the old height.
    width = value;
    for (cRenderTargetTexture* t : {colorTexture, depthTexture, extraTexture})
        if (t) t->setSize(width, height);
}

void cRenderTarget::setHeight(uint16_t value)
{
    height = value;
    for (cRenderTargetTexture* t : {colorTexture, depthTexture, extraTexture})
        if (t) t->setSize(width, height);
}

void cRenderTarget::setUvRect(float minU, float minV, float maxU, float maxV)
{
    uvRect[0] = minU;
    uvRect[1] = minV;
    uvRect[2] = maxU;
    uvRect[3] = maxV;
}

// Sub targets and queries

void cRenderTarget::addSubRenderTarget(IRenderTarget* subRenderTarget)
{
    const char* method = "cRenderTarget::addSubRenderTarget";
    KASSERT(MODULE_RENDER, method, subRenderTarget != NULL);
    IRenderTarget* sub = subRenderTarget;
    if (!sub) return;
    KASSERT(MODULE_RENDER, method, nSubRenderTarget < 0xff);
    // The limit keeps the indices within uint8_t: the last sub target possible gets index 254. A
    // failed realloc leaves the old array and the count as they were.
    if (nSubRenderTarget >= 0xff) return;
    auto* grown = static_cast<IRenderTarget**>(
        std::realloc(subRenderTargets, sizeof(IRenderTarget*) * (size_t(nSubRenderTarget) + 1)));
    if (!grown) return;
    subRenderTargets = grown;
    subRenderTargets[nSubRenderTarget++] = sub;
    // The sub target learns its parent and its place here, and resolve uses the flag to leave the
    // drawing to the parent. As the cast is unchecked, only cRenderTarget objects may be passed.
    auto* child = static_cast<cRenderTarget*>(sub);
    child->subTargetFlag = 1;
    child->parent = this;
    child->indexInParent = uint8_t(nSubRenderTarget - 1);
}

IRenderTarget* cRenderTarget::getSubRenderTarget(uint8_t idx)
{
    KASSERT(MODULE_RENDER, "cRenderTarget::getSubRenderTarget", idx < nSubRenderTarget);
    if (idx >= nSubRenderTarget) return nullptr;
    return subRenderTargets[idx];
}

void cRenderTarget::addQueryId(uint8_t queryId)
{
    // Duplicates are accepted: an id added twice is drawn twice, and removeQueryId takes out one
    // of them per call.
    if (nQueryID == 0xff) return;
    auto* grown = static_cast<uint8_t*>(std::realloc(queryIds, size_t(nQueryID) + 1));
    if (!grown) return;
    queryIds = grown;
    queryIds[nQueryID++] = queryId;
}

bool cRenderTarget::removeQueryId(uint8_t queryId)
{
    // The order of the ids is not kept: taking 4 out of 4, 7, 9 leaves 9, 7.
    for (uint8_t i = 0; i < nQueryID; ++i) {
        if (queryIds[i] != queryId) continue;
        // The last id takes its place and the array shrinks to the exact count.
        queryIds[i] = queryIds[--nQueryID];
        // realloc to zero bytes has no portable meaning, so the last removal frees the array
        // instead. If shrinking fails, the larger block is still valid and stays in use.
        if (nQueryID == 0) {
            std::free(queryIds);
            queryIds = nullptr;
        } else if (auto* shrunk = static_cast<uint8_t*>(std::realloc(queryIds, nQueryID))) {
            queryIds = shrunk;
        }
        return true;
    }
    return false;
}

cObjectPicker* cRenderTarget::getObjectPicker()
{
    if (picker) return picker;
    picker = new (std::nothrow) cObjectPicker();
    if (!KCHECK(MODULE_RENDER, "cRenderTarget::getObjectPicker", picker != NULL)) return nullptr;
    picker->setCamera(camera);
    picker->setRenderTarget(this);
    // Components listed before the picker existed are handed over here in draw order. Later ones
    // reach it through addRenderComponent and setRenderComponentVisible.
    for (uint32_t i = 0; i < nRenderComponentList; ++i) picker->addComponent(entryAt(i).component);
    return picker;
}

// Screen and world

void cRenderTarget::worldToScreen(Vector4* point)
{
    if (!point) return;
    // After the divide by w, the visible range -1..1 in x and y is mapped to 0..1, so 0.5 becomes
    // 0.75. z is halved without an offset. A w of 0 skips the divide.
    Vector4 p = projectionMatrix * (viewMatrix * Vector4(point->x, point->y, point->z, 1.0f));
    if (p.w != 0.0f) p = p * (1.0f / p.w);
    p = p * 0.5f + Vector4(0.5f, 0.5f, 0.0f, 0.0f);
    *point = p;
}

void cRenderTarget::screenToWorld(Vector4* point)
{
    if (!point) return;
    // Reverses worldToScreen: a screen x of 0.75 gives (0.75 - 0.5) * 2 = 0.5. The caller's w is
    // ignored and 1 used in its place, but z matters: it chooses the depth of the world point and
    // must be in the halved form worldToScreen returns.
    Vector4 p = (*point - Vector4(0.5f, 0.5f, 0.0f, 0.0f)) * 2.0f;
    *point = p;
    Vector4 q = inverse(viewMatrix) * (inverse(projectionMatrix) * Vector4(p.x, p.y, p.z, 1.0f));
    if (q.w != 0.0f) q = q * (1.0f / q.w);
    *point = q;
}

// LOD levels per type

namespace {

// The level key a target type draws with; false for a type that draws nothing.
bool passKey(int32_t type, float entryKey, bool geometry, float* key)
{
    // The types grouped first pass the entry's key through, so their level follows the distance.
    // The others swap it, wholly or for the material alone, for a key reserved for their kind of
    // pass.
    switch (type) {
    case RENDER_TARGET_2D:
    case RENDER_TARGET_3D:
    case RENDER_TARGET_COLOR:
    case RENDER_TARGET_MULTI:
    case RENDER_TARGET_WHITE:
    case RENDER_TARGET_FADE: *key = entryKey; return true;
    // Depth and shadow types still choose the geometry by the entry's key but need one special
    // material. With key 25, a depth target asks for the geometry at 25 and the material at
    // LOD_KEY_DEPTH.
    case RENDER_TARGET_DEPTH: *key = geometry ? entryKey : LOD_KEY_DEPTH; return true;
    case RENDER_TARGET_DEPTH_STENCIL: *key = geometry ? entryKey : LOD_KEY_DEPTH_STENCIL; return true;
    case RENDER_TARGET_SHADOW_MAP:
    case RENDER_TARGET_SHADOW_DEPTH:
    case RENDER_TARGET_GRAY_BUFFER: *key = geometry ? entryKey : LOD_KEY_SHADOW; return true;
    // From here on geometry and material both use the fixed key, and the entry's own key has no
    // influence.
    case RENDER_TARGET_GLOW: *key = LOD_KEY_GLOW; return true;
    case RENDER_TARGET_CUBE:
    case RENDER_TARGET_CUBE_FACE: *key = LOD_KEY_CUBE; return true;
    case RENDER_TARGET_FLOAT_COLOR: *key = -4.0f; return true;
    case RENDER_TARGET_MOTION_BLUR: *key = -6.0f; return true;
    case RENDER_TARGET_MAX_TYPE:
        KASSERT_FAILED(MODULE_RENDER,
                       geometry ? "cRenderTarget::getActiveGeometry" : "cRenderTarget::getActiveMaterial");
        return false;
    default: return false;
    }
}

} // namespace

// Null means that there is nothing to draw with: the type draws nothing, there is no LOD data, or
// the level has no material. Filing an entry asks with a fixed key and the pass with the entry's
// own, so the two can get different materials; updateMaterialSlot settles the difference.
IMaterial* cRenderTarget::getActiveMaterial(ILodData* lodData, float key)
{
    float levelKey = 0.0f;
    if (!passKey(type, key, false, &levelKey) || !lodData) return nullptr;
    return lodData->getMaterial(levelKey);
}

IGeometry* cRenderTarget::getActiveGeometry(ILodData* lodData, float key)
{
    float levelKey = 0.0f;
    if (!passKey(type, key, true, &levelKey) || !lodData) return nullptr;
    return lodData->getGeometry(levelKey);
}

// The draw list

void cRenderTarget::classify(IMaterial* material, uint32_t* mode, uint32_t* matId, bool report)
{
    *mode = 0;
    *matId = 0;
    // Without a material the entry goes under mode 0 and id 0, so it still has a group that the
    // tables can count.
    if (!material) return;
    const uint32_t blendMode = material->getRenderState();
    const uint32_t matID = material->getMaterialId();
    // Only adding reports bad values. Removal passes false, or the same material would be reported
    // twice.
    if (report) {
        KASSERT(MODULE_RENDER, "cRenderTarget::addRenderComponentToList", blendMode < NUM_BLEND_MODES);
        KASSERT(MODULE_RENDER, "cRenderTarget::addRenderComponentToList", matID < MAX_NUM_MATERIAL);
    }
    // Out-of-range values are filed under 0 so the tables stay in bounds; the
    // entry keeps that filing for as long as it is listed.
    *mode = blendMode < NUM_BLEND_MODES ? blendMode : 0;
    *matId = matID < MAX_NUM_MATERIAL ? matID : 0;
}

namespace {

// The blend mode of each run, in run order (A, B, C).
constexpr uint32_t RUN_MODE[3] = {cRenderTarget::BLEND_ALPHA_BLEND, cRenderTarget::BLEND_RUN_B,
                                  cRenderTarget::BLEND_TEXT_2D};

// Never below 0: the tables hold positions.
inline void decrement(uint32_t& value)
{
    if (value > 0) --value;
}

} // namespace

// The slots and their order

namespace {

// A fixed, well-mixed priority per slot keeps the treap balanced whatever
// places the entries are filed at.
inline uint32_t priorityOf(uint16_t slot)
{
    // Each step can be undone, so different slots get different priorities and comparisons between
    // them never tie. The priority is computed when needed and takes no room in the links.
    uint32_t h = uint32_t(slot) + 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace

uint16_t cRenderTarget::allocateSlot()
{
    // Freed slots form a chain through their parent links, last freed first: after 3 and then 7
    // are erased, 7 is handed out next, then 3. A fresh slot is used only when the chain is empty.
    // The caller has to make sure that there is room.
    uint16_t slot = freeSlot;
    if (slot != NO_SLOT)
        freeSlot = links[slot].parent;
    else
        slot = uint16_t(nSlotUsed++);
    links[slot] = {NO_SLOT, NO_SLOT, NO_SLOT, 1};
    return slot;
}

void cRenderTarget::placeEntry(uint32_t index, const tDrawListEntry& entry)
{
    if (nRenderComponentList >= MAX_NUM_RENDER_COMPONENT_LIST) return;
    const uint16_t slot = allocateSlot();
    // The slot is written before it is mapped, because hash lookups compare the component stored
    // in the slot. The count goes up last, since until then it is also the greatest index allowed:
    // an index beyond it appends.
    slots[slot] = entry;
    mapSlot(entry.component, slot);
    insertSlotAt(std::min(index, nRenderComponentList), slot);
    ++nRenderComponentList;
}

// Cuts a tree by position: the first count entries go to one tree and the others to the second,
// both in their old order. With 4 entries on the left and a count of 6, the node and its left side
// go to the first tree, and 6 - 4 - 1 = 1 more is cut from the right side. The caller sets the
// parents of the two new roots.
void cRenderTarget::splitTree(uint16_t tree, uint32_t count, uint16_t* first, uint16_t* rest)
{
    if (tree == NO_SLOT) {
        *first = *rest = NO_SLOT;
        return;
    }
    tSlotLink& link = links[tree];
    uint16_t a = NO_SLOT, b = NO_SLOT;
    if (count <= subtreeSize(link.left)) {
        splitTree(link.left, count, &a, &b);
        link.left = b;
        adopt(b, tree);
        *first = a;
        *rest = tree;
    } else {
        splitTree(link.right, count - subtreeSize(link.left) - 1, &a, &b);
        link.right = a;
        adopt(a, tree);
        *first = tree;
        *rest = b;
    }
    link.size = uint16_t(1 + subtreeSize(link.left) + subtreeSize(link.right));
}

// Joins two trees so that everything in first comes before everything in rest. The root of higher
// priority stays on top, and the other tree is merged into the side that faces it, which keeps
// parents above their children in priority. The caller links the returned root to its parent.
uint16_t cRenderTarget::mergeTrees(uint16_t first, uint16_t rest)
{
    if (first == NO_SLOT) return rest;
    if (rest == NO_SLOT) return first;
    if (priorityOf(first) > priorityOf(rest)) {
        const uint16_t right = mergeTrees(links[first].right, rest);
        links[first].right = right;
        adopt(right, first);
        links[first].size = uint16_t(1 + subtreeSize(links[first].left) + subtreeSize(right));
        return first;
    }
    const uint16_t left = mergeTrees(first, links[rest].left);
    links[rest].left = left;
    adopt(left, rest);
    links[rest].size = uint16_t(1 + subtreeSize(left) + subtreeSize(links[rest].right));
    return rest;
}

// Goes down until it meets a node of lower priority, splits that subtree at index and puts the new
// slot above the two parts. The index counts within the subtree: with 3 entries on the left, index
// 5 becomes 5 - 3 - 1 = 1 on the right. An index equal to the left size goes left, so the slot
// lands just before the node. Sizes along the way grow by one.
uint16_t cRenderTarget::insertBelow(uint16_t tree, uint32_t index, uint16_t slot)
{
    if (tree == NO_SLOT) return slot;
    if (priorityOf(slot) > priorityOf(tree)) {
        uint16_t a = NO_SLOT, b = NO_SLOT;
        splitTree(tree, index, &a, &b);
        links[slot].left = a;
        links[slot].right = b;
        adopt(a, slot);
        adopt(b, slot);
        links[slot].size = uint16_t(1 + subtreeSize(a) + subtreeSize(b));
        return slot;
    }
    const uint32_t leftSize = subtreeSize(links[tree].left);
    if (index <= leftSize) {
        const uint16_t left = insertBelow(links[tree].left, index, slot);
        links[tree].left = left;
        adopt(left, tree);
    } else {
        const uint16_t right = insertBelow(links[tree].right, index - leftSize - 1, slot);
        links[tree].right = right;
        adopt(right, tree);
    }
    ++links[tree].size;
    return tree;
}

void cRenderTarget::insertSlotAt(uint32_t index, uint16_t slot)
{
    root = insertBelow(root, index, slot);
    // The new slot may have become the root, and walks up the tree stop only at NO_SLOT, so the
    // parent is cleared whichever slot is on top.
    links[root].parent = NO_SLOT;
    orderValid = false;
}

// Puts the merged children in the slot's place, so the other entries keep their order. Each
// ancestor then loses one from its size; without that, splitTree and insertBelow would count to
// the wrong place.
void cRenderTarget::unlinkSlot(uint16_t slot)
{
    const tSlotLink link = links[slot];
    const uint16_t joined = mergeTrees(link.left, link.right);
    adopt(joined, link.parent);
    if (link.parent == NO_SLOT)
        root = joined;
    else if (links[link.parent].left == slot)
        links[link.parent].left = joined;
    else
        links[link.parent].right = joined;
    for (uint16_t up = link.parent; up != NO_SLOT; up = links[up].parent) --links[up].size;
    links[slot] = {NO_SLOT, NO_SLOT, NO_SLOT, 1};
    orderValid = false;
}

void cRenderTarget::eraseSlot(uint16_t slot)
{
    unlinkSlot(slot);
    // From here the parent field serves as the link of the free chain. It can be set only after
    // unlinkSlot, which still needs the real parent and then resets it.
    links[slot].parent = freeSlot;
    freeSlot = slot;
}

// The target place is counted with the entry already taken out, so it is where the entry ends up.
// Moving from 2 to 5 shifts places 3 to 5 of the flat order down to 2 to 4 and writes the slot at
// 5.
void cRenderTarget::moveSlot(uint16_t slot, uint32_t from, uint32_t to)
{
    const bool viewWasValid = orderValid;
    unlinkSlot(slot);
    insertSlotAt(to, slot);
    // The pass moves entries while it walks the list: the flat order is
    // shifted over the places in between rather than rebuilt.
    if (!viewWasValid) return;
    if (to > from)
        std::memmove(orderView + from, orderView + from + 1, sizeof(orderView[0]) * (to - from));
    else
        std::memmove(orderView + to + 1, orderView + to, sizeof(orderView[0]) * (from - to));
    orderView[to] = slot;
    orderValid = true;
}

// Walks the tree in order through the parent links, with no recursion or stack. After a node comes
// the leftmost node of its right side or, if it has none, the first ancestor reached from a left
// side. Climbing past the root ends the walk.
void cRenderTarget::rebuildOrder() const
{
    uint32_t n = 0;
    uint16_t at = root;
    if (at != NO_SLOT)
        while (links[at].left != NO_SLOT) at = links[at].left;
    while (at != NO_SLOT) {
        orderView[n++] = at;
        if (links[at].right != NO_SLOT) {
            at = links[at].right;
            while (links[at].left != NO_SLOT) at = links[at].left;
        } else {
            uint16_t below = at;
            at = links[at].parent;
            while (at != NO_SLOT && links[at].right == below) {
                below = at;
                at = links[at].parent;
            }
        }
    }
    orderValid = true;
}

void cRenderTarget::prefetchAhead(uint32_t index) const
{
    // Two steps: the component of an entry further on, then the LOD data of
    // one nearer, whose component was asked for earlier.
    if (!orderValid) return;
    // At index 100 this asks for the fields of the component at 132 and then reads the LOD pointer
    // of the one at 116, whose fields were asked for when the walk stood at 84. These are hints
    // and change no result.
    if (index + 2 * PREFETCH_AHEAD < nRenderComponentList) {
        const cRenderComponent* far = slots[orderView[index + 2 * PREFETCH_AHEAD]].component;
        __builtin_prefetch(far->passFields());
        __builtin_prefetch(&far->getWorldPosition());
    }
    if (index + PREFETCH_AHEAD < nRenderComponentList)
        __builtin_prefetch(slots[orderView[index + PREFETCH_AHEAD]].component->getLodData());
}

// Linear probing over a table at most half full; removal shifts the later
// members of a probe chain back, so no tombstones build up.
uint32_t cRenderTarget::hashOf(const cRenderComponent* component) const
{
    // Aligned addresses have equal low bits. After the multiplication the top bits depend on all
    // bits of the address, so they become the cell number.
    const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(component)) * 0x9E3779B97F4A7C15ull;
    return uint32_t(bits >> (64 - SLOT_HASH_BITS));
}

uint16_t cRenderTarget::findSlot(const cRenderComponent* component) const
{
    constexpr uint32_t mask = (1u << SLOT_HASH_BITS) - 1;
    for (uint32_t h = hashOf(component);; h = (h + 1) & mask) {
        const uint16_t slot = slotOf[h];
        // The value of an empty cell doubles as the answer for a component that is not listed. As
        // the table is never full, the probe is sure to end.
        if (slot == NO_SLOT || slots[slot].component == component) return slot;
    }
}

void cRenderTarget::mapSlot(const cRenderComponent* component, uint16_t slot)
{
    constexpr uint32_t mask = (1u << SLOT_HASH_BITS) - 1;
    uint32_t h = hashOf(component);
    while (slotOf[h] != NO_SLOT && slots[slotOf[h]].component != component) h = (h + 1) & mask;
    // A component that is already mapped has its cell overwritten, so it does not take up two.
    slotOf[h] = slot;
}

void cRenderTarget::unmapSlot(const cRenderComponent* component)
{
    constexpr uint32_t mask = (1u << SLOT_HASH_BITS) - 1;
    // The slots must still hold their old components here: the probe compares them, and the home
    // cells of later chain members are computed from them.
    uint32_t hole = hashOf(component);
    while (slotOf[hole] != NO_SLOT && slots[slotOf[hole]].component != component) hole = (hole + 1) & mask;
    if (slotOf[hole] == NO_SLOT) return;
    for (uint32_t at = (hole + 1) & mask; slotOf[at] != NO_SLOT; at = (at + 1) & mask) {
        // In a table of 8 with the hole at 6, take a member found at cell 1. With home 7 it stays,
        // since its probe never passes the hole. With home 5 it moves into cell 6, or a lookup
        // starting at 5 would stop at the empty cell and miss it.
        const uint32_t home = hashOf(slots[slotOf[at]].component);
        // A member whose home lies cyclically in (hole, at] stays.
        const bool stays = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (stays) continue;
        slotOf[hole] = slotOf[at];
        hole = at;
    }
    slotOf[hole] = NO_SLOT;
}

void cRenderTarget::addRenderComponentToList(cRenderComponent* component)
{
    if (nRenderComponentList >= MAX_NUM_RENDER_COMPONENT_LIST) return;
    // Hiding a component that had no material left it in the list; showing it
    // again must not file it twice (the second entry would outlive a removal).
    // Without its filed bit the component is not in the list.
    if ((!renderTargetBit || (filedMask(component) & renderTargetBit)) && findSlot(component) != NO_SLOT) return;
    uint32_t m = 0, k = 0;
    classify(getActiveMaterial(lodDataOf(component), 1.0f), &m, &k, true);

    // An ordinary entry joins the end of its material's group. One of a run mode goes to the front
    // of its run, because the sort by key in each pass would undo any grouping by material.
    uint32_t p = bucketEnd[m][k];
    for (uint32_t r = 0; r < 3; ++r)
        if (m == RUN_MODE[r]) p = runStart[r];
    if (p > nRenderComponentList) p = nRenderComponentList;

    // The key stays 0 until a pass computes it.
    placeEntry(p, {0.0f, component, uint8_t(k)});
    filedMask(component) |= tTargetMask(renderTargetBit);

    // With id 2 at [0,3) and id 5 at [3,4), a new entry of id 2 lands at 3; id 5 becomes [4,5) and
    // id 2 becomes [0,4). Only higher ids are shifted, because an empty group of a lower id may
    // start at the same position and has to stay in front.
    const uint32_t oldEnd = bucketEnd[m][k];
    for (uint32_t j = k + 1; j < MAX_NUM_MATERIAL; ++j) {
        if (bucketStart[m][j] >= oldEnd) {
            ++bucketStart[m][j];
            ++bucketEnd[m][j];
        }
    }
    ++bucketCount[m][k];
    ++bucketEnd[m][k];
    // Blend mode is the first order of the list, so all groups of later modes move up one place,
    // empty ones included.
    for (uint32_t later = m + 1; later < NUM_BLEND_MODES; ++later) {
        for (uint32_t j = 0; j < MAX_NUM_MATERIAL; ++j) {
            ++bucketStart[later][j];
            ++bucketEnd[later][j];
        }
    }

    // Each run grows when the entry is of its mode and moves when the entry
    // sorts before it (the list is ordered by blend mode).
    for (uint32_t r = 0; r < 3; ++r) {
        if (m == RUN_MODE[r]) {
            ++runEnd[r];
        } else if (m < RUN_MODE[r]) {
            ++runStart[r];
            ++runEnd[r];
        }
    }
}

void cRenderTarget::removeRenderComponentFromList(cRenderComponent* component)
{
    uint16_t slot = NO_SLOT;
    uint32_t m = 0, filedId = 0;
    // A clear filed bit means that the component is not in the list, which saves the material and
    // hash lookups.
    if (!renderTargetBit || (filedMask(component) & renderTargetBit)) {
        classify(getActiveMaterial(lodDataOf(component), 0.0f), &m, &filedId, false);
        slot = findSlot(component);
    }
    if (slot != NO_SLOT) {
        filedMask(component) &= tTargetMask(~renderTargetBit);
        // The id is taken from the entry and not from the material, as updateMaterialSlot may have
        // refiled the entry since it was added.
        const uint32_t k = slots[slot].materialId;

        unmapSlot(component);
        eraseSlot(slot);
        --nRenderComponentList;

        const uint32_t oldEnd = bucketEnd[m][k];
        // Unlike in adding, all ids are checked: the leaving entry's group is not empty, so
        // whatever starts at or after its old end lies behind it. With id 2 at [0,4) and id 5 at
        // [4,5), removing an entry of id 2 leaves [0,3) and [3,4).
        for (uint32_t j = 0; j < MAX_NUM_MATERIAL; ++j) {
            if (bucketStart[m][j] >= oldEnd) {
                decrement(bucketStart[m][j]);
                decrement(bucketEnd[m][j]);
            }
        }
        decrement(bucketCount[m][k]);
        decrement(bucketEnd[m][k]);
        for (uint32_t later = m + 1; later < NUM_BLEND_MODES; ++later) {
            for (uint32_t j = 0; j < MAX_NUM_MATERIAL; ++j) {
                decrement(bucketStart[later][j]);
                decrement(bucketEnd[later][j]);
            }
        }
        // A run at [6,9) becomes [6,8) when one of its own entries leaves, and [5,8) when an entry
        // of an earlier mode does.
        for (uint32_t r = 0; r < 3; ++r) {
            if (m == RUN_MODE[r]) {
                decrement(runEnd[r]);
            } else if (m < RUN_MODE[r]) {
                decrement(runStart[r]);
                decrement(runEnd[r]);
            }
        }
    }
    if (nRenderComponentList == 0) resetTables();
}

// Refiles the entry at place i when the material it is drawn with has another id than the one it
// is filed under. True means that it was filed further back, so the pass must look at place i
// again and will meet the entry at its new place. After a move towards the front the answer is
// false, and the pass goes on to draw the component at once.
bool cRenderTarget::updateMaterialSlot(IMaterial* material, uint32_t i)
{
    if (!material || i >= nRenderComponentList) return false;
    const uint32_t m = material->getRenderState();
    if (m == 5 || m == 7 || m == 8 || m == 15 || m >= NUM_BLEND_MODES) return false;
    const uint32_t n = material->getMaterialId();
    const uint16_t slot = uint16_t(orderedSlot(i));
    const uint32_t o = slots[slot].materialId;
    if (n == o || n >= MAX_NUM_MATERIAL) return false;

    const uint32_t oldStart = bucketStart[m][o];
    const uint32_t newStart = bucketStart[m][n];
    const uint32_t newEnd = bucketEnd[m][n];
    int32_t d = 0;
    uint32_t from = 0, to = 0;
    if (oldStart < newStart) {
        // The tables must place the new group after the entry inside the list.
        if (newStart <= i || newStart > nRenderComponentList) return false;
        // With id 2 at [0,3), id 5 at [3,4) and the entry at 0 now of id 5, the entry goes to
        // place 2. The border between the groups moves down by one, giving [0,2) and [2,4).
        moveSlot(slot, i, newStart - 1);
        d = -1;
        from = o;
        to = n;
    } else {
        // The new group has to end at or before the entry. With id 2 at [0,3) and id 5 at [3,5),
        // an entry at 4 that turns to id 2 goes to place 3, giving [0,4) and [4,5).
        if (newEnd > i) return false;
        moveSlot(slot, i, newEnd);
        d = 1;
        from = n;
        to = o;
    }

    // from is the group nearer the front and to the one nearer the end, whichever of them gives up
    // the entry. Groups between them shift with the border. An empty group exactly at the start of
    // the back group shifts too, or its position would fall inside one of the two.
    const uint32_t lo = bucketEnd[m][from], hi = bucketStart[m][to];
    for (uint32_t j = 0; j < MAX_NUM_MATERIAL; ++j) {
        if (j == from || j == to) continue;
        const uint32_t s = bucketStart[m][j];
        if ((s >= lo && s < hi) || (s == hi && bucketCount[m][j] == 0)) {
            bucketStart[m][j] = uint32_t(int64_t(s) + d);
            bucketEnd[m][j] = uint32_t(int64_t(bucketEnd[m][j]) + d);
        }
    }
    slots[slot].materialId = uint8_t(n);
    bucketEnd[m][from] = uint32_t(int64_t(bucketEnd[m][from]) + d);
    // d is -1 when the front group loses the entry and 1 when it gains it, so the front count adds
    // d and the back count subtracts it.
    bucketCount[m][from] = uint32_t(int64_t(bucketCount[m][from]) + d);
    bucketStart[m][to] = uint32_t(int64_t(bucketStart[m][to]) + d);
    bucketCount[m][to] = uint32_t(int64_t(bucketCount[m][to]) - d);
    return d == -1;
}

// The pass

void cRenderTarget::updateCameraMatrices(Vector4* cameraPosition)
{
    if (camera) {
        float aspect = 1.0f, fov = 0.0f;
        if (render) {
            fov = render->getFov();
            aspect = render->getAspectRatio();
        }
        // A square target uses its own aspect, 512 by 512 giving 1, and other shapes keep the
        // renderer's.
        if (width == height) aspect = float(width) / float(height);
        const float* proj = camera->getProjectionMatrix(aspect, fov, CAMERA_NEAR, CAMERA_FAR);
        KASSERT(MODULE_RENDER, "cRenderTarget::updateCameraMatrices", proj != NULL);
        if (proj) {
            projectionMatrix = loadMatrix4(proj);
            if (render) render->setProjectionMatrix(&projectionMatrix);
        }
    }
    if (render) render->setViewMatrix(&viewMatrix);
    // The view matrix leads from the world to the camera, so the fourth column of its inverse is
    // the camera's place in the world, from which the sort keys are measured.
    if (cameraPosition) {
        *cameraPosition = inverse(viewMatrix).col[3];
        cameraPosition->w = 1.0f;
    }
}

void cRenderTarget::computeSortKeys(const Vector4* cameraPosition)
{
    const Vector4 eye = cameraPosition ? *cameraPosition : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!orderValid) rebuildOrder();
    const uint32_t n = nRenderComponentList;
    for (uint32_t i = 0; i < n; ++i) {
        // The components are scattered through memory: the next ones are
        // asked for while this one is worked on.
        if (i + PREFETCH_AHEAD < n) __builtin_prefetch(&worldPositionOf(slots[orderView[i + PREFETCH_AHEAD]].component));
        tDrawListEntry& entry = slots[orderView[i]];
        cRenderComponent* component = entry.component;
        // A hidden component keeps its old key, which does no harm because the pass skips it
        // before reading the key.
        if (isHidden(component)) continue;
        const Vector4& p = worldPositionOf(component);
        // The distance key is squared: an offset of 3, 4, 0 gives 25. Leaving out the root does
        // not change the order. The z key is a signed offset and can be negative.
        const float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
        if (sortMode == SORT_BY_DISTANCE)
            entry.key = dx * dx + dy * dy + dz * dz;
        else if (sortMode == SORT_BY_Z)
            entry.key = dz;
    }
}

namespace {

// The partition sort the list has always had, on list[first, end): the
// first entry is the pivot, greater keys go before it, equal ones after.
void partitionSort(tDrawListEntry* list, uint32_t first, uint32_t end, float* laterMaximum)
{
    while (first + 1 < end) {
        // An entry that no later one beats stays where it is, and the rest is
        // sorted after it: such a step takes no time here. The greatest key
        // after each place tells; a key that is no number beats none.
        float greatest = -HUGE_VALF;
        // Filled from the back in one go. For keys 9, 4, 7 the marks are 7, 7 and minus infinity,
        // so 9 stays where it is and partitioning starts at 4.
        for (uint32_t i = end; i-- > first;) {
            laterMaximum[i] = greatest;
            if (list[i].key > greatest) greatest = list[i].key;
        }
        while (first + 1 < end && !(laterMaximum[first] > list[first].key)) ++first;
        if (first + 1 >= end) return;

        // Keys 2a, 5, 3, 2b come out as 5, 3, 2a, 2b: the pivot 2a waits at the end while 5 and 3
        // are gathered in front, and is then swapped in right after them.
        std::swap(list[first], list[end - 1]);
        const float pivot = list[end - 1].key;
        uint32_t store = first;
        for (uint32_t idx = first; idx + 1 < end; ++idx) {
            if (list[idx].key > pivot) {
                std::swap(list[idx], list[store]);
                ++store;
            }
        }
        std::swap(list[store], list[end - 1]);
        // Each side is partitioned on its own, so which one is taken first
        // does not change the result; looping over the larger one keeps the
        // stack shallow.
        if (store - first < end - (store + 1)) {
            partitionSort(list, first, store, laterMaximum);
            first = store + 1;
        } else {
            partitionSort(list, store + 1, end, laterMaximum);
            end = store;
        }
    }
}

} // namespace

// Puts one run in descending order of its keys, so with distance keys the farthest entry is drawn
// first and nearer ones go over it.
void cRenderTarget::sortRun(uint32_t first, uint32_t end)
{
    if (end > nRenderComponentList) end = nRenderComponentList;
    if (first + 1 >= end) return;
    if (!orderValid) rebuildOrder();
    // The partition sort leaves a run that is in order (ties included) as it
    // is: a scene that did not move costs one look.
    bool ordered = true, numbers = true;
    float previous = 0.0f;
    for (uint32_t i = first; i < end; ++i) {
        const float key = slots[orderView[i]].key;
        // Only a key that is not a number differs from itself. Such a key rules out std::sort,
        // whose comparison must define a consistent order.
        if (key != key) numbers = false;
        if (i > first && previous < key) ordered = false;
        previous = key;
    }
    if (ordered && numbers) return;

    // The run is sorted as an array of its own and written back to the
    // slots of its places.
    const uint32_t count = end - first;
    runScratch.resize(count);
    tDrawListEntry* list = runScratch.data();
    // Sorting exchanges the contents of the run's slots, not their places. The tree and the flat
    // order stay valid, and only the hash table has to learn where the components went.
    for (uint32_t i = 0; i < count; ++i) list[i] = slots[orderView[first + i]];
    bool sorted = false;
    if (numbers) {
        // std::sort may leave equal keys in any order, so its result counts only if all keys
        // differ. Keys 4, 9, 4 give 9, 4, 4; the check finds the tie, and the saved copy goes
        // through partitionSort, which settles ties the same way each time.
        sortScratch.assign(list, list + count);
        std::sort(list, list + count, [](const tDrawListEntry& a, const tDrawListEntry& b) { return a.key > b.key; });
        sorted = true;
        for (uint32_t i = 1; i < count && sorted; ++i) sorted = list[i - 1].key > list[i].key;
        if (!sorted) std::copy(sortScratch.begin(), sortScratch.end(), list);
    }
    if (!sorted) {
        if (laterMaximum.size() < count) laterMaximum.resize(count);
        partitionSort(list, 0, count, laterMaximum.data());
    }
    // Entries that changed slots are taken out of the slot map before any
    // slot is written, as the map reads the slots to tell its keys apart.
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t slot = orderView[first + i];
        if (slots[slot].component != list[i].component) unmapSlot(slots[slot].component);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t slot = orderView[first + i];
        const bool moved = slots[slot].component != list[i].component;
        slots[slot] = list[i];
        if (moved) mapSlot(list[i].component, slot);
    }
}

// Tells whether the world matrix flattens a mesh to a line or a point. Axes (1,0,0), (2,0,0) and
// (0,0,0) have three zero cross products, so nothing would show. With (0,1,0) as the second axis
// the mesh is a flat sheet and still draws.
bool cRenderTarget::drawsNothing(const Matrix4& world, uint32_t renderState, bool skinned)
{
    // Polygon emitter, particles (two kinds) and sparks.
    if (skinned || renderState == 4 || renderState == 16 || renderState == 17 || renderState == 19) return false;
    const Vector3 x(world.col[0].x, world.col[0].y, world.col[0].z);
    const Vector3 y(world.col[1].x, world.col[1].y, world.col[1].z);
    const Vector3 z(world.col[2].x, world.col[2].y, world.col[2].z);
    // Rank one or less: every pair of axes spans no area. Exact zeros only,
    // so that a mesh merely thin still draws.
    const Vector3 xy = cross(x, y), yz = cross(y, z), zx = cross(z, x);
    auto zero = [](const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    return zero(xy) && zero(yz) && zero(zx);
}

// Returns true when the material cannot be used in this pass, after asking for its preload. The
// shader's flags are the start, and textures can only take bits away: a bound texture takes none,
// a loaded one clears the bound bit, and one that is neither clears both. Without a shader the
// start is 0, which leads to the preload.
bool cRenderTarget::prepareMaterial(IMaterial* material)
{
    IShader* shader = material->getShader();
    uint8_t flags = shader ? shader->getStateFlags() : 0;
    const uint8_t nTexture = material->getNTexture();
    for (uint8_t t = 0; t < nTexture; ++t) {
        ITexture* texture = material->getTexture(t);
        if (!texture) continue;
        const uint8_t textureFlags = texture->getStateFlags();
        if (!(textureFlags & RESOURCE_BINDED)) {
            flags &= uint8_t(~RESOURCE_BINDED);
            if (!(textureFlags & RESOURCE_LOADED)) flags &= uint8_t(~RESOURCE_LOADED);
        }
    }
    if (flags & RESOURCE_BINDED) return false;
    if (!(flags & RESOURCE_LOADED)) {
        material->preload();
        return true;
    }
    // Loaded but not yet bound: the material is bound now and can be drawn in this same pass.
    if (render) render->bindMaterial(material);
    return false;
}

void cRenderTarget::drawRenderComponents()
{
    // Shadow map and gray buffer targets disregard the maximum distance, so an object too far away
    // to be drawn elsewhere still goes into them.
    const bool farCulling = type != RENDER_TARGET_SHADOW_MAP && type != RENDER_TARGET_GRAY_BUFFER;
    uint32_t i = 0;
    while (i < nRenderComponentList) {
        const tDrawListEntry& entry = entryAt(i);
        prefetchAhead(i);
        cRenderComponent* component = entry.component;
        ILodData* lodData = lodDataOf(component);
        const float key = entry.key;
        if (isHidden(component) || !lodData || (farCulling && key > lodData->getMaxDistance())) {
            ++i;
            continue;
        }
        IGeometry* geometry = getActiveGeometry(lodData, key);
        IMaterial* material = getActiveMaterial(lodData, key);
        if (!geometry || !material) {
            ++i;
            continue;
        }
        const uint8_t geometryFlags = geometry->getStateFlags();
        // Geometry that is not loaded costs the component this pass: its preload is requested and
        // the entry skipped. Loaded geometry is bound and drawn at once.
        if (!(geometryFlags & RESOURCE_BINDED)) {
            if (!(geometryFlags & RESOURCE_LOADED)) {
                geometry->preload();
                ++i;
                continue;
            }
            if (render) render->bindGeometry(geometry);
        }
        if (prepareMaterial(material)) {
            ++i;
            continue;
        }
        // Refiling has to come before the draw. An entry sent further back is met again there, so
        // drawing it first would draw it twice in one pass.
        if (updateMaterialSlot(material, i)) continue; // index i now holds the next entry
        if (!render) {
            ++i;
            continue;
        }
        const uint32_t renderState = material->getRenderState();
        // Only draw kind 0 is tested for a flattened matrix; the other kinds go on to the switch.
        if (drawKindOf(component) == 0 &&
            drawsNothing(*component->getWorldMatrix4(), renderState, component->getSkinData() != nullptr)) {
            ++i;
            continue;
        }
        // With distance sorting the key is a square, and the root brings back the distance: 25
        // gives 5.
        if (renderState == BLEND_SPOT_SHADOW) render->setDepthBiasScale(std::sqrt(key));
        switch (drawKindOf(component)) {
        case 2:
            // The hook ignores its argument, which cannot carry a 64-bit pointer.
            render->reserved0(0);
            [[fallthrough]];
        case 0:
            render->drawMesh(component->getWorldMatrix4(), component->getColor(), component->getDrawLightData(),
                             component->getSkinData(), component->getUvData(), component->getDamageData(),
                             component->getHistoryComponent(), geometry, material);
            break;
        case 1: render->drawIntermediate(component->getWorldMatrix4(), geometry, material); break;
        default: break;
        }
        ++i;
    }
}

void cRenderTarget::drawQueries()
{
    if (!render) return;
    // Queries follow the components of the same pass, in the stored order of their ids, which a
    // removal can change.
    for (uint8_t i = 0; i < nQueryID; ++i) render->drawQuery(queryIds[i]);
}

cBase* createGenericRenderTarget()
{
    // Gives null when there is no memory for the target, so the caller has to check the result.
    return new (std::nothrow) cRenderTarget();
}
