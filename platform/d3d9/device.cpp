/*
 * Implements a Direct3D 9 device on top of a small GPU interface. State setters store their values
 * in the device and mark them dirty; a draw goes through prepareDraw to applyState, which sends
 * what differs from the values last applied, while Clear flushes just the targets and the
 * viewport. With a recorder attached, calls that go through scripted are logged before their
 * arguments are checked, and the recorder may supply the result instead. Bound resources are held
 * as plain pointers, so they must report their end through unregisterObject, shaderDestroyed or
 * textureDestroyed. Device loss is a small state machine: forceLoss enters it,
 * TestCooperativeLevel and Reset count it down, and a successful Reset ends it.
 */
#include "platform/d3d9/device.h"

#include <algorithm>
#include <cstring>

#include "platform/os/logsink.h"

namespace d3d9 {

namespace {
// Shared by every device in the process. Nothing here sets it back to zero, so the figures for one
// frame are the difference between two snapshots.
tDrawCounts counts;
} // namespace

tDrawCounts drawCounts()
{
    return counts;
}

namespace {

std::string num(uint64_t v)
{
    return std::to_string(v);
}
// Signed values need their own helper: passed to num, -5 would widen to 18446744073709551611 in
// the log.
std::string inum(int64_t v)
{
    return std::to_string(v);
}
// Prints whether a pointer was given and not its address, so that logged text does not change from
// run to run.
std::string obj(const void* p)
{
    return p ? "obj" : "null";
}

// The render states the layer carries to the GPU; others are stored and answered only.
constexpr DWORD SUPPORTED_STATES[] = {
    D3DRS_ZENABLE,           D3DRS_FILLMODE,          D3DRS_ZWRITEENABLE,      D3DRS_ALPHATESTENABLE,
    D3DRS_SRCBLEND,          D3DRS_DESTBLEND,         D3DRS_CULLMODE,          D3DRS_ZFUNC,
    D3DRS_ALPHAREF,          D3DRS_ALPHAFUNC,         D3DRS_ALPHABLENDENABLE,  D3DRS_LIGHTING,
    D3DRS_COLORWRITEENABLE,  D3DRS_BLENDOP,           D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3, D3DRS_DEPTHBIAS,
};
constexpr DWORD SUPPORTED_SAMPLER_STATES[] = {D3DSAMP_ADDRESSU,    D3DSAMP_ADDRESSV,     D3DSAMP_ADDRESSW,
                                              D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER,    D3DSAMP_MINFILTER,
                                              D3DSAMP_MIPFILTER,   D3DSAMP_MAXANISOTROPY};

// Decides whether a state gets a dirty bit. applyState walks the same table, so a state added
// there is sent without further code, but its default must be set in resetState if it is not 0.
bool supportedState(DWORD state)
{
    return std::find(std::begin(SUPPORTED_STATES), std::end(SUPPORTED_STATES), state) != std::end(SUPPORTED_STATES);
}
bool supportedSamplerState(DWORD type)
{
    return std::find(std::begin(SUPPORTED_SAMPLER_STATES), std::end(SUPPORTED_SAMPLER_STATES), type) !=
           std::end(SUPPORTED_SAMPLER_STATES);
}

// Pixel samplers 0-15, vertex texture samplers 257-260 as 16-19; -1 for anything else.
int samplerSlot(DWORD sampler)
{
    if (sampler < 16) return int(sampler);
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + 4)
        return int(16 + sampler - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}

// Turns a primitive count into the number of vertices or indices the draw reads: 4 triangles take
// 12 as a list but 6 as a strip or fan. An unknown type gives 0, which the draw calls detect by
// comparing with a nonzero primitive count.
UINT vertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// Builds the element list that a fixed vertex format code implies, used by applyState when no
// declaration is set. The offsets follow the order of the tests, so that order is part of the
// format: position, diffuse and one texture set land at 0, 12 and 16, and the vertex ends at 24.
std::vector<D3DVERTEXELEMENT9> fvfElements(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> out;
    WORD offset = 0;
    if (fvf & D3DFVF_XYZ) {
        out.push_back({0, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0});
        offset += 12;
    }
    if (fvf & D3DFVF_NORMAL) {
        out.push_back({0, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0});
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        out.push_back({0, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0});
        offset += 4;
    }
    // The number of texture sets is a bit field inside the code, not a flag. The loop stops at 8
    // sets whatever the field holds, and each set is read as two floats.
    UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < texCount && i < 8; ++i) {
        out.push_back({0, offset, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, BYTE(i)});
        offset += 8;
    }
    return out;
}

D3DMATRIX identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Bindings are weak: an object's destruction unbinds it (cDevice::unregisterObject).
template <class T>
void assignRef(T*& slot, T* value)
{
    slot = value;
}

} // namespace

// The cast gives null for a null pointer and for an interface object of another class, so callers
// have one test for both.
cDevice* asDevice(IDirect3DDevice9* device)
{
    return dynamic_cast<cDevice*>(device);
}
// Gives null both for no surface and for a foreign one. Where null is a legal argument, as in
// SetDepthStencilSurface, the caller has to look at the original pointer to tell the two apart.
cSurface* asSurface(IDirect3DSurface9* surface)
{
    return dynamic_cast<cSurface*>(surface);
}

// Takes over the GPU object and holds a reference on the parent interface until the destructor.
// gpu_ is set in the initializer list because the swap chain is created with this device while the
// body is still running.
cDevice::cDevice(cDirect3D* d3d, std::unique_ptr<iGpu> gpu, cCallRecorder* recorder,
                 const D3DPRESENT_PARAMETERS& params, HWND window)
    : d3d(d3d), gpu_(std::move(gpu)), recorder(recorder)
{
    // Stays null when the back end is of another kind; presentSurface uses this to choose how to
    // show a frame.
    stillFrames = dynamic_cast<cStillFrameGpu*>(gpu_.get());
    d3d->AddRef();
    D3DPRESENT_PARAMETERS p = params;
    if (!p.hDeviceWindow) p.hDeviceWindow = window;
    // The swap chain must exist before resetState, which reads its depth surface for the default
    // of D3DRS_ZENABLE and binds its back buffer as render target 0.
    swapChain0 = new cSwapChain(this, p, true);
    world = view = projection = identity();
    resetState();
}

// Teardown runs from users to owners: bindings, programs, the scratch buffer and the swap chain go
// while gpu_ still exists, then gpu_ itself, and the parent interface last.
cDevice::~cDevice()
{
    releaseBindings();
    // A shader pair that failed to link is cached as a null program, so entries are tested before
    // they are destroyed.
    for (auto& entry : programs)
        if (entry.second) gpu_->destroyProgram(entry.second);
    programs.clear();
    if (scratchBuffer) gpu_->destroyBuffer(scratchBuffer);
    if (swapChain0) swapChain0->dropOwnReference();
    swapChain0 = nullptr;
    if (!objects.empty()) {
        for (const std::string& text : liveDefaultPool())
            PLOG_WRN(platform::PLATFORM_LOG_RENDER, "cDevice::~cDevice", "device released with a live object: %s",
                     text.c_str());
    }
    gpu_.reset();
    d3d->Release();
}

// Callers test `recorder` first: the text of a call's arguments is made only
// for a recording device, not on every state change and draw of a real one.
bool cDevice::scripted(const char* name, HRESULT& result, const std::string& args)
{
    if (!recorder) return false;
    recorder->log(std::string(name) + "(" + args + ")");
    return recorder->scripted(name, result);
}

