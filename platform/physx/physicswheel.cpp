#include <algorithm>
#include <cmath>

#include "platform/physx/btphysx.h"

namespace {

// Pushes an overdrawn suspension back out by this share of its overrun per step.
constexpr btScalar STOP_CORRECTION = 0.2f;
// Below this ground speed a slip ratio or angle is taken against it instead.
constexpr btScalar MIN_RATIO_SPEED = 1.0f;

// The closest shape of another actor along the wheel's ray that the wheel
// may touch: its group collides with the wheel's and the masks pass.
struct cWheelRay : cClosestShapeRay {
    cWheelRay(const cBtShape& w, const btVector3& f, const btVector3& t) : cClosestShapeRay(f, t), wheel(w) {}

    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<cBtActor*>(object->getUserPointer());
        if (!actor || actor == &wheel.actor || actor->readActorFlag(NX_AF_DISABLE_COLLISION)) return true;
        const cBtScene& scene = wheel.actor.scene;
        for (NxShape* s : actor->shapes) {
            auto* shape = static_cast<cBtShape*>(s);
            if (!shape->shape || (shape->flags & (NX_SF_DISABLE_COLLISION | NX_SF_DISABLE_RAYCASTING))) continue;
            if (!scene.groupCollision[wheel.group][shape->group]) continue;
            if (!scene.masksPass(wheel.groupsMask, shape->groupsMask)) continue;
            testShape(object, shape);
        }
        return true;
    }

    const cBtShape& wheel;
};

// The direction projected onto the ground plane, or as it is when it stands
// on the plane's normal.
btVector3 onPlane(const btVector3& direction, const btVector3& normal)
{
    btVector3 projected = direction - normal * direction.dot(normal);
    btScalar length = projected.length();
    return length > 1e-6f ? projected / length : direction;
}

btVector3 velocityAt(const cBtActor* actor, const btVector3& point)
{
    if (!actor || !actor->isDynamic()) return btVector3(0.0f, 0.0f, 0.0f);
    return actor->body->getVelocityInLocalPoint(point - actor->body->getCenterOfMassPosition());
}

// The impulse along direction at point on the wheel's actor, and its
// reaction on the other actor when that one moves.
void push(cBtActor& own, cBtActor* other, const btVector3& point, const btVector3& impulse)
{
    own.body->applyImpulse(impulse, point - own.body->getCenterOfMassPosition());
    if (other && other->isDynamic()) {
        other->body->applyImpulse(-impulse, point - other->body->getCenterOfMassPosition());
        other->body->activate(true);
    }
}

btScalar denominator(const cBtActor& own, const cBtActor* other, const btVector3& point, const btVector3& direction)
{
    btScalar d = own.body->computeImpulseDenominator(point, direction);
    if (other && other->isDynamic()) d += other->body->computeImpulseDenominator(point, direction);
    return d;
}

} // namespace

tBtWheel::tBtWheel(const NxWheelShapeDesc& desc)
    : radius(desc.radius), suspensionTravel(desc.suspensionTravel), suspension(desc.suspension),
      longitudal(desc.longitudalTireForceFunction), lateral(desc.lateralTireForceFunction),
      inverseWheelMass(desc.inverseWheelMass), flags(desc.wheelFlags), motorTorque(desc.motorTorque),
      brakeTorque(desc.brakeTorque), steerAngle(desc.steerAngle), contactModify(desc.wheelContactModify)
{
}

bool cBtShape::requireWheel(const char* operation) const
{
    if (wheel) return true;
    physxReport(actor.scene.output(), NXE_INVALID_OPERATION, __FILE__, __LINE__, "NxWheelShape::%s: not a wheel",
                operation);
    return false;
}

namespace {

// A wheel value the caller gave, or a report when it is out of range.
bool accept(const cBtShape& shape, const char* operation, bool valid)
{
    if (!shape.requireWheel(operation)) return false;
    if (!valid)
        physxReport(shape.actor.scene.output(), NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "NxWheelShape::%s: invalid value", operation);
    return valid;
}

} // namespace

void cBtShape::setRadius(NxReal value)
{
    if (accept(*this, "setRadius", value > 0.0f && std::isfinite(value))) wheel->radius = value;
}

void cBtShape::setSuspensionTravel(NxReal value)
{
    if (accept(*this, "setSuspensionTravel", value >= 0.0f && std::isfinite(value))) wheel->suspensionTravel = value;
}

