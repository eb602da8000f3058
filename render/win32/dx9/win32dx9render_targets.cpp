/*
 * Manages the life of Direct3D 9 render targets: creating, binding, switching, clearing, depth
 * sharing, showing and saving them. Creation records a type, id and size; device resources come
 * later, when setRenderTarget meets an unbound target and bindRenderTarget builds textures,
 * surfaces and a screen quad, recursing into sub targets. Per-target device state sits in a render
 * data record that unbinding frees, so a resize just unbinds and the next switch builds again.
 * Depth-sharing pairs are kept apart from those records and relinked after each bind. The resource
 * container is told of device objects as they come and go, so registering and releasing must stay
 * paired.
 */
#include <cstdio>
#include <cstring>

#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "platform/os/bytecodec.h"
#include "platform/os/files.h"
#include "render/rendertarget.h"
#include "render/rendertargettexture.h"
#include "render/rendertargettypes.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

namespace {

// Four vertices of five floats, x, y, z, u and v: 4 x 5 x 4 = 80 bytes. QUAD_FVF and the 20-float
// array in bindRenderTarget describe the same layout, so the three change together.
constexpr uint32_t QUAD_BYTES = 80;
constexpr DWORD QUAD_FVF = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr float CUBE_FOV = 1.5707964f;

// Asserts whose text names the record fields as the renderer's log reports them.
#define RT_CHECK(method, cond, text) logCheck((cond), MODULE_RENDER, (method), (text), __FILE__, __LINE__)

// The cast is not checked at run time: the target must really be a cRenderTarget.
cRenderTarget* asTarget(IRenderTarget* target) { return static_cast<cRenderTarget*>(target); }

// Null until shareDepthBuffer or createRenderTargetInternal allocates the record, and null again
// after unbinding, so callers test the result.
tRenderTargetRenderData* targetData(IRenderTarget* target)
{
    return static_cast<tRenderTargetRenderData*>(target->getRenderData());
}

// A null texture gives a null record, which lets callers pass a target's colour or depth texture
// without testing it first.
cWin32DX9TextureRenderData* textureData(ITexture* texture)
{
    return texture ? static_cast<cWin32DX9TextureRenderData*>(texture->getRenderData()) : nullptr;
}

bool isBound(IRenderTarget* target) { return (target->getStateFlags() & RESOURCE_BINDED) != 0; }

// A cube target, or one of its faces: the faces draw into the parent's cube.
bool isCube(IRenderTarget* target)
{
    // Only the renderer's own textures can be cubes.
    auto* colour = dynamic_cast<cRenderTargetTexture*>(target->getColorTexture());
    if (colour && colour->isCube()) return true;
    // A face's own texture is not marked as a cube, so the answer comes from the parent's texture.
    // A face without a parent counts as not a cube.
    IRenderTarget* parent = static_cast<cRenderTarget*>(target)->getParentRenderTarget();
    if (target->getType() != RENDER_TARGET_CUBE_FACE || !parent) return false;
    colour = dynamic_cast<cRenderTargetTexture*>(parent->getColorTexture());
    return colour && colour->isCube();
}

// The colour formats of a type: the first choice, the fallback (D3DFMT_UNKNOWN
// for none) and the bytes per pixel each records for the memory report.
struct tColourFormat {
    D3DFORMAT first;
    D3DFORMAT fallback;
    // Multiplied by width x height when the texture is registered: a 1024 x 1024 shadow map
    // records 16 MB in its first format and 4 MB in its fallback.
    uint32_t firstBytes;
    uint32_t fallbackBytes;
    uint32_t textureType;
};

// Picks formats by type; createColour in createRenderTargetInternal tries the first one and then
// the fallback. The cube case does not ask here, as it names its format itself.
tColourFormat colourFormat(int32_t type)
{
    using T = cWin32DX9TextureRenderData;
    switch (type) {
    case RENDER_TARGET_DEPTH: return {D3DFMT_R32F, D3DFMT_R16F, 4, 2, T::FLOAT_RENDER_TARGET};
    case RENDER_TARGET_DEPTH_STENCIL: return {D3DFMT_G32R32F, D3DFMT_G16R16F, 8, 4, T::NORMAL};
    case RENDER_TARGET_SHADOW_MAP: return {D3DFMT_A32B32G32R32F, D3DFMT_A8R8G8B8, 16, 4, T::NORMAL};
    case RENDER_TARGET_GLOW:
    case RENDER_TARGET_COLOR:
    case RENDER_TARGET_MOTION_BLUR: return {D3DFMT_A8R8G8B8, D3DFMT_R16F, 4, 2, T::NORMAL};
    case RENDER_TARGET_FLOAT_COLOR: return {D3DFMT_A32B32G32R32F, D3DFMT_R16F, 16, 1, T::NORMAL};
    case RENDER_TARGET_GRAY_BUFFER: return {D3DFMT_R32F, D3DFMT_R16F, 4, 2, T::FLOAT_RENDER_TARGET};
    // Shadow depth and white targets land here among others. With D3DFMT_UNKNOWN as fallback, a
    // failed creation is not tried a second time.
    default: return {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 4, 4, T::NORMAL};
    }
}

// Device cube faces in the order of a cube target's sub targets.
constexpr D3DCUBEMAP_FACES CUBE_FACE_ORDER[6] = {D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_POSITIVE_Y,
                                                D3DCUBEMAP_FACE_POSITIVE_Z, D3DCUBEMAP_FACE_NEGATIVE_X,
                                                D3DCUBEMAP_FACE_NEGATIVE_Y, D3DCUBEMAP_FACE_NEGATIVE_Z};

// Unregisters, releases and nulls in that order, so the container is told while the pointer is
// still valid and a second call does nothing. It nulls the variable it is given: passing a local
// copy leaves the original pointer as it was.
template <typename T>
void releaseInto(cWin32DX9RenderResourceContainer* resources, T*& object)
{
    if (!object) return;
    resources->removeDeviceObject(object);
    object->Release();
    object = nullptr;
}

} // namespace

// Creation and destruction

