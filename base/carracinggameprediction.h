#pragma once
#include <cstdint>

#include "implementation/base/iprediction.h"
#include "implementation/base/nodestate.h"
#include "platform/math/vectormath.h"

// Drives remote players' cars towards the states received for them: velocities
// that reach the received pose within a short time, or the pose at once when
// the car is too far off.
class cCarRacingGamePrediction : public tNodeState<IPrediction> {
public:
    // Beyond this distance a car is placed at its received pose.
    static constexpr float SNAP_DISTANCE = 10.0f;

    struct tPredictedCar {
        IObject* object;
        float linearVelocity[3];
        float angularVelocity[3];
        float wheelRotationSpeed[4];
        float wheelSteerAngle[4];
        float worldMatrix[16]; // rows; kept current by the object's transform
        float targetRotation[3][4];
        float targetPosition[3];
        uint8_t hasTarget;
    };

    cCarRacingGamePrediction();
    ~cCarRacingGamePrediction() override;
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    uint8_t registerCar(IObject* object) override;
    void unregisterCar(IObject* object) override;

    void updateCar(const Vector4 rotation[3], uint8_t index, const Vector4& linearVelocity,
                   const Vector4& angularVelocity, const Vector4& position, const float wheelRotationSpeed[4],
                   const float wheelSteerAngle[4]);

    uint8_t getNCar() const { return nObject; }
    const tPredictedCar* getCar(uint8_t index) const { return index < nObject ? objects[index] : nullptr; }

private:
    tPredictedCar** objects = nullptr;
    uint8_t nObject = 0;
};

cBase* createPrediction();
