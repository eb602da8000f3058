#pragma once
#include <cstdint>

#include "implementation/base/iobject.h"
#include "implementation/base/nodestate.h"

class cObjectTreeComponent;

// The ordinary scene object: ten component slots, an owned transform and an
// object name. Inserting it into the dependency graph links it with its
// components and children, so it resolves before them.
class cObject : public tNodeState<IObject> {
public:
    cObject();
    ~cObject() override;
    cObject(const cObject&) = delete;
    cObject& operator=(const cObject&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setComponent(int32_t index, IComponent* component) override;
    IComponent* detachComponent(int32_t index) override;
    IComponent* getComponent(int32_t index) override;
    void setTransform(ITransform* newTransform) override { transform = newTransform; }
    ITransform* getTransform() override { return transform; }
    void setObjectName(const char* name) override;
    const char* getObjectName() override { return objectName; }
    void reset() override;
    int32_t getUserValue() override { return userValue; }
    void setUserValue(int32_t value) override { userValue = value; }

    bool isInserted() const { return inserted != 0; }

    // The qualified names an object's log lines carry.
    struct tMethodNames {
        const char* setObjectName;
        const char* reset;
        const char* destroy;
    };

protected:
    // A variant with a fixed node name; it does not take a number.
    cObject(const char* nodeName, const tMethodNames* names);

    static bool slotInRange(int32_t index, const char* method);
    cObjectTreeComponent* getTree();
    // The steps of insert and remove; variants without the render-after-space-partition link pass false.
    void insertLinks(cDependencyGraph* graph, int32_t value, bool linkSpacePartitionToRender);
    void removeLinks(cDependencyGraph* graph, bool linkSpacePartitionToRender);
    void registerWorldMatrixTarget(int32_t index, IComponent* component);
    void unregisterWorldMatrixTarget(int32_t index, IComponent* component);

    const tMethodNames* names;
    IComponent* component[OBJECT_COMPONENT_SLOTS] = {};
    ITransform* transform = nullptr;
    char* objectName = nullptr;
    int32_t userValue = -1;
    uint8_t inserted = 0;
};

cBase* createObject();
