/*
 * Implements the resource objects an application gets from the device: textures with their
 * surfaces and volumes, buffers, declarations, shaders, queries and swap chains. Pixel and vertex
 * data usually live twice, in CPU memory and in a back-end object; a lock hands out a pointer into
 * the CPU side, and the matching unlock sends the bytes to the GPU. Lifetime runs through
 * reference counts: independent objects hold the device, a texture's surfaces and volumes count on
 * their texture, and the device's own surfaces and swap chain take a device reference only for the
 * application's references. Queries and swap chain presents ask the call recorder first, which can
 * answer in place of the real work.
 */
#include <algorithm>
#include <cstring>

#include "platform/d3d9/device.h"

namespace d3d9 {

// Registers the object with the device and, with holdDevice, keeps the device alive for as long as
// the object exists. The device's own objects pass false: a reference from them back to their
// owner would be a cycle, and the count could never reach zero.
cDeviceObject::cDeviceObject(cDevice* device, D3DPOOL pool, std::string what, bool holdDevice)
    : device(device), pool(pool), what(std::move(what)), holdDevice(holdDevice)
{
    device->registerObject(this);
    if (holdDevice) device->AddRef();
}

cDeviceObject::~cDeviceObject()
{
    // Unregistering has to come first, because the Release below may be the last one and end the
    // device. Members of derived classes are destroyed before this body runs, so their GPU cleanup
    // still finds the device that this object holds.
    device->unregisterObject(this);
    if (holdDevice) device->Release();
}

// Shared by the GetDevice methods. The caller receives a counted reference and has to release it.
HRESULT cDeviceObject::handOutDevice(IDirect3DDevice9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// ---- texture storage

cTextureStore::cTextureStore(cDevice* device, const tTextureDesc& d) : desc(d), device(device)
{
    // Render targets and depth surfaces get no CPU shadow, since the GPU writes them and a copy
    // would go stale. Other textures keep each level of each face in memory, starting as zeros.
    bool renderable = (desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0 || isDepthFormat(desc.format);
    if (!renderable) {
        shadowed = true;
        memory.resize(size_t(desc.faces()) * desc.levels);
        for (UINT f = 0; f < desc.faces(); ++f)
            for (UINT l = 0; l < desc.levels; ++l) memory[f * desc.levels + l].assign(levelSize(l), 0);
    }
    // System memory and scratch textures exist on the CPU alone, so gpu stays null for them and
    // later code has to test it before use.
    if (desc.pool != D3DPOOL_SYSTEMMEM && desc.pool != D3DPOOL_SCRATCH) gpu = device->gpu()->createTexture(desc);
    // Levels never written read as zero rather than whatever the GPU held.
    if (gpu && shadowed)
        for (UINT f = 0; f < desc.faces(); ++f)
            for (UINT l = 0; l < desc.levels; ++l)
                device->gpu()->uploadLevel(gpu, f, l, memory[f * desc.levels + l].data());
}

cTextureStore::~cTextureStore()
{
    if (gpu) {
        // The device is told while the handle is still valid, before the back end frees the
        // object.
        device->textureDestroyed(gpu);
        device->gpu()->destroyTexture(gpu);
    }
}

// The constructor reports no failure itself, so this is how a creator finds out. A null gpu counts
// as failure only for pools that should have a GPU object.
bool cTextureStore::valid() const
{
    return gpu != nullptr || desc.pool == D3DPOOL_SYSTEMMEM || desc.pool == D3DPOOL_SCRATCH;
}

size_t cTextureStore::levelSize(UINT level) const
{
    return levelBytes(desc.format, levelWidth(level), levelHeight(level), levelDepth(level));
}

// Levels are stored face by face: with 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7. Returns
// null past the end, which includes any index while an unshadowed store has no memory.
std::vector<uint8_t>* cTextureStore::levelMemory(UINT face, UINT level)
{
    size_t index = size_t(face) * desc.levels + level;
    if (index >= memory.size()) return nullptr;
    return &memory[index];
}

// Gives the caller a pointer into the CPU copy and marks the level as locked until unlock. A
// second lock of the same face and level fails, while other levels can be locked at the same time.
// A null rect means the whole level.
HRESULT cTextureStore::lock(UINT face, UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    if (!out || face >= desc.faces() || level >= desc.levels) return D3DERR_INVALIDCALL;
    UINT key = face * desc.levels + level;
    if (locked.count(key)) return D3DERR_INVALIDCALL;
    std::vector<uint8_t>* mem = shadowed ? levelMemory(face, level) : nullptr;
    if (!mem) {
        // Only the lockable depth format reads back from the GPU; other render targets go through GetRenderTargetData.
        if (desc.format != D3DFMT_D32F_LOCKABLE) return D3DERR_INVALIDCALL;
        // An unshadowed depth level gets temporary memory, filled from the GPU here and freed
        // again by unlock.
        if (memory.empty()) memory.resize(size_t(desc.faces()) * desc.levels);
        mem = levelMemory(face, level);
        mem->assign(levelSize(level), 0);
        if (gpu) device->gpu()->readLevel(gpu, face, level, mem->data());
    }
    UINT pitch = rowPitch(desc.format, levelWidth(level));
    size_t offset = 0;
    if (rect) {
        UINT w = levelWidth(level), h = levelHeight(level);
        // Empty and inverted rectangles are refused along with those outside the level. Nothing
        // has been marked as locked yet, so a refused call needs no unlock.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(w) || rect->bottom > int32_t(h) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        UINT bx = UINT(rect->left), by = UINT(rect->top);
        // Compressed formats are addressed in blocks of 4 by 4 pixels. A rectangle starting at (8,
        // 4) gives bx 2 and by 1, so the offset is one pitch plus 2 * formatBytes.
        if (isCompressed(desc.format)) {
            bx /= 4;
            by /= 4;
        }
        offset = size_t(by) * pitch + size_t(bx) * formatBytes(desc.format);
    }
    locked.insert(key);
    // Kept for unlock, which needs to know whether the lock was read-only.
    lockFlags[key] = flags;
    out->Pitch = INT(pitch);
    out->pBits = mem->data() + offset;
    return D3D_OK;
}

// The volume form of lock. Volumes have a single face, so the level alone is the key and unlock(0,
// level) finds it again. Without a CPU shadow the call fails, as there is no readback path here.
HRESULT cTextureStore::lockBox(UINT level, D3DLOCKED_BOX* out, const D3DBOX* box, DWORD flags)
{
    if (!out || level >= desc.levels) return D3DERR_INVALIDCALL;
    std::vector<uint8_t>* mem = shadowed ? levelMemory(0, level) : nullptr;
    if (!mem || locked.count(level)) return D3DERR_INVALIDCALL;
    UINT pitch = rowPitch(desc.format, levelWidth(level));
    // Bytes from one depth slice to the next. A box starting at Front 2, Top 3, Left 5 begins at 2
    // * slice + 3 * pitch + 5 * formatBytes.
    UINT slice = pitch * rowCount(desc.format, levelHeight(level));
    size_t offset = 0;
    if (box) {
        if (box->Right > levelWidth(level) || box->Bottom > levelHeight(level) || box->Back > levelDepth(level) ||
            box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back)
            return D3DERR_INVALIDCALL;
        offset = size_t(box->Front) * slice + size_t(box->Top) * pitch + size_t(box->Left) * formatBytes(desc.format);
    }
    locked.insert(level);
    lockFlags[level] = flags;
    out->RowPitch = INT(pitch);
    out->SlicePitch = INT(slice);
    out->pBits = mem->data() + offset;
    return D3D_OK;
}

// Ends a lock made by lock or lockBox and fails if there is none. The whole level is uploaded even
// when only a rectangle was locked, because the back end takes whole levels. A read-only lock
// skips the upload.
HRESULT cTextureStore::unlock(UINT face, UINT level)
{
    UINT key = face * desc.levels + level;
    if (!locked.count(key)) return D3DERR_INVALIDCALL;
    locked.erase(key);
    bool readOnly = (lockFlags[key] & D3DLOCK_READONLY) != 0;
    std::vector<uint8_t>* mem = levelMemory(face, level);
    if (gpu && !readOnly) device->gpu()->uploadLevel(gpu, face, level, mem->data());
    // Frees the temporary copy of an unshadowed level; swapping with an empty vector gives the
    // memory back, which clear() need not do. It has to follow the upload, which reads from the
    // same memory.
    if (!shadowed) std::vector<uint8_t>().swap(*mem);
    return D3D_OK;
}

// Copies a whole level into out, from the shadow when there is one and otherwise by GPU readback.
// On a failed readback out has already been resized and overwritten, so its content counts only
// when the result is true.
bool cTextureStore::readPixels(UINT face, UINT level, std::vector<uint8_t>& out)
{
    if (face >= desc.faces() || level >= desc.levels) return false;
    std::vector<uint8_t>* mem = shadowed ? levelMemory(face, level) : nullptr;
    if (mem) {
        out = *mem;
        return true;
    }
    out.assign(levelSize(level), 0);
    return gpu && device->gpu()->readLevel(gpu, face, level, out.data());
}

// Replaces a whole level in the shadow and on the GPU, so that both stay equal. data must hold a
// full level in the layout of a locked level; a face or level out of range is ignored without
// notice.
void cTextureStore::writePixels(UINT face, UINT level, const void* data)
{
    if (face >= desc.faces() || level >= desc.levels) return;
    std::vector<uint8_t>* mem = shadowed ? levelMemory(face, level) : nullptr;
    if (mem) std::memcpy(mem->data(), data, mem->size());
    if (gpu) device->gpu()->uploadLevel(gpu, face, level, data);
}

// ---- surfaces

cSurface::cSurface(cDevice* device, cBaseTexture* container, cTextureStore* store, UINT face, UINT level)
    : cDeviceObject(device, store->desc.pool, "texture surface", false), store(store), face(face), level(level),
      container(container)
{
    // A texture's surface lives and dies with the texture: it is not an object of its own for Reset.
    device->unregisterObject(this);
    // The count stays unused here, since AddRef and Release go to the texture. The texture owns
    // this surface through a unique_ptr, so it must never delete itself.
    refs = 0;
}

// A surface with its own storage. An implicit one belongs to a swap chain and does not hold the
// device; any other holds it like an ordinary object.
cSurface::cSurface(cDevice* device, std::unique_ptr<cTextureStore> own, std::string what, bool implicit)
    : cDeviceObject(device, own->desc.pool, std::move(what), !implicit), store(own.get()), face(0), level(0),
      container(nullptr), ownStore(std::move(own)), implicit(implicit)
{}

cSurface::~cSurface() = default;

// The application's references to the device's own surfaces keep the device
// alive, as those of every other object do; the device's reference does not.
UINT cSurface::AddRef()
{
    if (container) return container->baseInterface()->AddRef();
    if (implicit) device->AddRef();
    return ++refs;
}

UINT cSurface::Release()
{
    if (container) return container->baseInterface()->Release();
    // The members are copied to locals because this object may be gone after the delete or after
    // the owner's Release.
    UINT left = --refs;
    bool heldDevice = implicit;
    cDevice* owner = device;
    if (left == 0) delete this;
    // Last: this may end the device, which then drops its own reference to this surface.
    if (heldDevice) owner->Release();
    return left;
}

// Drops the swap chain's own reference. That reference never took one on the device, so implicit
// is cleared first to keep Release from giving back a device reference that was not taken.
void cSurface::destroyImplicit()
{
    implicit = false;
    Release();
}

HRESULT cSurface::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

// Fields not set below, such as the multisample ones, stay zero.
HRESULT cSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = store->desc.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = store->desc.usage;
    desc->Pool = store->desc.pool;
    desc->Width = width();
    desc->Height = height();
    return D3D_OK;
}

// Uses the same store and key as the texture's own LockRect, so a level locked through one cannot
// be locked again through the other, and either can unlock it.
HRESULT cSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return store->lock(face, level, locked, rect, flags);
}

HRESULT cSurface::UnlockRect()
{
    return store->unlock(face, level);
}

// ---- textures

cBaseTexture::cBaseTexture(cDevice* device, const tTextureDesc& desc, std::string what)
    : cDeviceObject(device, desc.pool, std::move(what)), store(device, desc)
{
    // One empty slot per face and level; surface() fills them on demand.
    surfaces.resize(size_t(desc.faces()) * desc.levels);
}

cBaseTexture::~cBaseTexture() = default;

// Returns the surface of a level, creating it on first use and then handing out the same object
// each time. No reference is added, so callers that pass it to the application must do so. Null
// when face or level is out of range.
cSurface* cBaseTexture::surface(UINT face, UINT level)
{
    if (face >= store.desc.faces() || level >= store.desc.levels) return nullptr;
    auto& slot = surfaces[size_t(face) * store.desc.levels + level];
    if (!slot) slot = std::make_unique<cSurface>(device, this, &store, face, level);
    return slot.get();
}

// Does nothing for CPU-only, single-level and compressed textures. The levels are built on the
// GPU, and the CPU shadow is not touched.
void cBaseTexture::generateMips()
{
    if (store.gpu && store.desc.levels > 1 && !isCompressed(store.desc.format)) device->gpu()->generateMips(store.gpu);
}

// Shared by flat and cube textures, whose faces all have the same size at a given level. The
// caller checks the level and the pointer.
static void levelDesc(cTextureStore& store, UINT level, D3DSURFACE_DESC* desc)
{
    *desc = D3DSURFACE_DESC{};
    desc->Format = store.desc.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = store.desc.usage;
    desc->Pool = store.desc.pool;
    desc->Width = store.levelWidth(level);
    desc->Height = store.levelHeight(level);
}

HRESULT cTexture::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

HRESULT cTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= store.desc.levels) return D3DERR_INVALIDCALL;
    levelDesc(store, level, desc);
    return D3D_OK;
}

