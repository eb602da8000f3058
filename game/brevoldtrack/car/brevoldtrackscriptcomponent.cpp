/*
 * Drives one race car on each resolve: it takes debug keys, runs the optional AI script, mirrors
 * the physics pose into the car's record, applies freshly loaded parameters and carries out
 * resets. The car record in the script environment is the shared state, and most methods read or
 * write it, while a second environment holds the AI's record. Data flows from car and physics into
 * the AI record, through the AI script's step, and back as pedals and steering. The order inside
 * resolve matters, because later steps use the position and flags left by earlier ones.
 */
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"

#include <cmath>
#include <cstring>

#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/car/brevoldtrackcarcontrolscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "implementation/base/igraph.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "platform/math/vectormath.h"

namespace {

constexpr float NOT_SET = cBrevoldTrackCarControlScriptNativeStruct::NOT_SET;
// Handed to the attached cameras' suppressShake after a reset; the follow cameras' blockShake
// takes no such value.
constexpr float RESET_SHAKE_BLOCK = 1.5f;

Vector3 nodePosition(IGraphNode* node)
{
    Vector4 p;
    node->getPosition(p);
    return Vector3(p.x, p.y, p.z);
}

// The node after `node` in the race direction.
IGraphNode* nextOnRoute(IGraphNode* node)
{
    if (!node) return nullptr;
    // The first link counts as the route, so at a fork the other links play no part. A node
    // without links gives null, which ends a walk.
    if (node->getNLinkedNodes() > 0) return node->getLinkedNodes()[0];
    return nullptr;
}

// A zero vector comes back as zero instead of dividing by its length. routeResetPoint relies on
// this when the projected point falls exactly on a node: the dot product is then 0 and neither
// clamp applies.
Vector3 unit(const Vector3& v)
{
    const float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace

cBrevoldTrackScriptComponent::cBrevoldTrackScriptComponent()
{
    classId = ClassID::CAR_SCRIPT_COMPONENT;
}

cBrevoldTrackScriptComponent::~cBrevoldTrackScriptComponent()
{
    // The control script's exit and its environment go with the base.
    if (aiScript && aiEnvironment) aiScript->destroyEnvironment(aiEnvironment);
    aiEnvironment = nullptr;
}

// The old environment is destroyed through the script that created it, so this must happen before
// aiScript is replaced. Passing null leaves the car without an AI script or environment.
void cBrevoldTrackScriptComponent::setAiScript(IScript* script)
{
    if (aiScript && aiEnvironment) aiScript->destroyEnvironment(aiEnvironment);
    aiScript = script;
    aiEnvironment = script ? script->createEnvironment() : nullptr;
}

// Timer and input are linked to this component even when it has no script; a service that isn't
// registered is skipped. The base adds its own links only when a script is set, and remove mirrors
// this, so the script should still be set when remove runs.
void cBrevoldTrackScriptComponent::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->addLink(timer, this, 1, 0);
    if (auto* input = kernelService<IDependencyNode>(ClassID::INPUT)) graph->addLink(input, this, 1, 0);
    if (script) cScriptComponent::insert(graph, value);
}

void cBrevoldTrackScriptComponent::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, this);
    if (auto* input = kernelService<IDependencyNode>(ClassID::INPUT)) graph->removeLink(input, this);
    if (script) cScriptComponent::remove(graph);
}

