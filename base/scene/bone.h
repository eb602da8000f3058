#pragma once
#include <cstdint>

#include "implementation/base/ibone.h"
#include "implementation/base/nodestate.h"
#include "platform/math/vectormath.h"

// One bone of a skeleton that a model file describes: six channels of
// key-framed values drive its animated transform, the first key of each
// channel gives its rest pose, and every pass it writes the skin matrix
// (animated world times inverse rest world) into its skin transform. The
// skeleton is shared by every instance of the model.
class alignas(16) cBone : public tNodeState<IBone> {
public:
    struct tKey {
        float time;
        float value;
        // Filled by root-motion extraction; 0 otherwise.
        float slope;
    };

    cBone();
    ~cBone() override;
    cBone(const cBone&) = delete;
    cBone& operator=(const cBone&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setComponent(int32_t index, IComponent* component) override;
    IComponent* detachComponent(int32_t index) override;
    IComponent* getComponent(int32_t index) override;
    void setTransform(ITransform* transform) override;
    ITransform* getTransform() override { return transform; }
    void setObjectName(const char* name) override;
    const char* getObjectName() override { return objectName; }
    void reset() override {}
    int32_t getUserValue() override { return userValue; }
    void setUserValue(int32_t value) override { userValue = value; }

    ITransform* getSecondTransform() override { return bindTransform; }
    void setBoneIndex(int32_t index) override { boneIndex = index; }
    int32_t getBoneIndex() override { return boneIndex; }
    void addKey(uint8_t channel, float time, float value) override;
    ITransform* getBindTransform() override { return bindTransform; }
    ITransform* getSkinTransform() override { return skinTransform; }

    // The value of a channel's keys at time t, interpolated inside the
    // animation range [rangeStart, rangeEnd].
    static float evaluate(const tKey* keys, uint32_t nKey, float t, float rangeStart, float rangeEnd);
    // The index i of the segment (key i-1, key i] that holds t, or 0 for none.
    static uint32_t findSegment(const tKey* keys, uint32_t nKey, float t);

    // What the skin animation component works on.
    void startAnimation(float start, float end);
    uint32_t getKeyCount(uint8_t channel) const { return channel < NUM_CHANNELS ? nKey[channel] : 0; }
    tKey* getKeys(uint8_t channel) { return channel < NUM_CHANNELS ? keys[channel] : nullptr; }
    float getTime() const { return time; }
    void setTime(float t) { time = t; }
    float getRangeStart() const { return rangeStart; }
    float getRangeEnd() const { return rangeEnd; }
    bool isInserted() const { return inserted != 0; }
    const Matrix4& getAnimWorld() const { return animWorld; }
    const Matrix4& getBindWorld() const { return bindWorld; }
    // The child bones, in the order of the object tree component.
    uint16_t getNChildBone();
    cBone* getChildBone(uint16_t index);

private:
    void registerWorldMatrixTarget(int32_t index, IComponent* component, bool on);

    tKey* keys[NUM_CHANNELS] = {};
    uint32_t nKey[NUM_CHANNELS] = {};
    IComponent* component[OBJECT_COMPONENT_SLOTS] = {};
    ITransform* transform = nullptr;
    ITransform* bindTransform = nullptr;
    ITransform* skinTransform = nullptr;
    char* objectName = nullptr;
    int32_t boneIndex = -1;
    int32_t userValue = -1;
    float time = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    uint8_t inserted = 0;
    Matrix4 bindWorld = Matrix4::identity();
    Matrix4 animWorld = Matrix4::identity();
};

cBase* createBone();
