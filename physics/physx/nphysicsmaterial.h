/*
 * Couples the settings scripts or tools may change with the SDK object built from them. Setters
 * fill the descriptor, the service reads it through getDesc, stores the result with setNxMaterial
 * and reports back with setApplied.
 */
#pragma once
#include "implementation/physics/iphysicsmaterial.h"
#include "platform/physx/nxphysics.h"

// A named surface description of the physics service: the descriptor the
// scene material is made from, and that material. The service recreates the
// scene material at its next resolve while `applied` is 0.
class cNPhysicsMaterial : public IPhysicsMaterial {
public:
    cNPhysicsMaterial() = default;
    void print() override {}

    bool isConfigured() override { return configured != 0; }
    void setDynamicFriction(float value) override { setValue(desc.dynamicFriction, value); }
    void setStaticFriction(float value) override { setValue(desc.staticFriction, value); }
    void setDynamicFrictionV(float value) override { setValue(desc.dynamicFrictionV, value); }
    void setStaticFrictionV(float value) override { setValue(desc.staticFrictionV, value); }
    void setRestitution(float value) override { setValue(desc.restitution, value); }
    void setAnisotropic(bool on) override;
    void setDirOfAnisotropy(const Vector4& direction) override;
    void setFrictionCombineMode(int32_t mode) override;
    void setRestitutionCombineMode(int32_t mode) override;

    // Without a scene material this answers 0, the index of the SDK's default material.
    NxMaterialIndex getMaterialIndex() const { return material ? material->getMaterialIndex() : 0; }
    bool isApplied() const { return applied != 0; }
    void setApplied(bool on) { applied = on ? 1 : 0; }
    const NxMaterialDesc& getDesc() const { return desc; }
    NxMaterial* getNxMaterial() const { return material; }
    void setNxMaterial(NxMaterial* m) { material = m; }
    int32_t getFrictionCombineMode() const { return frictionCombineMode; }
    int32_t getRestitutionCombineMode() const { return restitutionCombineMode; }

private:
    void setValue(NxReal& field, float value);

    // The modes as requested, which can lie outside the SDK's range and then differ from those in
    // `desc`.
    int32_t frictionCombineMode = 0;
    int32_t restitutionCombineMode = 0;
    // Starts at 0, so a new material is pending before any setter runs.
    uint32_t applied = 0;
    NxMaterialDesc desc;
    // Not released by this class; whoever replaces it has to deal with the old one.
    NxMaterial* material = nullptr;
    uint8_t configured = 0;
};
