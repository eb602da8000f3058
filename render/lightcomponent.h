/*
 * Holds the state of one light as plain values that setters store and getters hand back unchanged.
 * No setter validates its input or triggers further work, and the graph hooks are empty, so a
 * change is visible to the next reader at once.
 */
#pragma once
#include <cstdint>

#include "implementation/base/ilightcomponent.h"
#include "implementation/base/nodestate.h"
#include "platform/math/vectormath.h"

// One light of the scene: what the renderer turns into shader constants for
// the objects it lights. Never scheduled to do work.
class cLightComponent : public tNodeState<ILightComponent> {
public:
    cLightComponent();
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    void setObject(IObject* owner) override { object = owner; }

    // Points at the live matrix, the same storage getWorldMatrix returns: writing through it moves
    // the light without a setter call, and the pointer is valid only as long as the component.
    float* getWorldMatrixPointer() override { return worldMatrix.data(); }
    void setAttenuation(const Vector4& value) override { attenuation = value; }
    void setColor(const Vector4& value) override { colour = value; }
    void setAuxValue(float value) override { auxValue = value; }
    void setEnergy(float value) override { energy = value; }
    void setLightType(int32_t type) override { lightType = type; }
    void setSpecular(uint8_t flag) override { specular = flag; }
    void setAuxFlag(uint8_t flag) override { auxFlag = flag; }
    Vector4 getAttenuation() override { return attenuation; }
    // A null target is ignored.
    void getColor(Vector4* out) override
    {
        if (out) *out = colour;
    }
    float getAuxValue() override { return auxValue; }
    float getEnergy() override { return energy; }
    float* getWorldMatrix() override { return worldMatrix.data(); }
    int32_t getLightType() override { return lightType; }
    uint8_t isSpecular() override { return specular; }
    uint8_t getAuxFlag() override { return auxFlag; }
    // Stored as 0 or 1, unlike the two flag setters above, which keep the byte they are given.
    void setShadowCaster(bool caster) override { shadowCaster = caster ? 1 : 0; }
    bool isShadowCaster() override { return shadowCaster != 0; }

    IObject* getObject() const { return object; }

private:
    Matrix4 worldMatrix;
    int32_t lightType = LIGHT_DISTANT;
    float auxValue = 10.0f;
    float energy = 1.0f;
    // Borrowed: null until setObject is called, and not deleted here.
    IObject* object = nullptr;
    uint8_t specular = 1;
    uint8_t auxFlag = 0;
    uint8_t shadowCaster = 0;
    Vector4 colour{1.0f, 1.0f, 1.0f, 0.0f};
    Vector4 attenuation{0.0f, 0.0f, 1.0f, 0.0f};
};

cBase* createLightComponent();
