/*
 * Owns the Direct3D 9 device's lifetime: it makes the device with the first window, gives further
 * windows swap chains of their own, puts finished frames on screen and tears everything down with
 * the last window. Window size, fullscreen and vsync changes are stored in presentParameters and
 * the window records, then take effect through reset(), which releases device objects, resets the
 * device and builds them again. Between frames a scene stays open, tracked by sceneOpen; present()
 * closes it, shows the frame and opens the next. beginRenderWindow() must come before a window's
 * drawing, because it aims the device at that window and records it for present().
 */
#include "render/win32/dx9/win32dx9render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "implementation/base/iresource.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/global.h"
#include "platform/d3d9/d3d9layer.h"
#include "platform/os/clock.h"
#include "render/rendertargettexture.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

namespace {

// The address users are asked to send a device-creation failure to.
constexpr const char* SUPPORT_ADDRESS = "support@korvane.invalid";

void defaultSleep(uint32_t milliseconds) { platform::sleepMilliseconds(milliseconds); }
// Called after each Reset attempt in reset(). It needs no null check there because setResetSleep
// puts the default back when given null.
cWin32DX9Render::tSleep resetSleep = defaultSleep;

// Takes the pointer by reference so that it is null afterwards. Releasing the same member twice is
// then harmless, which matters because reset() and destroyRenderWindow() go over many of the same
// members.
template <class T>
void releaseObject(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

D3DMATRIX identityMatrix()
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

// Orthographic: x and y in 0..1 onto the screen with y down, near 0.01, far 4000.
D3DMATRIX screenAlignedMatrix()
{
    D3DMATRIX m{};
    const float zn = 0.01f, zf = 4000.0f;
    // Vectors are rows, so the offsets sit in row 3. x = 0 gives -1 and x = 1 gives 1, while y = 0
    // gives 1 (the top) and y = 1 gives -1.
    m.m[0][0] = 2.0f;
    m.m[1][1] = -2.0f;
    // Together with m[3][2] this maps z = 0.01 to depth 0 and z = 4000 to depth 1.
    m.m[2][2] = 1.0f / (zf - zn);
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = -zn / (zf - zn);
    m.m[3][3] = 1.0f;
    return m;
}

} // namespace

void cWin32DX9Render::setResetSleep(tSleep sleep) { resetSleep = sleep ? sleep : defaultSleep; }

// Sets up what can exist without a device. The device waits for createRenderWindow(), since it
// needs a window handle.
cWin32DX9Render::cWin32DX9Render()
{
    classId = ClassID::RENDER;
    resetStateCache();
    // 255 is no Direct3D filter or address mode, so these entries stand for a sampler state that
    // is not known.
    for (auto& s : samplers) s = tSamplerCache{255, 255, 255, 255};
    material.color[0] = material.color[1] = material.color[2] = material.color[3] = 1.0f;

    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    KASSERT(MODULE_RENDER, "cWin32DX9Render::cWin32DX9Render", d3d != NULL);

    videoShader = allocRenderData<tShaderRenderData>();
    fadeShader = allocRenderData<tShaderRenderData>();
    // reset() and print() use the container without a null check, so it has to exist before the
    // first window is made.
    resources = new cWin32DX9RenderResourceContainer();

    projection = view = previousView = motionBlurView = motionBlurProjection = world = previousWorld = identityMatrix();
    screenAligned = screenAlignedMatrix();
    for (auto& m : shadowMatrices) m = identityMatrix();

    placeholders[0] = kernelService<ITexture>(ClassIDs::RENDER_TARGET_INPUT_TEXTURE);
    placeholders[1] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_0);
    placeholders[2] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_1);
    placeholders[3] = kernelService<ITexture>(ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_2);

    // Back buffers of size 0 take their window's client size.
    d3d9::setWindowSizeQuery([](HWND window, UINT& width, UINT& height) {
        if (!window) return false;
        int32_t w = 0, h = 0;
        platform::getClientSize(static_cast<platform::tWindowHandle>(window), w, h);
        // Returning false leaves width and height untouched. The test is made on the signed
        // values, so a negative size cannot turn into a huge UINT.
        if (w <= 0 || h <= 0) return false;
        width = UINT(w);
        height = UINT(h);
        return true;
    });
    d3d9::setRefreshRateQuery([] { return UINT(platform::displayRefreshRate()); });
    // Frames reach the windows a person can see; headless runs skip the copy.
    if (platform::hasVisibleDisplay()) {
        d3d9::setWindowPresenter([](HWND window, const uint32_t* pixels, uint32_t width, uint32_t height) {
            if (window)
                platform::showPixels(static_cast<platform::tWindowHandle>(window), pixels, int32_t(width),
                                     int32_t(height));
        });
    }
}