// On a bad level the caller's pointer is set to null before the error is returned. The AddRef
// lands on the texture, so a held surface keeps its whole texture alive.
HRESULT cTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    cSurface* s = surface(0, level);
    *out = s;
    if (!s) return D3DERR_INVALIDCALL;
    s->AddRef();
    return D3D_OK;
}

HRESULT cTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return store.lock(0, level, locked, rect, flags);
}

HRESULT cTexture::UnlockRect(UINT level)
{
    return store.unlock(0, level);
}

HRESULT cCubeTexture::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

HRESULT cCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= store.desc.levels) return D3DERR_INVALIDCALL;
    levelDesc(store, level, desc);
    return D3D_OK;
}

// Follows the flat texture's GetSurfaceLevel, with the face number choosing the slot.
HRESULT cCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    cSurface* s = surface(face, level);
    *out = s;
    if (!s) return D3DERR_INVALIDCALL;
    s->AddRef();
    return D3D_OK;
}

HRESULT cCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return store.lock(face, level, locked, rect, flags);
}

HRESULT cCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    return store.unlock(face, level);
}

HRESULT cVolumeTexture::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

HRESULT cVolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (!desc || level >= store.desc.levels) return D3DERR_INVALIDCALL;
    *desc = D3DVOLUME_DESC{store.desc.format,       D3DRTYPE_VOLUME,          store.desc.usage,       store.desc.pool,
                           store.levelWidth(level), store.levelHeight(level), store.levelDepth(level)};
    return D3D_OK;
}

