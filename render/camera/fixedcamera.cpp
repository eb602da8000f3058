/*
 * Places a camera from a position and three angles in degrees, and builds its projection from a
 * focal length. setPosition() and setRotationAngles() write to the transform at once through
 * place(), while resolve() does so when the dirty flag is set. Key events change the angles
 * directly through the input component, and the change waits for the next place(). The projection
 * is independent of all this: getProjectionMatrix() rebuilds it from its arguments and hands back
 * the stored one when they are all unset.
 */
#include "render/camera/fixedcamera.h"

#include <cmath>
#include <new>

#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {

// handleKeyevent() reads index / 6 as the step group and index % 6 as the action, so the order
// here must match its switch. Entry 8 (Ctrl+S) is group 1, action 2: angleX grows by 0.01.
const tCameraKeymapEntry fixedKeymap[cFixedCameraInputComponent::KEYMAP_SIZE] = {
    {17, 0}, {30, 0}, {31, 0}, {32, 0}, {16, 0}, {18, 0}, // W A S D Q E
    {17, 1}, {30, 1}, {31, 1}, {32, 1}, {16, 1}, {18, 1}, // with Ctrl
    {17, 4}, {30, 4}, {31, 4}, {32, 4}, {16, 4}, {18, 4}, // with Shift
};

} // namespace

cFixedCameraInputComponent::cFixedCameraInputComponent(cFixedCamera* owner)
    : cCameraInputComponent(owner, fixedKeymap, KEYMAP_SIZE), fixedCamera(owner)
{
}

void cFixedCameraInputComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (IDependencyNode* timer = camera::timerNode()) graph->addLink(timer, this, uint8_t(value), 0);
    if (IDependencyNode* input = camera::inputService()) graph->addLink(input, this, uint8_t(value), 0);
}

void cFixedCameraInputComponent::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (IDependencyNode* timer = camera::timerNode()) graph->removeLink(timer, this);
    if (IDependencyNode* input = camera::inputService()) graph->removeLink(input, this);
}

void cFixedCameraInputComponent::handleKeyevent(uint16_t index, uint8_t state)
{
    if (state != 1 && state != 2) return;
    // This bound also keeps the group below within 0 to 2, the range of the two step tables.
    if (index >= KEYMAP_SIZE) return;
    static const float angleSteps[3] = {0.001f, 0.0100000007f, 0.0001f};
    static const float adjustmentSteps[3] = {0.1f, 1.0f, 0.01f};
    int group = index / 6;
    float d = angleSteps[group];
    float c = adjustmentSteps[group];
    // The angles change without a rebuild: they show the next time the placement is rebuilt.
    switch (index % 6) {
    case 0: fixedCamera->angleX -= d; break;
    case 1: fixedCamera->angleY -= d; break;
    case 2: fixedCamera->angleX += d; break;
    case 3: fixedCamera->angleY += d; break;
    case 4: fixedCamera->adjustment -= c; break;
    case 5: fixedCamera->adjustment += c; break;
    }
}

void cFixedCameraInputComponent::handleMouseevent(uint16_t index, float value)
{
    (void)index, (void)value;
    // The key map has no mouse entries, so a mouse event arriving here is treated as an error.
    KASSERT_FAILED(MODULE_RENDER, "cFixedCameraInputComponent::handleMouseevent");
}

void cFixedCameraInputComponent::handleAxisevent(uint16_t index, float value)
{
    (void)index, (void)value;
}

cFixedCamera::cFixedCamera()
{
    classId = ClassID::CAMERA_FIXED;
    transform = camera::createCameraTransform(worldMatrix, "cFixedCamera::cFixedCamera");
    inputComponent = new (std::nothrow) cFixedCameraInputComponent(this);
    // 1366/768 and 73 degrees: a usable projection before any caller asks.
    getProjectionMatrix(1.7786459f, 1.2740904f, 0.01f, 4000.0f);
}