// The device is not released here: destroyRenderWindow() does that with the last window, so the
// windows have to be destroyed before the renderer.
cWin32DX9Render::~cWin32DX9Render()
{
    d3d9::setWindowPresenter(nullptr);
    d3d9::setRefreshRateQuery(nullptr);
    releaseVideoTexture();
    releaseObject(d3d);
    renderTargets.clear();
    delete resources;
    resources = nullptr;
    freeRenderData(videoShader);
    freeRenderData(fadeShader);
    videoShader = fadeShader = nullptr;
    d3d9::setWindowSizeQuery(nullptr);
}

void cWin32DX9Render::print()
{
    resources->print();
    // The shift turns bytes into megabytes, so 268435456 prints as 256. Without a device the line
    // prints 0.
    UINT available = device ? device->GetAvailableTextureMem() : 0;
    KLOG_PRINT(MODULE_RENDER, "cWin32DX9Render::print", "Available texture mem: %u MB", available >> 20);
    KLOG_PRINT(MODULE_RENDER, "cWin32DX9Render::print", "--------------------");
}

void cWin32DX9Render::resetStateCache()
{
    // The values follow the field order of tStateCache: 15 is colorWrite, then 1, 2, 3, 1 are
    // alphaFunc, srcBlend, destBlend and cullMode, and the last three are zEnable, zWrite and
    // lighting. Reordering the struct means reordering this line.
    state = tStateCache{0.0f, 0.0f, 0, 0, 0, 15, 1, 2, 3, 1, 1, 1, 1};
}

// Forgets what the texture channels hold without touching the device or any reference count.
// reset() needs it because a device reset drops the bound textures and sampler states.
void cWin32DX9Render::invalidateChannels()
{
    for (auto& s : samplers) s = tSamplerCache{255, 255, 255, 255};
    for (auto& c : channels) c = nullptr;
}

// Device windows

