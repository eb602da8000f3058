/*
 * Sets up the base orthographic camera with the viewer's fixed eye distance and log names.
 */
#include "application/objectviewer/objectviewercamera.h"

#include "implementation/kernel/log.h"

namespace {
constexpr float EYE_DISTANCE = 10.0f;
} // namespace

cObjectViewerCamera::cObjectViewerCamera(uint16_t w, uint16_t h)
    : cOrthographicCamera(w, h, {false, 0.0f, EYE_DISTANCE}, MODULE_APPLICATION, "cObjectViewerCamera")
{
}
