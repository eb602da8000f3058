#pragma once
#include "implementation/kernel/base.h"
#include "platform/physx/nxphysics.h"

// A named surface description of the physics service: the descriptor the
// scene material is made from, and that material. The service recreates the
// scene material at its next resolve while `applied` is 0.
class cNPhysicsMaterial : public cBase {
public:
    cNPhysicsMaterial() = default;
    void print() override {}
    void echo() override {}

    NxMaterialIndex getMaterialIndex() const { return material ? material->getMaterialIndex() : 0; }
    bool isApplied() const { return applied != 0; }
    void setApplied(bool on) { applied = on ? 1 : 0; }
    const NxMaterialDesc& getDesc() const { return desc; }
    NxMaterial* getNxMaterial() const { return material; }
    void setNxMaterial(NxMaterial* m) { material = m; }

protected:
    int32_t frictionCombineMode = 0;
    int32_t restitutionCombineMode = 0;
    uint32_t applied = 0;
    NxMaterialDesc desc;
    NxMaterial* material = nullptr;
    uint8_t configured = 0;
};
