#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

// A camera's projection: pushes the matrix (or its inverse) to every
// registered target whenever one of the setters runs. Left-handed, clip depth 0..1.
class cProjection : public cBase {
public:
    enum tMode : int32_t { ORTHOGRAPHIC = 0, PERSPECTIVE = 1, NONE = 2 };

    cProjection();
    void print() override {}
    virtual void setOrthographic(float width, float height, float depth);
    // With depthA the far and depthB the near distance, near maps to 0 and far to 1.
    virtual void setPerspective(float fieldOfView, float depthA, float depthB);
    // Kinds 0 and 2: the matrix as 16 floats; 1 and 3: its inverse; 4 is not supported.
    virtual void registerUpdatePointer(int32_t kind, float* target, float aspectRatio);
    virtual void unregisterUpdatePointer(float* target);

    int32_t getMode() const { return mode; }
    uint32_t getUpdatePointerCount() const { return records.count; }
    // The matrix for one aspect ratio in the current mode (identity in mode NONE).
    Matrix4 buildMatrix(float aspectRatio) const;

private:
    struct tRecord {
        int32_t kind;
        float aspectRatio;
        float* target;
    };
    void updateUpdatePointer(const tRecord& record);
    void updateAll();

    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t mode = NONE;
    tCountedArray<tRecord> records;
};

cBase* createProjection();