cFixedCamera::~cFixedCamera()
{
    delete inputComponent;
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cFixedCamera::insert(cDependencyGraph* graph, int32_t value)
{
    // Makes just the link from the component to the camera; the component's links to the timer and
    // the input service are made by its own insert().
    if (graph && inputComponent) graph->addLink(inputComponent, this, uint8_t(value), 0);
}

void cFixedCamera::remove(cDependencyGraph* graph)
{
    if (graph && inputComponent) graph->removeLink(inputComponent, this);
}

bool cFixedCamera::resolve()
{
    // The flag starts at 1, so the first call places the camera even if nothing was set. False
    // means that the transform was left alone.
    if (!dirty) return false;
    place();
    dirty = 0;
    valid = 1;
    return true;
}

void cFixedCamera::place()
{
    if (!transform) return;
    // The second component takes angleZ and the third angleY, and angleX counts from 90: angles
    // (90, 0, 0) give no rotation, while (0, 0, 0) give 90 degrees, about 1.5708, in the first
    // component.
    Vector3 radians(-(angleX - 90.0f) * camera::DEG_TO_RAD, -angleZ * camera::DEG_TO_RAD,
                    -angleY * camera::DEG_TO_RAD);
    transform->setPosition(position);
    transform->setRotation(Matrix3::rotationZYX(radians));
}

const float* cFixedCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    if (camera::allUnset(aspect, fovArgument, nearZ, farZ)) return projection;
    aspectRatio = aspect;
    float focal = focalLength;
    // Until setFov() stores a value, the field of view comes from the argument; the focal length
    // derived from it serves this call and is not kept.
    if (fov == UNSET_FLOAT) focal = 12.0f / std::tan(fovArgument * 0.5f);
    for (float& v : projection) v = 0.0f;
    // The aspect cancels out of projection[0], which comes to focal / 16, while projection[5]
    // grows with it. With focal 12 (90 degrees) and aspect 4/3, w is 1, projection[5] is 1 and
    // projection[0] is 0.75; at aspect 2 they are 1.5 and still 0.75.
    float w = (1.0f / aspect) * (4.0f / 3.0f) * 24.0f / (2.0f * focal);
    projection[5] = 1.0f / w;
    projection[0] = (1.0f / aspect) * projection[5];
    projection[10] = farZ / (farZ - nearZ);
    projection[11] = 1.0f;
    projection[14] = -(nearZ * farZ) / (farZ - nearZ);
    return projection;
}

void cFixedCamera::setFov(float radians)
{
    fov = radians;
    // Equals 12 / tan(half the angle), as in getProjectionMatrix(), so 90 degrees gives 12. The
    // stored matrix changes at the next call there that passes real arguments.
    focalLength = 24.0f / std::tan(radians * 0.5f) * 0.5f;
}

void cFixedCamera::setPosition(const Vector4* newPosition)
{
    if (!KCHECK(MODULE_RENDER, "cFixedCamera::setPosition", newPosition != NULL)) return;
    position = *newPosition;
    // Also brings out angle changes that keys made since the last placement. The dirty flag is
    // left as it is, so a rebuild already due still happens.
    place();
}

void cFixedCamera::setDirection(const Vector4* newDirection)
{
    if (!KCHECK(MODULE_RENDER, "cFixedCamera::setDirection", newDirection != NULL)) return;
    direction = *newDirection;
    dirty = 1;
}

void cFixedCamera::setRotationAngles(const Vector3* degrees)
{
    if (!KCHECK(MODULE_RENDER, "cFixedCamera::setRotationAngles", degrees != NULL)) return;
    angleX = degrees->x;
    angleY = degrees->y;
    angleZ = degrees->z;
    place();
    // The placement is already done; the mark makes the next resolve() repeat it and return true.
    dirty = 1;
}

void cFixedCamera::getRotationAngles(Vector4* out)
{
    if (!KCHECK(MODULE_RENDER, "cFixedCamera::getRotationAngles", out != NULL)) return;
    *out = Vector4(angleX, angleY, angleZ, 0.0f);
}

cBase* createFixedCamera()
{
    return new (std::nothrow) cFixedCamera();
}
