/*
 * Turns two forward distance measurements into steering, gas, brake and nitro for a single car,
 * with results and inputs both held in the script environment's native struct. A step takes one of
 * two paths: the flying start steers along map nodes under a rising speed limit, while the race
 * path casts the rays, corrects them for moving cars and passes the distances to the drive rules.
 * The race path feeds on its own past: the previous free distance, car position, gas and steering
 * values shape the next result. For that reason they are written back only after they have been
 * read.
 */
#include "game/brevoldtrack/car/brevoldtrackaicontrolscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"

#include <cmath>
#include <cstring>

#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "implementation/base/igraph.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "platform/math/vectormath.h"

namespace {

constexpr float NOT_SET = cBrevoldTrackCarControlScriptNativeStruct::NOT_SET;
// Largest angle by which a look-ahead ray is swung, approached as the last free distance nears
// zero.
constexpr float REAIM_DEGREES = 40.0f;
// The rays start this far to each side of the car's position, so they run 1.6 apart.
constexpr float SIDE_OFFSET = 0.8f;

float clamp01(float value)
{
    return clampFloat(value, 0.0f, 1.0f);
}

// A zero vector stays zero instead of dividing by zero, so a car that has not moved shows no
// sideways motion in the drift sum.
Vector3 unit(const Vector3& v)
{
    const float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 nodePosition(IGraphNode* node)
{
    Vector4 p;
    node->getPosition(p);
    return Vector3(p.x, p.y, p.z);
}

// The free distance along one ray, or a negative value when it hits nothing.
float castRay(IPhysics* physics, const Vector3& origin, const Vector3& direction, uint32_t mask,
              IPhysicsComponent** hitObject, Vector3* hitPoint)
{
    // Cleared before the early return, so a miss or an absent physics service leaves the caller
    // with null and not an old hit.
    if (hitObject) *hitObject = nullptr;
    Vector4 hit;
    if (!physics || !physics->raycast(origin, direction, &hit, hitObject, mask)) return -1.0f;
    const Vector3 at(hit.x, hit.y, hit.z);
    if (hitPoint) *hitPoint = at;
    return length(at - origin);
}

} // namespace

cBrevoldTrackAiControlScript::cBrevoldTrackAiControlScript()
{
    if (IIntermediateRender* rays = rayRender.acquire("AiIntermediateRender"))
        if ((rayLines = rays->getLineObject()) != nullptr) rayLines->setColor(1.0f, 0.0f, 0.0f, 1.0f);
    if (IIntermediateRender* log = logRender.acquire("AiLogIntermediateRender")) {
        static const float colours[4][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}};
        // The first list is the one the render already has, the other three are added to it.
        // Colours follow the bar order: green gas, red brake, blue drift, yellow steering.
        for (uint32_t k = 0; k < 4; ++k)
            if ((logLines[k] = k == 0 ? log->getLineObject() : log->addLineObject()) != nullptr)
                logLines[k]->setColor(colours[k][0], colours[k][1], colours[k][2], 1.0f);
    }
}

cBrevoldTrackAiControlScript::~cBrevoldTrackAiControlScript()
{
    rayRender.release();
    logRender.release();
}

// The list pointers are fetched once in the constructor, so the render handle is asked again
// before each use.
IIntermediateLineObject* cBrevoldTrackAiControlScript::debugList(IIntermediateLineObject* list,
                                                                 cDebugRenderHandle& render)
{
    return list && render.get() ? list : nullptr;
}

