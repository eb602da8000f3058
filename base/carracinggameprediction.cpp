/*
 * Keeps a record for each remote car and turns every received state into commands for that car's
 * physics. registerCar hands out an index, and updateCar takes that index together with the
 * received pose, velocities and wheel values. A car near its received pose is steered there by
 * velocities, while a distant one is placed outright. The object's transform holds a pointer to
 * the record's world matrix, so a record must be unregistered from the transform before it is
 * deleted.
 */
#include "base/carracinggameprediction.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "kernel/kerneltimer.h"

namespace {

// The inverse of a 3x3 matrix given by rows; a singular one falls back to its
// transpose, the inverse of the rotation it should have been.
void invert3(const float m[3][3], float out[3][3])
{
    // Cofactors of the first row: they give the determinant and, divided by it, the first column
    // of the inverse.
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (std::fabs(det) < 1e-12f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
        return;
    }
    float inv = 1.0f / det;
    out[0][0] = c00 * inv;
    out[1][0] = c01 * inv;
    out[2][0] = c02 * inv;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
}

} // namespace

cCarRacingGamePrediction::cCarRacingGamePrediction()
{
    classId = ClassID::PREDICTION;
}

cCarRacingGamePrediction::~cCarRacingGamePrediction()
{
    // Slots emptied by unregisterCar are null and are skipped here.
    for (uint8_t i = 0; i < nObject; ++i) {
        tPredictedCar* car = objects[i];
        if (!car) continue;
        if (car->object && car->object->getTransform())
            car->object->getTransform()->unRegisterUpdatePointer(car->worldMatrix);
        delete car;
    }
    std::free(objects);
}

bool cCarRacingGamePrediction::resolve()
{
    // There is no work per frame; cars are driven from updateCar when a state arrives.
    valid = 1;
    return false;
}