// Puts the stored state back to the Direct3D defaults and forgets what the back end was told. The
// constructor and both outcomes of Reset that get past releaseBindings rely on it to bind the swap
// chain's surfaces again. It leaves textures, shaders and buffers alone; releaseBindings clears
// those.
void cDevice::resetState()
{
    // Zero is the starting value for whatever is not named below, so a state whose default is
    // something else needs a line of its own.
    std::fill(std::begin(renderStates), std::end(renderStates), 0);
    // Depth testing starts enabled just when the swap chain has a depth surface, so the default
    // depends on how the device was created.
    renderStates[D3DRS_ZENABLE] = swapChain0 && swapChain0->depth ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_ZWRITEENABLE] = 1;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_LIGHTING] = 1;
    // 0xF enables all four colour channels; the other three targets get the same mask below.
    renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    renderStates[D3DRS_COLORWRITEENABLE1] = 0xF;
    renderStates[D3DRS_COLORWRITEENABLE2] = 0xF;
    renderStates[D3DRS_COLORWRITEENABLE3] = 0xF;
    renderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (auto& sampler : samplerStates) {
        std::fill(std::begin(sampler), std::end(sampler), 0);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Nothing the back end holds is known: every state goes out at the next draw.
    appliedKnown = false;
    // The record of applied textures is cleared together with appliedKnown, so that applyState can
    // tell units that need a texture from units that are empty.
    std::fill(std::begin(appliedTextures), std::end(appliedTextures), nullptr);
    appliedProgram = nullptr;
    dirtyProgram = dirtyTargets = dirtyViewport = dirtyInput = dirtyTransforms = true;
    dirtyVsRegisters = dirtyPsRegisters = true;
    std::fill(std::begin(vsRegisters), std::end(vsRegisters), 0.0f);
    std::fill(std::begin(psRegisters), std::end(psRegisters), 0.0f);
    world = view = projection = identity();
    fvf = 0;
    for (auto& s : streams) s = tStreamBinding{};
    // Binds the swap chain's own surfaces as the defaults. Reset empties these slots first, and
    // without this step the next draw would have no target 0.
    if (swapChain0) {
        assignRef(renderTargets[0], swapChain0->backBuffer);
        assignRef(depthStencil, swapChain0->depth);
    }
    // Comes after target 0 is bound because the viewport takes its size from that surface.
    setViewportToTarget();
}

// Drops every binding and marks the matching groups dirty. Reset calls it before it looks for live
// objects and replaces the swap chain, so no slot keeps pointing at a surface that goes away with
// the old chain.
void cDevice::releaseBindings()
{
    for (auto& t : textures) t = nullptr;
    for (auto& rt : renderTargets) rt = nullptr;
    depthStencil = nullptr;
    for (auto& vb : streamBuffers) vb = nullptr;
    for (auto& s : streams) s = tStreamBinding{};
    indexBuffer = nullptr;
    // The declaration is the one binding that holds a reference, so it is released here and not
    // merely set to null.
    if (declaration) declaration->Release();
    declaration = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    dirtyTargets = dirtyInput = dirtyProgram = true;
    dirtyTextures.set();
}

// Removes an object from the device's list and from each slot that still names it. An object must
// call this before its memory goes, since the slots hold no reference and a stale one would be
// followed at the next draw.
void cDevice::unregisterObject(cDeviceObject* object)
{
    objects.erase(object);
    for (auto& t : textures) {
        // Both sides are compared as cDeviceObject because a class with several bases can have a
        // different address for each. The loop does not stop at a match, as one texture may sit in
        // several slots.
        if (t && static_cast<cDeviceObject*>(t) == object) {
            t = nullptr;
            dirtyTextures.set();
        }
    }
    for (auto& rt : renderTargets) {
        if (rt && static_cast<cDeviceObject*>(rt) == object) {
            rt = nullptr;
            dirtyTargets = true;
        }
    }
    if (depthStencil && static_cast<cDeviceObject*>(depthStencil) == object) {
        depthStencil = nullptr;
        dirtyTargets = true;
    }
    for (int i = 0; i < 4; ++i) {
        if (streamBuffers[i] && static_cast<cDeviceObject*>(streamBuffers[i]) == object) {
            streamBuffers[i] = nullptr;
            // The GPU handle in streams is a copy taken when the buffer was bound, so it has to be
            // cleared along with the object pointer.
            streams[i] = tStreamBinding{};
            dirtyInput = true;
        }
    }
    if (indexBuffer && static_cast<cDeviceObject*>(indexBuffer) == object) {
        indexBuffer = nullptr;
        dirtyInput = true;
    }
    if (vertexShader && static_cast<cDeviceObject*>(vertexShader) == object) {
        vertexShader = nullptr;
        dirtyProgram = true;
    }
    if (pixelShader && static_cast<cDeviceObject*>(pixelShader) == object) {
        pixelShader = nullptr;
        dirtyProgram = true;
    }
}

// Covers the whole of target 0 with a depth range of 0 to 1. With no target the size stays 0 by 0.
void cDevice::setViewportToTarget()
{
    viewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
    if (renderTargets[0]) {
        viewport.Width = renderTargets[0]->width();
        viewport.Height = renderTargets[0]->height();
    }
    dirtyViewport = true;
}

// Describes the default-pool objects that the application still holds. Reset refuses to go on
// while this list has entries, and the destructor prints it as a warning.
std::vector<std::string> cDevice::liveDefaultPool() const
{
    std::vector<std::string> out;
    for (cDeviceObject* o : objects) {
        if (o->objectPool() != D3DPOOL_DEFAULT) continue;
        UINT refs = o->applicationRefs();
        // An object with no application references does not count against a Reset, even though it
        // is still in the list of objects.
        if (refs == 0) continue;
        out.push_back(o->describe() + " (" + std::to_string(refs) + " references)");
    }
    // Sorted so that the messages come out in one order, whatever order the objects are stored in.
    std::sort(out.begin(), out.end());
    return out;
}

// Starts a simulated loss. With 2, the next two calls that ask are told the device is lost, and
// the one after that is told it can be reset. With 0 or less the device goes straight to the state
// that waits for a Reset.
void cDevice::forceLoss(int answers)
{
    lostAnswers = answers;
    lossState = answers > 0 ? eDeviceState::Lost : eDeviceState::NotReset;
}

// Drops each linked program that used this shader in either stage. If serial 3 goes, the pairs (3,
// 0) and (3, 7) are destroyed and (5, 7) stays.
void cDevice::shaderDestroyed(uint32_t serial)
{
    for (auto it = programs.begin(); it != programs.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            if (it->second) gpu_->destroyProgram(it->second);
            // Without this, a later program created at the same address would look as if it were
            // already selected, and applyState would skip it.
            if (appliedProgram == it->second) appliedProgram = nullptr;
            // erase returns the next entry, so the loop advances here or through the increment in
            // the other branch, never both.
            it = programs.erase(it);
            dirtyProgram = true;
        } else {
            ++it;
        }
    }
}

// Forgets a GPU texture in the record of what is applied. A new texture can be given the same
// address, and the comparison in applyState would then take it for the old one and send nothing.
void cDevice::textureDestroyed(tGpuTexture* texture)
{
    for (UINT u = 0; u < D3DSAMPLER_COUNT; ++u) {
        if (appliedTextures[u] == texture) {
            appliedTextures[u] = nullptr;
            dirtyTextures.set(u);
        }
    }
}

