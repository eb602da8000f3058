#include "render/rendertargettypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "render/camera/whitecamera.h"
#include "render/rendercomponent.h"

namespace {

// Cascaded targets constructed in this process take the shadow matrices
// 0, 1, 2, 0, ... in turn.
uint8_t nextSplitIndex = 0;

// The shadow level of a component's LOD data (its "%s_shadow" variant).
constexpr float SHADOW_LEVEL = -3.0f;

// The flat (unlit) kind: a car's lamps and the dark patch under it, its
// slipstream lines, nitro flames, lamps on the scenery. Each lies on or just
// off a lit surface and casts nothing of its own, yet nearly half the split
// passes' draws were these small surfaces.
constexpr uint32_t FLAT_RENDER_STATE = 6;

// A surface that draws into a split: it has a shadow level that is not flat.
bool castsIntoSplit(ILodData* lodData, IGeometry** geometry, IMaterial** material)
{
    *geometry = lodData ? lodData->getGeometry(SHADOW_LEVEL) : nullptr;
    *material = lodData ? lodData->getMaterial(SHADOW_LEVEL) : nullptr;
    return *geometry && *material && (*material)->getRenderState() != FLAT_RENDER_STATE;
}

// Clip space to texture space: scale (0.5, -0.5, 1), then translate (0.5, 0.5, 0).
Matrix4 clipToTexture()
{
    Matrix4 bias = Matrix4::identity();
    bias.col[0].x = 0.5f;
    bias.col[1].y = -0.5f;
    bias.col[3].x = 0.5f;
    bias.col[3].y = 0.5f;
    return bias;
}

// The part of a split its casters drew on, in texture space: their boxes
// as the sun sees them. A caster whose box cannot be trusted (skinned, or
// without one, or behind the sun) makes it the whole split.
struct tDrawnArea {
    float u0 = 1.0f, v0 = 1.0f, u1 = 0.0f, v1 = 0.0f;
    bool whole = false;

    void add(const Matrix4& toTexture, const Matrix4& world, IGeometry* geometry, bool skinned)
    {
        if (whole) return;
        Vector4 low, high;
        geometry->getMinMax(&low, &high);
        if (skinned || !(low.x <= high.x && low.y <= high.y && low.z <= high.z)) {
            whole = true;
            return;
        }
        const Matrix4 m = toTexture * world;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector4 p = m * Vector4(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                          corner & 4 ? high.z : low.z, 1.0f);
            if (!(p.w > 0.0f)) {
                whole = true;
                return;
            }
            const float u = p.x / p.w, v = p.y / p.w;
            u0 = std::min(u0, u), v0 = std::min(v0, v), u1 = std::max(u1, u), v1 = std::max(v1, v);
        }
    }
    // In pixels, a few wider each way than the boxes for the rasteriser's rounding.
    void report(IRender* render, uint16_t width, uint16_t height) const
    {
        if (whole) {
            render->setDrawnRect(0, 0, width, height);
            return;
        }
        if (u0 > u1 || v0 > v1 || u1 < 0.0f || v1 < 0.0f || u0 > 1.0f || v0 > 1.0f) {
            render->setDrawnRect(0, 0, 0, 0);
            return;
        }
        auto pixel = [](float t, uint16_t size, float pad) {
            return uint16_t(std::clamp(std::floor(t * float(size) + pad), 0.0f, float(size)));
        };
        render->setDrawnRect(pixel(u0, width, -2.0f), pixel(v0, height, -2.0f), pixel(u1, width, 3.0f),
                             pixel(v1, height, 3.0f));
    }
};

} // namespace

// Cascaded shadow map

cRenderTargetCascadedShadowMap_v2::cRenderTargetCascadedShadowMap_v2()
{
    splitIndex = nextSplitIndex;
    nextSplitIndex = uint8_t((nextSplitIndex + 1) % 3);
}