// Volume objects are made on first request and kept, so repeated calls give the same pointer. The
// reference is taken on this texture, which is also where the volume's Release gives it back.
HRESULT cVolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** out)
{
    if (!out || level >= store.desc.levels) return D3DERR_INVALIDCALL;
    if (volumes.size() < store.desc.levels) volumes.resize(store.desc.levels);
    if (!volumes[level]) volumes[level] = std::make_unique<cVolume>(this, level);
    AddRef();
    *out = volumes[level].get();
    return D3D_OK;
}

HRESULT cVolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    return store.lockBox(level, locked, box, flags);
}

HRESULT cVolumeTexture::UnlockBox(UINT level)
{
    return store.unlock(0, level);
}

// A volume has no count of its own; its references are the texture's, and the texture destroys it.
UINT cVolume::AddRef()
{
    return container->AddRef();
}
UINT cVolume::Release()
{
    return container->Release();
}
HRESULT cVolume::GetDesc(D3DVOLUME_DESC* desc)
{
    return container->GetLevelDesc(level, desc);
}
HRESULT cVolume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    return container->LockBox(level, locked, box, flags);
}
HRESULT cVolume::UnlockBox()
{
    return container->UnlockBox(level);
}

// ---- buffers

cBufferData::cBufferData(cDevice* device, UINT size, bool index) : memory(size, 0), device(device)
{
    gpu = device->gpu()->createBuffer(size, index);
}

