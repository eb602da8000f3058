/*
 * Decides which render components are shown to each camera's render targets. Static components sit
 * in two loose quadtrees over x and z, one for ordinary drawing and one for shadow casters, and
 * dynamic ones in flat lists. A camera pair owns a visible and an invisible leaf list, and leaves
 * hold one state per pair index. resolve rebuilds changed trees, then derives planes per pair,
 * retests one of the two lists in turn and box-tests objects of intersecting leaves. Frustum, leaf
 * planes and temporary stack are shared scratch, so their users must not nest.
 */
#include "base/scene/quadtreeperobjectfrustumtesterspacepartitionmanager.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/scene/spacepartitionmanager.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"

namespace {

using cManager = cQuadTreePerObjectTesterSpacepartitionManager;

// The negative values go where a distance is expected and select a LOD entry: -1 the one checked
// for ordinary drawing, -3 the one checked for shadow casting.
constexpr float LOD_DEFAULT_DISTANCE = -1.0f;
constexpr float LOD_SHADOW_DISTANCE = -3.0f;
constexpr uint32_t RENDER_STATE_NO_ZTEST_NO_ZWRITE = 2;
constexpr float SHOWN_DISTANCE = 100.0f;

// The answer picks the tree a camera pair works on, and keeps shadow and ordinary targets of one
// camera in separate pairs.
bool isShadowTarget(IRenderTarget* target)
{
    int32_t kind = target->getType();
    return kind == RENDER_TARGET_SHADOW_MAP || kind == RENDER_TARGET_SHADOW_DEPTH || kind == RENDER_TARGET_WHITE;
}

ILodData* lodDataOf(cSpacePartitionComponent* component)
{
    IRenderComponent* render = component->getRenderComponent();
    return render ? render->getLodData() : nullptr;
}

// Both a shadow material and a shadow geometry are required; prune uses this to decide what stays
// in the shadow tree.
bool castsShadow(cSpacePartitionComponent* component)
{
    ILodData* lod = lodDataOf(component);
    return lod && lod->getMaterial(LOD_SHADOW_DISTANCE) && lod->getGeometry(LOD_SHADOW_DISTANCE);
}

bool drawnByDefault(cSpacePartitionComponent* component)
{
    ILodData* lod = lodDataOf(component);
    IMaterial* material = lod ? lod->getMaterial(LOD_DEFAULT_DISTANCE) : nullptr;
    return material && material->getRenderState() != RENDER_STATE_NO_ZTEST_NO_ZWRITE;
}

// The x-z corners of a box in leaf-corner order.
void squareCorners(const Vector4& centre, const Vector4& half, Vector4* corners)
{
    // The order matters: corner 3 - i is diagonally opposite corner i, and buildLeafPlanes picks
    // its far and near corners by these indices. It differs from the child numbering in split,
    // where child 0 lies at -x, +z.
    corners[0] = Vector4(centre.x + half.x, 0.0f, centre.z + half.z, 0.0f);
    corners[1] = Vector4(centre.x + half.x, 0.0f, centre.z - half.z, 0.0f);
    corners[2] = Vector4(centre.x - half.x, 0.0f, centre.z + half.z, 0.0f);
    corners[3] = Vector4(centre.x - half.x, 0.0f, centre.z - half.z, 0.0f);
}

// Leaf test of four x-z corners against the outline planes.
uint8_t testCorners(const tLeafPlanes& planes, const Vector4* corners, uint8_t* rejectingPlane)
{
    uint8_t result = INSIDE;
    for (uint8_t i = 0; i < planes.nPlane; ++i) {
        const Vector4& n = planes.normals[i];
        const Vector4& far = corners[planes.farCorner[i]];
        if (n.x * far.x + n.z * far.z - planes.distances[i] < 0.0f) {
            // Stored one-based, so plane 0 is recorded as 1; the value is left untouched when no
            // plane rejects.
            if (rejectingPlane) *rejectingPlane = uint8_t(i + 1);
            return OUTSIDE;
        }
        const Vector4& near = corners[planes.nearCorner[i]];
        if (n.x * near.x + n.z * near.z - planes.distances[i] < 0.0f) result = INTERSECT;
    }
    return result;
}

// False when a face of either box has every corner of the other on its outer side.
bool boxesOverlap(const tBoxPlanes& a, const tBoxPlanes& b)
{
    for (int pass = 0; pass < 2; ++pass) {
        const tBoxPlanes& faces = pass == 0 ? a : b;
        const tBoxPlanes& points = pass == 0 ? b : a;
        for (int f = 0; f < 6; ++f) {
            const Vector4& n = faces.normals[f];
            // A face without a normal would have 0 on the left for each corner and could reject
            // the pair by its distance alone.
            if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) continue;
            bool allBeyond = true;
            for (const Vector4& c : points.corners) {
                if (n.x * c.x + n.y * c.y + n.z * c.z < faces.distances[f]) {
                    allBeyond = false;
                    break;
                }
            }
            if (allBeyond) return false;
        }
    }
    return true;
}

void takeCorners(const Vector4& centre, const Vector4& half, Vector3* lo, Vector3* hi)
{
    // The bits of k choose the signs: k 5 is +x, -y, +z.
    for (int k = 0; k < 8; ++k) {
        Vector3 p(centre.x + ((k & 1) ? half.x : -half.x), centre.y + ((k & 2) ? half.y : -half.y),
                  centre.z + ((k & 4) ? half.z : -half.z));
        for (int a = 0; a < 3; ++a) {
            if (p[a] < (*lo)[a]) (*lo)[a] = p[a];
            if (p[a] > (*hi)[a]) (*hi)[a] = p[a];
        }
    }
}

