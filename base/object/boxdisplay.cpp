/*
 * Provides a displayable box: a kernel object fitted with render, tree and space partition
 * components. The mesh and material sit in one level-of-detail record that the first box creates
 * and all boxes share. Destroying a box frees its object and components but not that record, which
 * stays until releaseSharedLodData is called.
 */
#include "base/object/boxdisplay.h"

#include <initializer_list>

#include "base/resource/geometry.h"
#include "base/resource/materialmanager.h"
#include "base/resource/renderbinding.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/resourcestate.h"
#include "implementation/kernel/kernelcontext.h"

namespace {

ILodData* sharedLod = nullptr;
cGeometry* sharedGeometry = nullptr;

void releaseComponents(IObject* object)
{
    // Each slot is emptied before its component is released, so the object keeps no pointer to it.
    // The physics slot is included although setSize does not fill it.
    if (!object) return;
    for (int32_t slot : {OBJECT_RENDER_COMPONENT, OBJECT_PHYSICS_COMPONENT, OBJECT_TREE_COMPONENT,
                         OBJECT_SPACE_PARTITION_COMPONENT})
        releaseKernelObject(object->detachComponent(slot));
}

// Twelve triangles with no shared vertex; each face is (A, B, C) and (B, A, D).
cGeometry* buildBox(const Vector4& extents)
{
    auto* geometry = createKernelObject<cGeometry>(ClassID::GEOMETRY);
    if (!geometry) return nullptr;
    struct tFace {
        int8_t corner[4][3]; // A, B, C, D as signs of x, y, z
    };
    static const tFace faces[6] = {
        {{{+1, -1, +1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, -1}}}, // +x
        {{{-1, +1, -1}, {-1, -1, +1}, {-1, +1, +1}, {-1, -1, -1}}}, // -x
        {{{-1, +1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, -1, +1}}}, // +z
        {{{+1, +1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, -1, -1}}}, // -z
        {{{+1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, {-1, +1, -1}}}, // +y
        {{{-1, -1, +1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, -1}}}, // -y
    };
    static const float uvs[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
    static const int order[6] = {0, 1, 2, 1, 0, 3};
    for (const tFace& face : faces) {
        for (int corner : order) {
            const int8_t* s = face.corner[corner];
            // The extents are half lengths measured from the centre: an extent of 1 gives a side
            // from -1 to +1.
            const Vector3 position(extents.x * s[0], extents.y * s[1], extents.z * s[2]);
            // The normal points from the centre through the corner, not straight out of the face.
            // The faces meeting at a corner thus share one normal there.
            const Vector3 direction = normalizeApprox(position);
            const float normal[3] = {direction.x, direction.y, direction.z};
            const uint32_t vertex = geometry->addVertex(Vector4(position, 0.0f));
            geometry->addVertexProperty(vertex, 2, 3, normal);
            geometry->addVertexProperty(vertex, 3, 2, uvs[corner]);
        }
    }
    // Six faces of six vertices make 36 in sequence, so every three form a triangle: k = 2 takes
    // 6, 7 and 8, the start of the second face. This relies on vertices being numbered from 0 in
    // the order added.
    for (uint32_t k = 0; k < 12; ++k) geometry->addTriangle(3 * k, 3 * k + 1, 3 * k + 2);
    geometry->setStateFlags(RESOURCE_LOADED);
    return geometry;
}

} // namespace

cBoxDisplay::cBoxDisplay()
{
    classId = ClassID::BOX;
    object = createKernelObject<IObject>(ClassID::OBJECT);
    setSize(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
}

cBoxDisplay::~cBoxDisplay()
{
    // The components are reached through the object, so they must go first.
    releaseComponents(object);
    releaseKernelObject(object);
}

void cBoxDisplay::setSize(const Vector4& extents)
{
    if (!object) return;
    releaseComponents(object);
    if (!sharedLod) {
        sharedGeometry = buildBox(extents);
        auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
        IMaterial* material = manager ? manager->getMaterial("box", LOD_KEY_DEFAULT) : nullptr;
        sharedLod = createKernelObject<ILodData>(ClassID::LOD_DATA);
        if (sharedLod) sharedLod->setLevel(LOD_KEY_DEFAULT, sharedGeometry, material);
    }

    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    auto* tree = createKernelObject<IComponent>(ClassID::OBJECT_TREE_COMPONENT);
    auto* space = createKernelObject<ISpacePartitionComponent>(ClassID::SPACE_PARTITION_COMPONENT);
    if (render) {
        // The render component only refers to the shared record, which is why releasing a box
        // leaves it intact.
        render->setLodData(sharedLod);
        render->setName("box renderComponent");
    }
    if (space) {
        // The lights come from this box's own space partition component, so the two must be
        // replaced together, as releaseComponents does.
        if (render) render->setLightData(space->getNearData());
        space->setNumLights(1);
        space->setNumPointLights(1);
    }
    // The object's slots now hold the components, and releaseComponents takes them back out on the
    // next setSize or on destruction.
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    object->setComponent(OBJECT_TREE_COMPONENT, tree);
    object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
}

ILodData* cBoxDisplay::getSharedLodData() { return sharedLod; }

void cBoxDisplay::releaseSharedLodData()
{
    if (!sharedLod) return;
    // Fetched first, because the material is reached through the record released below.
    IMaterial* material = sharedLod->getMaterial(LOD_KEY_DEFAULT);
    // The renderer must drop its binding while the geometry still exists.
    if (IRenderResources* render = renderResources(); render && sharedGeometry) render->unbindGeometry(sharedGeometry);
    if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); manager && material)
        manager->releaseMaterial(material);
    releaseKernelObject(sharedLod);
    releaseKernelObject(sharedGeometry);
    // Null pointers make a second call return at once and let the next setSize build the record
    // again.
    sharedLod = nullptr;
    sharedGeometry = nullptr;
}

cBase* createBox()
{
    return new cBoxDisplay();
}
