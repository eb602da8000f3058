/*
 * Cuts a level's outline along a drawn path and keeps the larger piece. The outline must be set
 * first, as a closed ring whose last point repeats the first. A capture finds the edge segments
 * where the path begins and ends, builds the polygon on each side, takes the smaller as captured
 * and saves the old outline, which restore can bring back once. Many of the point comparisons use
 * whole coordinates, with the fractions cut off.
 */
#include "game/common/tarmolcapturearea.h"

#include <algorithm>
#include <cmath>

#include "implementation/kernel/log.h"

namespace {

// Cuts toward zero: 3.9 gives 3 and -0.5 gives 0.
int32_t whole(float value) { return int32_t(value); }

bool sameWholePoint(const Vector4& a, const Vector4& b)
{
    return whole(a.x) == whole(b.x) && whole(a.y) == whole(b.y);
}

Vector3 planar(const Vector4& v) { return Vector3(v.x, v.y, 0.0f); }

} // namespace

bool isPointOnSegment(const Vector4& p, const Vector4& a, const Vector4& b)
{
    const int32_t px = whole(p.x), py = whole(p.y);
    if ((px == whole(a.x) && py == whole(a.y)) || (px == whole(b.x) && py == whole(b.y))) return true;
    if (float(px) < std::min(a.x, b.x) || float(px) > std::max(a.x, b.x)) return false;
    if (float(py) < std::min(a.y, b.y) || float(py) > std::max(a.y, b.y)) return false;
    // The box test has already settled a level or upright segment; leaving here also spares
    // whole-numbered ones a division by zero below.
    if (float(whole(a.x)) == b.x || float(whole(a.y)) == b.y) return true;
    // From (0,0) to (10,5) the slope is 0.5, so (4,2) gives a difference of 0 and lies on the
    // segment.
    const float m = (b.y - a.y) / (b.x - a.x);
    return std::fabs(p.y - (m * p.x + a.y - m * a.x)) < 0.001f;
}

float polygonArea(uint32_t n, const Vector4* points)
{
    if (n < 2 || !points) return 0.0f;
    float even = 0.0f, odd = 0.0f;
    // Sums the cross products of neighbours with no closing term, so the ring must repeat its
    // first point. (0,0), (4,0), (4,3), (0,3), (0,0) gives 0 + 12 + 12 + 0, halved to 12.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const float term = points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
        (i % 2 == 0 ? even : odd) += term;
    }
    return std::fabs((even + odd) / 2.0f);
}

cTarmolCaptureArea::cTarmolCaptureArea()
{
    classId = ClassID::CAPTURE_AREA;
}

void cTarmolCaptureArea::simplifyCapturePolygon(Vector4* points, uint32_t* count)
{
    if (!points || !count) return;
    uint32_t i = 1;
    while (i < *count) {
        const bool duplicate = sameWholePoint(points[i], points[i - 1]);
        bool straight = false;
        if (!duplicate && i + 1 < *count) {
            const Vector4 &a = points[i - 1], &b = points[i], &c = points[i + 1];
            straight = (whole(a.x) == whole(b.x) && whole(b.x) == whole(c.x)) ||
                       (whole(a.y) == whole(b.y) && whole(b.y) == whole(c.y));
        }
        // The index stays put after a removal, since the next point slides into its place and must
        // be tested against the same predecessor. (0,0), (5,0), (9,0), (9,4) loses (5,0).
        if (duplicate || straight) {
            std::move(points + i + 1, points + *count, points + i);
            --*count;
        } else {
            ++i;
        }
    }
}

void cTarmolCaptureArea::simplify(std::vector<Vector4>& points)
{
    uint32_t count = uint32_t(points.size());
    simplifyCapturePolygon(points.data(), &count);
    points.resize(count);
}

void cTarmolCaptureArea::setLevelEdgePoints(const Vector4* points, uint32_t nPoint)
{
    levelEdgePoints.assign(points, points ? points + nPoint : points);
    simplify(levelEdgePoints);
}

bool cTarmolCaptureArea::findEdgeSegments(const Vector4& first, const Vector4& last)
{
    startSegment = 0;
    endSegment = 0;
    for (uint32_t k = 1; k < levelEdgePoints.size(); ++k) {
        // Segment k joins points k - 1 and k, so 0 can mean not found. A point on a shared corner
        // takes the lower number.
        if (!startSegment && isPointOnSegment(first, levelEdgePoints[k - 1], levelEdgePoints[k])) startSegment = k;
        if (!endSegment && isPointOnSegment(last, levelEdgePoints[k - 1], levelEdgePoints[k])) endSegment = k;
        if (startSegment && endSegment) return true;
    }
    return false;
}

