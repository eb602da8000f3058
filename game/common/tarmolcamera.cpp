#include "game/common/tarmolcamera.h"

#include <cstdlib>
#include <initializer_list>

#include "base/scene/projection.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"

namespace {
constexpr float FIELD_DEPTH = 211.0f;
// How far the eye stands back for each unit of zoom.
constexpr float EYE_DISTANCE = 10.0f;
} // namespace

cTarmolCamera::cTarmolCamera(uint16_t w, uint16_t h) : width(w), height(h)
{
    static const char* method = "cTarmolCamera::cTarmolCamera";
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    if (KCHECK(MODULE_GAME, method, transform != NULL)) {
        transform->registerUpdatePointer(viewMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        transform->setRotation(Matrix3::identity());
        transform->setPosition(Vector4(float(width) / 2.0f, float(height) / 2.0f, 0.0f, 0.0f));
    }
    projection = createKernelObject<cProjection>(ClassID::PROJECTION);
    if (KCHECK(MODULE_GAME, method, projection != NULL)) {
        projection->registerUpdatePointer(UPDATE_WORLD_MATRIX_FLOATS, projectionMatrix, 0.0f);
        projection->setOrthographic(float(width), float(height), FIELD_DEPTH);
    }
}

cTarmolCamera::~cTarmolCamera()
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

void cTarmolCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->addLink(node, this, uint8_t(value), 0);
}

void cTarmolCamera::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    for (ClassID before : {ClassID::TIMER, ClassID::INPUT})
        if (auto* node = kernelService<IDependencyNode>(before)) graph->removeLink(node, this);
}

void cTarmolCamera::setTimer(ITimer*)
{
    KASSERT_FAILED(MODULE_GAME, "cTarmolCamera::setTimer");
}

void cTarmolCamera::setFov(float)
{
    KASSERT_FAILED(MODULE_GAME, "cTarmolCamera::setFov");
}

void cTarmolCamera::setSize(uint16_t w, uint16_t h)
{
    width = w;
    height = h;
    if (transform) transform->setPosition(Vector4(float(width) / 2.0f, float(height) / 2.0f, 0.0f, 0.0f));
    if (projection) projection->setOrthographic(float(width), float(height), FIELD_DEPTH);
}

void cTarmolCamera::placeEye()
{
    if (transform) transform->setPosition(Vector4(position.x, position.y, position.z - EYE_DISTANCE * zoom, 0.0f));
}

void cTarmolCamera::setPosition(const Vector3& p)
{
    position = p;
    placeEye();
}

void cTarmolCamera::setZoom(float z)
{
    zoom = z;
    if (projection) projection->setOrthographic(float(width) * zoom, float(height) * zoom, FIELD_DEPTH);
    placeEye();
}

cTarmolPixelTexture::cTarmolPixelTexture()
{
    pixels = static_cast<uint8_t*>(std::calloc(DATA_SIZE, 1));
    if (!pixels) KLOG_ERR(MODULE_GAME, "cTarmolPixelTexture::cTarmolPixelTexture", "out of memory");
}

cTarmolPixelTexture::~cTarmolPixelTexture()
{
    std::free(pixels);
}
