#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

class ICamera;
class IRenderTarget;
class ILightComponent;
class cSpacePartitionComponent;

// The scene-visibility service (kernel-context service SPACE_PARTITION_MANAGER).
// It knows every space partition component, the lights and the camera pairs
// (one camera with the render targets that draw through it), and once per
// pass, in `resolve`, tells each render target which render components it
// draws. Scene code hands it components, lights and camera pairs and never
// talks to render targets about visibility itself. Callers reach the
// operations by position, so the declaration order is part of the contract.
class ISpacePartitionManager : public IDependencyNode {
public:
    ISpacePartitionManager() { classId = ClassID::SPACE_PARTITION_MANAGER; }

    // dynamic: the component may move every pass; static ones are filed once.
    virtual void addSpacePartitionComponent(cSpacePartitionComponent* component, bool dynamic) = 0;
    virtual void removeSpacePartitionComponent(cSpacePartitionComponent* component) = 0;
    // From then on the render target receives visibility each pass; a camera
    // added again with a further target extends that camera's pair.
    virtual void addCamera(ICamera* camera, IRenderTarget* renderTarget) = 0;
    virtual void removeCamera(ICamera* camera, IRenderTarget* renderTarget) = 0;
    virtual void addLightComponent(ILightComponent* light) = 0;
    virtual void addPointLightComponent(ILightComponent* light) = 0;
    // Removes the light from whichever of the two lists holds it.
    virtual void removeLightComponent(ILightComponent* light) = 0;
    // Forgets all components (level unload).
    virtual void clear() = 0;
    // Makes the next pass decide every render target's visibility afresh.
    virtual void setAllComponentVisible() = 0;
    virtual void setDistanceLimit(float limit) = 0;
    // Box (centre, half extents) of the static scene seen by a frustum given
    // as eight corner points.
    virtual void getVisibleBounds(const Vector4* frustumCorners, Vector4* outCentre, Vector4* outHalfExtents,
                                  bool shadowTree, int32_t reserved) = 0;
    // Box (centre, half extents) of the shadow-casting scene seen from a camera.
    virtual void getShadowCasterBounds(ICamera* camera, Vector4* outCentre, Vector4* outHalfExtents,
                                       int32_t reserved) = 0;
    virtual void setDebugCamera(ICamera* camera) = 0;
};