void cTarmolCaptureArea::capture(const Vector4* path, uint32_t n)
{
    capturedArea = 0.0f;
    capturedPoints.clear();
    if (levelEdgePoints.empty() || !path || n == 0) return;
    if (!findEdgeSegments(path[0], path[n - 1])) {
        KASSERT_FAILED(MODULE_GAME, "cTarmolCaptureArea::capture");
        return;
    }

    uint32_t s = startSegment, e = endSegment;
    bool forward;
    if (s < e) {
        forward = true;
    } else if (s > e) {
        std::swap(s, e);
        forward = false;
    } else {
        // Both ends on one segment: the path runs with the edge when its chord points along the segment.
        const Vector3 along = planar(levelEdgePoints[s]) - planar(levelEdgePoints[s - 1]);
        const Vector3 chord = planar(path[n - 1]) - planar(path[0]);
        const float la = length(along), lc = length(chord);
        // Above 0.99 the two directions nearly coincide; a path whose ends meet has no chord and
        // counts as running against the edge.
        forward = la > 0.0f && lc > 0.0f && dot(along * (1.0f / la), chord * (1.0f / lc)) > 0.99f;
    }

    const uint32_t N = uint32_t(levelEdgePoints.size());
    auto pathPoint = [&](uint32_t i, bool withEdge) { return withEdge ? path[i] : path[n - 1 - i]; };
    // Outer keeps the edge outside the two cuts, inner the part between them, closed by its first
    // point. Ring (0,0), (10,0), (10,10), (0,10), (0,0) with path (4,0) to (4,10) gives s = 1 and
    // e = 3: outer is the left part of area 40, inner the right part of 60, so the left is
    // captured.
    std::vector<Vector4> outer;
    outer.reserve(size_t(N) - e + s + n);
    outer.insert(outer.end(), levelEdgePoints.begin(), levelEdgePoints.begin() + s);
    for (uint32_t i = 0; i < n; ++i) outer.push_back(pathPoint(i, forward));
    outer.insert(outer.end(), levelEdgePoints.begin() + e, levelEdgePoints.end());

    std::vector<Vector4> inner;
    inner.reserve(size_t(e) - s + n + 1);
    inner.insert(inner.end(), levelEdgePoints.begin() + s, levelEdgePoints.begin() + e);
    for (uint32_t i = 0; i < n; ++i) inner.push_back(pathPoint(i, !forward));
    inner.push_back(inner.front());

    const float outerArea = polygonArea(uint32_t(outer.size()), outer.data());
    const float innerArea = polygonArea(uint32_t(inner.size()), inner.data());
    // A path that cuts off nothing changes neither the outline nor the saved one.
    if (outerArea == 0.0f || innerArea == 0.0f) return;

    previousEdgePoints = std::move(levelEdgePoints);
    if (innerArea > outerArea) {
        capturedPoints = std::move(outer);
        levelEdgePoints = std::move(inner);
        capturedArea = outerArea;
    } else {
        capturedPoints = std::move(inner);
        levelEdgePoints = std::move(outer);
        capturedArea = innerArea;
    }
    simplify(levelEdgePoints);
    simplify(capturedPoints);
}

void cTarmolCaptureArea::captureSelf()
{
    {
        const Vector4* levelEdgePoints = pointsOf(this->levelEdgePoints);
        const uint32_t nLevelEdgePoint = getNLevelEdgePoint();
        KASSERT(MODULE_GAME, "cTarmolCaptureArea::captureSelf", levelEdgePoints != NULL && nLevelEdgePoint != 0);
    }
    // Nothing is saved here, so a restore afterwards leaves the outline empty.
    previousEdgePoints.clear();
    capturedPoints = std::move(levelEdgePoints);
    // A moved-from vector has no promised content, so it is emptied outright.
    levelEdgePoints.clear();
    capturedArea = polygonArea(uint32_t(capturedPoints.size()), pointsOf(capturedPoints));
}

void cTarmolCaptureArea::restore()
{
    capturedPoints.clear();
    levelEdgePoints = std::move(previousEdgePoints);
    previousEdgePoints.clear();
}

cBase* createCaptureArea()
{
    return new cTarmolCaptureArea();
}