void cRenderTargetCascadedShadowMap_v2::setCamera(ICamera* newCamera)
{
    // The pass reads the split camera's matrices itself: nothing is registered.
    camera = newCamera;
}

void cRenderTargetCascadedShadowMap_v2::addSubRenderTarget(IRenderTarget* subRenderTarget)
{
    const char* method = "cRenderTargetCascadedShadowMap_v2::addSubRenderTarget";
    IRenderTarget* sub = subRenderTarget;
    KASSERT(MODULE_RENDER, method, subRenderTarget != NULL);
    KASSERT(MODULE_RENDER, method, nSubRenderTarget < MAX_NUM_VIEW_FRUSTUM_SPLIT);
    if (!sub || nSubRenderTarget == 0xff) return;
    // The split index and parent link are fields of the cascaded kind only.
    auto* child = dynamic_cast<cRenderTargetCascadedShadowMap_v2*>(sub);
    if (!child) {
        KLOG_ERR(MODULE_RENDER, method, "sub render target of type %d is not a cascaded shadow map", int(sub->getType()));
        return;
    }
    auto* grown = static_cast<IRenderTarget**>(
        std::realloc(subRenderTargets, sizeof(IRenderTarget*) * (size_t(nSubRenderTarget) + 1)));
    if (!grown) return;
    subRenderTargets = grown;
    subRenderTargets[nSubRenderTarget++] = sub;
    child->subTargetFlag = 1;
    child->cascadedParent = this;
    child->splitIndex = uint8_t(nSubRenderTarget - 1);
}

void cRenderTargetCascadedShadowMap_v2::addRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetCascadedShadowMap_v2::addRenderComponent", component != NULL);
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) subRenderTargets[i]->addRenderComponent(component);
    cRenderTarget::addRenderComponent(component);
}

void cRenderTargetCascadedShadowMap_v2::removeRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetCascadedShadowMap_v2::removeRenderComponent", component != NULL);
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) subRenderTargets[i]->removeRenderComponent(component);
    cRenderTarget::removeRenderComponent(component);
}

bool cRenderTargetCascadedShadowMap_v2::resolve()
{
    // A split that no caster reaches keeps the empty depth of the pass that
    // last cleared it: clearing a large split costs a software rasteriser a
    // full fill every pass. A split the device has dropped is cleared again.
    // So does a split no surface read: its casters would be drawn for
    // nobody. The scene that reads it draws after it, so a split starts
    // drawing one pass after its first reader.
    bool anyCaster = false;
    for (uint32_t i = 0; i < nRenderComponentList && !anyCaster; ++i) {
        cRenderComponent* component = entryAt(i).component;
        IGeometry* geometry;
        IMaterial* material;
        anyCaster = castsIntoSplit(component->isHidden() ? nullptr : component->getLodData(), &geometry, &material);
    }
    if (anyCaster && render && !render->takeShadowSplitRead(getDepthTexture())) anyCaster = false;
    if (!anyCaster && clearedEmpty && (getStateFlags() & RESOURCE_BINDED)) {
        valid = 1;
        return true;
    }
    clearedEmpty = anyCaster ? 0 : 1;
    if (render) {
        render->setRenderTarget(this);
        render->setColorWriteMask(false, false, false, false);
    }
    KASSERT(MODULE_RENDER, "cRenderTargetCascadedShadowMap_v2::resolve", camera != NULL);
    const float* view = camera ? camera->getViewMatrix() : nullptr;
    const float* projection =
        camera ? camera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT) : nullptr;
    if (view && projection) {
        const Matrix4 v = loadMatrix4(view);
        const Matrix4 p = loadMatrix4(projection);
        // V x P x B in row vectors: B is applied last.
        shadowMatrix = clipToTexture() * p * v;
        viewMatrix = v;
        projectionMatrix = p;
    }
    if (view && projection && render) {
        render->setShadowMatrix(&shadowMatrix, splitIndex);
        render->setViewMatrix(&viewMatrix);
        render->setProjectionMatrix(&projectionMatrix);

        tDrawnArea drawn;
        for (uint32_t i = 0; i < (anyCaster ? nRenderComponentList : 0); ++i) {
            cRenderComponent* component = entryAt(i).component;
            if (component->isHidden()) continue;
            IGeometry* geometry;
            IMaterial* material;
            if (!castsIntoSplit(component->getLodData(), &geometry, &material)) continue;
            const uint8_t geometryFlags = geometry->getStateFlags();
            if (!(geometryFlags & RESOURCE_BINDED)) {
                if (!(geometryFlags & RESOURCE_LOADED)) continue;
                render->bindGeometry(geometry);
            }
            // A caster's shadow material is used by this pass alone: left
            // unloaded, no caster would ever reach the split. It is asked to
            // load here, as the other passes do, and skipped until it has.
            if (prepareMaterial(material)) continue;
            if (component->getDrawKind() != 0) continue;
            if (drawsNothing(*component->getWorldMatrix4(), material->getRenderState(),
                             component->getSkinData() != nullptr))
                continue;
            render->drawMesh(component->getWorldMatrix4(), component->getColor(), component->getDrawLightData(),
                             component->getSkinData(), component->getUvData(), component->getDamageData(),
                             component->getHistoryComponent(), geometry, material);
            drawn.add(shadowMatrix, *component->getWorldMatrix4(), geometry, component->getSkinData() != nullptr);
        }
        drawn.report(render, getWidth(), getHeight());
    }
    if (render) render->setColorWriteMask(true, true, true, true);
    valid = 1;
    return true;
}