// Marks the component valid first and returns true on every path, so a car without an environment
// or record simply does nothing.
bool cBrevoldTrackScriptComponent::resolve()
{
    valid = 1;
    if (!environment) return true;
    environment->commitChanges();
    tCar* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!car) return true;
    tAi* ai = cBrevoldTrackAiControlScriptNativeStruct::of(aiEnvironment);

    // Any non-zero key value flips the driver on this pass. The score is filled before
    // stepAiDriver runs further down, so an AI that has just been switched on already sees it when
    // its nitro is decided.
    if (car->keyAiControl != 0.0f) {
        car->aiControl = car->aiControl ? 0 : 1;
        if (ai) ai->drivemodifier = 2.0f;
        if (tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment))
            scoring->score = 10000.0f;
        const char* driver = car->aiControl ? "the AI" : "the keys";
        KLOG_MSG(MODULE_GAME, "cBrevoldTrackScriptComponent::resolve", "Debug: the car is driven by %s", driver);
        // A run for the automatic user tests logs its triggers alone: a tester's
        // toggle must show there as well.
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackScriptComponent::resolve", "Debug: the car is driven by %s", driver);
    }
    // The camera is switched only when the global loop component is running the same environment
    // this car refers to, and its script really is the loop script. Otherwise the key does
    // nothing.
    if (car->keyChangeCamera != 0.0f && loopEnvironment && globalLoopScriptComponent &&
        globalLoopScriptComponent->getEnvironment() == loopEnvironment)
        if (IScriptResource* resource = globalLoopScriptComponent->getResource())
            if (auto* loop = dynamic_cast<cBrevoldTrackLoopScript*>(resource->getScript()))
                loop->switchPlayerCamera(loopEnvironment, nullptr);
    // Cleared on every pass and set again by stepAiDriver once the AI has stepped, so it tells
    // whether this pass's pedals came from the AI.
    car->aiDrive = 0;
    if (car->aiControl == 1 && ai) {
        stepAiDriver(car, ai);
        car->inDeathCorner = ai->inDeathCorner;
    }

    // Copied before the reset below, since routeResetPoint projects worldPosition onto the route.
    // The rotation is flattened row by row into nine floats, so row 1 fills elements 3 to 5.
    if (carPhysics) {
        Vector4 position;
        carPhysics->getPosition(position);
        Vector4 rows[3];
        carPhysics->getRotation(rows);
        car->worldPosition[0] = position.x;
        car->worldPosition[1] = position.y;
        car->worldPosition[2] = position.z;
        for (int r = 0; r < 3; ++r) {
            car->worldRotation[r * 3 + 0] = rows[r].x;
            car->worldRotation[r * 3 + 1] = rows[r].y;
            car->worldRotation[r * 3 + 2] = rows[r].z;
        }
    }

    // Runs once per load: the flag is cleared at the end, and the AI, engine and GPS each get
    // their own reset flag.
    if (car->environmentLoaded) {
        applyCarPhysicsParameters();
        cBrevoldTrackCarControlScript::applyConfiguration(car);
        if (ai) ai->carReset = 1;
        car->resetEngine = 1;
        car->resetGPS = 1;
        car->environmentLoaded = 0;
    }

    // A maximum distance of zero switches the rubber band off, which also keeps it from being a
    // divisor of zero. The result reaches the AI record on the next pass, as stepAiDriver has
    // already run.
    if (car->aiControl == 1 && car->maxDistanceFromPlayerCar != 0.0f) updateRubberBand(car, ai);
    if (car->resetCar) resetCar(car);
    return true;
}

// Sets drivemodifier from the car's distance to the player, which is negative when the car is
// behind. Strictly between back and front it is 1.0; outside, it is 2.0 minus a ratio clamped to
// 0..2. With a desired distance of 150 and a maximum of 200, front is 50: at d = 50 the modifier
// is 2.0, at d = 150 it is 1.5, and from d = 450 it is 0.
void cBrevoldTrackScriptComponent::updateRubberBand(tCar* car, const tAi* ai)
{
    float back = car->desiredDistanceFromPlayerBackward;
    float backMax = car->maxDistanceFromPlayerCarBackward;
    // While the player's car has nitro, the backward limits come from their nitro variants.
    if (ai && ai->playerCarData && ai->playerCarData->nitroLevel != 0.0f) {
        back = car->desiredDistanceFromPlayerBackwardNitro;
        backMax = car->maxDistanceFromPlayerCarBackwardNitro;
    }
    const float d = car->distanceFromPlayerCar;
    const float front = car->desiredDistanceFromPlayerCar - 100.0f;
    back -= 100.0f;
    if (front > d && d > back) {
        car->drivemodifier = 1.0f;
    } else {
        // Behind the band d - back is zero or negative, so the ratio rises above 0 only if backMax
        // is negative too.
        const float k = d >= front ? (d - front) / car->maxDistanceFromPlayerCar : (d - back) / backMax;
        car->drivemodifier = 2.0f - clampFloat(k, 0.0f, 2.0f);
    }
    // A value other than NOT_SET overrides whatever the distance gave.
    if (car->newDriveModifier != NOT_SET) car->drivemodifier = car->newDriveModifier;
}