cBufferData::~cBufferData()
{
    if (gpu) device->gpu()->destroyBuffer(gpu);
}

// Hands out a pointer into the CPU copy, with one lock at a time for the whole buffer. Offset and
// size both 0 mean everything. The flags have no effect, so even a read-only lock leads to an
// upload in unlock.
HRESULT cBufferData::lock(UINT offset, UINT size, void** data, DWORD flags)
{
    (void)flags;
    if (!data || locked) return D3DERR_INVALIDCALL;
    if (offset == 0 && size == 0) size = UINT(memory.size());
    // Written as a subtraction so that offset + size cannot overflow; the first test keeps the
    // subtraction from wrapping. In a buffer of 100 bytes, offset 80 with size 30 fails because
    // only 20 bytes are left.
    if (offset > memory.size() || size > memory.size() - offset) return D3DERR_INVALIDCALL;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    *data = memory.data() + offset;
    return D3D_OK;
}

HRESULT cBufferData::unlock()
{
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    // Only the locked range is sent. A lock of size 0 at a nonzero offset is accepted and uploads
    // nothing.
    if (gpu && lockSize) device->gpu()->uploadBuffer(gpu, lockOffset, lockSize, memory.data() + lockOffset);
    return D3D_OK;
}

cVertexBuffer::cVertexBuffer(cDevice* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
    : cDeviceObject(device, pool, "vertex buffer"), data_(device, size, false), usage(usage), fvf(fvf)
{}

HRESULT cVertexBuffer::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

HRESULT cVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, UINT(data_.memory.size()), fvf};
    return D3D_OK;
}