// Cube

bool cRenderTargetCube::resolve()
{
    ++turn;
    valid = 1;
    return true;
}

bool cRenderTargetCube::takeFaceTurn(const IRenderTarget* face)
{
    // A reflection a few passes old cannot be told from a fresh one, and the
    // six faces redrawn every pass cost about as much as the scene itself.
    if (!(getStateFlags() & RESOURCE_BINDED)) drawnFaces = 0;
    for (uint8_t i = 0; i < nSubRenderTarget && i < 8; ++i) {
        if (subRenderTargets[i] != face) continue;
        const uint8_t bit = uint8_t(1u << i);
        if ((drawnFaces & bit) && turn % nSubRenderTarget != i) return false;
        drawnFaces |= bit;
        return true;
    }
    return true;
}

void cRenderTargetCube::addRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetCube::addRenderComponent", component != NULL);
    if (!component) return;
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) subRenderTargets[i]->addRenderComponent(component);
}

void cRenderTargetCube::removeRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetCube::removeRenderComponent", component != NULL);
    if (!component) return;
    for (uint8_t i = 0; i < nSubRenderTarget; ++i) subRenderTargets[i]->removeRenderComponent(component);
}

// Gray buffer

bool cRenderTargetGrayBuffer::resolve()
{
    valid = 1;
    return true;
}

// White

void cRenderTargetWhite::setCamera(ICamera* newCamera)
{
    if (newCamera && newCamera->classId == ClassID::CAMERA_WHITE)
        if (auto* white = dynamic_cast<ICameraWhite*>(newCamera)) whiteCamera = white;
    cRenderTarget::setCamera(newCamera);
}

void cRenderTargetWhite::addSubRenderTarget(IRenderTarget* subRenderTarget)
{
    const char* method = "cRenderTargetWhite::addSubRenderTarget";
    if (subRenderTarget) {
        logCheck(subRenderTarget->getType() == RENDER_TARGET_GRAY_BUFFER, MODULE_RENDER, method,
                 "subRenderTarget->getType() == IRender::RENDER_TARGET_GRAY_BUFFER", __FILE__, __LINE__);
        KASSERT(MODULE_RENDER, method, nSubRenderTarget == 0);
        grayBuffer = subRenderTarget;
    }
    cRenderTarget::addSubRenderTarget(subRenderTarget);
}

