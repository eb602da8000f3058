/*
 * Builds the views that occupy a rectangle of the window, and the pixel-scaled camera of the 2D
 * view. Putting a target view into a perspective creates its render target; taking it out detaches
 * the view's own camera and destroys the target. Position and size changes go to the base view
 * first and then on to the target, if there is one. The 2D view also hands its size to its camera,
 * whose transform and projection write straight into the camera's matrices. Destructors leave the
 * perspective before the camera is deleted.
 */
#include "window/views.h"

#include <cstddef>
#include <new>

#include "base/scene/projection.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iperspective.h"

namespace {

// Depth of the 2D camera's box: enough for layered menu objects.
constexpr float VIEW_2D_DEPTH = 100.0f;

} // namespace

cView2dCamera::cView2dCamera()
{
    // The transform is given the address of viewMatrix, so the camera must stay where it is and
    // withdraw that registration before it dies.
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (KCHECK(MODULE_GAME, "cView2dCamera::cView2dCamera", transform != NULL))
        transform->registerUpdatePointer(viewMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    projection = createKernelObject<cProjection>(ClassID::PROJECTION);
    if (KCHECK(MODULE_GAME, "cView2dCamera::cView2dCamera", projection != NULL))
        projection->registerUpdatePointer(UPDATE_WORLD_MATRIX_FLOATS, projectionMatrix, 0.0f);
}

cView2dCamera::~cView2dCamera()
{
    // A transform or projection that is a shared service outlives the camera:
    // it must not keep writing into it.
    if (transform) {
        transform->unRegisterUpdatePointer(viewMatrix);
        releaseKernelObject(transform);
    }
    if (projection) {
        projection->unregisterUpdatePointer(projectionMatrix);
        releaseKernelObject(projection);
    }
}

void cView2dCamera::setTimer(ITimer*)
{
    KASSERT_FAILED(MODULE_GAME, "cView2dCamera::setTimer");
}

void cView2dCamera::setFov(float)
{
    KASSERT_FAILED(MODULE_GAME, "cView2dCamera::setFov");
}

// Centres the camera on the view: 800 by 600 puts it at (400, 300) with an 800 by 600 box, so x
// runs from 0 to 800 and y from 0 to 600.
void cView2dCamera::setViewSize(uint16_t width, uint16_t height)
{
    viewWidth = width;
    viewHeight = height;
    if (transform) transform->setPosition(Vector4(float(width) * 0.5f, float(height) * 0.5f, 0.0f, 0.0f));
    if (projection) projection->setOrthographic(float(width), float(height), VIEW_2D_DEPTH);
}

cTargetView::cTargetView(ClassID id, int32_t type) : targetType(type)
{
    classId = id;
}

// By now a virtual call no longer reaches the derived ownCamera, so derived destructors call
// leavePerspective themselves. This second call then finds perspective null and returns.
cTargetView::~cTargetView()
{
    leavePerspective();
}

void cTargetView::leavePerspective()
{
    if (!perspective) return;
    // A slot must never point at a view that is gone.
    for (uint8_t slot = perspective->getViewSlot(this); slot != IPerspective::NO_SLOT;
         slot = perspective->getViewSlot(this))
        perspective->setView(slot, nullptr);
    setPerspective(nullptr);
}

// Turns the top-based y into the distance from the window's bottom edge to the view's: in a window
// 600 high, y 50 and height 100 give 450. Without a perspective the window height counts as 0.
int32_t cTargetView::targetY() const
{
    const int32_t windowHeight = perspective ? int32_t(perspective->getWindowHeight()) : 0;
    return windowHeight - int32_t(y) - int32_t(height);
}

void cTargetView::resizeTarget()
{
    if (!renderTarget) return;
    if (IRender* render = getRender()) render->resizeRenderTarget(renderTarget, width, height, x, targetY());
}

void cTargetView::setPosition(int16_t newX, int16_t newY)
{
    IView::setPosition(newX, newY);
    resizeTarget();
}

void cTargetView::setSize(uint16_t newWidth, uint16_t newHeight)
{
    IView::setSize(newWidth, newHeight);
    resizeTarget();
}

// Entering a perspective creates the target once; a failed creation leaves renderTarget null, so a
// later call with a perspective tries again. Leaving unbinds the target before destroying it.
void cTargetView::setPerspective(IPerspective* newPerspective)
{
    perspective = newPerspective;
    IRender* render = getRender();
    if (perspective && !renderTarget) {
        if (!render) return;
        renderTarget = render->createRenderTarget(width, height, x, targetY(), targetType);
        if (!renderTarget) {
            KLOG_ERR(MODULE_WINDOW, "cTargetView::setPerspective", "Cannot create the view's render target");
            return;
        }
        if (ICamera* camera = ownCamera()) renderTarget->setCamera(camera);
    } else if (!perspective && renderTarget) {
        // Only a camera the view owns is detached here; one set by the game is left as it is.
        if (ownCamera()) renderTarget->setCamera(nullptr);
        if (render) {
            render->unBindRenderTarget(renderTarget);
            render->destroyRenderTarget(renderTarget);
        }
        renderTarget = nullptr;
    }
}

cView3d::cView3d() : cTargetView(ClassID::VIEW3D, RENDER_TARGET_3D) {}

cView3d::~cView3d()
{
    leavePerspective();
}

cView2d::cView2d() : cTargetView(ClassID::VIEW2D, RENDER_TARGET_2D), camera(new (std::nothrow) cView2dCamera()) {}

cView2d::~cView2d()
{
    // The target lets go of the camera before the camera goes.
    leavePerspective();
    delete camera;
}

void cView2d::setSize(uint16_t newWidth, uint16_t newHeight)
{
    cTargetView::setSize(newWidth, newHeight);
    if (camera) camera->setViewSize(newWidth, newHeight);
}

// The view has two bases, so the cast matters: the cBase part need not lie at the view's own
// address.
cBase* createView2d()
{
    cView2d* view = new (std::nothrow) cView2d();
    return view ? static_cast<cBase*>(view) : nullptr;
}

cViewGraph::cViewGraph()
{
    classId = ClassID::VIEW_GRAPH;
}

cBase* createViewGraph()
{
    cViewGraph* view = new (std::nothrow) cViewGraph();
    return view ? static_cast<cBase*>(view) : nullptr;
}

cBase* createView3d()
{
    cView3d* view = new (std::nothrow) cView3d();
    return view ? static_cast<cBase*>(view) : nullptr;
}