void cBtShape::setSuspension(const NxSpringDesc& spring)
{
    if (accept(*this, "setSuspension", spring.isValid())) wheel->suspension = spring;
}

void cBtShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    if (accept(*this, "setLongitudalTireForceFunction", function.isValid())) wheel->longitudal = function;
}

NxTireFunctionDesc cBtShape::getLongitudalTireForceFunction() const
{
    return wheel ? wheel->longitudal : NxTireFunctionDesc();
}

void cBtShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    if (accept(*this, "setLateralTireForceFunction", function.isValid())) wheel->lateral = function;
}

NxTireFunctionDesc cBtShape::getLateralTireForceFunction() const
{
    return wheel ? wheel->lateral : NxTireFunctionDesc();
}

void cBtShape::setInverseWheelMass(NxReal value)
{
    if (accept(*this, "setInverseWheelMass", value > 0.0f && std::isfinite(value))) wheel->inverseWheelMass = value;
}

void cBtShape::setWheelFlags(NxU32 value)
{
    if (requireWheel("setWheelFlags")) wheel->flags = value;
}

namespace {

// A change that turns or drives the wheel wakes its actor, as a force does.
void wakeFor(cBtShape& shape, NxReal before, NxReal after)
{
    if (before != after && shape.actor.isDynamic()) shape.actor.body->activate(true);
}

} // namespace

void cBtShape::setMotorTorque(NxReal value)
{
    if (!accept(*this, "setMotorTorque", std::isfinite(value))) return;
    wakeFor(*this, wheel->motorTorque, value);
    wheel->motorTorque = value;
}

void cBtShape::setBrakeTorque(NxReal value)
{
    if (accept(*this, "setBrakeTorque", value >= 0.0f && std::isfinite(value))) wheel->brakeTorque = value;
}

void cBtShape::setSteerAngle(NxReal value)
{
    if (!accept(*this, "setSteerAngle", std::isfinite(value))) return;
    wakeFor(*this, wheel->steerAngle, value);
    wheel->steerAngle = value;
}

void cBtShape::setAxleSpeed(NxReal value)
{
    if (!accept(*this, "setAxleSpeed", std::isfinite(value))) return;
    wakeFor(*this, wheel->axleSpeed, value);
    wheel->axleSpeed = value;
}

void cBtShape::setUserWheelContactModify(NxUserWheelContactModify* callback)
{
    if (requireWheel("setUserWheelContactModify")) wheel->contactModify = callback;
}

NxShape* cBtShape::getContact(NxWheelContactData& data) const
{
    data = wheel ? wheel->contact : NxWheelContactData();
    return wheel ? wheel->contactShape : nullptr;
}