// Finds where on the route to put the car back: its position projected onto the segment from
// current to next, kept between the two nodes and raised by 1. The outputs are written only when
// it returns true; online cars and cars without both map points get false.
bool cBrevoldTrackScriptComponent::routeResetPoint(const tCar* car, Vector3* point, Vector3* direction,
                                                   IGraphNode** currentOut, IGraphNode** nextOut)
{
    auto* current = static_cast<IGraphNode*>(car->currentMapPoint);
    auto* next = static_cast<IGraphNode*>(car->nextMapPoint);
    if (!current || !next || car->onlineCar != 0) return false;
    Vector3 position(car->worldPosition[0], car->worldPosition[1], car->worldPosition[2]);
    if (car->aiControl != 0 && car->wrongWayTime > 2.0f && car->distanceFromPlayerCar < -200.0f) {
        // Far behind the player: the car comes back further up the route.
        float remaining = -car->distanceFromPlayerCar - 200.0f;
        Vector3 a = nodePosition(current);
        // A broken ring (a node without a successor) ends the walk where it is.
        for (uint32_t guard = 0; remaining > 0.0f && next && guard < 100000; ++guard) {
            a = nodePosition(current);
            remaining -= length(nodePosition(next) - a);
            current = next;
            next = nextOnRoute(next);
        }
        position = a;
        // Without a successor there is no segment to project onto, so resetCar falls back to a
        // plain resetPose.
        if (!next) return false;
    }
    const Vector3 a = nodePosition(current);
    const Vector3 b = nodePosition(next);
    const Vector3 dir = unit(b - a);
    // The two checks below clamp p to the segment: before a it becomes a, past b it becomes b.
    // After a walk on a straight road, position lies behind the new current node, so the car lands
    // on that node.
    Vector3 p = a + dir * dot(position - a, dir);
    if (dot(dir, unit(p - a)) < 0.0f)
        p = a;
    else if (dot(unit(a - b), unit(p - b)) < 0.0f)
        p = b;
    p.y += 1.0f;
    *point = p;
    *direction = dir;
    *currentOut = current;
    *nextOut = next;
    return true;
}

void cBrevoldTrackScriptComponent::resetCar(tCar* car)
{
    Vector3 p, dir;
    IGraphNode* current = nullptr;
    IGraphNode* next = nullptr;
    if (carPhysics && routeResetPoint(car, &p, &dir, &current, &next)) {
        const Vector3 up(0.0f, 1.0f, 0.0f);
        // Rows are the body's forward, up and third axes as the physics car takes them.
        Vector4 rows[3] = {Vector4(dir, 0.0f), Vector4(up, 0.0f), Vector4(cross(dir, up), 0.0f)};
        // Placed and at rest; the script keeps driving it (a plain pose would hand it to outside control).
        carPhysics->setStartPose(Vector4(p, 1.0f), rows);
        // resetPose takes no pose itself, so the start pose has to be set first.
        carPhysics->resetPose();
        // The record is moved along with the body, so code reading it later in the pass gets the
        // new place and route segment, not the old ones.
        car->worldPosition[0] = p.x;
        car->worldPosition[1] = p.y;
        car->worldPosition[2] = p.z;
        car->currentMapPoint = current;
        car->nextMapPoint = next;
    } else if (carPhysics) {
        carPhysics->resetPose();
    }
    car->wrongWayTime = 0.0f;
    car->resetCar = 0;
    // The jump to the new place would otherwise reach the cameras as shake. Null entries in either
    // list are skipped.
    for (cBrevoldTrackFollowCamera* camera : car->followCameras)
        if (camera) camera->blockShake();
    for (uint32_t i = 0; car->attachedCameras && i < car->nAttachedCamera; ++i)
        if (ICameraAttached* camera = car->attachedCameras[i]) camera->suppressShake(RESET_SHAKE_BLOCK);
}