// Shows a back buffer and then waits for the display. The frame counter goes up even when a still
// frame is not shown again, whereas countPresentedFrame is reached just for a frame that was
// passed on.
void cDevice::presentSurface(HWND window, cSurface* backBuffer, UINT interval)
{
    ++counts.frames;
    // A kept still frame is not shown again: the main loop then waits for
    // events or the next task instead of pacing to the display.
    if (stillFrames) {
        if (!stillFrames->presentIfChanged(window, backBuffer->ref())) return;
    } else {
        gpu_->present(window, backBuffer->ref());
    }
    platform::countPresentedFrame();
    // A recording device does not wait, so scripted runs are not tied to the display's speed. The
    // immediate interval has to leave here too, because its value is a flag and not a number of
    // refreshes.
    if (recorder || interval == D3DPRESENT_INTERVAL_IMMEDIATE) return;
    // The default interval is one refresh, as D3DPRESENT_INTERVAL_ONE.
    const UINT refreshes = interval == D3DPRESENT_INTERVAL_DEFAULT ? 1 : std::min<UINT>(interval, 4);
    pacer.pace(displayRefreshRate(), refreshes);
}

// Reports the loss state and moves it on: each answer of lost uses up one count, and the last one
// changes the state to NotReset. That state then holds until a Reset succeeds.
HRESULT cDevice::TestCooperativeLevel()
{
    HRESULT hr;
    if (recorder && scripted("TestCooperativeLevel", hr, "")) return hr;
    switch (lossState) {
    case eDeviceState::Ok: return D3D_OK;
    case eDeviceState::NotReset: return D3DERR_DEVICENOTRESET;
    case eDeviceState::Lost:
        // The state changes after the last count is used, but this call still answers lost. After
        // forceLoss(1), the first call returns D3DERR_DEVICELOST and the second
        // D3DERR_DEVICENOTRESET.
        if (lostAnswers > 0 && --lostAnswers == 0) lossState = eDeviceState::NotReset;
        return D3DERR_DEVICELOST;
    }
    return D3D_OK;
}

// The call is logged, but a scripted result is ignored because the return value is a size and not
// an HRESULT. The answer is a fixed 512 MiB.
UINT cDevice::GetAvailableTextureMem()
{
    HRESULT hr;
    scripted("GetAvailableTextureMem", hr, "");
    return 512u << 20;
}

HRESULT cDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    HRESULT hr;
    if (recorder && scripted("GetDeviceCaps", hr, "")) return hr;
    if (!caps) return D3DERR_INVALIDCALL;
    d3d->fillCaps(caps);
    return D3D_OK;
}

// Creates a chain that the caller owns and the device does not keep. An invalid chain is released
// again and the caller gets null.
HRESULT cDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** out)
{
    HRESULT hr;
    if (recorder && scripted("CreateAdditionalSwapChain", hr,
                             params ? num(params->BackBufferWidth) + ", " + num(params->BackBufferHeight) : "null"))
        return hr;
    if (!params || !out) return D3DERR_INVALIDCALL;
    cSwapChain* chain = new cSwapChain(this, *params, false);
    if (!chain->valid()) {
        chain->Release();
        *out = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = chain;
    return D3D_OK;
}

// Index 0 is the device's own chain and the one index accepted. Chains from
// CreateAdditionalSwapChain cannot be reached here.
HRESULT cDevice::GetSwapChain(UINT index, IDirect3DSwapChain9** out)
{
    HRESULT hr;
    if (recorder && scripted("GetSwapChain", hr, num(index))) return hr;
    if (!out || index != 0) return D3DERR_INVALIDCALL;
    swapChain0->AddRef();
    *out = swapChain0;
    return D3D_OK;
}

// Rebuilds the swap chain and returns the state to its defaults. While the device is lost it fails
// and uses up one count, as TestCooperativeLevel does. Past that point the bindings are gone even
// if the call fails.
HRESULT cDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    HRESULT hr;
    if (recorder &&
        scripted("Reset", hr, params ? num(params->BackBufferWidth) + ", " + num(params->BackBufferHeight) : "null"))
        return hr;
    if (!params) return D3DERR_INVALIDCALL;
    if (lossState == eDeviceState::Lost) {
        if (lostAnswers > 0 && --lostAnswers == 0) lossState = eDeviceState::NotReset;
        return D3DERR_DEVICELOST;
    }
    // The bindings go first so that nothing in the device refers to the old swap chain or to
    // default-pool objects while these are checked and replaced.
    releaseBindings();
    std::vector<std::string> live = liveDefaultPool();
    if (!live.empty()) {
        for (const std::string& text : live)
            PLOG_ERR(platform::PLATFORM_LOG_RENDER, "cDevice::Reset", "default-pool object still alive: %s",
                     text.c_str());
        // On this failure the old swap chain is still in place, so its surfaces are bound again
        // and the device keeps a target. lossState is not touched, so another Reset can follow
        // once the objects are released.
        resetState();
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS p = *params;
    // A null window means the one already in use, so it is read from the old chain before that
    // chain is dropped.
    if (!p.hDeviceWindow) p.hDeviceWindow = swapChain0->params.hDeviceWindow;
    swapChain0->dropOwnReference();
    // Passes the chain's own copy of the parameters back to the caller on the next line, so sizes
    // the chain filled in become visible there.
    swapChain0 = new cSwapChain(this, p, true);
    *params = swapChain0->params;
    inScene = false;
    resetState();
    // The loss state becomes Ok just after this test, so a chain that could not be built leaves
    // the device in the state it had before.
    if (!swapChain0->valid()) return D3DERR_OUTOFVIDEOMEMORY;
    lossState = eDeviceState::Ok;
    return D3D_OK;
}

// Shows the back buffer of the device's own chain. Any state but Ok answers lost, also when a
// Reset is already possible, and does not use up a count. The rectangles and the dirty region are
// ignored.
HRESULT cDevice::Present(const RECT* source, const RECT* dest, HWND window, const void* dirty)
{
    (void)source;
    (void)dest;
    (void)dirty;
    HRESULT hr;
    if (recorder && scripted("Present", hr, obj(window))) return hr;
    if (lossState != eDeviceState::Ok) return D3DERR_DEVICELOST;
    presentSurface(window ? window : swapChain0->params.hDeviceWindow, swapChain0->backBuffer,
                   swapChain0->params.PresentationInterval);
    return D3D_OK;
}

HRESULT cDevice::GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    HRESULT hr;
    if (recorder && scripted("GetBackBuffer", hr, num(chain) + ", " + num(index) + ", " + num(type))) return hr;
    if (chain != 0) return D3DERR_INVALIDCALL;
    return swapChain0->GetBackBuffer(index, type, surface);
}

// Common end of the create calls: a good object goes to the caller with the reference it was born
// with, a failed one is released and the caller gets null. Callers name T explicitly because they
// pass a class pointer where the result is an interface pointer.
template <class T>
static HRESULT finishCreate(T* object, bool ok, T** out)
{
    if (!ok) {
        object->Release();
        *out = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = object;
    return D3D_OK;
}

// Checks the arguments shared by the texture kinds and settles the mip count. levels is changed in
// place, so callers must run this before they fill in the description.
static bool textureArgsValid(UINT width, UINT height, UINT depth, UINT& levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool)
{
    if (width == 0 || height == 0 || depth == 0 || width > 16384 || height > 16384 || depth > 2048) return false;
    if (!isKnownFormat(format) || format == D3DFMT_R8G8B8) return false;
    // Surfaces that are drawn to must live in the default pool, and a depth format must be asked
    // for as a depth surface. Block-compressed formats can be neither kind of target.
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return false;
    if (isDepthFormat(format) && !(usage & D3DUSAGE_DEPTHSTENCIL)) return false;
    if (isCompressed(format) && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) return false;
    UINT full = fullMipCount(width, height, depth);
    // 0 asks for the full chain, and automatic mipmaps force it whatever the caller passed. Any
    // other count has to fit within the full chain.
    if (levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP)) levels = full;
    return levels <= full;
}

