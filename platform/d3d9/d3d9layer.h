#pragma once
// Controls of the layer itself, beyond the device interfaces: which back end
// Direct3DCreate9 builds, the call log and scripted answers of the recording
// back end, the device-loss hook and the seam for presenting to a window.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

enum class eBackend { OpenGL, Recording };

// Chosen before Direct3DCreate9; OpenGL by default.
void selectBackend(eBackend backend);
eBackend selectedBackend();

// The recording back end: every device call is logged with its arguments as
// "Name(arg, arg)"; what the layer hands to its GPU at draw time (the state
// cache) is logged with the prefix "gpu ". Answers come from the script.
class cCallRecorder {
public:
    std::vector<std::string> calls;
    // Adapter descriptions answered by GetAdapterIdentifier (one adapter by default).
    std::vector<std::string> adapters{"Recording adapter"};
    // Shader versions answered by GetDeviceCaps.
    DWORD vertexShaderVersion = D3DVS_VERSION(3, 0);
    DWORD pixelShaderVersion = D3DPS_VERSION(3, 0);
    // Pixel count an occlusion query answers.
    DWORD queryPixels = 0;
    // Largest vertex index answered by GetDeviceCaps (above 0xFFFF: 32-bit indices).
    DWORD maxVertexIndex = 0x00FFFFFF;
    // Texture capabilities answered by GetDeviceCaps: the recorded device
    // stands for one that wants power-of-two textures unless told otherwise.
    DWORD textureCaps = D3DPTEXTURECAPS_POW2;

    void clear() { calls.clear(); }
    // Clears the log and the script and restores the defaults above.
    void reset();
    // The next `times` calls of `call` (its name, e.g. "CreateTexture") answer `result`.
    void answer(const std::string& call, HRESULT result, int times = 1);
    size_t count(const std::string& prefix) const;
    bool contains(const std::string& entry) const;
    // Entries that begin with `prefix`, in order.
    std::vector<std::string> matching(const std::string& prefix) const;

    // Internal: logs one call and returns true with `result` set when the script answers it.
    bool scripted(const std::string& call, HRESULT& result);
    void log(std::string entry) { calls.push_back(std::move(entry)); }

private:
    std::map<std::string, std::vector<HRESULT>> script;
};

cCallRecorder& recorder();

// Device loss: the device answers D3DERR_DEVICELOST for `lostAnswers` calls of
// TestCooperativeLevel or Reset, then D3DERR_DEVICENOTRESET until a Reset succeeds.
enum class eDeviceState { Ok, Lost, NotReset };
void forceDeviceLoss(IDirect3DDevice9* device, int lostAnswers);
eDeviceState deviceState(IDirect3DDevice9* device);

// Presentation to a window: the GL back end renders into offscreen back
// buffers; a window system that shows them registers here. Without a
// presenter, Present only ends the frame (headless).
// The pixels are width x height 32-bit words 0xAARRGGBB, top row first, valid
// during the call.
using tWindowPresenter = std::function<void(HWND window, const uint32_t* pixels, uint32_t width, uint32_t height)>;
void setWindowPresenter(tWindowPresenter presenter);
// Client size of a window, for back buffers created with size 0 (taken from the
// window). Without an answer the size is 800 x 600.
using tWindowSizeQuery = std::function<bool(HWND window, UINT& width, UINT& height)>;
void setWindowSizeQuery(tWindowSizeQuery query);
// Refresh rate of the display in Hz, which presents with a vertical-blank
// interval wait for and the adapter's display mode reports; without an answer
// (or an answer of 0) it is 60.
using tRefreshRateQuery = std::function<UINT()>;
void setRefreshRateQuery(tRefreshRateQuery query);
UINT displayRefreshRate();

// What the devices were asked to draw since the process started. A software
// rasteriser does its vertex and set-up work on the thread that draws, so
// these counts are where a frame's main-thread cost comes from. Counted as
// the device takes the calls: a frame the still-frame keeping leaves out
// counts as drawn.
struct tDrawCounts {
    uint64_t frames = 0; // presents
    uint64_t draws = 0;
    uint64_t vertices = 0; // the vertex range each draw names
    uint64_t primitives = 0;
    uint64_t clears = 0;
    uint64_t targetChanges = 0;
    uint64_t programChanges = 0;
    uint64_t constantUploads = 0; // a stage's registers handed over before a draw
    uint64_t stateChanges = 0;    // render and sampler states and textures handed over
};
tDrawCounts drawCounts();

// Live default-pool objects of a device (what a Reset would refuse), one text each.
std::vector<std::string> liveDefaultPoolObjects(IDirect3DDevice9* device);

} // namespace d3d9
