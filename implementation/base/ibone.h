#pragma once
#include "implementation/base/iobject.h"

// A bone carries a second transform besides its object transform; a bone
// hung under another bone follows it with both.
class IBone : public IObject {
public:
    IBone() { classId = ClassID::BONE; }
    virtual ITransform* getSecondTransform() = 0;
};
