/*
 * Turns developer key presses into calls on kernel services, some looked up directly in the kernel
 * context, others reached through a table of function pointers that other libraries fill. Handlers
 * test the lookups and table entries they use, so a key whose subsystem is absent has no effect
 * there. The capture flag, the selector and its index table are process-wide and shared by
 * handlers and setters.
 */
#include "kernel/hotkeys.h"

#include <cstring>

#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"

namespace {

bool mouseCaptured = false;
tComponentSelector componentSelector = nullptr;

struct tSelectionTable {
    uint8_t index[256];
    // Selector values that setComponentSelection has not mapped reach the input service as index
    // 255.
    tSelectionTable() { std::memset(index, 0xFF, sizeof index); }
};
tSelectionTable selection;

cWin32KernelTimer* kernelTimer()
{
    return kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
}

void replay(int slot)
{
    if (!getKernelService(ClassID::REPLAY_SYSTEM)) return;
    if (auto call = debugServiceCalls().replay[slot]) call();
}

} // namespace

tDebugServiceCalls& debugServiceCalls()
{
    // Built on first use, so a library may install its entries during static initialisation,
    // whatever the order.
    static tDebugServiceCalls calls;
    return calls;
}

void hotkeyQuit(void*)
{
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->stop();
}

void hotkeyTakeScreenshot(void*)
{
    if (auto call = debugServiceCalls().takeScreenshot) call();
}

void hotkeyStartFrameCapture(void*)
{
    // With a fixed rate each pass reports 1/30 s however long it really took, which keeps captured
    // frames evenly spaced in game time.
    if (auto* timer = kernelTimer()) timer->setFixedFrameRate(30.0f);
    if (auto call = debugServiceCalls().setFrameCapture) call(true);
}

void hotkeyStopFrameCapture(void*)
{
    // Zero switches the fixed rate off, since the timer applies only rates above 0.
    if (auto* timer = kernelTimer()) timer->setFixedFrameRate(0.0f);
    if (auto call = debugServiceCalls().setFrameCapture) call(false);
}

void hotkeyToggleMouseCapture(void*)
{
    // The flag flips even when no input service exists, so isMouseCaptureToggled reports the key's
    // state, not what the input service did.
    mouseCaptured = !mouseCaptured;
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (!input) return;
    if (mouseCaptured) input->captureMouse();
    else input->releaseMouse();
}

void hotkeySetFullscreen(void*)
{
    if (auto call = debugServiceCalls().setFullscreen) call(true);
}

void hotkeyReloadResources(void*)
{
    reloadDeviceResources();
}

void reloadTextures(void*)
{
    if (auto call = debugServiceCalls().reloadTextures) call();
}

void hotkeyReloadConfiguration(void*)
{
    tDebugServiceCalls& calls = debugServiceCalls();
    if (calls.setAllComponentVisible && getKernelService(ClassID::SPACE_PARTITION_MANAGER)) calls.setAllComponentVisible();
    if (cConfigResourceList* list = getConfigResourceList()) list->reloadAll();
    if (calls.preloadLodData && getKernelService(ClassID::LOD_DATA_CONTAINER)) calls.preloadLodData();
    if (calls.reloadSoundConfiguration && getKernelService(ClassID::SOUND)) calls.reloadSoundConfiguration();
    if (calls.resetPhysicsDynamics && getKernelService(ClassID::PHYSICS)) calls.resetPhysicsDynamics();
}

void hotkeySwitchInputComponent(void*)
{
    if (!componentSelector) return;
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // The selector returns a byte, so it cannot index past the 256 entries.
    if (input) input->setActiveInputComponent(0, selection.index[componentSelector()]);
}

void hotkeyReplayF5(void*) { replay(0); }
void hotkeyReplayF2(void*) { replay(1); }
void hotkeyReplayF3(void*) { replay(2); }
void hotkeyReplayF4(void*) { replay(3); }
void hotkeyReplayF1(void*) { replay(4); }

void setComponentSelector(tComponentSelector selector)
{
    componentSelector = selector;
}

void setComponentSelection(uint8_t selectorValue, uint8_t componentIndex)
{
    selection.index[selectorValue] = componentIndex;
}

bool isMouseCaptureToggled()
{
    return mouseCaptured;
}
