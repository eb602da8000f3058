/*
 * Keeps the registered cameras and moves render targets, space partition pairs, followers and
 * input from one camera to another. Registering only records a camera; switchCamera and nextCamera
 * pick an index and pass the camera to activate, which does the whole handover. cameras, names and
 * inputIndices are parallel arrays, so an entry is added to or erased from all three together.
 * aCamera is an index into them, while activeCamera is the camera last activated and stays null
 * until the first activation.
 */
#include "base/scene/cameracontainer.h"

#include <cstring>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/iviewcamerafollower.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"

namespace {

// Targets that draw no components get no camera pair.
bool hasCameraPair(IRenderTarget* target)
{
    int32_t kind = target->getType();
    return kind != RENDER_TARGET_WHITE && kind != RENDER_TARGET_GRAY_BUFFER;
}

// The cascaded shadow maps keep the camera of their light.
bool takesViewCamera(IRenderTarget* target)
{
    int32_t kind = target->getType();
    return kind != RENDER_TARGET_SHADOW_MAP && kind != RENDER_TARGET_SHADOW_DEPTH;
}

void tellViewCamera(cBase* follower, ICamera* camera)
{
    if (auto* typed = dynamic_cast<IViewCameraFollower*>(follower)) typed->setViewCamera(camera);
}

} // namespace

cCameraContainer::cCameraContainer()
{
    classId = ClassID::CAMERA_CONTAINER;
}

cCameraContainer::~cCameraContainer()
{
    for (uint8_t i = 0; i < names.count; ++i) delete[] names[i];
}

ICamera* cCameraContainer::getCamera(uint8_t index)
{
    if (!logCheck(index < cameras.count, MODULE_BASE, "cCameraContainer::getCamera", "idx < nCamera", __FILE__,
                  __LINE__))
        return nullptr;
    return cameras[index];
}

const char* cCameraContainer::getCameraName(uint8_t index)
{
    if (!logCheck(index < cameras.count, MODULE_BASE, "cCameraContainer::getCameraName", "idx < nCamera", __FILE__,
                  __LINE__)) return nullptr;
    return names[index];
}

ICamera* cCameraContainer::getCameraByName(const char* name)
{
    if (!name) return nullptr;
    // Null names are passed over, and of equal names the first registered wins.
    for (uint8_t i = 0; i < cameras.count; ++i)
        if (names[i] && std::strcmp(names[i], name) == 0) return cameras[i];
    return nullptr;
}

uint8_t cCameraContainer::getCameraIndex(ICamera* camera)
{
    int64_t i = cameras.find(camera);
    // The cast fits: at most 255 cameras are held, so the highest index is 254 and never reads as
    // NOT_HELD.
    return i < 0 ? NOT_HELD : uint8_t(i);
}

void cCameraContainer::tellFollowers(ICamera* camera)
{
    if (sunCamera) tellViewCamera(sunCamera, camera);
    if (follower) tellViewCamera(follower, camera);
}

void cCameraContainer::activate(ICamera* camera)
{
    for (uint8_t t = 0; t < renderTargets.count; ++t) {
        IRenderTarget* target = renderTargets[t];
        // Needs the outgoing camera, which is why activeCamera is only updated at the end of this
        // method.
        if (activeCamera && spacePartitionManager && hasCameraPair(target))
            spacePartitionManager->removeCamera(activeCamera, target);
        if (takesViewCamera(target)) target->setCamera(camera);
    }
    for (uint8_t t = 0; t < renderTargets.count; ++t) {
        IRenderTarget* target = renderTargets[t];
        // A second pass, so that new pairs are made only once all targets have let go of the old
        // camera.
        if (spacePartitionManager && hasCameraPair(target)) spacePartitionManager->addCamera(camera, target);
    }
    tellFollowers(camera);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        uint8_t index = getCameraIndex(camera);
        // A camera registered with input index 2 activates component 2; one with 255 falls back to
        // defaultInputIndex.
        uint8_t inputIndex = index == NOT_HELD ? DEFAULT_INPUT : inputIndices[index];
        input->setActiveInputComponent(0, inputIndex == DEFAULT_INPUT ? defaultInputIndex : inputIndex);
    }
    activeCamera = camera;
}

void cCameraContainer::switchCamera(ICamera* camera)
{
    uint8_t index = getCameraIndex(camera);
    // A camera the container does not hold has no input index or name to go with it.
    if (!logCheck(index != NOT_HELD, MODULE_BASE, "cCameraContainer::switchCamera", "aCamera != nCamera", __FILE__,
                  __LINE__)) return;
    aCamera = index;
    activate(camera);
}

