#pragma once
#include <cstdint>

#include "render/camera/orthographiccamera.h"

// The object viewer's camera: an orthographic view of the sprites sized in
// pixels; the zoom scales the visible area (1.0 shows a pixel per unit,
// smaller is larger) and the eye stands back 10 units a unit of zoom.
class cObjectViewerCamera : public cOrthographicCamera {
public:
    cObjectViewerCamera(uint16_t width, uint16_t height);
};
