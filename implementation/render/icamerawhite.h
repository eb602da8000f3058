#pragma once
#include <cstdint>

#include "implementation/render/icamera.h"

class cGrayCamera;
class cLightComponent;

// The white camera's own operations after the camera order: the settings its
// configuration resource writes and what the white render target reads.
class ICameraWhite : public ICamera {
public:
    static constexpr int MAX_SPLITS = 10;

    virtual void setSplitDistance(float depth, uint8_t index) = 0; // 23
    virtual void setZDistance(float depth) = 0;
    virtual void setShadowZBias(float bias, uint8_t index) = 0; // 25
    virtual void setMainCamera(ICamera* camera) = 0;
    virtual void setResolution(uint8_t x, uint8_t y, uint8_t z) = 0;
    virtual void getResolution(uint8_t* x, uint8_t* y, uint8_t* z) = 0;
    virtual void setLight(cLightComponent* light) = 0;
    virtual cGrayCamera* getGrayCamera(uint8_t x, uint8_t y, uint8_t z) = 0; // 30
};