void writeBounds(const Vector3& lo, const Vector3& hi, Vector4* outCentre, Vector4* outHalfExtents)
{
    // With lo 2 and hi 10 the half extent is 4 and the centre 6; the centre is built from half so
    // that both outputs agree.
    Vector4 half((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0.0f);
    if (outHalfExtents) *outHalfExtents = half;
    if (outCentre) *outCentre = Vector4(lo.x + half.x, lo.y + half.y, lo.z + half.z, 0.0f);
}

// Visits a leaf before its children. The callback is a plain function pointer, so callers pass
// their data through context.
void forEachLeaf(cQuadTreeLeaf* leaf, void (*visit)(cQuadTreeLeaf*, void*), void* context)
{
    if (!leaf) return;
    visit(leaf, context);
    for (cQuadTreeLeaf* child : leaf->children) forEachLeaf(child, visit, context);
}

} // namespace

// The state arrays hold one byte per camera pair index, which is why memset can fill them. The
// root is created with child index 255, which matches no case in grow and so ends upward growth
// there.
cQuadTreeLeaf::cQuadTreeLeaf(tQuadTree* owner, cQuadTreeLeaf* parent, uint8_t childIndex, uint32_t depth)
    : owner(owner), parent(parent), depth(depth), childIndex(childIndex)
{
    std::memset(state, UNTESTED, sizeof(state));
    std::memset(previousState, UNTESTED, sizeof(previousState));
    computeCorners();
}

cQuadTreeLeaf::~cQuadTreeLeaf()
{
    deleteChildren();
}

void cQuadTreeLeaf::deleteChildren()
{
    // Deleting a child runs its destructor, which removes its own subtree. The pointers are nulled
    // because the leaf itself may live on, as the roots do.
    for (cQuadTreeLeaf*& child : children) {
        delete child;
        child = nullptr;
    }
}

void cQuadTreeLeaf::computeCorners()
{
    squareCorners(centre, loose, corners);
}

bool cManager::tCameraPair::shadow() const
{
    return root && root->owner->shadow != 0;
}

cManager::cQuadTreePerObjectTesterSpacepartitionManager()
{
    classId = ClassID::SPACE_PARTITION_MANAGER;
    setName("spacePartitionManager");
    // Both roots live as long as the manager. Camera pairs keep pointers to them, so clear and
    // rebuild empty a root instead of replacing it.
    treeA.root = new cQuadTreeLeaf(&treeA, nullptr, 255, 0);
    treeB.shadow = 1;
    treeB.root = new cQuadTreeLeaf(&treeB, nullptr, 255, 0);
}

cManager::~cQuadTreePerObjectTesterSpacepartitionManager()
{
    // The pairs are owned here, whereas their cameras and render targets are borrowed.
    for (uint8_t p = 0; p < pairs.count; ++p) delete pairs[p];
    delete treeA.root;
    delete treeB.root;
}

uint8_t cManager::getPairRenderTargetCount(uint8_t pair) const
{
    return pair < pairs.count ? pairs[pair]->renderTargets.count : 0;
}

// The graph is not used: the manager just notes that it is in one and adds no links.
void cManager::insert(cDependencyGraph*, int32_t)
{
    inserted = 1;
}

void cManager::remove(cDependencyGraph*)
{
    inserted = 0;
}

// ---- tree filing

void cManager::boxOf(const tQuadTree* tree, cSpacePartitionComponent* component, Vector4* half, Vector4* centre)
{
    if (tree->shadow) {
        // The shadow box is derived with the bounds.
        component->getBounds(nullptr, nullptr);
        component->getShadowBounds(half, centre);
    } else {
        component->getBounds(half, centre);
    }
}

// Files a component in a leaf or below it and returns false when it does not belong there. With
// force, used for the roots, the fit limits are skipped and the component stays in this leaf until
// a rebuild distributes it. Without force the children are tried first, and the leaf keeps what
// none of them accepts.
bool cManager::insertInto(cQuadTreeLeaf* leaf, cSpacePartitionComponent* component, bool force)
{
    Vector4 h, c;
    boxOf(leaf->owner, component, &h, &c);
    Vector4 d = c - leaf->centre;
    // The reach is the distance from the leaf's centre to the box's furthest side, along x and z
    // separately.
    float reachX = std::fabs(d.x) + h.x, reachZ = std::fabs(d.z) + h.z;
    if (!force) {
        if (std::fabs(d.x) > leaf->half.x || std::fabs(d.z) > leaf->half.z) return false;
        // The box may stick out by half the leaf's half size. With half 10 and a centre offset of
        // 8, a box of half size 6 reaches 14 and is accepted, while one of half size 8 reaches 16
        // and is left to another leaf or the parent.
        if (reachX > 1.5f * leaf->half.x || reachZ > 1.5f * leaf->half.z) return false;
    }
    if (reachX > leaf->loose.x || reachZ > leaf->loose.z) {
        float gx = std::fmax(reachX - leaf->loose.x, 0.0f), gz = std::fmax(reachZ - leaf->loose.z, 0.0f);
        // The growth carries the sign of the offset, so the leaf extends on the side where the box
        // sticks out.
        grow(leaf, d.x < 0.0f ? -gx : gx, d.z < 0.0f ? -gz : gz);
    }
    if (!force) {
        for (cQuadTreeLeaf* child : leaf->children)
            if (child && insertInto(child, component, false)) return true;
    }
    if (std::fabs(d.y) > leaf->loose.y) leaf->loose.y = std::fabs(d.y);
    return leaf->objects.append(component);
}

