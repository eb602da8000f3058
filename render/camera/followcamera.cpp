/*
 * Pulls a camera along behind a moving target as if on a leash. setObject() ties targetMatrix to
 * the target, and resolve() takes the direction from the target back to the last stored position,
 * flattens it and puts the new position 6 units out along it. Because that position feeds the next
 * step, the camera swings round gradually when the target turns. Graph links run from the target
 * to the camera and on to the space partition manager.
 */
#include "render/camera/followcamera.h"

#include <cstring>
#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

cFollowCamera::cFollowCamera()
{
    classId = ClassID::CAMERA_FOLLOW;
    setName("Simple Follow Camera");
    transform = camera::createCameraTransform(worldMatrix, "cFollowCamera::cFollowCamera");
}

cFollowCamera::~cFollowCamera()
{
    camera::dropTargetRegistration(target, targetMatrix);
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cFollowCamera::insert(cDependencyGraph* graph, int32_t value)
{
    IObject* object = target;
    // The target is one end of the link, so setObject() has to come before insert().
    if (!KCHECK(MODULE_RENDER, "cFollowCamera::insert", object != NULL) || !graph) return;
    graph->addLink(object, this, uint8_t(value), 0);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->addLink(this, spm, 1, 0);
}

void cFollowCamera::remove(cDependencyGraph* graph)
{
    IObject* object = target;
    if (!KCHECK(MODULE_RENDER, "cFollowCamera::remove", object != NULL) || !graph) return;
    // The link is named by the present target, which must therefore be the one that insert()
    // linked.
    graph->removeLink(object, this);
    if (IDependencyNode* spm = camera::spacePartitionManager()) graph->removeLink(this, spm);
}

bool cFollowCamera::resolve()
{
    Vector3 t = camera::matrixRow(targetMatrix, 3);
    Vector3 p = position.getXYZ();
    // With the target exactly on the stored position there is no way back to measure, so the
    // transform keeps its placement. This also covers the start, when both are still zero.
    if (t.x == p.x && t.y == p.y && t.z == p.z) {
        valid = 1;
        return true;
    }
    // The camera keeps behind the target on the level: only the horizontal
    // part of the way back counts, made whole again, so a target that climbs
    // or dives steeply is still followed at the full distance. Straight above
    // or below the camera, the last way back is kept.
    Vector3 d = p - t;
    d.y = 0.0f;
    // The limit is on the squared length, so a horizontal distance under 0.001 counts as straight
    // above or below.
    if (d.x * d.x + d.z * d.z < 1e-6f) d = lastWayBack;
    d = normalizeApprox(d);
    lastWayBack = d;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    // Builds a level frame that looks at the target's side: for d = (0, 0, -1), f is (0, 0, 1),
    // right is (1, 0, 0) and forward is (0, 0, 1).
    Vector3 f = d * -1.0f;
    Vector3 right = normalizeApprox(cross(up, f));
    Vector3 forward = normalizeApprox(cross(right, up));
    p = t + d * 6.0f;
    position = Vector4(p, position.w);
    if (transform) {
        // The 2 units of height go to the transform alone; the stored position stays on the
        // target's level.
        transform->setPosition(Vector4(p.x, t.y + 2.0f, p.z, 0.0f));
        transform->setRotation(Matrix3(right, up, forward));
    }
    std::memcpy(previousTargetMatrix, targetMatrix, sizeof(targetMatrix));
    valid = 1;
    return true;
}

const float* cFollowCamera::getProjectionMatrix(float aspect, float fovArgument, float nearZ, float farZ)
{
    return camera::projectionOrStored(projection, fov, aspect, fovArgument, nearZ, farZ);
}

void cFollowCamera::setObject(IObject* i_object)
{
    if (!KCHECK(MODULE_RENDER, "cFollowCamera::setObject", i_object != NULL)) return;
    camera::moveTargetRegistration(target, i_object, targetMatrix);
}

void cFollowCamera::setDisplacement(const Vector4* value)
{
    if (!KCHECK(MODULE_RENDER, "cFollowCamera::setDisplacement", value != NULL)) return;
    Vector3 n = normalizeApprox(value->getXYZ());
    displacement = Vector4(n, 0.0f);
}

void cFollowCamera::setCurvePoint(uint8_t, float, float, float, float, float, float)
{
    KASSERT_FAILED(MODULE_RENDER, "cFollowCamera::setCurvePoint");
}

cBase* createFollowCamera()
{
    return new (std::nothrow) cFollowCamera();
}
