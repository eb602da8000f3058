#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"
#include "platform/window/window.h"

class cPerspective;
class IView;

// The program's windows: the hidden device window, the visible windows with
// the perspective each shows, which one is active, and the window procedure
// that turns their messages into perspective, input and main-loop calls.
class cWin32Global : public cBase {
public:
    struct tWindowEntry {
        platform::tWindowHandle window;
        cPerspective* perspective;
    };
    static constexpr uint32_t MAX_START_DIRECTORY = 1000;

    cWin32Global();
    ~cWin32Global() override;
    void print() override {}

    virtual void setWindowTitle(const char* title);
    virtual void setFullscreen(uint8_t flag);
    virtual uint8_t isFullscreen();
    virtual void addPerspective(cPerspective* perspective, platform::tWindowHandle window);
    virtual cPerspective* getActivePerspective();
    virtual platform::tWindowHandle getActiveWindow();
    virtual void getDesktopSize(uint16_t& width, uint16_t& height);
    virtual void setPauseWhenInactive(bool flag);
    virtual const char* getStartDirectory();

    platform::tWindowHandle getHiddenWindow() const { return hiddenWindow; }
    uint8_t getWindowCount() const { return entries.count; }
    bool isMovingOrSizing() const { return movingOrSizing != 0; }
    static bool getPauseWhenInactive();

    static intptr_t windowProcedure(platform::tWindowHandle window, platform::tWindowMessage message, uintptr_t wParam,
                                    intptr_t lParam);

private:
    intptr_t handle(platform::tWindowHandle window, platform::tWindowMessage message, uintptr_t wParam, intptr_t lParam);
    void activate(platform::tWindowHandle window, bool active);

    platform::tWindowHandle hiddenWindow = nullptr;
    tCountedArray<tWindowEntry, uint8_t> entries;
    uint8_t activeEntry = 0;
    uint8_t movingOrSizing = 0;
    uint8_t fullscreen = 0;
    char* startDirectory = nullptr;
    bool videoUp = false;
};

// The system cursor's display count raised until it is shown (with the arrow
// cursor), or lowered until it is hidden.
void showSystemCursor();
void hideSystemCursor();

// A message for the user: logged, and shown in a box where a display can be seen.
void showMessageBox(const char* title, const char* text);

// The window steps of the display set-up: title, the perspective's cursor
// state and first view, and the window and view placement on the desktop for
// full screen or windowed.
void placeDisplay(cPerspective* perspective, IView* view, const char* title, int32_t width, int32_t height,
                  bool fullscreen);

cBase* createWin32Global();
