/*
 * Answers yes-or-no and angle questions about points, segments and outlines in x and y, keeping no
 * state between calls. The polyline test runs the segment test on consecutive points and stops at
 * the first hit, and the near-segment test falls back to the plain distance test when both ends
 * share x and y. A null vertex or point array gives false.
 */
#include "base/scene/polygon2d.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero, so 1.9 becomes 1 and -0.9 becomes 0; a cross product therefore counts as
// zero while its magnitude is below 1.
int32_t whole(float value) { return int32_t(value); }

bool sameWholePoint(const Vector4& a, const Vector4& b)
{
    return whole(a.x) == whole(b.x) && whole(a.y) == whole(b.y);
}

bool inRange(int32_t value, int32_t a, int32_t b) { return value >= std::min(a, b) && value <= std::max(a, b); }

} // namespace

bool pointInPolygon2D(const Vector4& point, const Vector4* vertices, uint32_t count, bool fast)
{
    bool inside = false;
    if (!vertices) return false;
    for (uint32_t i = 0, j = count - 1; i < count; j = i++) {
        const Vector4& vi = vertices[i];
        const Vector4& vj = vertices[j];
        // Half-open in y: an edge counts when exactly one end lies above the point, so a vertex
        // shared by two edges is not counted twice, and horizontal edges, which would divide by
        // zero below, are skipped.
        if ((point.y < vi.y) == (point.y < vj.y)) continue;
        const float edgeX = fast ? vi.x : (vj.x - vi.x) * (point.y - vi.y) / (vj.y - vi.y) + vi.x;
        if (point.x < edgeX) inside = !inside;
    }
    return inside;
}

bool segmentsIntersect2D(const Vector4& a1, const Vector4& a0, const Vector4& b0, const Vector4& b1, Vector4* out)
{
    const float ax = a1.x - a0.x, ay = a1.y - a0.y;
    const float bx = b1.x - b0.x, by = b1.y - b0.y;
    const float r = ay * bx - by * ax;

    if (whole(r) != 0) {
        const float dx = b0.x - a0.x, dy = b0.y - a0.y;
        const float t = (dy * bx - by * dx) / r;
        const float u = (dy * ax - ay * dx) / r;
        const bool meet = t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
        if (meet && out) *out = Vector4(a0.x + ax * t, a0.y + ay * t, a0.z, a0.w);
        return meet;
    }

    // Parallel (or nearly so): decided on whole-unit coordinates.
    bool meet;
    if (whole(a0.x) == whole(b0.x)) {
        const int32_t low = whole(std::min(b0.y, b1.y)), high = whole(std::max(b0.y, b1.y));
        meet = inRange(low, whole(a0.y), whole(a1.y)) || inRange(high, whole(a0.y), whole(a1.y));
    } else if (whole(a0.y) != whole(b0.y)) {
        meet = false;
    } else {
        const int32_t low = whole(std::min(b0.x, b1.x)), high = whole(std::max(b0.x, b1.x));
        meet = inRange(low, whole(a0.x), whole(a1.x)) || inRange(high, whole(a0.x), whole(a1.x));
    }
    if (meet && out) {
        // With a from x 0 to 10 and b from 12 to 5 on the same line, b0 lies outside a and b1
        // inside it, so b1 is reported.
        const bool b1InsideA = inRange(whole(b1.x), whole(a0.x), whole(a1.x)) &&
                               inRange(whole(b1.y), whole(a0.y), whole(a1.y));
        *out = (!sameWholePoint(a0, b0) && !sameWholePoint(b0, a1) && b1InsideA) ? b1 : b0;
    }
    return meet;
}

bool isPolylineCrossingSegment2D(const Vector4* points, const Vector4& b0, const Vector4& b1, uint32_t count)
{
    if (!points) return false;
    for (uint32_t i = 1; i < count; ++i)
        if (segmentsIntersect2D(points[i], points[i - 1], b0, b1)) return true;
    return false;
}

bool isWithinDistance2D(const Vector4& a, const Vector4& b, float radius)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return radius > std::sqrt(dx * dx + dy * dy);
}

bool isPointNearSegment2D(const Vector4& point, const Vector4& e1, const Vector4& e2, float radius)
{
    if (e2.x == e1.x && e2.y == e1.y) return isWithinDistance2D(e2, point, radius);
    const float dx = e1.x - e2.x, dy = e1.y - e2.y, dz = e1.z - e2.z;
    float t = ((point.x - e2.x) * dx + (point.y - e2.y) * dy) / (dx * dx + dy * dy + dz * dz);
    // Clamping keeps the nearest point between the ends: for e2 (0,0), e1 (10,0) and point (4,3),
    // t is 0.4 and the squared distance 9. NaN is replaced first because clamp would let it
    // through.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float cx = e2.x + t * dx - point.x, cy = e2.y + t * dy - point.y, cz = t * dz;
    return radius * radius >= cx * cx + cy * cy + cz * cz;
}

float angleOfDirection2D(float cosine, float sineSign)
{
    // Rounding can push a cosine just past 1, where acos returns NaN; a NaN input counts as -1 and
    // yields pi.
    const float c = std::isnan(cosine) ? -1.0f : std::clamp(cosine, -1.0f, 1.0f);
    const float angle = std::acos(c);
    return sineSign < 0.0f ? 6.2831855f - angle : angle;
}

float angleOfDirectionVector2D(const Vector4& unitDirection) { return angleOfDirection2D(unitDirection.x, unitDirection.y); }
