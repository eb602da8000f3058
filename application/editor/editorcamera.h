#pragma once
#include <cstdint>

#include "render/camera/orthographiccamera.h"

// The tools' 2D camera: an orthographic view straight down the z axis at the
// point (x, y), showing width / zoom by height / zoom units of a view sized in
// pixels. The zoom-depth factor moves the eye back along z with the zoom (0
// keeps it at the position's depth).
class cEditorCamera : public cOrthographicCamera {
public:
    cEditorCamera(uint16_t width, uint16_t height, float zoomDepthFactor);

    // Keeps the zoom.
    void setSize(uint16_t width, uint16_t height) override;
    float getAspectRatio() override { return height ? float(width) / float(height) : 0.0f; }

    // A point of the view (pixels from its bottom left corner, y upwards, as
    // views hand their mouse events on) on the plane z = 0.
    Vector3 viewToPlane(float px, float py) const;
};