// Extends one side of the leaf per axis and leaves the opposite side in place, by giving half the
// growth to the centre and half to the loose extent. A leaf from -10 to 10 grown by 4 gets centre
// 2 and extent 12, so it spans -10 to 14. The half size used for the fit limits is not changed.
void cManager::grow(cQuadTreeLeaf* leaf, float gx, float gz)
{
    while (leaf) {
        leaf->centre.x += gx * 0.5f;
        leaf->centre.z += gz * 0.5f;
        leaf->loose.x += std::fabs(gx) * 0.5f;
        leaf->loose.z += std::fabs(gz) * 0.5f;
        leaf->computeCorners();
        // Growth beyond the parent's outer sides at this child's corner carries on up.
        bool passes = false;
        // Children are numbered 0 at -x +z, 1 at +x +z, 2 at -x -z and 3 at +x -z. Growth toward
        // the middle of the parent is already covered by it and is set to 0; growth on an outer
        // side must also widen the parent, or a test rejecting the parent could hide this child's
        // objects.
        switch (leaf->childIndex) {
        case 0:
            passes = gx < 0.0f || gz > 0.0f;
            gx = gx < 0.0f ? gx : 0.0f;
            gz = gz > 0.0f ? gz : 0.0f;
            break;
        case 1:
            passes = gx > 0.0f || gz > 0.0f;
            gx = gx > 0.0f ? gx : 0.0f;
            gz = gz > 0.0f ? gz : 0.0f;
            break;
        case 2:
            passes = gx < 0.0f || gz < 0.0f;
            gx = gx < 0.0f ? gx : 0.0f;
            gz = gz < 0.0f ? gz : 0.0f;
            break;
        case 3:
            passes = gx > 0.0f || gz < 0.0f;
            gx = gx > 0.0f ? gx : 0.0f;
            gz = gz < 0.0f ? gz : 0.0f;
            break;
        default:
            break;
        }
        leaf = passes ? leaf->parent : nullptr;
    }
}

