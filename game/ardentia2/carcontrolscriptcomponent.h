#pragma once
#include "script/scriptcomponent.h"

class ICarPhysicsComponent;
class ISoundInstance;

// Binds the car game's control script to a car. It runs the script each pass
// like every script component; the car game gives it the car's physics
// component and plants the wheel emitters' "generate" switches in its
// environment. The script names its wheels differently from the physics car
// and hands it stiffnesses where the car takes dividers, so each pass the
// component carries the car's measurements in and the script's wheel
// commands out. It also keeps the engine hum's pitch with the car's speed.
class cCarControlScriptComponent : public cScriptComponent {
public:
    // The physics car's wheel for each of the script's: the script's 0 and 2
    // are the rear pair, 1 and 3 the front pair, left first.
    static constexpr uint32_t PHYSICS_WHEEL[4] = {2, 0, 3, 1};
    // The script's stiffnesses that leave the car's own tyres as they are.
    static constexpr float FRONT_LATERAL_STIFFNESS = 70500.0f;
    static constexpr float REAR_LATERAL_STIFFNESS = 10078.0f;
    static constexpr float LONGITUDINAL_STIFFNESS = 20000.0f;

    // The car has no engine model: the hum's engine speed ("rpm", which its
    // cue's pitch follows) climbs with the car's speed from idle at a
    // standstill to its top where the drive force gives out.
    static constexpr float IDLE_RPM = 2000.0f;
    static constexpr float TOP_RPM = 6000.0f;
    static constexpr float TOP_SPEED = 18.0f;
    static float engineRpm(float speed);

    cCarControlScriptComponent();
    bool resolve() override;

    // The playing hum, or null; the caller keeps it and clears it here
    // before releasing it.
    void setEngineSound(ISoundInstance* sound) { engineSound = sound; }

    void setCar(ICarPhysicsComponent* physics) { car = physics; }
    ICarPhysicsComponent* getCar() const { return car; }

    // The smoke emitter's "generate" value of wheel 0-3.
    void setWheelParticleEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID);
    // The skid-mark emitter's "generate" value of wheel 0-3.
    void setWheelPolygonEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID);

private:
    void readCar();
    void driveCar();
    void bindEmitter(IScriptEnvironment* env, uint32_t wheelID, const char* parameterFormat, const char* method);

    ICarPhysicsComponent* car = nullptr;
    ISoundInstance* engineSound = nullptr;
};

cBase* createArdentiaCarControlScriptComponent();
