#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class IObject;
class IUvData;

// Switches an object's texture-coordinate offset between key frames over
// time. The frames are absolute {time, u, v}; named animations each cover a
// run of them. The owner's render component reads the current offset through
// the record handed to it in setObject.
class cUvAnimComponent : public tNodeState<IComponent> {
public:
    static constexpr uint8_t NO_ANIMATION = 255;

    cUvAnimComponent();
    ~cUvAnimComponent() override;
    cUvAnimComponent(const cUvAnimComponent&) = delete;
    cUvAnimComponent& operator=(const cUvAnimComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setObject(IObject* owner) override;
    virtual void setActiveFrame(uint16_t frame);
    virtual void playAnimation(const char* name, uint8_t loop, uint8_t randomStart);
    virtual bool stopAnimation();
    virtual void pauseAnimation(uint8_t pause);
    virtual bool isFinished() { return finished != 0; }
    virtual uint8_t getNumAnimations() { return animations.count; }
    virtual uint8_t getAnimationId(const char* name);
    virtual const char* getAnimationName(uint8_t id);
    virtual uint16_t getAnimationStartingFrame(uint8_t id);
    virtual uint16_t getAnimationLength(uint8_t id);
    virtual float getAnimationDuration(uint8_t id);
    virtual void setSpeed(float newSpeed) { speed = newSpeed; }

    void addFrame(float frameTime, float u, float v);
    uint8_t addAnimation(const char* name, uint16_t firstFrame, uint16_t frameCount);

    // What the render component is handed, and the clock.
    const IUvData* getUvData() const { return uv; }
    float getTime() const { return time; }
    uint16_t getNumFrames() const { return frames.count; }
    uint8_t getActiveAnimation() const { return activeAnimation; }
    bool isPlaying() const { return playing != 0; }

private:
    struct tAnimation {
        char* name;
        uint16_t firstFrame;
        uint16_t frameCount;
        float duration;
    };
    struct tFrame {
        float time, u, v;
    };

    bool animationInRange(uint8_t id, const char* method);
    void showFrame(uint16_t frame);

    IObject* object = nullptr;
    // The 8-bit count keeps 255 free as "no animation".
    tCountedArray<tAnimation, uint8_t> animations;
    tCountedArray<tFrame, uint16_t> frames;
    IUvData* uv = nullptr;
    float time = 0.0f;
    float speed = 1.0f;
    uint8_t activeAnimation = NO_ANIMATION;
    uint8_t playing = 0;
    uint8_t loop = 0;
    uint8_t inserted = 0;
    uint8_t finished = 1;
};

cBase* createUvAnimComponent();
