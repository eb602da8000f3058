#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/base/resourcestate.h"
#include "implementation/render/irendertarget.h"
#include "render/rendertargettexture.h"

class IRender;
class cRenderComponent;
class ILodData;
class IMaterial;
class IGeometry;

// One draw-list record: the component, the key the last sort gave it and the
// material ID it is filed under.
struct tDrawListEntry {
    float key;
    cRenderComponent* component;
    uint8_t materialId;
};

// The render target every type is built on. Its draw list is kept grouped by
// blend mode and material ID so that consecutive draws share the renderer's
// cached material state; only the three blended runs are sorted each pass.
//
// The list is addressed by place (the bucket tables and run bounds hold
// places), but its entries sit in fixed slots that never move: the order is
// a treap over the slots, sized by subtree, so that filing an entry in or out
// at any place costs log n instead of moving every entry behind it. A flat
// copy of the order, rebuilt on the first read after a change, is what the
// pass and the readers walk.
class cRenderTarget : public tResourceState<tNodeState<IRenderTarget>, RESOURCE_LOADED> {
public:
    static constexpr uint32_t MAX_NUM_RENDER_COMPONENT_LIST = 50000;
    static constexpr uint32_t MAX_NUM_MATERIAL = 120;
    static constexpr uint32_t NUM_BLEND_MODES = 23;
    static constexpr uint8_t FRAME_PHASE_STOPPED = 255;
    // Blend modes whose entries are sorted back to front every pass.
    enum : uint32_t { BLEND_ALPHA_BLEND = 7, BLEND_RUN_B = 5, BLEND_TEXT_2D = 15, BLEND_SPOT_SHADOW = 9 };
    enum : uint32_t { RUN_A = 0, RUN_B = 1, RUN_C = 2 };

    // A mesh whose world matrix folds it onto a line or a point (the
    // slipstream lines while nobody drafts are narrowed to nothing) has no
    // triangle with area: drawing it would cost the driver's vertex and set-up
    // work for no pixel. Skinned meshes and the kinds whose vertices the
    // renderer makes itself (emitters, particles, sparks) are left alone.
    static bool drawsNothing(const Matrix4& world, uint32_t renderState, bool skinned);

    cRenderTarget();
    ~cRenderTarget() override;

    void print() override;
    void echo() override;
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setRenderDebugMessage(const char*) override {}

    void addRenderComponent(IRenderComponent* component) override;
    void removeRenderComponent(IRenderComponent* component) override;
    void setRenderComponentVisible(IRenderComponent* component, bool visible, float distance) override;
    void setRenderComponentsVisible(const tRenderVisibilityRecord* records, uint32_t count) override;
    void addObject(IWindowComponent* component) override;
    void removeObject(IWindowComponent* component) override;
    void setCamera(ICamera* camera) override;
    cRenderTargetTexture* getColorTexture() override { return colorTexture; }
    cRenderTargetTexture* getDepthTexture() override { return depthTexture; }
    cRenderTargetTexture* getExtraTexture() override { return extraTexture; }
    void setType(int32_t value) override { type = value; }
    int32_t getType() override { return type; }
    void setSortMode(int32_t mode) override { sortMode = mode; }
    void setX(int32_t value) override { x = value; }
    void setY(int32_t value) override { y = value; }
    int32_t getX() override { return x; }
    int32_t getY() override { return y; }
    void setWidth(uint16_t value) override;
    void setHeight(uint16_t value) override;
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    uint8_t getId() override { return id; }
    void setId(uint8_t value) override { id = value; }
    void setUserValue(uint32_t value) override { userValue = value; }
    void addSubRenderTarget(IRenderTarget* sub) override;
    uint8_t getNumSubRenderTargets() override { return nSubRenderTarget; }
    IRenderTarget* getSubRenderTarget(uint8_t index) override;
    void setFramePhaseStopped(bool stopped) override { framePhase = stopped ? FRAME_PHASE_STOPPED : 1; }
    cObjectPicker* getObjectPicker() override;
    void screenToWorld(Vector4* point) override;
    void worldToScreen(Vector4* point) override;
    void setInputTexture(ITexture* texture) override { inputTexture = texture; }
    void setShadowSplitRenderTarget0(IRenderTarget* target) override { shadowSplit[0] = target; }
    void setShadowSplitRenderTarget1(IRenderTarget* target) override { shadowSplit[1] = target; }
    void setShadowSplitRenderTarget2(IRenderTarget* target) override { shadowSplit[2] = target; }