// A flat texture is described with a depth of 1. The log keeps the level count the caller gave,
// since it is written before textureArgsValid may replace it.
HRESULT cDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture9** out, void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder && scripted("CreateTexture", hr,
                             num(width) + ", " + num(height) + ", " + num(levels) + ", " + num(usage) + ", " +
                                 formatName(format) + ", " + num(pool))) {
        // A scripted answer creates nothing, so the result is set to null and a caller that
        // ignores the code does not read an old pointer.
        if (out) *out = nullptr;
        return hr;
    }
    if (!out || !textureArgsValid(width, height, 1, levels, usage, format, pool)) return D3DERR_INVALIDCALL;
    tTextureDesc desc{eTextureKind::Flat, format, width, height, 1, levels, usage, pool};
    cTexture* t = new cTexture(this, desc);
    return finishCreate<IDirect3DTexture9>(t, t->store.valid(), out);
}

// Stricter than the flat kind: volume textures can be neither targets nor compressed. These tests
// come before textureArgsValid, which would allow both in the right pool.
HRESULT cDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, IDirect3DVolumeTexture9** out, void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder && scripted("CreateVolumeTexture", hr,
                             num(width) + ", " + num(height) + ", " + num(depth) + ", " + num(levels) + ", " +
                                 num(usage) + ", " + formatName(format) + ", " + num(pool))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!out || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) || isCompressed(format) ||
        !textureArgsValid(width, height, depth, levels, usage, format, pool))
        return D3DERR_INVALIDCALL;
    tTextureDesc desc{eTextureKind::Volume, format, width, height, depth, levels, usage, pool};
    cVolumeTexture* t = new cVolumeTexture(this, desc);
    return finishCreate<IDirect3DVolumeTexture9>(t, t->store.valid(), out);
}

// One edge length serves as both width and height, so the faces are square by construction.
HRESULT cDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DCubeTexture9** out, void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder &&
        scripted("CreateCubeTexture", hr,
                 num(edge) + ", " + num(levels) + ", " + num(usage) + ", " + formatName(format) + ", " + num(pool))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!out || !textureArgsValid(edge, edge, 1, levels, usage, format, pool)) return D3DERR_INVALIDCALL;
    tTextureDesc desc{eTextureKind::Cube, format, edge, edge, 1, levels, usage, pool};
    cCubeTexture* t = new cCubeTexture(this, desc);
    return finishCreate<IDirect3DCubeTexture9>(t, t->store.valid(), out);
}

// Lengths from 1 byte to 256 MiB are accepted. Creation counts as failed when the buffer ends up
// without a GPU handle.
HRESULT cDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvfCode, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                    void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder &&
        scripted("CreateVertexBuffer", hr, num(length) + ", " + num(usage) + ", " + num(fvfCode) + ", " + num(pool))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!out || length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
    cVertexBuffer* b = new cVertexBuffer(this, length, usage, fvfCode, pool);
    return finishCreate<IDirect3DVertexBuffer9>(b, b->data_.gpu != nullptr, out);
}

HRESULT cDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** out, void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder &&
        scripted("CreateIndexBuffer", hr, num(length) + ", " + num(usage) + ", " + num(format) + ", " + num(pool))) {
        if (out) *out = nullptr;
        return hr;
    }
    // Just the two index formats pass, which is why later code can treat anything that is not
    // D3DFMT_INDEX32 as 2 bytes per index.
    if (!out || length == 0 || length > (256u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    cIndexBuffer* b = new cIndexBuffer(this, length, usage, format, pool);
    return finishCreate<IDirect3DIndexBuffer9>(b, b->data_.gpu != nullptr, out);
}

// Makes a standalone surface that owns its own store of a single level. The format rules for each
// purpose are checked by the callers; this tests the size, the format and the result pointer.
static HRESULT makeSurface(cDevice* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                           const char* what, IDirect3DSurface9** out)
{
    if (!out || width == 0 || height == 0 || width > 16384 || height > 16384 || !isKnownFormat(format) ||
        format == D3DFMT_R8G8B8)
        return D3DERR_INVALIDCALL;
    tTextureDesc desc{eTextureKind::Flat, format, width, height, 1, 1, usage, pool};
    cSurface* s = new cSurface(device, std::make_unique<cTextureStore>(device, desc), what, false);
    return finishCreate<IDirect3DSurface9>(s, s->store->valid(), out);
}

HRESULT cDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL lockable, IDirect3DSurface9** out, void* shared)
{
    (void)multiSample;
    (void)quality;
    (void)lockable;
    (void)shared;
    HRESULT hr;
    if (recorder && scripted("CreateRenderTarget", hr, num(width) + ", " + num(height) + ", " + formatName(format))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (isDepthFormat(format) || isCompressed(format)) return D3DERR_INVALIDCALL;
    return makeSurface(this, width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, "render target", out);
}

HRESULT cDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                           DWORD quality, BOOL discard, IDirect3DSurface9** out, void* shared)
{
    (void)multiSample;
    (void)quality;
    (void)discard;
    (void)shared;
    HRESULT hr;
    if (recorder &&
        scripted("CreateDepthStencilSurface", hr, num(width) + ", " + num(height) + ", " + formatName(format))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!isDepthFormat(format)) return D3DERR_INVALIDCALL;
    return makeSurface(this, width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, "depth-stencil surface",
                       out);
}

// Plain surfaces take no usage flags, so SetRenderTarget and SetDepthStencilSurface refuse them.
// Their main use here is as the system-memory side of UpdateSurface and GetRenderTargetData.
HRESULT cDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DSurface9** out, void* shared)
{
    (void)shared;
    HRESULT hr;
    if (recorder && scripted("CreateOffscreenPlainSurface", hr,
                             num(width) + ", " + num(height) + ", " + formatName(format) + ", " + num(pool))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (pool == D3DPOOL_MANAGED || isDepthFormat(format)) return D3DERR_INVALIDCALL;
    return makeSurface(this, width, height, format, 0, pool, "offscreen surface", out);
}

// Copies a rectangle of rows between two level images of one format.
static void copyRect(const std::vector<uint8_t>& src, UINT srcWidth, std::vector<uint8_t>& dst, UINT dstWidth,
                     D3DFORMAT format, const RECT& rect, int32_t dx, int32_t dy)
{
    UINT bpp = formatBytes(format);
    UINT srcPitch = rowPitch(format, srcWidth), dstPitch = rowPitch(format, dstWidth);
    size_t bytes = size_t(rect.right - rect.left) * bpp;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::memcpy(dst.data() + size_t(dy + y - rect.top) * dstPitch + size_t(dx) * bpp,
                    src.data() + size_t(y) * srcPitch + size_t(rect.left) * bpp, bytes);
}

// Copies pixels from a system-memory surface to a default-pool surface of the same format, without
// scaling. The checks are complete before any pixels are read, so a refused call leaves the
// destination as it was.
HRESULT cDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                               const void* destPoint)
{
    HRESULT hr;
    if (recorder && scripted("UpdateSurface", hr, obj(source) + ", " + obj(sourceRect) + ", " + obj(dest))) return hr;
    cSurface* src = asSurface(source);
    cSurface* dst = asSurface(dest);
    if (!src || !dst || src->store->desc.pool != D3DPOOL_SYSTEMMEM || dst->store->desc.pool != D3DPOOL_DEFAULT ||
        src->store->desc.format != dst->store->desc.format)
        return D3DERR_INVALIDCALL;
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, int32_t(src->width()), int32_t(src->height())};
    int32_t dx = 0, dy = 0;
    if (destPoint) {
        // The point is read as two 32-bit integers, x then y. A null pointer means the top left
        // corner.
        const int32_t* p = static_cast<const int32_t*>(destPoint);
        dx = p[0];
        dy = p[1];
    }
    // Empty and reversed rectangles are refused as well, so the copy below has at least one row
    // and one pixel.
    if (r.left < 0 || r.top < 0 || r.right > int32_t(src->width()) || r.bottom > int32_t(src->height()) ||
        r.left >= r.right || r.top >= r.bottom || dx < 0 || dy < 0 || dx + (r.right - r.left) > int32_t(dst->width()) ||
        dy + (r.bottom - r.top) > int32_t(dst->height()))
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> srcPixels, dstPixels;
    src->store->readPixels(src->face, src->level, srcPixels);
    // A copy that fills the destination can hand over the source rows as they are. Equal widths
    // are needed because the row pitch must match.
    bool whole = dx == 0 && dy == 0 && r.left == 0 && r.top == 0 && r.right == int32_t(dst->width()) &&
                 r.bottom == int32_t(dst->height()) && src->width() == dst->width();
    if (whole) {
        dst->store->writePixels(dst->face, dst->level, srcPixels.data());
        return D3D_OK;
    }
    // Compressed formats get through by the whole-surface path alone: their smallest unit is a
    // block, which the per-pixel offsets of copyRect cannot address.
    if (isCompressed(src->store->desc.format)) return D3DERR_INVALIDCALL;
    // The destination is read first so that pixels outside the rectangle keep their values when
    // the whole level is written back.
    dst->store->readPixels(dst->face, dst->level, dstPixels);
    copyRect(srcPixels, src->width(), dstPixels, dst->width(), src->store->desc.format, r, dx, dy);
    dst->store->writePixels(dst->face, dst->level, dstPixels.data());
    return D3D_OK;
}

