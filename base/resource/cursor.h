/*
 * Declares a cursor that owns its transform, owns its geometry until another is set, and merely
 * refers to its material.
 */
#pragma once
#include <cstdint>

#include "implementation/base/icursor.h"

class ITransform;

// The mouse pointer: a transform, a textured square and the owner's material.
class cCursor : public ICursor {
public:
    cCursor();
    ~cCursor() override;
    // The transform is given the address of this object's worldMatrix, which a copy would not
    // share.
    cCursor(const cCursor&) = delete;
    cCursor& operator=(const cCursor&) = delete;

    void print() override {}
    void setPosition(const Vector4& position) override;
    void setScale(float scale) override;
    void setCursorState(uint8_t state) override { cursorState = state; }
    uint8_t getCursorState() override { return cursorState; }
    IGeometry* getGeometry() override { return geometry; }
    IMaterial* getMaterial() override { return material; }
    void setGeometry(IGeometry* geometry) override;
    void setMaterial(IMaterial* m) override { material = m; }
    const float* getWorldMatrix() override { return worldMatrix; }

private:
    ITransform* transform;
    // Starts as the identity, so getWorldMatrix() gives a usable matrix even when no transform
    // could be created.
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    IGeometry* geometry;
    IMaterial* material = nullptr;
    uint8_t cursorState = 0;
    // Cleared by setGeometry(); decides whether the destructor deletes geometry.
    bool ownsGeometry = true;
};

cBase* createCursor();
