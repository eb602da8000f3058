#pragma once
#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

class IObject;
class ILodData;

// An object with a box. All boxes draw one shared unit-box LOD data with the
// material "box", made by the first box and kept until the base subsystem
// shuts down.
class cBoxDisplay : public cBase {
public:
    cBoxDisplay();
    ~cBoxDisplay() override;
    cBoxDisplay(const cBoxDisplay&) = delete;
    cBoxDisplay& operator=(const cBoxDisplay&) = delete;

    void print() override {}
    virtual IObject* getObject() { return object; }
    virtual void setSize(const Vector4& extents);

    static ILodData* getSharedLodData();
    // Frees the shared box data while the material manager still runs.
    static void releaseSharedLodData();

private:
    IObject* object = nullptr;
};

cBase* createBox();
