/*
 * Connects the renderer to the kernel through one table that pairs class ids with creating
 * functions, used for both registration and teardown. Start-up also hands the kernel's debug keys
 * three plain functions, which look the renderer up on each call. Shutdown takes these away first
 * and the classes after them.
 */
#include "render/renderinit.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irender.h"
#include "kernel/hotkeys.h"
#include "render/camera/animatedcamera.h"
#include "render/camera/cameraattached.h"
#include "render/camera/cameratv.h"
#include "render/camera/cubemapcamera.h"
#include "render/camera/fixedcamera.h"
#include "render/camera/followcamera.h"
#include "render/camera/freecamera.h"
#include "render/camera/menucamera.h"
#include "render/camera/suncameracascaded.h"
#include "render/camera/thirdpersoncamera.h"
#include "render/camera/wheelcamera.h"
#include "render/camera/whitecamera.h"
#include "render/lightcomponent.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

using R = tRegistration;
using T = tTeardown;

// A FACTORY row offers a creating function for objects made on request, a SERVICE row one for an
// object looked up by its id. A row without a fourth value takes the default teardown.
const tKernelClassRow classes[] = {
    {ClassID::ANIMATED_CAMERA, R::FACTORY, createAnimatedCamera},
    // The placeholder input textures stay registered after shutdown: they
    // live until the process ends and their slots go with the kernel context.
    {ClassIDs::RENDER_TARGET_INPUT_TEXTURE, R::SERVICE, createRenderTargetInputTexture, T::KEEP_AFTER_SHUTDOWN},
    {ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_0, R::SERVICE, createShadowSplitInputTexture, T::KEEP_AFTER_SHUTDOWN},
    {ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_1, R::SERVICE, createShadowSplitInputTexture, T::KEEP_AFTER_SHUTDOWN},
    {ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_2, R::SERVICE, createShadowSplitInputTexture, T::KEEP_AFTER_SHUTDOWN},
    {ClassID::RENDER, R::SERVICE, createRender},
    {ClassID::CAMERA_FIXED, R::FACTORY, createFixedCamera},
    {ClassID::CAMERA_FREE, R::FACTORY, createFreeCamera},
    {ClassID::CAMERA_FOLLOW, R::FACTORY, createFollowCamera},
    {ClassID::CAMERA_CUBEMAP, R::FACTORY, createCubemapCamera},
    {ClassID::CAMERA_3RD, R::FACTORY, create3rdCamera},
    {ClassID::RENDER_COMPONENT, R::FACTORY, createRenderComponent},
    {ClassID::RENDER_TARGET, R::FACTORY, createGenericRenderTarget},
    {ClassID::LIGHT_COMPONENT, R::FACTORY, createLightComponent},
    {ClassID::CAMERA_SUN, R::FACTORY, createCameraSunCascaded_v2},
    {ClassID::CAMERA_WHEEL, R::FACTORY, createWheelCamera},
    {ClassID::CAMERA_MENU, R::FACTORY, createMenuCamera},
    {ClassID::CAMERA_ATTACHED, R::FACTORY, createCameraAttached},
    {ClassID::CAMERA_TV, R::FACTORY, createCameraTV},
    {ClassID::CAMERA_WHITE, R::FACTORY, createWhiteCamera},
};

// The developer keys' renderer steps.
void takeScreenshotService()
{
    // The renderer is fetched anew on each call and not kept, so a key pressed while there is none
    // does nothing, and no pointer can outlive the service.
    if (IRender* render = getRender()) render->takeScreenshot(nullptr);
}

void setFrameCaptureService(bool on)
{
    if (IRender* render = getRender()) render->setFrameCapture(on);
}

void setFullscreenService(bool on)
{
    if (IRender* render = getRender()) render->setFullscreen(on);
}

} // namespace

void initRender()
{
    registerKernelClasses(classes);
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.takeScreenshot = takeScreenshotService;
    calls.setFrameCapture = setFrameCaptureService;
    calls.setFullscreen = setFullscreenService;
}

void shutdownRender()
{
    // The calls are cleared before the classes go, so that a debug key cannot ask for the renderer
    // while it is being taken down.
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.takeScreenshot = nullptr;
    calls.setFrameCapture = nullptr;
    calls.setFullscreen = nullptr;
    unregisterKernelClasses(classes);
}

tKernelClassTable renderClassTable()
{
    // The row count is computed from the array, so a new row needs no second edit.
    return {classes, int32_t(std::size(classes))};
}
