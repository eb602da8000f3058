#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IGeometry;

// What a pooled object is made of: parallel lists of material names and geometries.
struct tInstancePoolRecord {
    uint8_t count;
    const char** materialNames;
    IGeometry** geometries;
};

// The shared scene objects that levels instance (INSTANCE_POOL). Only the
// registration side is declared here: it is all its present callers use.
class IInstancePool : public cBase {
public:
    IInstancePool() { classId = ClassID::INSTANCE_POOL; }
    // The id of the object registered under `key`; the pool does not take the geometries over.
    virtual int32_t registerObject(const tInstancePoolRecord& record, const char* key) = 0;
    virtual void releaseObject(int32_t objectId) = 0;
};
