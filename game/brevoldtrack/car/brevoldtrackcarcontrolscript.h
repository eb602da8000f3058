#pragma once
#include <cstdint>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "implementation/script/iscript.h"
#include "platform/math/vectormath.h"

class cBrevoldTrackCarControlScriptInputComponent;
class cBrevoldTrackCarEngine;
class cBrevoldTrackLoopScript;

// Drives one car each pass: keys, pad or the AI's pedals become smoothed
// steering, throttle and brakes; the engine model turns them into wheel
// torques; brakes, steering, tyre grip and down-force go into the car's
// record, where the physics car reads them by name. One script per car, so
// the smoothed values live here and not in the environment.
class cBrevoldTrackCarControlScript : public IScript {
public:
    using tStruct = cBrevoldTrackCarControlScriptNativeStruct::tStruct;
    static constexpr float NOT_SET = cBrevoldTrackCarControlScriptNativeStruct::NOT_SET;
    // The car record holds this many torque points, gears, AI drive modifiers and nitro flames.
    static constexpr uint8_t MAX_TORQUE_POINTS = 21;
    static constexpr uint8_t MAX_GEARS = 7;
    static constexpr int32_t MAX_AI_DRIVE_MODIFIERS = 6;
    static constexpr int32_t MAX_NITRO_FLAMES = 4;

    cBrevoldTrackCarControlScript();
    ~cBrevoldTrackCarControlScript() override;
    cBrevoldTrackCarControlScript(const cBrevoldTrackCarControlScript&) = delete;
    cBrevoldTrackCarControlScript& operator=(const cBrevoldTrackCarControlScript&) = delete;

    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

    // Reads the car's engine, gears and AI modifiers from the record into the engine model.
    void resetConfiguration(IScriptEnvironment* environment, tStruct* car);
    // The perks of the selected configuration text.
    static void applyConfiguration(tStruct* car);

    cBrevoldTrackCarControlScriptInputComponent* getKeymap() const { return keymap; }
    cBrevoldTrackCarEngine* getEngine() const { return engine; }
    void setLoopScript(cBrevoldTrackLoopScript* script) { loopScript = script; }
    float getSmoothedSteer() const { return smoothedSteer; }
    float getSmoothedGas() const { return smoothedGas; }
    float getSmoothedBrake() const { return smoothedBrake; }
    float getSmoothedHandbrake() const { return smoothedHandbrake; }
    void setSmoothedSteer(float value) { smoothedSteer = value; }
    // A drafting line hinged on `pivot` (in the model's frame), its hinge put at
    // `position` and the line turned and stretched by `turn`. The model's line
    // is mirrored through its pivot first (the shape is shared by every car of
    // a model, so it is mirrored here rather than in its vertices).
    static void placeDraftingLine(IObject* line, const Vector3& pivot, const Vector3& position, const Matrix3& turn);

private:
    void filterInput(tStruct* car);
    void driveControl(IScriptEnvironment* environment, tStruct* car);
    void updateFollowCameras(tStruct* car);
    void updateTyreGrip(tStruct* car);
    // Bulldozer and glass-car scores and the touched objects' collision group.
    void scoreContacts(tStruct* car);
    // Speed, drift and the finish flag for the car's scoring script.
    void publishScoringInputs(tStruct* car);
    void updateLeech(tStruct* car);
    // The slipstream lines stretched back to the car that drafts, faded by how
    // long it has drafted and scrolling with the car's speed.
    void updateDraftingLines(tStruct* car);

    cBrevoldTrackCarControlScriptInputComponent* keymap = nullptr;
    bool draftingLinesShown = false;
    cBrevoldTrackCarEngine* engine = nullptr;
    cBrevoldTrackLoopScript* loopScript = nullptr;
    float smoothedSteer = 0.0f;
    float smoothedGas = 0.0f;
    float smoothedBrake = 0.0f;
    float smoothedHandbrake = 0.0f;
    uint8_t lastGear = 1;
};

// Owns one car control script.
class cBrevoldTrackCarControlScriptResource : public IScriptResource {
public:
    cBrevoldTrackCarControlScriptResource();
    ~cBrevoldTrackCarControlScriptResource() override;
    cBrevoldTrackCarControlScriptResource(const cBrevoldTrackCarControlScriptResource&) = delete;
    cBrevoldTrackCarControlScriptResource& operator=(const cBrevoldTrackCarControlScriptResource&) = delete;

    void print() override {}
    void reservedResourceOp() override {}
    IScript* getScript() override { return script; }
    int32_t getResourceType() override { return 0; }
    cBrevoldTrackCarControlScript* getCarControlScript() const { return script; }

private:
    cBrevoldTrackCarControlScript* script = nullptr;
};