// Divides a leaf holding more than SPLIT_OBJECT_COUNT objects into four children, moves down what
// fits and repeats for the children that received something. Depth is capped, so many objects in
// one spot cannot recurse without end.
void cManager::split(cQuadTreeLeaf* leaf)
{
    if (leaf->objects.count <= SPLIT_OBJECT_COUNT || leaf->depth >= MAX_SPLIT_DEPTH) return;
    static const float sx[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    static const float sz[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (uint8_t k = 0; k < 4; ++k) {
        auto* child = new cQuadTreeLeaf(leaf->owner, leaf, k, leaf->depth + 1);
        // Children are sized from the loose extent, not from half, so together they cover the leaf
        // including its growth. For a leaf centred at 0 with loose extent 100, child 1 is centred
        // at (50, 50) and spans 0 to 100 on both axes.
        child->centre = leaf->centre + Vector4(sx[k] * leaf->loose.x * 0.5f, 0.0f, sz[k] * leaf->loose.z * 0.5f, 0.0f);
        child->half = leaf->loose * 0.5f;
        child->loose = leaf->loose * 0.5f;
        child->computeCorners();
        leaf->children[k] = child;
    }
    for (uint32_t i = 0; i < leaf->objects.count;) {
        cSpacePartitionComponent* object = leaf->objects[i];
        bool taken = false;
        for (cQuadTreeLeaf* child : leaf->children)
            if (insertInto(child, object, false)) {
                taken = true;
                break;
            }
        // The last object takes the freed place, so i stays put to look at it next.
        if (taken) leaf->objects.eraseSwappingLast(i);
        else ++i;
    }
    for (cQuadTreeLeaf*& child : leaf->children) {
        // Empty children are dropped only after the whole object list has been offered, which is
        // why the child pointers can be null individually elsewhere.
        if (child->objects.count == 0) {
            delete child;
            child = nullptr;
        } else {
            split(child);
        }
    }
}

// Stops at the first leaf that holds the component. The leaf stays even if it is now empty, and
// its extents do not shrink.
bool cManager::removeFrom(cQuadTreeLeaf* leaf, cSpacePartitionComponent* component)
{
    if (!leaf) return false;
    if (leaf->objects.removeSwappingLast(component)) return true;
    for (cQuadTreeLeaf* child : leaf->children)
        if (removeFrom(child, component)) return true;
    return false;
}

namespace {

// Brings every object of the subtree back into the root, dropping the children.
void collapseInto(cQuadTreeLeaf* root, cQuadTreeLeaf* leaf)
{
    for (cQuadTreeLeaf* child : leaf->children) {
        if (!child) continue;
        // The objects have to be copied up before deleteChildren runs, since the lists go away
        // with the leaves.
        for (uint32_t i = 0; i < child->objects.count; ++i) root->objects.append(child->objects[i]);
        collapseInto(root, child);
    }
}

} // namespace

// Looks at the root's own list alone, so it has to run after the subtree has been collapsed and
// before it is split again. Components are first filed in both trees; this is where each tree
// drops the ones it has no use for.
void cManager::prune(tQuadTree* tree)
{
    tCountedArray<cSpacePartitionComponent*>& objects = tree->root->objects;
    for (uint32_t i = 0; i < objects.count;) {
        bool keep = tree->shadow ? castsShadow(objects[i]) : drawnByDefault(objects[i]);
        if (keep) ++i;
        else objects.eraseSwappingLast(i);
    }
}

void cManager::rebuild(tQuadTree* tree, bool pruneFirst)
{
    // A tree built before is rebuilt from all its objects, so that every
    // static component stays reachable from the root.
    cQuadTreeLeaf* root = tree->root;
    collapseInto(root, root);
    root->deleteChildren();
    if (pruneFirst) prune(tree);
    // The root must enclose each box before split, because the children take their size from its
    // loose extent. The root keeps earlier growth and does not shrink here.
    for (uint32_t i = 0; i < root->objects.count; ++i) {
        Vector4 h, c;
        boxOf(tree, root->objects[i], &h, &c);
        Vector4 d = c - root->centre;
        float reachX = std::fabs(d.x) + h.x, reachZ = std::fabs(d.z) + h.z;
        if (reachX > root->loose.x || reachZ > root->loose.z) {
            float gx = std::fmax(reachX - root->loose.x, 0.0f), gz = std::fmax(reachZ - root->loose.z, 0.0f);
            grow(root, d.x < 0.0f ? -gx : gx, d.z < 0.0f ? -gz : gz);
        }
    }
    split(root);
    // The pairs' lists may still point at deleted leaves, so they have to be reset before a test
    // reads them.
    resetPairsOf(tree);
}

// Restarts the pairs of this tree from the root alone. Other leaves need no reset after a rebuild,
// because they are newly made and start out untested.
void cManager::resetPairsOf(tQuadTree* tree)
{
    std::memset(tree->root->state, UNTESTED, sizeof(tree->root->state));
    std::memset(tree->root->previousState, UNTESTED, sizeof(tree->root->previousState));
    for (uint8_t p = 0; p < pairs.count; ++p) {
        tCameraPair* pair = pairs[p];
        if (pair->root != tree->root) continue;
        pair->invisibleLeafList.clear();
        pair->visibleLeafList.clear();
        pair->visibleLeafList.push(tree->root);
    }
}

// ---- components, lights, pairs

void cManager::addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic)
{
    const char* method = "cQuadTreePerObjectTesterSpacepartitionManager::addSpacePartitionComponent";
    if (!KCHECK(MODULE_BASE, method, component != NULL)) return;
    if (dynamic) {
        if (!dynamicComponents.append(component)) return;
        for (uint8_t p = 0; p < pairs.count; ++p) {
            // A new dynamic component starts out shown in each pair and is hidden by the first
            // visible-list test that finds it outside.
            pairs[p]->visibleDynamic.append(component);
            setVisible(pairs[p], component, true, 0.0f);
        }
    } else {
        // Static components wait in both roots, and the flag makes the next resolve prune and
        // split. Adding many in a row therefore costs one rebuild pass rather than one per
        // component.
        treeDirty = 1;
        insertInto(treeA.root, component, true);
        insertInto(treeB.root, component, true);
    }
    cNearData* nearData = component->getNearData();
    // The lights are copied only when the component has exactly as many slots as there are lights,
    // so the copy cannot overrun its array.
    if (lights.count && nearData && nearData->nLight == lights.count)
        std::memcpy(nearData->lights, lights.items, sizeof(ILightComponent*) * lights.count);
    if (pointLights.count) KASSERT_FAILED(MODULE_BASE, method);
}

void cManager::removeSpacePartitionComponent(cSpacePartitionComponent* component)
{
    // A component found among the dynamic ones is not searched for in the trees. A static one can
    // be in both, so both are searched.
    if (dynamicComponents.removeSwappingLast(component)) {
        for (uint8_t p = 0; p < pairs.count; ++p) {
            pairs[p]->visibleDynamic.removeAll(component);
            pairs[p]->invisibleDynamic.removeAll(component);
        }
        return;
    }
    removeFrom(treeA.root, component);
    removeFrom(treeB.root, component);
}

void cManager::addLightComponent(ILightComponent* light)
{
    // A light already known is not stored twice, but the shared list is still refreshed.
    if (lights.find(light) < 0 && !lights.append(light)) return;
    cNearData* shared = getDefaultNearData();
    // With three shared slots nothing is copied for the first two lights; adding the third fills
    // the list.
    if (shared && shared->nLight == lights.count)
        std::memcpy(shared->lights, lights.items, sizeof(ILightComponent*) * lights.count);
}

void cManager::addPointLightComponent(ILightComponent* light)
{
    pointLights.append(light);
}

void cManager::removeLightComponent(ILightComponent* light)
{
    if (cNearData* shared = getDefaultNearData()) {
        // Compacts in place and keeps the order: removing B from A, B, C leaves A, C and a null.
        // The slot count stays unchanged, so readers have to expect null entries.
        uint8_t kept = 0;
        for (uint8_t i = 0; i < shared->nLight; ++i)
            if (shared->lights[i] != light) shared->lights[kept++] = shared->lights[i];
        for (uint8_t i = kept; i < shared->nLight; ++i) shared->lights[i] = nullptr;
    }
    if (!lights.removeSwappingLast(light)) pointLights.removeSwappingLast(light);
}

// Registers a target for a camera. Targets of the same camera and kind join one pair and share its
// tests, while a camera with both a shadow and an ordinary target gets two pairs, one per tree.
// Everything is shown to the new target at first, except what an existing pair already knows to be
// outside.
void cManager::addCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    const char* method = "cQuadTreePerObjectTesterSpacepartitionManager::addCamera";
    if (!KCHECK(MODULE_BASE, method, camera != NULL && renderTarget != NULL)) return;
    bool shadowTarget = isShadowTarget(renderTarget);
    for (uint8_t p = 0; p < pairs.count; ++p) {
        tCameraPair* pair = pairs[p];
        if (pair->camera != camera || pair->shadow() != shadowTarget) continue;
        if (!KCHECK(MODULE_BASE, method, pair->renderTargets.append(renderTarget))) return;
        for (uint32_t i = 0; i < pair->visibleDynamic.count; ++i) {
            if (IRenderComponent* render = pair->visibleDynamic[i]->getRenderComponent())
                renderTarget->setRenderComponentVisible(render, true, 0.0f);
        }
        // The pair's leaves keep their states, so the new target is told now
        // what the others were told when those states were reached.
        tmpLeafList.push(pair->root);
        while (cQuadTreeLeaf* leaf = tmpLeafList.pop()) {
            // An outside leaf has its whole subtree marked outside, so nothing below it needs a
            // visit.
            if (leaf->state[p] == OUTSIDE) continue;
            for (uint32_t i = 0; i < leaf->objects.count; ++i) {
                if (IRenderComponent* render = leaf->objects[i]->getRenderComponent())
                    renderTarget->setRenderComponentVisible(render, true, 0.0f);
            }
            for (cQuadTreeLeaf* child : leaf->children)
                if (child) tmpLeafList.push(child);
        }
        return;
    }
    // Leaves keep one state per pair index.
    if (!KCHECK(MODULE_BASE, method, pairs.count < MAX_PAIRS)) return;
    auto* pair = new tCameraPair();
    pair->camera = camera;
    pair->root = shadowTarget ? treeB.root : treeA.root;
    // The second append runs only if the first succeeded; on either failure the pair is not yet
    // listed and can simply be deleted.
    if (!pair->renderTargets.append(renderTarget) || !pairs.append(pair)) {
        delete pair;
        return;
    }
    uint8_t p = uint8_t(pairs.count - 1);
    for (uint32_t i = 0; i < dynamicComponents.count; ++i) {
        pair->visibleDynamic.append(dynamicComponents[i]);
        if (IRenderComponent* render = dynamicComponents[i]->getRenderComponent())
            renderTarget->setRenderComponentVisible(render, true, 0.0f);
    }
    struct tContext {
        IRenderTarget* target;
        uint8_t p;
    } context{renderTarget, p};
    forEachLeaf(
        pair->root,
        [](cQuadTreeLeaf* leaf, void* raw) {
            auto* c = static_cast<tContext*>(raw);
            for (uint32_t i = 0; i < leaf->objects.count; ++i) {
                if (IRenderComponent* render = leaf->objects[i]->getRenderComponent())
                    c->target->setRenderComponentVisible(render, true, 0.0f);
            }
            // The index may have belonged to a removed pair whose states are still stored in the
            // leaves, so they have to be reset before the first test.
            leaf->state[c->p] = UNTESTED;
            leaf->previousState[c->p] = UNTESTED;
        },
        &context);
    pair->visibleLeafList.push(pair->root);
}

