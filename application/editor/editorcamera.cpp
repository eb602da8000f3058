#include "application/editor/editorcamera.h"

#include <initializer_list>

#include "base/scene/projection.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {
// The eye stands this far in front of the drawing plane, so that every
// drawing between z = 0 and the far plane is seen.
constexpr float EYE_OFFSET = 10.0f;
} // namespace

cEditorCamera::cEditorCamera(uint16_t w, uint16_t h, float depthFactor)
    : width(w), height(h), zoomDepthFactor(depthFactor), position(float(w) / 2.0f, float(h) / 2.0f, 0.0f)
{
    static const char* method = "cEditorCamera::cEditorCamera";
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (KCHECK(MODULE_APPLICATION, method, transform != NULL)) {
        transform->registerUpdatePointer(viewMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        transform->setRotation(Matrix3::identity());
    }
    projection = createKernelObject<cProjection>(ClassID::PROJECTION);
    if (KCHECK(MODULE_APPLICATION, method, projection != NULL))
        projection->registerUpdatePointer(UPDATE_WORLD_MATRIX_FLOATS, projectionMatrix, 0.0f);
    setZoom(1.0f);
}

cEditorCamera::~cEditorCamera()
{
    if (transform) {
        transform->unRegisterUpdatePointer(viewMatrix);
        releaseKernelObject(transform);
    }
    if (projection) {
        projection->unregisterUpdatePointer(projectionMatrix);
        releaseKernelObject(projection);
    }
}

void cEditorCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->addLink(node, this, uint8_t(value), 0);
}

void cEditorCamera::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->removeLink(node, this);
}

void cEditorCamera::setTimer(ITimer*)
{
    KASSERT_FAILED(MODULE_APPLICATION, "cEditorCamera::setTimer");
}

void cEditorCamera::setFov(float)
{
    KASSERT_FAILED(MODULE_APPLICATION, "cEditorCamera::setFov");
}

void cEditorCamera::setSize(uint16_t w, uint16_t h)
{
    width = w;
    height = h;
    setZoom(zoom);
}

void cEditorCamera::placeEye()
{
    if (transform)
        transform->setPosition(Vector4(position.x, position.y, position.z - EYE_OFFSET - zoomDepthFactor * zoom, 0.0f));
}

void cEditorCamera::setPosition(const Vector3& p)
{
    position = p;
    placeEye();
}

void cEditorCamera::setZoom(float z)
{
    if (!(z > 0.0f)) {
        KLOG_WRN(MODULE_APPLICATION, "cEditorCamera::setZoom", "Invalid zoom: %f", double(z));
        return;
    }
    zoom = z;
    if (projection) projection->setOrthographic(float(width) / zoom, float(height) / zoom, DEPTH);
    placeEye();
}

Vector3 cEditorCamera::viewToPlane(float px, float py) const
{
    return Vector3(position.x + (px - float(width) / 2.0f) / zoom, position.y + (py - float(height) / 2.0f) / zoom,
                   0.0f);
}