cIndexBuffer::cIndexBuffer(cDevice* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : cDeviceObject(device, pool, "index buffer"), data_(device, size, true), usage(usage), format(format)
{}

HRESULT cIndexBuffer::GetDevice(IDirect3DDevice9** out)
{
    return handOutDevice(out);
}

HRESULT cIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, UINT(data_.memory.size())};
    return D3D_OK;
}

// The count includes the end marker, which is not stored in elements: 3 elements report 4. With a
// null out only the count is given, so a caller can ask first and then pass an array with room for
// that many entries.
HRESULT cVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count) return D3DERR_INVALIDCALL;
    *count = UINT(elements.size() + 1);
    if (out) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

cVertexShader::~cVertexShader()
{
    // Runs before the base class gives up its device reference, so the device is still there to be
    // told.
    device->shaderDestroyed(serial);
}
cPixelShader::~cPixelShader()
{
    device->shaderDestroyed(serial);
}

// ---- queries

cQuery::cQuery(cDevice* device, D3DQUERYTYPE type) : cDeviceObject(device, D3DPOOL_MANAGED, "query"), type(type)
{
    gpu = device->gpu()->createQuery();
}

cQuery::~cQuery()
{
    if (gpu) device->gpu()->destroyQuery(gpu);
}

// Moves the query between its states: a begin leads to Building, and the end that follows leads to
// Issued, where a result can be fetched. Other query types measure nothing and go straight to
// Issued.
HRESULT cQuery::Issue(DWORD flags)
{
    cCallRecorder* rec = device->recording();
    if (rec) {
        rec->log("Issue(" + std::to_string(flags) + ")");
        HRESULT hr;
        // A scripted answer returns before the state changes, so the query stays as it was.
        if (rec->scripted("Issue", hr)) return hr;
    }
    if (type != D3DQUERYTYPE_OCCLUSION) {
        state = eState::Issued;
        return D3D_OK;
    }
    if (flags & D3DISSUE_BEGIN) {
        // A second begin closes the running measurement and starts afresh, which keeps begin and
        // end paired at the back end. With both flags in one call, the begin is handled before the
        // end.
        if (state == eState::Building) device->gpu()->endQuery(gpu);
        device->gpu()->beginQuery(gpu);
        state = eState::Building;
    }
    if (flags & D3DISSUE_END) {
        // An end without a begin measures nothing and answers 0.
        if (state == eState::Building) {
            device->gpu()->endQuery(gpu);
            state = eState::Issued;
        } else {
            state = eState::Fresh;
            result = 0;
        }
    }
    return D3D_OK;
}

// Polls for the result. S_FALSE means it is not ready and leaves the state at Issued, so the
// caller can ask again. Once fetched, the result is kept and later calls answer from it without
// asking the GPU.
HRESULT cQuery::GetData(void* data, DWORD size, DWORD flags)
{
    cCallRecorder* rec = device->recording();
    if (rec) {
        rec->log("GetData(" + std::to_string(size) + ", " + std::to_string(flags) + ")");
        HRESULT hr;
        if (rec->scripted("GetData", hr)) return hr;
    }
    if (device->state() != eDeviceState::Ok) return D3DERR_DEVICELOST;
    // Begun but not ended, so there is no result to wait for yet.
    if (state == eState::Building) return D3DERR_INVALIDCALL;
    if (state == eState::Issued && type == D3DQUERYTYPE_OCCLUSION) {
        DWORD samples = 0;
        if (!device->gpu()->queryResult(gpu, (flags & D3DGETDATA_FLUSH) != 0, samples)) return S_FALSE;
        // While recording, the recorder's fixed count takes the place of the measured one.
        result = rec ? rec->queryPixels : samples;
        state = eState::Fresh;
    }
    // With null data or fewer than 4 bytes nothing is copied, but S_OK still tells the caller that
    // the result is ready.
    if (data && size >= 4) std::memcpy(data, &result, 4);
    return S_OK;
}

