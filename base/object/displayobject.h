#pragma once
#include "base/object/object.h"

// A scene object that also waits, in the dependency graph, for the display
// that made it; the display sets itself as parent right after creating it.
class cDisplayObject : public cObject {
public:
    cDisplayObject();
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;

    void setParentNode(IDependencyNode* node) { parent = node; }
    IDependencyNode* getParentNode() const { return parent; }

private:
    IDependencyNode* parent = nullptr;
};

cBase* createDisplayObject();