uint8_t cCarRacingGamePrediction::registerCar(IObject* object)
{
    const char* method = "cCarRacingGamePrediction::registerCar";
    if (!KCHECK(MODULE_BASE, method, object != NULL)) return 255;
    // Indices run from 0 to 254, because 255 is the failure result.
    if (!KCHECK(MODULE_BASE, method, nObject < 255)) return 255;
    tPredictedCar* car = new (std::nothrow) tPredictedCar();
    if (!car) return 255;
    // The old array stays valid when realloc fails, so objects is replaced only on success and the
    // new record is dropped instead.
    auto grown = static_cast<tPredictedCar**>(std::realloc(objects, sizeof(tPredictedCar*) * (nObject + 1u)));
    if (!grown) {
        delete car;
        return 255;
    }
    objects = grown;
    car->object = object;
    if (object->getTransform()) object->getTransform()->registerUpdatePointer(car->worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    objects[nObject++] = car;
    return uint8_t(nObject - 1);
}

// Empties the car's slot instead of closing the gap, then trims empty slots at the end only.
// Removing car 1 of three leaves a null in slot 1 and nObject at 3; removing car 2 afterwards
// trims both slots and leaves nObject at 1.
void cCarRacingGamePrediction::unregisterCar(IObject* object)
{
    uint8_t i = 0;
    while (i < nObject && !(objects[i] && objects[i]->object == object)) ++i;
    if (!KCHECK(MODULE_BASE, "cCarRacingGamePrediction::unregisterCar", i < nObject)) return;
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(objects[i]->worldMatrix);
    delete objects[i];
    // The other cars keep their indices.
    objects[i] = nullptr;
    while (nObject > 0 && !objects[nObject - 1]) --nObject;
    if (nObject == 0) {
        std::free(objects);
        objects = nullptr;
    }
}

void cCarRacingGamePrediction::updateCar(const Vector4 rotation[3], uint8_t index, const Vector4& linearVelocity,
                                         const Vector4& angularVelocity, const Vector4& position,
                                         const float wheelRotationSpeed[4], const float wheelSteerAngle[4])
{
    const char* method = "cCarRacingGamePrediction::updateCar";
    uint8_t objectID = index;
    if (!KCHECK(MODULE_BASE, method, objectID < nObject)) return;
    if (!KCHECK(MODULE_BASE, method, objects[objectID] != NULL)) return;
    tPredictedCar* car = objects[objectID];

    // Whole hundredths of the frame time, scaled: a steering horizon of a few frames.
    float dt = 0.05f * std::floor(100.0f * cWin32KernelTimer::frameSeconds());
    // dt is a divisor below, so zero must stop here. A 16 ms frame gives floor(1.6) = 1 and dt =
    // 0.05; a 34 ms frame gives 3 and dt = 0.15.
    if (dt == 0.0f) return;

    // The target is stored before the physics and distance checks, so getCar shows it even when
    // the car is not steered below.
    for (int i = 0; i < 3; ++i) {
        car->linearVelocity[i] = linearVelocity[i];
        car->angularVelocity[i] = angularVelocity[i];
        car->targetPosition[i] = position[i];
        for (int j = 0; j < 3; ++j) car->targetRotation[i][j] = rotation[i][j];
        car->targetRotation[i][3] = 0.0f;
    }
    for (int w = 0; w < 4; ++w) {
        car->wheelRotationSpeed[w] = wheelRotationSpeed[w];
        car->wheelSteerAngle[w] = wheelSteerAngle[w];
    }
    car->hasTarget = 1;

    IComponent* component = car->object->getComponent(OBJECT_PHYSICS_COMPONENT);
    if (!component || component->classId != ClassID::PHYSICS_CAR_COMPONENT) return;
    ICarPhysicsComponent* physics = static_cast<ICarPhysicsComponent*>(component);

    // The fourth row of the matrix, elements 12 to 14, is the position.
    const float* current = car->worldMatrix + 12;
    float delta[3];
    for (int i = 0; i < 3; ++i) delta[i] = position[i] - current[i];
    float distance = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    if (distance > SNAP_DISTANCE) {
        physics->setStartPose(position, rotation);
        return;
    }

    // Closes the gap within dt on top of the received motion: 0.5 units off with dt = 0.05 adds 10
    // units per second.
    Vector4 linear(delta[0] / dt + linearVelocity.x, delta[1] / dt + linearVelocity.y,
                   delta[2] / dt + linearVelocity.z, 0.0f);

    // The rotation that takes the current orientation to the received one, as axis and angle.
    float currentRotation[3][3], inverse[3][3], m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) currentRotation[i][j] = car->worldMatrix[i * 4 + j];
    invert3(currentRotation, inverse);
    // With row vectors, inverse(current) x received is the remaining turn in world space. Its rows
    // are normalised because the trace formula below holds only for a pure rotation.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = inverse[i][0] * rotation[0][j] + inverse[i][1] * rotation[1][j] + inverse[i][2] * rotation[2][j];
        float length = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        if (length > 0.0f)
            for (int j = 0; j < 3; ++j) m[i][j] /= length;
    }
    // The trace of a rotation is 1 + 2 cos(angle). Rounding can push the cosine just past 1, where
    // acos would return NaN.
    float c = clampFloat((m[0][0] + m[1][1] + m[2][2] - 1.0f) * 0.5f, -1.0f, 1.0f);
    // The minus sign matches the axis taken below from row-vector matrices. A turn by +a about z
    // has m[0][1] = sin a and m[1][0] = -sin a, so the axis z is -1 and the product with -a is +a
    // again.
    float angle = -std::acos(c);
    float axis[3] = {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
    float axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // With no turn left the differences are all zero; the axis then stays zero instead of being
    // divided by zero.
    if (axisLength > 0.0f)
        for (float& a : axis) a /= axisLength;
    else
        axis[0] = axis[1] = axis[2] = 0.0f;
    Vector4 angular(axis[0] * angle / dt, axis[1] * angle / dt, axis[2] * angle / dt, 0.0f);

    physics->setLinearVelocity(linear);
    physics->setAngularVelocityOverride(angular);
    for (uint32_t w = 0; w < 4; ++w) {
        physics->setAxleSpeed(wheelRotationSpeed[w], w);
        physics->setSteerAngle(wheelSteerAngle[w], w);
    }
    physics->setOrientation(rotation);
}

cBase* createPrediction()
{
    return new (std::nothrow) cCarRacingGamePrediction();
}