uint8_t cCameraContainer::nextCamera()
{
    if (cameras.count == 0) {
        logCheck(false, MODULE_BASE, "cCameraContainer::nextCamera", "aCamera < nCamera", __FILE__, __LINE__);
        return aCamera;
    }
    ++aCamera;
    // With 255 cameras aCamera goes from 254 to 255 and then to 0, so the 8-bit index does not
    // overflow before the test.
    if (aCamera >= cameras.count) aCamera = 0;
    activate(cameras[aCamera]);
    return aCamera;
}

void cCameraContainer::registerCamera(ICamera* camera, uint8_t inputIndex, const char* name)
{
    if (!KCHECK(MODULE_BASE, "cCameraContainer::registerCamera", camera != NULL)) return;
    uint8_t index = getCameraIndex(camera);
    // Registering again updates the entry in place: a null name keeps the old one, while the input
    // index is always replaced.
    if (index != NOT_HELD) {
        if (name) {
            delete[] names[index];
            names[index] = duplicateString(name);
        }
        inputIndices[index] = inputIndex;
        return;
    }
    // Index 255 stands for "not held", so 255 cameras are the most.
    if (!KCHECK(MODULE_BASE, "cCameraContainer::registerCamera", cameras.count < MAX_CAMERAS)) return;
    if (!cameras.append(camera)) return;
    char* copy = duplicateString(name);
    if (!names.append(copy) || !inputIndices.append(inputIndex)) {
        delete[] copy;
        // names is one longer only if the input index failed to append; if the name itself failed,
        // there is nothing to take back there.
        if (names.count > inputIndices.count) names.eraseKeepingOrder(uint8_t(names.count - 1));
        cameras.eraseKeepingOrder(uint8_t(cameras.count - 1));
    }
}

void cCameraContainer::unregisterCamera(ICamera* camera)
{
    uint8_t i = getCameraIndex(camera);
    if (i == NOT_HELD) return;
    if (i == aCamera) {
        if (cameras.count == 1) {
            for (uint8_t t = 0; t < renderTargets.count; ++t) {
                if (activeCamera && spacePartitionManager && hasCameraPair(renderTargets[t]))
                    spacePartitionManager->removeCamera(cameras[aCamera], renderTargets[t]);
                // The camera may be released next; a target must not keep looking through it.
                if (takesViewCamera(renderTargets[t])) renderTargets[t]->setCamera(nullptr);
            }
            tellFollowers(nullptr);
            // Its pairs are gone: the next switch must not remove them again.
            activeCamera = nullptr;
        } else {
            // Runs while the old camera is still in the arrays, so activate can take its pairs
            // away. Removing index 1 of 3 moves to 2, which becomes 1 because the erase below
            // shifts it down; removing index 2 wraps to 0 and stays there.
            nextCamera();
            if (aCamera > i) --aCamera;
        }
    } else if (aCamera > i) {
        --aCamera;
    }
    delete[] names[i];
    cameras.eraseKeepingOrder(i);
    names.eraseKeepingOrder(i);
    inputIndices.eraseKeepingOrder(i);
    if (cameras.count == 0) aCamera = 0;
}

// Only stores the target: a camera and a pair, where its type takes them, come with the next
// activation.
void cCameraContainer::addRenderTarget(IRenderTarget* renderTarget)
{
    if (!KCHECK(MODULE_BASE, "cCameraContainer::addRenderTarget", renderTarget != NULL)) return;
    KCHECK(MODULE_BASE, "cCameraContainer::addRenderTarget", renderTargets.append(renderTarget));
}

void cCameraContainer::removeRenderTarget(IRenderTarget* renderTarget)
{
    int64_t t = renderTargets.find(renderTarget);
    if (t < 0) return;
    // A target only has a pair once a camera was activated.
    if (spacePartitionManager && activeCamera && hasCameraPair(renderTarget))
        spacePartitionManager->removeCamera(activeCamera, renderTarget);
    // The order of targets carries no meaning, so the last one may fill the gap; the camera arrays
    // must keep their order, since aCamera and nextCamera rely on it.
    renderTargets.eraseSwappingLast(uint8_t(t));
    renderTarget->setCamera(nullptr);
}

void cCameraContainer::setSpacePartitionManager(ISpacePartitionManager* manager)
{
    KCHECK(MODULE_BASE, "cCameraContainer::setSpacePartitionManager", spacePartitionManager == NULL);
    // Pairs are added in activate alone, and only with a manager present, so set it before the
    // first switch.
    spacePartitionManager = manager;
}

cPointLight::cPointLight() : cObjectHolder(createLightObject(1))
{
    classId = ClassID::POINT_LIGHT;
}

cBase* createCameraContainer()
{
    return new cCameraContainer();
}

cBase* createPointLight()
{
    return new cPointLight();
}