IRenderTarget* cWin32DX9Render::createRenderTarget(uint16_t width, uint16_t height, int32_t x, int32_t y,
                                                   int32_t type)
{
    const char* method = "cWin32DX9Render::createRenderTarget";
    // Ids are 8-bit and never reused: the 256th creation is refused.
    const uint32_t renderTargetId = renderTargetCount;
    // The assert reports the limit and the test after it enforces the refusal by returning null,
    // so callers have to cope with a null target.
    KASSERT(MODULE_RENDER, method, renderTargetId < 255);
    if (renderTargetId >= 255) return nullptr;
    // The cascaded shadow-map, cube, gray-buffer and white kinds replace a few
    // operations of the generic target; every other type is the generic one.
    IRenderTarget* target = nullptr;
    switch (type) {
    case RENDER_TARGET_SHADOW_MAP:
    case RENDER_TARGET_SHADOW_DEPTH:
        target = static_cast<IRenderTarget*>(createRenderTargetCascadedShadowMap_v2());
        break;
    case RENDER_TARGET_CUBE: target = static_cast<IRenderTarget*>(createRenderTargetCube()); break;
    case RENDER_TARGET_GRAY_BUFFER: target = static_cast<IRenderTarget*>(createRenderTargetGrayBuffer()); break;
    case RENDER_TARGET_WHITE: target = static_cast<IRenderTarget*>(createRenderTargetWhite()); break;
    default: target = createKernelObject<IRenderTarget>(ClassID::RENDER_TARGET); break;
    }
    if (!target) return nullptr;
    // Counted only once the object exists, so a failed creation uses up no id. Ids start at 1: the
    // first target gets 1 and the 255th gets 255.
    ++renderTargetCount;
    target->setType(type);
    target->setId(renderTargetCount);
    target->setX(x);
    target->setY(y);
    target->setWidth(width);
    target->setHeight(height);
    // No device resource exists yet; the first setRenderTarget on this target makes them from the
    // size stored here.
    renderTargets.append(target);
    return target;
}

// Changes the size by dropping everything built for the old one. Overwriting the flags leaves the
// target unbound, so the next switch to it creates textures and a quad of the new size.
// Depth-sharing pairs survive and are linked again then.
void cWin32DX9Render::resizeRenderTarget(IRenderTarget* target, uint16_t width, uint16_t height, int32_t x, int32_t y)
{
    if (!target) return;
    target->setX(x);
    target->setY(y);
    target->setWidth(width);
    target->setHeight(height);
    unBindRenderTarget(target);
    target->setStateFlags(RESOURCE_LOADED);
}

// Empties the target's slot in renderTargets rather than closing the gap, so loops over that list
// must skip nulls. The target is switched away from before it is unbound, because the device may
// still be drawing on its surfaces.
void cWin32DX9Render::destroyRenderTarget(IRenderTarget* target)
{
    if (!target) return;
    for (uint8_t i = 0; i < renderTargets.count; ++i)
        if (renderTargets.items[i] == target) renderTargets.items[i] = nullptr;
    // Nothing may keep pointing at the object once it is gone: neither the
    // current-target slot, the depth-sharing pairs nor the resource container.
    if (currentTarget == target) setRenderTarget(nullptr);
    unBindRenderTarget(target);
    // Walks backwards because erasing moves later pairs down by one: going forwards, the pair
    // after an erased one would be skipped.
    for (uint32_t i = depthShares.count; i-- > 0;) {
        const tDepthShare share = depthShares.items[i];
        if (share.owner != target && share.user != target) continue;
        if (share.owner == target)
            if (tRenderTargetRenderData* userData = targetData(share.user)) userData->depthLink = nullptr;
        depthShares.eraseKeepingOrder(i);
    }
    // unBindRenderTarget returns early for a target that was never bound, yet shareDepthBuffer may
    // already have given it a record. That record is freed here.
    if (void* data = target->getRenderData()) {
        freeRenderData(data);
        target->setRenderData(nullptr);
    }
    const int32_t type = target->getType();
    if (type == RENDER_TARGET_SHADOW_MAP || type == RENDER_TARGET_CUBE)
        delete target;
    else
        releaseKernelObject(target);
}

// Binding

void cWin32DX9Render::forgetRenderTargetDeviceObjects()
{
    // The texture records are not the container's: only their pointers are stale.
    for (uint8_t i = 0; i < renderTargets.count; ++i) {
        IRenderTarget* target = renderTargets.items[i];
        // Destroyed targets leave null slots behind.
        if (!target) continue;
        for (ITexture* t : {target->getColorTexture(), target->getDepthTexture()})
            if (cWin32DX9TextureRenderData* data = textureData(t)) data->texture = nullptr;
    }
    // The count goes back to zero with the pointer, so the next gray-buffer target to bind creates
    // the texture afresh and becomes its first user.
    grayBufferTexture = nullptr;
    grayBufferUsers = 0;
}

