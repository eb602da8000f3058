// Pixels between memory and the device: dynamic textures uploaded when a
// channel takes them, and the frame-capture switch. Screenshots and the frame
// capture itself are part of presenting; target dumps sit with the targets.
#include <algorithm>

#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "platform/os/paths.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

template <class T>
void releaseObject(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

void cWin32DX9Render::setFrameCapture(bool on)
{
    frameCapture = on ? 1 : 0;
    // A folder that cannot be made shows up as failed saves of the frames.
    if (on) platform::makeFolders("frames");
}

void cWin32DX9Render::updateDynamicTexture(ITexture* texture)
{
    const char* method = "cWin32DX9Render::updateDynamicTexture";
    if (!texture) return;
    const uint32_t format = texture->getFormat();
    switch (format) {
    case ITexture::RGB:
    case ITexture::RGBA: {
        auto* data = static_cast<cWin32DX9TextureRenderData*>(texture->getRenderData());
        ITexture* errorTexture = kernelService<ITexture>(ClassID::ERROR_TEXTURE);
        // Not bound yet (its bind uploads the new pixels), or standing on the
        // shared error texture, which must keep its own pixels.
        if (!device || !data || !data->texture || data->type != cWin32DX9TextureRenderData::NORMAL ||
            (errorTexture && errorTexture != texture && errorTexture->getRenderData() == data))
            break;
        const bool rgb = format == ITexture::RGB;
        const uint32_t width = texture->getWidth(), height = texture->getHeight();
        const uint32_t pitch = width * (rgb ? 3u : 4u);
        const void* texels = texture->getData(0, 0);
        if (!texels || width == 0 || height == 0) break;
        // Level 0 is read from its own buffer, which may be shorter than the total.
        const uint32_t have = std::min(texture->getDataSize(), texture->getLevelSize(0, 0));
        if (uint64_t(pitch) * height > have) {
            KLOG_ERR(MODULE_RENDER, method, "Texture data too short: %u bytes for %llu", have,
                     (unsigned long long)(uint64_t(pitch) * height));
            break;
        }
        auto* deviceTexture = static_cast<IDirect3DTexture9*>(data->texture);
        IDirect3DSurface9* level = nullptr;
        IDirect3DSurface9* staging = nullptr;
        HRESULT hr = deviceTexture->GetSurfaceLevel(0, &level);
        KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        if (SUCCEEDED(hr)) {
            hr = device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging,
                                                     nullptr);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        }
        if (SUCCEEDED(hr)) {
            const RECT whole{0, 0, int32_t(width), int32_t(height)};
            hr = D3DXLoadSurfaceFromMemory(staging, nullptr, nullptr, texels, rgb ? D3DFMT_R8G8B8 : D3DFMT_A8R8G8B8,
                                           pitch, nullptr, &whole, D3DX_DEFAULT, 0);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        }
        if (SUCCEEDED(hr)) {
            hr = device->UpdateSurface(staging, nullptr, level, nullptr);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
            // The smaller levels follow the new top level, as the bind made them.
            if (SUCCEEDED(hr)) deviceTexture->GenerateMipSubLevels();
        }
        releaseObject(staging);
        releaseObject(level);
        break;
    }
    case ITexture::DXT1:
    case ITexture::DXT5:
    case ITexture::DXT1_CUBE:
    case ITexture::VOLUME_RGB: KLOG_WRN(MODULE_RENDER, method, "Not supported texture format in updateDynamicTexture()"); break;
    case ITexture::UNDEFINED:
    case 5:
    case ITexture::RENDER_TARGET:
    case 9:
    case 10:
    case 11:
    case 12:
    case ITexture::SWIZZLED: KASSERT_FAILED(MODULE_RENDER, method); break;
    default: break;
    }
    // Not retried: a texture that could not be uploaded keeps its old device pixels.
    texture->setStateFlags(uint8_t(texture->getStateFlags() & ~RESOURCE_DIRTY));
}