void cWin32DX9Render::createRenderWindow(tPerspectiveWindowData* window, cPerspective* perspective)
{
    const char* method = "cWin32DX9Render::createRenderWindow";
    if (!window) return;
    // Appended before the count is tested further down, so a count of 1 there means this is the
    // first window.
    windows.append(window);
    windowStyle = window->resizable ? STYLE_RESIZABLE : STYLE_FIXED;

    KASSERT(MODULE_RENDER, method, window->renderWindowData == NULL);
    // calloc leaves swapChain null, which the other methods read as "present through the device
    // itself". destroyRenderWindow() gives the record back with std::free, so the two must change
    // together.
    auto* record = static_cast<tSimpleRenderWindowData*>(std::calloc(1, sizeof(tSimpleRenderWindowData)));
    record->width = float(window->width);
    record->height = float(window->height);
    window->renderWindowData = record;

    uint32_t flags = window->resizable ? uint32_t(platform::WINDOW_RESIZABLE) : 0u;
    cWin32Global* global = kernelService<cWin32Global>(ClassID::GLOBAL);
    if (global && global->isFullscreen()) flags |= platform::WINDOW_BORDERLESS;
    // The window's client area is exactly width x height; it is shown at once.
    record->hwnd = platform::createWindow("Korvane D3D", window->x, window->y, window->width, window->height, flags);
    KASSERT(MODULE_RENDER, method, record->hwnd != NULL);
    if (global) global->addPerspective(perspective, record->hwnd);

    presentParameters = D3DPRESENT_PARAMETERS{};
    // In windowed mode a size of 0 takes the client size of the window. reset() replaces both
    // values with the size kept in window 0's record.
    presentParameters.BackBufferWidth = 0;
    presentParameters.BackBufferHeight = 0;
    presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParameters.BackBufferCount = 1;
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParameters.hDeviceWindow = record->hwnd;
    presentParameters.Windowed = 1;
    presentParameters.EnableAutoDepthStencil = 1;
    presentParameters.AutoDepthStencilFormat = D3DFMT_D24X8;
    presentParameters.Flags = 0;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    if (!d3d) return;

    // Picks the first adapter whose description contains one of three names, and adapter 0 when
    // none does. With matches at 1 and 2, adapter 1 is used.
    UINT adapter = 0;
    UINT adapterCount = d3d->GetAdapterCount();
    for (UINT i = 0; i < adapterCount; ++i) {
        D3DADAPTER_IDENTIFIER9 id{};
        if (FAILED(d3d->GetAdapterIdentifier(i, 0, &id))) continue;
        if (std::strstr(id.Description, "NVIDIA") || std::strstr(id.Description, "ATI") ||
            std::strstr(id.Description, "AMD")) {
            adapter = i;
            break;
        }
    }

    HRESULT result = d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
    // Targets and the displays that sample them agree on the textures' sizes.
    cRenderTargetTexture::setExactSizes(!(caps.TextureCaps & D3DPTEXTURECAPS_POW2));
    // The low word holds major and minor version, so 0xFFFE0200 is vertex shader 2.0, and a 1.1
    // part, 0xFFFE0101, compares lower. A lower version replaces the default compile flags but
    // does not stop device creation.
    if (caps.VertexShaderVersion < 0xFFFE0200u || caps.PixelShaderVersion < 0xFFFF0200u) {
        compileFlags = 0x10000;
        KLOG_MSG(MODULE_RENDER, method, "Shader model 2.0 not supported!");
    }

    if (windows.count == 1) {
        result = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, record->hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &presentParameters, &device);
        // Hardware vertex processing is tried first; a device that refuses it gets a second chance
        // with vertices processed on the CPU.
        if (FAILED(result) || !device)
            result = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, record->hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &presentParameters, &device);
        if (FAILED(result) || !device) {
            deviceCreationFailed(result);
            return;
        }
    } else if (device) {
        auto* first = static_cast<tSimpleRenderWindowData*>(windows.items[0]->renderWindowData);
        // With a second window, window 0 can no longer rely on being the sole target, so it gets a
        // reference to the implicit swap chain. beginRenderWindow() and present() choose their
        // path by whether this pointer is set.
        if (first && !first->swapChain) device->GetSwapChain(0, &first->swapChain);
        result = device->CreateAdditionalSwapChain(&presentParameters, &record->swapChain);
        KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
    }

    setLighting(false);
    bindErrorResources();
    if (device && !sceneOpen && SUCCEEDED(device->BeginScene())) sceneOpen = 1;
    // Needed for the first window too: CreateDevice alone gives no default surface pointers,
    // built-in shaders or query buffer.
    reset();
}

