#pragma once
#include "implementation/render/icamera.h"

class ILightComponent;

// The sun's shadow camera after the camera order: the light whose direction
// its shadow follows, as the scene's light configuration hands it over.
class ICameraSun : public ICamera {
public:
    ICameraSun() { classId = ClassID::CAMERA_SUN; }

    // Null leaves the camera without a light.
    virtual void setLight(ILightComponent* lightComponent) = 0; // 23
};
