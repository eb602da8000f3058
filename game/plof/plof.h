#pragma once
#include <cstdint>

#include "game/common/setupledger.h"
#include "kernel/game.h"

class c3rdCamera;
class cCameraContainer;
class cCharacterControlScriptComponent;
class cNCharacterPhysicsComponent;
class cBone;
class cSkinAnimComponent;
class ICameraFree;
class IConfigResource;
class ILevel;
class IObject;
class IRenderTarget;
class IScriptResource;

// The small character game: a skinned character with a weapon in its right
// hand, walked with W, S, A, D, Space and E through a walled yard and seen
// through a third-person camera, with the car game's glow and colour
// correction.
class cPlof : public cGame {
public:
    static constexpr const char* LEVEL_FILE = "levels/plof.klf";

    cPlof();
    ~cPlof() override;
    cPlof(const cPlof&) = delete;
    cPlof& operator=(const cPlof&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    IObject* getCharacter() const { return character; }
    IObject* getWeapon() const { return weapon; }
    cSkinAnimComponent* getSkinAnim() const { return skinAnim; }
    cCharacterControlScriptComponent* getCharacterScript() const { return characterScript; }
    cCameraContainer* getCameraContainer() const { return cameraContainer; }

    // The skin animation of a character: its own, else that of the second of
    // exactly two children; null (with the assertion logged) otherwise.
    static cSkinAnimComponent* findSkinAnim(IObject* character);
    // The skeleton's first bone named "rhd", the hand that holds the weapon.
    static cBone* findHand(cSkinAnimComponent* skin);
    // Hangs the weapon on the skeleton's bone "rhd"; false when there is none.
    static bool attachWeapon(cSkinAnimComponent* skin, IObject* weapon);

private:
    void registerHotkeys();
    IRenderTarget* target(uint16_t width, uint16_t height, uint32_t kind, const char* name);
    void createPostEffect(IRenderTarget* viewTarget);
    void loadLevel();
    bool setUpCharacter();

    cSetupLedger ledger;
    cCameraContainer* cameraContainer = nullptr;
    ICameraFree* freeCamera = nullptr;
    ICamera* sunCamera = nullptr;
    c3rdCamera* thirdCamera = nullptr;
    IRenderTarget* mainTarget = nullptr;
    IRenderTarget* shadowTarget = nullptr;
    IRenderTarget* glowGaussian1 = nullptr;
    IRenderTarget* glowGaussian2 = nullptr;
    IRenderTarget* glowDownsample = nullptr;
    IConfigResource* levelConfig = nullptr;
    ILevel* level = nullptr;
    IObject* character = nullptr;
    IObject* weapon = nullptr;
    cSkinAnimComponent* skinAnim = nullptr;
    cNCharacterPhysicsComponent* characterPhysics = nullptr;
    IScriptResource* characterScriptResource = nullptr;
    cCharacterControlScriptComponent* characterScript = nullptr;
};