// A target whose texture is its exact size is cleared whole by the device; a
// rounded one only in part, which costs a software rasteriser a fill on the
// calling thread. Devices that want powers of two get them (65536 for the
// largest sizes: wider than the 16-bit size fields).
uint32_t cWin32DX9Render::targetSide(uint32_t side) const
{
    // With the power-of-two capability set, a side of 800 becomes 1024; otherwise it stays 800.
    return (caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? nextPowerOfTwo(side) : side;
}

// Builds the device resources of a target and its sub targets, then the quad that shows it.
// createRenderTargetInternal has to run first, since it allocates the record that the quad is
// stored in.
void cWin32DX9Render::bindRenderTarget(IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::bindRenderTarget";
    if (!target || !device) return;
    const uint16_t w = target->getWidth(), h = target->getHeight();
    const uint32_t pw = targetSide(w), ph = targetSide(h);
    createRenderTargetInternal(pw, ph, target);

    // The picture fills only part of a rounded texture. For a width of 800 in a 1024 texture, uMax
    // is 799 / 1024, about 0.780; unrounded it would be 799 / 800.
    const float uMax = float(w - 1) / float(pw), vMax = float(h - 1) / float(ph);
    asTarget(target)->setUvRect(0.0f, 0.0f, uMax, vMax);
    // Both depth types write the same pair of values, so it describes whichever of them was bound
    // last.
    if (target->getType() == RENDER_TARGET_DEPTH || target->getType() == RENDER_TARGET_DEPTH_STENCIL) {
        depthRenderTargetUvMax[0] = uMax;
        depthRenderTargetUvMax[1] = vMax;
    }

    tRenderTargetRenderData* data = targetData(target);
    // Fresh surfaces hold nothing known: their first pass clears them whole.
    data->drawnKnown = 0;
    // A target may be bound again while its record still holds a quad; releasing it first keeps
    // the old buffer from leaking.
    releaseInto(resources, data->quad);
    HRESULT result = device->CreateVertexBuffer(QUAD_BYTES, D3DUSAGE_WRITEONLY, QUAD_FVF, D3DPOOL_DEFAULT, &data->quad,
                                                nullptr);
    KASSERT(MODULE_RENDER, method, !FAILED(result));
    if (data->quad) {
        // The quad bakes in position, size and texture size, which is why moving or resizing a
        // target goes through unbinding and a new bind.
        float vertices[20];
        buildScreenQuad(vertices, float(target->getX()), float(target->getY()), float(w), float(h), float(pw),
                        float(ph));
        void* mapped = nullptr;
        result = data->quad->Lock(0, 0, &mapped, 0);
        KASSERT(MODULE_RENDER, method, !FAILED(result));
        if (SUCCEEDED(result) && mapped) {
            std::memcpy(mapped, vertices, sizeof(vertices));
            data->quad->Unlock();
        }
    }
    resources->addResource(target);
    resources->addDeviceObject(data->quad, QUAD_BYTES, cWin32DX9RenderResourceContainer::KIND_RENDER_TARGET);
    // Comes last because only now do the target's record and bound flag hold what the depth links
    // are made from.
    relinkDepthShares(target);
}

// Creates the textures, depth surface and colour surface of one target, calling itself for the sub
// targets of cube, multi and white types. Width and height are texture sizes, already rounded by
// targetSide, not the target's own size. Existing objects are released before they are replaced,
// so it can run again on a live record.
void cWin32DX9Render::createRenderTargetInternal(uint32_t width, uint32_t height, IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::createRenderTargetInternal";
    using T = cWin32DX9TextureRenderData;
    constexpr uint32_t KIND = cWin32DX9RenderResourceContainer::KIND_RENDER_TARGET;
    cRenderTarget* rt = asTarget(target);
    // A record made earlier by shareDepthBuffer is kept, so the depth links that already point at
    // it stay valid.
    if (!target->getRenderData()) target->setRenderData(allocRenderData<tRenderTargetRenderData>());
    tRenderTargetRenderData* data = targetData(target);
    if (!data) return;
    ITexture* colour = target->getColorTexture();
    ITexture* depth = target->getDepthTexture();
    if (colour && !colour->getRenderData()) colour->setRenderData(allocRenderData<T>());
    if (depth && !depth->getRenderData()) depth->setRenderData(allocRenderData<T>());
    target->setStateFlags(target->getStateFlags() | RESOURCE_BINDED);
    // Sub targets too, so that a reset frees every record it made stale.
    resources->addResource(target);
    T* colourData = textureData(colour);
    T* depthData = textureData(depth);
    const int32_t type = target->getType();
    const uint32_t pixels = width * height;

    // Creates a single-level colour texture in the first format the device accepts and registers
    // it with the bytes per pixel of the format tried last. The result is null when both attempts
    // fail, so users test it.
    auto createColour = [&](const tColourFormat& format) {
        IDirect3DTexture9* texture = nullptr;
        uint32_t bytes = format.firstBytes;
        HRESULT result = device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format.first, D3DPOOL_DEFAULT,
                                               &texture, nullptr);
        if (FAILED(result) && format.fallback != D3DFMT_UNKNOWN) {
            bytes = format.fallbackBytes;
            result = device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format.fallback, D3DPOOL_DEFAULT,
                                           &texture, nullptr);
        }
        KASSERT(MODULE_RENDER, method, !FAILED(result));
        resources->addDeviceObject(texture, bytes * pixels, KIND);
        return texture;
    };

    switch (type) {
    case RENDER_TARGET_CUBE: {
        const uint32_t pow2width = width, pow2height = height;
        // Direct3D cube textures have one edge length, so only width is passed on and a differing
        // height would be lost.
        KASSERT(MODULE_RENDER, method, pow2width == pow2height);
        if (colourData) releaseInto(resources, colourData->texture);
        IDirect3DCubeTexture9* cube = nullptr;
        HRESULT result = device->CreateCubeTexture(width, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                   &cube, nullptr);
        KASSERT(MODULE_RENDER, method, !FAILED(result));
        resources->addDeviceObject(cube, 0, KIND);
        if (colourData) {
            colourData->texture = cube;
            colourData->type = T::CUBE;
        }
        if (auto* own = dynamic_cast<cRenderTargetTexture*>(colour)) own->setCube(true);
        const uint8_t nSub = target->getNumSubRenderTargets();
        for (uint8_t i = 0; i < nSub; ++i) {
            IRenderTarget* sub = target->getSubRenderTarget(i);
            const int32_t subRenderTargetType = sub->getType();
            RT_CHECK(method, subRenderTargetType == RENDER_TARGET_CUBE_FACE,
                     "subRenderTargetType == IRender::RENDER_TARGET_CUBE_FACE");
            // For a face this call allocates the records and sets flags but makes no texture: the
            // face's surface is taken from the parent's cube just below.
            createRenderTargetInternal(width, height, sub);
            sub->setStateFlags(RESOURCE_BINDED);
            tRenderTargetRenderData* subData = targetData(sub);
            // A cube has six faces, so a sub target past the sixth gets no surface.
            if (subData && cube && i < 6) {
                releaseInto(resources, subData->colourSurface);
                // The order table is needed because the device numbers its faces differently: sub
                // target 1 is positive Y, while device face 1 is negative X.
                cube->GetCubeMapSurface(CUBE_FACE_ORDER[i], 0, &subData->colourSurface);
                resources->addDeviceObject(subData->colourSurface, 0, KIND);
            }
        }
        break;
    }
    case RENDER_TARGET_CUBE_FACE: break;
    case RENDER_TARGET_MULTI: {
        const uint8_t nSub = target->getNumSubRenderTargets();
        // The sub targets are created at the parent's texture size, since surfaces bound to the
        // device together must match in size.
        for (uint8_t i = 0; i < nSub; ++i) createRenderTargetInternal(width, height, target->getSubRenderTarget(i));
        break;
    }
    case RENDER_TARGET_WHITE: {
        const uint8_t nSub = target->getNumSubRenderTargets();
        for (uint8_t i = 0; i < nSub; ++i) {
            IRenderTarget* sub = target->getSubRenderTarget(i);
            // Unlike those of a multi target, these sub targets keep their own sizes and are
            // rounded one by one.
            createRenderTargetInternal(targetSide(sub->getWidth()), targetSide(sub->getHeight()), sub);
        }
        if (colourData) releaseInto(resources, colourData->texture);
        IDirect3DTexture9* texture = createColour(colourFormat(type));
        if (colourData) {
            colourData->texture = texture;
            colourData->type = T::NORMAL;
        }
        break;
    }
    case RENDER_TARGET_MAX_TYPE: KASSERT_FAILED(MODULE_RENDER, method); break;
    case RENDER_TARGET_GRAY_BUFFER: {
        // One texture serves every gray-buffer target while any is bound.
        if (colourData && colourData->texture && colourData->texture != grayBufferTexture)
            releaseInto(resources, colourData->texture);
        // The first gray-buffer target to bind creates the texture, with that target's width and
        // height; later ones take the same texture.
        if (!grayBufferTexture) grayBufferTexture = createColour(colourFormat(type));
        // A record that already points at the shared texture is not counted again, so binding
        // twice still adds one user, matching the single decrement in unBindRenderTarget.
        if (grayBufferTexture && colourData && colourData->texture != grayBufferTexture) {
            ++grayBufferUsers;
            colourData->texture = grayBufferTexture;
            colourData->type = T::FLOAT_RENDER_TARGET;
        }
        break;
    }
    default: {
        const tColourFormat format = colourFormat(type);
        if (colourData) releaseInto(resources, colourData->texture);
        IDirect3DTexture9* texture = createColour(format);
        if (colourData) {
            colourData->texture = texture;
            colourData->type = format.textureType;
        }
        break;
    }
    }

    // Sub targets normally draw with a depth surface chosen in setRenderTarget, so they make none
    // here. Gray-buffer targets are the exception and get their own even as sub targets.
    if (!rt->isSubRenderTarget() || type == RENDER_TARGET_GRAY_BUFFER) {
        releaseInto(resources, data->depthSurface);
        // Shadow depth is read back as a texture, so its depth buffer is a depth texture and the
        // surface drawn on is that texture's level 0. The surface is registered with 0 bytes
        // because the texture already counts the memory.
        if (type == RENDER_TARGET_SHADOW_DEPTH) {
            if (depthData) releaseInto(resources, depthData->texture);
            IDirect3DTexture9* texture = nullptr;
            HRESULT result = device->CreateTexture(width, height, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D32F_LOCKABLE,
                                                   D3DPOOL_DEFAULT, &texture, nullptr);
            KASSERT(MODULE_RENDER, method, !FAILED(result));
            resources->addDeviceObject(texture, 4 * pixels, KIND);
            if (depthData) {
                depthData->texture = texture;
                depthData->type = T::NORMAL;
            }
            if (texture) {
                texture->GetSurfaceLevel(0, &data->depthSurface);
                resources->addDeviceObject(data->depthSurface, 0, KIND);
            }
        } else {
            const D3DFORMAT formats[3] = {D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16};
            const uint32_t bytes[3] = {4, 4, 2};
            // Starting from a failure code lets the loop enter its first round. It stops at the
            // first format that works, so when D24X8 and D32 fail and D16 succeeds, chosen is 2
            // and 2 bytes per pixel are recorded.
            HRESULT result = D3DERR_INVALIDCALL;
            uint32_t chosen = 0;
            for (uint32_t f = 0; f < 3 && FAILED(result); ++f) {
                chosen = f;
                result = device->CreateDepthStencilSurface(width, height, formats[f], D3DMULTISAMPLE_NONE, 0, true,
                                                           &data->depthSurface, nullptr);
            }
            KASSERT(MODULE_RENDER, method, !FAILED(result));
            resources->addDeviceObject(data->depthSurface, bytes[chosen] * pixels, KIND);
        }
    }

    // The types left out have no flat texture to take a surface from: a cube's faces are fetched
    // in the cube case, and a multi target draws through its sub targets. Excluding cubes also
    // keeps the cast to IDirect3DTexture9 below valid.
    if (type != RENDER_TARGET_CUBE && type != RENDER_TARGET_CUBE_FACE && type != RENDER_TARGET_MULTI &&
        type != RENDER_TARGET_MAX_TYPE) {
        releaseInto(resources, data->colourSurface);
        auto* texture = colourData ? static_cast<IDirect3DTexture9*>(colourData->texture) : nullptr;
        if (texture) texture->GetSurfaceLevel(0, &data->colourSurface);
        RT_CHECK(method, data->colourSurface != nullptr, "renderTargetData->surface != NULL");
        if (data->colourSurface) resources->addDeviceObject(data->colourSurface, 0, KIND);
    }
}

