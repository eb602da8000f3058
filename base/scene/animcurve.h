#pragma once
#include <cstdint>
#include <vector>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

// A key-framed path for one moving thing: ten independent channels of
// {time, value} points evaluated with Catmull-Rom splines. Plain data: it
// does nothing per pass by itself. Stored as the text files "anims/%d.crv".
class cAnimCurve : public cBase {
public:
    enum tChannel : int32_t {
        LOC_X = 0,
        LOC_Y = 1,
        LOC_Z = 2,
        ROT_X = 3,
        ROT_Y = 4,
        ROT_Z = 5,
        QUAT_X = 6,
        QUAT_Y = 7,
        QUAT_Z = 8,
        QUAT_W = 9,
        CHANNEL_COUNT = 10,
    };
    // 1: rotation by angles (channels 3-5); 0: by quaternion (channels 6-9).
    enum tRotationMode : int32_t { ROTATION_QUATERNION = 0, ROTATION_ANGLES = 1 };

    cAnimCurve();
    ~cAnimCurve() override = default;

    void print() override {}

    virtual void setRotationMode(int32_t mode);
    virtual int32_t getRotationMode();
    // Inserted after every point whose time is equal or smaller; the new
    // point's index, -1 for a channel outside 0-9.
    virtual int32_t addControlPoint(int32_t channel, float time, float value);
    virtual void setControlPointValue(int32_t channel, uint32_t index, float value);
    // Re-sorts every channel by time; `index` follows the moved point.
    virtual void setControlPointTime(int32_t channel, uint32_t* index, float time);
    virtual void getQuaternion(Quat* out, float time);
    virtual float getValue(int32_t channel, float time);
    virtual uint32_t getNumControlPoints();
    virtual float getControlPointTime(uint32_t index);
    virtual void getControlPointValue(int32_t channel, uint32_t index, float* out);
    virtual void getControlPointValues(uint32_t index, float* out);
    virtual float getDuration();
    virtual bool save(const char* fileName);
    // A file that cannot be opened or does not hold ten well-formed
    // sections leaves the curve unchanged.
    virtual bool load(const char* fileName);

    uint32_t getChannelCount(int32_t channel) const;

private:
    struct tChannelPoints {
        std::vector<float> times;
        std::vector<float> values;
    };

    bool validChannel(int32_t channel) const { return channel >= 0 && channel < CHANNEL_COUNT; }
    // The index i of the segment [time(i-1), time(i)) holding `time`, 0 for none.
    static uint32_t findSegment(const std::vector<float>& times, float time);
    // The quaternion channels' values at one index; 0 where a channel is shorter.
    Vector4 quaternionPoint(uint32_t index) const;

    int32_t rotationMode = ROTATION_ANGLES;
    tChannelPoints channels[CHANNEL_COUNT];
};

cBase* createAnimCurve();