// ---- swap chains

static std::unique_ptr<cTextureStore> backBufferStore(cDevice* device, UINT w, UINT h, D3DFORMAT format, bool depth)
{
    tTextureDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    // Either usage makes the store renderable, so it has no CPU shadow. The pool stays at the
    // descriptor's default, which gives it a GPU texture.
    desc.usage = depth ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
    return std::make_unique<cTextureStore>(device, desc);
}

// Fills the gaps in the requested parameters and then creates the surfaces from them. The adjusted
// values stay in params, so GetPresentParameters reports what was really used.
cSwapChain::cSwapChain(cDevice* device, const D3DPRESENT_PARAMETERS& p, bool implicit)
    : cDeviceObject(device, D3DPOOL_DEFAULT, implicit ? "implicit swap chain" : "additional swap chain", !implicit),
      params(p), implicit(implicit)
{
    // Each dimension is filled on its own: width 0 and height 600 with a client area of 800 by 500
    // gives 800 by 600.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        UINT w = 0, h = 0;
        windowClientSize(params.hDeviceWindow, w, h);
        if (params.BackBufferWidth == 0) params.BackBufferWidth = w;
        if (params.BackBufferHeight == 0) params.BackBufferHeight = h;
    }
    // Any format other than A8R8G8B8, an unknown one included, becomes X8R8G8B8.
    if (params.BackBufferFormat != D3DFMT_A8R8G8B8) params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    backBuffer = new cSurface(
        device,
        backBufferStore(device, params.BackBufferWidth, params.BackBufferHeight, params.BackBufferFormat, false),
        "back buffer", true);
    if (params.EnableAutoDepthStencil) {
        // A format that is not a depth format falls back to D24X8.
        D3DFORMAT f = isDepthFormat(params.AutoDepthStencilFormat) ? params.AutoDepthStencilFormat : D3DFMT_D24X8;
        depth = new cSurface(device, backBufferStore(device, params.BackBufferWidth, params.BackBufferHeight, f, true),
                             "automatic depth surface", true);
    }
}

cSwapChain::~cSwapChain()
{
    // The application may still hold references to these surfaces, so only the chain's own
    // reference is dropped and the last holder deletes them.
    if (backBuffer) backBuffer->destroyImplicit();
    if (depth) depth->destroyImplicit();
}

UINT cSwapChain::AddRef()
{
    if (implicit) device->AddRef();
    return ++refs;
}

UINT cSwapChain::Release()
{
    // Same order as in cSurface::Release: the locals outlive this object, and the device goes last
    // because its end may take the chain with it.
    UINT left = --refs;
    bool heldDevice = implicit;
    cDevice* owner = device;
    if (left == 0) delete this;
    if (heldDevice) owner->Release();
    return left;
}

// Shows the whole back buffer; the source, destination and dirty regions are ignored. A window
// given here takes precedence over the one from the parameters. A scripted answer returns before
// the device state is even looked at.
HRESULT cSwapChain::Present(const RECT* source, const RECT* dest, HWND window, const void* dirty, DWORD flags)
{
    (void)source;
    (void)dest;
    (void)dirty;
    cCallRecorder* rec = device->recording();
    if (rec) {
        rec->log(std::string("SwapChain::Present(") + (window ? "window" : "null") + ", " + std::to_string(flags) +
                 ")");
        HRESULT hr;
        if (rec->scripted("SwapChain::Present", hr)) return hr;
    }
    if (device->state() != eDeviceState::Ok) return D3DERR_DEVICELOST;
    device->presentSurface(window ? window : params.hDeviceWindow, backBuffer, params.PresentationInterval);
    return D3D_OK;
}

// Index 0 is the only one accepted. The surface comes with a reference the caller has to release,
// and it keeps the device alive until then.
HRESULT cSwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    (void)type;
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    backBuffer->AddRef();
    *surface = backBuffer;
    return D3D_OK;
}

HRESULT cSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = params;
    return D3D_OK;
}

} // namespace d3d9
