/*
 * Fits shadow matrices for a directional light to three depth slices of the main camera's view.
 * The sun camera's resolve() copies the main camera's matrices, builds a light-space rotation,
 * then takes each slice in turn: it finds the corners, asks the scene for bounds and writes one
 * finished matrix into a split camera. The split cameras compute no matrices themselves. The main
 * camera and the light are plain pointers set beforehand, while the splits and the transform are
 * owned by the sun camera. At the end the projected slice depths go to the renderer.
 */
#include "render/camera/suncameracascaded.h"

#include <cmath>
#include <new>

#include "implementation/base/ilightcomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cameracommon.h"

namespace {

// The near end of the first slice and the far ends of the first two; the
// last one ends at the shadow distance.
constexpr float SPLIT_BOUNDS[3] = {1.0f, 10.0f, 40.0f};

// Normalises with the hardware estimate; a zero vector (a light straight
// along z, a camera looking straight up or down) gets the fallback instead of
// turning the whole light transform into NaNs.
Vector3 unitOr(const Vector3& v, const Vector3& fallback)
{
    const float lengthSquared = dot(v, v);
    // The negated test also sends a NaN length to the fallback, because every ordered comparison
    // with NaN is false.
    if (!(lengthSquared > 0.0f)) return fallback;
    return v * rsqrtApprox(lengthSquared);
}

} // namespace

// Split camera

cCameraSunCascadedSplit::cCameraSunCascadedSplit()
{
    classId = ClassID::CAMERA;
}

void cCameraSunCascadedSplit::insert(cDependencyGraph*, int32_t)
{
    inserted = 1;
}

void cCameraSunCascadedSplit::remove(cDependencyGraph*)
{
    inserted = 0;
}

bool cCameraSunCascadedSplit::resolve()
{
    valid = 1;
    return true;
}

IInputComponent* cCameraSunCascadedSplit::getInputComponent()
{
    KASSERT_FAILED(MODULE_RENDER, "cCameraSunCascadedSplit::getInputComponent");
    return nullptr;
}

ITransform* cCameraSunCascadedSplit::getTransform()
{
    KASSERT_FAILED(MODULE_RENDER, "cCameraSunCascadedSplit::getTransform");
    return nullptr;
}

const float* cCameraSunCascadedSplit::getProjectionMatrix(float, float, float, float)
{
    return lightProjection;
}

void cCameraSunCascadedSplit::setFov(float)
{
    KASSERT_FAILED(MODULE_RENDER, "cCameraSunCascadedSplit::setFov");
}

// Sun camera

cCameraSunCascaded_v2::cCameraSunCascaded_v2()
{
    classId = ClassID::CAMERA_SUN;
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
    KASSERT(MODULE_RENDER, "cCameraSunCascaded_v2::cCameraSunCascaded_v2", transform != NULL);
    // A failed allocation leaves a null entry, which resolve() skips and splitCamera() returns as
    // null.
    for (auto*& s : splits) s = new (std::nothrow) cCameraSunCascadedSplit();
}

cCameraSunCascaded_v2::~cCameraSunCascaded_v2()
{
    for (auto*& s : splits) {
        delete s;
        s = nullptr;
    }
    if (transform) releaseKernelObject(transform);
}

void cCameraSunCascaded_v2::insert(cDependencyGraph* graph, int32_t)
{
    // The flag keeps the link from being added twice. The main camera has to be set before this
    // call, because the flag is raised even without one and a repeated insert then returns here.
    if (inserted) return;
    inserted = 1;
    ICamera* camera = mainCamera;
    KASSERT(MODULE_RENDER, "cCameraSunCascaded_v2::insert", camera != NULL);
    if (graph && camera) graph->addLink(camera, this, 1, 0);
}

void cCameraSunCascaded_v2::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    inserted = 0;
    ICamera* camera = mainCamera;
    KASSERT(MODULE_RENDER, "cCameraSunCascaded_v2::remove", camera != NULL);
    // Unlinks the camera that is set now, so it must still be the one insert() linked.
    if (graph && camera) graph->removeLink(camera, this);
}