// Undoes a bind: releases the device objects, frees the records and clears the bound flag, sub
// targets first. Calling it on an unbound target does nothing. The target object itself and its
// depth-sharing pairs stay.
void cWin32DX9Render::unBindRenderTarget(IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::unBindRenderTarget";
    if (!target || !isBound(target)) return;
    const uint8_t nSub = target->getNumSubRenderTargets();
    for (uint8_t i = 0; i < nSub; ++i) unBindRenderTarget(target->getSubRenderTarget(i));

    cWin32DX9TextureRenderData* textureRenderData = textureData(target->getColorTexture());
    KASSERT(MODULE_RENDER, method, textureRenderData != NULL);
    if (textureRenderData) {
        // A local copy is enough here, although releaseInto nulls only the copy: the record
        // holding the original pointer is freed a few lines on.
        IDirect3DBaseTexture9* texture = textureRenderData->texture;
        if (texture && texture == grayBufferTexture) {
            // The shared texture goes only with its last user.
            if (grayBufferUsers > 0) --grayBufferUsers;
            // With two gray-buffer targets bound, the first unbind takes the count from 2 to 1 and
            // keeps the texture; the second takes it to 0 and releases it.
            if (grayBufferUsers == 0) {
                releaseInto(resources, grayBufferTexture);
            }
        } else if (texture) {
            releaseInto(resources, texture);
        }
        freeRenderData(textureRenderData);
        target->getColorTexture()->setRenderData(nullptr);
    }
    cWin32DX9TextureRenderData* depthTextureRenderData = textureData(target->getDepthTexture());
    KASSERT(MODULE_RENDER, method, depthTextureRenderData != NULL);
    if (depthTextureRenderData) {
        IDirect3DBaseTexture9* texture = depthTextureRenderData->texture;
        // createRenderTargetInternal puts a texture in the depth record for shadow depth targets
        // alone; for others the pointer may be null, which releaseInto accepts.
        releaseInto(resources, texture);
        freeRenderData(depthTextureRenderData);
        target->getDepthTexture()->setRenderData(nullptr);
    }
    if (tRenderTargetRenderData* data = targetData(target)) {
        releaseInto(resources, data->quad);
        releaseInto(resources, data->depthSurface);
        releaseInto(resources, data->colourSurface);
        freeRenderData(data);
        target->setRenderData(nullptr);
    }
    target->setStateFlags(target->getStateFlags() & uint8_t(~RESOURCE_BINDED));
    resources->removeResource(target);
    // Users of this target's depth must not keep its freed record.
    for (uint32_t i = 0; i < depthShares.count; ++i) {
        if (depthShares.items[i].owner != target) continue;
        if (tRenderTargetRenderData* userData = targetData(depthShares.items[i].user)) userData->depthLink = nullptr;
    }
}

