#pragma once
#include <cstdint>

class IPhysicsComponent;

// Marks the shapes of a physics component with flags that change each of
// their contacts before the solver runs:
//   0x01 lift the contact point on the flagged shape's side,
//   0x02 zero the vertical target velocity of the contact,
//   0x04 push the flagged shape's own actor away from an actor of dominance group 2,
//   0x08 push the other actor away and drop the contact,
//   0x10 clear 0x08 after its first push.
class IPhysicsContactModify {
public:
    virtual ~IPhysicsContactModify() = default;
    virtual void addPhysicsComponent(uint32_t flags, IPhysicsComponent* component) = 0;
    // An entry whose flags all go is removed.
    virtual void removeComponent(uint32_t flags, IPhysicsComponent* component) = 0;
};
