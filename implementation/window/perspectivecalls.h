#pragma once
#include <cstdint>

class cPerspective;
class IView;

// What the kernel's window and input code calls of the perspective and its
// views. The window-widget library installs the calls when it exists; until
// then each one is null and its step is skipped.
struct tPerspectiveCalls {
    void (*setWindowPosition)(cPerspective* perspective, int32_t x, int32_t y) = nullptr;
    void (*setWindowSize)(cPerspective* perspective, uint16_t width, uint16_t height) = nullptr;
    void (*activate)(cPerspective* perspective) = nullptr;
    void (*deactivate)(cPerspective* perspective) = nullptr;
    bool (*onKeyEvent)(cPerspective* perspective, uint16_t keyCode, uint8_t keyState, uint8_t modifiers) = nullptr;
    bool (*onMouseEvent)(cPerspective* perspective, int16_t x, int16_t y, int16_t wheel, uint8_t buttons,
                         uint8_t modifiers) = nullptr;
    void (*setCursorState)(cPerspective* perspective, int32_t value) = nullptr;
    void (*setView)(cPerspective* perspective, uint8_t index, IView* view) = nullptr;
    void (*getViewSize)(IView* view, uint16_t& width, uint16_t& height) = nullptr;
    void (*setViewSize)(IView* view, uint16_t width, uint16_t height) = nullptr;
    void (*setViewPosition)(IView* view, int16_t x, int16_t y) = nullptr;
};

inline tPerspectiveCalls& perspectiveCalls()
{
    static tPerspectiveCalls calls;
    return calls;
}
