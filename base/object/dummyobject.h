#pragma once
#include "base/object/object.h"

// An object that always has an object tree component: the root of a model's
// surfaces. Its slots only hold components; its transform feeds no
// component's world matrix.
class cDummyObject : public cObject {
public:
    cDummyObject();
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    void setComponent(int32_t index, IComponent* component) override;
    IComponent* detachComponent(int32_t index) override;
};

cBase* createDummyObject();
