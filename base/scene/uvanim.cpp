/*
 * Steps a texture offset through key frames as the timer advances. Frames are added first, then
 * named runs over them, and playAnimation picks a run and puts the clock on one of its frames.
 * After that resolve does the work on each pass: it advances the clock, wraps or stops at the end
 * of the run, finds the frame for the clock and writes it into the one offset record that the
 * render component was given. Clock and frame times share one absolute scale, so a run need not
 * begin at zero.
 */
#include "base/scene/uvanim.h"

#include <cmath>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"

namespace {

IRenderComponent* renderComponentOf(IObject* owner)
{
    // Gives null for no owner, no such component or one of another type, so callers need a single
    // test.
    if (!owner) return nullptr;
    return dynamic_cast<IRenderComponent*>(owner->getComponent(OBJECT_RENDER_COMPONENT));
}

} // namespace

cUvAnimComponent::cUvAnimComponent()
{
    classId = ClassID::UV_ANIM_COMPONENT;
    valid = 0;
    uv = new IUvData();
}

// The owner is asked for its render component here, so object must be null or still alive.
cUvAnimComponent::~cUvAnimComponent()
{
    // The renderer must not read the offset once it is freed.
    if (IRenderComponent* render = renderComponentOf(object)) render->setUvData(nullptr);
    for (uint8_t i = 0; i < animations.count; ++i) delete[] animations[i].name;
    delete uv;
}

void cUvAnimComponent::setObject(IObject* owner)
{
    object = owner;
    if (IRenderComponent* render = renderComponentOf(object)) render->setUvData(uv);
}

void cUvAnimComponent::insert(cDependencyGraph* graph, int32_t value)
{
    // The flag lets a repeated insert pass without adding a second link; remove clears it.
    if (inserted || !graph) return;
    inserted = 1;
    if (auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER))
        graph->addLink(timerNode, this, uint8_t(value), 0);
}

void cUvAnimComponent::remove(cDependencyGraph* graph)
{
    if (!inserted || !graph) return;
    inserted = 0;
    if (auto* timerNode = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timerNode, this);
}

bool cUvAnimComponent::resolve()
{
    if (!playing || activeAnimation == NO_ANIMATION) {
        valid = 1;
        return false;
    }
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    if (timer) time += speed * timer->getDeltaSeconds();

    // Copied: stopping below forgets the active animation, but this pass
    // still shows its frame.
    const tAnimation animation = animations[activeAnimation];
    const uint16_t first = animation.firstFrame;
    const float start = frames[first].time;
    const float duration = animation.duration;
    if (time >= start + duration) {
        if (loop) {
            // Wrapped in one step rather than by repeated subtraction: a long
            // frame must not cost a loop per period, and a zero-length
            // animation would never leave it.
            if (duration > 0.0f) {
                // With start 0.25, duration 0.5 and time 0.8, the remainder of 0.55 is 0.05 and
                // the clock becomes 0.3.
                time = start + std::fmod(time - start, duration);
                // Rounding can put the sum back on the end of the run; the clock then goes to the
                // start so that it stays inside.
                if (time >= start + duration || time < start) time = start;
            } else {
                time = start;
            }
        } else {
            // The clock stays past the end, so with evenly spaced frames the search below settles
            // on the last one.
            stopAnimation();
        }
    }

    // Starts one past the first frame and steps back when showing, so a clock before the run still
    // gives its first frame. With frames at 0.25 and 0.5, a clock of 0.4 shows the former and 0.6
    // the latter.
    uint32_t i = uint32_t(first) + 1;
    const uint32_t end = uint32_t(first) + animation.frameCount;
    while (i < end && time >= frames[uint16_t(i)].time) ++i;
    showFrame(uint16_t(i - 1));

    valid = 1;
    return true;
}

void cUvAnimComponent::showFrame(uint16_t frame)
{
    uv->offset[0] = frames[frame].u;
    uv->offset[1] = frames[frame].v;
    uv->offset[2] = 0.0f;
}

void cUvAnimComponent::addFrame(float frameTime, float u, float v)
{
    if (!frames.append(tFrame{frameTime, u, v}))
        KLOG_ERR(MODULE_BASE, "cUvAnimComponent::addFrame", "Cannot add frame: %u frames listed", unsigned(frames.count));
}

