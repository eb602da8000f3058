#pragma once
#include <cstdint>

// The object viewer's navigation rules, apart from what they act on.
namespace objectviewer {

constexpr float MIN_ZOOM = 1.0f / 32.0f; // 3200 %
constexpr float MAX_ZOOM = 16.0f;        // 6 %
constexpr uint32_t MIN_WINDOW_WIDTH = 150;
// The smallest client height the window takes (the window's own limit): a
// lower sprite would be drawn stretched to it.
constexpr uint32_t MIN_WINDOW_HEIGHT = 100;

enum tResizeMode : uint8_t { RESIZE_NONE = 0, RESIZE_GROW = 1, RESIZE_SHRINK = 2, RESIZE_BOTH = 3 };

// +1 zooms in (the zoom halves), -1 out (it doubles), 0 back to 100 %; false
// when the zoom is at its limit already, or for any other direction.
bool updateZoom(float& zoom, int32_t direction);
// The zoom as a whole percentage ("Zoom: %u%%").
uint32_t zoomPercent(float zoom);

// The next index of a list of n, one step in the direction, wrapping round.
uint8_t stepIndex(uint8_t index, uint8_t n, int32_t direction);
// The frame one step from the active one inside an animation's range.
uint16_t stepFrame(uint16_t activeFrame, uint16_t start, uint16_t length, int32_t direction);

struct tWindowFit {
    uint32_t width;
    uint32_t height;
};
// The window size for a sprite of spanX x spanY units at the zoom; false
// when the mode keeps the window as it is (grow only and the sprite is
// smaller, shrink only and it is larger). Too large for the display, it is
// scaled to fit, keeping its proportions.
bool fitWindow(float spanX, float spanY, float zoom, tResizeMode mode, float prevWindowWidth, uint32_t displayWidth,
               uint32_t displayHeight, tWindowFit& fit);

} // namespace objectviewer
