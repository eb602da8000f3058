/*
 * Plays key-framed channels on a bone and turns the result into transforms for skinning. addKey
 * fills the channels, startAnimation sets the clock and the range, and resolve advances the clock,
 * evaluates the channels and writes the animated, rest and skin transforms. The two world matrices
 * come back through pointers registered with the transforms in the constructor, so resolve reads
 * them without assigning them. An inserted bone has to go through remove before it is destroyed.
 */
#include "base/scene/bone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

// Numbers the bones' node names for the whole process.
int32_t boneCounter = 0;

// The bone clock runs at four times real time and starts over after ten.
constexpr float BONE_CLOCK_SCALE = 4.0f;
// Compared with the scaled clock, so a run from 0 to 10 lasts 2.5 seconds of real time.
constexpr float BONE_CLOCK_WRAP = 10.0f;

} // namespace

cBone::cBone()
{
    classId = ClassID::BONE;
    // Wide enough for any running number, not only for the first 999.
    char name[24];
    std::snprintf(name, sizeof(name), "%d# Bone", ++boneCounter);
    setName(name);
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    bindTransform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    skinTransform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (bindTransform) bindTransform->registerUpdatePointer(&bindWorld, UPDATE_WORLD_MATRIX);
    if (transform) transform->registerUpdatePointer(&animWorld, UPDATE_WORLD_MATRIX);
}

cBone::~cBone()
{
    KASSERT(MODULE_BASE, "cBone::~cBone", inserted == 0);
    // Children go first, since the list of them lives in the tree component that the loop below
    // releases.
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT])) {
        for (uint16_t i = 0; i < tree->getNChild(); ++i) releaseKernelObject(tree->getChild(i));
    }
    for (int32_t i = 0; i < OBJECT_COMPONENT_SLOTS; ++i) {
        if (!component[i]) continue;
        // The script component is only told that its object is gone, and the input component is
        // just dropped from its slot; the bone releases neither.
        if (i == OBJECT_SCRIPT_COMPONENT) {
            component[i]->setObject(nullptr);
        } else if (i != OBJECT_INPUT_COMPONENT) {
            // Must come before the release: the registered target is memory the component hands
            // out, and the transform would otherwise keep its address.
            registerWorldMatrixTarget(i, component[i], false);
            releaseKernelObject(component[i]);
        }
        component[i] = nullptr;
    }
    // animWorld and bindWorld are members of this bone, so the transforms have to forget their
    // addresses before it goes.
    if (transform) transform->unRegisterUpdatePointer(&animWorld);
    if (bindTransform) bindTransform->unRegisterUpdatePointer(&bindWorld);
    releaseKernelObject(skinTransform);
    releaseKernelObject(bindTransform);
    releaseKernelObject(transform);
    for (uint8_t c = 0; c < NUM_CHANNELS; ++c) std::free(keys[c]);
    delete[] objectName;
}

// Only the render and light slots have a matrix to feed; other slots leave target null and nothing
// happens. Both directions ask the component for its pointer, so it must return the same one each
// time.
void cBone::registerWorldMatrixTarget(int32_t index, IComponent* c, bool on)
{
    if (!transform || !c) return;
    float* target = nullptr;
    if (index == OBJECT_RENDER_COMPONENT) {
        if (auto* render = dynamic_cast<IRenderComponent*>(c)) target = render->getWorldMatrixPointer();
    } else if (index == OBJECT_LIGHT_COMPONENT) {
        if (auto* light = dynamic_cast<ILightComponent*>(c)) target = light->getWorldMatrixPointer();
    }
    if (!target) return;
    if (on) transform->registerUpdatePointer(target, UPDATE_WORLD_MATRIX_FLOATS);
    else transform->unRegisterUpdatePointer(target);
}

void cBone::setComponent(int32_t index, IComponent* c)
{
    if (!KCHECK(MODULE_BASE, "cBone::setComponent", index >= 0 && index < OBJECT_COMPONENT_SLOTS)) return;
    if (component[index] && component[index] != c) registerWorldMatrixTarget(index, component[index], false);
    component[index] = c;
    if (!c) return;
    registerWorldMatrixTarget(index, c, true);
    c->setObject(this);
}

IComponent* cBone::detachComponent(int32_t index)
{
    if (!KCHECK(MODULE_BASE, "cBone::detachComponent", index >= 0 && index < OBJECT_COMPONENT_SLOTS)) return nullptr;
    IComponent* c = component[index];
    registerWorldMatrixTarget(index, c, false);
    component[index] = nullptr;
    return c;
}

IComponent* cBone::getComponent(int32_t index)
{
    if (!KCHECK(MODULE_BASE, "cBone::getComponent", index >= 0 && index < OBJECT_COMPONENT_SLOTS)) return nullptr;
    return component[index];
}

void cBone::setTransform(ITransform*)
{
    // The bone's three transforms are wired to each other and to the skin table.
    KASSERT_FAILED(MODULE_BASE, "cBone::setTransform");
}

void cBone::setObjectName(const char* name)
{
    KASSERT(MODULE_BASE, "cBone::setObjectName", name != NULL);
    delete[] objectName;
    objectName = name ? duplicateString(name) : nullptr;
}