// Makes user draw with owner's depth surface. Both arguments must be render targets, as the casts
// are not checked. Neither needs to be bound yet: setRenderTarget binds the owner when the user is
// first drawn on.
void cWin32DX9Render::shareDepthBuffer(IResource* owner, IResource* user)
{
    if (!owner || !user) return;
    auto* ownerTarget = static_cast<IRenderTarget*>(owner);
    auto* userTarget = static_cast<IRenderTarget*>(user);
    if (!owner->getRenderData()) owner->setRenderData(allocRenderData<tRenderTargetRenderData>());
    if (!user->getRenderData()) user->setRenderData(allocRenderData<tRenderTargetRenderData>());
    // The pair outlives the records: unbinding (a resize, a reset) frees them
    // and the link is made again when both are bound.
    bool known = false;
    // A user has one owner at a time: sharing again replaces the owner in the existing pair
    // instead of adding a second one.
    for (uint32_t i = 0; i < depthShares.count; ++i) {
        if (depthShares.items[i].user != userTarget) continue;
        depthShares.items[i].owner = ownerTarget;
        known = true;
    }
    if (!known) depthShares.append(tDepthShare{ownerTarget, userTarget});
    targetData(userTarget)->depthLink = targetData(ownerTarget);
}

// Refreshes the links of the pairs that name this target on either side, since a bind may have put
// a new record in place of a freed one.
void cWin32DX9Render::relinkDepthShares(IRenderTarget* target)
{
    for (uint32_t i = 0; i < depthShares.count; ++i) {
        tDepthShare& share = depthShares.items[i];
        if (share.owner != target && share.user != target) continue;
        tRenderTargetRenderData* userData = targetData(share.user);
        // An unbound owner has no depth surface to offer, so the link stays null until the owner
        // is bound and this runs again.
        if (userData) userData->depthLink = isBound(share.owner) ? targetData(share.owner) : nullptr;
    }
}

IRenderTarget* cWin32DX9Render::depthOwnerOf(IRenderTarget* target) const
{
    // Looks in the pairs rather than at depthLink, so the owner is found even while the link is
    // null.
    for (uint32_t i = 0; i < depthShares.count; ++i)
        if (depthShares.items[i].user == target) return depthShares.items[i].owner;
    return nullptr;
}

// Switching

