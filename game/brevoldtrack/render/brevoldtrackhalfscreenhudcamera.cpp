#include "game/brevoldtrack/render/brevoldtrackhalfscreenhudcamera.h"

#include "platform/math/vectormath.h"

const float* cHalfScreenHudCamera::getViewMatrix()
{
    const float* v = hud->getViewMatrix();
    const float* p = hud->getProjectionMatrix(UNSET, UNSET, UNSET, UNSET);
    if (!v || !p) return v;
    for (int i = 0; i < 16; ++i) view[i] = v[i];
    const Matrix4 toWorld = loadMatrix4(v), fromScreen = inverse(loadMatrix4(p));
    const auto onScreen = [&](float y) {
        Vector4 h = toWorld * (fromScreen * Vector4(0.0f, y, 0.0f, 1.0f));
        if (h.w != 1.0f && h.w != 0.0f) h = h * (1.0f / h.w);
        return h;
    };
    // Where the ray through the half's middle meets the flares' plane, a
    // unit ahead of the HUD camera.
    const Vector3 origin(v[12], v[13], v[14]), forwardAxis(v[8], v[9], v[10]);
    const float forwardLength = length(forwardAxis);
    const Vector3 ray = onScreen(-0.5f * shift).getXYZ() - origin;
    const float ahead = forwardLength > 0.0f ? dot(ray, forwardAxis) / forwardLength : 0.0f;
    if (!(ahead > 0.0f)) return view;
    const Vector3 d = ray * (1.0f / ahead) - forwardAxis * (1.0f / forwardLength);
    view[12] += d.x;
    view[13] += d.y;
    view[14] += d.z;
    return view;
}

const float* cHalfScreenHudCamera::getProjectionMatrix(float aspect, float fov, float nearZ, float farZ)
{
    const float* p = hud->getProjectionMatrix(aspect, fov, nearZ, farZ);
    if (!p) return nullptr;
    // Row vectors: the half's height is y' = 2y - w above the middle, 2y + w below it.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) projection[row * 4 + col] = p[row * 4 + col];
        projection[row * 4 + 1] = 2.0f * p[row * 4 + 1] + shift * p[row * 4 + 3];
    }
    return projection;
}
