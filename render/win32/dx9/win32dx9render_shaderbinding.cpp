// Shaders and textures on the device: a shader's HLSL text compiled into its
// two stages with the handles of the predefined constants it declares, and a
// texture's texels in the device form of its format, with the shared error
// texture standing in for every texture the device could not take.
#include <algorithm>
#include <cstring>
#include <vector>

#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "render/win32/dx9/win32dx9render.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

namespace {

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing
// and no stale pointer is left behind. The failure paths below can therefore call it whether or
// not an object was created.
template <class T>
void releaseObject(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// The creation results that mean the device ran out of room or was asked
// the impossible: each is named in the log before the memory report.
void assertCreation(const char* method, HRESULT hr)
{
    KASSERT(MODULE_RENDER, method, hr != D3DERR_INVALIDCALL);
    KASSERT(MODULE_RENDER, method, hr != D3DERR_OUTOFVIDEOMEMORY);
    KASSERT(MODULE_RENDER, method, hr != E_OUTOFMEMORY);
}

// Bytes of one DXT level of a w x h image: whole 4 x 4 blocks.
uint64_t dxtLevelBytes(uint32_t w, uint32_t h, uint32_t blockBytes)
{
    // Rounds each side up to whole blocks, with one block as the minimum: 5 x 5 gives 2 x 2
    // blocks, so 32 bytes at 8 bytes per block. The minimum also covers a side that has been
    // shifted down to 0 in a long mip chain. The block counts are 64-bit so that the product
    // cannot wrap.
    const uint64_t bw = std::max<uint32_t>(1, (w + 3) / 4), bh = std::max<uint32_t>(1, (h + 3) / 4);
    return bw * bh * blockBytes;
}

} // namespace

// Shaders

void cWin32DX9Render::resetShaderRecord(tShaderRenderData* data)
{
    if (!data) return;
    // Clears the handles so that the lookup, which fills only null slots, starts fresh. Shader
    // objects and constant tables are left alone: a caller that replaces them has to release them
    // itself, as bindShader does after a failed compile.
    for (uint32_t i = 0; i < NUM_PREDEFINED_CONSTANTS; ++i) {
        data->handles[i] = nullptr;
        data->notQueued[i] = 1;
        data->queue[i] = i;
    }
    data->queueCount = 0;
}

// Fills only the slots that are still null, so the order of calls decides which stage owns a
// constant. A name the table does not declare yields null and leaves the slot open for the next
// table. For example, a constant found only in the pixel table gets its handle on the second call.
void cWin32DX9Render::setupPredefinedConstantHandles(ID3DXConstantTable* table, D3DXHANDLE* handles)
{
    if (!table || !handles) return;
    for (uint32_t i = 0; i < NUM_PREDEFINED_CONSTANTS; ++i) {
        const char* name = predefinedConstants[i].name;
        if (!handles[i]) {
            handles[i] = table->GetConstantByName(nullptr, name);
        } else if (table->GetConstantByName(nullptr, name)) {
            // The vertex stage's handle stays: commit uploads through one table only.
            KLOG_ERR(MODULE_RENDER, "cWin32DX9Render::setupPredefinedConstantHandles",
                     "Shader constand defined in pixel and vertex shader too:<%s>", name);
        }
    }
}

// Rebuilds the handles of a complete record. The reset must come first, because handles taken from
// an earlier table would otherwise count as found and be kept. The vertex table goes before the
// pixel table to give the vertex stage precedence; a null table is skipped.
void cWin32DX9Render::setupPredefinedConstantHandles(tShaderRenderData* data)
{
    if (!data) return;
    resetShaderRecord(data);
    setupPredefinedConstantHandles(data->vertexTable, data->handles);
    setupPredefinedConstantHandles(data->pixelTable, data->handles);
}

// Compiles both stages, attaches a new record to the shader and marks it bound, even if a stage
// failed. In that case the record borrows the renderer's error programs, so the shader still has
// something to draw with and unbindShader later finds a record to take down.
void cWin32DX9Render::bindShader(IShader* shader)
{
    const char* method = "cWin32DX9Render::bindShader";
    if (!shader || !device) return;
    // A second bind would orphan the first record and its device objects.
    if (shader->getStateFlags() & RESOURCE_BINDED) unbindShader(shader);

    const char* text = shader->getSource();
    if (!text) text = "";
    const UINT length = UINT(std::strlen(text));
    const uint8_t nDefine = shader->getNDefine();
    char** names = shader->getDefines();

    auto* data = allocRenderData<tShaderRenderData>();
    // Leaving here keeps the shader unbound and unregistered, so a later bind can try again.
    if (!data) return;
    resetShaderRecord(data);

    // The stage define first, then the shader's own, each with the value "1".
    std::vector<D3DXMACRO> defines;
    // Two entries beyond the shader's own: the stage define in front and the null pair that ends
    // the list for D3DX. Three defines thus reserve five entries. The macros only point at the
    // shader's strings, which must outlive the compile calls below.
    defines.reserve(size_t(nDefine) + 2);
    defines.push_back({"VERTEX_SHADER", "1"});
    for (uint8_t i = 0; i < nDefine && names; ++i)
        if (names[i]) defines.push_back({names[i], "1"});
    defines.push_back({nullptr, nullptr});

    bool failed = false;
    for (int stage = 0; stage < 2; ++stage) {
        // Only the first entry changes between the stages, so the same source text and the same
        // shader defines serve both passes, and the source selects its main with #ifdef.
        defines[0].Name = stage == 0 ? "VERTEX_SHADER" : "PIXEL_SHADER";
        const char* profile = stage == 0 ? D3DXGetVertexShaderProfile(device) : D3DXGetPixelShaderProfile(device);
        ID3DXConstantTable** table = stage == 0 ? &data->vertexTable : &data->pixelTable;
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCompileShader(text, length, defines.data(), nullptr, "main", profile, compileFlags, &code,
                                       &errors, table);
        // A failed stage does not end the loop: the other stage is still compiled, so its objects
        // may exist when the failure is handled below.
        if (FAILED(hr) || !code) {
            shader->setRenderDebugMessage(stage == 0 ? "Failed to compile vertex shader!"
                                                     : "Failed to compile pixel shader!");
            if (errors && errors->GetBufferPointer())
                shader->setRenderDebugMessage(static_cast<const char*>(errors->GetBufferPointer()));
            failed = true;
        } else {
            const auto* function = static_cast<const DWORD*>(code->GetBufferPointer());
            HRESULT created = stage == 0 ? device->CreateVertexShader(function, &data->vertexShader)
                                         : device->CreatePixelShader(function, &data->pixelShader);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(created));
            if (FAILED(created)) failed = true;
        }
        // The bytecode and message buffers are needed only within this pass and are released on
        // success and failure alike. The constant table stays in the record, because the handles
        // looked up next belong to it.
        releaseObject(code);
        releaseObject(errors);
        setupPredefinedConstantHandles(*table, data->handles);
    }

