#pragma once
#include <cstdint>

#include "game/common/keytargetinputcomponent.h"
#include "implementation/script/iscript.h"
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
class cZentarAnubisScript : public IScript {
public:
    // The resource type of the script the ship measures its distance to.
    static constexpr int32_t TARGET_RESOURCE_TYPE = 2;

    cZentarAnubisScript();
    ~cZentarAnubisScript() override;
    cZentarAnubisScript(const cZentarAnubisScript&) = delete;
    cZentarAnubisScript& operator=(const cZentarAnubisScript&) = delete;

    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 2; }
    uint32_t getNumDependents() override { return 1; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    cZentarShipInputComponent* getInputComponent() const { return keys; }
    tZentarShipBody* getBody() const { return body; }

private:
    cZentarShipInputComponent* keys = nullptr;
    tZentarShipBody* body = nullptr;
    float time = 0.0f;
};

class cZentarAnubisScriptResource : public IScriptResource {
public:
    cZentarAnubisScriptResource() : script(new cZentarAnubisScript()) {}
    ~cZentarAnubisScriptResource() override { delete script; }
    cZentarAnubisScriptResource(const cZentarAnubisScriptResource&) = delete;
    cZentarAnubisScriptResource& operator=(const cZentarAnubisScriptResource&) = delete;

    void print() override {}
    void echo() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return resourceType; }

private:
    int32_t resourceType = 0;
    cZentarAnubisScript* script;
};
