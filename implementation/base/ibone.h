#pragma once
#include <cstdint>

#include "implementation/base/iobject.h"

// A bone of a skeleton: its object transform is the animated pose, a second
// transform holds the rest pose, and a third carries the skin matrix that the
// skin animation component reads. A bone hung under another bone follows it
// with both the animated and the rest pose.
class IBone : public IObject {
public:
    // The channels of a bone's keys: position x, y, z, rotation x, y, z (radians).
    enum : uint8_t { CHANNEL_POSITION_X = 0, CHANNEL_POSITION_Z = 2, NUM_CHANNELS = 6 };

    IBone() { classId = ClassID::BONE; }
    // The rest-pose transform (the same as getBindTransform).
    virtual ITransform* getSecondTransform() = 0;
    virtual void reservedBoneHook(int32_t value) { (void)value; }
    virtual void setBoneIndex(int32_t index) = 0;
    virtual int32_t getBoneIndex() = 0;
    virtual void addKey(uint8_t channel, float time, float value) = 0;
    virtual ITransform* getBindTransform() = 0;
    virtual ITransform* getSkinTransform() = 0;
};
