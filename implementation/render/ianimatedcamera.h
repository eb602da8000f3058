#pragma once
#include "implementation/render/icamera.h"

class cAnimCurve;
class IObject;

// A camera that plays a path stored in an animation curve at its own clock,
// looping or stopping at the end, optionally carried by a scene object (the
// path is then in the carrier's frame).
class IAnimatedCamera : public ICamera {
public:
    virtual void setObject(IObject* carrier) = 0; // 23
    virtual void setLoop(bool loop) = 0;
    virtual bool isFinished() = 0; // 25
    virtual void rewind() = 0;
    virtual cAnimCurve* getAnimCurve() = 0;
    virtual void setAnimCurve(cAnimCurve* curve) = 0;
    virtual void setTime(float seconds) = 0;
    virtual void setPaused(bool paused) = 0; // 30
};
