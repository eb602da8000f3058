/*
 * Turns a closed outline in the x-y plane into a triangle list with a graded border. setShape()
 * starts addRing(), which moves the outline inwards, repairs the new ring, fills the band between
 * the two with fillBand() and calls itself on the inner ring. What remains in the middle goes to
 * earClip(). Both fillers end in addTriangle(), which appends to the shared vertex arrays and
 * marks them dirty. The outline has to run clockwise with y pointing up, because the inward
 * direction, the ear test and the ring check all depend on it.
 */
#include "base/resource/shapegeometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "implementation/kernel/log.h"

namespace {

// Both limits are in the outline's own units, so the scale of the input decides how much detail
// survives.
constexpr float MIN_POINT_DISTANCE = 10.0f;
constexpr float SAME_POINT = 0.1f;

// Height is ignored here and in the other plane helpers; z is only carried along into the
// vertices.
float distance2D(const Vector4& a, const Vector4& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// z of the cross product of two x-y vectors.
float zCross(const Vector4& a, const Vector4& b)
{
    return a.x * b.y - a.y * b.x;
}

Vector4 unit2D(const Vector4& v)
{
    const float lengthSq = v.x * v.x + v.y * v.y;
    // A zero length gives the default vector, so rsqrtApprox() never sees zero. Coinciding points
    // reach this through their edge vectors.
    if (lengthSq <= 0.0f) return Vector4();
    const float r = rsqrtApprox(lengthSq);
    return Vector4(v.x * r, v.y * r, 0.0f, 0.0f);
}

Vector4 midpoint(const Vector4& a, const Vector4& b)
{
    return Vector4((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 0.0f);
}

// Drops every point closer than the distance to its successor, with its value.
void removeClosePoints(std::vector<Vector4>& ring, std::vector<float>& values)
{
    std::vector<Vector4> keptRing;
    std::vector<float> keptValues;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        // Distances are taken to the original successor, even if that one is dropped too, so a run
        // of close points shrinks to its last. For x at 0, 6, 12 and 40 on a line, 0 and 6 go
        // while 12 and 40 stay. A single point would be its own successor, hence the test of n.
        if (n > 1 && distance2D(ring[i], ring[(i + 1) % n]) < MIN_POINT_DISTANCE) continue;
        keptRing.push_back(ring[i]);
        keptValues.push_back(values[i]);
    }
    ring.swap(keptRing);
    values.swap(keptValues);
}

// Tells a real crossing from edges that merely touch at an end they share, which the segment test
// reports as a hit as well.
bool farFromAll(const Vector4& x, const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& d)
{
    return distance2D(x, a) > SAME_POINT && distance2D(x, b) > SAME_POINT && distance2D(x, c) > SAME_POINT &&
           distance2D(x, d) > SAME_POINT;
}

// The larger absolute cosine of a triangle's angles at corners p and q (r the third corner).
float largerCosine(const Vector4& p, const Vector4& q, const Vector4& r)
{
    // A value near 1 means a very sharp or very flat angle, and 0 a right angle, so the smaller
    // result marks the better shaped triangle.
    auto cosAt = [](const Vector4& at, const Vector4& a, const Vector4& b) {
        const Vector4 u = unit2D(a - at), v = unit2D(b - at);
        return std::fabs(u.x * v.x + u.y * v.y);
    };
    return std::fmax(cosAt(p, q, r), cosAt(q, p, r));
}

bool triangleHolds(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& point)
{
    const Vector4 triangle[3] = {a, b, c};
    return shapePointInPolygon(point, triangle, 3);
}

} // namespace

bool shapePointInPolygon(const Vector4& point, const Vector4* v, uint32_t n)
{
    bool inside = false;
    for (uint32_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
        // Counts the edges crossed by a ray towards larger x; an odd number means inside. For (5,
        // 5) in a square from 0 to 10, the edge at x = 10 counts and the one at x = 0 does not.
        // Requiring the two ends to lie on different sides in y also skips level edges, which
        // would divide by zero.
        if ((point.y < v[i].y) != (point.y < v[j].y) &&
            point.x < (v[j].x - v[i].x) * (point.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside;
}

bool shapeSegmentsIntersect(const Vector4& a1, const Vector4& a0, const Vector4& b0, const Vector4& b1, Vector4* out)
{
    // Mind the argument order: the first segment runs from a0 to a1 although a1 comes first. From
    // (0, 0) to (10, 0) against (5, -5) to (5, 5), r is -100 and both t and u are 0.5, so the hit
    // is at (5, 0).
    const float ax = a1.x - a0.x, ay = a1.y - a0.y, bx = b1.x - b0.x, by = b1.y - b0.y;
    const float r = ay * bx - by * ax;
    // An r between -1 and 1 counts as parallel, which keeps the divisions away from tiny divisors.
    if (std::trunc(r) != 0.0f) {
        const float t = ((b0.y - a0.y) * bx - by * (b0.x - a0.x)) / r;
        const float u = ((b0.y - a0.y) * ax - ay * (b0.x - a0.x)) / r;
        const bool hit = t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
        if (hit && out) *out = Vector4(a0.x + ax * t, a0.y + ay * t, a0.z, a0.w);
        return hit;
    }
    // Parallel segments are compared by the whole part of their coordinates, so differences in the
    // fraction alone do not separate them. The point reported for an overlap is an end of the
    // second segment, not a computed crossing.
    auto ti = [](float f) { return int64_t(std::trunc(f)); };
    auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= (lo < hi ? lo : hi) && v <= (lo < hi ? hi : lo); };
    bool hit = false;
    if (ti(a0.x) == ti(b0.x)) {
        hit = within(ti(std::fmin(b0.y, b1.y)), ti(a0.y), ti(a1.y)) || within(ti(std::fmax(b0.y, b1.y)), ti(a0.y), ti(a1.y));
    } else if (ti(a0.y) == ti(b0.y)) {
        hit = within(ti(std::fmin(b0.x, b1.x)), ti(a0.x), ti(a1.x)) || within(ti(std::fmax(b0.x, b1.x)), ti(a0.x), ti(a1.x));
    }
    if (hit && out) {
        const bool startsDiffer = ti(a0.x) != ti(b0.x) || ti(a0.y) != ti(b0.y);
        const bool b0NotA1 = ti(b0.x) != ti(a1.x) || ti(b0.y) != ti(a1.y);
        const bool b1InA = within(ti(b1.x), ti(a0.x), ti(a1.x)) && within(ti(b1.y), ti(a0.y), ti(a1.y));
        *out = startsDiffer && b0NotA1 && b1InA ? b1 : b0;
    }
    return hit;
}

cShapeGeometry::cShapeGeometry() : positions(new float[MAX_VERTEX * 3]()), uvs(new float[MAX_VERTEX * 2]())
{
    classId = ClassID::GEOMETRY;
}

cShapeGeometry::~cShapeGeometry()
{
    delete[] positions;
    delete[] uvs;
}

uint8_t cShapeGeometry::getBufferElementCount(uint32_t bufferType, uint8_t)
{
    if (bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cShapeGeometry::getBufferElementCount");
        return 0;
    }
    return bufferType == POSITION_BUFFER ? 3 : bufferType == PROPERTY_BUFFER ? 2 : 0;
}

uint32_t cShapeGeometry::getBufferLength(uint32_t bufferType)
{
    if (bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cShapeGeometry::getBufferLength");
        return 0;
    }
    // Index and property lengths follow the vertices in use, while the position length is the
    // fixed capacity.
    if (bufferType == INDEX_BUFFER || bufferType == PROPERTY_BUFFER) return nVertex;
    return bufferType == POSITION_BUFFER ? MAX_VERTEX : 0;
}

void* cShapeGeometry::getBuffer(uint32_t bufferType, uint8_t bufferIdx)
{
    if (bufferType == UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, "cShapeGeometry::getBuffer");
        return nullptr;
    }
    if (bufferType == POSITION_BUFFER) return positions;
    return bufferType == PROPERTY_BUFFER && bufferIdx == 0 ? uvs : nullptr;
}

void cShapeGeometry::addTriangle(const Vector4& a, const Vector4& b, const Vector4& c, const float* uvA,
                                 const float* uvB, const float* uvC)
{
    // The test is made for all three corners at once, so a triangle is never stored in part. The
    // warning comes once per shape, as setShape() resets its flag.
    if (nVertex + 3 > MAX_VERTEX) {
        // The device buffer holds no more; the rest of the shape is left out.
        if (!fullLogged) KLOG_WRN(MODULE_BASE, "cShapeGeometry::addTriangle", "Shape exceeds %u vertices", MAX_VERTEX);
        fullLogged = true;
        return;
    }
    const Vector4* corners[3] = {&a, &b, &c};
    const float* cornerUVs[3] = {uvA, uvB, uvC};
    for (uint32_t k = 0; k < 3; ++k) {
        positions[nVertex * 3] = corners[k]->x;
        positions[nVertex * 3 + 1] = corners[k]->y;
        positions[nVertex * 3 + 2] = corners[k]->z;
        uvs[nVertex * 2] = cornerUVs[k][0];
        uvs[nVertex * 2 + 1] = cornerUVs[k][1];
        ++nVertex;
    }
    stateFlags |= RESOURCE_DIRTY;
}

void cShapeGeometry::setShape(const Vector4* points, const float* values, uint32_t count)
{
    nVertex = 0;
    fullLogged = false;
    // Set before the early return, so a null or too short outline also marks the now empty
    // geometry as changed.
    stateFlags |= RESOURCE_DIRTY;
    if (!points || count < 3) return;
    std::vector<float> zeros;
    if (!values) {
        zeros.assign(count, 0.0f);
        values = zeros.data();
    }
    // The recursion starts at depth 0 and makes at most three rings.
    addRing(points, values, count, 0, 3);
}

void cShapeGeometry::addRing(const Vector4* P, const float* V, uint32_t n, uint32_t depth, uint32_t steps)
{
    static const char* method = "cShapeGeometry::addRing";
    if (!P || !V || n == 0 || steps == 0) return;
    // With three steps, ownFraction is 0, 1/3, 2/3 and nextFraction 1/3, 2/3, 1 at depths 0, 1, 2.
    // One level's inner value is the next level's outer value, so v continues across the bands.
    // The inset shrinks on the way in, to 1, 8/9 and 5/9 of insetDistance.
    const float L = float(steps) - float(depth);
    const float ownFraction = 1.0f - L / float(steps);
    const float nextFraction = 1.0f - (L - 1.0f) / float(steps);
    const float inset = (1.0f - ownFraction * ownFraction) * insetDistance;

    std::vector<Vector4> N(n);
    std::vector<float> NV(V, V + n);
    for (uint32_t i = 0; i < n; ++i) {
        const Vector4& prev = P[(i + n - 1) % n];
        const Vector4& next = P[(i + 1) % n];
        const Vector4 toPrev = unit2D(prev - P[i]);
        // p is the inward normal of the incoming edge, and the outgoing edge adds its own below,
        // so the sum points along the corner's bisector.
        const Vector4 p(-toPrev.y, toPrev.x, 0.0f, 0.0f);
        const Vector4 q = unit2D(next - P[i]);
        const float c = p.x * q.x + p.y * q.y;
        const Vector4 direction = unit2D(Vector4(q.y + p.x, -q.x + p.y, 0.0f, 0.0f));
        // c is 1 at a square outward corner, 0 on a straight line and -1 at a square inward
        // corner. With an inset of 10 and no extra value the point moves 19, 10 or 1. The point's
        // own value is added at each level.
        const float along = inset * (0.9f * c + 1.0f) + V[i];
        N[i] = Vector4(P[i].x + along * direction.x, P[i].y + along * direction.y, P[i].z, 0.0f);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = (i + 1) % n;
        // If the paths of two neighbours cross, their edge has turned round. Both are put on one
        // spot, and removeClosePoints() then drops the first of them.
        if (shapeSegmentsIntersect(N[i], P[i], P[j], N[j], nullptr)) N[i] = N[j] = midpoint(N[i], N[j]);
    }
    removeClosePoints(N, NV);

    const uint32_t m = uint32_t(N.size());
    // A triangle has no two edges without a common corner, so smaller rings are skipped.
    for (uint32_t k = 0; m > 3 && k < m; ++k) {
        for (uint32_t u = k + 2; u < m; ++u) {
            if ((u + 1) % m == k) continue; // adjacent through the ring's end
            Vector4 x;
            const Vector4 nk = N[k], nk1 = N[(k + 1) % m], nu = N[u], nu1 = N[(u + 1) % m];
            if (!shapeSegmentsIntersect(nk1, nk, nu, nu1, &x) || !farFromAll(x, nk, nk1, nu, nu1)) continue;
            if (depth == 2) {
                KLOG_DBG(MODULE_BASE, method, DBG_0, "Intersection %d %d %f", int(k), int(u), double(distance2D(nk, x)));
                KLOG_DBG(MODULE_BASE, method, DBG_0, "%f", double(distance2D(nk, x)));
                KLOG_DBG(MODULE_BASE, method, DBG_0, "%f", double(distance2D(nk1, x)));
                KLOG_DBG(MODULE_BASE, method, DBG_0, "%f", double(distance2D(nu, x)));
                KLOG_DBG(MODULE_BASE, method, DBG_0, "%f", double(distance2D(nu1, x)));
            }
            // Only the loop from k + 1 to u stays; the points around it close at x.
            for (uint32_t i = 0; i < m; ++i)
                if (i <= k || i > u) N[i] = x;
        }
    }
    removeClosePoints(N, NV);

    const uint32_t count = uint32_t(N.size());
    float turning = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        // Adds up the turns between unit edges; a clockwise square gives about -4. A positive sum
        // means that the ring runs the other way round, and it is not used.
        const Vector4 e0 = unit2D(N[(i + 1) % count] - N[i]);
        const Vector4 e1 = unit2D(N[(i + 2) % count] - N[(i + 1) % count]);
        turning += zCross(e0, e1);
    }
    const bool accepted = count > 0 && turning <= 0.0f;

    if (count > 2 && accepted) fillGeometry(P, n, N.data(), count, nextFraction, ownFraction);
    // A usable ring of more than three points goes one level deeper, and at the last level or as a
    // triangle it is filled solid. Without a usable inner ring the current outline is filled
    // itself, so the area is not left open.
    if (depth + 1 < steps && count > 3 && accepted) {
        addRing(N.data(), NV.data(), count, depth + 1, steps);
    } else if (count >= 3 && accepted) {
        fillGeometry(N.data(), count, nullptr, 0, nextFraction, ownFraction);
    } else {
        fillGeometry(P, n, nullptr, 0, nextFraction, ownFraction);
    }
}

void cShapeGeometry::fillGeometry(const Vector4* outer, uint32_t outerCount, const Vector4* inner,
                                  uint32_t innerCount, float innerV, float outerV)
{
    if (!outer) return;
    if (!inner) earClip(outer, outerCount, innerV);
    else fillBand(outer, outerCount, inner, innerCount, innerV, outerV);
}

void cShapeGeometry::earClip(const Vector4* ring, uint32_t count, float innerV)
{
    if (count < 3) return;
    std::vector<Vector4> points;
    for (uint32_t i = 0; i < count; ++i) {
        bool near = false;
        // Each point is compared with all those kept so far, not just its neighbour, so an outline
        // that returns to an earlier spot loses the repeat.
        for (const Vector4& taken : points) near = near || distance2D(taken, ring[i]) < SAME_POINT;
        if (!near) points.push_back(ring[i]);
    }
    const float uv[2] = {0.0f, innerV};
    while (points.size() >= 3) {
        bool removed = false;
        for (size_t i = 0; i < points.size() && points.size() >= 3;) {
            const size_t n = points.size();
            const Vector4 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
            const float z = zCross(b - a, c - b);
            // The middle of three points in line adds no area and is removed without a triangle.
            if (z == 0.0f) {
                points.erase(points.begin() + long((i + 1) % n));
                removed = true;
                continue;
            }
            // An ear is a clockwise corner whose triangle holds none of the other points. After
            // the cut i stays where it is, so the same point is tried with its new neighbours.
            bool ear = z < 0.0f;
            for (size_t k = 0; ear && k < n; ++k)
                if (k != i && k != (i + 1) % n && k != (i + 2) % n && triangleHolds(a, b, c, points[k])) ear = false;
            if (!ear) {
                ++i;
                continue;
            }
            addTriangle(a, c, b, uv, uv, uv);
            points.erase(points.begin() + long((i + 1) % n));
            removed = true;
        }
        // A full round without a removal would repeat forever. Triangles added up to this point
        // stay in the buffer.
        if (!removed) {
            KLOG_ERR(MODULE_BASE, "cShapeGeometry::fillGeometry", "Triangulation failed!");
            return;
        }
    }
}

void cShapeGeometry::fillBand(const Vector4* outerRing, uint32_t outerCount, const Vector4* innerRing,
                              uint32_t innerCount, float innerV, float outerV)
{
    if (outerCount < 2 || innerCount < 2) return;
    struct tRingPoint {
        Vector4 p;
        float u;
    };
    // Puts the middle of each edge between its ends, so 4 points become 8. u is 0 at corners and
    // half the edge length at middles: an edge of 100 runs 0, 50, 0.
    auto doubled = [](const Vector4* ring, uint32_t count) {
        std::vector<tRingPoint> out;
        for (uint32_t i = 0; i < count; ++i) {
            const Vector4& a = ring[i];
            const Vector4& b = ring[(i + 1) % count];
            out.push_back({a, 0.0f});
            out.push_back({midpoint(a, b), distance2D(a, b) * 0.5f});
        }
        return out;
    };
    const std::vector<tRingPoint> outer = doubled(outerRing, outerCount), inner = doubled(innerRing, innerCount);
    const uint32_t no = uint32_t(outer.size()), ni = uint32_t(inner.size());
    auto O = [&](uint32_t i) -> const Vector4& { return outer[i % no].p; };
    auto I = [&](uint32_t i) -> const Vector4& { return inner[i % ni].p; };

    auto outerInside = [&](const Vector4& a, const Vector4& b, const Vector4& c, uint32_t skip0, uint32_t skip1) {
        for (uint32_t k = 0; k < no; ++k)
            if (k != skip0 % no && k != skip1 % no && triangleHolds(a, b, c, O(k))) return true;
        return false;
    };
    auto innerInside = [&](const Vector4& a, const Vector4& b, const Vector4& c, uint32_t skip0, uint32_t skip1) {
        for (uint32_t k = 0; k < ni; ++k)
            if (k != skip0 % ni && k != skip1 % ni && triangleHolds(a, b, c, I(k))) return true;
        return false;
    };

    uint32_t o = 0, tStart = 0;
    bool found = false;
    // Looks for an outer edge and an inner point that form a triangle on the inward side with no
    // other point of either ring in it. The walk below starts from that pair.
    for (o = 0; o < no && !found; ++o)
        for (uint32_t t = 0; t < ni && !found; ++t) {
            if (zCross(O(o) - O(o + 1), I(t) - O(o + 1)) <= 0.0f) continue;
            if (innerInside(O(o), O(o + 1), I(t), t, t) || outerInside(O(o), O(o + 1), I(t), o, o + 1)) continue;
            tStart = t;
            found = true;
        }
    if (!found) {
        KLOG_WRN(MODULE_BASE, "cShapeGeometry::fillGeometry", "No start for the band between rings of %u and %u points",
                 outerCount, innerCount);
        return;
    }
    // The loop increments o once more before it sees that a start was found.
    --o;

    const uint32_t oStart = o;
    uint32_t u = o, t = tStart, outerSteps = 0, innerSteps = 0;
    auto uvOf = [](float u, float v, float* out) {
        out[0] = u;
        out[1] = v;
    };
    // Bounded by one lap of each ring.
    for (uint32_t guard = 0; guard < no + ni + 2; ++guard) {
        const Vector4 &ou = O(u), &ou1 = O(u + 1), &it = I(t), &it1 = I(t + 1);
        // There are two candidates: a forward step on the outer ring with triangle ou, ou1, it, or
        // one on the inner ring with ou, it, it1. Each needs the right orientation and no ring
        // points inside. The outer candidate's new edge is also tested against the inner ring, and
        // touches at common ends do not count.
        bool aValid = zCross(ou - ou1, it - ou1) > 0.0f && !innerInside(ou, ou1, it, t, t) &&
                      !outerInside(ou, ou1, it, u, u + 1);
        for (uint32_t k = 0; aValid && k < ni; ++k) {
            Vector4 x;
            if (shapeSegmentsIntersect(ou1, it, I(k), I(k + 1), &x) && farFromAll(x, it, ou1, I(k), I(k + 1)))
                aValid = false;
        }
        bool bValid = zCross(it - ou, it1 - ou) > 0.0f && !outerInside(ou, it, it1, u, u) &&
                      !innerInside(ou, it, it1, t, t + 1);
        // A new edge that cuts the outer ring would leave the band.
        for (uint32_t k = 0; bValid && k < no; ++k) {
            Vector4 x;
            if (shapeSegmentsIntersect(ou, it1, O(k), O(k + 1), &x) && farFromAll(x, it1, ou, O(k), O(k + 1)))
                bValid = false;
        }
        const bool both = aValid && bValid;
        bool outerStep;
        // When both fit, the better shaped triangle wins and a tie goes to the outer step. When
        // neither fits, the outer position still advances but adds no triangle, so the walk cannot
        // stall.
        if (both) outerStep = largerCosine(it, it1, ou) >= largerCosine(ou, ou1, it);
        else outerStep = !bValid;
        float ua[2], ub[2], uc[2];
        if (outerStep) {
            if (aValid) {
                uvOf(both ? outer[u % no].u : 0.0f, outerV, ua);
                uvOf(both ? outer[(u + 1) % no].u : 0.0f, outerV, ub);
                uvOf(both ? inner[t % ni].u : 0.0f, innerV, uc);
                addTriangle(ou, ou1, it, ua, ub, uc);
            }
            u = (u + 1) % no;
            if (++outerSteps >= no) break;
        } else {
            uvOf(both ? outer[u % no].u : 0.0f, outerV, ua);
            uvOf(both ? inner[(t + 1) % ni].u : 0.0f, innerV, ub);
            uvOf(both ? inner[t % ni].u : 0.0f, innerV, uc);
            addTriangle(ou, it1, it, ua, ub, uc);
            t = (t + 1) % ni;
            if (++innerSteps >= ni) break;
        }
    }
    // The walk stops once either ring has made its lap. Edges left on the other ring are joined in
    // a fan to the starting point of the finished one, where its position has returned.
    const float outerUV[2] = {0.0f, outerV}, innerUV[2] = {0.0f, innerV};
    for (uint32_t k = u; outerSteps < no; k = (k + 1) % no, ++outerSteps)
        addTriangle(O(k), O(k + 1), I(tStart), outerUV, outerUV, innerUV);
    for (uint32_t k = t; innerSteps < ni; k = (k + 1) % ni, ++innerSteps)
        addTriangle(O(oStart), I(k + 1), I(k), outerUV, innerUV, innerUV);
}

cBase* createShapeGeometry()
{
    return new cShapeGeometry();
}
