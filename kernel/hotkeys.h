#pragma once
#include <cstdint>

// The shared developer keys. Each is a hotkey callback (user argument unused)
// that acts on kernel-context services; a step whose service does not exist
// is skipped.
void hotkeyQuit(void*);
void hotkeyTakeScreenshot(void*);
void hotkeyStartFrameCapture(void*);
void hotkeyStopFrameCapture(void*);
void hotkeyToggleMouseCapture(void*);
void hotkeySetFullscreen(void*);
void hotkeyReloadResources(void*);
void reloadTextures(void*);
void hotkeyReloadConfiguration(void*);
void hotkeySwitchInputComponent(void*);
void hotkeyReplayF1(void*);
void hotkeyReplayF2(void*);
void hotkeyReplayF3(void*);
void hotkeyReplayF4(void*);
void hotkeyReplayF5(void*);

// The operations of services whose classes live in other libraries. Each
// library installs its own when it registers the service; until then the
// entry is null and the hotkey step does nothing.
struct tDebugServiceCalls {
    void (*takeScreenshot)() = nullptr;          // writes "screenshot.bmp"
    void (*setFrameCapture)(bool on) = nullptr;
    void (*setFullscreen)(bool on) = nullptr;
    void (*reloadTextures)() = nullptr;          // texture and volume-texture loaders
    void (*setAllComponentVisible)() = nullptr;  // space partition manager
    void (*preloadLodData)() = nullptr;          // LOD data container
    void (*reloadSoundConfiguration)() = nullptr;
    void (*resetPhysicsDynamics)() = nullptr;
    // The replay service's five key operations, in its interface's order:
    // those of F5, F2, F3, F4 and F1.
    void (*replay[5])() = {};
};
tDebugServiceCalls& debugServiceCalls();

// The C key's optional selector: a byte mapped through the table to the
// component index of input scope 0.
using tComponentSelector = uint8_t (*)();
void setComponentSelector(tComponentSelector selector);
void setComponentSelection(uint8_t selectorValue, uint8_t componentIndex);

// The process-wide mouse-capture flag of the F8 key.
bool isMouseCaptureToggled();