// Logs and shows the error, then ends the process with status 1, so control does not come back to
// createRenderWindow().
void cWin32DX9Render::deviceCreationFailed(HRESULT result)
{
    const char* method = "cWin32DX9Render::createRenderWindow";
    char text[2048];
    D3DADAPTER_IDENTIFIER9 id{};
    if (d3d && SUCCEEDED(d3d->GetAdapterIdentifier(0, 0, &id))) {
        // The driver version is four 16-bit numbers packed into two 32-bit halves: a high half of
        // 0x00090012 prints as 9.18.
        uint32_t high = uint32_t(id.DriverVersionHighPart), low = id.DriverVersionLowPart;
        std::snprintf(text, sizeof(text),
                      "Couldn't create Device!\nError code: %X\n\nGPU [vendor:%lX]-[device:%lX]: %s\nGPU driver: "
                      "%ld.%ld.%ld.%ld (%s)\n\nPlease send this message to %s for further investigation.",
                      uint32_t(result), (unsigned long)id.VendorId, (unsigned long)id.DeviceId, id.Description,
                      long(high >> 16), long(high & 0xFFFF), long(low >> 16), long(low & 0xFFFF), id.Driver,
                      SUPPORT_ADDRESS);
    } else {
        std::snprintf(text, sizeof(text), "Couldn't create Device!\nError code: %X\n\nUnable to get adapter identifier!",
                      uint32_t(result));
    }
    KLOG_ERR(MODULE_RENDER, method, "%s", text);
    showMessageBox("DirectX Error", text);
    // A failure must not report success.
    std::exit(1);
}

void cWin32DX9Render::updateRenderWindow(tPerspectiveWindowData* window)
{
    const char* method = "cWin32DX9Render::updateRenderWindow";
    if (!window) return;
    KASSERT(MODULE_RENDER, method, window->renderWindowData != NULL);
    auto* record = static_cast<tSimpleRenderWindowData*>(window->renderWindowData);
    if (!record) return;
    cWin32Global* global = kernelService<cWin32Global>(ClassID::GLOBAL);
    bool fullscreen = global && global->isFullscreen();
    if (!fullscreen) {
        uint32_t style = window->resizable ? STYLE_RESIZABLE : STYLE_FIXED;
        if (style != windowStyle) windowStyle = style;
    }
    if (record->hwnd) {
        platform::setWindowPosition(record->hwnd, window->x, window->y);
        platform::setClientSize(record->hwnd, window->width, window->height);
    }
    // The record has to be updated before reset(), which reads sizes from the records: window 0's
    // goes into presentParameters, and the others size their own swap chains.
    record->width = float(window->width);
    record->height = float(window->height);
    presentParameters.BackBufferWidth = window->width;
    presentParameters.BackBufferHeight = window->height;
    reset();
}

void cWin32DX9Render::destroyRenderWindow(tPerspectiveWindowData* window)
{
    if (!window) return;
    auto* record = static_cast<tSimpleRenderWindowData*>(window->renderWindowData);
    int64_t index = windows.find(window);
    // Taken out of the list before the count is tested below, since that count decides whether the
    // device goes as well.
    if (index >= 0) windows.eraseSwappingLast(uint8_t(index));
    // Otherwise present() would read the record of a window that is gone.
    if (presentWindow == window) presentWindow = nullptr;
    if (record) {
        // The swap chain presents into this window, so it is released before the window is
        // destroyed.
        releaseObject(record->swapChain);
        if (record->hwnd) platform::destroyWindow(record->hwnd);
        std::free(record);
    }
    window->renderWindowData = nullptr;

    unbindErrorResources();
    // The error texture's record is freed here only when no reset freed it before.
    if (auto* errorTexture = kernelService<ITexture>(ClassID::ERROR_TEXTURE)) {
        if (auto* data = static_cast<cWin32DX9TextureRenderData*>(errorTexture->getRenderData())) {
            if (data->texture) {
                resources->removeDeviceObject(data->texture);
                data->texture->Release();
            }
            // Textures whose bind failed point at this record too: they are
            // unbound with it, so no later reset frees it a second time.
            resources->forgetRenderData(data);
            resources->removeResource(errorTexture);
            errorTexture->setRenderData(nullptr);
            freeRenderData(data);
        }
        errorTexture->setStateFlags(errorTexture->getStateFlags() & uint8_t(~RESOURCE_BINDED));
    }

    if (windows.count == 0 && device) {
        // The last window takes the device with it: every object made on it goes first.
        if (sceneOpen) device->EndScene();
        sceneOpen = 0;
        resources->releaseAll();
        releaseVideoTexture();
        releaseBuiltInShaders();
        releaseObject(defaultColourSurface);
        releaseObject(defaultDepthSurface);
        releaseObject(queryDeclaration);
        releaseObject(queryBuffer);
        for (auto& q : queries) releaseObject(q);
        // releaseObject leaves device null, so methods that check it do nothing until the next
        // window, again the first in the list, makes a new device.
        releaseObject(device);
    }
}

