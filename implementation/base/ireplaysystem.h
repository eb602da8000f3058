#pragma once
#include "implementation/kernel/base.h"

// The replay service (class ID 124). While it plays back, recorded motion must
// not be overwritten by the live scene.
class IReplaySystem : public cBase {
public:
    virtual bool isActive() = 0;

    // The playback clock the curve editor drives.
    virtual float getCurrentTime() = 0;
    virtual float getLength() = 0;
    virtual void seek(float seconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void attach(cBase* object) = 0;
    virtual void detach(cBase* object) = 0;
    virtual void setMode(int32_t mode) = 0;
};