void cWin32DX9Render::setRenderTarget(IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::setRenderTarget";
    // Setting the current target again has no effect: nothing is cleared a second time and the
    // cached state stays.
    if (target == currentTarget) return;
    // The first use of every sampler, channel, material and shader after a
    // switch reaches the device.
    invalidateChannels();
    for (auto& c : channelChanged) c = 0;
    activeMaterial = nullptr;
    activeShader = nullptr;
    material.color[0] = material.color[1] = material.color[2] = material.color[3] = 1.0f;
    blendMode = NO_BLEND_MODE;
    // The next draw sets its lights, bones and history again.
    lightSet = nullptr;
    skinData = nullptr;
    historyComponent = nullptr;

    if (currentTarget && currentTarget->getType() == RENDER_TARGET_MULTI) {
        const float* uv = asTarget(currentTarget)->getUvRect();
        rendertargetUvMax[0] = uv[2];
        rendertargetUvMax[1] = uv[3];
        // Slots a multi target used beyond the first must be emptied, or later draws would still
        // write to them. Leaving one with three sub targets for a plain target gives from = 1, so
        // slots 1 and 2 are cleared; slot 0 is replaced rather than emptied.
        const uint32_t from = uint32_t(target ? target->getNumSubRenderTargets() : 0) + 1;
        const uint32_t count = currentTarget->getNumSubRenderTargets();
        for (uint32_t i = from; i < count; ++i)
            if (device) device->SetRenderTarget(i, nullptr);
    }

    if (!target) {
        if (device) {
            // A null target means the window: the surfaces the device started with go back in, and
            // nothing is cleared.
            if (defaultColourSurface) device->SetRenderTarget(0, defaultColourSurface);
            if (defaultDepthSurface) device->SetDepthStencilSurface(defaultDepthSurface);
        }
        currentTarget = nullptr;
        return;
    }
    if (!device) return;

    IRenderTarget* top = target;
    while (asTarget(top)->getParentRenderTarget()) top = asTarget(top)->getParentRenderTarget();
    // Binding starts from the topmost parent because a sub target's resources are made while its
    // parent is being bound.
    if (!isBound(top)) bindRenderTarget(top);
    // A shared depth surface needs its owner's resources too.
    IRenderTarget* owner = depthOwnerOf(target);
    if (owner && !isBound(owner)) {
        IRenderTarget* ownerTop = owner;
        while (asTarget(ownerTop)->getParentRenderTarget()) ownerTop = asTarget(ownerTop)->getParentRenderTarget();
        bindRenderTarget(ownerTop);
        // bindRenderTarget relinks only the pairs that name the target it was given. When the
        // owner is a sub target, its pairs need this extra call.
        relinkDepthShares(owner);
    }
    tRenderTargetRenderData* data = targetData(target);
    if (!data) return;
    const int32_t type = target->getType();
    const bool cube = isCube(target);
    const uint16_t w = target->getWidth(), h = target->getHeight();

    float fovValue = fov, aspect = h ? float(w) / float(h) : 1.0f;
    if (cube) {
        fovValue = CUBE_FOV;
        aspect = 1.0f;
    }
    const float g = 1.0f / (fovValue * 0.5f);
    float proj[16] = {};
    proj[0] = g / aspect;
    proj[5] = g;
    proj[10] = 1.0002501f;
    proj[11] = 1.0f;
    proj[14] = -1.0002501f;
    const Matrix4 projectionMatrix = loadMatrix4(proj);
    setProjectionMatrix(&projectionMatrix);

    // An owner without a link still counts as sharing, so the assert below reports the absent
    // surface instead of another depth buffer being used quietly.
    const bool sharesDepth = data->depthLink != nullptr || owner != nullptr;
    IDirect3DSurface9* depthSurface = nullptr;
    if (sharesDepth) {
        IDirect3DSurface9* tmpSurface = data->depthLink ? data->depthLink->depthSurface : nullptr;
        KASSERT(MODULE_RENDER, method, tmpSurface != NULL);
        depthSurface = tmpSurface;
    } else {
        depthSurface = data->depthSurface;
        // A cube's faces draw on its own depth, of their size, so that their
        // clears cover it whole rather than a corner of the window's.
        IRenderTarget* parent = asTarget(target)->getParentRenderTarget();
        if (!depthSurface && cube && parent)
            if (tRenderTargetRenderData* cubeData = targetData(parent)) depthSurface = cubeData->depthSurface;
        if (!depthSurface) depthSurface = defaultDepthSurface;
    }
    HRESULT hr = device->SetDepthStencilSurface(depthSurface);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));

    // A shared depth buffer holds what the owner drew, which the user needs for its depth test, so
    // only colour is cleared.
    const DWORD clearFlags = sharesDepth ? D3DCLEAR_TARGET : (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    bool hasFade = false;
    if (type == RENDER_TARGET_MULTI) {
        const uint8_t nSub = target->getNumSubRenderTargets();
        // 255 stands for no fade sub target. It cannot clash with a real index, because an 8-bit
        // count allows indices up to 254.
        uint32_t r = 255;
        for (uint8_t m = 0; m < nSub && r == 255; ++m)
            if (target->getSubRenderTarget(m)->getType() == RENDER_TARGET_FADE) r = m;
        hasFade = r != 255;
        for (uint8_t m = 0; m < nSub; ++m) {
            if (r != 255 && m < r) {
                hr = device->Clear(0, nullptr, clearFlags, clearColor, 1.0f, 0);
                KASSERT(MODULE_RENDER, method, !FAILED(hr));
            }
            tRenderTargetRenderData* subData = targetData(target->getSubRenderTarget(m));
            if (subData && subData->colourSurface) device->SetRenderTarget(m, subData->colourSurface);
            // The pass runs as soon as the fade surface sits in its slot, and before currentTarget
            // changes, so code it calls still sees the previous target there.
            if (m == r) runFadePass(target);
        }
    } else if (data->colourSurface) {
        device->SetRenderTarget(0, data->colourSurface);
    }

    // Setting slot 0 makes the device's viewport cover the whole surface. That suits a cube face,
    // but other targets may use only part of a rounded texture, so theirs is narrowed to w x h.
    if (!cube) {
        D3DVIEWPORT9 viewport{0, 0, w, h, 0.0f, 1.0f};
        device->SetViewport(&viewport);
    }

    // A white target keeps its contents on a switch; clearDepth clears its colour and depth when
    // asked.
    if (type != RENDER_TARGET_WHITE) {
        // A colour clear reaches all bound slots and would wipe the picture that the fade pass
        // dims from frame to frame, so only depth is cleared then.
        DWORD flags = hasFade ? DWORD(D3DCLEAR_ZBUFFER) : clearFlags;
        // A sun split is read for its depth alone and draws with colour
        // masked: clearing its colour would be a 2048 x 2048 fill for nobody.
        const bool split = type == RENDER_TARGET_SHADOW_DEPTH;
        if (split) flags &= ~DWORD(D3DCLEAR_TARGET);
        D3DCOLOR colour = clearColor;
        if (type == RENDER_TARGET_DEPTH || type == RENDER_TARGET_SHADOW_MAP) colour = 0xFFFFFFFF;
        // The colour is in ARGB order, so red and green are 0. Both formats of this type store
        // just those two channels.
        if (type == RENDER_TARGET_DEPTH_STENCIL) colour = 0xFF0000FF;
        if (type == RENDER_TARGET_GRAY_BUFFER) colour = 0x00000000;
        // A split's casters often cover a corner of it: where its last pass
        // said what it drew on, only that is cleared (the device clears the
        // viewport); the rest still holds the clear before.
        const uint16_t* drawn = data->drawn;
        const bool part = split && data->drawnKnown && !cube;
        // A rectangle of {100, 50, 356, 306} clears 256 x 256 pixels at (100, 50), and the full
        // viewport is put back for the pass. An empty rectangle clears nothing, because the last
        // pass left the earlier clear untouched.
        if (part && drawn[0] < drawn[2] && drawn[1] < drawn[3]) {
            D3DVIEWPORT9 region{drawn[0], drawn[1], DWORD(drawn[2] - drawn[0]), DWORD(drawn[3] - drawn[1]), 0.0f, 1.0f};
            device->SetViewport(&region);
            hr = device->Clear(0, nullptr, flags, colour, 1.0f, 0);
            KASSERT(MODULE_RENDER, method, !FAILED(hr));
            D3DVIEWPORT9 viewport{0, 0, w, h, 0.0f, 1.0f};
            device->SetViewport(&viewport);
        } else if (!part && flags) {
            // The flags can be zero here: a split with shared depth loses its colour flag and
            // never had the depth one, so there is nothing to clear.
            hr = device->Clear(0, nullptr, flags, colour, 1.0f, 0);
            KASSERT(MODULE_RENDER, method, !FAILED(hr));
        }
        // Until this pass says what it drew on, the next one clears it whole.
        data->drawnKnown = 0;
    }

    activeMaterial = nullptr;
    activeShader = nullptr;
    lightSet = nullptr;
    skinData = nullptr;
    historyComponent = nullptr;
    // Written last: an early return above, for lack of a device or a record, leaves the previous
    // target as the current one.
    currentTarget = target;
}