void cBone::addKey(uint8_t channel, float keyTime, float value)
{
    const char* method = "cBone::addKey";
    if (!KCHECK(MODULE_BASE, method, channel < NUM_CHANNELS)) return;
    // realloc on a null array allocates the first key. On failure the old block stays valid, so
    // the result is checked before keys[channel] is overwritten.
    auto* grown = static_cast<tKey*>(std::realloc(keys[channel], sizeof(tKey) * (nKey[channel] + 1)));
    if (!grown) {
        KLOG_ERR(MODULE_BASE, method, "out of memory for key %u of channel %u", nKey[channel], unsigned(channel));
        return;
    }
    keys[channel] = grown;
    grown[nKey[channel]++] = tKey{keyTime, value, 0.0f};
}

void cBone::startAnimation(float start, float end)
{
    time = start;
    rangeStart = start;
    rangeEnd = end;
}

// Counts every child in the tree; getChildBone returns null for one that isn't a cBone, so loops
// over this count must check.
uint16_t cBone::getNChildBone()
{
    auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT]);
    return tree ? tree->getNChild() : 0;
}

cBone* cBone::getChildBone(uint16_t index)
{
    auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT]);
    if (!tree || index >= tree->getNChild()) return nullptr;
    return dynamic_cast<cBone*>(tree->getChild(index));
}

void cBone::insert(cDependencyGraph*, int32_t)
{
    inserted = 1;
}

void cBone::remove(cDependencyGraph* graph)
{
    if (!inserted || !graph) return;
    // Cleared before the walk, so a second call returns at once; the destructor's assertion also
    // relies on it.
    inserted = 0;
    for (int32_t i = 0; i < OBJECT_COMPONENT_SLOTS; ++i) {
        IComponent* c = component[i];
        if (!c || i == OBJECT_SCRIPT_COMPONENT || i == OBJECT_INPUT_COMPONENT) continue;
        if (i != OBJECT_PHYSICS_COMPONENT && i != OBJECT_TREE_COMPONENT) graph->removeLink(this, c);
        c->remove(graph);
    }
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT])) {
        for (uint16_t i = 0; i < tree->getNChild(); ++i) {
            IObject* child = tree->getChild(i);
            graph->removeLink(this, child);
            child->remove(graph);
        }
    }
}

uint32_t cBone::findSegment(const tKey* k, uint32_t n, float t)
{
    // With key times 0, 1 and 3, t = 1 gives 1, t = 2 gives 2, and t = 4 gives 0. Index 0 can mean
    // none because the first segment is 1.
    for (uint32_t i = 1; i < n; ++i)
        if (k[i - 1].time < t && t <= k[i].time) return i;
    return 0;
}

float cBone::evaluate(const tKey* k, uint32_t n, float t, float start, float end)
{
    if (n == 0) return 0.0f;
    const uint32_t i = findSegment(k, n, t);
    // Outside all segments, or with a single key, the last key's value holds.
    if (i == 0) return k[n - 1].value;
    // Never zero: findSegment only accepts a segment whose start lies before t and whose end
    // doesn't.
    const float span = k[i].time - k[i - 1].time;
    const float s = (t - k[i - 1].time) / span;
    const float p1 = k[i - 1].value, p2 = k[i].value;
    // Neighbours outside the animation's range would pull the curve towards
    // another animation's keys: the segment's own ends stand in for them.
    const float p0 = i >= 2 && k[i - 2].time > start ? k[i - 2].value : p1;
    const float p3 = i + 1 < n && k[i + 1].time < end ? k[i + 1].value : p2;
    // Catmull-Rom spline: s = 0 gives p1 and s = 1 gives p2, so the curve passes through its keys.
    // For p0 to p3 = 0, 10, 20, 20, s = 0.5 gives 0.5 * (20 + 10 + 2.5 - 1.25) = 15.625.
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s * s +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s * s * s);
}

bool cBone::resolve()
{
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER))
        time += BONE_CLOCK_SCALE * timer->getDeltaSeconds();
    if (time > BONE_CLOCK_WRAP) time = 0.0f;

    float now[NUM_CHANNELS], rest[NUM_CHANNELS];
    for (uint8_t c = 0; c < NUM_CHANNELS; ++c) {
        now[c] = evaluate(keys[c], nKey[c], time, rangeStart, rangeEnd);
        rest[c] = nKey[c] ? keys[c][0].value : 0.0f;
    }
    if (transform) {
        transform->setPosition(Vector4(now[0], now[1], now[2], 0.0f));
        transform->setRotation(Matrix3::rotationZYX(Vector3(now[3], now[4], now[5])));
    }
    if (bindTransform) {
        bindTransform->setPosition(Vector4(rest[0], rest[1], rest[2], 0.0f));
        bindTransform->setRotation(Matrix3::rotationZYX(Vector3(rest[3], rest[4], rest[5])));
    }
    if (skinTransform) {
        // Undoes the rest pose and then applies the animated one: with no rotation, a rest x of 2
        // and an animated x of 5 give a skin x of 3. If both poses match, the skin matrix is the
        // identity.
        const Matrix4 skin = animWorld * inverse(bindWorld);
        const Vector4 t = skin.getTranslation();
        skinTransform->setPosition(Vector4(t.x, t.y, t.z, 0.0f));
        skinTransform->setRotation(skin.getUpper3x3());
    }
    valid = 1;
    return true;
}

cBase* createBone()
{
    return new cBone();
}
