/*
 * Declares the object model behind the IDirect3D9 interfaces. cDirect3D creates a cDevice, and the
 * device creates textures, surfaces, buffers, shaders, queries and swap chains, which are known to
 * it through cDeviceObject pointers in one set. Pixels and buffer bytes sit in cTextureStore and
 * cBufferData, which pair a memory copy with a GPU handle, so the interface classes on top mostly
 * translate calls. Bindings inside the device are raw pointers without references, so an object
 * has to be unregistered, and thereby unbound, before its memory goes away. The device holds
 * requested and applied state side by side, and drawing goes through prepareDraw and applyState to
 * the iGpu it owns.
 */
#pragma once
// The device core shared by both back ends: reference-counted objects, the
// state shadow with dirty bits (applied to the back end at draw time), scene
// and device-loss bookkeeping, swap chains with offscreen back buffers.
#include <bitset>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/gpu.h"
#include "platform/d3d9/stillframegpu.h"
#include "platform/os/framepacer.h"

namespace d3d9 {

class cDevice;

// Reference counting for the objects the layer hands out.
template <class I>
class tRefCounted : public I {
public:
    // The counter is a plain integer, not an atomic one, so calls on one object must not run on
    // two threads at once.
    UINT AddRef() override { return ++refs; }
    UINT Release() override
    {
        UINT left = --refs;
        if (left == 0) delete this;
        return left;
    }
    UINT refCount() const { return refs; }

protected:
    // A new object already carries its creator's reference, so it can be handed out without an
    // AddRef. Example: created with 1, AddRef gives 2, the first Release gives 1 and the second
    // gives 0 and deletes it.
    UINT refs = 1;
};

// Every object of a device, for the live-object report of Reset.
class cDeviceObject {
public:
    // Objects keep their device alive, except those the device itself owns.
    cDeviceObject(cDevice* device, D3DPOOL pool, std::string what, bool holdDevice = true);
    virtual ~cDeviceObject();
    // The device knows objects by address, and a copy would have an address that was never
    // registered, so copying is ruled out.
    cDeviceObject(const cDeviceObject&) = delete;
    cDeviceObject& operator=(const cDeviceObject&) = delete;
    cDevice* owner() const { return device; }
    D3DPOOL objectPool() const { return pool; }
    const std::string& describe() const { return what; }
    // References the application holds (the device's own are not counted).
    virtual UINT applicationRefs() const = 0;

protected:
    // GetDevice of every object: a new reference to the owning device.
    HRESULT handOutDevice(IDirect3DDevice9** out);

    // A raw pointer in either case; holdDevice tells whether a reference stands behind it.
    cDevice* device;
    D3DPOOL pool;
    std::string what;
    // False for objects the device owns. A reference there would close a circle: the device would
    // keep the object, the object would keep the device, and neither count could reach 0.
    bool holdDevice;
};

// Pixels of a texture or standalone surface: the GPU object and, for every
// lockable pool, a memory copy of each level that locks hand out.
class cTextureStore {
public:
    cTextureStore(cDevice* device, const tTextureDesc& desc);
    ~cTextureStore();
    cTextureStore(const cTextureStore&) = delete;
    cTextureStore& operator=(const cTextureStore&) = delete;

    // Held by value, and ref() hands out its address. The store therefore must not move or die
    // while a tSurfaceRef made from it is in use, which is one reason copying is deleted.
    tTextureDesc desc;
    tGpuTexture* gpu = nullptr;
    // Example of the index: in a cube texture with 5 levels, face 2 level 3 is entry 2 * 5 + 3 =
    // 13. A texture with a single face uses the level alone as index.
    std::vector<std::vector<uint8_t>> memory; // face * levels + level; empty when not lockable
    bool shadowed = false;                    // memory is the lasting copy (else only a lock's read-back)

