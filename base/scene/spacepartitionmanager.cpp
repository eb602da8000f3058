/*
 * Works out on each resolve which components the render targets show and which lights each
 * component gets. Cameras and targets sit in parallel arrays nPair long, and seen holds one byte
 * per component at the same index, so these must stay in step. resolve fills the light records
 * first, then builds a frustum for each pair, tests the components' world boxes against it and
 * reports visibility and distance to that pair's target. Pair order matters, because a sighting
 * carries over to later pairs.
 */
#include "base/scene/spacepartitionmanager.h"

#include <cstdlib>
#include <cstring>

#include "base/scene/spacepartitioncomponent.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint8_t NO_PLANE = 255;
constexpr uint8_t MAX_CHOSEN_POINT_LIGHTS = 3;

// Elements 12 to 14 are the translation column. For a camera this reads the view matrix as its
// placement in the world, as buildCameraFrustum does without inverseView.
Vector4 translationOf(const float* m)
{
    return Vector4(m[12], m[13], m[14], 0.0f);
}

float distanceBetween(const Vector4& a, const Vector4& b)
{
    return length(Vector3(a.x - b.x, a.y - b.y, a.z - b.z));
}

// True when the plane has the whole box on its outer side: the box corner
// farthest against the normal lies beyond the plane.
bool planeRejects(const tBoxPlanes& frustum, int plane, const Vector4& halfExtents, const Vector4& centre)
{
    const Vector4& n = frustum.normals[plane];
    // Against normal (1, 0, 0) with distance 10, a box with centre x 12 and half extent 1 has its
    // corner at x 11, and 10 - 11 = -1 rejects it. With half extent 3 the corner is at 9 and the
    // box stays, as does one that just touches the plane.
    Vector3 corner(n.x >= 0.0f ? centre.x - halfExtents.x : centre.x + halfExtents.x,
                   n.y >= 0.0f ? centre.y - halfExtents.y : centre.y + halfExtents.y,
                   n.z >= 0.0f ? centre.z - halfExtents.z : centre.z + halfExtents.z);
    return frustum.distances[plane] - (n.x * corner.x + n.y * corner.y + n.z * corner.z) < 0.0f;
}

} // namespace

void buildCameraFrustum(ICamera* camera, bool inverseView, tBoxPlanes* frustum)
{
    Matrix4 view = loadMatrix4(camera->getViewMatrix());
    if (inverseView) view = inverse(view);
    Matrix4 unproject = view * inverse(loadMatrix4(camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT,
                                                                               UNSET_FLOAT)));
    for (int i = 0; i < 8; ++i) {
        Vector4 p = unproject * Vector4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f, 1.0f);
        float inv = p.w != 0.0f ? 1.0f / p.w : 1.0f;
        frustum->corners[i] = Vector4(p.x * inv, p.y * inv, p.z * inv, 1.0f);
    }
    computeBoxFaces(frustum);
    // A placement or projection that mirrors the volume turns the face
    // normals inwards; the tests need them pointing out.
    Vector3 middle;
    for (const Vector4& c : frustum->corners) middle = middle + Vector3(c.x, c.y, c.z) * 0.125f;
    for (int f = 0; f < 6; ++f) {
        Vector4& n = frustum->normals[f];
        // The mean of the corners lies inside the volume, so an outward face has it on the
        // negative side. Normal (0, 0, 1) with distance 1 and a middle at z 50 gives 49; with both
        // signs turned the same plane gives -49.
        if (n.x * middle.x + n.y * middle.y + n.z * middle.z - frustum->distances[f] <= 0.0f) continue;
        n = Vector4(-n.x, -n.y, -n.z, 0.0f);
        frustum->distances[f] = -frustum->distances[f];
    }
}

cSpacePartitionManager::cSpacePartitionManager()
{
    classId = ClassID::SPACE_PARTITION_MANAGER;
    setName("spacePartitionManager");
}

cSpacePartitionManager::~cSpacePartitionManager()
{
    std::free(seen);
}