// Fills the AI record, steps the AI script and copies its controls back to the car. If the script,
// environment or physics is absent it returns early, leaving aiDrive at 0 and the pedals as they
// were.
void cBrevoldTrackScriptComponent::stepAiDriver(tCar* car, tAi* ai)
{
    if (!aiScript || !aiEnvironment || !carPhysics) return;
    ai->wheelSlipFrontLeft = car->wheelSlipFrontLeft;
    ai->wheelSlipFrontRight = car->wheelSlipFrontRight;
    ai->wheelSlipRearLeft = car->wheelSlipRearLeft;
    ai->wheelSlipRearRight = car->wheelSlipRearRight;
    // The nitro is paid with the car's score: no score, no nitro.
    const tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment);
    const int32_t score = scoring ? brevoldfields::toInt(scoring->score) : 0;
    if (score == 0) ai->aiNitroKey = 0.0f;
    if (car->nitroLevel == 0.0f) ai->nitroUseTime = 0.0f;
    // The score must exceed the charge threshold: with 500 needed, 500 is not enough and 501 is. A
    // nitro key already down keeps nitro usable below the threshold until the score reaches 0. A
    // player drivemodifier of exactly 1.0 rules nitro out in either case.
    const bool charged = scoring && score > scoring->pointsNeededToChargeNitro;
    ai->canUseNitro =
        (charged || ai->aiNitroKey != 0.0f) && (!ai->playerCarData || ai->playerCarData->drivemodifier != 1.0f) ? 1 : 0;
    ai->score = score;
    // Cleared after canUseNitro is worked out, so a key still down at an empty level counts there
    // for this pass.
    if (car->nitroLevel == 0.0f) ai->aiNitroKey = 0.0f;
    ai->drivemodifier = car->drivemodifier;
    Vector4 velocity;
    // Pose and speed are read from the physics directly, because the car record still holds the
    // previous pass's position at this point.
    carPhysics->getLinearVelocity(velocity);
    ai->carSpeed = length(Vector3(velocity.x, velocity.y, velocity.z));
    Vector4 position;
    carPhysics->getPosition(position);
    ai->carPosition[0] = position.x;
    ai->carPosition[1] = position.y;
    ai->carPosition[2] = position.z;
    Vector4 rows[3];
    carPhysics->getRotation(rows);
    for (int r = 0; r < 3; ++r) {
        ai->carRotation[r * 3 + 0] = rows[r].x;
        ai->carRotation[r * 3 + 1] = rows[r].y;
        ai->carRotation[r * 3 + 2] = rows[r].z;
    }
    // Everything the AI reads has to be written before this commit and step; the controls below
    // are its results.
    aiEnvironment->commitChanges();
    aiScript->step(aiEnvironment);

    car->aiDrive = 1;
    // Effect scripts that don't declare nitroKey are left alone.
    if (car->effectScriptEnvironment && car->effectScriptEnvironment->hasParameter("nitroKey"))
        car->effectScriptEnvironment->writeField("nitroKey", ai->aiNitroKey,
                                                 "cBrevoldTrackScriptComponent::stepAiDriver");
    car->gasPedal = ai->aiGasPedal;
    car->brakePedal = ai->aiBrakePedal;
    car->steerAngle = ai->aiSteeringWheel;
    car->keyNitroControl = ai->aiNitroKey;
}

