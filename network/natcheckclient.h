#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// The client side of the NAT check; it has no transport yet.
class cNatCheckClient : public cBase {
public:
    cNatCheckClient() { classId = ClassID::NETWORK_NATCHECKCLIENT; }
    void print() override {}

    virtual bool reservedRequestA(int32_t value) { return (void)value, false; }
    virtual bool reservedRequestB(int32_t value) { return (void)value, false; }
    virtual void reservedStep() {}
    virtual bool reservedQueryA() { return false; }
    virtual int32_t reservedQueryB() { return 0; }
};

cBase* createNatCheckClient();