// Reads a target back into a system-memory surface. Size and format must match exactly, because
// the bytes are passed on without conversion or scaling.
HRESULT cDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    HRESULT hr;
    if (recorder && scripted("GetRenderTargetData", hr, obj(renderTarget) + ", " + obj(dest))) return hr;
    cSurface* src = asSurface(renderTarget);
    cSurface* dst = asSurface(dest);
    if (!src || !dst || dst->store->desc.pool != D3DPOOL_SYSTEMMEM || src->width() != dst->width() ||
        src->height() != dst->height() || src->store->desc.format != dst->store->desc.format)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> pixels;
    if (!src->store->readPixels(src->face, src->level, pixels)) return D3DERR_DRIVERINTERNALERROR;
    dst->store->writePixels(0, 0, pixels.data());
    return D3D_OK;
}

// Scales on the GPU from one surface to another, so both need a GPU texture. Pixels do not pass
// through memory here, unlike in UpdateSurface.
HRESULT cDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                             const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    HRESULT hr;
    if (recorder &&
        scripted("StretchRect", hr,
                 obj(source) + ", " + obj(sourceRect) + ", " + obj(dest) + ", " + obj(destRect) + ", " + num(filter)))
        return hr;
    cSurface* src = asSurface(source);
    cSurface* dst = asSurface(dest);
    if (!src || !dst || !src->store->gpu || !dst->store->gpu || src == dst) return D3DERR_INVALIDCALL;
    // The destination must be drawable: pixels kept in memory would go stale.
    if (dst->store->shadowed) return D3DERR_INVALIDCALL;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, int32_t(src->width()), int32_t(src->height())};
    RECT d = destRect ? *destRect : RECT{0, 0, int32_t(dst->width()), int32_t(dst->height())};
    if (s.left < 0 || s.top < 0 || s.right > int32_t(src->width()) || s.bottom > int32_t(src->height()) ||
        s.left >= s.right || s.top >= s.bottom || d.left < 0 || d.top < 0 || d.right > int32_t(dst->width()) ||
        d.bottom > int32_t(dst->height()) || d.left >= d.right || d.top >= d.bottom)
        return D3DERR_INVALIDCALL;
    // Linear filtering is used when asked for by name; any other filter value gives the unfiltered
    // copy.
    gpu_->blit(src->ref(), s, dst->ref(), d, filter == D3DTEXF_LINEAR);
    return D3D_OK;
}

HRESULT cDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    HRESULT hr;
    if (recorder && scripted("SetRenderTarget", hr, num(index) + ", " + obj(surface))) return hr;
    cSurface* s = asSurface(surface);
    // Target 0 can be replaced but not removed, while targets 1 to 3 accept null. The last test
    // refuses a surface that is not one of this layer's own.
    if (index >= 4 || (index == 0 && !s) || (surface && !s)) return D3DERR_INVALIDCALL;
    if (s && !(s->store->desc.usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if (renderTargets[index] != s) {
        assignRef(renderTargets[index], s);
        dirtyTargets = true;
    }
    // The viewport returns to the full target even if the same surface is set again, so a caller
    // that wants a smaller one must set it after this call.
    if (index == 0) setViewportToTarget();
    return D3D_OK;
}

// Returns a new reference that the caller must release. An empty slot gives null and
// D3DERR_NOTFOUND.
HRESULT cDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    HRESULT hr;
    if (recorder && scripted("GetRenderTarget", hr, num(index))) return hr;
    if (!out || index >= 4) return D3DERR_INVALIDCALL;
    *out = renderTargets[index];
    if (!*out) return D3DERR_NOTFOUND;
    (*out)->AddRef();
    return D3D_OK;
}

// Null is accepted and turns depth off; Clear then refuses the depth and stencil flags.
HRESULT cDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    HRESULT hr;
    if (recorder && scripted("SetDepthStencilSurface", hr, obj(surface))) return hr;
    cSurface* s = asSurface(surface);
    if (surface && (!s || !(s->store->desc.usage & D3DUSAGE_DEPTHSTENCIL))) return D3DERR_INVALIDCALL;
    if (depthStencil != s) {
        assignRef(depthStencil, s);
        dirtyTargets = true;
    }
    return D3D_OK;
}

HRESULT cDevice::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    HRESULT hr;
    if (recorder && scripted("GetDepthStencilSurface", hr, "")) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = depthStencil;
    if (!depthStencil) return D3DERR_NOTFOUND;
    depthStencil->AddRef();
    return D3D_OK;
}

// Scenes do not nest. The flag touches no GPU state; it is there for sceneCheck, which the draw
// calls consult, and Reset clears it.
HRESULT cDevice::BeginScene()
{
    HRESULT hr;
    if (recorder && scripted("BeginScene", hr, "")) return hr;
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT cDevice::EndScene()
{
    HRESULT hr;
    if (recorder && scripted("EndScene", hr, "")) return hr;
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

// Clears at once instead of waiting for a draw, so it has to bring the targets and the viewport up
// to date itself. Other pending state stays dirty for the next draw.
HRESULT cDevice::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    HRESULT hr;
    char colour[16];
    std::snprintf(colour, sizeof(colour), "0x%08X", color);
    if (recorder &&
        scripted("Clear", hr,
                 num(count) + ", " + num(flags) + ", " + colour + ", " + std::to_string(z) + ", " + num(stencil)))
        return hr;
    // Clearing rectangles are not offered: the whole viewport is cleared.
    if (count != 0 || rects) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil) return D3DERR_INVALIDCALL;
    if (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    // While lost, valid calls report success and do nothing, as the draw calls do. The caller
    // learns of the loss from Present or TestCooperativeLevel.
    if (lossState != eDeviceState::Ok) return D3D_OK;
    // Without this flush, a target set just before would be skipped and the clear would hit the
    // one bound earlier. Clearing the flag saves applyState from sending it again.
    if (dirtyTargets) {
        tSurfaceRef colours[4];
        for (int i = 0; i < 4; ++i)
            if (renderTargets[i]) colours[i] = renderTargets[i]->ref();
        gpu_->targets(colours, depthStencil ? depthStencil->ref() : tSurfaceRef{});
        ++counts.targetChanges;
        dirtyTargets = false;
    }
    if (dirtyViewport) {
        gpu_->viewport(viewport);
        dirtyViewport = false;
    }
    gpu_->clear(flags, color, z, stencil);
    ++counts.clears;
    return D3D_OK;
}

// Keeps the three matrices for the fixed vertex stage. They are sent when a draw runs without a
// vertex shader, so setting them while one is bound has no effect until it is removed.
HRESULT cDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    HRESULT hr;
    if (recorder && scripted("SetTransform", hr, num(state))) return hr;
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: world = *matrix; break;
    case D3DTS_VIEW: view = *matrix; break;
    case D3DTS_PROJECTION: projection = *matrix; break;
    default: return D3DERR_INVALIDCALL;
    }
    dirtyTransforms = true;
    return D3D_OK;
}

