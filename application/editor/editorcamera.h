#pragma once
#include <cstdint>

#include "render/camera/orthographiccamera.h"

// The tools' 2D camera: an orthographic view straight down the z axis at the
// point (x, y), showing width / zoom by height / zoom units of a view sized in
// pixels. The eye moves along +z by |zoom - 1| times the zoom-depth factor (0
// keeps it at the position's depth).
class cEditorCamera : public cOrthographicCamera {
public:
    static constexpr float DEFAULT_ZOOM_DEPTH_FACTOR = 10.0f;

    cEditorCamera(uint16_t width, uint16_t height, float zoomDepthFactor = DEFAULT_ZOOM_DEPTH_FACTOR);

    void setPosition(const Vector3& position);
    bool setZoom(float zoom);
    void setZoomDepthFactor(float factor);
    float getZoomDepthFactor() const { return zoomDepthFactor; }
    // The eye's place: the position, moved along z by the zoom.
    Vector3 getEye() const;

    // Keeps the zoom.
    void setSize(uint16_t width, uint16_t height) override;
    float getAspectRatio() override { return height ? float(width) / float(height) : 0.0f; }

    // Looks straight down the y axis from that height onto a level lying in
    // the ground plane, with +x to the right and +z upwards; the position's
    // (x, y) is then the point (x, z) of the ground under the middle of the
    // view, so panning and zooming work as in the flat view.
    void lookDown(float height);
    bool isLookingDown() const { return lookingDown; }
    // Centres the view on the ground rectangle and zooms so all of it shows.
    void frameGround(float minX, float minZ, float maxX, float maxZ);

    // A point of the view (pixels from its bottom left corner, y upwards, as
    // views hand their mouse events on) on the plane z = 0.
    Vector3 viewToPlane(float px, float py) const;

private:
    void placeZoomedEye();

    float zoomDepthFactor;
    bool lookingDown = false;
    float downHeight = 0.0f;
};
