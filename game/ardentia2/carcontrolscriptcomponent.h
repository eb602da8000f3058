#pragma once
#include "script/scriptcomponent.h"

class ICarPhysicsComponent;

// Binds the car game's control script to a car. It runs the script each pass
// like every script component; the car game gives it the car's physics
// component and plants the wheel emitters' "generate" switches in its
// environment.
class cCarControlScriptComponent : public cScriptComponent {
public:
    cCarControlScriptComponent();

    void setCar(ICarPhysicsComponent* physics) { car = physics; }
    ICarPhysicsComponent* getCar() const { return car; }

    // The smoke emitter's "generate" value of wheel 0-3.
    void setWheelParticleEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID);
    // The skid-mark emitter's "generate" value of wheel 0-3.
    void setWheelPolygonEmitterEnvironment(IScriptEnvironment* env, uint32_t wheelID);

private:
    void bindEmitter(IScriptEnvironment* env, uint32_t wheelID, const char* parameterFormat, const char* method);

    ICarPhysicsComponent* car = nullptr;
};

cBase* createArdentiaCarControlScriptComponent();
