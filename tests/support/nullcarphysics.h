/*
 * Gives a test a complete car physics component with no simulation behind it. Setters and commands
 * drop their arguments, and apart from resolve, queries that return a value give false, zero or
 * null whatever was set before. Queries that answer through reference or array parameters write
 * nothing, so the caller's variables keep what they held. The overrides store nothing, so a
 * derived class has to keep its own state for what it watches.
 */
#pragma once
// A car physics component that answers every operation with nothing: tests
// derive from it and override only what they watch.
#include "implementation/base/nodestate.h"
#include "implementation/physics/icarphysicscomponent.h"

class cNullCarPhysics : public tNodeState<ICarPhysicsComponent> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    // True without looking anything up, so insert and remove need not have been called.
    bool resolve() override { return true; }
    void setObject(IObject*) override {}

    void step(float) override {}
    // Null even after setObject; a test whose code follows the owner has to override this.
    IObject* getObject() override { return nullptr; }
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void preStep() override {}
    void setMass(float) override {}
    void enableGravity(bool) override {}
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    // Still zero after setMass(1200.0f), which matters to a caller that divides by the mass.
    float getMass() override { return 0.0f; }
    void setCollisionGroup(uint16_t) override {}
    uint16_t getCollisionGroup() override { return 0; }
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t&, uint32_t&, uint32_t&, uint32_t&) override {}
    // Zero agrees with the null from getContactData: a loop bounded by this count never asks for
    // an entry.
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float) override {}

    void setWheelObject(IObject*, uint32_t) override {}
    void addWheelContactObject(IObject*, uint32_t) override {}
    void setChassisObject(IObject*) override {}
    IObject* getChassisObject() override { return nullptr; }
    IObject* getWheelObject(uint32_t) override { return nullptr; }
    void setChassisGeometry(IGeometry*) override {}
    IGeometry* getChassisGeometry() override { return nullptr; }
    void create(cNPhysics*, uint16_t) override {}
    void setStartPose(const Vector4&, const Vector4[3]) override {}
    // None of the five floats is written: a caller that starts them at 0 reads 0, while one that
    // leaves them uninitialised has no defined value to read.
    void getWheelState(float&, float&, float&, float&, float&, uint32_t) override {}
    void getWheelHasContact(int32_t&, uint32_t) override {}
    void getSteerAngle(float&, uint32_t) override {}
    void getWheelContactPoint(Vector4&, uint32_t) override {}
    void updateWheel(float, float, float, float, float, float, uint32_t) override {}
    void setAxleSpeed(float, uint32_t) override {}
    void setSteerAngle(float, uint32_t) override {}
    // The speed is a returned zero, but getLinearVelocity leaves its vector alone, so the two
    // agree only if the caller cleared that vector first.
    float getSpeed() override { return 0.0f; }
    void getLinearVelocity(Vector4&) override {}
    void getForward(Vector4&) override {}
    void getPosition(Vector4&) override {}
    // An array parameter is a pointer in C++, so the three rows belong to the caller and stay as
    // they were.
    void getRotation(Vector4[3]) override {}
    void resetPose() override {}
    void getAngularVelocity(Vector4&) override {}
    void setPose(const Vector4&, const Vector4[3]) override {}
    void setCenterOfMass(float, float, float) override {}
    void setBodyDimension(float, float, float) override {}
    void setBodyLocalPose(float, float, float) override {}
    void setWheelMass(float) override {}
    void setWheelRadius(float) override {}
    void setWheelbase(float) override {}
    void setTrackFront(float) override {}
    void setTrackRear(float) override {}
    void setSuspensionFront(float, float, float, float) override {}
    void setSuspensionRear(float, float, float, float) override {}
    void setLateralTireFunctionFront(float, float, float, float, float) override {}
    void setLateralTireFunctionRear(float, float, float, float, float) override {}
    void setLongitudalTireFunctionFront(float, float, float, float, float) override {}
    void setLongitudalTireFunctionRear(float, float, float, float, float) override {}
    void setLateralTireChangeFront(uint8_t, float, float) override {}
    void setLateralTireChangeRear(uint8_t, float, float) override {}
    bool hasTouchedCar() override { return false; }
    void setLinearVelocity(const Vector4&) override {}
    void setAngularVelocityOverride(const Vector4&) override {}
    void setDominanceGroup(uint8_t) override {}
    void setOrientation(const Vector4[3]) override {}
};
