#include "base/scene/skinanim.h"

#include <cstring>

#include "base/scene/bone.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

cSkinAnimComponent::cSkinAnimComponent()
{
    classId = ClassID::SKINANIM_COMPONENT;
    timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
}

cSkinAnimComponent::~cSkinAnimComponent()
{
    // The graph would keep a dangling node: whoever inserted the component removes it first.
    KASSERT(MODULE_BASE, "cSkinAnimComponent::~cSkinAnimComponent", inserted == 0);
    releaseSkin();
}

void cSkinAnimComponent::releaseSkin()
{
    // The bones are shared by every instance of the model and outlive this
    // component: they must stop writing into the table before it goes.
    for (uint32_t i = 0; i < bones.count; ++i) {
        ITransform* skinTransform = bones[i]->getSkinTransform();
        const int32_t index = bones[i]->getBoneIndex();
        if (skinTransform && index >= 0 && uint32_t(index) < bones.count)
            skinTransform->unRegisterUpdatePointer(matrices + index);
    }
    if (renderComponent) renderComponent->setSkinData(nullptr);
    renderComponent = nullptr;
    delete skinData;
    skinData = nullptr;
    delete[] matrices;
    matrices = nullptr;
    bones.clear();
}

void cSkinAnimComponent::setObject(IObject* object)
{
    KASSERT(MODULE_BASE, "cSkinAnimComponent::setObject", object != skin);
}

void cSkinAnimComponent::collectBones(cBone* bone)
{
    if (!bone) return;
    if (!bones.append(bone)) {
        KLOG_ERR(MODULE_BASE, "cSkinAnimComponent::setSkinObject", "out of memory for bone %u", bones.count);
        return;
    }
    for (uint16_t i = 0; i < bone->getNChildBone(); ++i) collectBones(bone->getChildBone(i));
}

void cSkinAnimComponent::setSkinObject(IObject* newSkin, IBone* root)
{
    const char* method = "cSkinAnimComponent::setSkinObject";
    releaseSkin();
    skin = newSkin;
    rootBone = dynamic_cast<cBone*>(root);
    collectBones(rootBone);

    const uint32_t n = bones.count;
    matrices = n ? new Matrix4[n] : nullptr;
    for (uint32_t i = 0; i < n; ++i) matrices[i] = Matrix4::identity();

    IComponent* slot = skin ? skin->getComponent(OBJECT_RENDER_COMPONENT) : nullptr;
    renderComponent = dynamic_cast<IRenderComponent*>(slot);
    KASSERT(MODULE_BASE, method, renderComponent != NULL);
    skinData = new ISkinData();
    skinData->nMatrix = n;
    skinData->matrices = matrices;
    if (renderComponent) renderComponent->setSkinData(skinData);

    for (uint32_t i = 0; i < n; ++i) {
        const int32_t index = bones[i]->getBoneIndex();
        // A bone number from the model file outside the table would write past it.
        if (index < 0 || uint32_t(index) >= n) {
            KLOG_ERR(MODULE_BASE, method, "Bone index %d out of range 0..%u: bone has no skin matrix", index, n - 1);
            continue;
        }
        if (ITransform* skinTransform = bones[i]->getSkinTransform())
            skinTransform->registerUpdatePointer(matrices + index, UPDATE_WORLD_MATRIX_FLOATS);
    }
}

cBone* cSkinAnimComponent::getBone(uint32_t idx)
{
    uint32_t nBones = bones.count;
    if (!KCHECK(MODULE_BASE, "cSkinAnimComponent::getBone", idx < nBones)) return nullptr;
    return bones[idx];
}

int32_t cSkinAnimComponent::findAnimation(const char* name) const
{
    if (!name) return -1;
    for (uint8_t i = 0; i < animations.count; ++i)
        if (animations[i].name && std::strcmp(animations[i].name, name) == 0) return i;
    return -1;
}

void cSkinAnimComponent::convertRootKeys(uint8_t channel, float start, float end)
{
    const uint32_t n = rootBone->getKeyCount(channel);
    cBone::tKey* k = rootBone->getKeys(channel);
    if (n == 0 || !k) return;
    int64_t first = -1, last = -1;
    for (uint32_t j = 0; j < n; ++j) {
        if (k[j].time < start || k[j].time > end) continue;
        if (first < 0 || k[j].time < k[first].time) first = j;
        if (last < 0 || k[j].time >= k[last].time) last = j;
    }
    if (first < 0) first = last = 0;
    // Rising order: each key reads its successor before that one is converted.
    for (int64_t j = first - 1; j <= last + 1; ++j) {
        if (j < 0 || uint64_t(j) + 1 >= n) continue;
        const float span = k[j + 1].time - k[j].time;
        // Two keys at one time have no speed between them.
        k[j].slope = span != 0.0f ? (k[j].value - k[j + 1].value) / span : 0.0f;
        k[j].value = k[j].value - k[j + 1].value;
    }
}