    // Pass-specific LOD levels by target type; null for a type that draws nothing.
    IMaterial* getActiveMaterial(ILodData* lodData, float key);
    IGeometry* getActiveGeometry(ILodData* lodData, float key);

    void addRenderComponentToList(cRenderComponent* component);
    void removeRenderComponentFromList(cRenderComponent* component);
    // True when the entry moved to a later index (index i now holds the next one).
    bool updateMaterialSlot(IMaterial* material, uint32_t index);
    void updateCameraMatrices(Vector4* cameraPosition);
    void computeSortKeys(const Vector4* cameraPosition);
    // Farthest first (the key descending). Distinct keys have one order, which
    // a sort reaches in n log n; keys alike, or not numbers, get the order of
    // the plain partition sort (first entry as pivot, greater keys first).
    void sortRun(uint32_t first, uint32_t end);
    void drawRenderComponents();
    void drawQueries();
    // True when the material cannot be drawn this pass (it was asked to load).
    bool prepareMaterial(IMaterial* material);

    // The shadow matrix a cascaded shadow-map target hands the targets that
    // read its depth; other targets have none.
    virtual const Matrix4* getShadowMatrix() { return nullptr; }

    // What the renderer keeps in the target.
    void setUvRect(float minU, float minV, float maxU, float maxV);
    const float* getUvRect() const { return uvRect; }
    bool isSubRenderTarget() const { return subTargetFlag != 0; }
    IRenderTarget* getParentRenderTarget() const { return parent; }
    uint8_t getIndexInParent() const { return indexInParent; }
    void addQueryId(uint8_t queryId);
    // False when the target holds no such id.
    bool removeQueryId(uint8_t queryId);
    uint8_t getQueryIdCount() const { return nQueryID; }

    // Test seam: while no target is alive, the next one constructed takes
    // serial 0 again. (The component bits start over by themselves whenever
    // the last target goes.)
    static void restartSerials();

    // Read-only views for the renderer's own checks and for tests.
    uint32_t getRenderComponentCount() const { return nRenderComponentList; }
    const tDrawListEntry& getEntry(uint32_t index) const { return slots[orderedSlot(index)]; }
    uint32_t getRunStart(uint32_t run) const { return runStart[run]; }
    uint32_t getRunEnd(uint32_t run) const { return runEnd[run]; }
    uint32_t getBucketStart(uint32_t mode, uint32_t matId) const { return bucketStart[mode][matId]; }
    uint32_t getBucketEnd(uint32_t mode, uint32_t matId) const { return bucketEnd[mode][matId]; }
    uint32_t getBucketCount(uint32_t mode, uint32_t matId) const { return bucketCount[mode][matId]; }
    uint8_t getFramePhase() const { return framePhase; }
    uint32_t getSerial() const { return serial; }
    uint64_t getRenderTargetBit() const { return renderTargetBit; }
    ICamera* getCamera() const { return camera; }
    const Matrix4& getViewMatrix() const { return viewMatrix; }
    const Matrix4& getProjectionMatrix() const { return projectionMatrix; }

protected:
    // Blend mode and material ID a material is filed under (0, 0 without one).
    static void classify(IMaterial* material, uint32_t* mode, uint32_t* matId, bool report);
    void resetTables();

    // The entry at a place of the list (below the count).
    tDrawListEntry& entryAt(uint32_t index) { return slots[orderedSlot(index)]; }
    // Files a bare entry in at a place, leaving the bucket tables and run
    // bounds alone (for derived classes and tests that set up a list).
    void placeEntry(uint32_t index, const tDrawListEntry& entry);