// Takes one target off its pair. The pair and its leaf lists survive while other targets remain
// and are deleted with the last one.
void cManager::removeCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    tCameraPair* pair = nullptr;
    uint8_t p = 0;
    for (; p < pairs.count; ++p) {
        if (pairs[p]->camera == camera && pairs[p]->renderTargets.find(renderTarget) >= 0) {
            pair = pairs[p];
            break;
        }
    }
    if (!KCHECK(MODULE_BASE, "cQuadTreePerObjectTesterSpacepartitionManager::removeCamera", pair != NULL)) return;
    for (uint32_t i = 0; i < pair->visibleDynamic.count; ++i) {
        if (IRenderComponent* render = pair->visibleDynamic[i]->getRenderComponent())
            renderTarget->setRenderComponentVisible(render, false, 0.0f);
    }
    pair->renderTargets.removeSwappingLast(renderTarget);
    if (pair->renderTargets.count) return;
    // The last index is read before the erase, because afterwards the count no longer tells where
    // the moved pair came from. Removing pair 1 of 4 moves pair 3 to index 1, and its states
    // follow from slot 3 to slot 1.
    uint8_t last = uint8_t(pairs.count - 1);
    delete pair;
    pairs.eraseSwappingLast(p);
    if (p == last) return;
    // The pair that took the freed index brings its leaf states along.
    struct tMove {
        uint8_t from, to;
    } move{last, p};
    forEachLeaf(
        pairs[p]->root,
        [](cQuadTreeLeaf* leaf, void* raw) {
            auto* m = static_cast<tMove*>(raw);
            leaf->state[m->to] = leaf->state[m->from];
            leaf->previousState[m->to] = leaf->previousState[m->from];
            leaf->state[m->from] = UNTESTED;
            leaf->previousState[m->from] = UNTESTED;
        },
        &move);
}

// Empties both trees and the dynamic lists but keeps cameras, targets and lights, so new
// components can be added without registering the pairs again.
void cManager::clear()
{
    for (tQuadTree* tree : {&treeA, &treeB}) {
        cQuadTreeLeaf* root = tree->root;
        root->deleteChildren();
        root->objects.clear();
        root->centre = root->half = root->loose = Vector4();
        root->computeCorners();
    }
    resetPairsOf(&treeA);
    resetPairsOf(&treeB);
    for (uint8_t p = 0; p < pairs.count; ++p) {
        pairs[p]->visibleDynamic.count = 0;
        pairs[p]->invisibleDynamic.count = 0;
    }
    dynamicComponents.clear();
    // Forces the next resolve to rebuild even if nothing is added in between.
    built = 0;
    treeDirty = 0;
    alternation = 0;
}

void cManager::setAllComponentVisible()
{
    for (uint8_t p = 0; p < pairs.count; ++p) {
        tCameraPair* pair = pairs[p];
        pair->invisibleLeafList.clear();
        pair->visibleLeafList.clear();
        // Everything is hidden and every leaf untested, so that the next test
        // of each leaf counts as a change and tells the targets afresh.
        tmpLeafList.push(pair->root);
        while (cQuadTreeLeaf* leaf = tmpLeafList.pop()) {
            showObjects(pair, leaf, false, 0.0f);
            leaf->state[p] = UNTESTED;
            leaf->previousState[p] = UNTESTED;
            for (cQuadTreeLeaf* child : leaf->children)
                if (child) tmpLeafList.push(child);
        }
        pair->visibleLeafList.push(pair->root);
    }
    // The root was put on the visible list, and pass 0 is the one that reads that list, so testing
    // resumes with the next resolve. The dynamic lists are not touched.
    alternation = 0;
}

// ---- visibility

void cManager::setVisible(tCameraPair* pair, cSpacePartitionComponent* component, bool visible, float distance)
{
    IRenderComponent* render = component->getRenderComponent();
    if (!render) return;
    for (uint8_t t = 0; t < pair->renderTargets.count; ++t)
        pair->renderTargets[t]->setRenderComponentVisible(render, visible, distance);
}

void cManager::showObjects(tCameraPair* pair, cQuadTreeLeaf* leaf, bool visible, float distance)
{
    for (uint32_t i = 0; i < leaf->objects.count; ++i) setVisible(pair, leaf->objects[i], visible, distance);
}

void cManager::buildPairFrustum(ICamera* camera, bool)
{
    // Faces come out pointing away from the volume for every camera, so a
    // shadow pair needs no flip of its own.
    buildCameraFrustum(camera, camera->classId == ClassID::CAMERA_SUN, &frustum);
}

