#pragma once
#include "platform/physx/nxfoundation.h"

// The character-controller library: one manager owns every controller made
// in a scene.
class NxControllerManager {
public:
    virtual NxU32 getNbControllers() const = 0;
    // Releases every controller the manager made.
    virtual void purgeControllers() = 0;

protected:
    virtual ~NxControllerManager() = default;
};

// The manager takes its memory through the allocator, which must outlive it.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
