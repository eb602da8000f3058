#pragma once

class ICamera;

// Whatever follows the camera a game switches to: the sun camera fits its
// shadow volume to it, an editor's input drives it. Reached by cross-cast from
// the object the camera container was given.
class IViewCameraFollower {
public:
    virtual ~IViewCameraFollower() = default;
    virtual void setViewCamera(ICamera* camera) = 0;
};
