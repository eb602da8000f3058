/*
 * Holds the state of a one-car driving game and hands its main parts out through plain getters.
 * The ledger collects undo steps as scene parts are linked in, so teardown can unpick them in
 * reverse order. The reflection cube is built in two stages: createCubeMap makes camera and
 * target, then attachCubeMap ties them to the chassis and main target. createWheelEffects needs
 * car, carScript and mainTarget to be set beforehand, because it registers emitters with all
 * three.
 */
#pragma once
#include <cstdint>

#include "game/common/setupledger.h"
#include "kernel/game.h"

class cCameraContainer;
class cCarControlScriptComponent;
class cCubemapCamera;
class cParticleEmitterOld;
class IPolygonEmitter;
class IScriptComponent;
class ISoundInstance;
class ICameraFixed;
class ICameraFollow;
class ICameraFree;
class ICarPhysicsComponent;
class IConfigResource;
class ILevel;
class IRenderTarget;
class IScriptResource;
class IObject;

// The small car game: one car on the sample oval, driven with the arrow keys
// (R resets, X is the handbrake) and seen through a follow camera, drawn into
// a main target that a glow and colour-correction pass puts on the window.
class cArdentia2 : public cGame {
public:
    static constexpr const char* LEVEL_FILE = "levels/ardentia2.klf";
    static constexpr const char* CAR_NAME = "car_01";
    static constexpr const char* WHEEL_NAME = "wheel_01";
    // The racing game's tuning of car_01, whose wheel geometry fits its body.
    static constexpr const char* CAR_TUNING_FILE = "ini\\cars\\01.ini";
    static constexpr const char* START_POINT = "startpoint";
    static constexpr const char* ENGINE_CUE = "engine";

    cArdentia2();
    ~cArdentia2() override;
    cArdentia2(const cArdentia2&) = delete;
    cArdentia2& operator=(const cArdentia2&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    ICarPhysicsComponent* getCar() const { return car; }
    cCarControlScriptComponent* getCarScript() const { return carScript; }
    cCameraContainer* getCameraContainer() const { return cameraContainer; }
    IRenderTarget* getMainTarget() const { return mainTarget; }
    IRenderTarget* getCubeTarget() const { return cubeTarget; }
    // Null for an index above 3, and also for wheels 1 and 3, since effects are made only for
    // wheels 0 and 2.
    cParticleEmitterOld* getSmokeEmitter(uint32_t wheel) const { return wheel < 4 ? wheelEffects[wheel].smoke : nullptr; }
    IPolygonEmitter* getSkidEmitter(uint32_t wheel) const { return wheel < 4 ? wheelEffects[wheel].skid : nullptr; }

private:
    void registerHotkeys();
    void createLights();
    bool loadLevelAndCar();
    void applyWheelGeometry();
    void logWheelPlacement();
    void releaseCar();
    void createCubeMap();
    void attachCubeMap();
    // Detaches the camera from cubeTarget before releasing it, so the target is not left pointing
    // at a released object.
    void releaseCubeCamera();
    void createWheelEffects();
    // Runs as a ledger undo step that createWheelEffects registers before its links, and leaves
    // every entry empty.
    void releaseWheelEffects();
    void startEngineSound();

    cSetupLedger ledger;
    cCameraContainer* cameraContainer = nullptr;
    ICameraFollow* followCamera = nullptr;
    ICameraFixed* fixedCamera = nullptr;
    ICameraFree* freeCamera = nullptr;
    ICamera* sunCamera = nullptr;
    ICamera* wheelCamera = nullptr;
    IRenderTarget* mainTarget = nullptr;
    IRenderTarget* glowDownsample = nullptr;
    IRenderTarget* glowGaussian1 = nullptr;
    IRenderTarget* glowGaussian2 = nullptr;
    IRenderTarget* shadowTarget = nullptr;
    // Smoke is softened against this target; when it is null the emitter simply gets no depth
    // target.
    IRenderTarget* depthTarget = nullptr;
    IConfigResource* levelConfig = nullptr;
    IConfigResource* followCameraConfig = nullptr;
    ILevel* level = nullptr;
    ICarPhysicsComponent* car = nullptr;
    IScriptResource* carScriptResource = nullptr;
    cCarControlScriptComponent* carScript = nullptr;
    IObject* wheels[4] = {nullptr, nullptr, nullptr, nullptr};
    // The cube camera follows this object, so it has to be set before attachCubeMap runs.
    IObject* chassis = nullptr;
    bool soundStarted = false;
    ISoundInstance* engineSound = nullptr;
    cCubemapCamera* cubeCamera = nullptr;
    IRenderTarget* cubeTarget = nullptr;
    // Smoke and skid marks of one wheel, each emitter with its control script.
    struct tWheelEffects {
        cParticleEmitterOld* smoke = nullptr;
        IScriptComponent* smokeScript = nullptr;
        IPolygonEmitter* skid = nullptr;
        IScriptComponent* skidScript = nullptr;
    };
    // Indexed by wheel number, so the entries of wheels without effects stay all null.
    tWheelEffects wheelEffects[4];
};
