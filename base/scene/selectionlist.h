#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

class IObject;

// The editor's selected objects. A selected object is tinted red and its
// transform keeps the object's "initPosition" and "initRotation" script
// parameters equal to its world placement. Objects must be deselected (or the
// list cleared) before they are destroyed.
class cSelectionList : public cBase {
public:
    cSelectionList();
    ~cSelectionList() override;
    cSelectionList(const cSelectionList&) = delete;
    cSelectionList& operator=(const cSelectionList&) = delete;

    void print() override {}
    virtual void select(IObject* object);
    virtual void deselect(IObject* object);
    virtual void clearSelection();
    virtual bool isSelected(IObject* object);
    virtual uint16_t getCount() { return objects.count; }
    virtual IObject* getSelected(uint16_t index);
    // The mean world translation (x, y, z, w) of the selection; returns the count.
    virtual uint16_t getCentre(Vector4* out);

private:
    // Hands the object back to its normal colour and unbinds its parameters.
    void release(IObject* object, Vector4* position);

    tCountedArray<IObject*, uint16_t> objects;
    tCountedArray<Vector4*, uint16_t> positions;
};

cBase* createSelectionList();
