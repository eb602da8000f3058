#pragma once
#include "implementation/base/idisplay.h"

class ILodData;

// An object with one textured rectangle. The rectangle is built at the first
// material from the size set until then; later materials replace the level.
class cPlaneDisplay : public IPlane {
public:
    cPlaneDisplay();
    ~cPlaneDisplay() override;
    cPlaneDisplay(const cPlaneDisplay&) = delete;
    cPlaneDisplay& operator=(const cPlaneDisplay&) = delete;

    void print() override {}
    IObject* getObject() override { return object; }
    void setSize(float width, float height) override;
    void setMaterial(IMaterial* material) override;

    ILodData* getLodData() const { return lodData; }

private:
    IObject* object = nullptr;
    ILodData* lodData = nullptr;
    float width = 10.0f;
    float height = 10.0f;
};

cBase* createPlane();