// Flattens the frustum to y 0 and keeps the lines that bound its outline, each as a vertical plane
// facing inward. Corners 0 to 3 form one end and i + 4 is the other end of the side edge from i.
// The planes replace the previous set, so leaf tests must follow before another camera is
// processed.
void cManager::buildLeafPlanes(const Vector4* frustumCorners, tLeafPlanes* planes)
{
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = Vector3(frustumCorners[i].x, 0.0f, frustumCorners[i].z);
    planes->nPlane = 0;

    // A plane through the edge, facing the reference corner; refused when the
    // check corners are not all on that side.
    auto offer = [&](const Vector3& start, const Vector3& end, const int* checks, int nCheck, int reference) {
        // Leaving a plane out only makes the leaf test accept more, so stopping at eight hides
        // nothing extra.
        if (planes->nPlane >= 8) return;
        Vector3 edge = end - start;
        // Edges shorter than 0.01 after flattening, such as vertical ones, have no usable
        // direction.
        if (dot(edge, edge) < 0.0001f) return;
        Vector3 n = normalizeApprox(cross(edge, Vector3(0.0f, 1.0f, 0.0f)));
        float side = reference >= 0 ? dot(n, c[reference] - start) : 0.0f;
        // Without a reference corner, or with one lying on the line, the first check corner off
        // the line decides which side is inside.
        for (int k = 0; k < nCheck && side == 0.0f; ++k) side = dot(n, c[checks[k]] - start);
        if (side == 0.0f) return;
        // A check corner on the other side means the line runs through the interior and does not
        // bound the outline.
        for (int k = 0; k < nCheck; ++k)
            if (dot(n, c[checks[k]] - start) * side < 0.0f) return;
        if (side < 0.0f) n = n * -1.0f;
        for (uint8_t a = 0; a < planes->nPlane; ++a) {
            const Vector4& m = planes->normals[a];
            // Normals closer than about 8 degrees count as the same plane, and the one offered
            // first stays. The side edges are offered before the end edges and so take precedence.
            if (n.x * m.x + n.y * m.y + n.z * m.z > 0.99f) return;
        }
        uint8_t i = planes->nPlane++;
        planes->normals[i] = Vector4(n, 0.0f);
        planes->distances[i] = dot(n, start);
        bool px = n.x > 0.0f, pz = n.z > 0.0f;
        // The signs of the normal tell which corner lies furthest along it: for +x and -z that is
        // corner 1, and the nearest is then 3 - 1 = 2. Working this out once per plane spares the
        // leaf test a search over four corners.
        planes->farCorner[i] = px ? (pz ? 0 : 1) : (pz ? 2 : 3);
        planes->nearCorner[i] = uint8_t(3 - planes->farCorner[i]);
    };

    for (int i = 0; i < 4; ++i) {
        int others[3], n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != i) others[n++] = k;
        offer(c[i], c[i + 4], others, 3, -1);
    }
    // The corners of an end run 0, 1, 3, 2 around its border, so 0-3 and 1-2 are diagonals and
    // must not be listed as edges.
    static const int quadEdges[8][2] = {{0, 1}, {1, 3}, {2, 0}, {3, 2}, {4, 5}, {5, 7}, {6, 4}, {7, 6}};
    for (const auto& e : quadEdges) {
        int a = e[0], b = e[1];
        int base = a < 4 ? 0 : 4;
        int others[2], n = 0;
        for (int k = base; k < base + 4; ++k)
            if (k != a && k != b) others[n++] = k;
        if (Vector3 d = c[b] - c[a]; dot(d, d) < 0.01f * 0.01f) continue;
        // The matching corner at the opposite end serves as reference, which makes the plane face
        // the rest of the volume.
        offer(c[a], c[b], others, 2, a < 4 ? a + 4 : a - 4);
    }
}

uint8_t cManager::testLeaf(const Vector4* corners, cQuadTreeLeaf* leaf) const
{
    return testCorners(leafPlanes, corners, leaf ? &leaf->lastRejectingPlane : nullptr);
}

uint8_t cManager::testComponent(cSpacePartitionComponent* component) const
{
    Vector4 half, centre, corners[4];
    component->getBounds(&half, &centre);
    squareCorners(centre, half, corners);
    return testCorners(leafPlanes, corners, nullptr);
}

bool cManager::testObject(cSpacePartitionComponent* component, bool shadowPair) const
{
    // Called without outputs for its effect on the stored boxes, which are read next.
    component->getBounds(nullptr, nullptr);
    return boxesOverlap(frustum, shadowPair ? component->getShadowBox() : component->getBox());
}

// Marks a whole subtree inside and shows its objects without testing them one by one. The visible
// list needs only the topmost leaf, because a leaf whose parent is inside takes over the parent's
// state.
void cManager::makeInside(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf)
{
    if (!leaf->parent || leaf->parent->state[p] != INSIDE) pair->visibleLeafList.pushIfAbsent(leaf);
    pair->invisibleLeafList.removeLeaf(leaf);
    // Has to be set before the recursion, so that the children find their parent inside and stay
    // off the list.
    leaf->state[p] = INSIDE;
    showObjects(pair, leaf, true, 0.0f);
    for (cQuadTreeLeaf* child : leaf->children)
        if (child) makeInside(pair, p, child);
}

// The counterpart of makeInside: the topmost outside leaf alone goes on the invisible list, and
// one later test of it covers the whole subtree.
void cManager::makeOutside(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf)
{
    if (!leaf->parent || leaf->parent->state[p] != OUTSIDE) pair->invisibleLeafList.pushIfAbsent(leaf);
    pair->visibleLeafList.removeLeaf(leaf);
    leaf->state[p] = OUTSIDE;
    showObjects(pair, leaf, false, 0.0f);
    for (cQuadTreeLeaf* child : leaf->children)
        if (child) makeOutside(pair, p, child);
}

