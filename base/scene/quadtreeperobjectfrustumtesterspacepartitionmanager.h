#pragma once
#include <cstdint>
#include <cstdlib>

#include "base/scene/quadtreeleafqueue.h"
#include "base/scene/spacepartitioncomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class IRenderComponent;

// Where a leaf stands against one camera pair's view.
enum LEAF_STATE : uint8_t {
    INSIDE = 0,    // wholly inside: all its objects shown
    OUTSIDE = 1,   // wholly outside: all its objects hidden
    INTERSECT = 2, // crosses the outline: its objects tested one by one each pass
    UNTESTED = 255
};

struct tQuadTree;

// One node of a loose quadtree over the x-z plane. Its nominal half size
// decides which objects it accepts; its loose half extents grow to enclose
// what it holds. Leaf states are kept per camera pair index.
class alignas(16) cQuadTreeLeaf {
public:
    static constexpr uint32_t MAX_PAIRS = 64;

    cQuadTreeLeaf(tQuadTree* owner, cQuadTreeLeaf* parent, uint8_t childIndex, uint32_t depth);
    ~cQuadTreeLeaf();
    cQuadTreeLeaf(const cQuadTreeLeaf&) = delete;
    cQuadTreeLeaf& operator=(const cQuadTreeLeaf&) = delete;

    void computeCorners();
    void deleteChildren();

    tQuadTree* owner;
    cQuadTreeLeaf* parent;
    cQuadTreeLeaf* children[4] = {};
    tCountedArray<cSpacePartitionComponent*> objects;
    uint32_t depth;
    // 0 at -x +z of the parent's centre, 1 at +x +z, 2 at -x -z, 3 at +x -z; 255 for a root.
    uint8_t childIndex;
    uint8_t lastRejectingPlane = 0;
    uint8_t state[MAX_PAIRS];
    uint8_t previousState[MAX_PAIRS];
    Vector4 centre;
    Vector4 half;
    Vector4 loose;
    // (+x +z), (+x -z), (-x +z), (-x -z) corners of the loose square, y = 0.
    Vector4 corners[4];
};

// A tree and which box of a component it files: the world box, or the shadow box.
struct tQuadTree {
    cQuadTreeLeaf* root = nullptr;
    uint8_t shadow = 0;
};

// A list with a 32-bit count and a capacity that doubles.
template <typename T>
struct tGrowList {
    uint32_t count = 0;
    uint32_t capacity = 0;
    T* items = nullptr;

    tGrowList() = default;
    tGrowList(const tGrowList&) = delete;
    tGrowList& operator=(const tGrowList&) = delete;
    ~tGrowList() { std::free(items); }
    bool append(T item)
    {
        if (count >= capacity) {
            uint32_t grown = capacity ? capacity * 2 : 1;
            T* bigger = static_cast<T*>(std::realloc(items, sizeof(T) * grown));
            if (!bigger) return false;
            items = bigger;
            capacity = grown;
        }
        items[count++] = item;
        return true;
    }
    void eraseSwappingLast(uint32_t i)
    {
        if (i >= count) return;
        items[i] = items[--count];
    }
    void removeAll(T item)
    {
        for (uint32_t i = 0; i < count;) {
            if (items[i] == item) eraseSwappingLast(i);
            else ++i;
        }
    }
    T& operator[](uint32_t i) { return items[i]; }
};

// The planes, at most eight and vertical, that outline a view volume on the
// x-z plane, with the leaf corners each one is tested with. Normals point in.
struct tLeafPlanes {
    Vector4 normals[8];
    float distances[8];
    uint8_t farCorner[8];
    uint8_t nearCorner[8];
    uint8_t nPlane = 0;
};

// The visibility service in use. Static components live in two loose
// quadtrees (one filed by the world boxes for ordinary render targets, one by
// the shadow boxes for shadow targets); dynamic ones in plain lists. For
// every camera pair each leaf keeps whether it is inside, outside or across
// the view, and render targets are told only where that changes; objects of
// crossing leaves are tested exactly every pass. Visible and invisible leaves
// are tested on alternate passes. Allocated 16-byte aligned.
class alignas(16) cQuadTreePerObjectTesterSpacepartitionManager : public tNodeState<ISpacePartitionManager> {
public:
    static constexpr uint8_t MAX_PAIRS = cQuadTreeLeaf::MAX_PAIRS;
    static constexpr uint32_t MAX_SPLIT_DEPTH = 301;
    static constexpr uint32_t SPLIT_OBJECT_COUNT = 5;