    bool valid() const;
    UINT levelWidth(UINT level) const { return mipSize(desc.width, level); }
    UINT levelHeight(UINT level) const { return mipSize(desc.height, level); }
    // Only volumes lose depth from level to level; for other kinds the answer is 1 whatever
    // desc.depth holds, so size calculations can multiply by it without asking for the kind.
    UINT levelDepth(UINT level) const { return desc.kind == eTextureKind::Volume ? mipSize(desc.depth, level) : 1; }
    size_t levelSize(UINT level) const;
    std::vector<uint8_t>* levelMemory(UINT face, UINT level);
    // Takes the value of gpu at the time of the call. A reference kept across a change of gpu
    // would still name the old object, so ask for a new one instead of storing it.
    tSurfaceRef ref(UINT face, UINT level) const { return tSurfaceRef{gpu, &desc, face, level}; }
    HRESULT lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT lockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT unlock(UINT face, UINT level);
    // The level's pixels from wherever they live (memory copy or GPU).
    bool readPixels(UINT face, UINT level, std::vector<uint8_t>& out);
    // Replaces the level's pixels (memory copy and GPU).
    void writePixels(UINT face, UINT level, const void* data);

private:
    cDevice* device;
    // A set instead of a single flag, so that several levels can be locked at the same time.
    std::set<UINT> locked;
    // unlock gets no flags of its own, so those passed to lock are kept here until the matching
    // unlock.
    std::map<UINT, DWORD> lockFlags;
};

class cBaseTexture;

// Does its own counting instead of using tRefCounted, because a surface that is a texture level
// passes its references to the texture, while a standalone one counts in refs and owns its pixels.
class cSurface : public IDirect3DSurface9, public cDeviceObject {
public:
    // A level of a texture: references go to the texture.
    cSurface(cDevice* device, cBaseTexture* container, cTextureStore* store, UINT face, UINT level);
    // A standalone surface with its own pixels.
    cSurface(cDevice* device, std::unique_ptr<cTextureStore> own, std::string what, bool implicit);
    ~cSurface() override;

    UINT AddRef() override;
    UINT Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    // An implicit surface has one reference that belongs to the device, which is left out.
    // Example: refs 3 reports 2. The test for 0 is needed because refs is unsigned: 0 - 1 would
    // wrap to 4294967295 and look like a leak.
    UINT applicationRefs() const override { return implicit ? (refs > 0 ? refs - 1 : 0) : refs; }

