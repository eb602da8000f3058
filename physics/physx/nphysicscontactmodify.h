#pragma once
#include <cstdint>

#include "implementation/kernel/countedarray.h"
#include "implementation/physics/iphysicscontactmodify.h"
#include "platform/physx/nxphysics.h"

// The scene's contact modification and the registry of flagged shapes behind it.
class cNPhysicsContactModify : public NxUserContactModify, public IPhysicsContactModify {
public:
    enum : uint32_t {
        LIFT_CONTACT = 0x01,
        ZERO_TARGET_Y = 0x02,
        PUSH_SELF = 0x04,
        PUSH_OTHER = 0x08,
        PUSH_OTHER_ONCE = 0x10
    };
    static constexpr float PUSH_OTHER_FACTOR = -550000.0f;
    static constexpr float PUSH_SELF_FACTOR = 5500000.0f;
    static constexpr float MAX_PUSH_ERROR = 0.15f;

    cNPhysicsContactModify() = default;
    ~cNPhysicsContactModify() override = default;
    cNPhysicsContactModify(const cNPhysicsContactModify&) = delete;
    cNPhysicsContactModify& operator=(const cNPhysicsContactModify&) = delete;

    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32 featureIndex0,
                             NxU32 featureIndex1, NxContactCallbackData& data) override;
    void addPhysicsComponent(uint32_t flags, IPhysicsComponent* component) override;
    void removeComponent(uint32_t flags, IPhysicsComponent* component) override;

    // Drops every entry of the actor's shapes. The physics scene calls it for
    // each actor it releases, since by then the component that made the actor
    // may be half destroyed and can no longer name it.
    void removeActor(const NxActor& actor);

    uint32_t getNEntry() const { return shapes.count; }
    // The flags of the shape's entry; 0 when it has none.
    uint32_t getFlags(const NxShape* shape) const;

private:
    NxActor* actorOf(IPhysicsComponent* component, const char* method);
    void clearFlags(const NxShape* shape, uint32_t flags);
    bool modifySide(const NxShape* own, const NxShape* other, uint32_t flags, int side, NxU32& changeFlags,
                    NxContactCallbackData& data);

    tCountedArray<const NxShape*> shapes;
    tCountedArray<uint32_t> flagWords;
};
