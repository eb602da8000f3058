#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IObject;

// The instance side of a loaded level, as texts and other owners of level
// instances use it.
class ILevel : public cBase {
public:
    virtual void hideObject(IObject* object, int32_t flags) = 0;
    virtual void showObject(IObject* object, int32_t flags) = 0;
    // A new instance of a pooled object; it follows `owner`'s transform.
    virtual IObject* createInstance(int32_t objectId, const char* name, IObject* owner) = 0;
    virtual void releaseInstance(IObject* instance) = 0;
};
