/*
 * Shows render targets on screen through geometry built here: a full-view quad with one UV set per
 * target, or an unfolded cube. The shared base creates the display object, geometry, material and
 * render component and ties them together through LOD data, while the derived classes fill in
 * vertices and textures. Adding the first target builds the vertices; later targets reuse them. In
 * the dependency graph the display links its targets to the render component.
 */
#include "base/object/display.h"

#include "base/object/displayobject.h"
#include "base/resource/geometry.h"
#include "base/resource/renderbinding.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"

namespace {

// The part of a target's texture the target really draws into.
void usedTextureScale(IRenderTarget* target, ITexture* texture, float* u, float* v)
{
    // A target 800 wide drawing into a texture 1024 wide gives u = 800 / 1024 = 0.78125. A missing
    // texture or a zero size gives a scale of 1, which also avoids dividing by zero.
    const float textureWidth = texture ? float(texture->getWidth()) : 0.0f;
    const float textureHeight = texture ? float(texture->getHeight()) : 0.0f;
    *u = textureWidth > 0.0f ? float(target->getWidth()) / textureWidth : 1.0f;
    *v = textureHeight > 0.0f ? float(target->getHeight()) / textureHeight : 1.0f;
}

ITexture* drawnTexture(IRenderTarget* target) { return target->getColorTexture(); }

} // namespace

cDisplayBase::cDisplayBase(const char* renderComponentName)
{
    displayObject = createKernelObject<cDisplayObject>(ClassID::DISPLAY_OBJECT);
    if (displayObject) displayObject->setParentNode(this);
    geometry = createKernelObject<cGeometry>(ClassID::GEOMETRY);
    material = createKernelObject<IMaterial>(ClassID::MATERIAL);
    renderComponent = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    if (renderComponent) {
        renderComponent->setName(renderComponentName);
        if (auto* lod = createKernelObject<ILodData>(ClassID::LOD_DATA)) {
            lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
            renderComponent->setLodData(lod);
        }
        // From here the display object owns the render component, while geometry, material and LOD
        // data stay with the display.
        if (displayObject) displayObject->setComponent(OBJECT_RENDER_COMPONENT, renderComponent);
    }
}

cDisplayBase::~cDisplayBase()
{
    if (IRenderResources* render = renderResources()) {
        if (geometry) render->unbindGeometry(geometry);
        if (material) render->unbindMaterial(material);
    }
    // The display keeps no pointer of its own to the LOD data, so it is fetched before the render
    // component lets go of it. The component still exists here because the display object is
    // released last.
    ILodData* lod = renderComponent ? renderComponent->getLodData() : nullptr;
    if (renderComponent) renderComponent->setLodData(nullptr);
    releaseKernelObject(geometry);
    releaseKernelObject(material);
    releaseKernelObject(lod);
    // The object owns its components and releases the render component with itself.
    releaseKernelObject(displayObject);
}

void cDisplayBase::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted) return;
    // Set before the loop, so a target whose insert leads back to this display returns at once
    // instead of recursing.
    inserted = 1;
    for (uint8_t i = 0; i < renderTargets.count; ++i) {
        graph->addLink(renderTargets.items[i], renderComponent, 1, 0);
        renderTargets.items[i]->insert(graph, value);
    }
}

void cDisplayBase::remove(cDependencyGraph* graph)
{
    if (!inserted) return;
    inserted = 0;
    // Takes out the links made by insert and nothing more; the targets themselves stay in the
    // graph.
    for (uint8_t i = 0; i < renderTargets.count; ++i) graph->removeLink(renderTargets.items[i], renderComponent);
}

bool cDisplayBase::resolve()
{
    valid = 1;
    return true;
}

IObject* cDisplayBase::getDisplayObject() { return displayObject; }

void cDisplayBase::setShader(IShader* shader)
{
    if (material) material->setShader(shader);
}

void cDisplayBase::setRenderState(uint8_t state)
{
    if (material) material->setRenderState(state);
}

bool cDisplayBase::appendRenderTarget(IRenderTarget* renderTarget)
{
    if (!renderTargets.append(renderTarget)) {
        KLOG_ERR(MODULE_BASE, "cDisplay::addRenderTarget", "A display shows at most %d render targets",
                 int32_t(renderTargets.capacityLimit()));
        return false;
    }
    return true;
}

cDisplay::cDisplay() : cDisplayBase("display renderComponent")
{
    classId = ClassID::DISPLAY;
}