void cSpacePartitionManager::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted || !graph) return;
    // Set before the cameras are entered, so a call that comes back here through one of them
    // returns at once and adds no second set of links.
    inserted = 1;
    for (uint8_t p = 0; p < nPair; ++p) {
        graph->addLink(pairCameras[p], this, 1, 0);
        pairCameras[p]->insert(graph, value);
    }
    for (uint32_t i = 0; i < components.count; ++i) graph->addLink(this, components[i], 1, 0);
}

void cSpacePartitionManager::remove(cDependencyGraph*)
{
}

void cSpacePartitionManager::addSpacePartitionComponent(cSpacePartitionComponent* component, bool)
{
    if (!KCHECK(MODULE_BASE, "cSpacePartitionManager::addSpacePartitionComponent", component != NULL)) return;
    // seen grows before the list, so it is never shorter than components. If realloc fails the old
    // block stays valid and the component is not added; if the append fails, one byte is merely
    // spare.
    auto* grown = static_cast<uint8_t*>(std::realloc(seen, size_t(components.count) + 1));
    if (!grown) return;
    seen = grown;
    if (!components.append(component)) return;
    seen[components.count - 1] = 0;
}

void cSpacePartitionManager::removeSpacePartitionComponent(cSpacePartitionComponent*)
{
    KASSERT_FAILED(MODULE_BASE, "cSpacePartitionManager::removeSpacePartitionComponent");
}

void cSpacePartitionManager::addCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    const char* method = "cSpacePartitionManager::addCamera";
    if (!KCHECK(MODULE_BASE, method, camera != NULL && renderTarget != NULL)) return;
    // The pair count is 8-bit: one more pair would wrap it.
    if (!KCHECK(MODULE_BASE, method, nPair < MAX_PAIRS)) return;
    if (!pairCameras.append(camera)) return;
    // Both arrays must keep the same length, so a failed second append takes the camera out again.
    if (!pairRenderTargets.append(renderTarget)) {
        pairCameras.eraseKeepingOrder(pairCameras.count - 1);
        return;
    }
    ++nPair;
}

void cSpacePartitionManager::removeCamera(ICamera* camera, IRenderTarget* renderTarget)
{
    uint8_t i = 0;
    while (i < nPair && !(pairCameras[i] == camera && pairRenderTargets[i] == renderTarget)) ++i;
    if (!KCHECK(MODULE_BASE, "cSpacePartitionManager::removeCamera", i != nPair)) return;
    pairCameras.eraseKeepingOrder(i);
    pairRenderTargets.eraseKeepingOrder(i);
    --nPair;
    // The camera may still serve other pairs. It stops being the order camera only when its last
    // pair goes, and the next resolve then takes the first pair's camera.
    if (orderCamera == camera && pairCameras.find(camera) < 0) orderCamera = nullptr;
}

void cSpacePartitionManager::addLightComponent(ILightComponent* light)
{
    lights.append(light);
}

void cSpacePartitionManager::addPointLightComponent(ILightComponent* light)
{
    pointLights.append(light);
}

void cSpacePartitionManager::removeLightComponent(ILightComponent* light)
{
    if (lights.removeSwappingLast(light)) return;
    if (pointLights.removeSwappingLast(light)) return;
    KLOG_WRN(MODULE_BASE, "cSpacePartitionManager::removeLightComponent", "LightComponent not found - remove failed!");
}

void cSpacePartitionManager::setAllComponentVisible()
{
    KASSERT_FAILED(MODULE_BASE, "cSpacePartitionManager::setAllComponentVisible");
}

