#pragma once
#include <cstdint>

#include "implementation/base/itransform.h"
#include "platform/math/vectormath.h"

// Holds a local placement under an optional parent and pushes every derived
// value to the targets registered for it on every change; nothing is cached.
// Allocated 16-byte aligned: the matrices are moved as aligned columns.
class alignas(16) cTransform : public ITransform {
public:
    cTransform();
    ~cTransform() override;
    cTransform(const cTransform&) = delete;
    cTransform& operator=(const cTransform&) = delete;

    void print() override {}
    void copyLocalMatrixTo(ITransform* other) override;
    void setPosition(const Vector4& position) override;
    void setRotation(const Matrix3& rotation) override;
    void setRotationAngles(const Vector3& radians) override;
    void setRotationQuaternion(const Quat& rotation) override;
    void setParent(ITransform* parent) override;
    void registerUpdatePointer(void* target, UPDATE_POINTER_KIND kind) override;
    void unRegisterUpdatePointer(void* target) override;
    void update() override;

    ITransform* getParent() const { return parent; }
    const Matrix4& getLocalMatrix() const { return localMatrix; }
    const Matrix4& getParentMatrix() const { return parentMatrix; }
    Matrix4 getWorldMatrix() const { return parentMatrix * localMatrix; }
    const Quat& getQuaternion() const { return quaternion; }
    uint32_t getUpdatePointerCount() const;

protected:
    virtual const char* unregisterMethodName() const { return "cTransform::unRegisterUpdatePointer"; }
    void applyRotation(const Matrix3& rotation);

    Matrix4 parentMatrix = Matrix4::identity();
    Matrix4 localMatrix = Matrix4::identity();
    Quat quaternion = Quat::identity();

private:
    struct tUpdatePointer {
        void* target;
        int32_t kind;
        tUpdatePointer* next;
        // Set for a child transform's parent matrix, so that a parent that goes
        // first can tell the child it no longer has one.
        cTransform* child;
    };

    void appendRecord(void* target, int32_t kind, cTransform* child);

    tUpdatePointer* updatePointers = nullptr;
    ITransform* parent = nullptr;
};

// A transform for replays: while locked, the placement setters are ignored.
class alignas(16) cReplayTransform : public cTransform {
public:
    void copyLocalMatrixTo(ITransform* other) override;
    void setPosition(const Vector4& position) override;
    void setRotation(const Matrix3& rotation) override;
    void setRotationAngles(const Vector3& radians) override;
    void setRotationQuaternion(const Quat& rotation) override;

    void setLocked(bool on) { locked = on ? 1 : 0; }
    bool isLocked() const { return locked != 0; }

protected:
    const char* unregisterMethodName() const override { return "cReplayTransform::unRegisterUpdatePointer"; }

private:
    uint8_t locked = 0;
};

cBase* createTransform();