// Shows the subtree for now and lists its leaves for tests of their own. Nothing is hidden here;
// that is left to the leaf tests and the object tests that follow.
void cManager::makeIntersecting(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf)
{
    if (!leaf->parent || leaf->parent->state[p] != INTERSECT) {
        leaf->state[p] = UNTESTED;
        pair->visibleLeafList.pushIfAbsent(leaf);
    }
    pair->invisibleLeafList.removeLeaf(leaf);
    showObjects(pair, leaf, true, 0.0f);
    for (cQuadTreeLeaf* child : leaf->children)
        if (child) makeIntersecting(pair, p, child);
    // Set last, unlike in the two methods above: while the children are visited this leaf is not
    // yet INTERSECT, so each of them is pushed on the visible list. Setting it earlier would keep
    // them off.
    leaf->state[p] = INTERSECT;
}

void cManager::leafStateChanged(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf, uint8_t previous, uint8_t next)
{
    bool knownPrevious = previous == INSIDE || previous == OUTSIDE || previous == INTERSECT || previous == UNTESTED;
    // The other two results have no such exit, so callers compare the states first and call only
    // on a change.
    if (previous == INSIDE && next == INSIDE) return;
    if (knownPrevious && next == INSIDE) makeInside(pair, p, leaf);
    else if (knownPrevious && next == OUTSIDE) makeOutside(pair, p, leaf);
    else if (knownPrevious && next == INTERSECT) makeIntersecting(pair, p, leaf);
    else KASSERT_FAILED(MODULE_BASE, "cQuadTreePerObjectTesterSpacepartitionManager::leafStateChanged");
}

// Looks for what has left the view. Leaves pushed during the walk land at the end of the list and
// are reached in the same pass: an untested root found intersecting pushes its children, and a
// child then found outside moves to the invisible list.
void cManager::testVisibleLeaves(tCameraPair* pair, uint8_t p)
{
    const char* method = "cQuadTreePerObjectTesterSpacepartitionManager::testVisibleLeaves";
    cQuadTreeLeafQueue& list = pair->visibleLeafList;
    for (uint32_t i = 0; i < list.getNElem();) {
        cQuadTreeLeaf* ltmp = list.getElem(i);
        uint8_t leafID = p;
        // The parent's result already settles this leaf, so it leaves the list without a plane
        // test and takes the parent's state. It is removed first, and the change does not list it
        // again because the parent has the same state.
        if (ltmp->parent && (ltmp->parent->state[p] == OUTSIDE || ltmp->parent->state[p] == INSIDE)) {
            list.remove(i);
            uint8_t old = ltmp->state[p];
            uint8_t inherited = ltmp->parent->state[p];
            if (old != inherited) leafStateChanged(pair, p, ltmp, old, inherited);
            continue;
        }
        KCHECK(MODULE_BASE, method, ltmp->state[leafID] != OUTSIDE);
        uint8_t old = ltmp->state[p];
        ltmp->previousState[p] = old;
        uint8_t next = testLeaf(ltmp->corners, ltmp);
        if (next == old) {
            if (next == INTERSECT) {
                // An intersecting leaf that stays so only has to bring in children that have no
                // result yet.
                for (cQuadTreeLeaf* child : ltmp->children)
                    if (child && child->state[p] == UNTESTED) list.pushIfAbsent(child);
            }
        } else {
            leafStateChanged(pair, p, ltmp, old, next);
        }
        ++i;
    }
    for (uint32_t i = 0; i < pair->visibleDynamic.count;) {
        cSpacePartitionComponent* component = pair->visibleDynamic[i];
        if (testComponent(component) == OUTSIDE) {
            setVisible(pair, component, false, 0.0f);
            // Appended to the other list before the erase, which puts a different component at
            // index i.
            pair->invisibleDynamic.append(component);
            pair->visibleDynamic.eraseSwappingLast(i);
        } else {
            ++i;
        }
    }
}

// Looks for what has come into view, in the passes between those of testVisibleLeaves. A leaf or
// dynamic component entering the view can therefore show up one pass late.
void cManager::testInvisibleLeaves(tCameraPair* pair, uint8_t p)
{
    const char* method = "cQuadTreePerObjectTesterSpacepartitionManager::testInvisibleLeaves";
    cQuadTreeLeafQueue& list = pair->invisibleLeafList;
    for (uint32_t i = 0; i < list.getNElem();) {
        cQuadTreeLeaf* ltmp = list.getElem(i);
        uint8_t leafID = p;
        // The root has no parent to inherit from; UNTESTED sends it on to its own plane test.
        uint8_t parentState = ltmp->parent ? ltmp->parent->state[p] : uint8_t(UNTESTED);
        if (parentState == OUTSIDE) {
            logCheck(pair->invisibleLeafList.contain(ltmp), MODULE_BASE, method,
                     "pair->invisibleLeafList->contain(ltmp)", __FILE__, __LINE__);
            list.remove(i);
            uint8_t old = ltmp->state[p];
            if (old != OUTSIDE) leafStateChanged(pair, p, ltmp, old, OUTSIDE);
            continue;
        }
        if (parentState == INSIDE) {
            uint8_t old = ltmp->state[p];
            if (old != INSIDE) leafStateChanged(pair, p, ltmp, old, INSIDE);
            // Removed by leaf rather than by index, because makeInside may already have taken it
            // off the list and shifted the rest. Removing an absent leaf does nothing.
            list.removeLeaf(ltmp);
            continue;
        }
        KCHECK(MODULE_BASE, method, ltmp->state[leafID] == OUTSIDE);
        uint8_t old = ltmp->state[p];
        ltmp->previousState[p] = old;
        uint8_t next = testLeaf(ltmp->corners, ltmp);
        if (next != old) leafStateChanged(pair, p, ltmp, old, next);
        ++i;
    }
    for (uint32_t i = 0; i < pair->invisibleDynamic.count;) {
        cSpacePartitionComponent* component = pair->invisibleDynamic[i];
        if (testComponent(component) != OUTSIDE) {
            setVisible(pair, component, true, SHOWN_DISTANCE);
            pair->visibleDynamic.append(component);
            pair->invisibleDynamic.eraseSwappingLast(i);
        } else {
            ++i;
        }
    }
}

