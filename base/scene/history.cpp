/*
 * Compares where objects are with where they were last recorded, and gives moving ones a motion
 * matrix and a stencil ID. The owner's transform writes the current placement into the component;
 * its resolve derives the motion and asks the manager for an ID. The manager's resolve then copies
 * the current placements into the records and starts the IDs afresh. A component must resolve
 * before that copy, or both matrices match and the motion is lost. undo takes the recorded
 * placement back to the transform.
 */
#include "base/scene/history.h"

#include <cmath>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/ireplaysystem.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cHistoryComponent::cHistoryComponent()
{
    classId = ClassID::HISTORY_COMPONENT;
    if (!records.append(new cHistoryRecord()))
        KLOG_ERR(MODULE_BASE, "cHistoryComponent::cHistoryComponent", "out of memory");
}

cHistoryComponent::~cHistoryComponent()
{
    // Leaves the manager's list first, so that the manager can't reach a component that is half
    // gone.
    if (manager) manager->removeHistoryComponent(this);
    // The owner's transform outlives its components; it must not write here again.
    if (owner && owner->getTransform()) {
        owner->getTransform()->unRegisterUpdatePointer(&currentWorld);
        owner->getTransform()->unRegisterUpdatePointer(&currentQuaternion);
    }
    for (uint16_t i = 0; i < records.count; ++i) delete records[i];
}

// The old owner's transform stops writing here before the new one starts; otherwise two transforms
// would write to the same members. Null just detaches.
void cHistoryComponent::setObject(IObject* newOwner)
{
    if (owner && owner->getTransform()) {
        owner->getTransform()->unRegisterUpdatePointer(&currentWorld);
        owner->getTransform()->unRegisterUpdatePointer(&currentQuaternion);
    }
    owner = newOwner;
    if (owner && owner->getTransform()) {
        owner->getTransform()->registerUpdatePointer(&currentWorld, UPDATE_WORLD_MATRIX_FLOATS);
        owner->getTransform()->registerUpdatePointer(&currentQuaternion, UPDATE_QUATERNION);
    }
    valid = 0;
}

void cHistoryComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted || !graph) return;
    inserted = 1;
    if (owner) graph->addLink(owner, this, uint8_t(value), 0);
}

void cHistoryComponent::remove(cDependencyGraph* graph)
{
    if (!inserted || !graph) return;
    inserted = 0;
    if (owner) graph->removeLink(owner, this);
}

bool cHistoryComponent::resolve()
{
    cHistoryRecord* first = records.count ? records[0] : nullptr;
    if (!first || std::memcmp(currentWorld.data(), first->matrix.data(), sizeof(float) * 16) == 0) {
        stencilId = NO_STENCIL_ID;
    } else {
        // Leads from the current placement back to the recorded one: recorded at x = 2 and now at
        // x = 5, a pure shift gives -3. It must be set before the ID is requested, because the
        // manager reads it through getMotionMatrix.
        motion = first->matrix * inverse(currentWorld);
        stencilId = manager ? manager->generateStencilID(this) : NO_STENCIL_ID;
    }
    valid = 1;
    return true;
}

void cHistoryComponent::getMotionMatrix(float* out, const float* a, const float* b, const float* c)
{
    if (!out || !a || !b || !c) return;
    // The product is finished in a local before it is stored, so out may be the same array as one
    // of the inputs. With identityMotion set, b takes the place of a and the motion.
    Matrix4 result = identityMotion ? loadMatrix4(b) * loadMatrix4(c) : loadMatrix4(a) * motion * loadMatrix4(c);
    storeMatrix4(result, out);
}

void cHistoryComponent::getRecordedMatrix(float* out)
{
    if (out && records.count) storeMatrix4(records[0]->matrix, out);
}

void cHistoryComponent::setAuxMatrix(const float* m)
{
    if (m) aux = loadMatrix4(m);
}

void cHistoryComponent::getAuxMatrix(float* out)
{
    if (out) storeMatrix4(aux, out);
}

void cHistoryComponent::update()
{
    for (uint16_t i = 0; i < records.count; ++i) {
        cHistoryRecord* record = records[i];
        if (record->kind == cHistoryRecord::WORLD_PLACEMENT) {
            // Matrix and quaternion are replaced together, so that undo finds a matching pair.
            if (std::memcmp(record->matrix.data(), currentWorld.data(), sizeof(float) * 16) != 0) {
                record->matrix = currentWorld;
                record->quaternion = currentQuaternion;
            }
        } else {
            KASSERT_FAILED(MODULE_BASE, "cHistoryComponent::update");
        }
    }
}

void cHistoryComponent::undo()
{
    ITransform* transform = owner ? owner->getTransform() : nullptr;
    for (uint16_t i = 0; i < records.count; ++i) {
        cHistoryRecord* record = records[i];
        if (record->kind != cHistoryRecord::WORLD_PLACEMENT) {
            KASSERT_FAILED(MODULE_BASE, "cHistoryComponent::undo");
            continue;
        }
        if (!transform) continue;
        // The recorded world placement goes back as the local one.
        const Quat& q = record->quaternion;
        // A quaternion of length zero describes no rotation, so the rotation is taken from the
        // recorded matrix instead.
        if (length(q) == 0.0f)
            transform->setRotation(record->matrix.getUpper3x3());
        else
            transform->setRotationQuaternion(q);
        transform->setPosition(record->matrix.getTranslation());
    }
}