void cBtShape::touchWheel(btScalar dt)
{
    tBtWheel& w = *wheel;
    tBtWheel::tStep& t = w.step;
    const btTransform frame = worldTransform();
    const btMatrix3x3& basis = frame.getBasis();
    t.up = basis.getColumn(1);
    const btScalar sinSteer = std::sin(w.steerAngle), cosSteer = std::cos(w.steerAngle);
    const btVector3 forward = basis * btVector3(sinSteer, 0.0f, cosSteer);
    const btVector3 axle = basis * btVector3(cosSteer, 0.0f, -sinSteer);
    t.inertia = 0.5f * w.radius * w.radius / w.inverseWheelMass;
    t.override_ = (w.flags & NX_WF_AXLE_SPEED_OVERRIDE) != 0;

    // The axle: motor torque, then the brake towards standstill. A brake
    // that stops the axle keeps the rest of its hold (an angular impulse)
    // against the tire.
    t.hold = 0.0f;
    if (!t.override_) {
        w.axleSpeed += w.motorTorque * dt / t.inertia;
        btScalar slowdown = w.brakeTorque * dt / t.inertia;
        if (std::fabs(w.axleSpeed) <= slowdown) {
            t.hold = (slowdown - std::fabs(w.axleSpeed)) * t.inertia;
            w.axleSpeed = 0.0f;
        } else {
            w.axleSpeed -= std::copysign(slowdown, w.axleSpeed);
        }
    }
    t.held = !t.override_ && w.axleSpeed == 0.0f && t.hold > 0.0f;

    const btScalar length = w.suspensionTravel + w.radius;
    const btVector3 origin = frame.getOrigin();
    cWheelRay ray(*this, origin, origin - t.up * length);
    actor.scene.broadphase.rayTest(ray.from, ray.to, ray);
    w.contactShape = nullptr;
    w.contact = NxWheelContactData();
    if (!ray.best) return;

    t.other = &ray.best->actor;
    t.point = ray.point;
    btVector3 normal = ray.normal;
    if (normal.length2() > 0.0f) normal.normalize();
    if (normal.dot(t.up) < 0.0f) normal = -normal;
    if (normal.length2() == 0.0f) normal = t.up;
    t.extension = ray.bestFraction * length - w.radius;
    btVector3 velocity = velocityAt(&actor, t.point) - velocityAt(t.other, t.point);
    btScalar compression = w.suspensionTravel - t.extension;
    btScalar spring = w.suspension.spring * (std::min(compression, w.suspensionTravel) -
                                             w.suspension.targetValue * w.suspensionTravel);
    t.normalForce = std::max(btScalar(0.0f), spring - w.suspension.damper * velocity.dot(t.up));

    t.longitudal = onPlane(forward, normal);
    t.lateral = onPlane(axle, normal);
    btScalar groundSpeed = velocity.dot(t.longitudal);
    btScalar slipSpeed = w.axleSpeed * w.radius - groundSpeed;
    btScalar sideSpeed = velocity.dot(t.lateral);
    btScalar ratioBase = std::max(std::fabs(groundSpeed), MIN_RATIO_SPEED);

    NxWheelContactData& c = w.contact;
    c.contactPoint = fromBt(t.point);
    c.contactNormal = fromBt(normal);
    c.longitudalDirection = fromBt(t.longitudal);
    c.lateralDirection = fromBt(t.lateral);
    c.contactForce = t.normalForce;
    c.longitudalSlip = (w.flags & NX_WF_INPUT_LNG_SLIPVELOCITY) ? slipSpeed : slipSpeed / ratioBase;
    c.lateralSlip = (w.flags & NX_WF_INPUT_LAT_SLIPVELOCITY) ? sideSpeed : std::atan2(sideSpeed, ratioBase);
    c.otherShapeMaterialIndex = ray.best->material;
    c.contactPosition = t.extension;
    w.contactShape = ray.best;

    if (w.contactModify) {
        NxVec3 p = c.contactPoint, n = c.contactNormal;
        NxReal position = c.contactPosition, force = c.contactForce;
        NxMaterialIndex material = c.otherShapeMaterialIndex;
        if (!w.contactModify->onWheelContact(this, p, n, position, force, ray.best, material, 0)) {
            w.contactShape = nullptr;
            w.contact = NxWheelContactData();
            return;
        }
        // The callback may have released actors: the touched one is looked up again.
        const std::vector<NxActor*>& actors = actor.scene.actors;
        if (std::find(actors.begin(), actors.end(), t.other) == actors.end() || !w.contactShape) {
            w.contactShape = nullptr;
            w.contact = NxWheelContactData();
            return;
        }
        t.point = toBt(p);
        if (n.magnitudeSquared() > 0.0f && std::isfinite(n.magnitudeSquared())) normal = toBt(n).normalized();
        t.normalForce = std::isfinite(force) ? std::max(NxReal(0.0f), force) : 0.0f;
        c.contactPoint = p;
        c.contactNormal = fromBt(normal);
        c.contactPosition = position;
        c.otherShapeMaterialIndex = material;
    }
    // The suspension pushes along the ground's normal unless the wheel's
    // own axis is asked for.
    t.push = (w.flags & NX_WF_WHEEL_AXIS_CONTACT_NORMAL) ? t.up : normal;
}

void cBtShape::pushWheel(btScalar dt)
{
    tBtWheel& w = *wheel;
    tBtWheel::tStep& t = w.step;
    if (!w.contactShape) return;
    push(actor, t.other, t.point, t.push * (t.normalForce * dt));
    // Beyond full compression the wheel stands like a rigid contact.
    if (t.extension < 0.0f) {
        btScalar approach = (velocityAt(&actor, t.point) - velocityAt(t.other, t.point)).dot(t.push);
        btScalar wanted = -approach - STOP_CORRECTION * t.extension / dt;
        if (wanted > 0.0f) {
            btScalar impulse = wanted / denominator(actor, t.other, t.point, t.push);
            push(actor, t.other, t.point, t.push * impulse);
            t.normalForce += impulse / dt;
        }
    }
    w.contact.contactForce = t.normalForce;
}