void cSkinAnimComponent::addAnimation(const char* name, float start, float end)
{
    const char* method = "cSkinAnimComponent::addAnimation";
    int32_t index = findAnimation(name);
    if (index < 0) {
        if (!animations.append(tAnimation{name, start, end})) {
            KLOG_ERR(MODULE_BASE, method, "Animation %s not added: %u animations listed", name ? name : "(null)",
                     unsigned(animations.count));
            return;
        }
        index = animations.count - 1;
    }
    animations[uint8_t(index)] = tAnimation{name, start, end};
    if (!rootBone) return;
    convertRootKeys(IBone::CHANNEL_POSITION_X, start, end);
    convertRootKeys(IBone::CHANNEL_POSITION_Z, start, end);
}

void cSkinAnimComponent::playAnimation(const char* name, float queue, uint8_t loopFlag)
{
    const bool active = activeAnimation >= 0;
    if (active && loopFlag && name && std::strcmp(animations[uint8_t(activeAnimation)].name, name) == 0) return;
    if (queue != 0.0f && active) {
        nextAnim = name;
        nextLoop = loopFlag;
        playNext = queue;
        return;
    }
    loop = loopFlag;
    const int32_t index = findAnimation(name);
    if (index >= 0) {
        activeAnimation = index;
        startTime = animations[uint8_t(index)].start;
        endTime = animations[uint8_t(index)].end;
        time = startTime;
        for (uint32_t i = 0; i < bones.count; ++i) bones[i]->startAnimation(startTime, endTime);
    }
    playNext = 0.0f;
}

const char* cSkinAnimComponent::getActiveAnimation(uint8_t* atEnd)
{
    if (activeAnimation < 0) return nullptr;
    if (atEnd) *atEnd = time == endTime ? 1 : 0;
    return animations[uint8_t(activeAnimation)].name;
}

float cSkinAnimComponent::getRootVelocity(uint8_t channel)
{
    if (!rootBone || channel >= IBone::NUM_CHANNELS) return 0.0f;
    const uint32_t n = rootBone->getKeyCount(channel);
    const cBone::tKey* k = rootBone->getKeys(channel);
    const uint32_t i = cBone::findSegment(k, n, time);
    return i ? k[i].slope : 0.0f;
}

void cSkinAnimComponent::insert(cDependencyGraph* target, int32_t)
{
    if (inserted || !target) return;
    inserted = 1;
    graph = target;
    timerNode = kernelService<IDependencyNode>(ClassID::TIMER);
    if (timerNode) graph->addLink(timerNode, this, 1, 0);
    if (rootBone) graph->addLink(this, rootBone, 1, 0);
    // Each bone poses after its parent: without these links only the root
    // would ever be resolved and the rest of the skeleton would stand still.
    for (uint32_t i = 0; i < bones.count; ++i)
        for (uint16_t c = 0; c < bones[i]->getNChildBone(); ++c)
            if (cBone* child = bones[i]->getChildBone(c)) graph->addLink(bones[i], child, 1, 0);
    for (uint32_t i = 0; i < bones.count; ++i) bones[i]->insert(graph, 1);
}

void cSkinAnimComponent::remove(cDependencyGraph* target)
{
    // The graph must not keep resolving a component that is gone; the bones
    // are shared with other instances and keep their own state. A level
    // inserts its instances through its loading stand-in, which hands the
    // links on to the kernel graph and is gone by the time they are taken
    // back: the links come out of the graph the caller names.
    if (!inserted || !target) return;
    if (timerNode) target->removeLink(timerNode, this);
    if (rootBone) target->removeLink(this, rootBone);
    for (uint32_t i = 0; i < bones.count; ++i)
        for (uint16_t c = 0; c < bones[i]->getNChildBone(); ++c)
            if (cBone* child = bones[i]->getChildBone(c)) target->removeLink(bones[i], child);
    inserted = 0;
    graph = nullptr;
    timerNode = nullptr;
}

bool cSkinAnimComponent::resolve()
{
    if (timer) time += timer->getDeltaSeconds();
    if (time > endTime) {
        if (playNext == 0.0f) {
            time = loop ? startTime : endTime;
        } else {
            if (KCHECK(MODULE_BASE, "cSkinAnimComponent::resolve", nextAnim != NULL)) {
                playAnimation(nextAnim, 0.0f, nextLoop);
            } else {
                playNext = 0.0f;
            }
        }
    }
    valid = 1;
    return true;
}

cBase* createSkinAnimComponent()
{
    return new cSkinAnimComponent();
}
