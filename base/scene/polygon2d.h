#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

// Polygon geometry in the x-y plane, for territory capture, placement of level
// objects and shape outlines. Pure functions: only x and y of the 16-byte
// vectors are read unless a function says otherwise. A polygon closes from its
// last vertex back to its first; a polyline stays open.

// Crossing-number test. The fast form compares against an edge's vertex x
// instead of its crossing point, which differs near slanted edges.
bool pointInPolygon2D(const Vector4& point, const Vector4* vertices, uint32_t count, bool fast);

// Whether segment a0-a1 meets segment b0-b1; the meeting point goes to `out`
// when it is given and the segments meet. Segments whose cross product is
// below 1 in magnitude are treated as parallel and compared on whole-unit
// coordinates.
bool segmentsIntersect2D(const Vector4& a1, const Vector4& a0, const Vector4& b0, const Vector4& b1,
                         Vector4* out = nullptr);

bool isPolylineCrossingSegment2D(const Vector4* points, const Vector4& b0, const Vector4& b1, uint32_t count);

// Strictly closer than the radius.
bool isWithinDistance2D(const Vector4& a, const Vector4& b, float radius);

// Within the radius of segment e2-e1, edge included. The ends' z difference
// lengthens the segment and the distance; the point's own z is not read.
bool isPointNearSegment2D(const Vector4& point, const Vector4& e1, const Vector4& e2, float radius);

// The angle in [0, 2 pi) of a direction given by its cosine and the sign of its sine.
float angleOfDirection2D(float cosine, float sineSign);
float angleOfDirectionVector2D(const Vector4& unitDirection);
