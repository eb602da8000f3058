#pragma once
#include <vector>

#include "implementation/base/nodestate.h"
#include "implementation/physics/icarphysicscomponent.h"

// A car physics component that answers set values and records what it is told.
class cFakeCarPhysics : public tNodeState<ICarPhysicsComponent> {
public:
    // What it answers.
    Vector4 linear{1, 2, 3, 0}, angular{4, 5, 6, 0};
    float wheelSpeed[4] = {10, 11, 12, 13};
    float steer[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::vector<tContactData> contacts;
    int expired = 0;

    // What it was told.
    int nStartPose = 0, nLinear = 0, nAngular = 0, nOrientation = 0;
    Vector4 startPosition, setLinear, setAngular;
    Vector4 orientation[3];
    float axleSpeed[4] = {}, steerSet[4] = {};

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return false; }
    void setObject(IObject* o) override { owner = o; }

    void step(float) override {}
    IObject* getObject() override { return owner; }
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void preStep() override {}
    void setMass(float) override {}
    void enableGravity(bool) override {}
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    float getMass() override { return 1; }
    void setCollisionGroup(uint16_t) override {}
    uint16_t getCollisionGroup() override { return 0; }
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t&, uint32_t&, uint32_t&, uint32_t&) override {}
    uint32_t getNumContactData() override { return uint32_t(contacts.size()); }
    void expireContactData() override { ++expired; }
    void resetContactClock() override {}
    const void* getContactData(uint32_t i) override { return i < contacts.size() ? &contacts[i] : nullptr; }
    void setMaxAngularVelocity(float) override {}

    void setWheelObject(IObject*, uint32_t) override {}
    void addWheelContactObject(IObject*, uint32_t) override {}
    void setChassisObject(IObject*) override {}
    IObject* getChassisObject() override { return owner; }
    IObject* getWheelObject(uint32_t) override { return nullptr; }
    void setChassisGeometry(IGeometry*) override {}
    IGeometry* getChassisGeometry() override { return nullptr; }
    void create(cNPhysics*, uint16_t) override {}
    void setStartPose(const Vector4& p, const Vector4 rows[3]) override
    {
        ++nStartPose;
        startPosition = p;
        for (int i = 0; i < 3; ++i) orientation[i] = rows[i];
    }
    void getWheelState(float& speed, float& a, float& b, float& c, float& d, uint32_t w) override
    {
        speed = wheelSpeed[w];
        a = b = c = d = -1;
    }
    void getWheelHasContact(int32_t& c, uint32_t) override { c = 0; }
    void getSteerAngle(float& angle, uint32_t w) override { angle = steer[w]; }
    void getWheelContactPoint(Vector4& p, uint32_t) override { p = Vector4(); }
    void updateWheel(float, float, float, float, float, float, uint32_t) override {}
    void setAxleSpeed(float speed, uint32_t w) override { axleSpeed[w] = speed; }
    void setSteerAngle(float angle, uint32_t w) override { steerSet[w] = angle; }
    float getSpeed() override { return 0; }
    void getLinearVelocity(Vector4& v) override { v = linear; }
    void getForward(Vector4& v) override { v = Vector4(1, 0, 0, 0); }
    void getPosition(Vector4& v) override { v = Vector4(); }
    void getRotation(Vector4 rows[3]) override
    {
        for (int i = 0; i < 3; ++i) rows[i] = Vector4();
    }
    void resetPose() override {}
    void getAngularVelocity(Vector4& v) override { v = angular; }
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
    bool hasTouchedCar() override { return !contacts.empty(); }
    void setLinearVelocity(const Vector4& v) override
    {
        ++nLinear;
        setLinear = v;
    }
    void setAngularVelocityOverride(const Vector4& v) override
    {
        ++nAngular;
        setAngular = v;
    }
    void setDominanceGroup(uint8_t) override {}
    void setOrientation(const Vector4 rows[3]) override
    {
        ++nOrientation;
        for (int i = 0; i < 3; ++i) orientation[i] = rows[i];
    }

private:
    IObject* owner = nullptr;
};
