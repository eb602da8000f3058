#pragma once
#include "platform/physx/nxfoundation.h"
#include "platform/physx/nxphysics.h"

enum NxHeightFieldAxis : NxI32 { NX_X = 0, NX_Y = 1, NX_Z = 2, NX_NOT_HEIGHTFIELD = 0xff };

enum NxControllerType : NxI32 { NX_CONTROLLER_BOX = 0, NX_CONTROLLER_CAPSULE = 1 };

// Whether other controllers block this one.
enum NxCCTInteractionFlag : NxI32 {
    NX_INTERACTION_INCLUDE = 0,
    NX_INTERACTION_EXCLUDE = 1,
    NX_INTERACTION_USE_FILTER = 2
};

enum NxCapsuleClimbingMode : NxI32 { CLIMB_EASY = 0, CLIMB_CONSTRAINED = 1 };

// What a move touched.
enum NxControllerFlag : NxU32 {
    NXCC_COLLISION_SIDES = 1 << 0,
    NXCC_COLLISION_UP = 1 << 1,
    NXCC_COLLISION_DOWN = 1 << 2
};

// Controller positions are kept in double precision so that a character far
// from the origin still moves in small steps.
struct NxExtendedVec3 {
    double x = 0.0, y = 0.0, z = 0.0;
    NxExtendedVec3() = default;
    NxExtendedVec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
};

class NxUserControllerHitReport;

struct NxControllerDesc {
    NxExtendedVec3 position;
    NxHeightFieldAxis upDirection = NX_Y;
    // Cosine of the steepest walkable slope; 0 walks on any slope.
    NxF32 slopeLimit = 0.707f;
    NxF32 skinWidth = 0.1f;
    NxF32 stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxCCTInteractionFlag interactionFlag = NX_INTERACTION_INCLUDE;
    void* userData = nullptr;

    virtual ~NxControllerDesc() = default;
    NxControllerType getType() const { return type; }
    virtual bool isValid() const
    {
        return slopeLimit >= 0.0f && stepOffset >= 0.0f && skinWidth >= 0.0f && upDirection >= NX_X &&
               upDirection <= NX_Z;
    }

protected:
    explicit NxControllerDesc(NxControllerType t) : type(t) {}
    NxControllerType type;
};

// A capsule standing along the up axis: height is the distance between the
// centres of its two half spheres.
struct NxCapsuleControllerDesc : NxControllerDesc {
    NxF32 radius = 0.0f;
    NxF32 height = 0.0f;
    NxCapsuleClimbingMode climbingMode = CLIMB_EASY;

    NxCapsuleControllerDesc() : NxControllerDesc(NX_CONTROLLER_CAPSULE) {}
    bool isValid() const override { return NxControllerDesc::isValid() && radius > 0.0f && height > 0.0f; }
};

class NxController {
public:
    // Collide and slide by disp, climbing steps up to the step offset. Only
    // actors with a shape of a collision group in activeGroups block it.
    // Moves shorter than minDist are dropped.
    virtual void move(const NxVec3& disp, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags,
                      NxF32 sharpness = 1.0f, const NxGroupsMask* groupsMask = nullptr) = 0;
    // Teleports, without collision.
    virtual bool setPosition(const NxExtendedVec3& position) = 0;
    virtual const NxExtendedVec3& getPosition() const = 0;
    // The actor standing for the controller in the scene; rays pass through it.
    virtual NxActor* getActor() const = 0;
    virtual void setStepOffset(NxF32 offset) = 0;
    virtual NxF32 getStepOffset() const = 0;
    virtual void setInteraction(NxCCTInteractionFlag flag) = 0;
    virtual NxCCTInteractionFlag getInteraction() const = 0;
    virtual NxControllerType getType() const = 0;
    virtual void* getUserData() const = 0;

protected:
    virtual ~NxController() = default;
};

// The character-controller library: one manager owns every controller made
// in a scene.
class NxControllerManager {
public:
    virtual NxU32 getNbControllers() const = 0;
    virtual NxController* getController(NxU32 index) = 0;
    // Null for an invalid descriptor or a scene the manager cannot use.
    virtual NxController* createController(NxScene* scene, const NxControllerDesc& desc) = 0;
    virtual void releaseController(NxController& controller) = 0;
    // Releases every controller the manager made.
    virtual void purgeControllers() = 0;

protected:
    virtual ~NxControllerManager() = default;
};

// The manager takes its memory through the allocator, which must outlive it.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