void cBrevoldTrackAiControlScript::drawBars(const tAi* ai, float gas, float brake, float drift, float steer)
{
    // The four lists share one render, so testing the first stands for the service; the loops
    // below still check each list for null.
    if (!debugList(logLines[0], logRender)) return;
    // A trail drawn every step would grow for as long as the car drives.
    if (++nTrailBars > MAX_TRAIL_BARS) {
        for (IIntermediateLineObject* list : logLines)
            if (list) list->clear();
        // One and not zero, because the bar about to be drawn already counts.
        nTrailBars = 1;
    }
    const Vector3 p(ai->carPosition[0], ai->carPosition[1], ai->carPosition[2]);
    const Vector3 forward(ai->carRotation[0], ai->carRotation[1], ai->carRotation[2]);
    const Vector3 side(ai->carRotation[6], ai->carRotation[7], ai->carRotation[8]);
    const Vector3 bar(0.0f, 2.0f, 0.0f);
    const Vector3 feet[4] = {p + side * 0.1f, p - side * 0.1f, p + forward * 0.1f, p - forward * 0.1f};
    // Gas, brake and drift rise upwards, 2 units at full value, so gas 0.5 draws a bar 1 unit
    // high. Steering lies flat and points towards -side when positive.
    const Vector3 tops[4] = {feet[0] + bar * gas, feet[1] + bar * brake, feet[2] + bar * drift, feet[3] - side * steer};
    for (uint32_t k = 0; k < 4; ++k)
        if (logLines[k])
            logLines[k]->addLine(Vector4(feet[k].x, feet[k].y, feet[k].z, 0.0f),
                                 Vector4(tops[k].x, tops[k].y, tops[k].z, 0.0f));
}

IScriptEnvironment* cBrevoldTrackAiControlScript::createEnvironment()
{
    static const char* method = "cBrevoldTrackAiControlScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackAiControlScriptNativeStruct::STRUCT_NAME);
    // Zeroing also clears maxSpeed, acceleration, brakeDistance and steerDistance, which drive
    // divides by. They have to be filled in before the first race step.
    if (tAi* ai = cBrevoldTrackAiControlScriptNativeStruct::of(environment))
        std::memset(static_cast<void*>(ai), 0, sizeof(*ai));
    return environment;
}

void cBrevoldTrackAiControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}

void cBrevoldTrackAiControlScript::step(IScriptEnvironment* environment)
{
    tAi* ai = cBrevoldTrackAiControlScriptNativeStruct::of(environment);
    if (!ai) return;
    // The reset flag is consumed here, so one request clears the trail once.
    if (ai->carReset == 1) {
        ai->carReset = 0;
        if (debugList(logLines[0], logRender))
            for (IIntermediateLineObject* list : logLines)
                if (list) list->clear();
        nTrailBars = 0;
    }
    // Rays are wiped each step and show the current look only, unlike the bars, which pile up into
    // a trail.
    if (IIntermediateLineObject* rays = debugList(rayLines, rayRender)) rays->clear();
    if (ai->isFlyingStartActive)
        flyingStart(ai);
    else
        raceDrive(ai, cWin32KernelTimer::frameSeconds());
}

// Holds the car to a target speed that grows with elapsedTime and steers it towards the next map
// node, shifted sideways by the car's offset. Without car data nothing is changed.
void cBrevoldTrackAiControlScript::flyingStart(tAi* ai)
{
    auto* car = ai->carData;
    if (!car) return;
    if (car->drivemodifier != 1.0f) car->newDriveModifier = 1.0f;
    ai->aiBrakePedal = 0.0f;
    // The ramp is full once elapsedTime reaches 4, and a NaN time counts as full. At 2, k is 0.5
    // and the target speed 5.135.
    const float k = std::isnan(ai->elapsedTime) ? 1.0f : std::fmin(ai->elapsedTime * 0.25f, 1.0f);
    const float target = k * 10.27f;
    if (target > ai->carSpeed) {
        ai->aiGasPedal = 1.0f;
    } else {
        // A car at or above the target has its recorded speed cut to it, as well as losing the
        // gas.
        ai->carSpeed = target;
        ai->aiGasPedal = 0.0f;
    }
    const Vector3 position(ai->carPosition[0], ai->carPosition[1], ai->carPosition[2]);
    auto* c = static_cast<IGraphNode*>(car->currentMapPoint);
    auto* n = static_cast<IGraphNode*>(car->nextMapPoint);
    // The node after next is looked up in whichever list has n as c's first entry, so the search
    // keeps to one direction along the route. Its position is not used: it only has to exist,
    // otherwise the steering values stay as they were.
    IGraphNode* beyond = nullptr;
    if (c && n) {
        if (c->getNLinks() != 0 && c->getLinks()[0] == n && n->getNLinks() != 0)
            beyond = n->getLinks()[0];
        else if (c->getNLinkedNodes() != 0 && c->getLinkedNodes()[0] == n && n->getNLinkedNodes() != 0)
            beyond = n->getLinkedNodes()[0];
    }
    if (c && n && beyond) {
        const Vector3 side(ai->carRotation[6], ai->carRotation[7], ai->carRotation[8]);
        const Vector3 segment = nodePosition(n) - nodePosition(c);
        const Vector3 d = unit(segment);
        // Horizontal and at right angles to the segment: travel along +x gives +z, the direction
        // of a positive offset.
        const Vector3 lateral = cross(d, Vector3(0.0f, 1.0f, 0.0f));
        const Vector3 t = nodePosition(n) + lateral * ai->offset - position;
        const float e = dot(side, unit(t));
        const float segmentLength = length(segment);
        const float r = segmentLength > 0.0f ? length(t) / segmentLength : 0.0f;
        // Negative steering turns towards +side, as in the race path. The root strengthens small
        // errors and r weakens the steering as the target nears: e = 0.25 and r = 0.5 give -0.25.
        const float steer = -(std::sqrt(std::fabs(e)) * (e < 0.0f ? -1.0f : 1.0f) * r);
        ai->aiSteeringWheel = steer;
        ai->steeringWheel = steer;
    }
    // Kept up to date here too, so the first race step measures its motion from the last
    // flying-start position.
    std::memcpy(lastPosition, ai->carPosition, sizeof(lastPosition));
}