void cRenderTargetWhite::addRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetWhite::addRenderComponent", component != NULL);
    if (!component) return;
    cRenderTarget::addRenderComponent(component);
}

void cRenderTargetWhite::removeRenderComponent(IRenderComponent* component)
{
    KASSERT(MODULE_RENDER, "cRenderTargetWhite::removeRenderComponent", component != NULL);
    if (!component) return;
    cRenderTarget::removeRenderComponent(component);
}

namespace {

// A cell no gray camera took in the last step keeps an all-zero projection.
bool isEmptyCell(const float* projection)
{
    uint32_t bits[16];
    std::memcpy(bits, projection, sizeof(bits));
    for (uint32_t b : bits)
        if (b != 0) return false;
    return true;
}

} // namespace

bool cRenderTargetWhite::resolve()
{
    const char* method = "cRenderTargetWhite::resolve";
    if (!whiteCamera || !grayBuffer) {
        KLOG_DBG(MODULE_RENDER, method, 0, "no white camera or gray buffer: nothing drawn");
        valid = 1;
        return true;
    }
    auto* gray = static_cast<cRenderTarget*>(grayBuffer);
    uint8_t nx = 0, ny = 0, nz = 0;
    whiteCamera->getResolution(&nx, &ny, &nz);
    bool first = true;
    for (uint8_t i = 0; i < nx; ++i) {
        for (uint8_t j = 0; j < ny; ++j) {
            for (uint8_t k = 0; k < nz; ++k) {
                cGrayCamera* cell = whiteCamera->getGrayCamera(i, j, k);
                if (!cell) continue;
                const float* cellProjection = cell->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
                if (!cellProjection || isEmptyCell(cellProjection)) {
                    KLOG_DBG(MODULE_RENDER, method, 0, "skipped: %d %d %d", int(i), int(j), int(k));
                    continue;
                }

                // Gray pass: the scene's depth seen from the cell's camera.
                if (render) render->setRenderTarget(grayBuffer);
                gray->setCamera(cell);
                Vector4 cameraPosition(0.0f, 0.0f, 0.0f, 0.0f);
                gray->updateCameraMatrices(&cameraPosition);
                gray->computeSortKeys(&cameraPosition);
                for (uint32_t run : {RUN_A, RUN_B, RUN_C}) gray->sortRun(gray->getRunStart(run), gray->getRunEnd(run));
                gray->drawRenderComponents();

                // White pass: this target's components, shadowed through the cell.
                if (render) {
                    render->setRenderTarget(this);
                    if (first) render->clearDepth();
                }
                first = false;
                updateCameraMatrices(&cameraPosition);
                const float aspect = render ? render->getAspectRatio() : 1.0f;
                const float fov = render ? render->getFov() : 0.0f;
                const float* p2 = cell->getProjectionMatrix(aspect, fov, 0.1f, 4000.0f);
                const float* w = cell->getViewMatrix();
                if (render && p2 && w) {
                    render->setShadowZBias(cell->getShadowZBias());
                    const Matrix4 projection = loadMatrix4(p2);
                    // inverse(W) x P2 in row vectors: the cell's view-projection.
                    const Matrix4 viewProjection = projection * inverse(loadMatrix4(w));
                    const Matrix4 screenToCell = inverse(projection);
                    render->setShadowMatrix(&viewProjection, 0);
                    render->setShadowMatrix(&screenToCell, 1);
                }
                drawRenderComponents();
            }
        }
    }
    valid = 1;
    return true;
}

cBase* createRenderTargetCascadedShadowMap_v2()
{
    return new (std::nothrow) cRenderTargetCascadedShadowMap_v2();
}

cBase* createRenderTargetCube()
{
    return new (std::nothrow) cRenderTargetCube();
}

cBase* createRenderTargetGrayBuffer()
{
    return new (std::nothrow) cRenderTargetGrayBuffer();
}

cBase* createRenderTargetWhite()
{
    return new (std::nothrow) cRenderTargetWhite();
}
