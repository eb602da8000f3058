/*
 * Holds the arithmetic behind the viewer's zoom, list stepping and window size, without any state
 * of its own. A span divided by the zoom gives the window's size, so a smaller zoom shows the
 * sprite larger. updateZoom and fitWindow answer false when nothing is to change and then leave
 * their output argument as it was.
 */
#include "application/objectviewer/objectviewerstate.h"

#include "implementation/kernel/log.h"

namespace objectviewer {

bool updateZoom(float& zoom, int32_t direction)
{
    switch (direction) {
    case 1:
        // Halving is exact in floating point: from 1.0 five steps land on 1/32 and the sixth is
        // refused.
        if (zoom <= MIN_ZOOM) return false;
        zoom *= 0.5f;
        return true;
    case -1:
        if (zoom >= MAX_ZOOM) return false;
        zoom *= 2.0f;
        return true;
    case 0:
        if (zoom == 1.0f) return false;
        zoom = 1.0f;
        return true;
    default:
        KLOG_WRN(MODULE_APPLICATION, "cObjectViewerScript::updateCameraZoom", "Invalid zoom direction!");
        return false;
    }
}

uint32_t zoomPercent(float zoom)
{
    return zoom > 0.0f ? uint32_t(100.0f / zoom) : 0;
}

uint8_t stepIndex(uint8_t index, uint8_t n, int32_t direction)
{
    if (n == 0) return index;
    // Adding n keeps the sum from going negative: index 0 of 5 stepped by -1 gives (5 + 0 - 1) % 5
    // = 4.
    return uint8_t((int32_t(n) + int32_t(index % n) + direction % int32_t(n)) % int32_t(n));
}

uint16_t stepFrame(uint16_t activeFrame, uint16_t start, uint16_t length, int32_t direction)
{
    if (length == 0) return activeFrame;
    // With start 10 and length 4, frame 13 stepped by +1 gives (3 + 4 + 1) % 4 = 0, so it wraps to
    // frame 10.
    const int32_t offset = (int32_t(activeFrame) - int32_t(start)) % int32_t(length);
    return uint16_t(start + (offset + int32_t(length) + direction % int32_t(length)) % int32_t(length));
}

bool fitWindow(float spanX, float spanY, float zoom, tResizeMode mode, float prevWindowWidth, uint32_t displayWidth,
               uint32_t displayHeight, tWindowFit& fit)
{
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (mode == RESIZE_NONE || !(zoom > 0.0f) || !(spanX > 0.0f) || !(spanY > 0.0f)) return false;
    uint32_t w = uint32_t(spanX / zoom), h = uint32_t(spanY / zoom);
    if (w < MIN_WINDOW_WIDTH) w = MIN_WINDOW_WIDTH;
    if (h < MIN_WINDOW_HEIGHT) h = MIN_WINDOW_HEIGHT;
    if (mode == RESIZE_GROW && prevWindowWidth > float(w)) return false;
    if (mode == RESIZE_SHRINK && float(w) > prevWindowWidth) return false;
    if ((w > displayWidth || h > displayHeight) && displayHeight > 0) {
        // The side that overshoots more sets one factor for both: 3840 x 1000 on a 1920 x 1080
        // display gives 0.5, hence 1920 x 500.
        const float f = spanX / spanY > float(displayWidth) / float(displayHeight) ? float(displayWidth) / spanX
                                                                                   : float(displayHeight) / spanY;
        w = uint32_t(spanX * f);
        h = uint32_t(spanY * f);
    }
    fit = {w, h};
    return true;
}

} // namespace objectviewer