// Presentation

void cWin32DX9Render::setFullscreen(bool on)
{
    const char* method = "cWin32DX9Render::setFullscreen";
    if (windows.count == 0) return;
    tPerspectiveWindowData* window = windows.items[0];
    auto* record = static_cast<tSimpleRenderWindowData*>(window->renderWindowData);
    if (on) {
        // The desktop mode supplies just the refresh rate; the back buffer keeps the window's own
        // width and height.
        D3DDISPLAYMODE mode{};
        HRESULT hr = d3d ? d3d->GetAdapterDisplayMode(0, &mode) : E_FAIL;
        KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        presentParameters.FullScreen_RefreshRateInHz = mode.RefreshRate;
        presentParameters.Windowed = 0;
        presentParameters.BackBufferWidth = window->width;
        presentParameters.BackBufferHeight = window->height;
        displayAspect = window->height ? float(window->width) / float(window->height) : 1.0f;
    } else {
        presentParameters.Windowed = 1;
        // Direct3D requires a refresh rate of 0 for a windowed device, so the rate left from
        // fullscreen has to be cleared.
        presentParameters.FullScreen_RefreshRateInHz = 0;
    }
    if (record && record->hwnd) platform::setWindowFullscreen(record->hwnd, on);
    window->show = 1;
    updateRenderWindow(window);
}

void cWin32DX9Render::setVSync(bool on)
{
    UINT interval = on ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    // The interval takes effect only through a device reset, which rebuilds every device object,
    // so an unchanged setting returns early.
    if (presentParameters.PresentationInterval == interval) return;
    presentParameters.PresentationInterval = interval;
    reset();
}

float cWin32DX9Render::getAspectRatio()
{
    if (!presentParameters.Windowed) return displayAspect;
    UINT w = presentParameters.BackBufferWidth, h = presentParameters.BackBufferHeight;
    // 1280 x 720 gives about 1.78. A height of 0, as before the first window, gives 1.0 instead of
    // a division by zero.
    return h ? float(w) / float(h) : 1.0f;
}

void cWin32DX9Render::setClearColor(uint8_t r, uint8_t g, uint8_t b)
{
    // Alpha is fixed at opaque: 255, 128, 0 becomes 0xFFFF8000.
    clearColor = D3DCOLOR_ARGB(0xFF, r, g, b);
}

void cWin32DX9Render::setScreenProjection(ID3DXConstantTable* table, float width, float height)
{
    if (!table || !device) return;
    D3DXHANDLE handle = table->GetConstantByName(nullptr, "matWorldViewProj");
    // The lookup gives null when the program does not declare the matrix, and then there is
    // nothing to upload.
    if (!handle) return;
    D3DXMATRIX m{};
    // Maps pixels to clip space with y down: at a width of 800, x = 0 gives -1 and x = 800 gives
    // 1; at a height of 600, y = 0 gives 1 and y = 600 gives -1.
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = -2.0f / height;
    // This and m[3][2] are the depth terms of screenAlignedMatrix worked out, 1 / 3999.99 and
    // -0.01 / 3999.99. The quads' z of 1.5 lands at about 0.00037, inside the 0..1 depth range.
    m.m[2][2] = 0.00025000062f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = -2.5000063e-6f;
    m.m[3][3] = 1.0f;
    table->SetMatrix(device, handle, &m);
}