// Refines the leaves that cross the outline: their objects were shown as a group and are now
// tested singly, box against frustum and with height included. It runs in each pass whichever list
// was tested, so objects moving in or out of view inside such a leaf are noticed at once.
void cManager::testIntersectionLeafObjects(tCameraPair* pair, uint8_t p)
{
    logCheck(tmpLeafList.getNElem() == 0, MODULE_BASE,
             "cQuadTreePerObjectTesterSpacepartitionManager::testIntersectionLeafObjects",
             "tmpLeafList->getNElem() == 0", __FILE__, __LINE__);
    tmpLeafList.clear();
    bool shadowPair = pair->shadow();
    for (uint32_t i = 0; i < pair->visibleLeafList.getNElem(); ++i) {
        cQuadTreeLeaf* leaf = pair->visibleLeafList.getElem(i);
        if (leaf->state[p] == INTERSECT) tmpLeafList.push(leaf);
    }
    while (cQuadTreeLeaf* leaf = tmpLeafList.pop()) {
        // Intersecting children may also be on the visible list themselves; a second visit just
        // repeats the same answer.
        for (cQuadTreeLeaf* child : leaf->children)
            if (child && child->state[p] == INTERSECT) tmpLeafList.push(child);
        for (uint32_t i = 0; i < leaf->objects.count; ++i) {
            cSpacePartitionComponent* object = leaf->objects[i];
            setVisible(pair, object, testObject(object, shadowPair), SHOWN_DISTANCE);
        }
    }
}

bool cManager::resolve()
{
    // Rebuilding comes before the pair loop, since it replaces the leaves the lists refer to.
    if (treeDirty) {
        rebuild(&treeA, true);
        rebuild(&treeB, true);
        treeDirty = 0;
    }
    if (!built) {
        rebuild(&treeA, false);
        rebuild(&treeB, true);
        built = 1;
    }
    for (uint8_t p = 0; p < pairs.count; ++p) {
        tCameraPair* pair = pairs[p];
        // The frustum and the planes are overwritten for each pair, so the tests of a pair have to
        // run before the next one is set up.
        buildPairFrustum(pair->camera, pair->shadow());
        buildLeafPlanes(frustum.corners, &leafPlanes);
        if (alternation == 0) testVisibleLeaves(pair, p);
        else testInvisibleLeaves(pair, p);
        testIntersectionLeafObjects(pair, p);
    }
    valid = 1;
    // Switched once per resolve, after the loop, so that each pair tests the same kind of list in
    // a given pass.
    alternation = alternation ? 0 : 1;
    return true;
}

// ---- bounds queries

void cManager::walkBounds(tQuadTree* tree, bool lodCondition, bool shadowBoxes, Vector3* lo, Vector3* hi)
{
    tmpLeafList.clear();
    tmpLeafList.push(tree->root);
    while (cQuadTreeLeaf* leaf = tmpLeafList.pop()) {
        uint8_t state = testCorners(leafPlanes, leaf->corners, nullptr);
        if (state == OUTSIDE) continue;
        if (state == INSIDE) {
            // A leaf fully inside contributes its whole loose box without a look at its objects,
            // so the result can be larger than the objects need.
            takeCorners(leaf->centre, leaf->loose, lo, hi);
        } else {
            for (uint32_t i = 0; i < leaf->objects.count; ++i) {
                cSpacePartitionComponent* object = leaf->objects[i];
                if (lodCondition && !castsShadow(object)) continue;
                Vector4 half, centre, square[4];
                // Passing the shadow tree makes boxOf choose the shadow box, whichever tree is
                // being walked.
                if (shadowBoxes) boxOf(&treeB, object, &half, &centre);
                else boxOf(tree, object, &half, &centre);
                squareCorners(centre, half, square);
                if (testCorners(leafPlanes, square, nullptr) == OUTSIDE) continue;
                takeCorners(centre, half, lo, hi);
            }
        }
        for (cQuadTreeLeaf* child : leaf->children)
            if (child) tmpLeafList.push(child);
    }
}

void cManager::getVisibleBounds(const Vector4* frustumCorners, Vector4* outCentre, Vector4* outHalfExtents,
                                bool shadowTree, int32_t)
{
    // The outputs are zeroed up front, so a null frustum or an empty result leaves a zero box.
    // Either output pointer may be null.
    if (outCentre) *outCentre = Vector4();
    if (outHalfExtents) *outHalfExtents = Vector4();
    if (!KCHECK(MODULE_BASE, "cQuadTreePerObjectTesterSpacepartitionManager::getVisibleBounds",
                frustumCorners != NULL))
        return;
    buildLeafPlanes(frustumCorners, &leafPlanes);
    Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    walkBounds(shadowTree ? &treeB : &treeA, true, false, &lo, &hi);
    // lo still above hi means no corner was taken; writing the bounds would then compute with the
    // FLT_MAX start values.
    if (lo.x > hi.x) return;
    writeBounds(lo, hi, outCentre, outHalfExtents);
}

void cManager::getShadowCasterBounds(ICamera* camera, Vector4* outCentre, Vector4* outHalfExtents, int32_t)
{
    // Without a camera or a caster in view these start values go straight to writeBounds, which
    // yields centre 0 and half extents of -100000. A negative extent thus marks an empty result,
    // unlike the zero box of getVisibleBounds.
    Vector3 lo(100000.0f, 100000.0f, 100000.0f), hi(-100000.0f, -100000.0f, -100000.0f);
    if (camera) {
        buildPairFrustum(camera, true);
        buildLeafPlanes(frustum.corners, &leafPlanes);
        walkBounds(&treeB, false, true, &lo, &hi);
    }
    writeBounds(lo, hi, outCentre, outHalfExtents);
}

cBase* createSpacePartitionManager()
{
    return new cQuadTreePerObjectTesterSpacepartitionManager();
}