HRESULT cDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: *matrix = world; break;
    case D3DTS_VIEW: *matrix = view; break;
    case D3DTS_PROJECTION: *matrix = projection; break;
    default: return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Stores the rectangle without comparing it with the target's size; just an empty one is refused.
// It lasts until target 0 is set again or the device is reset.
HRESULT cDevice::SetViewport(const D3DVIEWPORT9* vp)
{
    HRESULT hr;
    if (recorder &&
        scripted("SetViewport", hr,
                 vp ? num(vp->X) + ", " + num(vp->Y) + ", " + num(vp->Width) + ", " + num(vp->Height) : "null"))
        return hr;
    if (!vp || vp->Width == 0 || vp->Height == 0) return D3DERR_INVALIDCALL;
    viewport = *vp;
    dirtyViewport = true;
    return D3D_OK;
}

HRESULT cDevice::GetViewport(D3DVIEWPORT9* vp)
{
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = viewport;
    return D3D_OK;
}

// Any state in range is stored, so GetRenderState can answer it. Just those in SUPPORTED_STATES
// are marked for sending.
HRESULT cDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    HRESULT hr;
    if (recorder && scripted("SetRenderState", hr, num(state) + ", " + num(value))) return hr;
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    if (supportedState(state)) dirtyRenderStates.set(state);
    return D3D_OK;
}

// Answers from the stored values, so it returns the last value set even if no draw has sent it
// yet.
HRESULT cDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT cDevice::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    HRESULT hr;
    if (recorder && scripted("SetTexture", hr, num(sampler) + ", " + obj(texture))) return hr;
    int slot = samplerSlot(sampler);
    cBaseTexture* t = texture ? dynamic_cast<cBaseTexture*>(texture) : nullptr;
    if (slot < 0 || (texture && !t)) return D3DERR_INVALIDCALL;
    // The binding keeps the texture object, and applyState looks up its GPU handle at draw time.
    // Null empties the slot.
    textures[slot] = t;
    dirtyTextures.set(size_t(slot));
    return D3D_OK;
}

HRESULT cDevice::GetTexture(DWORD sampler, IDirect3DBaseTexture9** out)
{
    int slot = samplerSlot(sampler);
    if (!out || slot < 0) return D3DERR_INVALIDCALL;
    *out = textures[slot] ? textures[slot]->baseInterface() : nullptr;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT cDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    HRESULT hr;
    if (recorder && scripted("SetSamplerState", hr, num(sampler) + ", " + num(type) + ", " + num(value))) return hr;
    int slot = samplerSlot(sampler);
    if (slot < 0 || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    samplerStates[slot][type] = value;
    // One flat bit set covers all units: a unit's states are D3DSAMP_COUNT bits apart, and
    // applyState must use the same formula when it tests them.
    if (supportedSamplerState(type)) dirtySamplerStates.set(size_t(slot) * D3DSAMP_COUNT + type);
    return D3D_OK;
}

HRESULT cDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    int slot = samplerSlot(sampler);
    if (!value || slot < 0 || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    *value = samplerStates[slot][type];
    return D3D_OK;
}

// Finds or links the program for a pair of shaders, keyed by their serials. A missing stage has
// key 0, which nextShaderSerial never hands out before it wraps, so (0, 0) is the pair with no
// shaders at all.
tGpuProgram* cDevice::programFor(cVertexShader* vs, cPixelShader* ps)
{
    std::pair<uint32_t, uint32_t> key{vs ? vs->serial : 0, ps ? ps->serial : 0};
    auto it = programs.find(key);
    if (it != programs.end()) return it->second;
    std::string error;
    tGpuProgram* program = gpu_->createProgram(vs ? &vs->info : nullptr, ps ? &ps->info : nullptr, error);
    if (!program)
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, "cDevice::programFor", "shaders do not link: %s", error.c_str());
    // A failed link is stored as null too. The error is then logged once per pair, and later draws
    // with it fail without linking again.
    programs[key] = program;
    return program;
}

// Sends pending state to the back end, group by group. A dirty bit means that a value may have
// changed; the comparison with the applied copy decides whether it is sent. Turning a state off
// and on again between two draws therefore costs no GPU call.
void cDevice::applyState()
{
    if (dirtyTargets) {
        tSurfaceRef colours[4];
        for (int i = 0; i < 4; ++i)
            if (renderTargets[i]) colours[i] = renderTargets[i]->ref();
        gpu_->targets(colours, depthStencil ? depthStencil->ref() : tSurfaceRef{});
        ++counts.targetChanges;
        dirtyTargets = false;
    }
    if (dirtyViewport) {
        gpu_->viewport(viewport);
        dirtyViewport = false;
    }
    // After a reset the applied copies mean nothing, so every supported state and every texture
    // unit is marked, and the comparisons below are bypassed.
    if (!appliedKnown) {
        for (DWORD s : SUPPORTED_STATES) dirtyRenderStates.set(s);
        for (UINT u = 0; u < D3DSAMPLER_COUNT; ++u)
            for (DWORD t : SUPPORTED_SAMPLER_STATES) dirtySamplerStates.set(u * D3DSAMP_COUNT + t);
        dirtyTextures.set();
    }
    if (dirtyRenderStates.any()) {
        for (DWORD s : SUPPORTED_STATES) {
            if (!dirtyRenderStates.test(s)) continue;
            if (!appliedKnown || appliedRenderStates[s] != renderStates[s]) {
                gpu_->renderState(s, renderStates[s]);
                ++counts.stateChanges;
                appliedRenderStates[s] = renderStates[s];
            }
        }
        dirtyRenderStates.reset();
    }
    if (dirtySamplerStates.any()) {
        for (UINT u = 0; u < D3DSAMPLER_COUNT; ++u) {
            for (DWORD t : SUPPORTED_SAMPLER_STATES) {
                if (!dirtySamplerStates.test(u * D3DSAMP_COUNT + t)) continue;
                if (!appliedKnown || appliedSamplerStates[u][t] != samplerStates[u][t]) {
                    gpu_->samplerState(u, t, samplerStates[u][t]);
                    ++counts.stateChanges;
                    appliedSamplerStates[u][t] = samplerStates[u][t];
                }
            }
        }
        dirtySamplerStates.reset();
    }
    if (dirtyTextures.any()) {
        for (UINT u = 0; u < D3DSAMPLER_COUNT; ++u) {
            if (!dirtyTextures.test(u)) continue;
            // The handle is read from the texture now and not when it was bound, so the comparison
            // is between GPU handles and not texture objects.
            tGpuTexture* t = textures[u] ? textures[u]->store.gpu : nullptr;
            if (!appliedKnown || appliedTextures[u] != t) {
                // Units never used stay quiet after a reset.
                if (appliedKnown || t) {
                    gpu_->texture(u, t);
                    ++counts.stateChanges;
                }
                // Recorded even when nothing was sent, so the copy matches the binding from here
                // on.
                appliedTextures[u] = t;
            }
        }
        dirtyTextures.reset();
    }
    // Set after the three loops because they read it to decide whether the applied copies can be
    // trusted.
    appliedKnown = true;
    if (dirtyProgram) {
        tGpuProgram* program = programFor(vertexShader, pixelShader);
        // Two different requests can both yield null; if null is already applied, nothing is sent
        // and prepareDraw refuses the draw.
        if (program != appliedProgram) {
            gpu_->program(program);
            ++counts.programChanges;
            appliedProgram = program;
            // Constants and matrices are sent again after a switch, so the new program does not
            // run with values left from its own last use.
            dirtyVsRegisters = dirtyPsRegisters = dirtyTransforms = true;
        }
        dirtyProgram = false;
    }
    // The flag stays set while no vertex shader is bound, so registers written early are still
    // sent once one is. The whole register array goes out, however few values changed.
    if (dirtyVsRegisters && vertexShader) {
        gpu_->constants(false, vsRegisters);
        ++counts.constantUploads;
        dirtyVsRegisters = false;
    }
    if (dirtyPsRegisters && pixelShader) {
        gpu_->constants(true, psRegisters);
        ++counts.constantUploads;
        dirtyPsRegisters = false;
    }
    // The matrices matter to the fixed vertex stage alone. With a shader bound they stay pending
    // and go out with the first draw after it is removed.
    if (dirtyTransforms && !vertexShader) {
        gpu_->transforms(world, view, projection);
        dirtyTransforms = false;
    }
    // Layout, streams and indices are sent as one unit, so a change to any of them resends them
    // all. A declaration takes precedence over the format code.
    if (dirtyInput) {
        tVertexInput input;
        input.elements = declaration ? declaration->elements : fvfElements(fvf);
        for (int i = 0; i < 4; ++i) input.streams[i] = streams[i];
        input.indices = indexBuffer ? indexBuffer->data_.gpu : nullptr;
        // With no index buffer the size is 2, which has no effect on draws without indices.
        input.indexBytes = indexBuffer && indexBuffer->format == D3DFMT_INDEX32 ? 4 : 2;
        gpu_->vertexInput(input);
        dirtyInput = false;
    }
}