    uint32_t nRenderComponentList = 0;
    uint32_t runStart[3] = {0, 0, 0};
    uint32_t runEnd[3] = {0, 0, 0};

private:
    static constexpr uint16_t NO_SLOT = 0xFFFF;
    static constexpr uint32_t SLOT_HASH_BITS = 17;
    static_assert(MAX_NUM_RENDER_COMPONENT_LIST < NO_SLOT, "slot numbers are 16-bit");
    static_assert(MAX_NUM_RENDER_COMPONENT_LIST * 2 < (1u << SLOT_HASH_BITS), "the slot hash stays half empty");

    // A slot's place in the treap; size counts the slots of its subtree.
    struct tSlotLink {
        uint16_t left, right, parent, size;
    };

    uint32_t orderedSlot(uint32_t index) const
    {
        if (!orderValid) rebuildOrder();
        return orderView[index];
    }
    void rebuildOrder() const;
    uint16_t allocateSlot();
    void insertSlotAt(uint32_t index, uint16_t slot);
    void unlinkSlot(uint16_t slot);
    void eraseSlot(uint16_t slot);
    // Moves a slot from one place to another (places as they are before the move).
    void moveSlot(uint16_t slot, uint32_t from, uint32_t to);
    void prefetchAhead(uint32_t index) const;
    uint16_t insertBelow(uint16_t tree, uint32_t index, uint16_t slot);
    void splitTree(uint16_t tree, uint32_t count, uint16_t* first, uint16_t* rest);
    uint16_t mergeTrees(uint16_t first, uint16_t rest);
    uint16_t subtreeSize(uint16_t tree) const { return tree == NO_SLOT ? 0 : links[tree].size; }
    void adopt(uint16_t tree, uint16_t parent)
    {
        if (tree != NO_SLOT) links[tree].parent = parent;
    }
    // The slot map: which slot holds a component's entry.
    uint32_t hashOf(const cRenderComponent* component) const;
    uint16_t findSlot(const cRenderComponent* component) const;
    void mapSlot(const cRenderComponent* component, uint16_t slot);
    void unmapSlot(const cRenderComponent* component);

    tDrawListEntry slots[MAX_NUM_RENDER_COMPONENT_LIST];
    tSlotLink links[MAX_NUM_RENDER_COMPONENT_LIST];
    uint16_t root = NO_SLOT;
    uint16_t freeSlot = NO_SLOT; // chained through the links' parent field
    uint32_t nSlotUsed = 0;      // slots below it have been handed out
    uint16_t slotOf[1u << SLOT_HASH_BITS];
    mutable uint16_t orderView[MAX_NUM_RENDER_COMPONENT_LIST];
    mutable bool orderValid = true;
    std::vector<tDrawListEntry> runScratch;
    std::vector<tDrawListEntry> sortScratch;
    std::vector<float> laterMaximum; // of the partition sort's range, by place

protected:
    uint32_t bucketStart[NUM_BLEND_MODES][MAX_NUM_MATERIAL];
    uint32_t bucketEnd[NUM_BLEND_MODES][MAX_NUM_MATERIAL];
    uint32_t bucketCount[NUM_BLEND_MODES][MAX_NUM_MATERIAL];
    Matrix4 viewMatrix;
    Matrix4 projectionMatrix;
    ICamera* camera = nullptr;
    IRender* render = nullptr;
    cRenderTargetTexture* colorTexture = nullptr;
    cRenderTargetTexture* depthTexture = nullptr;
    cRenderTargetTexture* extraTexture = nullptr;
    uint16_t width = 1;
    uint16_t height = 1;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t serial = 0;
    float uvRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t type = 0;
    int32_t sortMode = SORT_BY_DISTANCE;
    uint8_t id = 0;
    uint8_t framePhase = FRAME_PHASE_STOPPED;
    uint8_t* queryIds = nullptr;
    uint8_t nQueryID = 0;
    IRenderTarget** subRenderTargets = nullptr;
    uint8_t nSubRenderTarget = 0;
    uint32_t userValue = 0;
    uint8_t subTargetFlag = 0;
    uint8_t indexInParent = 255;
    IRenderTarget* parent = nullptr;
    uint64_t renderTargetBit = 0;
    cObjectPicker* picker = nullptr;
    ITexture* inputTexture = nullptr;
    IRenderTarget* shadowSplit[3] = {nullptr, nullptr, nullptr};
};

cBase* createGenericRenderTarget();
