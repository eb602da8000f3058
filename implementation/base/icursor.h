/*
 * Declares an abstract pointer whose placement, state, geometry and material are set and read
 * through one interface, leaving storage to the implementing class.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

class IGeometry;
class IMaterial;

// The mouse pointer as a drawable square.
class ICursor : public cBase {
public:
    // Runs after the cBase constructor, so this id replaces any set there.
    ICursor() { classId = ClassID::CURSOR; }
    virtual void setPosition(const Vector4& position) = 0;
    virtual void setScale(float scale) = 0;
    virtual void setCursorState(uint8_t state) = 0;
    virtual uint8_t getCursorState() = 0;
    virtual IGeometry* getGeometry() = 0;
    virtual IMaterial* getMaterial() = 0;
    virtual void setGeometry(IGeometry* geometry) = 0;
    virtual void setMaterial(IMaterial* material) = 0;
    virtual const float* getWorldMatrix() = 0;
};
