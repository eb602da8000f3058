/*
 * Supplies six 90-degree views from the position of a followed object, one for each side of a
 * cube. setObject() registers objectMatrix with the object's transform; the face cameras hold a
 * pointer to that same array and take their position from it in resolve(). Their orientation is
 * set in the cube camera's constructor, and resolve() leaves it alone. The cube camera owns its
 * faces, and they must not outlive it, since the array they read lies inside it.
 */
#include "render/camera/cubemapcamera.h"

#include <cmath>
#include <cstring>
#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {

// Rows right, up, viewing direction of each face, in the renderer's face
// order: +X, +Y, +Z, -X, -Y, -Z.
const float FACE_FRAMES[6][9] = {
    {0, 0, -1, 0, 1, 0, 1, 0, 0},
    {1, 0, 0, 0, 0, -1, 0, 1, 0},
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 0, 1, 0, 1, 0, -1, 0, 0},
    {1, 0, 0, 0, 0, 1, 0, -1, 0},
    {-1, 0, 0, 0, 1, 0, 0, 0, -1},
};

constexpr float CUBE_FAR = 100.0f;
constexpr float FACE_FAR = 20.0f;

} // namespace

// The fov argument counts in the test for unset values and nowhere else. If just some of the four
// are unset, they go into the matrix as they are. The aspect must not be 0, and farZ must differ
// from nearZ, because both are divided by.
void buildCubeProjection(float* m, float aspect, float fov, float nearZ, float farZ, float defaultFar)
{
    if (camera::allUnset(aspect, fov, nearZ, farZ)) {
        aspect = 1.0f;
        nearZ = 0.1f;
        farZ = defaultFar;
    }
    // The field of view is always 90 degrees: the faces must meet edge to edge.
    const float f = 1.0f / std::tan(camera::PI / 4.0f);
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = f / aspect;
    m[5] = f;
    // Depth nearZ maps to 0 and farZ to 1 after the divide by w, which m[11] sets to the view
    // depth. For 0.1 and 20, m[10] is about 1.005 and m[14] about -0.1005: depth 0.1 gives 0, and
    // depth 20 gives 20 / 20.
    m[10] = farZ / (farZ - nearZ);
    m[11] = 1.0f;
    m[14] = -nearZ * farZ / (farZ - nearZ);
}

// Face camera

cCubemapFaceCamera::cCubemapFaceCamera(const float* followedMatrix) : objectMatrix(followedMatrix)
{
    transform = camera::createCameraTransform(worldMatrix, "cCubemapFaceCamera::cCubemapFaceCamera");
}

cCubemapFaceCamera::~cCubemapFaceCamera()
{
    camera::releaseCameraTransform(transform, worldMatrix);
}

bool cCubemapFaceCamera::resolve()
{
    // Elements 12 to 14 hold the translation of the followed world matrix.
    if (transform && objectMatrix)
        transform->setPosition(Vector4(objectMatrix[12], objectMatrix[13], objectMatrix[14], 0.0f));
    valid = 1;
    return true;
}

IInputComponent* cCubemapFaceCamera::getInputComponent()
{
    // The cube camera answers null quietly; asking a single face for input is treated as a mistake
    // in the caller.
    KASSERT_FAILED(MODULE_RENDER, "cCubemapFaceCamera::getInputComponent");
    return nullptr;
}

const float* cCubemapFaceCamera::getProjectionMatrix(float aspect, float fov, float nearZ, float farZ)
{
    buildCubeProjection(projection, aspect, fov, nearZ, farZ, FACE_FAR);
    return projection;
}

void cCubemapFaceCamera::setFov(float)
{
    KASSERT_FAILED(MODULE_RENDER, "cCubemapFaceCamera::setFov");
}

// Cube-map camera

cCubemapCamera::cCubemapCamera()
{
    classId = ClassID::CAMERA_CUBEMAP;
    setName("Simple Cubemap Camera");
    transform = camera::createCameraTransform(worldMatrix, "cCubemapCamera::cCubemapCamera");
    for (uint8_t i = 0; i < NUM_FACES; ++i) {
        // A failed allocation leaves the slot null, so the loops in insert() and remove() test for
        // it, and getFaceCamera() can return null for a valid number.
        faces[i] = new (std::nothrow) cCubemapFaceCamera(objectMatrix);
        if (faces[i]) calculateRotation(faces[i]->getTransform(), this, i);
    }
}

cCubemapCamera::~cCubemapCamera()
{
    // The registration is dropped while objectMatrix still exists, and the faces go before the
    // array they point to.
    camera::dropTargetRegistration(object, objectMatrix);
    for (auto*& face : faces) {
        delete face;
        face = nullptr;
    }
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cCubemapCamera::calculateRotation(ITransform* i_transform, cCubemapCamera*, uint8_t i_pass)
{
    const char* method = "cCubemapCamera::calculateRotation";
    KASSERT(MODULE_RENDER, method, i_pass < 6);
    KASSERT(MODULE_RENDER, method, i_transform != NULL);
    // Tests both conditions again, so that a bad pass number cannot index past the table if
    // execution goes on after the assertion. Pass 3, for example, takes the frame that looks along
    // -X.
    if (i_pass >= 6 || !i_transform) return;
    const float* f = FACE_FRAMES[i_pass];
    i_transform->setRotation(Matrix3(Vector3(f[0], f[1], f[2]), Vector3(f[3], f[4], f[5]), Vector3(f[6], f[7], f[8])));
}

void cCubemapCamera::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted) return;
    inserted = 1;
    for (auto* face : faces) {
        if (!face) continue;
        // The value is cut to its low 8 bits, so 256 would arrive as 0.
        if (graph) graph->addLink(this, face, uint8_t(value), 0);
        face->insert(graph, value);
    }
}

void cCubemapCamera::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    inserted = 0;
    for (auto* face : faces) {
        if (!face) continue;
        if (graph) graph->removeLink(this, face);
        face->remove(graph);
    }
}

bool cCubemapCamera::resolve()
{
    valid = 1;
    return true;
}

const float* cCubemapCamera::getProjectionMatrix(float aspect, float fov, float nearZ, float farZ)
{
    buildCubeProjection(projection, aspect, fov, nearZ, farZ, CUBE_FAR);
    return projection;
}

void cCubemapCamera::setFov(float)
{
    KASSERT_FAILED(MODULE_RENDER, "cCubemapCamera::setFov");
}

void cCubemapCamera::setObject(IObject* next)
{
    // Kind 2 (16 floats): the object matrix has no alignment of its own.
    if (ITransform* old = camera::transformOf(object)) old->unRegisterUpdatePointer(objectMatrix);
    object = next;
    if (ITransform* now = camera::transformOf(next)) now->registerUpdatePointer(objectMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

cCubemapFaceCamera* cCubemapCamera::getFaceCamera(uint8_t faceId)
{
    KASSERT(MODULE_RENDER, "cCubemapCamera::getFaceCamera", faceId < 6);
    if (faceId >= NUM_FACES) return nullptr;
    return faces[faceId];
}

cBase* createCubemapCamera()
{
    return new (std::nothrow) cCubemapCamera();
}