void cSpacePartitionManager::fillNearData(cSpacePartitionComponent* component)
{
    cNearData* ntmp = component->getNearData();
    if (!ntmp) return;
    for (uint32_t i = 0; i < ntmp->nLight && i < lights.count; ++i) ntmp->lights[i] = lights[i];

    KCHECK(MODULE_BASE, "cSpacePartitionManager::resolve", ntmp->nPointLight < 4);
    uint8_t nChosen = ntmp->nPointLight < MAX_CHOSEN_POINT_LIGHTS ? ntmp->nPointLight : MAX_CHOSEN_POINT_LIGHTS;
    if (nChosen == 0) return;
    ILightComponent* chosen[MAX_CHOSEN_POINT_LIGHTS] = {};
    float chosenDistance[MAX_CHOSEN_POINT_LIGHTS] = {10000000.0f, 10000000.0f, 10000000.0f};
    Vector4 position = translationOf(component->getObjectTranform());
    for (uint32_t l = 0; l < pointLights.count; ++l) {
        float d = distanceBetween(position, translationOf(pointLights[l]->getWorldMatrixPointer()));
        for (uint8_t k = 0; k < nChosen; ++k) {
            // The choice stays sorted, nearest first. With 5, 9 and the start value in three
            // slots, a light at 7 passes slot 0 and stops at slot 1, the 9 moves to slot 2, and
            // the row reads 5, 7, 9. On a tie the light listed first keeps its place; one at
            // 10000000 or farther is never taken.
            if (chosenDistance[k] <= d) continue;
            for (uint8_t m = uint8_t(nChosen - 1); m > k; --m) {
                chosen[m] = chosen[m - 1];
                chosenDistance[m] = chosenDistance[m - 1];
            }
            chosen[k] = pointLights[l];
            chosenDistance[k] = d;
            break;
        }
    }
    // Entries beyond the three chosen ones get no light.
    for (uint8_t k = 0; k < ntmp->nPointLight; ++k) ntmp->pointLights[k] = k < nChosen ? chosen[k] : nullptr;
}

bool cSpacePartitionManager::resolve()
{
    if (!orderCamera && nPair > 0) {
        KLOG_DBG(MODULE_BASE, "cSpacePartitionManager::resolve", 0, "ordercam will be the first cam");
        orderCamera = pairCameras[0];
    }
    // Without a camera there is nothing to measure distances from or to decide for.
    if (!orderCamera) {
        valid = 1;
        return true;
    }
    Vector4 orderPosition = translationOf(orderCamera->getViewMatrix());

    for (uint32_t i = 0; i < components.count; ++i) fillNearData(components[i]);
    if (components.count) std::memset(seen, 0, components.count);

    tBoxPlanes frustum;
    for (uint8_t p = 0; p < nPair; ++p) {
        buildCameraFrustum(pairCameras[p], false, &frustum);
        IRenderTarget* target = pairRenderTargets[p];
        bool cubeMap = target->getType() == RENDER_TARGET_CUBE;
        for (uint32_t i = 0; i < components.count; ++i) {
            cSpacePartitionComponent* component = components[i];
            IRenderComponent* render = component->getRenderComponent();
            if (!render || render->getDrawMode() != 0) continue;
            // Measured from the order camera and not from the pair's own, so a component has the
            // same distance for each target in this pass.
            float d = distanceBetween(translationOf(component->getObjectTranform()), orderPosition);
            bool visible = true;
            if (!cubeMap) {
                Vector4 halfExtents, centre;
                component->getBounds(&halfExtents, &centre);
                uint8_t cached = component->lastRejectingPlane;
                // The plane that last rejected the component is tried first, so a box that stays
                // outside costs one test. The value is shared by the pairs but is only a hint: it
                // is tested against the current frustum, so one left by another camera cannot hide
                // a visible box.
                if (cached < 6 && planeRejects(frustum, cached, halfExtents, centre)) {
                    visible = false;
                } else {
                    component->lastRejectingPlane = NO_PLANE;
                    for (uint8_t plane = 0; plane < 6; ++plane) {
                        if (!planeRejects(frustum, plane, halfExtents, centre)) continue;
                        component->lastRejectingPlane = plane;
                        visible = false;
                        break;
                    }
                }
            }
            // If pair 0 sees the component and pair 1 does not, both targets get true. The other
            // way round, pair 0 gets false and pair 1 true. A cube target counts as a sighting
            // too.
            bool flag = visible || seen[i] != 0;
            if (seen[i] == 0) seen[i] = visible ? 1 : 0;
            target->setRenderComponentVisible(render, flag, d);
        }
    }
    valid = 1;
    return true;
}
