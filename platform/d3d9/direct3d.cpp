/*
 * Serves the Direct3D 9 entry object from one of two backends: OpenGL, or a recording one that
 * logs calls and can give scripted results. Direct3DCreate9 reads the selected backend, makes a
 * first iGpu and hands it to cDirect3D, which keeps it until CreateDevice moves it into a cDevice.
 * The backend choice, the recorder and the window callbacks are shared by the whole process. An
 * existing cDirect3D keeps the backend it was built with, so selectBackend has to run before
 * Direct3DCreate9.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/os/logsink.h"

namespace d3d9 {
namespace {

eBackend chosenBackend = eBackend::OpenGL;
tWindowPresenter presenter;
tWindowSizeQuery sizeQuery;
tRefreshRateQuery refreshQuery;

void copyText(char* dest, size_t size, const std::string& text)
{
    // Longer text is cut to size - 1 characters and still terminated. Passing it through "%s"
    // keeps a percent sign in an adapter name from being read as a format.
    std::snprintf(dest, size, "%s", text.c_str());
}

} // namespace

void selectBackend(eBackend backend)
{
    chosenBackend = backend;
}
eBackend selectedBackend()
{
    return chosenBackend;
}

cCallRecorder& recorder()
{
    // Built on the first call, so static initialisers elsewhere can use it whatever their order.
    static cCallRecorder instance;
    return instance;
}

// Assigning a fresh object drops logged calls and unused scripted answers together, while
// references obtained from recorder() stay valid.
void cCallRecorder::reset()
{
    *this = cCallRecorder{};
}

void cCallRecorder::answer(const std::string& call, HRESULT result, int times)
{
    // Answers queue in order: answer("CreateDevice", a, 2) followed by answer("CreateDevice", b,
    // 1) yields a, a, b. A count of zero or less adds nothing.
    for (int i = 0; i < times; ++i) script[call].push_back(result);
}

size_t cCallRecorder::count(const std::string& prefix) const
{
    // Entries hold the arguments too, so "GetDeviceCaps" counts that call with any arguments, and
    // an empty prefix counts the whole log.
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

bool cCallRecorder::contains(const std::string& entry) const
{
    return std::find(calls.begin(), calls.end(), entry) != calls.end();
}

std::vector<std::string> cCallRecorder::matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

bool cCallRecorder::scripted(const std::string& call, HRESULT& result)
{
    auto it = script.find(call);
    // A used-up queue stays in the map as an empty entry, hence the second test. On false, result
    // is left unset and the caller must not read it.
    if (it == script.end() || it->second.empty()) return false;
    result = it->second.front();
    it->second.erase(it->second.begin());
    return true;
}

void forceDeviceLoss(IDirect3DDevice9* device, int lostAnswers)
{
    if (cDevice* d = asDevice(device)) d->forceLoss(lostAnswers);
}

eDeviceState deviceState(IDirect3DDevice9* device)
{
    cDevice* d = asDevice(device);
    // With no cDevice behind the pointer the state reads as Ok, not as lost.
    return d ? d->state() : eDeviceState::Ok;
}

void setWindowPresenter(tWindowPresenter p)
{
    presenter = std::move(p);
}
const tWindowPresenter& windowPresenter()
{
    return presenter;
}

void setWindowSizeQuery(tWindowSizeQuery query)
{
    sizeQuery = std::move(query);
}

void setRefreshRateQuery(tRefreshRateQuery query)
{
    refreshQuery = std::move(query);
}

UINT displayRefreshRate()
{
    UINT hz = refreshQuery ? refreshQuery() : 0;
    // A missing callback and one that answers 0 both end up as 60.
    return hz ? hz : 60;
}

void windowClientSize(HWND window, UINT& width, UINT& height)
{
    // A failed query may already have written one of the sizes, so the fallback sets both. A zero
    // width or height also counts as failure, so callers never get an empty size.
    if (sizeQuery && sizeQuery(window, width, height) && width > 0 && height > 0) return;
    width = 800;
    height = 600;
}

std::vector<std::string> liveDefaultPoolObjects(IDirect3DDevice9* device)
{
    cDevice* d = asDevice(device);
    return d ? d->liveDefaultPool() : std::vector<std::string>{};
}

cDirect3D::cDirect3D(eBackend backend, std::unique_ptr<iGpu> firstGpu) : backend(backend), spareGpu(std::move(firstGpu))
{
    // The name is copied now because CreateDevice later moves spareGpu away, and
    // GetAdapterIdentifier still needs it. firstGpu is already empty at this point.
    adapterName = spareGpu ? spareGpu->rendererName() : "OpenGL adapter";
}

UINT cDirect3D::GetAdapterCount()
{
    if (backend == eBackend::Recording) {
        recorder().log("GetAdapterCount()");
        return UINT(recorder().adapters.size());
    }
    return 1;
}

HRESULT cDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id)
{
    if (backend == eBackend::Recording) {
        cCallRecorder& rec = recorder();
        rec.log("GetAdapterIdentifier(" + std::to_string(adapter) + ", " + std::to_string(flags) + ")");
        HRESULT hr;
        // A scripted answer wins over the argument checks and leaves id unfilled, even if it is a
        // success code.
        if (rec.scripted("GetAdapterIdentifier", hr)) return hr;
        if (!id || adapter >= rec.adapters.size()) return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER9{};
        copyText(id->Description, sizeof(id->Description), rec.adapters[adapter]);
        copyText(id->Driver, sizeof(id->Driver), "recording");
        return D3D_OK;
    }
    if (!id || adapter != 0) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    copyText(id->Description, sizeof(id->Description), adapterName);
    copyText(id->Driver, sizeof(id->Driver), "OpenGL 3.3");
    copyText(id->DeviceName, sizeof(id->DeviceName), "GL0");
    return D3D_OK;
}

HRESULT cDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (backend == eBackend::Recording) {
        recorder().log("GetAdapterDisplayMode(" + std::to_string(adapter) + ")");
        HRESULT hr;
        if (recorder().scripted("GetAdapterDisplayMode", hr)) return hr;
    }
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{1024, 768, displayRefreshRate(), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

void cDirect3D::fillCaps(D3DCAPS9* caps)
{
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 16384;
    caps->NumSimultaneousRTs = 4;
    caps->MaxVertexShaderConst = cDevice::VS_REGISTERS;
    if (backend == eBackend::Recording) {
        caps->VertexShaderVersion = recorder().vertexShaderVersion;
        caps->PixelShaderVersion = recorder().pixelShaderVersion;
        caps->MaxVertexIndex = recorder().maxVertexIndex;
        caps->TextureCaps = recorder().textureCaps;
    } else {
        // GL 3.3 textures and framebuffers take any size.
        caps->TextureCaps = 0;
        caps->MaxVertexIndex = 0x00FFFFFF;
        caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
        caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    }
}

HRESULT cDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (backend == eBackend::Recording) {
        recorder().log("GetDeviceCaps(" + std::to_string(adapter) + ", " + std::to_string(type) + ")");
        HRESULT hr;
        if (recorder().scripted("GetDeviceCaps", hr)) return hr;
    }
    // The quiet count is used because GetAdapterCount would add an entry of its own to the
    // recorded log.
    if (!caps || adapter >= GetAdapterCountQuiet()) return D3DERR_INVALIDCALL;
    fillCaps(caps);
    // Has to follow fillCaps, which clears the whole structure first.
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

UINT cDirect3D::GetAdapterCountQuiet()
{
    return backend == eBackend::Recording ? UINT(recorder().adapters.size()) : 1;
}

HRESULT cDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                                IDirect3DDevice9** out)
{
    // From here on a non-null rec also means the recording backend.
    cCallRecorder* rec = backend == eBackend::Recording ? &recorder() : nullptr;
    if (rec) {
        rec->log("CreateDevice(" + std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                 (window ? "window" : "null") + ", " + std::to_string(flags) + ")");
        HRESULT hr;
        // Returns before spareGpu is taken, so a scripted failure leaves it for the next attempt.
        if (rec->scripted("CreateDevice", hr)) {
            if (out) *out = nullptr;
            return hr;
        }
    }
    if (!out || !params || adapter >= GetAdapterCountQuiet()) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The first device takes the GPU made along with this object; later devices find spareGpu
    // empty and get a new one. A failure further down does not put it back.
    std::unique_ptr<iGpu> gpu = std::move(spareGpu);
    if (!gpu) gpu = rec ? createRecordingGpu() : createGlGpu();
    if (!gpu) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, "cDirect3D::CreateDevice", "no OpenGL 3.3 context for the device");
        return D3DERR_NOTAVAILABLE;
    }
    // KORVANE_REDRAW_STILL=1 draws every frame, for measuring what keeping saves.
    const char* redraw = std::getenv("KORVANE_REDRAW_STILL");
    // Only the OpenGL path is wrapped, and a value starting with '1' turns the wrapper off.
    if (!rec && !(redraw && *redraw == '1')) gpu = std::make_unique<cStillFrameGpu>(std::move(gpu));
    cDevice* device = new cDevice(this, std::move(gpu), rec, *params, window);
    if (!device->valid()) {
        // Dropped through its reference count, as COM objects are; *out is still null here. On
        // success the caller's params are overwritten with the ones the device holds.
        device->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *params = device->presentParams();
    *out = device;
    return D3D_OK;
}

} // namespace d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    using namespace d3d9;
    if (sdkVersion != D3D_SDK_VERSION) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, "Direct3DCreate9", "unknown SDK version %u", sdkVersion);
        return nullptr;
    }
    if (selectedBackend() == eBackend::Recording) {
        recorder().log("Direct3DCreate9(" + std::to_string(sdkVersion) + ")");
        return new cDirect3D(eBackend::Recording, createRecordingGpu());
    }
    // Creating the context this early makes a machine without OpenGL 3.3 fail here with null,
    // before any device is asked for.
    std::unique_ptr<iGpu> gpu = createGlGpu();
    if (!gpu) {
        PLOG_ERR(platform::PLATFORM_LOG_RENDER, "Direct3DCreate9", "no OpenGL 3.3 context (EGL) is available");
        return nullptr;
    }
    return new cDirect3D(eBackend::OpenGL, std::move(gpu));
}
