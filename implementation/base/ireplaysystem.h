#pragma once
#include "implementation/kernel/base.h"

// The replay service (class ID 124). While it plays back, recorded motion must
// not be overwritten by the live scene.
class IReplaySystem : public cBase {
public:
    virtual bool isActive() = 0;
};
