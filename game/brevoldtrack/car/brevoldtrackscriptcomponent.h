#pragma once
#include <cstdint>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "script/scriptcomponent.h"

class ICarPhysicsComponent;
class IGraphNode;
struct Vector3;
class IScript;
class IScriptEnvironment;

// The script component of every car: runs the car's AI driver while the car
// is under AI control, publishes the car's pose, pushes the physics
// parameters into the physics car whenever the car's environment is
// (re)loaded, computes the AI rubber band and carries out car resets. The
// control script itself steps with the physics car, once per physics step.
class cBrevoldTrackScriptComponent : public cScriptComponent {
public:
    using tCar = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    using tAi = cBrevoldTrackAiControlScriptNativeStruct::tStruct;

    cBrevoldTrackScriptComponent();
    ~cBrevoldTrackScriptComponent() override;
    cBrevoldTrackScriptComponent(const cBrevoldTrackScriptComponent&) = delete;
    cBrevoldTrackScriptComponent& operator=(const cBrevoldTrackScriptComponent&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    void setAiScript(IScript* script);
    void setLoopEnvironment(IScriptEnvironment* environment) { loopEnvironment = environment; }
    void setCarPhysics(ICarPhysicsComponent* physics) { carPhysics = physics; }
    IScript* getAiScript() const { return aiScript; }
    IScriptEnvironment* getAiEnvironment() const { return aiEnvironment; }
    ICarPhysicsComponent* getCarPhysics() const { return carPhysics; }

    void applyCarPhysicsParameters();
    // The AI rubber band: how hard the AI car drives for its distance to the player.
    static void updateRubberBand(tCar* car, const tAi* ai);
    // Puts the car back on the route (or at its start pose without one).
    void resetCar(tCar* car);
    // Where a reset puts the car on the route, its heading and its new map
    // points; false when the car has no route points (or is an online car).
    static bool routeResetPoint(const tCar* car, Vector3* point, Vector3* direction, IGraphNode** current,
                                IGraphNode** next);
    void stepAiDriver(tCar* car, tAi* ai);

private:
    IScript* aiScript = nullptr;
    IScriptEnvironment* aiEnvironment = nullptr;
    IScriptEnvironment* loopEnvironment = nullptr;
    ICarPhysicsComponent* carPhysics = nullptr;
};

cBase* createBrevoldTrackScriptComponent();