void cWin32DX9Render::beginRenderWindow(tPerspectiveWindowData* window)
{
    if (!window || !device) return;
    auto* record = static_cast<tSimpleRenderWindowData*>(window->renderWindowData);
    setRenderTarget(nullptr);
    if (record && record->swapChain) {
        IDirect3DSurface9* back = nullptr;
        if (SUCCEEDED(record->swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
            device->SetRenderTarget(0, back);
            // GetBackBuffer added a reference and the device holds its own for the bound target.
            // Keeping this one would make the next Reset fail.
            back->Release();
        }
    } else {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    presentWindow = window;
    // Screen quads are given in pixels, so the display shader's projection has to match the size
    // of the window now being drawn.
    setScreenProjection(displayVSTable, float(window->width), float(window->height));
}

void cWin32DX9Render::present()
{
    if (!device) return;
    // Direct3D wants Present outside a BeginScene/EndScene pair.
    if (sceneOpen) device->EndScene();
    sceneOpen = 0;
    // The capture comes before Present because the discard swap effect leaves the back buffer's
    // contents undefined afterwards.
    if (frameCapture) {
        static uint32_t captureCounter = 0;
        char name[64];
        // The counter lasts for the whole run, so turning capture off and on continues the
        // numbering. takeScreenshot() adds the extension: the first file is shot00000.bmp.
        std::snprintf(name, sizeof(name), "frames\\shot%05u", captureCounter++);
        takeScreenshot(name);
    }
    auto* record = presentWindow ? static_cast<tSimpleRenderWindowData*>(presentWindow->renderWindowData) : nullptr;
    if (record && record->swapChain)
        record->swapChain->Present(nullptr, nullptr, record->hwnd, nullptr, 0);
    else
        device->Present(nullptr, nullptr, nullptr, nullptr);
    // Runs from 0 to 39999 and then starts over.
    if (++frameCounter >= FRAME_COUNTER_WRAP) frameCounter = 0;
    updateQueryResults();
    // If this fails, sceneOpen stays 0 and the next present() or reset() skips EndScene.
    if (SUCCEEDED(device->BeginScene())) sceneOpen = 1;
}

void cWin32DX9Render::takeScreenshot(const char* name)
{
    const char* method = "cWin32DX9Render::takeScreenshot";
    if (!device) return;
    char fileName[260];
    if (name)
        std::snprintf(fileName, sizeof(fileName), "%s.bmp", name);
    else
        std::snprintf(fileName, sizeof(fileName), "screenshot.bmp");
    // Always the implicit swap chain's back buffer, however many windows exist.
    IDirect3DSurface9* back = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
    if (FAILED(hr) || !back) return;
    hr = D3DXSaveSurfaceToFileA(fileName, D3DXIFF_BMP, back, nullptr, nullptr);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
    // An outstanding back buffer reference would block a later device reset.
    back->Release();
}

// Reset

void cWin32DX9Render::reset()
{
    const char* method = "cWin32DX9Render::reset";
    // Direct3D refuses a Reset while default-pool resources, additional swap chains or back buffer
    // references are alive, so the releases from here to the query loop come before it. The render
    // targets are told right after, as their textures went with the container's objects.
    resources->releaseAll();
    forgetRenderTargetDeviceObjects();
    if (!device) return;

    if (sceneOpen) device->EndScene();
    sceneOpen = 0;
    releaseObject(defaultColourSurface);
    releaseObject(defaultDepthSurface);
    releaseBuiltInShaders();
    releaseObject(queryDeclaration);
    releaseObject(queryBuffer);
    for (uint8_t i = 0; i < windows.count; ++i) {
        auto* record = static_cast<tSimpleRenderWindowData*>(windows.items[i]->renderWindowData);
        if (record) releaseObject(record->swapChain);
    }
    // Remembers which slots to make again, since the loop releases every query. With nQuery at 3
    // and slot 1 given up, slots 0 and 2 come back under the same numbers.
    bool hadQuery[MAX_QUERY] = {};
    for (uint32_t i = 0; i < MAX_QUERY; ++i) {
        hadQuery[i] = i < nQuery && queryInUse[i];
        releaseObject(queries[i]);
    }

    // Window 0 owns the device's implicit swap chain, so its size is the one Reset gets, whichever
    // window changed.
    if (windows.count > 0) {
        auto* first = static_cast<tSimpleRenderWindowData*>(windows.items[0]->renderWindowData);
        if (first) {
            presentParameters.BackBufferWidth = UINT(first->width);
            presentParameters.BackBufferHeight = UINT(first->height);
        }
    }

    HRESULT result = D3D_OK;
    uint32_t attempts = 0;
    // Repeats only while the device is reported lost, up to 100 tries with 50 ms after each, about
    // 5 seconds in all. The wait also follows a successful try, so a reset takes at least one
    // wait.
    do {
        result = device->Reset(&presentParameters);
        resetSleep(50);
        ++attempts;
    } while (result == D3DERR_DEVICELOST && attempts < MAX_RESET_ATTEMPTS);
    if (FAILED(result)) {
        KLOG_ERR(MODULE_RENDER, method, "Couldn't reset D3D Device!\nError code: %X", uint32_t(result));
        KASSERT_FAILED(MODULE_RENDER, method);
    }

    // A lone window keeps a null swapChain and is presented through the device. From two windows
    // on, each record holds one: the implicit chain for window 0 and an additional chain for the
    // others.
    if (windows.count >= 2) {
        // Works on a copy, so presentParameters keeps window 0's size, which getAspectRatio()
        // reads.
        D3DPRESENT_PARAMETERS params = presentParameters;
        for (uint8_t i = 0; i < windows.count; ++i) {
            auto* record = static_cast<tSimpleRenderWindowData*>(windows.items[i]->renderWindowData);
            if (!record) continue;
            params.BackBufferWidth = UINT(record->width);
            params.BackBufferHeight = UINT(record->height);
            params.hDeviceWindow = record->hwnd;
            if (i == 0) {
                device->GetSwapChain(0, &record->swapChain);
            } else {
                HRESULT created = device->CreateAdditionalSwapChain(&params, &record->swapChain);
                KASSERT(MODULE_RENDER, method, SUCCEEDED(created));
            }
        }
    }

    // The reset returned the device to its default states with nothing bound. What the renderer
    // remembers as current is dropped as well, so later draws do not skip a binding that the
    // device has lost.
    resetStateCache();
    activeMaterial = nullptr;
    activeShader = nullptr;
    geometry = nullptr;
    geometryRenderData = nullptr;
    lightSet = nullptr;
    skinData = nullptr;
    historyComponent = nullptr;
    invalidateChannels();

    // Both calls add a reference to the surface they return, which is why these two are released
    // before the next Reset.
    device->GetRenderTarget(0, &defaultColourSurface);
    device->GetDepthStencilSurface(&defaultDepthSurface);

    createQueryResources();
    for (uint32_t i = 0; i < MAX_QUERY; ++i) {
        if (!hadQuery[i]) continue;
        HRESULT result = device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &queries[i]);
        KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
    }

    compileBuiltInShaders();
    bindErrorResources();

    // Runs after the device is usable again and rebuilds the device side of the registered
    // targets, whose old objects were released at the top.
    for (uint8_t i = 0; i < renderTargets.count; ++i)
        if (renderTargets.items[i]) bindRenderTarget(renderTargets.items[i]);

    if (SUCCEEDED(device->BeginScene())) sceneOpen = 1;
}

void cWin32DX9Render::createQueryResources()
{
    const char* method = "cWin32DX9Render::reset";
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    HRESULT result = device->CreateVertexDeclaration(elements, &queryDeclaration);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
    // One query point is three floats, 12 bytes, so the buffer holds 100 points in 1200 bytes.
    result = device->CreateVertexBuffer(MAX_QUERY * 12, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                        &queryBuffer, nullptr);
    KASSERT(MODULE_RENDER, method, SUCCEEDED(result));
    // A new buffer starts without the old contents. queryPositions is the copy that outlives a
    // reset, and only the first nQuery points are uploaded: 5 points copy 60 bytes.
    if (queryBuffer && nQuery > 0) {
        void* data = nullptr;
        if (SUCCEEDED(queryBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data) {
            std::memcpy(data, queryPositions, size_t(nQuery) * 12);
            queryBuffer->Unlock();
        }
    }
    queryPositionsChanged = 0;
}

// Render targets

void cWin32DX9Render::buildScreenQuad(float out[20], float x, float y, float w, float h, float pw, float ph)
{
    // The drawn area may cover just part of a larger texture: 800 x 600 in 1024 x 1024 gives u =
    // 0.78125 and v of about 0.586.
    const float u = w / pw, v = h / ph;
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves. Moving the
    // corners by half a pixel lines them up: x = 0 and w = 800 run from -0.5 to 799.5, so texels
    // are not blended with their neighbours.
    const float vertices[20] = {
        x - 0.5f,     y - 0.5f,     1.5f, 0.0f, 0.0f, //
        x + w - 0.5f, y - 0.5f,     1.5f, u,    0.0f, //
        x - 0.5f,     y + h - 0.5f, 1.5f, 0.0f, v,    //
        x + w - 0.5f, y + h - 0.5f, 1.5f, u,    v,
    };
    std::memcpy(out, vertices, sizeof(vertices));
}

// Sets the device's texture and shaders directly rather than through the material path. Every
// remembered value that this makes untrue is therefore cleared before the draw.
void cWin32DX9Render::displayTexture(cWin32DX9TextureRenderData* texture, IDirect3DVertexBuffer9* quad)
{
    const char* method = "cWin32DX9Render::displayRenderTarget";
    if (!device || !quad) return;
    KASSERT(MODULE_RENDER, method, texture != NULL);
    if (!texture) return;
    KASSERT(MODULE_RENDER, method, texture->type == cWin32DX9TextureRenderData::NORMAL);
    device->SetTexture(0, texture->texture);
    // Channel 0 now holds a texture that the channel list does not know, so its entry is emptied
    // rather than left naming the previous one.
    channels[0] = nullptr;
    device->SetVertexShader(displayVS);
    device->SetPixelShader(displayPS);
    blendMode = NO_BLEND_MODE;
    activeMaterial = nullptr;
    activeShader = nullptr;
    setSamplerFilter(0, 1, 1, 1);
    setSamplerAddress(0, 0);
    setAlphaTestEnable(false);
    setAlphaBlendEnable(false);
    // 15 has the write bits of all four colour channels. With test, blending and depth writes off,
    // the quad replaces the colour beneath it and leaves the depth buffer as it was.
    setColorWriteEnable(15);
    setCullMode(1);
    setDepthBias(0.0f);
    setSlopeScaleDepthBias(0.0f);
    setZWriteEnable(false);
    drawScreenQuad(quad);
}

void cWin32DX9Render::forgetGeometryStreams()
{
    // setGeometry skips the device when the record is the one it set last;
    // that record must not outlive the streams it describes.
    geometry = nullptr;
    geometryRenderData = nullptr;
}

void cWin32DX9Render::drawScreenQuad(IDirect3DVertexBuffer9* quad)
{
    if (!device || !quad) return;
    // The next two calls replace stream 0 and the vertex format, so the geometry set before must
    // be bound afresh by the next setGeometry.
    forgetGeometryStreams();
    // A vertex is 20 bytes, three position floats and two texture coordinates, matching
    // buildScreenQuad() and the format below. The positions are untransformed, so a vertex shader
    // with a screen projection must already be set.
    device->SetStreamSource(0, quad, 0, 20);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

cBase* createRender()
{
    // The heap's own alignment is the 16 bytes the vector members need.
    static_assert(alignof(cWin32DX9Render) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Gives null when the memory for the renderer itself cannot be had, so the caller has to
    // check; otherwise the caller owns the object.
    return new (std::nothrow) cWin32DX9Render();
}
