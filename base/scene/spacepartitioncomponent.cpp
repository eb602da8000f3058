/*
 * Tracks an object's placement and derives from it the bounds and face planes of its local box,
 * and also manages lists of lights. The owner's transform writes the world matrix into two members
 * once setObject has registered them. getBounds compares that matrix with the one used last and
 * runs computeBounds only when they differ or the extents are zero; the shadow values are
 * refreshed in the same pass. Components start out sharing one default near data, which has to be
 * created before them and destroyed after them, because the destructor recognises it by comparing
 * pointers.
 */
#include "base/scene/spacepartitioncomponent.h"

#include <cstdlib>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

namespace {

cNearData* defaultNearData = nullptr;

// Resizes a near-data pointer array to n zeroed entries; 0 frees it.
ILightComponent** resizeLightArray(ILightComponent** array, uint8_t n)
{
    if (n == 0) {
        std::free(array);
        return nullptr;
    }
    auto* grown = static_cast<ILightComponent**>(std::realloc(array, sizeof(ILightComponent*) * n));
    if (!grown) return array;
    // Clears the kept entries as well as the added ones, so callers must fill the whole array
    // again.
    std::memset(grown, 0, sizeof(ILightComponent*) * n);
    return grown;
}

Vector3 normalizedEdge(const Vector4& to, const Vector4& from)
{
    Vector3 e(to.x - from.x, to.y - from.y, to.z - from.z);
    float squared = dot(e, e);
    // A zero-length edge stays zero, since its reciprocal square root is not finite; other edges
    // come out only close to unit length.
    if (squared > 0.0f) e = e * rsqrtApprox(squared);
    return e;
}

} // namespace

cNearData* getDefaultNearData()
{
    return defaultNearData;
}

void createDefaultNearData()
{
    if (!defaultNearData) defaultNearData = new cNearData();
}

void destroyDefaultNearData()
{
    freeNearData(defaultNearData);
    defaultNearData = nullptr;
}

void freeNearData(cNearData* nearData)
{
    if (!nearData) return;
    std::free(nearData->lights);
    std::free(nearData->pointLights);
    delete nearData;
}

void computeBoxFaces(tBoxPlanes* b)
{
    // Face k: the two edges from its base corner and where its distance is taken.
    static const uint8_t faces[6][4] = {
        {2, 0, 1, 0}, // -z
        {6, 7, 5, 7}, // +z
        {7, 6, 2, 6}, // +y
        {4, 5, 1, 5}, // -y
        {5, 7, 3, 7}, // +x
        {2, 6, 4, 6}, // -x
    };
    for (int f = 0; f < 6; ++f) {
        // Bits 0, 1 and 2 of a corner number choose maximum x, y and z. For face 0 the edges from
        // corner 0 run along +y and +x, and their cross product is -z, pointing out of the box.
        // With the minimum z at -3 its distance is 3, and points on the face satisfy normal dot
        // point equals distance.
        const Vector4& base = b->corners[faces[f][1]];
        Vector3 n = cross(normalizedEdge(b->corners[faces[f][0]], base), normalizedEdge(b->corners[faces[f][2]], base));
        b->normals[f] = Vector4(n, 0.0f);
        const Vector4& at = b->corners[faces[f][3]];
        b->distances[f] = n.x * at.x + n.y * at.y + n.z * at.z;
    }
}

cSpacePartitionComponent::cSpacePartitionComponent() : nearData(defaultNearData)
{
    classId = ClassID::SPACE_PARTITION_COMPONENT;
    setName("Space Partition Component");
    storeMatrix4(Matrix4::identity(), worldMatrix);
    for (int c = 0; c < 4; ++c) alignedWorldMatrix.col[c] = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
}

cSpacePartitionComponent::~cSpacePartitionComponent()
{
    // The owner must still exist here, as its transform has to forget both matrices before their
    // memory goes.
    if (owner) {
        if (ITransform* transform = owner->getTransform()) {
            transform->unRegisterUpdatePointer(worldMatrix);
            transform->unRegisterUpdatePointer(&alignedWorldMatrix);
        }
    }
    if (nearData != defaultNearData) freeNearData(nearData);
}

void cSpacePartitionComponent::insert(cDependencyGraph*, int32_t)
{
    inserted = 1;
}

void cSpacePartitionComponent::remove(cDependencyGraph*)
{
    inserted = 0;
}

bool cSpacePartitionComponent::resolve()
{
    // Bounds are not computed here but on demand in getBounds.
    valid = 1;
    return true;
}