    shader->setRenderData(data);
    shader->setStateFlags(uint8_t(shader->getStateFlags() | RESOURCE_BINDED));
    resources->addResource(shader);

    if (failed) {
        // The renderer's error programs draw in its place; they stay the renderer's.
        releaseObject(data->vertexShader);
        releaseObject(data->pixelShader);
        releaseObject(data->vertexTable);
        releaseObject(data->pixelTable);
        // The handles gathered so far came from tables that have just been released, so they are
        // dropped before the error table is looked up.
        resetShaderRecord(data);
        data->vertexShader = errorVS;
        data->pixelShader = errorPS;
        data->vertexTable = errorVSTable;
        // Both table slots hold the error program's vertex table, borrowed without an extra
        // reference. No device object is registered on this path, since none of these belongs to
        // the shader.
        data->pixelTable = errorVSTable;
        setupPredefinedConstantHandles(errorVSTable, data->handles);
        return;
    }
    // Registered only once both stages are good, which lets unbindShader remove and release the
    // same set. The size is given as 0.
    resources->addDeviceObject(data->vertexShader, 0, cWin32DX9RenderResourceContainer::KIND_SHADER);
    if (data->vertexTable)
        resources->addDeviceObject(data->vertexTable, 0, cWin32DX9RenderResourceContainer::KIND_SHADER);
    resources->addDeviceObject(data->pixelShader, 0, cWin32DX9RenderResourceContainer::KIND_SHADER);
    if (data->pixelTable)
        resources->addDeviceObject(data->pixelTable, 0, cWin32DX9RenderResourceContainer::KIND_SHADER);
}