void cBtShape::gripWheel(btScalar dt)
{
    tBtWheel& w = *wheel;
    tBtWheel::tStep& t = w.step;
    if (!w.contactShape) return;
    NxWheelContactData& c = w.contact;
    // The tire: the force the slip asks for over the step, no more than what
    // brings the slip velocity to zero.
    btVector3 velocity = velocityAt(&actor, t.point) - velocityAt(t.other, t.point);
    btScalar slipSpeed = w.axleSpeed * w.radius - velocity.dot(t.longitudal);
    btScalar wanted = w.longitudal.hermiteEval(std::fabs(c.longitudalSlip)) * w.longitudal.stiffnessFactor * dt;
    btScalar ground = denominator(actor, t.other, t.point, t.longitudal);
    btScalar impulse;
    if (t.override_) {
        impulse = std::copysign(std::min(wanted, std::fabs(slipSpeed) / ground), slipSpeed);
    } else {
        // A held axle stays still while the brake's hold lasts; beyond it
        // the brake slips and the rest of the impulse turns the axle.
        impulse = t.held ? std::copysign(std::min(wanted, std::fabs(slipSpeed) / ground), slipSpeed) : 0.0f;
        if (!t.held || std::fabs(impulse) * w.radius > t.hold) {
            btScalar give = ground + w.radius * w.radius / t.inertia;
            btScalar hold = t.held ? t.hold : 0.0f;
            impulse = std::copysign(std::min(wanted, (std::fabs(slipSpeed) + hold * w.radius / t.inertia) / give),
                                    slipSpeed);
            w.axleSpeed +=
                (-impulse * w.radius + std::copysign(std::min(hold, std::fabs(impulse) * w.radius), impulse)) /
                t.inertia;
        }
    }
    push(actor, t.other, t.point, t.longitudal * impulse);
    c.longitudalImpulse = impulse;

    velocity = velocityAt(&actor, t.point) - velocityAt(t.other, t.point);
    btScalar sideSpeed = velocity.dot(t.lateral);
    wanted = w.lateral.hermiteEval(std::fabs(c.lateralSlip)) * w.lateral.stiffnessFactor * dt;
    impulse = -std::copysign(
        std::min(wanted, std::fabs(sideSpeed) / denominator(actor, t.other, t.point, t.lateral)), sideSpeed);
    push(actor, t.other, t.point, t.lateral * impulse);
    c.lateralImpulse = impulse;
}

void cBtScene::forgetWheelContacts(const cBtActor& gone)
{
    for (NxActor* a : actors)
        for (NxShape* s : static_cast<cBtActor*>(a)->shapes) {
            auto* shape = static_cast<cBtShape*>(s);
            if (shape->wheel && shape->wheel->contactShape && &shape->wheel->contactShape->getActor() == &gone) {
                shape->wheel->contactShape = nullptr;
                shape->wheel->contact = NxWheelContactData();
            }
        }
}

void stepWheels(btDynamicsWorld* world, btScalar timeStep)
{
    auto* scene = static_cast<cBtScene*>(world->getWorldUserInfo());
    scene->applyDeferredForces(timeStep);
    if (timeStep > 0.0f && scene->nWheels) stepWheelsOf(*scene, timeStep);
    // The collision detection of the step comes next.
    scene->cleanPendingPairs();
}

void stepWheelsOf(cBtScene& scene, btScalar timeStep)
{
    // A wheel's contact callback may change the scene's actors: the wheeled
    // actors are taken first, and each is skipped once released.
    std::vector<cBtActor*>& actors = scene.wheelActors;
    actors.clear();
    for (NxActor* a : scene.actors)
        if (static_cast<cBtActor*>(a)->nWheels) actors.push_back(static_cast<cBtActor*>(a));
    scene.watchReleases(true);
    for (cBtActor* actor : actors) {
        if (scene.released(actor)) continue;
        if (!actor->dynamic || !actor->body->isActive() || actor->body->isKinematicObject()) continue;
        // Every wheel measures the actor as the step found it, so that no
        // wheel's push biases the next one's suspension; the tires then
        // grip one after the other.
        std::vector<cBtShape*>& wheels = scene.wheelShapes;
        wheels.clear();
        for (NxShape* s : actor->shapes)
            if (static_cast<cBtShape*>(s)->wheel) wheels.push_back(static_cast<cBtShape*>(s));
        if (wheels.empty()) continue;
        for (cBtShape* wheel : wheels) wheel->touchWheel(timeStep);
        // A callback may have released this actor.
        if (scene.released(actor)) continue;
        for (cBtShape* wheel : wheels) wheel->pushWheel(timeStep);
        for (cBtShape* wheel : wheels) wheel->gripWheel(timeStep);
    }
    scene.watchReleases(false);
}
