/*
 * Keeps a flat view by driving two kernel objects: the transform holds the eye and the projection
 * holds the visible area, and each is given one of the camera's matrices to update. Setters change
 * these objects directly, so resolve has nothing to compute. A zoom affects both, a position just
 * the eye.
 */
#include "render/camera/orthographiccamera.h"

#include <initializer_list>
#include <string>

#include "base/scene/projection.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

cOrthographicCamera::cOrthographicCamera(uint16_t w, uint16_t h, const tZoomRule& zoomRule, uint32_t moduleId,
                                         const char* name)
    : width(w), height(h), rule(zoomRule), module(moduleId), className(name)
{
    // Builds the name the checks report. className is kept as a pointer, so the string passed in
    // must outlive the camera.
    const std::string method = std::string(className) + "::" + className;
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (KCHECK(module, method.c_str(), transform != NULL)) {
        transform->registerUpdatePointer(viewMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        transform->setRotation(Matrix3::identity());
    }
    projection = createKernelObject<cProjection>(ClassID::PROJECTION);
    if (KCHECK(module, method.c_str(), projection != NULL)) {
        projection->registerUpdatePointer(UPDATE_WORLD_MATRIX_FLOATS, projectionMatrix, 0.0f);
        projection->setOrthographic(float(width), float(height), DEPTH);
    }
}

cOrthographicCamera::~cOrthographicCamera()
{
    // Unregistering comes before the release, so that neither object keeps a pointer into matrices
    // that end with this camera.
    if (transform) {
        transform->unRegisterUpdatePointer(viewMatrix);
        releaseKernelObject(transform);
    }
    if (projection) {
        projection->unregisterUpdatePointer(projectionMatrix);
        releaseKernelObject(projection);
    }
}

// No flag records the insertion, so calls to insert and remove must pair up. A service that is
// absent is skipped, and value is cut to 8 bits for the link.
void cOrthographicCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->addLink(node, this, uint8_t(value), 0);
}

void cOrthographicCamera::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->removeLink(node, this);
}

void cOrthographicCamera::setTimer(ITimer*)
{
    KASSERT_FAILED(module, (std::string(className) + "::setTimer").c_str());
}

void cOrthographicCamera::setFov(float)
{
    KASSERT_FAILED(module, (std::string(className) + "::setFov").c_str());
}

void cOrthographicCamera::setSize(uint16_t w, uint16_t h)
{
    width = w;
    height = h;
    // The member zoom keeps its value but is not applied here; setZoom does that.
    setVisibleArea(float(width), float(height));
}

void cOrthographicCamera::setPosition(const Vector3& p)
{
    position = p;
    placeEye();
}

bool cOrthographicCamera::setZoom(float z)
{
    // An area divided by the zoom needs a zoom above 0.
    if (rule.zoomShrinksArea && !(z > 0.0f)) {
        KLOG_WRN(module, (std::string(className) + "::setZoom").c_str(), "Invalid zoom: %f", double(z));
        return false;
    }
    zoom = z;
    // For a size of 800 x 600 and a zoom of 2, the area is 400 x 300 if zooming shrinks it, else
    // 1600 x 1200.
    if (rule.zoomShrinksArea)
        setVisibleArea(float(width) / zoom, float(height) / zoom);
    else
        setVisibleArea(float(width) * zoom, float(height) * zoom);
    // Must follow the assignment of zoom, since the eye's distance may depend on it.
    placeEye();
    return true;
}

void cOrthographicCamera::setVisibleArea(float areaWidth, float areaHeight)
{
    if (projection) projection->setOrthographic(areaWidth, areaHeight, DEPTH);
}

void cOrthographicCamera::setEye(const Vector3& eye)
{
    if (transform) transform->setPosition(Vector4(eye.x, eye.y, eye.z, 0.0f));
}

void cOrthographicCamera::placeEye()
{
    // With z at 0, eyeOffset 100, eyePerZoom 10 and zoom 2, the eye sits at z = -120; position
    // keeps the caller's value.
    setEye(Vector3(position.x, position.y, position.z - rule.eyeOffset - rule.eyePerZoom * zoom));
}
