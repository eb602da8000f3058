#pragma once
#include <cstdint>

#include "implementation/physics/iphysicscomponent.h"
#include "platform/math/vectormath.h"

class IGeometry;
class IObject;
class cNPhysics;

// The physics car (PHYSICS_CAR_COMPONENT) as the car model loader assembles it:
// a chassis object with its welded collision geometry and four wheel objects
// (0 and 2 left, 1 and 3 right). The component takes over the chassis geometry.
class ICarPhysicsComponent : public IPhysicsComponent {
public:
    ICarPhysicsComponent() { classId = ClassID::PHYSICS_CAR_COMPONENT; }
    virtual void setWheelObject(IObject* object, uint32_t wheel) = 0;
    virtual void addWheelContactObject(IObject* object, uint32_t wheel) = 0;
    virtual void setChassisObject(IObject* object) = 0;
    virtual IObject* getChassisObject() = 0;
    virtual IObject* getWheelObject(uint32_t wheel) = 0;
    virtual void setChassisGeometry(IGeometry* geometry) = 0;
    virtual IGeometry* getChassisGeometry() = 0;

    // What follows is the running car. Wheels are 0 front-left, 1
    // front-right, 2 rear-left, 3 rear-right; the body frame has x forward, y
    // up and z to the left. Rotations cross this interface as three rows: the
    // body's x, y and z axes in world space.

    // What getContactData answers: one touch of another car, as both stood.
    // Orientations hold the body x, y and z axes in world space one after
    // the other.
    struct tContactData {
        ICarPhysicsComponent* other;
        float point[3]; // the contact point minus this chassis's mass-centre offset
        float ownPosition[3];
        float ownOrientation[9];
        float otherPosition[3];
        float otherOrientation[9];
        float ownLinearVelocity[3];
        float ownAngularVelocity[3];
        float otherLinearVelocity[3];
        float otherAngularVelocity[3];
        float time; // seconds on the contact clock
    };

    virtual void create(cNPhysics* physics, uint16_t group) = 0;
    virtual void setStartPose(const Vector4& position, const Vector4 rows[3]) = 0;
    virtual void getWheelState(float& rotationSpeed, float& lateralSlip, float& longitudinalSlip, float& wheelSlip,
                               float& contactForce, uint32_t wheel) = 0;
    virtual void getWheelHasContact(int32_t& hasContact, uint32_t wheel) = 0;
    virtual void getSteerAngle(float& angle, uint32_t wheel) = 0;
    virtual void getWheelContactPoint(Vector4& point, uint32_t wheel) = 0;
    virtual void updateWheel(float motorTorque, float brakeTorque, float steerAngle, float lateralStiffnessDivider,
                             float longitudinalStiffnessDivider, float slipMultiplier, uint32_t wheel) = 0;
    // Drives the wheel at that axle speed and the car from outside: the
    // script's torques, brakes and steering are ignored.
    virtual void setAxleSpeed(float speed, uint32_t wheel) = 0;
    virtual void setSteerAngle(float angle, uint32_t wheel) = 0;
    virtual float getSpeed() = 0;
    virtual void getLinearVelocity(Vector4& velocity) = 0;
    virtual void getForward(Vector4& forward) = 0;
    virtual void getPosition(Vector4& position) = 0;
    virtual void getRotation(Vector4 rows[3]) = 0;
    // Back to the start pose at rest; the car stays still until the next pass.
    virtual void resetPose() = 0;
    virtual void getAngularVelocity(Vector4& velocity) = 0;
    // A position with a component of FLT_MAX hands the car back to its script.
    virtual void setPose(const Vector4& position, const Vector4 rows[3]) = 0;
    virtual void setCenterOfMass(float x, float y, float z) = 0;
    virtual void setBodyDimension(float x, float y, float z) = 0;
    virtual void setBodyLocalPose(float x, float y, float z) = 0;
    virtual void setWheelMass(float mass) = 0;
    virtual void setWheelRadius(float radius) = 0;
    virtual void setWheelbase(float length) = 0;
    virtual void setTrackFront(float track) = 0;
    virtual void setTrackRear(float track) = 0;
    virtual void setSuspensionFront(float damper, float spring, float targetValue, float travel) = 0;
    virtual void setSuspensionRear(float damper, float spring, float targetValue, float travel) = 0;
    virtual void setLateralTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                             float asymptoteValue, float stiffness) = 0;
    virtual void setLateralTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip,
                                            float asymptoteValue, float stiffness) = 0;
    virtual void setLongitudalTireFunctionFront(float extremumSlip, float extremumValue, float asymptoteSlip,
                                                float asymptoteValue, float stiffness) = 0;
    virtual void setLongitudalTireFunctionRear(float extremumSlip, float extremumValue, float asymptoteSlip,
                                               float asymptoteValue, float stiffness) = 0;
    virtual void setLateralTireChangeFront(uint8_t changingParameter, float multiplier, float maxSpeed) = 0;
    virtual void setLateralTireChangeRear(uint8_t changingParameter, float multiplier, float maxSpeed) = 0;
    virtual bool hasTouchedCar() = 0;
    virtual void setLinearVelocity(const Vector4& velocity) = 0;
    // Spins the chassis at w for 0.7 s, then hands the car back to its script.
    virtual void setAngularVelocityOverride(const Vector4& velocity) = 0;
    virtual void setDominanceGroup(uint8_t group) = 0;
    virtual void setOrientation(const Vector4 rows[3]) = 0;
};
