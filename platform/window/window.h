#pragma once
#include <cstdint>
#include <string>

namespace platform {

// A program window. Only this layer knows what stands behind the handle.
struct tWindow;
using tWindowHandle = tWindow*;

// The messages a window procedure receives, shaped like the ones of a desktop
// window system: the procedure answers or passes them to the default handling.
enum class tWindowMessage : uint32_t {
    SIZE,            // wParam: SIZE_*; lParam: client width | height << 16
    ACTIVATE,        // wParam: WA_*
    CLOSE,
    QUIT,            // the whole program is asked to end; window null
    SET_CURSOR,
    GET_MIN_MAX_INFO, // lParam: tMinMaxInfo*
    SYS_KEY_DOWN,    // wParam: virtual key; lParam: KEY_DATA_ALT when Alt is held
    SYS_KEY_UP,
    SYS_COMMAND,     // wParam: SC_*
    ENTER_SIZE_MOVE,
    EXIT_SIZE_MOVE
};

constexpr uintptr_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr uintptr_t WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr uintptr_t SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_KEYMENU = 0xF100, SC_SCREENSAVE = 0xF140,
                    SC_MONITORPOWER = 0xF170, SC_CLOSE = 0xF060;
constexpr uintptr_t VK_MENU = 0x12, VK_F4 = 0x73, VK_F10 = 0x79;
constexpr intptr_t KEY_DATA_ALT = intptr_t(1) << 29;

struct tMinMaxInfo {
    int32_t minTrackWidth = 0;
    int32_t minTrackHeight = 0;
};

using tWindowProcedure = intptr_t (*)(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam);

// Brings the video system up (counted: every call needs its shutdownVideo).
bool initVideo();
void shutdownVideo();
// The one procedure of every program window.
void setWindowProcedure(tWindowProcedure procedure);

enum tWindowFlags : uint32_t {
    WINDOW_HIDDEN = 1,
    WINDOW_BORDERLESS = 2,
    WINDOW_RESIZABLE = 4
};
// A window whose client area is width x height at (x, y) on the desktop. A
// shown window of a headless video system reports its activation, as a desktop
// window that takes the focus does.
tWindowHandle createWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
void destroyWindow(tWindowHandle window);

// What a window does with a message its procedure does not answer: Alt+F4
// closes the window; the rest is ignored.
intptr_t defaultWindowProcedure(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam);

// Dispatches every pending message to the window procedure.
void pumpMessages();
// Takes the oldest waiting message off the queue and dispatches it as
// pumpMessages does; false when none was waiting. `input` tells whether it was
// a key press (not a system key) or a press of the left mouse button.
enum class tInputMessage : uint8_t { NONE, KEY_DOWN, LEFT_BUTTON_DOWN };
bool peekMessage(tInputMessage& input);
// Sleeps until a message arrives or `ms` milliseconds have passed; the message
// stays queued for the next pump.
void waitForMessages(uint32_t ms);
// The desktop's refresh rate in Hz; 60 where the video system does not say
// (headless drivers among them).
uint32_t displayRefreshRate();
// Queues a message for the next pump (tests use it for messages a headless
// system never sends).
void postWindowMessage(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam);

void setWindowTitle(tWindowHandle window, const char* title);
std::string getWindowTitle(tWindowHandle window);
void getDesktopSize(int32_t& width, int32_t& height);
void setWindowPosition(tWindowHandle window, int32_t x, int32_t y);
void getWindowPosition(tWindowHandle window, int32_t& x, int32_t& y);
void setClientSize(tWindowHandle window, int32_t width, int32_t height);
void getClientSize(tWindowHandle window, int32_t& width, int32_t& height);
void setWindowFullscreen(tWindowHandle window, bool fullscreen);
bool isWindowFullscreen(tWindowHandle window);
void setWindowBorderless(tWindowHandle window, bool borderless);
// The window of a message's window id, for the input layer.
tWindowHandle windowFromId(uint32_t id);
uint32_t windowId(tWindowHandle window);

// The system cursor's display count: shown while it is 0 or more. Returns the
// new count, as the desktop's own call does.
int32_t showCursor(bool show);
void setArrowCursor();
void setNoCursor();

// Copies a frame of width x height words 0xAARRGGBB (top row first) into the
// window's client area, scaled to fit.
void showPixels(tWindowHandle window, const uint32_t* pixels, int32_t width, int32_t height);

// True when windows can be seen: not the offscreen or dummy video system.
bool hasVisibleDisplay();
// True when initVideo found neither a display nor a requested driver and
// brought the video system up on the offscreen driver.
bool startedWithoutDisplay();
// A modal box with one button where a display can be seen; nothing otherwise,
// nor where KORVANE_NO_MESSAGE_BOXES is set (unattended runs have nobody to
// press the button). True when the box was shown and closed.
bool showMessageBox(const char* title, const char* text);

} // namespace platform
