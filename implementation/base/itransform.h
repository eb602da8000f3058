#pragma once
#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

// What a transform writes through a registered target pointer on every change.
enum UPDATE_POINTER_KIND : int32_t {
    UPDATE_WORLD_MATRIX = 1,          // Matrix4, target 16-byte aligned
    UPDATE_WORLD_MATRIX_FLOATS = 2,   // 16 floats
    UPDATE_INVERSE_LOCAL_MATRIX = 3,  // 16 floats
    UPDATE_PARENT_MATRIX = 4,         // 16 floats
    UPDATE_LOCAL_MATRIX = 5,          // 16 floats
    UPDATE_ROTATION_ANGLES = 6,       // 3 floats, written by setRotationAngles only
    UPDATE_WORLD_TRANSLATION = 7,     // Vector4, target 16-byte aligned
    UPDATE_WORLD_POSITION_FLOATS = 8, // 3 floats
    UPDATE_WORLD_ROTATION = 9,        // Matrix3, target 16-byte aligned
    UPDATE_WORLD_ROTATION_FLOATS = 10,// 9 floats
    UPDATE_QUATERNION = 11            // 4 floats
};

// An object's local placement under an optional parent. It answers no queries:
// whoever needs a derived value registers storage for it and is written on every change.
class ITransform : public cBase {
public:
    ITransform() { classId = ClassID::TRANSFORM; }
    virtual void copyLocalMatrixTo(ITransform* other) = 0;
    virtual void setPosition(const Vector4& position) = 0;
    virtual void setRotation(const Matrix3& rotation) = 0;
    virtual void setRotationAngles(const Vector3& radians) = 0;
    virtual void setRotationQuaternion(const Quat& rotation) = 0;
    virtual void setParent(ITransform* parent) = 0;
    virtual void registerUpdatePointer(void* target, UPDATE_POINTER_KIND kind) = 0;
    virtual void unRegisterUpdatePointer(void* target) = 0;
    virtual void update() = 0;
};