void cSpacePartitionComponent::setObject(IObject* newOwner)
{
    if (newOwner == owner) return;
    if (owner) {
        if (ITransform* transform = owner->getTransform()) {
            transform->unRegisterUpdatePointer(worldMatrix);
            transform->unRegisterUpdatePointer(&alignedWorldMatrix);
        }
    }
    owner = newOwner;
    if (!owner) return;
    // Registering pushes the current placement into both matrices, so the
    // aligned one holds the world matrix the bounds must be computed from.
    if (ITransform* transform = owner->getTransform()) {
        transform->registerUpdatePointer(worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        transform->registerUpdatePointer(&alignedWorldMatrix, UPDATE_WORLD_MATRIX);
    }
}

cNearData* cSpacePartitionComponent::getNearData()
{
    KCHECK(MODULE_BASE, "cSpacePartitionComponent::getNearData", nearData != NULL);
    return nearData;
}

void cSpacePartitionComponent::setNumLights(uint8_t n)
{
    if (!KCHECK(MODULE_BASE, "cSpacePartitionComponent::setNumLights", nearData != NULL)) return;
    // Only grows: with 4 lights a request for 2 changes nothing. Growing the default near data
    // affects every component that shares it.
    if (nearData->nLight >= n) return;
    ILightComponent** grown = resizeLightArray(nearData->lights, n);
    if (!grown) return;
    nearData->lights = grown;
    nearData->nLight = n;
}

void cSpacePartitionComponent::setNumPointLights(uint8_t n)
{
    if (!KCHECK(MODULE_BASE, "cSpacePartitionComponent::setNumPointLights", nearData != NULL)) return;
    ILightComponent** resized = resizeLightArray(nearData->pointLights, n);
    if (n != 0 && !resized) return;
    nearData->pointLights = resized;
    nearData->nPointLight = n;
}

const float* cSpacePartitionComponent::getObjectTranform()
{
    IObject* object = owner;
    KCHECK(MODULE_BASE, "cSpacePartitionComponent::getObjectTranform", object != NULL);
    return worldMatrix;
}

void cSpacePartitionComponent::getLocalBox(Vector4* outMin, Vector4* outMax)
{
    if (outMin) *outMin = localMin;
    if (outMax) *outMax = localMax;
}

bool cSpacePartitionComponent::boundsOutdated() const
{
    // All three extents at zero count as not yet computed, so a box of zero size is recomputed on
    // every call.
    if (worldHalfExtents.x == 0.0f && worldHalfExtents.y == 0.0f && worldHalfExtents.z == 0.0f) return true;
    return std::memcmp(alignedWorldMatrix.data(), boundsMatrix.data(), sizeof(float) * 16) != 0;
}

void cSpacePartitionComponent::getBounds(Vector4* outHalfExtents, Vector4* outCentre)
{
    if (boundsOutdated()) computeBounds();
    if (outHalfExtents) *outHalfExtents = worldHalfExtents;
    if (outCentre) *outCentre = worldCentre;
}

void cSpacePartitionComponent::getShadowBounds(Vector4* outHalfExtents, Vector4* outCentre)
{
    // These come from the last computeBounds, so getBounds has to run first to bring them up to
    // date.
    if (outHalfExtents) *outHalfExtents = shadowHalfExtents;
    if (outCentre) *outCentre = shadowCentre;
}

void cSpacePartitionComponent::setLocalBox(const Vector4& min, const Vector4& max)
{
    // Stores the box only; the world bounds change at the next computeBounds.
    localMin = min;
    localMax = max;
}

void cSpacePartitionComponent::setShadowBox(const Vector4& min, const Vector4& max)
{
    shadowMin = min;
    shadowMax = max;
}

IRenderComponent* cSpacePartitionComponent::getRenderComponent()
{
    if (!owner) return nullptr;
    return dynamic_cast<IRenderComponent*>(owner->getComponent(OBJECT_RENDER_COMPONENT));
}

void cSpacePartitionComponent::computeBounds()
{
    const Matrix4& m = alignedWorldMatrix;
    Vector3 lo(1000000.0f, 1000000.0f, 1000000.0f), hi(-1000000.0f, -1000000.0f, -1000000.0f);
    Matrix3 rotation = m.getUpper3x3();
    for (int k = 0; k < 8; ++k) {
        Vector3 corner((k & 1) ? localMax.x : localMin.x, (k & 2) ? localMax.y : localMin.y,
                       (k & 4) ? localMax.z : localMin.z);
        // Only the 3x3 part is applied here; the translation is added to the centre later, as it
        // does not affect the extents.
        Vector3 r = rotation * corner;
        for (int a = 0; a < 3; ++a) {
            if (r[a] < lo[a]) lo[a] = r[a];
            if (r[a] > hi[a]) hi[a] = r[a];
        }
    }
    Vector4 t = m.getTranslation();
    worldHalfExtents = Vector4((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0.0f);
    // With x from -1 to 3 after rotation and a translation of 10, the half extent is 2 and the
    // centre is 2 - 1 + 10 = 11.
    worldCentre = Vector4(worldHalfExtents.x + lo.x + t.x, worldHalfExtents.y + lo.y + t.y,
                          worldHalfExtents.z + lo.z + t.z, t.w);

    // The shadow box is used as given, without the world matrix.
    shadowHalfExtents = (shadowMax - shadowMin) * 0.5f;
    shadowCentre = shadowHalfExtents + shadowMin;
    // Remembers the matrix these results belong to, for boundsOutdated to compare.
    boundsMatrix = m;

    Vector4 localHalf = (localMax - localMin) * 0.5f;
    Vector4 localCentre = localHalf + localMin;
    for (int k = 0; k < 8; ++k) {
        Vector4 p(localCentre.x + ((k & 1) ? localHalf.x : -localHalf.x),
                  localCentre.y + ((k & 2) ? localHalf.y : -localHalf.y),
                  localCentre.z + ((k & 4) ? localHalf.z : -localHalf.z), 1.0f);
        // These corners turn with the object, unlike the axis-aligned extents above, and a w of 1
        // makes the translation apply. Corner 5 is +x, -y, +z, the numbering computeBoxFaces
        // expects.
        box.corners[k] = m * p;
    }
    computeBoxFaces(&box);

    for (int k = 0; k < 8; ++k) {
        shadowBox.corners[k] = Vector4(shadowCentre.x + ((k & 1) ? shadowHalfExtents.x : -shadowHalfExtents.x),
                                       shadowCentre.y + ((k & 2) ? shadowHalfExtents.y : -shadowHalfExtents.y),
                                       shadowCentre.z + ((k & 4) ? shadowHalfExtents.z : -shadowHalfExtents.z),
                                       shadowCentre.w);
    }
    computeBoxFaces(&shadowBox);
}

cBase* createSpacePartitionComponent()
{
    return new cSpacePartitionComponent();
}