bool cDevice::sceneCheck(const char* method)
{
    if (inScene) return true;
    PLOG_ERR(platform::PLATFORM_LOG_RENDER, method, "draw outside BeginScene/EndScene");
    return false;
}

// Called after the cheap argument checks and just before the draw itself. A null program means the
// shaders did not link, and the draw must not go ahead.
HRESULT cDevice::prepareDraw()
{
    applyState();
    return appliedProgram ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT cDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    HRESULT hr;
    if (recorder && scripted("DrawPrimitive", hr, num(type) + ", " + num(startVertex) + ", " + num(primitiveCount)))
        return hr;
    if (!sceneCheck("cDevice::DrawPrimitive")) return D3DERR_INVALIDCALL;
    UINT count = vertexCount(type, primitiveCount);
    // Zero vertices for a nonzero number of primitives shows that vertexCount did not know the
    // type.
    if (count == 0 && primitiveCount) return D3DERR_INVALIDCALL;
    // The scene, type and count are checked before this, so those mistakes are reported during a
    // loss as well. Missing buffers and failed programs are not noticed until the device is back.
    if (lossState != eDeviceState::Ok || count == 0) return D3D_OK;
    if (!streams[0].buffer) return D3DERR_INVALIDCALL;
    if (FAILED(prepareDraw())) return D3DERR_INVALIDCALL;
    gpu_->draw(type, count, startVertex);
    ++counts.draws, counts.vertices += count, counts.primitives += primitiveCount;
    return D3D_OK;
}

// Draws through the bound index buffer. minVertexIndex is just logged, and numVertices feeds the
// vertex counter; neither limits what the draw reads.
HRESULT cDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                      UINT startIndex, UINT primitiveCount)
{
    HRESULT hr;
    if (recorder && scripted("DrawIndexedPrimitive", hr,
                             num(type) + ", " + inum(baseVertexIndex) + ", " + num(minVertexIndex) + ", " +
                                 num(numVertices) + ", " + num(startIndex) + ", " + num(primitiveCount)))
        return hr;
    if (!sceneCheck("cDevice::DrawIndexedPrimitive")) return D3DERR_INVALIDCALL;
    UINT count = vertexCount(type, primitiveCount);
    if (count == 0 && primitiveCount) return D3DERR_INVALIDCALL;
    if (lossState != eDeviceState::Ok || count == 0) return D3D_OK;
    if (!streams[0].buffer || !indexBuffer) return D3DERR_INVALIDCALL;
    UINT indexBytes = indexBuffer->format == D3DFMT_INDEX32 ? 4 : 2;
    // Refuses a draw that would read past the index buffer. Two listed triangles from index 6 need
    // (6 + 6) * 2 = 24 bytes with 16-bit indices. The sum is made in 64 bits so that a huge start
    // index cannot wrap round and pass.
    if ((uint64_t(startIndex) + count) * indexBytes > indexBuffer->data_.memory.size()) return D3DERR_INVALIDCALL;
    if (FAILED(prepareDraw())) return D3DERR_INVALIDCALL;
    gpu_->drawIndexed(type, count, startIndex, baseVertexIndex);
    ++counts.draws, counts.vertices += numVertices, counts.primitives += primitiveCount;
    return D3D_OK;
}

// Draws from the caller's memory by copying it to a scratch buffer that stands in for stream 0.
// The data is uploaded before the call returns, so the caller need not keep it.
HRESULT cDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride)
{
    HRESULT hr;
    if (recorder &&
        scripted("DrawPrimitiveUP", hr, num(type) + ", " + num(primitiveCount) + ", " + obj(data) + ", " + num(stride)))
        return hr;
    if (!sceneCheck("cDevice::DrawPrimitiveUP")) return D3DERR_INVALIDCALL;
    UINT count = vertexCount(type, primitiveCount);
    if (!data || stride == 0 || (count == 0 && primitiveCount)) return D3DERR_INVALIDCALL;
    if (lossState != eDeviceState::Ok || count == 0) return D3D_OK;
    UINT bytes = count * stride;
    // The scratch buffer is replaced when it is too small and otherwise reused, so its size
    // follows the largest draw so far. If creation fails, the size goes back to 0 and the next
    // call tries again.
    if (bytes > scratchSize) {
        if (scratchBuffer) gpu_->destroyBuffer(scratchBuffer);
        scratchBuffer = gpu_->createBuffer(bytes, false);
        scratchSize = scratchBuffer ? bytes : 0;
        if (!scratchBuffer) return D3DERR_OUTOFVIDEOMEMORY;
    }
    gpu_->uploadBuffer(scratchBuffer, 0, bytes, data);
    // The draw uses its own vertices as stream 0; afterwards stream 0 is unset.
    streamBuffers[0] = nullptr;
    streams[0] = tStreamBinding{scratchBuffer, 0, stride};
    // Needed although the scratch buffer may be the same as last time, because the stride or the
    // earlier stream 0 may differ.
    dirtyInput = true;
    HRESULT result = prepareDraw();
    if (SUCCEEDED(result)) {
        gpu_->draw(type, count, 0);
        ++counts.draws, counts.vertices += count, counts.primitives += primitiveCount;
    }
    // Runs for failed draws too, so no later draw can pick up the scratch buffer as if it were a
    // bound stream.
    streams[0] = tStreamBinding{};
    dirtyInput = true;
    return SUCCEEDED(result) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Copies the caller's elements up to the end marker, whose stream is 0xFF; the marker itself is
// not kept. A 65th element is refused, which also bounds the walk over a list with no marker.
HRESULT cDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    HRESULT hr;
    if (recorder && scripted("CreateVertexDeclaration", hr, obj(elements))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!elements || !out) return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> list;
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        if (e->Stream >= 4 || e->Type >= D3DDECLTYPE_UNUSED || list.size() >= 64) return D3DERR_INVALIDCALL;
        list.push_back(*e);
    }
    *out = new cVertexDeclaration(std::move(list));
    return D3D_OK;
}

