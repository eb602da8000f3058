#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

// The state most dependency nodes keep for the graph: its per-node record and
// a valid flag (1 at construction) behind the five operations that use them.
template <typename Interface>
class tNodeState : public Interface {
public:
    tGraphNodeData* getGraphNodeData() override { return graphNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { graphNodeData = data; }
    bool isValid() override { return valid != 0; }
    void invalidate() override { valid = 0; }
    void validate() override { valid = 1; }

protected:
    tGraphNodeData* graphNodeData = nullptr;
    uint8_t valid = 1;
};