void cCameraSunCascaded_v2::setFov(float)
{
    KASSERT_FAILED(MODULE_RENDER, "cCameraSunCascaded_v2::setFov");
}

ICamera* cCameraSunCascaded_v2::splitCamera(uint8_t split, const char* method)
{
    KASSERT(MODULE_RENDER, method, split < nSplit);
    // Tested again after the assertion, so that an index past the end yields null and not a read
    // beyond the array. With three splits, 0 to 2 pass and 3 does not.
    if (split >= nSplit) return nullptr;
    return splits[split];
}

ICamera* cCameraSunCascaded_v2::getCameraSplitForSceneManager(uint8_t index)
{
    return splitCamera(index, "cCameraSunCascaded_v2::getCameraSplitForSceneManager");
}

ICamera* cCameraSunCascaded_v2::getCameraSplitForRender(uint8_t index)
{
    return splitCamera(index, "cCameraSunCascaded_v2::getCameraSplitForRender");
}

bool cCameraSunCascaded_v2::resolve()
{
    // Main-camera inputs; without one a plain 70-degree 4:3 view from the origin along +z.
    Vector3 eye(0.0f, 0.0f, 0.0f);
    Vector3 viewDirection(0.0f, 0.0f, 1.0f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* mainProjection = identity;
    float aspect = 1.3333334f;
    float fovDegrees = 70.0f;
    if (mainCamera) {
        // A null matrix keeps the copy from the previous pass, or the identity before the first
        // one.
        if (const float* placement = mainCamera->getViewMatrix()) {
            for (int i = 0; i < 16; ++i) mainCameraPlacement[i] = placement[i];
        }
        eye = camera::matrixRow(mainCameraPlacement, 3);
        viewDirection = camera::matrixRow(mainCameraPlacement, 2);
        if (const float* projection = mainCamera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT)) {
            for (int i = 0; i < 16; ++i) mainCameraProjection[i] = projection[i];
        }
        mainProjection = mainCameraProjection;
        aspect = mainCamera->getAspectRatio();
        fovDegrees = mainCamera->getFov() * 180.0f / camera::PI;
    }

    // Light space: r, u and d are the columns of a rotation without translation.
    Vector3 lightDirection(0.0f, 1.0f, 0.8f);
    if (light) {
        if (const float* world = light->getWorldMatrix()) lightDirection = camera::matrixRow(world, 1);
    }
    const Vector3 d = unitOr(lightDirection, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 r = unitOr(cross(Vector3(0.0f, 0.0f, 1.0f), d), Vector3(1.0f, 0.0f, 0.0f));
    // d and r are perpendicular unit vectors, so this product needs no normalising. That holds for
    // the fallback r too: it is used when d lies along z, and x is perpendicular to z.
    const Vector3 u = cross(d, r);

    const Vector3 right = unitOr(cross(viewDirection, Vector3(0.0f, 1.0f, 0.0f)), Vector3(-1.0f, 0.0f, 0.0f));
    const Vector3 up = unitOr(cross(right, viewDirection), Vector3(0.0f, 1.0f, 0.0f));
    const float tanHalf = std::tan(fovDegrees * camera::DEG_TO_RAD * 0.5f);
    // With the default shadow distance of 200 the slices are 1 to 10, 10 to 40 and 40 to 200.
    // Neighbours share a bound, so no gap opens between them.
    const float bounds[4] = {SPLIT_BOUNDS[0], SPLIT_BOUNDS[1], SPLIT_BOUNDS[2], shadowDistance};

    auto* manager = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    for (uint8_t i = 0; i < nSplit; ++i) {
        Vector3 corners[8];
        for (int end = 0; end < 2; ++end) {
            const float t = bounds[i + end];
            const Vector3 centre = eye + viewDirection * t;
            // Half the height of the view at distance t. At 70 degrees tanHalf is about 0.70, so
            // at distance 10 h is 7.0 and, with a 4:3 aspect, w is about 9.3.
            const float h = tanHalf * t;
            const float w = h * aspect;
            const Vector3 hb = up * h, wa = right * w;
            corners[end * 4 + 0] = centre - hb - wa;
            corners[end * 4 + 1] = centre + hb - wa;
            corners[end * 4 + 2] = centre + hb + wa;
            corners[end * 4 + 3] = centre - hb + wa;
        }

        // What the scene puts in and around the slice, towards the light too.
        Vector4 boxCentre(0.0f, 0.0f, 0.0f, 0.0f), halfExtents(0.0f, 0.0f, 0.0f, 0.0f);
        if (manager) {
            // Puts the far end first; within an end, bit 0 selects up and bit 1 selects right.
            // Entry 2 is therefore corner 7, the low right one of the far end.
            static const int order[8] = {4, 5, 7, 6, 0, 1, 3, 2};
            Vector4 query[8];
            for (int k = 0; k < 8; ++k) query[k] = Vector4(corners[order[k]], 1.0f);
            manager->getVisibleBounds(query, &boxCentre, &halfExtents, true, 0);
        }

        float zmin = dot(corners[0], d), zmax = zmin;
        float xmin = dot(corners[0], r), xmax = xmin;
        float ymin = dot(corners[0], u), ymax = ymin;
        for (const Vector3& p : corners) {
            const float z = dot(p, d), x = dot(p, r), y = dot(p, u);
            zmin = std::fmin(zmin, z), zmax = std::fmax(zmax, z);
            xmin = std::fmin(xmin, x), xmax = std::fmax(xmax, x);
            ymin = std::fmin(ymin, y), ymax = std::fmax(ymax, y);
        }
        // The scene box widens only the depth range, not x and y, so a caster between the light
        // and the slice is covered without spending map resolution on it.
        for (int k = 0; k < 8; ++k) {
            const Vector3 p(boxCentre.x + ((k & 1) ? halfExtents.x : -halfExtents.x),
                            boxCentre.y + ((k & 2) ? halfExtents.y : -halfExtents.y),
                            boxCentre.z + ((k & 4) ? halfExtents.z : -halfExtents.z));
            const float z = dot(p, d);
            zmin = std::fmin(zmin, z), zmax = std::fmax(zmax, z);
        }

        // L x Crop x Z x S x T written out: the slice fills the map in x and
        // y, and depth runs from 0 at zmax to 1 at zmin.
        const float sx = 1.0f / (xmax - xmin), sy = 1.0f / (ymax - ymin), sz = 1.0f / (zmax - zmin);
        float* m = splits[i] ? splits[i]->lightProjection : nullptr;
        if (m) {
            for (int row = 0; row < 3; ++row) {
                m[row * 4 + 0] = 2.0f * r[row] * sx;
                m[row * 4 + 1] = 2.0f * u[row] * sy;
                m[row * 4 + 2] = -d[row] * sz;
                m[row * 4 + 3] = 0.0f;
            }
            m[12] = -(xmax + xmin) * sx;
            m[13] = -(ymax + ymin) * sy;
            m[14] = zmax * sz;
            m[15] = 1.0f;
            float* v = splits[i]->lightView;
            // The light's rotation is already part of the projection, so the view must stay the
            // identity or it would be applied twice.
            for (int k = 0; k < 16; ++k) v[k] = (k % 5 == 0) ? 1.0f : 0.0f;
        }

        // The main camera's projected depth of the slice's far end.
        const float farEnd = bounds[i + 1];
        const float z = farEnd * mainProjection[10] + mainProjection[14];
        const float w = farEnd * mainProjection[11] + mainProjection[15];
        // With the identity used when there is no main camera, w is 1 and the values are simply
        // 10, 40 and the shadow distance. The loop does not reach the fourth entry, which stays 0.
        splitDistances[i] = w != 0.0f ? std::fabs(z / w) : 0.0f;
    }

    if (IRender* render = getRender()) {
        const Vector4 distances(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
        render->setSplitDistances(&distances);
    }
    valid = 1;
    return true;
}

cBase* createCameraSunCascaded_v2()
{
    return new (std::nothrow) cCameraSunCascaded_v2();
}
