#pragma once
#include <cstdint>

#include "implementation/kernel/kernelcontext.h"

// The settings that the options push at once into services of other
// subsystems that are reached through these interfaces (the window global is
// called directly). A service that takes them implements the matching interface
// beside its own; while its slot is empty, or its service does not implement
// it, the push is skipped.

// The renderer (RENDER).
class IRenderSettings {
public:
    virtual ~IRenderSettings() = default;
    virtual void setFieldOfView(float radians) = 0;
    virtual void setMotionBlurFactor(float factor) = 0;
    // A value equal to the largest float leaves that value unchanged.
    virtual void setShadowParameters(float hardness, float fadeFactor) = 0;
    virtual void setShadowDepthBias(float bias, float slopeScale) = 0;
    virtual void setDepthOfField(float zFocus, float focalLen, float scale, float maxCoC) = 0;
};

// The sound service (SOUND): category 0 global, 1 effects, 2 music, 3 the
// user-defined category named by `name`.
class ISoundVolumes {
public:
    virtual ~ISoundVolumes() = default;
    virtual void setVolume(float volume, int32_t category, const char* name) = 0;
};

// The LOD data container (LOD_DATA_CONTAINER).
class ILodModifiers {
public:
    virtual ~ILodModifiers() = default;
    virtual void setLodModifier(float modifier) = 0;
    virtual void setOffModifier(float modifier) = 0;
};

template <typename T>
T* settingsTarget(ClassID service)
{
    return dynamic_cast<T*>(getKernelService(service));
}
