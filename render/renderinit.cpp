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

// The placeholder input textures (126-129) stay registered after shutdown.
const tKernelClassRow classes[] = {
    {6, R::FACTORY, createAnimatedCamera},
    {126, R::SERVICE, createRenderTargetInputTexture},
    {127, R::SERVICE, createShadowSplitInputTexture},
    {128, R::SERVICE, createShadowSplitInputTexture},
    {129, R::SERVICE, createShadowSplitInputTexture},
    {111, R::SERVICE, createRender},
    {8, R::FACTORY, createFixedCamera},
    {10, R::FACTORY, createFreeCamera},
    {13, R::FACTORY, createFollowCamera},
    {14, R::FACTORY, createCubemapCamera},
    {12, R::FACTORY, create3rdCamera},
    {20, R::FACTORY, createRenderComponent},
    {1, R::FACTORY, createGenericRenderTarget},
    {21, R::FACTORY, createLightComponent},
    {15, R::FACTORY, createCameraSunCascaded_v2},
    {16, R::FACTORY, createWheelCamera},
    {17, R::FACTORY, createMenuCamera},
    {9, R::FACTORY, createCameraAttached},
    {11, R::FACTORY, createCameraTV},
    {18, R::FACTORY, createWhiteCamera},
};

const tKernelShutdownRow teardown[] = {
    {8, R::FACTORY}, {10, R::FACTORY}, {13, R::FACTORY}, {14, R::FACTORY}, {12, R::FACTORY}, {20, R::FACTORY},
    {1, R::FACTORY}, {21, R::FACTORY}, {15, R::FACTORY}, {16, R::FACTORY}, {17, R::FACTORY}, {9, R::FACTORY},
    {11, R::FACTORY}, {18, R::FACTORY}, {111, R::SERVICE}, {6, R::FACTORY},
};

// The developer keys' renderer steps.
void takeScreenshotService()
{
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
    tDebugServiceCalls& calls = debugServiceCalls();
    calls.takeScreenshot = nullptr;
    calls.setFrameCapture = nullptr;
    calls.setFullscreen = nullptr;
    unregisterKernelClasses(teardown);
}
