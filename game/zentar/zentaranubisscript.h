#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "game/common/gamescript.h"
#include "platform/math/vectormath.h"

// The ship's own rigid-body model: forces and torques gathered during a pass,
// integrated once, and nothing but position and axes carried to the next pass.
struct alignas(16) tZentarShipBody {
    float mass = 1.0f;
    float inertia = 1000.0f;
    Vector4 centreOffset;
    Vector4 velocity;
    Vector4 angularVelocity;
    Vector4 force;
    Vector4 torque;
    Vector4 position;
    Vector4 axis[3] = {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};

    // A force in world directions applied at a point in body coordinates:
    // the part along the lever arm pushes, the rest turns.
    void applyForce(const Vector4& worldForce, const Vector4& bodyPoint);
    // Advances by dt seconds; a dt above one second changes nothing.
    void integrate(float dt);
};

// The arrow keys turn the ship; Y and H are bound but not read.
class cZentarShipInputComponent : public cKeyTargetInputComponent {
public:
    static constexpr uint16_t KEYMAP_SIZE = 6;
    cZentarShipInputComponent();
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
};

// Flies the ship: constant thrust along its axis 2, the arrows turn it, and a
// two-state switch on the distance to the target skips the pass in which it
// flips.
class cZentarAnubisScript : public cGameScript {
public:
    // The resource type of the script the ship measures its distance to.
    static constexpr int32_t TARGET_RESOURCE_TYPE = 2;

    cZentarAnubisScript();
    ~cZentarAnubisScript() override;
    cZentarAnubisScript(const cZentarAnubisScript&) = delete;
    cZentarAnubisScript& operator=(const cZentarAnubisScript&) = delete;

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;

    cZentarShipInputComponent* getInputComponent() const { return keys; }
    tZentarShipBody* getBody() const { return body; }

private:
    cZentarShipInputComponent* keys = nullptr;
    tZentarShipBody* body = nullptr;
    float time = 0.0f;
};

using cZentarAnubisScriptResource = tOwnedScriptResource<cZentarAnubisScript>;
