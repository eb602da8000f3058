#pragma once
#include <cstdint>

// The drive train of one car: wheel speeds, throttle and brake in; engine
// speed, gear, clutch, engine torque and the per-wheel torques out. The car
// control script owns it, writes its inputs and configuration straight into
// the fields, and calls setNoControl and then the six updates in their
// declared order once per pass. Every rate is per pass, not per second.
class cBrevoldTrackCarEngine {
public:
    // Wheel order of wheelSpeed and wheelTorque.
    enum tWheel : uint8_t { FRONT_LEFT = 0, FRONT_RIGHT = 1, REAR_LEFT = 2, REAR_RIGHT = 3 };
    // Values of drive.
    static constexpr int32_t DRIVE_ALL = 0, DRIVE_FRONT = 1, DRIVE_REAR = 2;

    cBrevoldTrackCarEngine() = default;
    ~cBrevoldTrackCarEngine();
    cBrevoldTrackCarEngine(const cBrevoldTrackCarEngine&) = delete;
    cBrevoldTrackCarEngine& operator=(const cBrevoldTrackCarEngine&) = delete;

    // The torque curve and the gear table grow one element at a time; both
    // are limited to 255 entries by their 8-bit counts.
    bool addTorquePoint(float x, float y);
    void emptyTorqueCurve();
    bool addGearRatio(float ratio);
    void emptyGearRatios();

    void setNoControl(bool flag);
    void updateGear();
    void updateWheelRpm();
    void updateRpm();
    void updateClutch();
    void calcEngineTorque();
    void calcWheelTorques();

    float* torquePointX = nullptr;
    float* torquePointY = nullptr;
    float* gearRatios = nullptr; // index 0 is reverse
    float reverseSwitchTimer = 0.0f;
    float differentialRatio = 0.0f;
    float rearSplitLeft = 1.0f;
    float rearSplitRight = 1.0f;
    float maxTorque = 0.0f;
    float shiftTime = 0.0f;
    float shiftRemaining = 0.0f;
    float differentialLock = 0.3f;
    float wheelRpmMod = 0.0f;
    float differentialLockLow = 1.0f;
    float differentialLockHigh = 0.1f;
    float gearRatio = 0.0f;
    float lowerGearRatio = 0.0f;
    float gearRatioModifier = 0.0f;
    float nitroTorqueModifier = 0.0f;
    float nitroGearRatioModifier = 0.0f;
    float driveModifier = 1.0f; // the AI rubber band, 0.4-1.6
    float maxTorqueLow = 0.0f;
    float maxTorqueHigh = 1.0f;
    uint8_t nTorquePoints = 0;
    uint8_t nGears = 0;
    uint8_t gear = 1;
    int32_t drive = DRIVE_ALL;
    float wheelRadius = 0.0f;
    float clutch = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    float lowerGearRpm = 0.0f;
    float lowerGearWheelRpm = 0.0f;
    float rpm = 0.0f;
    float smoothedRpm = 0.0f;
    float throttleInput = 0.0f; // 0 selects engine braking
    float minRpm = 0.0f;
    float maxRpm = 1.0f;
    float upShiftRpm = 5000.0f;
    float downShiftRpm = 2000.0f;
    float idleRpm = 0.0f;
    float torque = 0.0f;
    float wheelRpm = 0.0f;
    float wheelSpeed[4] = {}; // radians per second
    float wheelTorque[4] = {};
    float nitro = 0.0f;
    float launchRpm = 0.0f;
    float startRpmTorqueMultiplier = 0.0f;
    float startRpm = 0.0f;
    float startRpmLimit = 0.0f;
    uint8_t overRev = 0;
    uint8_t noControl = 0;
    uint8_t launch = 0;
    uint8_t analogThrottle = 0;

private:
    float ratioOfGear(uint8_t index) const;
    void startGearChange() { shiftRemaining = shiftTime; }
    bool inTopGear() const { return int32_t(gear) == int32_t(nGears) - 1; }
    float torqueAtDriveModifier() const;
};
