/*
 * Builds a flat textured rectangle and attaches it to a kernel object through a render component
 * and a space partition component. The size set beforehand takes effect at the first
 * setMaterial(), which creates the geometry and the level data; later calls reuse both and put the
 * new material into the same level. The two components are recreated at each such call, while the
 * object and the level data live until the destructor.
 */
#include "base/object/planedisplay.h"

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

// Detaching hands the component back, so it is released here; a null owner is skipped.
void releaseComponent(IObject* object, int32_t slot)
{
    if (object) releaseKernelObject(object->detachComponent(slot));
}

} // namespace

cPlaneDisplay::cPlaneDisplay()
{
    object = createKernelObject<IObject>(ClassID::OBJECT);
}

cPlaneDisplay::~cPlaneDisplay()
{
    // The render component goes first because it was handed the space component's near data and
    // the level data, both of which are released further down.
    releaseComponent(object, OBJECT_RENDER_COMPONENT);
    releaseComponent(object, OBJECT_SPACE_PARTITION_COMPONENT);
    if (lodData) {
        // Geometry and material are read out before the level data that holds them is released,
        // and the geometry is unbound from the renderer while it still exists.
        IGeometry* geometry = lodData->getGeometry(LOD_KEY_DEFAULT);
        IMaterial* material = lodData->getMaterial(LOD_KEY_DEFAULT);
        if (IRenderResources* render = renderResources(); render && geometry) render->unbindGeometry(geometry);
        releaseKernelObject(geometry);
        if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); manager && material)
            manager->releaseMaterial(material);
        releaseKernelObject(lodData);
    }
    releaseKernelObject(object);
}

void cPlaneDisplay::setSize(float w, float h)
{
    width = w;
    height = h;
}

void cPlaneDisplay::setMaterial(IMaterial* material)
{
    if (!object) return;
    releaseComponent(object, OBJECT_RENDER_COMPONENT);
    releaseComponent(object, OBJECT_SPACE_PARTITION_COMPONENT);

    IGeometry* geometry = lodData ? lodData->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    if (!lodData) {
        auto* built = createKernelObject<cGeometry>(ClassID::GEOMETRY);
        if (built) {
            // The rectangle is centred on the origin: the default 10 by 10 gives corners at -5 and
            // 5 in x and y.
            const float w = width / 2.0f, h = height / 2.0f;
            const Vector4 corners[4] = {Vector4(-w, h, 0, 0), Vector4(w, h, 0, 0), Vector4(-w, -h, 0, 0),
                                        Vector4(w, -h, 0, 0)};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            const float along[3] = {1.0f, 0.0f, 0.0f};
            for (int i = 0; i < 4; ++i) {
                const uint32_t vertex = built->addVertex(corners[i]);
                built->addVertexProperty(vertex, 2, 3, along);
                built->addVertexProperty(vertex, 3, 2, uvs[i]);
            }
            // Vertices 1 and 2 form the shared diagonal, and the order 3, 2, 1 gives the second
            // triangle the same winding as 0, 1, 2.
            built->addTriangle(0, 1, 2);
            built->addTriangle(3, 2, 1);
            built->setStateFlags(RESOURCE_LOADED);
        }
        geometry = built;
        lodData = createKernelObject<ILodData>(ClassID::LOD_DATA);
    }
    if (!lodData) return;
    lodData->setLevel(LOD_KEY_DEFAULT, geometry, material);

    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    auto* space = createKernelObject<ISpacePartitionComponent>(ClassID::SPACE_PARTITION_COMPONENT);
    if (render) {
        render->setLodData(lodData);
        render->setName("plane renderComponent");
    }
    if (space) {
        if (render) render->setLightData(space->getNearData());
        space->setNumLights(1);
        space->setNumPointLights(1);
    }
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
}

cBase* createPlane()
{
    return new cPlaneDisplay();
}