    cQuadTreePerObjectTesterSpacepartitionManager();
    ~cQuadTreePerObjectTesterSpacepartitionManager() override;
    cQuadTreePerObjectTesterSpacepartitionManager(const cQuadTreePerObjectTesterSpacepartitionManager&) = delete;
    cQuadTreePerObjectTesterSpacepartitionManager& operator=(const cQuadTreePerObjectTesterSpacepartitionManager&) =
        delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic) override;
    void removeSpacePartitionComponent(cSpacePartitionComponent* component) override;
    void addCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void removeCamera(ICamera* camera, IRenderTarget* renderTarget) override;
    void addLightComponent(ILightComponent* light) override;
    void addPointLightComponent(ILightComponent* light) override;
    void removeLightComponent(ILightComponent* light) override;
    void clear() override;
    void setAllComponentVisible() override;
    void setDistanceLimit(float limit) override { distanceLimit = limit; }
    void getVisibleBounds(const Vector4* frustumCorners, Vector4* outCentre, Vector4* outHalfExtents,
                          bool shadowTree, int32_t reserved) override;
    void getShadowCasterBounds(ICamera* camera, Vector4* outCentre, Vector4* outHalfExtents,
                               int32_t reserved) override;
    void setDebugCamera(ICamera* camera) override { debugCamera = camera; }

    // For inspection.
    const tQuadTree& getTree(bool shadow) const { return shadow ? treeB : treeA; }
    uint8_t getPairCount() const { return pairs.count; }
    uint8_t getPairRenderTargetCount(uint8_t pair) const;
    float getDistanceLimit() const { return distanceLimit; }

private:
    struct tCameraPair {
        cQuadTreeLeaf* root = nullptr;
        ICamera* camera = nullptr;
        tCountedArray<IRenderTarget*, uint8_t> renderTargets;
        tGrowList<cSpacePartitionComponent*> visibleDynamic;
        tGrowList<cSpacePartitionComponent*> invisibleDynamic;
        cQuadTreeLeafQueue invisibleLeafList;
        cQuadTreeLeafQueue visibleLeafList;
        bool shadow() const;
    };

    // Tree filing.
    static void boxOf(const tQuadTree* tree, cSpacePartitionComponent* component, Vector4* half, Vector4* centre);
    static bool insertInto(cQuadTreeLeaf* leaf, cSpacePartitionComponent* component, bool force);
    static void grow(cQuadTreeLeaf* leaf, float gx, float gz);
    static void split(cQuadTreeLeaf* leaf);
    static bool removeFrom(cQuadTreeLeaf* leaf, cSpacePartitionComponent* component);
    // Also starts every pair rooted in the tree afresh from its root.
    void rebuild(tQuadTree* tree, bool pruneFirst);
    void prune(tQuadTree* tree);
    void resetPairsOf(tQuadTree* tree);

    // Visibility.
    void buildPairFrustum(ICamera* camera, bool shadowPair);
    static void buildLeafPlanes(const Vector4* frustumCorners, tLeafPlanes* planes);
    uint8_t testLeaf(const Vector4* corners, cQuadTreeLeaf* leaf) const;
    uint8_t testComponent(cSpacePartitionComponent* component) const;
    bool testObject(cSpacePartitionComponent* component, bool shadowPair) const;
    void showObjects(tCameraPair* pair, cQuadTreeLeaf* leaf, bool visible, float distance);
    static void setVisible(tCameraPair* pair, cSpacePartitionComponent* component, bool visible, float distance);
    void leafStateChanged(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf, uint8_t previous, uint8_t next);
    void makeInside(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf);
    void makeOutside(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf);
    void makeIntersecting(tCameraPair* pair, uint8_t p, cQuadTreeLeaf* leaf);
    void testVisibleLeaves(tCameraPair* pair, uint8_t p);
    void testInvisibleLeaves(tCameraPair* pair, uint8_t p);
    void testIntersectionLeafObjects(tCameraPair* pair, uint8_t p);
    void walkBounds(tQuadTree* tree, bool lodCondition, bool shadowBoxes, Vector3* lo, Vector3* hi);

    tCountedArray<ILightComponent*> lights;
    tCountedArray<ILightComponent*> pointLights;
    tQuadTree treeA;
    tQuadTree treeB;
    cQuadTreeLeafQueue tmpLeafList;
    tCountedArray<cSpacePartitionComponent*> dynamicComponents;
    float distanceLimit = 100.0f;
    uint8_t inserted = 0;
    uint8_t alternation = 0;
    tCountedArray<tCameraPair*, uint8_t> pairs;
    uint8_t built = 0;
    uint8_t treeDirty = 0;
    ICamera* debugCamera = nullptr;
    tBoxPlanes frustum;
    tLeafPlanes leafPlanes;
};

cBase* createSpacePartitionManager();
