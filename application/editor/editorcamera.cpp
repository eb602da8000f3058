/*
 * Keeps the eye of a two-dimensional camera in step with its position, zoom and depth factor. The
 * setters store their value first and then call placeZoomedEye, which hands getEye's result to the
 * base camera. viewToPlane goes the other way, from view pixels to world units, with the same
 * position and zoom.
 */
#include "application/editor/editorcamera.h"

#include <algorithm>
#include <cmath>

#include "implementation/base/itransform.h"
#include "implementation/kernel/log.h"

namespace {
// The eye stands this far in front of the drawing plane, so that every
// drawing between z = 0 and the far plane is seen.
constexpr float EYE_OFFSET = 10.0f;
} // namespace

cEditorCamera::cEditorCamera(uint16_t w, uint16_t h, float depthFactor)
    : cOrthographicCamera(w, h, {true, EYE_OFFSET, 0.0f}, MODULE_APPLICATION, "cEditorCamera"),
      zoomDepthFactor(depthFactor)
{
    position = Vector3(float(w) / 2.0f, float(h) / 2.0f, 0.0f);
    setZoom(1.0f);
}

void cEditorCamera::setSize(uint16_t w, uint16_t h)
{
    width = w;
    height = h;
    setZoom(zoom);
}

void cEditorCamera::setPosition(const Vector3& p)
{
    cOrthographicCamera::setPosition(p);
    placeZoomedEye();
}

bool cEditorCamera::setZoom(float z)
{
    if (!cOrthographicCamera::setZoom(z)) return false;
    placeZoomedEye();
    return true;
}

void cEditorCamera::setZoomDepthFactor(float factor)
{
    zoomDepthFactor = factor;
    placeZoomedEye();
}

void cEditorCamera::lookDown(float height)
{
    lookingDown = true;
    downHeight = height;
    // The view's forward (+z) turns to -y and its up (+y) to +z.
    if (ITransform* t = getTransform())
        t->setRotation(Matrix3(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f)));
    placeZoomedEye();
}

void cEditorCamera::frameGround(float minX, float minZ, float maxX, float maxZ)
{
    const float extentX = std::max(maxX - minX, 1.0f), extentZ = std::max(maxZ - minZ, 1.0f);
    cOrthographicCamera::setPosition(Vector3((minX + maxX) / 2.0f, (minZ + maxZ) / 2.0f, 0.0f));
    // The smaller ratio wins, so the longer side still fits: a 1000 x 500 view over 200 x 50 units
    // takes min(5, 10) = 5.
    if (width && height) setZoom(std::min(float(width) / extentX, float(height) / extentZ));
    placeZoomedEye();
}

Vector3 cEditorCamera::getEye() const
{
    if (lookingDown) return Vector3(position.x, downHeight, position.y);
    // With z = 0 and factor 10, zoom 3 puts the eye at 2 * 10 - 10 = 10.
    return Vector3(position.x, position.y, position.z + std::fabs(zoom - 1.0f) * zoomDepthFactor - EYE_OFFSET);
}

void cEditorCamera::placeZoomedEye()
{
    setEye(getEye());
}

Vector3 cEditorCamera::viewToPlane(float px, float py) const
{
    // In an 800 pixel wide view at zoom 2, px = 600 lies 100 units right of position.x.
    return Vector3(position.x + (px - float(width) / 2.0f) / zoom, position.y + (py - float(height) / 2.0f) / zoom,
                   0.0f);
}