HRESULT cDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    HRESULT hr;
    if (recorder && scripted("SetVertexDeclaration", hr, obj(decl))) return hr;
    cVertexDeclaration* d = decl ? dynamic_cast<cVertexDeclaration*>(decl) : nullptr;
    if (decl && !d) return D3DERR_INVALIDCALL;
    // The new declaration gains its reference before the old one loses its own. In the other
    // order, setting the same declaration again could destroy it in between. It is created without
    // a device pointer and so cannot unregister itself, which is why this binding is counted.
    if (d) d->AddRef();
    if (declaration) declaration->Release();
    declaration = d;
    dirtyInput = true;
    return D3D_OK;
}

// The format code and the declaration exclude each other: setting a code drops the declaration,
// since applyState would otherwise go on preferring it.
HRESULT cDevice::SetFVF(DWORD code)
{
    HRESULT hr;
    if (recorder && scripted("SetFVF", hr, num(code))) return hr;
    fvf = code;
    if (declaration) declaration->Release();
    declaration = nullptr;
    dirtyInput = true;
    return D3D_OK;
}

// Serials start at 1 and are not given out again when a shader dies, unlike addresses, so a new
// shader cannot match a cached program of an old one.
static uint32_t nextShaderSerial()
{
    static uint32_t serial = 0;
    return ++serial;
}

// The vertex and pixel stages differ only in their classes, register counts
// and which stage a code blob must hold.
template <typename tShader>
HRESULT cDevice::createShader(const char* name, const DWORD* function, tShader** out, bool pixelStage)
{
    HRESULT hr;
    if (recorder && scripted(name, hr, obj(function))) {
        if (out) *out = nullptr;
        return hr;
    }
    if (!out) return D3DERR_INVALIDCALL;
    tShader* s = new tShader(this);
    // The blob must parse and must hold code for the stage that was asked for, so a pixel shader
    // cannot be created as a vertex shader. The half-made object is released and the result set to
    // null.
    if (!readShaderBlob(function, s->info) || s->info.pixelStage != pixelStage) {
        s->Release();
        *out = nullptr;
        return D3DERR_INVALIDCALL;
    }
    s->serial = nextShaderSerial();
    *out = s;
    return D3D_OK;
}

template <typename tShader, typename tInterface>
HRESULT cDevice::setShader(const char* name, tInterface* shader, tShader*& slot)
{
    HRESULT hr;
    if (recorder && scripted(name, hr, obj(shader))) return hr;
    tShader* s = shader ? dynamic_cast<tShader*>(shader) : nullptr;
    if (shader && !s) return D3DERR_INVALIDCALL;
    if (s != slot) {
        assignRef(slot, s);
        dirtyProgram = true;
    }
    return D3D_OK;
}

HRESULT cDevice::setConstants(const char* name, float* registers, UINT nRegister, bool& dirty, UINT start,
                              const float* data, UINT count)
{
    HRESULT hr;
    if (recorder && scripted(name, hr, num(start) + ", " + obj(data) + ", " + num(count))) return hr;
    // Testing start first keeps the subtraction from going below zero, and subtracting instead of
    // adding keeps a large count from wrapping. With 32 registers, a start of 30 allows a count of
    // at most 2.
    if (!data || start > nRegister || count > nRegister - start) return D3DERR_INVALIDCALL;
    // A register is four floats, or 16 bytes: start 4 and count 2 fill floats 16 to 23.
    std::memcpy(registers + start * 4, data, size_t(count) * 16);
    dirty = true;
    return D3D_OK;
}

// Reads the device's own copy, with the same range rules as setConstants, so values appear here
// before any draw has sent them. The call is not logged.
HRESULT cDevice::getConstants(const float* registers, UINT nRegister, UINT start, float* data, UINT count)
{
    if (!data || start > nRegister || count > nRegister - start) return D3DERR_INVALIDCALL;
    std::memcpy(data, registers + start * 4, size_t(count) * 16);
    return D3D_OK;
}

HRESULT cDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out)
{
    // A pointer to a class pointer does not convert to a pointer to an interface pointer, so the
    // shader is made in a local first. The local starts as null, so the caller gets null on every
    // failure; a null out is passed on for createShader to refuse.
    cVertexShader* made = nullptr;
    HRESULT hr = createShader("CreateVertexShader", function, out ? &made : nullptr, false);
    if (out) *out = made;
    return hr;
}

HRESULT cDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    return setShader("SetVertexShader", shader, vertexShader);
}

HRESULT cDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    return setConstants("SetVertexShaderConstantF", vsRegisters, VS_REGISTERS, dirtyVsRegisters, start, data, count);
}

HRESULT cDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count)
{
    return getConstants(vsRegisters, VS_REGISTERS, start, data, count);
}

HRESULT cDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out)
{
    cPixelShader* made = nullptr;
    HRESULT hr = createShader("CreatePixelShader", function, out ? &made : nullptr, true);
    if (out) *out = made;
    return hr;
}

HRESULT cDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return setShader("SetPixelShader", shader, pixelShader);
}

HRESULT cDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    return setConstants("SetPixelShaderConstantF", psRegisters, PS_REGISTERS, dirtyPsRegisters, start, data, count);
}

HRESULT cDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count)
{
    return getConstants(psRegisters, PS_REGISTERS, start, data, count);
}

// Records the binding twice: the object in streamBuffers, so unregisterObject can find it, and the
// GPU handle with offset and stride in streams, which is what applyState sends. Both must change
// together.
HRESULT cDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    HRESULT hr;
    if (recorder &&
        scripted("SetStreamSource", hr, num(stream) + ", " + obj(buffer) + ", " + num(offset) + ", " + num(stride)))
        return hr;
    cVertexBuffer* b = buffer ? dynamic_cast<cVertexBuffer*>(buffer) : nullptr;
    if (stream >= 4 || (buffer && !b)) return D3DERR_INVALIDCALL;
    assignRef(streamBuffers[stream], b);
    streams[stream] = tStreamBinding{b ? b->data_.gpu : nullptr, offset, stride};
    dirtyInput = true;
    return D3D_OK;
}

HRESULT cDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    HRESULT hr;
    if (recorder && scripted("SetIndices", hr, obj(buffer))) return hr;
    cIndexBuffer* b = buffer ? dynamic_cast<cIndexBuffer*>(buffer) : nullptr;
    if (buffer && !b) return D3DERR_INVALIDCALL;
    // Keeps the object and not its handle, because DrawIndexedPrimitive also needs the buffer's
    // format and size for its range check.
    assignRef(indexBuffer, b);
    dirtyInput = true;
    return D3D_OK;
}

HRESULT cDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out)
{
    HRESULT hr;
    if (recorder && scripted("CreateQuery", hr, num(type))) {
        if (out) *out = nullptr;
        return hr;
    }
    // Types other than occlusion and event are refused before the result pointer is looked at, so
    // a caller probing for support gets the same answer as one that wants a query.
    if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT) return D3DERR_NOTAVAILABLE;
    // A null result pointer asks whether the type is supported.
    if (!out) return D3D_OK;
    cQuery* q = new cQuery(this, type);
    *out = q;
    return D3D_OK;
}

} // namespace d3d9