// Pushes the loaded tuning values into the AI record and the physics car. The two parts are
// independent, so a car without AI still gets its physics and the other way round.
void cBrevoldTrackScriptComponent::applyCarPhysicsParameters()
{
    tCar* car = cBrevoldTrackCarControlScriptNativeStruct::of(environment);
    if (!car) return;
    tAi* ai = cBrevoldTrackAiControlScriptNativeStruct::of(aiEnvironment);
    if (ai) {
        ai->brakeDistance = car->brakeDistance;
        ai->acceleration = car->acceleration;
        ai->steerDistance = car->steerDistance;
        ai->maxSpeed = car->maxSpeed;
    }
    if (ICarPhysicsComponent* p = carPhysics) {
        p->setCenterOfMass(car->centreOfMassX, car->centreOfMassY, car->centreOfMassZ);
        p->setBodyDimension(car->bodyDimensionX, car->bodyDimensionY, car->bodyDimensionZ);
        p->setBodyLocalPose(car->bodyLocalPoseX, car->bodyLocalPoseY, car->bodyLocalPoseZ);
        p->setWheelMass(car->wheelMass);
        p->setWheelRadius(car->wheelRadius);
        p->setWheelbase(car->wheelbase);
        p->setTrackFront(car->trackFront);
        p->setTrackRear(car->trackRear);
        p->setMass(car->mass);
        // One multiplier scales both axles' springs: 1.5 with a front spring of 20000 gives 30000.
        p->setSuspensionFront(car->damperFront, car->springmultiplier * car->springFront, car->targetValueFront,
                              car->suspensionTravelFront);
        p->setSuspensionRear(car->damperRear, car->springmultiplier * car->springRear, car->targetValueRear,
                             car->suspensionTravelRear);
        p->setLongitudalTireFunctionFront(car->longitudalExtremumSlipFront, car->longitudalExtremumValueFront,
                                          car->longitudalAsymptoteSlipFront, car->longitudalAsymptoteValueFront,
                                          car->longitudalStiffnessFront);
        p->setLongitudalTireFunctionRear(car->longitudalExtremumSlipRear, car->longitudalExtremumValueRear,
                                         car->longitudalAsymptoteSlipRear, car->longitudalAsymptoteValueRear,
                                         car->longitudalStiffnessRear);
        p->setLateralTireFunctionFront(car->lateralExtremumSlipFront, car->lateralExtremumValueFront,
                                       car->lateralAsymptoteSlipFront, car->lateralAsymptoteValueFront,
                                       car->lateralStiffnessFront);
        p->setLateralTireFunctionRear(car->lateralExtremumSlipRear, car->lateralExtremumValueRear,
                                      car->lateralAsymptoteSlipRear, car->lateralAsymptoteValueRear,
                                      car->lateralStiffnessRear);
        // Reduces the float to its low byte: 2.7 gives 2, 300 gives 44 and -1 gives 255. Infinite,
        // NaN and huge values become 0 before the cast, since converting a float that doesn't fit
        // the integer type is undefined.
        auto changing = [](float value) -> uint8_t {
            if (!std::isfinite(value) || std::fabs(value) >= 2.0e9f) return 0;
            return uint8_t(int64_t(value) & 0xFF);
        };
        p->setLateralTireChangeFront(changing(car->lateralTireFunctionChangingParamFront), car->lateralFrontMultiplier,
                                     car->maxSpeed);
        p->setLateralTireChangeRear(changing(car->lateralTireFunctionChangingParamRear), car->lateralRearMultiplier,
                                    car->maxSpeed);
        // Comes after all the setters, so the car starts again from its pose with the complete new
        // setup.
        p->resetPose();
    }
    // Style 2 means a random pick between the first two styles, drawn again on each load; other
    // values pass through unchanged.
    if (ai) ai->drivingStyle = car->drivingStyle == 2 ? krvRand() % 2 : car->drivingStyle;
}

// Nothing here keeps the new object, so the caller takes it over.
cBase* createBrevoldTrackScriptComponent()
{
    return new cBrevoldTrackScriptComponent();
}