// Measures the free road on both sides and hands it to drive. A miss on either ray ends the step
// early, leaving the pedals, the nitro countdown and the remembered distance and position
// untouched.
void cBrevoldTrackAiControlScript::raceDrive(tAi* ai, float dt)
{
    auto* car = ai->carData;
    if (car && car->drivemodifier != NOT_SET) car->newDriveModifier = NOT_SET;
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    const Vector3 p(ai->carPosition[0], ai->carPosition[1], ai->carPosition[2]);
    const Vector3 forward(ai->carRotation[0], ai->carRotation[1], ai->carRotation[2]);
    const Vector3 side(ai->carRotation[6], ai->carRotation[7], ai->carRotation[8]);
    const uint32_t mask = ai->deathCornerOnMap ? RAY_MASK_DEATH_CORNER : RAY_MASK;

    const Vector3 originA = p + side * SIDE_OFFSET;
    const Vector3 originB = p - side * SIDE_OFFSET;
    IPhysicsComponent* hitA = nullptr;
    IPhysicsComponent* hitB = nullptr;
    float dA = castRay(physics, originA, forward, mask, &hitA, nullptr);
    float dB = castRay(physics, originB, forward, mask, &hitB, nullptr);
    // Nothing ahead at all: keep the last controls.
    if (dA < 0.0f || dB < 0.0f) return;

    // A car in the way that will have moved on by the time we get there is looked past.
    auto lookPast = [&](IPhysicsComponent* hit, const Vector3& origin, float& distance) {
        // A null hit or anything but a car fails this cast, and the measured distance stands.
        auto* other = dynamic_cast<ICarPhysicsComponent*>(hit);
        if (!other || hit->classId != ClassID::PHYSICS_CAR_COMPONENT) return;
        Vector4 velocity, position;
        other->getLinearVelocity(velocity);
        other->getPosition(position);
        Vector3 behind;
        if (castRay(physics, origin, forward, RAY_MASK_PAST_CARS, nullptr, &behind) < 0.0f) return;
        // Compares our time to the point behind the car with that car's own time plus a tenth.
        // With 60 to go at speed 20 we need 3; the other, 40 away at 20, needs 2.2, so it is
        // looked past. The small constant prevents division by zero and makes a stopped car's time
        // huge, so it remains an obstacle.
        const float t1 = length(behind - p) / (ai->carSpeed + 0.0001f);
        const float t2 = length(behind - Vector3(position.x, position.y, position.z)) /
                         (length(Vector3(velocity.x, velocity.y, velocity.z)) + 0.0001f) * 1.1f;
        if (t1 > t2) distance = length(behind - origin);
    };
    lookPast(hitA, originA, dA);
    lookPast(hitB, originB, dB);

    const bool inCorner = ai->deathCornerOnMap && p.x >= -327.0f && p.x <= -174.0f && p.y >= -88.0f && p.y <= 149.0f;
    // Scales the distance below which re-aiming starts: with a steerDistance of 20 it is 50 inside
    // the corner and 8 elsewhere.
    const float k = inCorner ? 2.5f : 0.4f;
    ai->inDeathCorner = inCorner ? 1 : 0;

    const float s0 = ai->aiSteeringWheel;
    // Both values come from earlier steps, so re-aiming needs steering already under way. The flag
    // reaches drive even when the rays differ too much for one to be turned.
    const bool reaim = std::fabs(s0) > 0.1f && ai->steerDistance * k > lastFreeDistance;
    Vector3 directions[2] = {forward, forward};
    // With nearly equal distances neither side stands out, so the ray on the side being steered to
    // is swung outwards and its new distance replaces the old one.
    if (reaim && std::fabs(dA - dB) < 10.0f) {
        // With a steerDistance of 20, k 0.4 and a last free distance of 4, c is 0.5 and the ray
        // turns 20 degrees.
        const float c = clamp01(lastFreeDistance / (ai->steerDistance * k));
        const float angle = (1.0f - c) * REAIM_DEGREES * 3.14159265f / 180.0f;
        if (s0 < 0.0f) {
            const Vector3 turned = forward * std::cos(angle) + side * std::sin(angle);
            directions[0] = turned;
            dA = castRay(physics, originA, turned, RAY_MASK, nullptr, nullptr);
            if (dA < 0.0f) return;
        } else {
            const Vector3 turned = forward * std::cos(angle) - side * std::sin(angle);
            directions[1] = turned;
            dB = castRay(physics, originB, turned, RAY_MASK, nullptr, nullptr);
            if (dB < 0.0f) return;
        }
    }
    if (IIntermediateLineObject* rays = debugList(rayLines, rayRender)) {
        const Vector3 ends[2] = {originA + directions[0] * dA, originB + directions[1] * dB};
        const Vector3 origins[2] = {originA, originB};
        for (uint32_t r = 0; r < 2; ++r)
            rays->addLine(Vector4(origins[r].x, origins[r].y, origins[r].z, 0.0f),
                          Vector4(ends[r].x, ends[r].y, ends[r].z, 0.0f));
    }
    drive(ai, {dA, dB, reaim}, dt);
}