uint8_t cUvAnimComponent::addAnimation(const char* name, uint16_t firstFrame, uint16_t length)
{
    const char* method = "cUvAnimComponent::addAnimation";
    // Neither can be listed: a nameless animation cannot be played, and an
    // empty one would show a frame past its range.
    if (!KCHECK(MODULE_BASE, method, name != NULL)) return NO_ANIMATION;
    if (!KCHECK(MODULE_BASE, method, length > 0)) return NO_ANIMATION;
    // Added in 32 bits, so that a large start and length cannot wrap and pass the test.
    if (uint32_t(firstFrame) + length > frames.count) {
        KLOG_ERR(MODULE_BASE, method, "Invalid animation parameters!");
        return NO_ANIMATION;
    }
    // A known name returns its old id and keeps its old range, even if the new range differs.
    uint8_t existing = getAnimationId(name);
    if (existing != NO_ANIMATION) {
        KLOG_WRN(MODULE_BASE, method, "Animation already added with name: %s", name);
        return existing;
    }
    if (animations.count >= NO_ANIMATION) {
        KLOG_ERR(MODULE_BASE, method, "Too many animations: %s not added", name);
        return NO_ANIMATION;
    }
    // The first frame interval is the period of every frame; an animation
    // starting at the last frame has no interval and lasts no time.
    float interval = 0.0f;
    // With frames at 0, 0.25, 0.5 and 0.75, a run of 2 from frame 1 lasts 0.25 * 2 = 0.5 and ends
    // at 0.75. For a run of one frame the interval reaches to the frame after it.
    if (uint32_t(firstFrame) + 1 < frames.count) interval = frames[uint16_t(firstFrame + 1)].time - frames[firstFrame].time;
    const size_t nameLength = std::strlen(name);
    char* copy = new char[nameLength + 1];
    std::memcpy(copy, name, nameLength + 1);
    if (!animations.append(tAnimation{copy, firstFrame, length, interval * float(length)})) {
        KLOG_ERR(MODULE_BASE, method, "out of memory");
        delete[] copy;
        return NO_ANIMATION;
    }
    return uint8_t(animations.count - 1);
}

void cUvAnimComponent::playAnimation(const char* name, uint8_t loopFlag, uint8_t randomStart)
{
    uint8_t id = getAnimationId(name);
    // An unknown name also drops the current animation, so resolve leaves the clock and the offset
    // alone.
    if (id == NO_ANIMATION) {
        activeAnimation = NO_ANIMATION;
        KLOG_WRN(MODULE_BASE, "cUvAnimComponent::playAnimation", "Animation not found: %s", name ? name : "(null)");
        return;
    }
    activeAnimation = id;
    uint16_t frame = animations[id].firstFrame;
    // The unsigned cast keeps the remainder from going negative, and addAnimation lists no empty
    // run, so the divisor is not zero. A run of 4 from frame 10 starts anywhere from 10 to 13.
    if (randomStart) frame = uint16_t(frame + uint32_t(krvRand()) % animations[id].frameCount);
    // Only the clock moves here; the offset follows at the next resolve.
    time = frames[frame].time;
    playing = 1;
    loop = loopFlag;
    finished = 0;
}

// Forgets the animation, so pauseAnimation cannot resume it and playAnimation has to select it
// again. The clock and the offset keep their values.
bool cUvAnimComponent::stopAnimation()
{
    playing = 0;
    loop = 0;
    finished = 1;
    activeAnimation = NO_ANIMATION;
    return false;
}

void cUvAnimComponent::pauseAnimation(uint8_t pause)
{
    if (activeAnimation != NO_ANIMATION) playing = pause ? 0 : 1;
}

void cUvAnimComponent::setActiveFrame(uint16_t frame)
{
    if (frame >= frames.count) {
        KLOG_WRN(MODULE_BASE, "cUvAnimComponent::setActiveFrame", "Invalid frame id: %d", int32_t(frame));
        // Without frames there is nothing to show; the offset stays.
        if (frames.count == 0) return;
        frame = uint16_t(frames.count - 1);
    }
    // The clock moves along with the offset, so a running animation carries on from here.
    time = frames[frame].time;
    showFrame(frame);
}

uint8_t cUvAnimComponent::getAnimationId(const char* name)
{
    if (!name) return NO_ANIMATION;
    // The list holds at most 255 entries, so the 8-bit index can reach the count and end the loop.
    for (uint8_t i = 0; i < animations.count; ++i)
        if (std::strcmp(animations[i].name, name) == 0) return i;
    return NO_ANIMATION;
}

// Guards the getters below, which answer null or zero for a bad id. NO_ANIMATION fails too, as the
// last possible id is 254.
bool cUvAnimComponent::animationInRange(uint8_t animationId, const char* method)
{
    const uint8_t nAnimations = animations.count;
    return KCHECK(MODULE_BASE, method, animationId < nAnimations);
}

// The name still belongs to the component and is freed with it.
const char* cUvAnimComponent::getAnimationName(uint8_t id)
{
    return animationInRange(id, "cUvAnimComponent::getAnimationName") ? animations[id].name : nullptr;
}

uint16_t cUvAnimComponent::getAnimationStartingFrame(uint8_t id)
{
    return animationInRange(id, "cUvAnimComponent::getAnimationStartingFrame") ? animations[id].firstFrame : 0;
}

uint16_t cUvAnimComponent::getAnimationLength(uint8_t id)
{
    return animationInRange(id, "cUvAnimComponent::getAnimationLength") ? animations[id].frameCount : 0;
}

float cUvAnimComponent::getAnimationDuration(uint8_t id)
{
    return animationInRange(id, "cUvAnimComponent::getAnimationDuration") ? animations[id].duration : 0.0f;
}

cBase* createUvAnimComponent()
{
    return new cUvAnimComponent();
}
