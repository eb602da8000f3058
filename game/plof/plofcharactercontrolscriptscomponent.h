#pragma once
#include "platform/math/vectormath.h"
#include "script/scriptcomponent.h"

class cNCharacterPhysicsComponent;
class cSkinAnimComponent;
class ICamera;

// Moves the character game's character: a small state machine over the
// character's skin animations, driven by the keys and the wall probes in its
// environment, whose root motion pushes the character physics along the
// camera's forward direction. The logic runs in resolve; the script only
// supplies the environment.
class alignas(16) cCharacterControlScriptComponent : public cScriptComponent {
public:
    cCharacterControlScriptComponent();
    ~cCharacterControlScriptComponent() override;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph*) override {}
    bool resolve() override;
    void setObject(IObject* owner) override;

    void setCharacterPhysics(cNCharacterPhysicsComponent* physics) { characterPhysics = physics; }
    // Follows the camera's world matrix from now on.
    void trackCameraMatrix(ICamera* camera);
    cSkinAnimComponent* getSkinAnim() const { return skinAnim; }

private:
    Matrix4 cameraMatrix = Matrix4::identity();
    ICamera* trackedCamera = nullptr;
    Vector3 jumpDirection;
    cNCharacterPhysicsComponent* characterPhysics = nullptr;
    cSkinAnimComponent* skinAnim = nullptr;
};

cBase* createPlofCharacterControlScriptComponent();
