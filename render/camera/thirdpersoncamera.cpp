/*
 * Keeps a camera four units behind a followed object, turned by accumulated yaw and pitch.
 * setObject() registers targetMatrix with the object, resolve() reads that matrix and pushes a
 * position and rotation into the transform, and getViewMatrix() hands out worldMatrix, the array
 * the transform was created with.
 */
#include "render/camera/thirdpersoncamera.h"

#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

c3rdCamera::c3rdCamera()
{
    classId = ClassID::CAMERA_3RD;
    setName("Simple 3rd Person Camera");
    transform = camera::createCameraTransform(worldMatrix, "c3rdCamera::c3rdCamera");
}

c3rdCamera::~c3rdCamera()
{
    // The registration goes first, because the target must not keep using targetMatrix once this
    // object is gone.
    camera::dropTargetRegistration(target, targetMatrix);
    camera::releaseCameraTransform(transform, worldMatrix);
}

void c3rdCamera::insert(cDependencyGraph* graph, int32_t value)
{
    (void)value;
    if (!graph) return;
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
}

void c3rdCamera::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
}

bool c3rdCamera::resolve()
{
    // Written back to the member, so later increments add to the wrapped angle.
    yaw = camera::wrapAngle(yaw);
    pitch = camera::wrapAngle(pitch);
    Matrix3 r = Matrix3::rotationZYX(Vector3(pitch, yaw, 0.0f));
    // With zero angles the view axis is +z: a target at (10, 0, 5) without offset puts the camera
    // at (10, 0, 1). The offset is added unrotated, along the world axes.
    Vector3 p = camera::matrixRow(targetMatrix, 3) - r.col[2] * 4.0f + offset.getXYZ();
    if (transform) {
        transform->setPosition(Vector4(p, 0.0f));
        transform->setRotation(r);
    }
    valid = 1;
    return true;
}

const float* c3rdCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    return camera::projectionOrStored(projection, fov, aspect, fovArgument, nearZ, farZ);
}

void c3rdCamera::setObject(IObject* i_object)
{
    if (!KCHECK(MODULE_RENDER, "c3rdCamera::setObject", i_object != NULL)) return;
    camera::moveTargetRegistration(target, i_object, targetMatrix);
}

void c3rdCamera::setOffset(const Vector4* value)
{
    if (!KCHECK(MODULE_RENDER, "c3rdCamera::setOffset", value != NULL)) return;
    offset = *value;
}

cBase* create3rdCamera()
{
    return new (std::nothrow) c3rdCamera();
}