void cBrevoldTrackAiControlScript::drive(tAi* ai, const tLookAhead& look, float dt)
{
    const Vector3 p(ai->carPosition[0], ai->carPosition[1], ai->carPosition[2]);
    const Vector3 side(ai->carRotation[6], ai->carRotation[7], ai->carRotation[8]);
    const Vector3 moved = p - Vector3(lastPosition[0], lastPosition[1], lastPosition[2]);
    const Vector3 motion = unit(moved);
    const bool inCorner = ai->inDeathCorner != 0;
    const float dA = look.dA, dB = look.dB;

    const float L = std::fmin(dA, dB);
    // Speed in km/h against twice maxSpeed, so f is 0.5 at maxSpeed itself.
    const float f = clamp01(ai->carSpeed * 3.6f / (ai->maxSpeed * 2.0f));
    float drift = clamp01(std::fabs(dot(motion, side)) * f);
    // Each rear wheel weighs twice as much as a front one: slips of 0.1 at both fronts, 0.2 and
    // 0.1 at the rear add up to 0.4.
    const float wheels = clamp01((ai->wheelSlipFrontLeft + ai->wheelSlipFrontRight) * 0.5f + ai->wheelSlipRearLeft +
                                 ai->wheelSlipRearRight);
    drift = clamp01(drift + wheels);

    // The distance wanted for full gas grows with speed. At standstill f is 0, and any free road
    // gives an infinite quotient that clamps to 1.
    const float g = clamp01(L / (ai->acceleration * f));
    float gas = clamp01(clamp01(ai->aiGasPedal + g) - drift);
    // With a brakeDistance of 40, f 0.5 and 10 units free, b is 0.5 and so is the brake.
    const float b = clamp01(L / (ai->brakeDistance * f));
    float brake = 1.0f - b;
    // Road that opens up releases the brake and adds gas by frame time; an unchanged or shrinking
    // distance takes the brake's amount off the gas.
    if (L > lastFreeDistance) {
        brake = 0.0f;
        gas += dt;
    } else {
        gas -= brake;
    }
    gas = clamp01(gas);
    // Overrides the rules above so that a slow car gets moving even close to an obstacle.
    if (ai->carSpeed < 10.0f) {
        gas = 1.0f;
        brake = 0.0f;
    }
    // Must follow the comparison above, which needs the previous step's value; the next step's
    // re-aim test reads this one.
    lastFreeDistance = L;

    float steer = 0.0f;
    if (L < ai->steerDistance) {
        // Close to an obstacle the car steers instead of braking, though the gas already lost to
        // the brake is not given back.
        brake = 0.0f;
        const float c = clamp01(L / ai->steerDistance);
        // Half of steerDistance free without drift gives q = 0.5 and a steering strength of 0.75.
        const float q = (1.0f - c) - drift;
        steer = 1.0f - q * q;
        if (dA > dB) steer = -steer;
    } else if (L < 2.0f * ai->steerDistance) {
        // Between one and two steerDistances only a slight correction is made: 30 free with a
        // steerDistance of 20 gives 0.075.
        const float c = clamp01(L / (2.0f * ai->steerDistance));
        steer = 0.1f * c;
        if (dB > dA) steer = -steer;
    }
    if (look.reaimed && ai->carSpeed < 10.0f) {
        if (inCorner) {
            steer = 1.0f;
        } else {
            // The extra steering grows with speed: at 5 it is 0.5, turning 0.75 into 1.25, which
            // the clamp below cuts to 1.
            const float push = clamp01(ai->carSpeed * 0.1f);
            steer += steer < 0.0f ? -push : push;
        }
        steer = clampFloat(steer, -1.0f, 1.0f);
    }

    // Requiring exactly zero keeps a running burn from being restarted; the countdown below ends
    // on exactly zero.
    if (ai->drivingStyle == 1 && ai->canUseNitro && ai->drivemodifier >= 1.0f && ai->nitroUseTime == 0.0f) {
        const bool scoreMode = ai->raceMode == RACE_TYPE_SUDDEN_DEATH || ai->raceMode == RACE_TYPE_RUN_OUT;
        // In the point-based modes the nitro spends points: only a car well ahead on score fires it.
        if (scoreMode) {
            // A missing player or scoring environment counts as a score of 0, leaving the
            // 3000-point minimum to decide.
            IScriptEnvironment* player = ai->playerCarData ? ai->playerCarData->scoringEnvironment : nullptr;
            const float playerScore = player ? brevoldfields::getFloat(player, "score") : 0.0f;
            if (float(ai->score) > playerScore && ai->score > 3000) ai->nitroUseTime = float(krvRand() % 3 + 3);
        } else {
            ai->nitroUseTime = float(krvRand() % 3 + 3);
            if (ai->carData && ai->carData->scoringEnvironment)
                brevoldfields::setFloat(ai->carData->scoringEnvironment, "prevNitroKey", 0.0f);
        }
    }

    // Averaging with the previous wheel position smooths jumps: a steady demand of 1 from 0 gives
    // 0.5, 0.75, then 0.875.
    steer = (steer + ai->steeringWheel) * 0.5f;
    ai->steeringWheel = steer;
    // Fades to zero once the free distance reaches steerDistance, which also keeps the next step
    // from re-aiming on open road.
    ai->aiSteeringWheel = (1.0f - clamp01(L / ai->steerDistance)) * steer;
    if (ai->nitroUseTime > 0.0f) {
        ai->nitroUseTime = std::fmax(ai->nitroUseTime - dt, 0.0f);
        ai->aiNitroKey = 1.0f;
    } else {
        ai->aiNitroKey = 0.0f;
    }
    // Also the starting point of the next step's gas sum, so the pedal builds on its last value.
    ai->aiGasPedal = gas;
    ai->aiBrakePedal = brake;
    drawBars(ai, gas, brake, drift, steer);
    // Stored last, since the motion direction above is taken from the previous position.
    std::memcpy(lastPosition, ai->carPosition, sizeof(lastPosition));
}
