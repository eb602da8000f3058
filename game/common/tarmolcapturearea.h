#pragma once
#include <cstdint>
#include <vector>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

// The territory the castle games capture: the closed edge around what is not
// captured yet, cut along the player's closed path into two pieces. Points are
// in pixels of the 1280 x 800 layout (y upwards); z and w travel along.
class ICaptureArea : public cBase {
public:
    ICaptureArea() { classId = ClassID::CAPTURE_AREA; }

    virtual void capture(const Vector4* path, uint32_t nPathPoint) = 0;
    virtual void captureSelf() = 0;
    virtual void restore() = 0;
    virtual void setLevelEdgePoints(const Vector4* points, uint32_t nPoint) = 0;
    virtual const Vector4* getLevelEdgePoints() = 0;
    virtual uint32_t getNLevelEdgePoint() = 0;
    virtual float getCapturedArea() = 0;
    virtual const Vector4* getCapturedPoints() = 0;
    virtual uint32_t getNCapturedPoint() = 0;
};

// The smaller piece of a capture is captured and the larger becomes the new
// edge; the edge before the last capture is kept so that one capture can be
// undone with restore.
class cTarmolCaptureArea : public ICaptureArea {
public:
    cTarmolCaptureArea();

    void print() override {}
    void capture(const Vector4* path, uint32_t nPathPoint) override;
    void captureSelf() override;
    void restore() override;
    void setLevelEdgePoints(const Vector4* points, uint32_t nPoint) override;
    const Vector4* getLevelEdgePoints() override { return pointsOf(levelEdgePoints); }
    uint32_t getNLevelEdgePoint() override { return uint32_t(levelEdgePoints.size()); }
    float getCapturedArea() override { return capturedArea; }
    const Vector4* getCapturedPoints() override { return pointsOf(capturedPoints); }
    uint32_t getNCapturedPoint() override { return uint32_t(capturedPoints.size()); }

    // The edge segments (1-based: segment k joins points k-1 and k) that hold
    // the two points; false when either is on none.
    bool findEdgeSegments(const Vector4& first, const Vector4& last);
    // Drops duplicates and the middle points of straight axis-parallel runs.
    static void simplifyCapturePolygon(Vector4* points, uint32_t* count);

    uint32_t getStartSegment() const { return startSegment; }
    uint32_t getEndSegment() const { return endSegment; }
    uint32_t getNPreviousEdgePoint() const { return uint32_t(previousEdgePoints.size()); }

private:
    static const Vector4* pointsOf(const std::vector<Vector4>& points) { return points.empty() ? nullptr : points.data(); }
    static void simplify(std::vector<Vector4>& points);

    uint32_t startSegment = 0;
    uint32_t endSegment = 0;
    std::vector<Vector4> levelEdgePoints;
    std::vector<Vector4> previousEdgePoints;
    float capturedArea = 0.0f;
    std::vector<Vector4> capturedPoints;
};

// The area of a closed polyline (its last point repeats the first).
float polygonArea(uint32_t nPoint, const Vector4* points);
// Whether the point lies on the segment, at whole-pixel precision for its ends.
bool isPointOnSegment(const Vector4& point, const Vector4& start, const Vector4& end);

cBase* createCaptureArea();