// Tells the next clear of the current shadow split which area this pass touched. Call it after
// setRenderTarget, which forgets the rectangle, and before switching away. For other target types
// it does nothing.
void cWin32DX9Render::setDrawnRect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1)
{
    if (currentTargetType() != RENDER_TARGET_SHADOW_DEPTH) return;
    tRenderTargetRenderData* data = targetData(currentTarget);
    if (!data) return;
    const uint16_t w = currentTarget->getWidth(), h = currentTarget->getHeight();
    data->drawn[0] = std::min(x0, w);
    data->drawn[1] = std::min(y0, h);
    // The right and bottom edges are exclusive. On a 2048-wide target an x range of 3000 to 3100
    // clamps to 2048 to 2048, which is empty and counts as nothing drawn.
    data->drawn[2] = std::min(x1, w);
    data->drawn[3] = std::min(y1, h);
    data->drawnKnown = 1;
}

// Gives -1 for the window, so callers can compare types without testing for a null target.
int32_t cWin32DX9Render::currentTargetType() const { return currentTarget ? currentTarget->getType() : -1; }

// Dims what the bound surfaces already hold by drawing a blended full-screen quad over them.
// Without a shader or a quad it returns before touching any device state.
void cWin32DX9Render::runFadePass(IRenderTarget* target)
{
    tRenderTargetRenderData* data = targetData(target);
    if (!fadeShader || !data || !data->quad) return;
    device->SetVertexShader(fadeShader->vertexShader);
    device->SetPixelShader(fadeShader->pixelShader);
    // The shaders were set on the device directly, so the cached material and shader no longer
    // match and the next draw has to set its own.
    activeMaterial = nullptr;
    activeShader = nullptr;
    blendMode = NO_BLEND_MODE;
    resetShaderRecord(fadeShader);
    setupPredefinedConstantHandles(fadeShader);
    setSamplerFilter(0, 1, 1, 1);
    setSamplerAddress(0, 0);
    setScreenProjection(fadeShader->vertexTable, float(presentParameters.BackBufferWidth),
                        float(presentParameters.BackBufferHeight));
    setAlphaTestEnable(false);
    setAlphaBlendEnable(true);
    setBlendFactors(0, 1);
    setColorWriteEnable(15);
    setCullMode(1);
    setDepthBias(0.0f);
    setSlopeScaleDepthBias(0.0f);
    setZWriteEnable(false);
    if (fadeShader->pixelTable) {
        auto* timer = kernelContext ? kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER) : nullptr;
        const float frame = timer ? timer->getDeltaSeconds() : 0.0f;
        D3DXHANDLE handle = fadeShader->pixelTable->GetConstantByName(nullptr, "fade");
        // Scaling by the frame time ties the amount to seconds rather than to the number of
        // frames: a 0.05 s frame passes 0.04, and two of 0.025 s pass 0.02 each. Without a timer
        // it is 0.
        if (handle) fadeShader->pixelTable->SetFloat(device, handle, 0.8f * frame);
    }
    commit();
    // Reverse subtract takes the source away from what is in the surface, which is what darkens
    // it; the default add would brighten it.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    drawScreenQuad(data->quad);
    // Device render states last until changed, so later blended draws would go on subtracting if
    // this were not put back.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
}

// Clears depth in the middle of a pass, within the current viewport, and fails with
// D3DERR_INVALIDCALL when there is no device. The colour value matters only for a white target.
tRenderResult cWin32DX9Render::clearDepth()
{
    if (!device) return D3DERR_INVALIDCALL;
    DWORD flags = D3DCLEAR_ZBUFFER;
    if (currentTargetType() == RENDER_TARGET_WHITE) flags |= D3DCLEAR_TARGET;
    return device->Clear(0, nullptr, flags, 0xFFFFFFFF, 1.0f, 0);
}

// Showing