void cDisplay::addRenderTarget(IRenderTarget* renderTarget)
{
    static const char* method = "cDisplay::addRenderTarget";
    if (!KCHECK(MODULE_BASE, method, renderTarget != nullptr) || !geometry) return;
    ITexture* texture = drawnTexture(renderTarget);
    float u, v;
    usedTextureScale(renderTarget, texture, &u, &v);
    // Same order as the corners below: top left, top right, bottom left, bottom right. V grows
    // downwards, so y = 1 gets v = 0.
    const float uvs[4][2] = {{0.0f, 0.0f}, {u, 0.0f}, {0.0f, v}, {u, v}};

    // The count before the append is this target's UV set: the first target writes property 3, the
    // third, with k = 2, writes property 5.
    const uint8_t k = renderTargets.count;
    if (k == 0) {
        const Vector4 corners[4] = {
            Vector4(-1.0f, 1.0f, 0.1f, 0.0f), Vector4(1.0f, 1.0f, 0.1f, 0.0f),
            Vector4(-1.0f, -1.0f, 0.1f, 0.0f), Vector4(1.0f, -1.0f, 0.1f, 0.0f)};
        uint32_t index[4];
        for (int i = 0; i < 4; ++i) {
            index[i] = geometry->addVertex(corners[i]);
            geometry->addVertexProperty(index[i], 3, 2, uvs[i]);
        }
        const uint32_t i1 = index[0], i2 = index[1], i3 = index[2], i4 = index[3];
        // The triangles and the UV sets of later targets address the corners as 0 to 3, so the
        // geometry must be empty before the first target.
        KCHECK(MODULE_BASE, method, i1 == 0 && i2 == 1 && i3 == 2 && i4 == 3);
        geometry->addTriangle(0, 1, 2);
        geometry->addTriangle(3, 2, 1);
    } else {
        if (geometry->getNProperty() <= k) geometry->addUVBuffer();
        for (uint32_t i = 0; i < 4; ++i) geometry->addVertexProperty(i, uint8_t(3 + k), 2, uvs[i]);
    }
    // The append follows the vertex data because that data depends on the old count. A refused
    // target adds no texture.
    if (!appendRenderTarget(renderTarget)) return;
    if (material) material->addTexture(texture, 0);
}

void cDisplay::addTexture(ITexture* texture)
{
    if (material) material->addTexture(texture, 0);
}

cCubeDisplay::cCubeDisplay() : cDisplayBase("cubeDisplay renderComponent")
{
    classId = ClassID::CUBE_DISPLAY;
}

void cCubeDisplay::addRenderTarget(IRenderTarget* renderTarget)
{
    static const char* method = "cCubeDisplay::addRenderTarget";
    if (!KCHECK(MODULE_BASE, method, renderTarget != nullptr) || !geometry) return;
    ITexture* texture = drawnTexture(renderTarget);
    float newUvX, newUvY;
    usedTextureScale(renderTarget, texture, &newUvX, &newUvY);

    if (renderTargets.count > 0) {
        // Every face samples the cube with the first target's scale.
        KCHECK(MODULE_BASE, method, uvX == newUvX);
        KCHECK(MODULE_BASE, method, uvY == newUvY);
    } else {
        // One rectangle of the unfolded cube on screen, with the cube corner that each of its four
        // vertices carries. In the first face the vertex at (-0.5, -1) takes (0, 0, 0) and the one
        // at (0, -0.5) takes (1, 1, 0).
        struct tFace {
            float x0, x1, y0, y1;
            float corner[4][3]; // lower-left, lower-right, upper-left, upper-right
        };
        static const tFace faces[6] = {
            {-0.5f, 0.0f, -1.0f, -0.5f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
            {-1.0f, -0.5f, -0.5f, 0.0f, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}},
            {-0.5f, 0.0f, -0.5f, 0.0f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
            {0.0f, 0.5f, -0.5f, 0.0f, {{0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 0}}},
            {0.5f, 1.0f, -0.5f, 0.0f, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}},
            {-0.5f, 0.0f, 0.0f, 0.5f, {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}},
        };
        for (const tFace& f : faces) {
            const Vector4 screen[4] = {Vector4(f.x0, f.y0, 0.1f, 0.0f), Vector4(f.x1, f.y0, 0.1f, 0.0f),
                                       Vector4(f.x0, f.y1, 0.1f, 0.0f), Vector4(f.x1, f.y1, 0.1f, 0.0f)};
            for (int c = 0; c < 4; ++c) {
                const uint32_t vertex = geometry->addVertex(screen[c]);
                geometry->addVertexProperty(vertex, 3, 3, f.corner[c]);
            }
        }
        for (uint32_t face = 0; face < 6; ++face) {
            // Vertices were added face by face, four at a time, so face 2 has 8 to 11 and gets the
            // triangles (10, 9, 8) and (9, 10, 11). This relies on numbering that starts at 0 in
            // an empty geometry.
            const uint32_t ll = 4 * face, lr = ll + 1, ul = ll + 2, ur = ll + 3;
            geometry->addTriangle(ul, lr, ll);
            geometry->addTriangle(lr, ul, ur);
        }
    }
    // The count is still 0 for the first target, since the append comes later; its scale is what
    // later targets are compared with.
    if (renderTargets.count == 0) {
        uvX = newUvX;
        uvY = newUvY;
    }
    if (!appendRenderTarget(renderTarget)) return;
    if (material) material->addTexture(texture, 0);
}

void cCubeDisplay::addTexture(ITexture*)
{
    // Textures reach the cube display through its render targets, so a direct call counts as an
    // error.
    KASSERT_FAILED(MODULE_BASE, "cCubeDisplay::addTexture");
}

cBase* createDisplay()
{
    return new cDisplay();
}

cBase* createCubeDisplay()
{
    return new cCubeDisplay();
}
