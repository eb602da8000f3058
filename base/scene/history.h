/*
 * Keeps earlier world placements of objects so that the motion since a recorded placement can be
 * given out as a matrix. A component holds its records by pointer beside the current matrix, and
 * links back to its owner object and to the manager. The manager pairs components with a one-byte
 * id in its entry list and keeps a table of matrices sized by the highest stencil id. Both classes
 * override resolve, but the manager's insert and remove leave the dependency graph untouched.
 */
#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "implementation/base/ihistorymanager.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

class IObject;
class cHistoryManager;

// One recorded placement of an object.
class cHistoryRecord {
public:
    enum tKind : int32_t { WORLD_PLACEMENT = 0, UNSUPPORTED = 1 };
    virtual ~cHistoryRecord() = default;

    int32_t id = -1;
    int32_t kind = WORLD_PLACEMENT;
    Matrix4 matrix = Matrix4::identity();
    // All four parts are zero, which is no rotation, so a fresh record's quaternion does not match
    // the identity matrix beside it until both are written.
    Quat quaternion = Quat(0, 0, 0, 0);
};

// Records its owner's world placement once per pass and derives the motion
// between the recorded and the current placement. Made by the history manager.
class alignas(16) cHistoryComponent : public tNodeState<IComponent> {
public:
    static constexpr uint8_t NO_STENCIL_ID = 0;

    cHistoryComponent();
    ~cHistoryComponent() override;
    // A copy would share the record pointers and the owner and manager links, so copying is ruled
    // out.
    cHistoryComponent(const cHistoryComponent&) = delete;
    cHistoryComponent& operator=(const cHistoryComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override;
    virtual uint8_t getStencilId() { return stencilId; }
    // out = a x motion x c, or b x c while the identity-motion flag is set.
    virtual void getMotionMatrix(float* out, const float* a, const float* b, const float* c);
    virtual void getRecordedMatrix(float* out);
    virtual void setIdentityMotion() { identityMotion = 1; }
    virtual void setAuxMatrix(const float* m);
    virtual void getAuxMatrix(float* out);
    virtual void update();
    virtual void undo();

    void setManager(cHistoryManager* owner) { manager = owner; }
    const Matrix4& getCurrentWorldMatrix() const { return currentWorld; }
    // An index at or past the count gives null, so an empty history returns null even for index 0.
    cHistoryRecord* getRecord(uint16_t index) { return index < records.count ? records[index] : nullptr; }

private:
    Matrix4 currentWorld = Matrix4::identity();
    Matrix4 motion = Matrix4(Vector4(), Vector4(), Vector4(), Vector4());
    Matrix4 aux = Matrix4::identity();
    Quat currentQuaternion = Quat(0, 0, 0, 0);
    IObject* owner = nullptr;
    cHistoryManager* manager = nullptr;
    tCountedArray<cHistoryRecord*, uint16_t> records;
    uint8_t inserted = 0;
    uint8_t stencilId = 0;
    uint8_t identityMotion = 0;
};

class cHistoryManager : public tNodeState<IHistoryManager> {
public:
    // Lies above MAX_STENCIL_ID, so it cannot be mistaken for an index into the stencil table.
    static constexpr uint8_t AUTOMATIC_ID = 255;
    static constexpr uint8_t MAX_STENCIL_ID = 29;

    cHistoryManager();
    ~cHistoryManager() override;
    cHistoryManager(const cHistoryManager&) = delete;
    cHistoryManager& operator=(const cHistoryManager&) = delete;

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    cHistoryComponent* createHistoryComponent() override;
    void removeHistoryComponent(cHistoryComponent* component) override;
    void setStencilId(cHistoryComponent* component, uint8_t id) override;
    uint8_t generateStencilID(cHistoryComponent* component) override;
    void setFrozen(bool on) override { frozen = on ? 1 : 0; }
    void undoAll() override;

    uint32_t getCount() const { return entries.count; }
    cHistoryComponent* getComponent(uint32_t index) const { return index < entries.count ? entries[index].component : nullptr; }

private:
    struct tEntry {
        cHistoryComponent* component;
        uint8_t id;
    };
    int64_t findComponent(cHistoryComponent* component) const;

    tCountedArray<tEntry> entries;
    // One more than the highest id: ids 0 to 29 need 30 matrices, and without the extra one id 29
    // would index past the end.
    Matrix4 stencilTable[MAX_STENCIL_ID + 1];
    uint8_t usedIds = 0;
    uint8_t frozen = 0;
};

cBase* createHistoryComponent();
cBase* createHistoryManager();