    // The one path to the pixels for both forms of surface: the texture's store for a level, or
    // the surface's own store when it stands alone. Do not delete through it.
    cTextureStore* store;
    UINT face, level;
    cBaseTexture* container;
    tSurfaceRef ref() const { return store->ref(face, level); }
    UINT width() const { return store->levelWidth(level); }
    UINT height() const { return store->levelHeight(level); }
    void destroyImplicit(); // drops the device's own reference

private:
    // Owns the pixels of a standalone surface, which die with it. For a texture level the owner is
    // the texture.
    std::unique_ptr<cTextureStore> ownStore;
    UINT refs = 1;
    // True when one of refs is the device's own; applicationRefs depends on it.
    bool implicit = false;
};

// Common part of the three texture kinds. It knows nothing of the COM interface or the reference
// count, which come from the other base of the concrete class.
class cBaseTexture : public cDeviceObject {
public:
    cBaseTexture(cDevice* device, const tTextureDesc& desc, std::string what);
    ~cBaseTexture() override;
    // Must stay declared before surfaces. Members are destroyed in reverse order, so the surfaces,
    // which point into the store, go first. The cDeviceObject base goes last, so the device
    // pointer outlives both.
    cTextureStore store;
    std::vector<std::unique_ptr<cSurface>> surfaces; // face * levels + level, made on first use
    // The texture owns the result through the surfaces vector, so the pointer stays valid as long
    // as the texture does and must not be deleted by the caller.
    cSurface* surface(UINT face, UINT level);
    void generateMips();
    // The device stores bound textures as cBaseTexture, which does not derive from the interface.
    // This call is the way back to a pointer the application can be given, whatever the kind of
    // texture.
    virtual IDirect3DBaseTexture9* baseInterface() = 0;
};

// The two bases lie at different addresses inside the object. Going from the interface to
// cBaseTexture has to pass through the concrete class with a proper cast; reinterpreting the
// pointer would give a wrong address.
class cTexture : public tRefCounted<IDirect3DTexture9>, public cBaseTexture {
public:
    cTexture(cDevice* device, const tTextureDesc& desc) : cBaseTexture(device, desc, "texture") {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    DWORD GetLevelCount() override { return store.desc.levels; }
    void GenerateMipSubLevels() override { generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    // The plain count is right here because binding to a sampler takes no reference: a texture
    // created once and bound to a sampler still reports 1.
    UINT applicationRefs() const override { return refCount(); }
    IDirect3DBaseTexture9* baseInterface() override { return this; }
};

class cCubeTexture : public tRefCounted<IDirect3DCubeTexture9>, public cBaseTexture {
public:
    cCubeTexture(cDevice* device, const tTextureDesc& desc) : cBaseTexture(device, desc, "cube texture") {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    DWORD GetLevelCount() override { return store.desc.levels; }
    void GenerateMipSubLevels() override { generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    // The face comes before the level in the store's index, so swapping the two in a call reaches
    // a different image without any type error once they are plain UINTs.
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    UINT applicationRefs() const override { return refCount(); }
    IDirect3DBaseTexture9* baseInterface() override { return this; }
};

class cVolumeTexture;

// One level of a volume texture. It has no counter and no pixels of its own, just a raw pointer to
// the texture, so it is usable only while that texture lives.
class cVolume : public IDirect3DVolume9 {
public:
    cVolume(cVolumeTexture* container, UINT level) : container(container), level(level) {}
    UINT AddRef() override;
    UINT Release() override;
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox() override;
    ~cVolume() override = default;

private:
    cVolumeTexture* container;
    UINT level;
};

class cVolumeTexture : public tRefCounted<IDirect3DVolumeTexture9>, public cBaseTexture {
public:
    cVolumeTexture(cDevice* device, const tTextureDesc& desc) : cBaseTexture(device, desc, "volume texture") {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    DWORD GetLevelCount() override { return store.desc.levels; }
    void GenerateMipSubLevels() override { generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;
    UINT applicationRefs() const override { return refCount(); }
    IDirect3DBaseTexture9* baseInterface() override { return this; }
    // Owns the level objects, which are freed together with the texture; clients must not delete
    // them. Each points back to this texture.
    std::vector<std::unique_ptr<cVolume>> volumes;
};

// Vertex and index buffers share their memory copy and upload on unlock.
class cBufferData {
public:
    cBufferData(cDevice* device, UINT size, bool index);
    ~cBufferData();
    cBufferData(const cBufferData&) = delete;
    cBufferData& operator=(const cBufferData&) = delete;
    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    // The CPU copy that lock gives pointers into. Resizing it while a lock is open would leave the
    // caller with a dangling pointer.
    std::vector<uint8_t> memory;
    tGpuBuffer* gpu = nullptr;

private:
    cDevice* device;
    // One flag and one range, so a buffer can remember a single open lock, unlike a texture store,
    // which keeps a set.
    bool locked = false;
    // unlock has no parameters, so the range to upload has to be remembered from lock. Example:
    // offset 64 with size 128 covers bytes 64 to 191.
    UINT lockOffset = 0, lockSize = 0;
};

class cVertexBuffer : public tRefCounted<IDirect3DVertexBuffer9>, public cDeviceObject {
public:
    cVertexBuffer(cDevice* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return data_.lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return data_.unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    UINT applicationRefs() const override { return refCount(); }
    // Being a member, it is destroyed before the cDeviceObject base, so the device pointer is
    // still there while the GPU buffer is released.
    cBufferData data_;
    DWORD usage, fvf;
};

class cIndexBuffer : public tRefCounted<IDirect3DIndexBuffer9>, public cDeviceObject {
public:
    cIndexBuffer(cDevice* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return data_.lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return data_.unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    UINT applicationRefs() const override { return refCount(); }
    cBufferData data_;
    DWORD usage;
    // Decides the width of an index: 2 bytes for D3DFMT_INDEX16, 4 bytes for D3DFMT_INDEX32. The
    // bytes in data_ do not show which one applies.
    D3DFORMAT format;
};

// Not a cDeviceObject: it has no pool and no GPU handle, and it is not in the device's object set,
// so reports built from that set do not name it.
class cVertexDeclaration : public tRefCounted<IDirect3DVertexDeclaration9> {
public:
    // Inside the initialiser the argument name means the parameter, not the member, so the
    // caller's vector is moved into the object.
    explicit cVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : elements(std::move(elements)) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override;
    // Loops run to size() and need no test for a marker; code that hands the list to an API
    // expecting one has to add it.
    std::vector<D3DVERTEXELEMENT9> elements; // without the end marker
};

// What both shader stages have in common, so that the templates createShader and setShader in
// cDevice can treat them alike.
class cShaderBase {
public:
    tShaderInfo info;
    // Programs are looked up by a pair of these numbers and not by shader addresses, because the
    // address of a deleted shader can be reused by a new one, which would then get the wrong
    // program. The 0 stands until a number is assigned.
    uint32_t serial = 0; // identifies the shader in the program cache
};

class cVertexShader : public tRefCounted<IDirect3DVertexShader9>, public cShaderBase, public cDeviceObject {
public:
    // Shaders and queries survive a Reset: they count as managed.
    explicit cVertexShader(cDevice* device) : cDeviceObject(device, D3DPOOL_MANAGED, "vertex shader") {}
    ~cVertexShader() override;
    UINT applicationRefs() const override { return refCount(); }
};

class cPixelShader : public tRefCounted<IDirect3DPixelShader9>, public cShaderBase, public cDeviceObject {
public:
    explicit cPixelShader(cDevice* device) : cDeviceObject(device, D3DPOOL_MANAGED, "pixel shader") {}
    ~cPixelShader() override;
    UINT applicationRefs() const override { return refCount(); }
};

class cQuery : public tRefCounted<IDirect3DQuery9>, public cDeviceObject {
public:
    cQuery(cDevice* device, D3DQUERYTYPE type);
    ~cQuery() override;
    D3DQUERYTYPE GetType() override { return type; }
    // The same for every query type, because the answer is kept in a single DWORD.
    DWORD GetDataSize() override { return 4; }
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;
    UINT applicationRefs() const override { return refCount(); }

private:
    D3DQUERYTYPE type;
    tGpuQuery* gpu = nullptr;
    // Keeps a query that was never issued apart from one that is being measured or waits for its
    // result; a new query starts as Fresh.
    enum class eState { Fresh, Building, Issued } state = eState::Fresh;
    DWORD result = 0;
};

class cSwapChain : public tRefCounted<IDirect3DSwapChain9>, public cDeviceObject {
public:
    cSwapChain(cDevice* device, const D3DPRESENT_PARAMETERS& params, bool implicit);
    ~cSwapChain() override;
    UINT AddRef() override;
    UINT Release() override;
    // The flag is cleared first because Release may delete the chain, after which no member may be
    // touched. With a count of 1 the chain dies here; with 2 it lives on, and applicationRefs now
    // reports the remaining 1 in full.
    void dropOwnReference()
    {
        implicit = false;
        Release();
    }
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty, DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) override;
    // Leaves out the device's own reference on the implicit chain, with the same guard against
    // wrapping below 0 as in cSurface.
    UINT applicationRefs() const override { return implicit ? (refCount() > 0 ? refCount() - 1 : 0) : refCount(); }
    // The null test comes first, so this can also be asked of a chain whose back buffer was not
    // made.
    bool valid() const { return backBuffer && backBuffer->store->valid(); }

    // The chain's own copy. For the first chain, cDevice::presentParams returns a reference to it,
    // which is good only as long as that chain exists.
    D3DPRESENT_PARAMETERS params;
    cSurface* backBuffer = nullptr;
    cSurface* depth = nullptr; // the automatic depth-stencil surface, when asked for
    bool implicit;
};

class cDirect3D;

class cDevice : public tRefCounted<IDirect3DDevice9> {
public:
    // Takes over the gpu, but the recorder is a raw pointer that has to outlive the device.
    cDevice(cDirect3D* d3d, std::unique_ptr<iGpu> gpu, cCallRecorder* recorder, const D3DPRESENT_PARAMETERS& params,
            HWND window);
    ~cDevice() override;
    // A constructor cannot return an HRESULT, so the creator has to ask here whether the first
    // swap chain and its back buffer came into being.
    bool valid() const { return swapChain0 && swapChain0->valid(); }

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** swapChain) override;
    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
    // D3D9 wants the application to let go of its D3DPOOL_DEFAULT objects before a Reset.
    // applicationRefs exists for that check: without it, the device's own back buffer and chain
    // would count as held by the application.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, void* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              void* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, void* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface, void* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const void* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // Layer internals.
    iGpu* gpu() { return gpu_.get(); }
    cCallRecorder* recording() { return recorder; }
    // Stores the bare address, and registering twice changes nothing. Each registered object needs
    // an unregisterObject before it is freed, or the set and the bindings keep a dangling pointer.
    void registerObject(cDeviceObject* object) { objects.insert(object); }
    // Also drops every binding of the object: the device's bindings do not keep objects alive.
    void unregisterObject(cDeviceObject* object);
    std::vector<std::string> liveDefaultPool() const;
    void forceLoss(int lostAnswers);
    eDeviceState state() const { return lossState; }
    // Takes the number and not the object, as programs is keyed by serials.
    void shaderDestroyed(uint32_t serial);
    // A freed GPU texture may come back at the same address: forget it as applied.
    void textureDestroyed(tGpuTexture* texture);
    // Shows the back buffer; unless the interval is immediate, waits for the
    // display's next refresh (the recording back end never waits).
    void presentSurface(HWND window, cSurface* backBuffer, UINT interval);
    cDirect3D* direct3d() { return d3d; }
    // Reads through swapChain0 without a test, so it needs a device that has its first chain;
    // valid() returning true implies that.
    const D3DPRESENT_PARAMETERS& presentParams() const { return swapChain0->params; }

    // Counted in registers of four floats: 256 registers make 1024 floats, and the 224 of the
    // pixel stage make 896.
    static constexpr UINT VS_REGISTERS = 256;
    static constexpr UINT PS_REGISTERS = 224;

private:
    // Logs the call; true when the script answers it instead.
    bool scripted(const char* name, HRESULT& result, const std::string& args);
    void resetState();
    void releaseBindings();
    void setViewportToTarget();
    HRESULT prepareDraw();
    void applyState();
    // programs has one entry per pair of shaders, so a shader used with three partners takes part
    // in three entries.
    tGpuProgram* programFor(cVertexShader* vs, cPixelShader* ps);
    bool sceneCheck(const char* method);
    template <typename tShader>
    HRESULT createShader(const char* name, const DWORD* function, tShader** out, bool pixelStage);
    // slot is a reference to the member pointer, vertexShader or pixelShader, so one body can
    // serve both stages and replace the binding in place.
    template <typename tShader, typename tInterface>
    HRESULT setShader(const char* name, tInterface* shader, tShader*& slot);
    // Shared by both stages: nRegister is the size of the bank and dirty the flag that belongs to
    // it. start and count are in registers, so start 10 with count 2 means floats 40 to 47; the
    // data must hold count * 4 floats.
    HRESULT setConstants(const char* name, float* registers, UINT nRegister, bool& dirty, UINT start, const float* data,
                         UINT count);
    HRESULT getConstants(const float* registers, UINT nRegister, UINT start, float* data, UINT count);

    cDirect3D* d3d;
    // Destroyed after the body of ~cDevice has run. Handles kept as raw pointers, such as the
    // programs and scratchBuffer, do not free themselves, so that body is the last place where
    // they can be given back.
    std::unique_ptr<iGpu> gpu_;
    cCallRecorder* recorder;
    cStillFrameGpu* stillFrames = nullptr;
    platform::cFramePacer pacer;
    // Ordered by address, not by creation, so lists made by walking it can come out in a different
    // order from run to run.
    std::set<cDeviceObject*> objects;

    cSwapChain* swapChain0 = nullptr;
    // A chain has to be taken out of this list when it dies, because nothing here keeps it alive.
    std::vector<cSwapChain*> extraChains; // weak: released by the application
    bool inScene = false;
    eDeviceState lossState = eDeviceState::Ok;
    int lostAnswers = 0;

    // Requested state, what the back end holds, and what changed since the last draw.
    DWORD renderStates[D3DRS_COUNT];
    // Has no initial values and means something only while appliedKnown is true. Keeping it beside
    // the requested values lets a state that went 1, 0, 1 between two draws be recognised as
    // unchanged although its dirty bit is set.
    DWORD appliedRenderStates[D3DRS_COUNT];
    std::bitset<D3DRS_COUNT> dirtyRenderStates;
    DWORD samplerStates[D3DSAMPLER_COUNT][D3DSAMP_COUNT];
    DWORD appliedSamplerStates[D3DSAMPLER_COUNT][D3DSAMP_COUNT];
    // One flat set for all pairs of sampler and state type, so a single test tells whether any
    // sampler state changed.
    std::bitset<D3DSAMPLER_COUNT * D3DSAMP_COUNT> dirtySamplerStates;
    cBaseTexture* textures[D3DSAMPLER_COUNT] = {};
    // Holds GPU handles, not texture objects, and is compared by address. That is why
    // textureDestroyed must clear entries: a new texture at an old address would look already
    // bound and be skipped.
    tGpuTexture* appliedTextures[D3DSAMPLER_COUNT] = {};
    std::bitset<D3DSAMPLER_COUNT> dirtyTextures;
    // False at first, since the applied arrays hold nothing usable until a full set of states has
    // been sent.
    bool appliedKnown = false;

    cSurface* renderTargets[4] = {};
    cSurface* depthStencil = nullptr;
    // Like the other dirty flags it starts as true, so the first draw sends everything once.
    bool dirtyTargets = true;
    D3DVIEWPORT9 viewport{};
    bool dirtyViewport = true;

    float vsRegisters[VS_REGISTERS * 4] = {};
    float psRegisters[PS_REGISTERS * 4] = {};
    // One flag per bank with no range, so changing a single register marks the whole bank as
    // changed.
    bool dirtyVsRegisters = true, dirtyPsRegisters = true;
    cVertexShader* vertexShader = nullptr;
    cPixelShader* pixelShader = nullptr;
    tGpuProgram* appliedProgram = nullptr;
    bool dirtyProgram = true;
    // The map does not own the programs: erasing an entry frees no GPU program. If the one erased
    // is appliedProgram, that pointer has to be cleared too.
    std::map<std::pair<uint32_t, uint32_t>, tGpuProgram*> programs;

    // The braces set all elements to 0, which is not the identity matrix; usable defaults have to
    // be written before these are applied.
    D3DMATRIX world{}, view{}, projection{};
    bool dirtyTransforms = true;

    cVertexDeclaration* declaration = nullptr;
    DWORD fvf = 0;
    tStreamBinding streams[4];
    // Parallel to streams, with the same index. streams is the form for the back end, while these
    // are the layer's objects, which can be compared with an object that is being unregistered.
    cVertexBuffer* streamBuffers[4] = {};
    cIndexBuffer* indexBuffer = nullptr;
    bool dirtyInput = true;
    tGpuBuffer* scratchBuffer = nullptr; // DrawPrimitiveUP vertices
    // Size of scratchBuffer, 0 while there is none; the two have to change together.
    UINT scratchSize = 0;
};

// Whether an object belongs to this layer's device (a foreign pointer is refused).
cDevice* asDevice(IDirect3DDevice9* device);
// The same rule for surfaces; use the result, not the incoming pointer, to reach store or level.
cSurface* asSurface(IDirect3DSurface9* surface);

class cDirect3D : public tRefCounted<IDirect3D9> {
public:
    cDirect3D(eBackend backend, std::unique_ptr<iGpu> firstGpu);
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** device) override;
    eBackend backend;
    void fillCaps(D3DCAPS9* caps);
    UINT GetAdapterCountQuiet();

private:
    std::unique_ptr<iGpu> spareGpu; // the context made to learn the adapter's name
    // A copy of the text, so the name stays available when spareGpu has been given away or
    // destroyed.
    std::string adapterName;
};

// Size of a window's client area for back buffers of size 0; 800 x 600 without a window system.
void windowClientSize(HWND window, UINT& width, UINT& height);
const tWindowPresenter& windowPresenter();

} // namespace d3d9