void cWin32DX9Render::displayRenderTarget(IRenderTarget* target)
{
    if (!target || !isBound(target)) return;
    static uint8_t maxNMotionBlurMatrices = 0;
    // Logs only when a new maximum is reached, so a steady scene does not repeat the message on
    // each call.
    if (motionBlurMatricesInUse > maxNMotionBlurMatrices) {
        maxNMotionBlurMatrices = motionBlurMatricesInUse;
        KLOG_DBG(MODULE_RENDER, "cWin32DX9Render::displayRenderTarget", 0, "maxNMotionBlurMatrices: %d",
                 int(maxNMotionBlurMatrices));
    }
    motionBlurMatricesInUse = 1;
    tRenderTargetRenderData* data = targetData(target);
    // An absent record or texture is passed on as null.
    displayTexture(textureData(target->getColorTexture()), data ? data->quad : nullptr);
}

// Dumps

void cWin32DX9Render::saveRenderTargetTextureToFile(IRenderTarget* i_renderTarget, const char* filename)
{
    const char* method = "cWin32DX9Render::saveRenderTargetTextureToFile";
    KASSERT(MODULE_RENDER, method, i_renderTarget != NULL);
    KASSERT(MODULE_RENDER, method, filename != NULL);
    if (!i_renderTarget || !filename) return;
    IRenderTarget* target = i_renderTarget;

    if (target->getType() == RENDER_TARGET_MULTI) {
        // The sub target names are built from the part before the last dot, so a filename without
        // a dot is refused.
        const char* ext = std::strrchr(filename, '.');
        KASSERT(MODULE_RENDER, method, ext != NULL);
        if (!ext) return;
        const size_t stemLength = size_t(ext - filename);
        const uint8_t nSub = target->getNumSubRenderTargets();
        for (uint8_t j = 0; j < nSub; ++j) {
            char name[1024];
            // "shots/a.bmp" gives "shots/a_subRT_0.tga", "shots/a_subRT_1.tga" and so on: the
            // caller's extension is replaced, since the files are written as TGA.
            std::snprintf(name, sizeof(name), "%.*s_subRT_%d.tga", int(stemLength), filename, int(j));
            tRenderTargetRenderData* subData = targetData(target->getSubRenderTarget(j));
            // One sub target without a surface is logged and skipped; the others are still saved.
            if (!subData || !subData->colourSurface) {
                KLOG_ERR(MODULE_RENDER, method, "Failed to save renderTarget data to %s", name);
                continue;
            }
            HRESULT hr = D3DXSaveSurfaceToFileA(name, D3DXIFF_TGA, subData->colourSurface, nullptr, nullptr);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
            KLOG_PRINT(MODULE_RENDER, method, "RenderTarget data saved to: %s", name);
        }
        return;
    }

    // Tests the target's own texture rather than calling isCube, which is also true for a face. A
    // single face therefore goes to the plain path at the end and is saved alone.
    if (auto* colour = dynamic_cast<cRenderTargetTexture*>(target->getColorTexture()); colour && colour->isCube()) {
        std::FILE* file = platform::openFile(filename, "wb");
        if (!file) {
            KLOG_ERR(MODULE_RENDER, method, "Failed to save renderTarget data to %s", filename);
            return;
        }
        const uint8_t nSub = target->getNumSubRenderTargets();
        const uint16_t w = target->getWidth();
        // The faces are stacked in one tall image: six faces of 256 x 256 make a picture 256 wide
        // and 1536 high.
        const uint16_t h = uint16_t(uint32_t(target->getHeight()) * nSub);
        uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0x28};
        // The TGA format keeps width and height as 16-bit little-endian values at bytes 12 and 14
        // of its 18-byte header.
        storeLE16(header + 12, w);
        storeLE16(header + 14, h);
        bool written = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
        for (uint8_t j = 0; j < nSub && written; ++j) {
            tRenderTargetRenderData* subData = targetData(target->getSubRenderTarget(j));
            if (!subData || !subData->colourSurface) {
                // The file must be closed on this way out too; what was written so far stays on
                // disk.
                KLOG_ERR(MODULE_RENDER, method, "Failed to save renderTarget data to %s", filename);
                std::fclose(file);
                return;
            }
            ID3DXBuffer* buffer = nullptr;
            HRESULT hr = D3DXSaveSurfaceToFileInMemory(&buffer, D3DXIFF_TGA, subData->colourSurface, nullptr, nullptr);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
            if (FAILED(hr) || !buffer) continue;
            const auto* bytes = static_cast<const uint8_t*>(buffer->GetBufferPointer());
            const uint32_t total = buffer->GetBufferSize();
            // The encoder's own header and id field come first.
            const uint32_t skip = total >= 18 ? 18u + bytes[0] : total;
            // Leaves only the pixels to append. A 256 x 256 face encoded in 262162 bytes with an
            // empty id field gives 262162 - 18 = 262144, which is 256 x 256 x 4. A buffer shorter
            // than a header gives 0.
            const uint32_t size = total > skip ? total - skip : 0;
            RT_CHECK(method, size == uint32_t(target->getWidth()) * target->getHeight() * 4u,
                     "size == renderTarget->width * renderTarget->height * 4u");
            // A short write makes written false, which ends the loop and leads to the error
            // message after the file is closed.
            written = std::fwrite(bytes + skip, 1, size, file) == size;
            buffer->Release();
        }
        // Buffered data may reach the disk only when the file is closed, so a failure here counts
        // as a failed save.
        if (std::fclose(file) != 0) written = false;
        if (!written) {
            KLOG_ERR(MODULE_RENDER, method, "Failed to save renderTarget data to %s", filename);
            return;
        }
        KLOG_DBG(MODULE_RENDER, method, 0, "RenderTarget data saved to: %s", filename);
        return;
    }

    // Plain targets and single cube faces have one surface to save. An unbound target has none and
    // ends in the error message.
    tRenderTargetRenderData* data = targetData(target);
    if (!data || !data->colourSurface) {
        KLOG_ERR(MODULE_RENDER, method, "Failed to save renderTarget data to %s", filename);
        return;
    }
    HRESULT hr = D3DXSaveSurfaceToFileA(filename, D3DXIFF_TGA, data->colourSurface, nullptr, nullptr);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
    KLOG_DBG(MODULE_RENDER, method, 0, "RenderTarget data saved to: %s", filename);
}
