#pragma once
#include <cstdint>

#include "platform/math/vectormath.h"

// The castle player's moves as plain geometry: a 4-unit grid along the edge
// of the uncaptured area and, off it, the capturing line with its corners,
// until the line closes on the edge, is cancelled or is refused. Walls,
// gates, terrain and paths are not part of this core.
struct tTarmol2PlayerMovement {
    enum eDirection : uint8_t { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, NONE = 4 };
    static constexpr uint32_t LINE_CAPACITY = 1000;
    static constexpr float GRID = 4.0f;
    static constexpr float CORNER_WAIT = 0.15f;
    static constexpr float Z = 60.0f;

    // The edge polyline, its last point equal to its first; borrowed.
    const Vector4* edge = nullptr;
    uint32_t nEdge = 0;
    // Wall outlines (borrowed) and the game area whose border they guard.
    Vector4* const* walls = nullptr;
    const uint32_t* nWallPoints = nullptr;
    uint32_t nWalls = 0;
    float gameAreaMin[2] = {28.0f, 96.0f};
    float gameAreaMax[2] = {1252.0f, 772.0f};
    // Asks the gates of one kind (0 ordinary, 1 dark) whether one stands
    // between the probe and the target; null: no gates.
    bool (*gateInTheWay)(void* user, uint8_t kind, const Vector4& probe, const Vector4& target, bool moved) = nullptr;
    void* gateUser = nullptr;
    // Flying passes walls and gates; invulnerable survives dark gates.
    bool isFlying = false;
    bool isInvulnerable = false;

    Vector4 alignedPos;
    float posX = 0.0f, posY = 0.0f;
    float speed = 110.0f;
    float runningModifier = 1.0f;
    float waitAtCornerTimer = 0.0f;
    float prevMovedAmount = 0.0f;
    uint8_t movingDir = NONE;
    uint8_t prevMovingDir = NONE;
    uint8_t lastMovedDir = NONE;
    uint8_t overrideDirection = NONE;
    uint8_t isCapturing = 0;
    int32_t playerCapturedState = 0;
    uint32_t pixelTravelled = 0;
    // Refused crossings of the own line, counted once per grid point.
    uint32_t lineCrossings = 0;
    Vector4 prevLineIntersectionPoint;
    // Blocked moves against walls and gates, counted once per grid point.
    uint32_t wallCollisions = 0;
    Vector4 prevCollisionPoint;
    uint8_t isOverObstacle = 0;
    // Set when a dark gate was in the way of a vulnerable player.
    bool killedByDarkGate = false;
    // Element 0 the start on the edge, then the corners, element count the live
    // end; borrowed storage of LINE_CAPACITY points.
    Vector4* line = nullptr;
    uint32_t lineCount = 0;
    // A walk along the edge (a mouse target): borrowed storage of
    // LINE_CAPACITY points; followed while currPathPoint < pathCount.
    Vector4* path = nullptr;
    uint32_t pathCount = 0;
    uint32_t currPathPoint = 0;

    static Vector4 directionVector(uint8_t direction);

    void setPlayerPosition(const Vector4& point);
    void resetCapturingLine();
    // One pass with the direction held in movingDir (NONE: standing).
    void step(float dt);
    bool tryCloseCapturingLine();
    bool isFollowingPath() const { return path && currPathPoint < pathCount; }
    // The shorter way along the edge from the start to the edge point nearest
    // the target (forward on equal lengths); false when the start is on no
    // edge segment or nothing of the edge is near.
    bool planPathAlongEdge(const Vector4& start, const Vector4& target);
    // The edge index (0: none) and point nearest to the position.
    uint32_t findNearestEdgePoint(const Vector4& position, Vector4* point) const;
    // The crossing of the segment with the edge nearest its start; 0 for none.
    uint32_t findNearestEdgeCrossing(const Vector4& from, const Vector4& to, Vector4* point) const;
    // Whether walls or gates stop the move to the target; a long step may be
    // cut to one grid step short of them (target and step change then).
    bool isMoveBlocked(Vector4& target, const Vector4& direction, const Vector4& current, float& step, bool leaving);
    bool checkWallCollision(const Vector4* wall, uint32_t n, Vector4& target, const Vector4& direction,
                            const Vector4& current, float& step);
    bool checkGatesInTheWay(uint8_t kind, Vector4& target, const Vector4& direction, const Vector4& current,
                            float& step);
};

// The movement with line storage of its own.
struct tTarmol2PlayerMovementWithLine : tTarmol2PlayerMovement {
    tTarmol2PlayerMovementWithLine() { line = storage; }
    tTarmol2PlayerMovementWithLine(const tTarmol2PlayerMovementWithLine&) = delete;
    tTarmol2PlayerMovementWithLine& operator=(const tTarmol2PlayerMovementWithLine&) = delete;
    Vector4 storage[LINE_CAPACITY];
};
