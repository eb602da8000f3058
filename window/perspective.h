#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/window/iperspective.h"
#include "implementation/window/iwindowparent.h"

class IRender;
struct tPerspectiveWindowData;

// One program window and the views laid out in it, in numbered slots. It
// decides which view gets mouse and key events, draws each pass (every
// view's render target, then its own cursor, then shows the frame) and
// follows the window's size and activation.
class cPerspective : public tNodeState<IPerspective>, public IWindowParent {
public:
    cPerspective();
    ~cPerspective() override;
    cPerspective(const cPerspective&) = delete;
    cPerspective& operator=(const cPerspective&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IView* setView(uint8_t slot, IView* view) override;
    uint8_t getViewSlot(IView* view) override;
    void getViewPosition(uint8_t slot, int16_t& x, int16_t& y) override;
    void getViewSize(uint8_t slot, uint16_t& width, uint16_t& height) override;
    void setViewFocus(uint8_t slotId) override;
    uint8_t setViewFocus(IView* view) override;
    void setWindowMode(int32_t newMode) override;
    void setWindowPosition(int32_t x, int32_t y) override;
    void setWindowSize(uint16_t width, uint16_t height) override;
    uint16_t getWindowWidth() override;
    uint16_t getWindowHeight() override;
    void setWindowVisible(bool flag) override;
    void setCursor(ICursor* newCursor) override { cursor = newCursor; }
    void onActivate() override;
    void onDeactivate() override;

    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override;
    bool handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers) override;
    void killFocus() override;
    void setFocus(IWindowComponent* child) override;
    void setMouseCapture(IWindowComponent* child) override;

    uint8_t getNView() const { return views.count; }
    IView* getView(uint8_t slot) const { return slot < views.count ? views[slot] : nullptr; }
    IView* getActiveView() const { return activeView; }
    IView* getFocusView() const { return focusView; }
    IView* getCaptureView() const { return captureView; }
    int32_t getWindowMode() const { return mode; }
    const tPerspectiveWindowData* getWindowData() const { return windowData; }
    bool isWindowUpdatePending() const { return windowUpdatePending != 0; }

private:
    // A button mask no mouse can send: the first event always counts as new.
    static constexpr uint8_t NO_PREVIOUS_EVENT = 0xFF;

    tPerspectiveWindowData* windowData;
    tCountedArray<IView*, uint8_t> views;
    IRender* renderer;
    IView* activeView = nullptr;
    ICursor* cursor = nullptr;
    int32_t mode = 0;
    IView* focusView = nullptr;
    IView* captureView = nullptr;
    uint8_t windowUpdatePending = 0;
    uint8_t resizing = 0;
    int16_t lastMouseX = 0;
    int16_t lastMouseY = 0;
    uint8_t lastButtons = NO_PREVIOUS_EVENT;
    uint8_t lastModifiers = 0;
};

cBase* createPerspective();