cHistoryManager::cHistoryManager()
{
    for (Matrix4& m : stencilTable) m = Matrix4::identity();
}

cHistoryManager::~cHistoryManager()
{
    // The components live on without the manager; clearing their pointer keeps their destructors
    // from calling back into it.
    for (uint32_t i = 0; i < entries.count; ++i) entries[i].component->setManager(nullptr);
}

// The wide signed result leaves room for -1 beside any 32-bit index.
int64_t cHistoryManager::findComponent(cHistoryComponent* component) const
{
    for (uint32_t i = 0; i < entries.count; ++i)
        if (entries[i].component == component) return i;
    return -1;
}

bool cHistoryManager::resolve()
{
    auto* replay = dynamic_cast<IReplaySystem*>(getKernelService(ClassID::REPLAY_SYSTEM));
    if (!frozen && !(replay && replay->isActive())) {
        // Forgets the matrices of the last round by making the IDs from 1 up free again; 0 is what
        // generateStencilID returns when it has none to give. While frozen or during an active
        // replay, records and IDs stay as they are.
        usedIds = 1;
        for (uint32_t i = 0; i < entries.count; ++i) entries[i].component->update();
    }
    valid = 1;
    return true;
}

cHistoryComponent* cHistoryManager::createHistoryComponent()
{
    auto* component = dynamic_cast<cHistoryComponent*>(getKernelObject(ClassID::HISTORY_COMPONENT));
    if (!component) return nullptr;
    if (!entries.append(tEntry{component, AUTOMATIC_ID})) {
        KLOG_ERR(MODULE_BASE, "cHistoryManager::createHistoryComponent", "out of memory");
        // The component has no link to this manager yet, so deleting it does not touch the list.
        delete component;
        return nullptr;
    }
    component->setManager(this);
    return component;
}

void cHistoryManager::removeHistoryComponent(cHistoryComponent* component)
{
    int64_t i = findComponent(component);
    if (i < 0) return;
    // The order must survive, because generateStencilID expects the fixed IDs at the front in
    // rising order.
    entries.eraseKeepingOrder(uint32_t(i));
    component->setManager(nullptr);
}

// Gives a component a fixed ID and moves its entry forward to fit. With IDs 2, 5 and two automatic
// entries, giving 3 to the last one stops at k = 1 and yields 2, 3, 5, automatic.
void cHistoryManager::setStencilId(cHistoryComponent* component, uint8_t id)
{
    int64_t found = findComponent(component);
    if (found < 0) return;
    uint32_t i = uint32_t(found);
    tEntry entry{component, id};
    // Move it in front of the first entry whose ID is not below the new one,
    // but never further back than it is.
    uint32_t k = 0;
    while (k < i && entries[k].id < id) ++k;
    for (uint32_t j = i; j > k; --j) entries[j] = entries[j - 1];
    entries[k] = entry;
}

// Components with nearly the same motion share an automatic ID; a fixed ID is used as it is and
// its matrix is noted. Returns 0 for an unknown component or when the IDs run out.
uint8_t cHistoryManager::generateStencilID(cHistoryComponent* component)
{
    if (frozen) return component ? component->getStencilId() : 0;
    int64_t found = findComponent(component);
    uint32_t nHistoryComponent = entries.count;
    uint32_t componentId = found < 0 ? nHistoryComponent : uint32_t(found);
    if (!KCHECK(MODULE_BASE, "cHistoryManager::generateStencilID", componentId < nHistoryComponent)) return 0;

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4 m;
    // Identity inputs leave just the component's motion, the value compared below.
    component->getMotionMatrix(m.data(), identity, identity, identity);

    uint32_t id = entries[componentId].id;
    if (id == AUTOMATIC_ID) {
        uint32_t candidate = 1;
        // Automatic IDs start above the last fixed one. With 2 and 5 fixed and usedIds at 1, the
        // first gets 6 and usedIds becomes 7; the next shares 6 if its matrix agrees within 0.01
        // per element, else it gets 7.
        for (uint32_t i = 0; i < entries.count && entries[i].id != AUTOMATIC_ID; ++i) candidate = entries[i].id + 1u;
        for (uint32_t j = candidate; j < usedIds && j <= MAX_STENCIL_ID; ++j) {
            bool same = true;
            for (int e = 0; e < 16 && same; ++e) same = std::fabs(m.data()[e] - stencilTable[j].data()[e]) <= 0.01f;
            if (same) return uint8_t(j);
        }
        id = candidate > usedIds ? candidate : usedIds;
    }
    if (id > MAX_STENCIL_ID) return 0;
    stencilTable[id] = m;
    if (id >= usedIds) usedIds = uint8_t(id + 1);
    return uint8_t(id);
}

void cHistoryManager::undoAll()
{
    for (uint32_t i = 0; i < entries.count; ++i) entries[i].component->undo();
}

// Sets no manager; the manager's method of the same name adds the component to its list and does
// that.
cBase* createHistoryComponent()
{
    return new cHistoryComponent();
}

cBase* createHistoryManager()
{
    return new cHistoryManager();
}
