/*
 * Stands in for a car's physics so that a test can choose what the car reports and then read what
 * it was ordered to do. The getters answer from public fields or fixed values, and the setters
 * keep the last value they were given. Nothing feeds back: after setLinearVelocity,
 * getLinearVelocity still answers the value the test chose, so reports and orders can be checked
 * apart.
 */
#pragma once
#include <vector>

#include "support/nullcarphysics.h"

// A car physics component that answers set values and records what it is told.
class cFakeCarPhysics : public cNullCarPhysics {
public:
    // What it answers.
    Vector4 linear{1, 2, 3, 0}, angular{4, 5, 6, 0};
    // Each wheel has its own value, so one read from the wrong wheel shows up: wheel 3 answers 13
    // and 0.4.
    float wheelSpeed[4] = {10, 11, 12, 13};
    float steer[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::vector<tContactData> contacts;
    int expired = 0;

    // What it was told.
    int nStartPose = 0, nLinear = 0, nAngular = 0, nOrientation = 0;
    Vector4 startPosition, setLinear, setAngular;
    // Written by setStartPose and by setOrientation, so it takes the counters to tell which of
    // them was called.
    Vector4 orientation[3];
    float axleSpeed[4] = {}, steerSet[4] = {};

    bool resolve() override { return false; }
    void setObject(IObject* o) override { owner = o; }
    IObject* getObject() override { return owner; }
    float getMass() override { return 1; }
    uint32_t getNumContactData() override { return uint32_t(contacts.size()); }
    // Only counts. The contacts stay in the list and are reported again on the next pass.
    void expireContactData() override { ++expired; }
    // The pointer leads into the vector, so adding a contact may invalidate it.
    const void* getContactData(uint32_t i) override { return i < contacts.size() ? &contacts[i] : nullptr; }
    IObject* getChassisObject() override { return owner; }
    void setStartPose(const Vector4& p, const Vector4 rows[3]) override
    {
        ++nStartPose;
        startPosition = p;
        for (int i = 0; i < 3; ++i) orientation[i] = rows[i];
    }
    // w has to be 0 to 3, as it indexes the arrays directly.
    void getWheelState(float& speed, float& a, float& b, float& c, float& d, uint32_t w) override
    {
        speed = wheelSpeed[w];
        a = b = c = d = -1;
    }
    void getWheelHasContact(int32_t& c, uint32_t) override { c = 0; }
    void getSteerAngle(float& angle, uint32_t w) override { angle = steer[w]; }
    void getWheelContactPoint(Vector4& p, uint32_t) override { p = Vector4(); }
    void setAxleSpeed(float speed, uint32_t w) override { axleSpeed[w] = speed; }
    void setSteerAngle(float angle, uint32_t w) override { steerSet[w] = angle; }
    void getLinearVelocity(Vector4& v) override { v = linear; }
    void getForward(Vector4& v) override { v = Vector4(1, 0, 0, 0); }
    void getPosition(Vector4& v) override { v = Vector4(); }
    void getRotation(Vector4 rows[3]) override
    {
        for (int i = 0; i < 3; ++i) rows[i] = Vector4();
    }
    void getAngularVelocity(Vector4& v) override { v = angular; }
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
    void setOrientation(const Vector4 rows[3]) override
    {
        ++nOrientation;
        for (int i = 0; i < 3; ++i) orientation[i] = rows[i];
    }

private:
    IObject* owner = nullptr;
};