// Undoes bindShader and does nothing for a shader that is not bound, so it can be called twice.
// Afterwards the shader has no record and no bound flag, and the next bind starts from its source
// again.
void cWin32DX9Render::unbindShader(IShader* shader)
{
    if (!shader || !(shader->getStateFlags() & RESOURCE_BINDED)) return;
    auto* data = static_cast<tShaderRenderData*>(shader->getRenderData());
    if (data) {
        auto release = [this](IUnknown* object) {
            if (!object) return;
            // Taken off the container's list before the reference is dropped, because Release may
            // destroy the object and leave the pointer invalid.
            resources->removeDeviceObject(object);
            object->Release();
        };
        // A failed bind holds the error programs, which belong to the renderer.
        if (data->vertexShader != errorVS) {
            release(data->vertexShader);
            release(data->vertexTable);
        }
        if (data->pixelShader != errorPS) {
            release(data->pixelShader);
            if (data->pixelTable != errorVSTable) release(data->pixelTable);
        }
        freeRenderData(data);
    }
    shader->setRenderData(nullptr);
    shader->setStateFlags(uint8_t(shader->getStateFlags() & ~RESOURCE_BINDED));
    resources->removeResource(shader);
}

// Textures

void cWin32DX9Render::bindTexture(ITexture* texture)
{
    const char* method = "cWin32DX9Render::bindTexture";
    if (!texture) return;
    // The timing covers the already bound case too: such a texture skips the whole block below but
    // still produces the profiler line with its start time and elapsed time.
    const uint64_t start = getPerformanceTime();
    if (!(texture->getStateFlags() & RESOURCE_BINDED) && device) {
        auto* data = allocRenderData<cWin32DX9TextureRenderData>();
        if (!data) return;
        const uint32_t format = texture->getFormat();
        const uint32_t width = texture->getWidth(), height = texture->getHeight();
        // The stored count leaves out level 0, so a texture with 3 mipmaps has 4 levels to upload.
        const uint32_t levels = uint32_t(texture->getMipMapCount()) + 1;
        const uint64_t dataSize = texture->getDataSize();
        HRESULT hr = D3D_OK;

        // Texels are read from the texture's own buffers: a size they cannot
        // hold is refused here rather than read past their end.
        auto holds = [&](uint64_t bytes) {
            if (bytes <= dataSize) return true;
            KLOG_ERR(MODULE_RENDER, method, "Texture data too short: %llu bytes for %llu", (unsigned long long)dataSize,
                     (unsigned long long)bytes);
            return false;
        };
        // The total can hold a level that its own buffer does not: each upload
        // is checked against the buffer it reads.
        auto levelHolds = [&](uint32_t m, uint32_t f, uint64_t bytes) {
            const uint64_t size = texture->getLevelSize(m, f);
            if (bytes <= size) return true;
            KLOG_ERR(MODULE_RENDER, method, "Texture level %u of surface %u too short: %llu bytes for %llu", m, f,
                     (unsigned long long)size, (unsigned long long)bytes);
            return false;
        };

        // Each case either leaves a filled device texture in data->texture or breaks with it null.
        // That pointer alone decides between success and the error texture after the switch, so a
        // new format must not store a texture before its upload has succeeded.
        switch (format) {
        case ITexture::RGB:
        case ITexture::RGBA: {
            const bool rgb = format == ITexture::RGB;
            // Source rows are packed without padding: 100 texels of RGB take 300 bytes, of RGBA
            // 400.
            const uint32_t pitch = width * (rgb ? 3 : 4);
            const void* texels = texture->getData(0, 0);
            if (!texels || width == 0 || height == 0 || !holds(uint64_t(pitch) * height) ||
                !levelHolds(0, 0, uint64_t(pitch) * height))
                break;
            IDirect3DTexture9* created = nullptr;
            // A level count of 0 asks for the full chain, and the autogen usage has the driver
            // fill the levels below the top one, so only level 0 is uploaded. Textures in the
            // default pool must be released before the device can be reset.
            hr = device->CreateTexture(width, height, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &created, nullptr);
            if (FAILED(hr) || !created) {
                assertCreation(method, hr);
                print();
                releaseObject(created);
                break;
            }
            IDirect3DSurface9* surface = nullptr;
            hr = created->GetSurfaceLevel(0, &surface);
            KASSERT(MODULE_RENDER, method, !FAILED(hr));
            const RECT rect{0, 0, int32_t(width), int32_t(height)};
            if (SUCCEEDED(hr) && surface)
                hr = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels,
                                               rgb ? D3DFMT_R8G8B8 : D3DFMT_A8R8G8B8, pitch, nullptr, &rect,
                                               D3DX_DEFAULT, 0);
            // GetSurfaceLevel added a reference to the surface. It is returned here on every path,
            // since a held surface would keep its texture alive.
            releaseObject(surface);
            if (SUCCEEDED(hr)) {
                created->GenerateMipSubLevels();
                data->texture = created;
            } else {
                releaseObject(created);
            }
            break;
        }
        case ITexture::DXT1:
        case ITexture::DXT5:
        case ITexture::DXT1_CUBE: {
            const bool cube = format == ITexture::DXT1_CUBE;
            const bool dxt1 = format != ITexture::DXT5;
            // One 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT5.
            const uint32_t blockBytes = dxt1 ? 8 : 16;
            const uint8_t nSurface = texture->getSurfaceCount();
            if (cube) KASSERT(MODULE_RENDER, method, nSurface == 6);
            // The cap keeps f a valid cube face index in the upload loop. A cube with fewer
            // surfaces has only the faces it holds checked and uploaded.
            const uint32_t faces = cube ? std::min<uint32_t>(nSurface, 6) : 1;
            // Level m of an image the size of level 0 >> m; every level of
            // every face must fit the texture's data. Levels beyond 32 cannot
            // exist for 16-bit sizes.
            if (width == 0 || height == 0 || levels > 32) break;
            // An 8 x 8 DXT1 image with 4 levels needs 32 + 8 + 8 + 8 = 56 bytes, since the levels
            // of 4, 2 and 1 texels each still take a whole block. Six such faces need 336.
            uint64_t needed = 0;
            for (uint32_t m = 0; m < levels; ++m) needed += dxtLevelBytes(width >> m, height >> m, blockBytes);
            if (!holds(needed * faces)) break;
            bool levelsFit = true;
            for (uint32_t f = 0; f < faces && levelsFit; ++f)
                for (uint32_t m = 0; m < levels && levelsFit; ++m)
                    levelsFit = levelHolds(m, f, dxtLevelBytes(width >> m, height >> m, blockBytes));
            if (!levelsFit) break;
            const D3DFORMAT d3dFormat = dxt1 ? D3DFMT_DXT1 : D3DFMT_DXT5;
            // The surface getters differ between flat and cube textures, so the typed pointer is
            // kept beside the base pointer. Both refer to one object with one reference, which is
            // released through the base pointer alone.
            IDirect3DTexture9* flat = nullptr;
            IDirect3DCubeTexture9* cubeTexture = nullptr;
            hr = cube ? device->CreateCubeTexture(width, levels, 0, d3dFormat, D3DPOOL_DEFAULT, &cubeTexture, nullptr)
                      : device->CreateTexture(width, height, levels, 0, d3dFormat, D3DPOOL_DEFAULT, &flat, nullptr);
            IDirect3DBaseTexture9* created = cube ? static_cast<IDirect3DBaseTexture9*>(cubeTexture) : flat;
            if (FAILED(hr) || !created) {
                assertCreation(method, hr);
                print();
                releaseObject(created);
                break;
            }
            bool loaded = true;
            for (uint32_t f = 0; f < faces && loaded; ++f) {
                for (uint32_t m = 0; m < levels; ++m) {
                    const uint32_t s = 1u << m;
                    IDirect3DSurface9* surface = nullptr;
                    hr = cube ? cubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(f), m, &surface)
                              : flat->GetSurfaceLevel(m, &surface);
                    KASSERT(MODULE_RENDER, method, !FAILED(hr));
                    const void* texels = texture->getData(m, f);
                    // The source rectangle is given in texels, not blocks, and never falls below
                    // 1. A 16 x 4 image has levels of 16 x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
                    const RECT rect{0, 0, int32_t(std::max(1u, width / s)), int32_t(std::max(1u, height / s))};
                    const UINT pitch = (width * (dxt1 ? 2 : 4)) / s;
                    if (SUCCEEDED(hr) && surface && texels)
                        hr = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, d3dFormat, pitch, nullptr,
                                                       &rect, D3DX_DEFAULT, 0);
                    else if (SUCCEEDED(hr))
                        hr = E_FAIL;
                    releaseObject(surface);
                    if (FAILED(hr)) {
                        // Ends the face loop as well, so that one bad level gives up the whole
                        // texture and the partly filled object is released below.
                        loaded = false;
                        break;
                    }
                    if (cube) data->type = cWin32DX9TextureRenderData::CUBE;
                }
            }
            if (loaded)
                data->texture = created;
            else
                releaseObject(created);
            break;
        }
        case ITexture::VOLUME_RGB: {
            // The format carries no depth of its own, so the number of slices equals the height. A
            // 32 x 32 volume has 32 slices and needs 32 * 32 * 32 * 3 = 98304 bytes.
            const uint32_t depth = height;
            const uint8_t* texels = static_cast<const uint8_t*>(texture->getData(0, 0));
            if (!texels || width == 0 || height == 0 || !holds(uint64_t(width) * height * depth * 3) ||
                !levelHolds(0, 0, uint64_t(width) * height * depth * 3))
                break;
            IDirect3DVolumeTexture9* created = nullptr;
            // The managed pool lets the volume be locked and written directly, and Direct3D
            // restores it after a device reset. There is one level only.
            hr = device->CreateVolumeTexture(width, height, depth, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &created,
                                             nullptr);
            if (FAILED(hr) || !created) {
                assertCreation(method, hr);
                print();
                releaseObject(created);
                break;
            }
            IDirect3DVolume9* volume = nullptr;
            hr = created->GetVolumeLevel(0, &volume);
            KASSERT(MODULE_RENDER, method, !FAILED(hr));
            D3DLOCKED_BOX box{};
            if (SUCCEEDED(hr) && volume) {
                hr = volume->LockBox(&box, nullptr, 0);
                KASSERT(MODULE_RENDER, method, !FAILED(hr));
                if (SUCCEEDED(hr) && box.pBits) {
                    // Texel k = x + y w + z w h of the source, red first, into
                    // 32-bit X8R8G8B8 words along the locked box's pitches.
                    auto* out = static_cast<uint8_t*>(box.pBits);
                    for (uint32_t z = 0; z < depth; ++z)
                        for (uint32_t y = 0; y < height; ++y) {
                            // The locked box may pad its rows and slices, so the target address
                            // uses the returned pitches while the source address assumes packed
                            // texels.
                            auto* row = out + size_t(z) * size_t(box.SlicePitch) + size_t(y) * size_t(box.RowPitch);
                            const uint8_t* in = texels + (size_t(z) * height + y) * size_t(width) * 3;
                            for (uint32_t x = 0; x < width; ++x) {
                                // Source bytes 10, 20, 30 become 0x000A141E, with red in the third
                                // byte and the unused top byte 0.
                                const uint32_t value = uint32_t(in[3 * x + 2]) | (uint32_t(in[3 * x + 1]) << 8) |
                                                       (uint32_t(in[3 * x]) << 16);
                                std::memcpy(row + size_t(x) * 4, &value, 4);
                            }
                        }
                    volume->UnlockBox();
                }
            }
            releaseObject(volume);
            data->texture = created;
            data->flags |= cWin32DX9TextureRenderData::FLAG_CLAMP;
            data->type = cWin32DX9TextureRenderData::VOLUME;
            break;
        }
        default:
            // Render-target textures come with their render target; undefined
            // and swizzled texels have no device form.
            break;
        }

        // Registered whether or not the upload worked, because unbindTexture removes the texture
        // from the container in both cases.
        resources->addResource(texture);
        if (data->texture) {
            // The size registered is that of the source data, clamped rather than truncated: 5 GiB
            // would be entered as 4294967295, not as 1 GiB.
            resources->addDeviceObject(data->texture, uint32_t(std::min<uint64_t>(dataSize, UINT32_MAX)),
                                       cWin32DX9RenderResourceContainer::KIND_TEXTURE);
            texture->setRenderDebugMessage("Successfully binded!");
        } else {
            // The error texture has to be bound before any other texture fails, since its record
            // is what gets shared here. If the error texture itself fails, it ends up with a null
            // record.
            ITexture* errorTexture = kernelService<ITexture>(ClassID::ERROR_TEXTURE);
            KASSERT(MODULE_RENDER, method, errorTexture != texture);
            void* errorTextureRenderData = errorTexture ? errorTexture->getRenderData() : nullptr;
            KASSERT(MODULE_RENDER, method, errorTextureRenderData != NULL);
            freeRenderData(data);
            data = static_cast<cWin32DX9TextureRenderData*>(errorTexture != texture ? errorTextureRenderData : nullptr);
            texture->setRenderDebugMessage("Failed to bind!");
        }
        texture->setRenderData(data);
        // Set after a failure too, so later calls do not repeat the upload. Only unbindTexture
        // clears the flag and makes a new attempt possible.
        texture->setStateFlags(uint8_t(texture->getStateFlags() | RESOURCE_BINDED));
    }
    const uint64_t now = getPerformanceTime();
    KLOG_DBG(MODULE_RENDER, method, DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(now - start));
}

void cWin32DX9Render::unbindTexture(ITexture* texture)
{
    if (!texture) return;
    // The error texture's record stands in for every failed bind, and the
    // placeholders only name the input textures: neither is ever unbound.
    ITexture* errorTexture = kernelService<ITexture>(ClassID::ERROR_TEXTURE);
    if (texture == errorTexture) return;
    for (ITexture* placeholder : placeholders)
        if (texture == placeholder) return;
    void* errorData = errorTexture ? errorTexture->getRenderData() : nullptr;
    auto* data = static_cast<cWin32DX9TextureRenderData*>(texture->getRenderData());
    // A texture whose bind failed shares the error texture's record. It is merely detached from
    // it, because freeing the record here would break every other texture that uses it.
    if (data && data != errorData) {
        if (data->texture) {
            resources->removeDeviceObject(data->texture);
            data->texture->Release();
        }
        freeRenderData(data);
    }
    texture->setRenderData(nullptr);
    texture->setStateFlags(uint8_t(texture->getStateFlags() & ~RESOURCE_BINDED));
    resources->removeResource(texture);
}
