#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// The client side of the build tool's link; it has no transport yet.
class cBuildToolClient : public cBase {
public:
    cBuildToolClient() { classId = ClassID::NETWORK_BUILDTOOLCLIENT; }
    void print() override {}

    virtual bool reservedRequest(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return (void)a, (void)b, (void)c, (void)d, false;
    }
};

cBase* createBuildToolClient();
