/*
 * Puts a desktop-style window procedure on top of SDL: SDL events are polled, turned into window
 * messages and handed to one installed procedure, or to a default one when none is set.
 * pumpMessages drains the queue and peekMessage takes one event, both through translate, while
 * postWindowMessage adds messages to the same queue for later. The procedure, the cursor count and
 * the posted event type are shared by all windows. initVideo has to run first, since the pumping
 * calls return at once without SDL's event subsystem. The rest wraps window, cursor and display
 * calls and copies finished frames into a window.
 */
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/framepacer.h"

namespace platform {
namespace {

tWindowProcedure windowProcedure = nullptr;
// The cursor shows while this is zero or more, so it starts out visible.
int32_t cursorCount = 0;
SDL_Cursor* arrowCursor = nullptr;
uint32_t postedEventType = 0;
bool withoutDisplay = false;

// One posted message, allocated by postWindowMessage and carried through SDL's queue as a pointer.
// translate deletes it after delivery.
struct tPosted {
    tWindowHandle window;
    tWindowMessage message;
    uintptr_t wParam;
    intptr_t lParam;
};

// A window handle is the SDL_Window pointer itself, so null converts to null and no table of
// windows is kept.
SDL_Window* sdl(tWindowHandle window)
{
    return reinterpret_cast<SDL_Window*>(window);
}
tWindowHandle handle(SDL_Window* window)
{
    return reinterpret_cast<tWindowHandle>(window);
}

// Calls the procedure directly and returns its answer. An installed procedure gets every message,
// so it must call defaultWindowProcedure itself if Alt+F4 is still to close the window.
intptr_t dispatch(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    if (windowProcedure) return windowProcedure(window, message, wParam, lParam);
    return defaultWindowProcedure(window, message, wParam, lParam);
}

intptr_t packSize(SDL_Window* window)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Width goes in the low 16 bits and height in the next 16: 1920 by 1080 gives 1080 * 65536 +
    // 1920 = 70780800.
    return intptr_t(uint32_t(w & 0xFFFF) | uint32_t(h & 0xFFFF) << 16);
}

bool headlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver name is null before video is initialised, which counts as not headless. Callers
    // that care test SDL_WasInit as well.
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Maps SDL key codes to desktop virtual key codes: F10 becomes 0x70 + 9 = 0x79, and SDL's
// lowercase 'c' becomes 'C'. Keys outside the table give 0.
uintptr_t virtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + uintptr_t(key - SDLK_F1);
    if (key == SDLK_LALT || key == SDLK_RALT) return VK_MENU;
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + uintptr_t(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + uintptr_t(key - SDLK_0);
    if (key == SDLK_SPACE) return 0x20;
    if (key == SDLK_RETURN) return 0x0D;
    if (key == SDLK_TAB) return 0x09;
    if (key == SDLK_ESCAPE) return 0x1B;
    return 0;
}

void translate(const SDL_Event& e)
{
    // Posted messages carry their own window and skip the SDL lookups below. The test against 0
    // keeps an unregistered type from matching.
    if (e.type == postedEventType && postedEventType != 0) {
        auto* posted = static_cast<tPosted*>(e.user.data1);
        dispatch(posted->window, posted->message, posted->wParam, posted->lParam);
        delete posted;
        return;
    }
    switch (e.type) {
    case SDL_QUIT: dispatch(nullptr, tWindowMessage::QUIT, 0, 0); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Keys pressed with Alt, and F10, are the system keys of a desktop window.
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        uintptr_t vk = virtualKeyOf(e.key.keysym.sym);
        // Plain keys produce no window message; peekMessage reports them to its caller instead.
        // VK_MENU is let through by itself because the release of Alt can arrive with the modifier
        // already cleared.
        if (!alt && vk != VK_F10 && vk != VK_MENU) return;
        SDL_Window* window = SDL_GetWindowFromID(e.key.windowID);
        dispatch(handle(window), e.type == SDL_KEYDOWN ? tWindowMessage::SYS_KEY_DOWN : tWindowMessage::SYS_KEY_UP, vk,
                 alt ? KEY_DATA_ALT : 0);
        return;
    }
    case SDL_WINDOWEVENT: break;
    default: return;
    }
    SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
    // The window may have been destroyed while its event was still queued; its id then finds
    // nothing and the event is dropped.
    if (!window) return;
    tWindowHandle h = handle(window);
    switch (e.window.event) {
    // SDL sends SIZE_CHANGED for resizes by the user and by calls alike, so its RESIZED event is
    // left to the default case and does not repeat the message.
    case SDL_WINDOWEVENT_SIZE_CHANGED: dispatch(h, tWindowMessage::SIZE, SIZE_RESTORED, packSize(window)); break;
    case SDL_WINDOWEVENT_MINIMIZED: dispatch(h, tWindowMessage::SIZE, SIZE_MINIMIZED, 0); break;
    case SDL_WINDOWEVENT_MAXIMIZED: dispatch(h, tWindowMessage::SIZE, SIZE_MAXIMIZED, packSize(window)); break;
    case SDL_WINDOWEVENT_RESTORED: dispatch(h, tWindowMessage::SIZE, SIZE_RESTORED, packSize(window)); break;
    case SDL_WINDOWEVENT_MOVED:
        // A move arrives finished; it is the end of a move loop.
        dispatch(h, tWindowMessage::ENTER_SIZE_MOVE, 0, 0);
        dispatch(h, tWindowMessage::EXIT_SIZE_MOVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: dispatch(h, tWindowMessage::ACTIVATE, WA_ACTIVE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: dispatch(h, tWindowMessage::ACTIVATE, WA_INACTIVE, 0); break;
    case SDL_WINDOWEVENT_ENTER: dispatch(h, tWindowMessage::SET_CURSOR, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: dispatch(h, tWindowMessage::CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: platform::requestRedraw(); break;
    default: break;
    }
}

// Queues a made-up window event, so that its message arrives with a later pump and not inside the
// caller. It names the window by id, which lets translate drop it if the window is gone by then.
void pushWindowEvent(SDL_Window* window, uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

} // namespace

bool initVideo()
{
    // Without a display to show windows on and no driver asked for, run on the
    // offscreen driver rather than not at all.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // An empty variable counts as unset here, just like a missing one. The hint has to be set
    // before SDL_InitSubSystem, which picks the driver.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!asked || !*asked) && (!x11 || !*x11) && (!wayland || !*wayland)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        withoutDisplay = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Registered once: another call to SDL_RegisterEvents would hand out a new type, and messages
    // already queued under the old one would no longer be recognised.
    if (postedEventType == 0) postedEventType = SDL_RegisterEvents(1);
    return true;
}

void shutdownVideo()
{
    // The cursor belongs to the video subsystem and has to be freed before that shuts down.
    // Clearing the pointer lets setArrowCursor create a new one after another initVideo.
    if (arrowCursor && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_FreeCursor(arrowCursor);
        arrowCursor = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void setWindowProcedure(tWindowProcedure procedure)
{
    windowProcedure = procedure;
}

tWindowHandle createWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    uint32_t sdlFlags = (flags & WINDOW_HIDDEN) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (flags & WINDOW_BORDERLESS) sdlFlags |= SDL_WINDOW_BORDERLESS;
    if (flags & WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title ? title : "", x, y, width, height, sdlFlags);
    if (!window) return nullptr;
    tMinMaxInfo limits;
    // The procedure is called here before the caller has the handle, so it must cope with a window
    // it does not know yet. It writes into a local variable and must not keep the pointer.
    dispatch(handle(window), tWindowMessage::GET_MIN_MAX_INFO, 0, reinterpret_cast<intptr_t>(&limits));
    if (limits.minTrackWidth > 0 || limits.minTrackHeight > 0)
        SDL_SetWindowMinimumSize(window, limits.minTrackWidth, limits.minTrackHeight);
    // A headless system never hands out the focus; its shown windows act as
    // the focused desktop window would.
    if (!(flags & WINDOW_HIDDEN) && headlessDriver()) pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    return handle(window);
}

void destroyWindow(tWindowHandle window)
{
    if (window) SDL_DestroyWindow(sdl(window));
}

// CLOSE goes back through dispatch so that an installed procedure can decide about it. With none
// installed it returns here, matches neither test and ends with 0, so the recursion stops. Nothing
// here destroys the window.
intptr_t defaultWindowProcedure(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    if (message == tWindowMessage::SYS_KEY_DOWN && wParam == VK_F4 && (lParam & KEY_DATA_ALT))
        return dispatch(window, tWindowMessage::CLOSE, 0, 0);
    if (message == tWindowMessage::SYS_COMMAND && wParam == SC_CLOSE) return dispatch(window, tWindowMessage::CLOSE, 0, 0);
    return 0;
}

void pumpMessages()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
}

// Takes at most one event. True means an event was handled, even if input stays NONE, so a caller
// can loop until false.
bool peekMessage(tInputMessage& input)
{
    input = tInputMessage::NONE;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    // Keys with Alt and F10 are left out, since translate sends them as system keys.
    if (e.type == SDL_KEYDOWN && !(e.key.keysym.mod & KMOD_ALT) && virtualKeyOf(e.key.keysym.sym) != VK_F10)
        input = tInputMessage::KEY_DOWN;
    else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
        input = tInputMessage::LEFT_BUTTON_DOWN;
    translate(e);
    return true;
}

void waitForMessages(uint32_t ms)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // With a null event pointer SDL leaves the event in the queue, so the next pumpMessages or
    // peekMessage still finds it.
    SDL_WaitEventTimeout(nullptr, int(ms));
}

uint32_t displayRefreshRate()
{
    // Falls back to 60 when there is no real display or SDL reports the rate as 0, its value for
    // unknown. Callers therefore never get 0 to divide by.
    SDL_DisplayMode mode{};
    if (!SDL_WasInit(SDL_INIT_VIDEO) || headlessDriver() || SDL_GetDesktopDisplayMode(0, &mode) != 0 ||
        mode.refresh_rate <= 0)
        return 60;
    return uint32_t(mode.refresh_rate);
}

// Returns before the message is handled; the procedure sees it when the queue is next pumped.
// Before initVideo has registered the event type the message is dropped.
void postWindowMessage(tWindowHandle window, tWindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    if (postedEventType == 0) return;
    SDL_Event e{};
    e.type = postedEventType;
    e.user.data1 = new tPosted{window, message, wParam, lParam};
    // Anything but 1 means the event was not queued, so translate will never free it and it is
    // deleted here.
    if (SDL_PushEvent(&e) != 1) delete static_cast<tPosted*>(e.user.data1);
}

void setWindowTitle(tWindowHandle window, const char* title)
{
    if (window) SDL_SetWindowTitle(sdl(window), title ? title : "");
}

std::string getWindowTitle(tWindowHandle window)
{
    return window ? std::string(SDL_GetWindowTitle(sdl(window))) : std::string();
}

void getDesktopSize(int32_t& width, int32_t& height)
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

void setWindowPosition(tWindowHandle window, int32_t x, int32_t y)
{
    if (window) SDL_SetWindowPosition(sdl(window), x, y);
}

void getWindowPosition(tWindowHandle window, int32_t& x, int32_t& y)
{
    x = y = 0;
    if (window) SDL_GetWindowPosition(sdl(window), &x, &y);
}

void setClientSize(tWindowHandle window, int32_t width, int32_t height)
{
    if (window) SDL_SetWindowSize(sdl(window), width, height);
}

void getClientSize(tWindowHandle window, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (window) SDL_GetWindowSize(sdl(window), &width, &height);
}

void setWindowFullscreen(tWindowHandle window, bool fullscreen)
{
    // The desktop variant keeps the current display mode and stretches the window over it, with no
    // mode switch.
    if (window) SDL_SetWindowFullscreen(sdl(window), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool isWindowFullscreen(tWindowHandle window)
{
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so this one test covers
    // both kinds.
    return window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void setWindowBorderless(tWindowHandle window, bool borderless)
{
    if (window) SDL_SetWindowBordered(sdl(window), borderless ? SDL_FALSE : SDL_TRUE);
}

tWindowHandle windowFromId(uint32_t id)
{
    return handle(SDL_GetWindowFromID(id));
}

uint32_t windowId(tWindowHandle window)
{
    return window ? SDL_GetWindowID(sdl(window)) : 0;
}

// Calls nest: two hides take the count from 0 to -2, and the cursor returns only after two shows.
// The count also moves while video is off, but SDL is not told then.
int32_t showCursor(bool show)
{
    cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

void setArrowCursor()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (!arrowCursor) arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrowCursor) SDL_SetCursor(arrowCursor);
}

// Hides the cursor without touching the count, so the next showCursor call sets the visibility
// from the count again.
void setNoCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

bool startedWithoutDisplay()
{
    return withoutDisplay;
}

// Asks for the driver in use, so it also returns false when a headless driver was chosen through
// the environment, a case startedWithoutDisplay does not cover.
bool hasVisibleDisplay()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && !headlessDriver();
}

bool showMessageBox(const char* title, const char* text)
{
    // The variable's presence is enough, whatever its value. False tells the caller that the text
    // was not shown.
    if (!hasVisibleDisplay() || std::getenv("KORVANE_NO_MESSAGE_BOXES")) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", text ? text : "", nullptr) == 0;
}

void showPixels(tWindowHandle window, const uint32_t* pixels, int32_t width, int32_t height)
{
    if (!window || !pixels || width <= 0 || height <= 0) return;
    // A plain software surface: the frames are already rendered, and a second
    // GL context only for this copy would be wasted.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The surface belongs to the window and must not be freed here. It is fetched for each frame
    // because resizing the window invalidates it.
    SDL_Surface* target = SDL_GetWindowSurface(sdl(window));
    if (!target) return;
    // Wraps the caller's pixels without copying them, so they must stay valid until this function
    // returns. Rows are packed without padding: 1280 pixels make a pitch of 5120 bytes.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!frame) return;
    // A window has no alpha: the frame replaces what the window showed.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    // Stretches the frame over the whole window, so the picture is distorted when the proportions
    // differ.
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(sdl(window));
}

} // namespace platform
