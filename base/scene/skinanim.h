#pragma once
#include <cstdint>

#include "implementation/base/icomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

class cBone;
class cWin32KernelTimer;
class IBone;
class IObject;
class IRenderComponent;
class ISkinData;

// Plays named animations (time ranges of a skeleton's keys) on one instance
// of a skinned model and hands its render component one skin matrix per
// bone. The bones and the skin object belong to the model and the instance.
class cSkinAnimComponent : public tNodeState<IComponent> {
public:
    static constexpr uint8_t MAX_ANIMATIONS = 255;

    cSkinAnimComponent();
    ~cSkinAnimComponent() override;
    cSkinAnimComponent(const cSkinAnimComponent&) = delete;
    cSkinAnimComponent& operator=(const cSkinAnimComponent&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setObject(IObject* owner) override;

    // queue non-zero: start when the active animation passes its end.
    virtual void playAnimation(const char* name, float queue, uint8_t loop);
    // The name is the caller's text and is not copied.
    virtual void addAnimation(const char* name, float start, float end);
    virtual void setSkinObject(IObject* skin, IBone* root);
    // Null when none is active; atEnd tells whether the clock stands at its end.
    virtual const char* getActiveAnimation(uint8_t* atEnd);
    virtual float getRootVelocity(uint8_t channel);
    virtual uint32_t getNumBones() { return bones.count; }
    virtual cBone* getBone(uint32_t index);

    float getTime() const { return time; }
    uint8_t getNumAnimations() const { return animations.count; }
    // Null past the end of the list.
    const char* getAnimationName(uint8_t index) const { return index < animations.count ? animations[index].name : nullptr; }
    bool isInserted() const { return inserted != 0; }
    const ISkinData* getSkinData() const { return skinData; }
    const Matrix4* getMatrices() const { return matrices; }

private:
    struct tAnimation {
        const char* name;
        float start;
        float end;
    };

    int32_t findAnimation(const char* name) const;
    void collectBones(cBone* bone);
    void convertRootKeys(uint8_t channel, float start, float end);
    void releaseSkin();

    const char* nextAnim = nullptr;
    float playNext = 0.0f;
    float time = 0.0f;
    tCountedArray<tAnimation, uint8_t> animations;
    cWin32KernelTimer* timer = nullptr;
    float endTime = 0.0f;
    float startTime = 0.0f;
    IObject* skin = nullptr;
    cBone* rootBone = nullptr;
    int32_t activeAnimation = -1;
    tCountedArray<cBone*, uint32_t> bones;
    Matrix4* matrices = nullptr;
    ISkinData* skinData = nullptr;
    IRenderComponent* renderComponent = nullptr;
    // The graph and timer node linked in insert, so remove takes back exactly those links.
    cDependencyGraph* graph = nullptr;
    IDependencyNode* timerNode = nullptr;
    uint8_t loop = 1;
    uint8_t nextLoop = 0;
    uint8_t inserted = 0;
};

cBase* createSkinAnimComponent();
