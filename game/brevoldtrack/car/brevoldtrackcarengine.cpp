/*
 * Models a car's drive train, from wheel speeds and pedals to a torque for each driven wheel.
 * updateGear picks the gear and its ratio, updateWheelRpm converts wheel speed to engine speed
 * through that ratio, updateRpm and updateClutch derive engine speed and slip from it, and
 * calcEngineTorque and calcWheelTorques turn these into torque. Each stage reads members the
 * earlier ones wrote, so the order matters; the shift decision uses the engine speed left by the
 * previous pass. While noControl is set the engine revs freely, and releasing it decides whether
 * the start counts as a launch.
 */
#include "game/brevoldtrack/car/brevoldtrackcarengine.h"

#include <cmath>
#include <cstdlib>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

constexpr float INV_TWO_PI = 0.15915494f;

// Grows a float array by one element; the count is the caller's.
bool appendFloat(float*& array, uint8_t count, float value)
{
    auto* grown = static_cast<float*>(std::realloc(array, sizeof(float) * (size_t(count) + 1)));
    if (!grown) return false;
    array = grown;
    array[count] = value;
    return true;
}

} // namespace

cBrevoldTrackCarEngine::~cBrevoldTrackCarEngine()
{
    std::free(torquePointX);
    std::free(torquePointY);
    std::free(gearRatios);
}

// Points must be added with rising x, because calcEngineTorque looks for neighbours that enclose
// the engine speed and nothing here sorts them.
bool cBrevoldTrackCarEngine::addTorquePoint(float x, float y)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarEngine::addTorquePoint", nTorquePoints < 255)) return false;
    if (!appendFloat(torquePointX, nTorquePoints, x)) return false;
    if (!appendFloat(torquePointY, nTorquePoints, y)) {
        // Keep both arrays the same length.
        float* shrunk = static_cast<float*>(std::realloc(torquePointX, sizeof(float) * (size_t(nTorquePoints) + 1)));
        if (shrunk) torquePointX = shrunk;
        return false;
    }
    ++nTorquePoints;
    return true;
}

void cBrevoldTrackCarEngine::emptyTorqueCurve()
{
    // Null pointers and a zero count let the next addTorquePoint start afresh, as realloc of null
    // allocates.
    std::free(torquePointX);
    std::free(torquePointY);
    torquePointX = torquePointY = nullptr;
    nTorquePoints = 0;
}

// The order of the calls gives the gear number: the first ratio is gear 0, reverse, and the
// forward gears follow from 1.
bool cBrevoldTrackCarEngine::addGearRatio(float ratio)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarEngine::addGearRatio", nGears < 255)) return false;
    if (!appendFloat(gearRatios, nGears, ratio)) return false;
    ++nGears;
    return true;
}

void cBrevoldTrackCarEngine::emptyGearRatios()
{
    std::free(gearRatios);
    gearRatios = nullptr;
    nGears = 0;
}

// A gear outside the table (no table loaded yet, or a gear the standstill
// switch or a short table left behind) has no ratio: it drives nothing.
float cBrevoldTrackCarEngine::ratioOfGear(uint8_t index) const
{
    return index < nGears ? gearRatios[index] : 0.0f;
}

void cBrevoldTrackCarEngine::setNoControl(bool flag)
{
    if (!flag && noControl) {
        // Control has just been given: a start near the ideal engine speed is a launch.
        float d = (launchRpm != 0.0f ? launchRpm : rpm) - startRpm;
        // With startRpm 4000 and a limit of 300, an engine at 4200 is 200 off and launches; at
        // 4400 it does not. Either way launchRpm is set, and updateRpm works it off.
        launch = startRpmLimit > std::fabs(d) ? 1 : 0;
        launchRpm = rpm;
    }
    noControl = flag ? 1 : 0;
}

void cBrevoldTrackCarEngine::updateGear()
{
    if (noControl) {
        gear = 1;
        return;
    }
    if (shiftRemaining > 0.0f) {
        // The clutch opens in the first quarter of the change, stays open and
        // closes again in the last three eighths; no drive meanwhile.
        const float q = shiftTime * 0.25f;
        // With shiftTime 0.4, q is 0.1: the clutch is 0.5 at 0.3 remaining, 0 at 0.2 and back to
        // 0.5 at 0.075. Each call takes off 0.05, so such a change lasts about eight calls.
        if (shiftRemaining > 2.5f * q)
            clutch = (shiftRemaining - 2.5f * q) / q;
        else if (shiftRemaining < 1.5f * q)
            clutch = 1.0f - shiftRemaining / (1.5f * q);
        else
            clutch = 0.0f;
        throttle = 0.0f;
        shiftRemaining -= 0.05f;
        if (shiftRemaining <= 0.0f) shiftRemaining = 0.0f;
        return;
    }
    // Gear 0 is part of the count, so seven ratios make 6 the top gear. The signed compare keeps
    // an empty table from wrapping round. Reverse neither shifts up here nor is reached by
    // shifting down.
    if (rpm > upShiftRpm && gear != 0 && int32_t(gear) < int32_t(nGears) - 1) {
        startGearChange();
        gear += 1;
    }
    if (rpm < downShiftRpm && gear > 1) {
        startGearChange();
        gear -= 1;
    }
    const float g = ratioOfGear(gear);
    // A drive modifier above 1 makes the gear longer: ratio 3, gearRatioModifier 0.1 and
    // driveModifier 1.5 give 3 - 0.1 * 3 * 0.5 = 2.85. Nitro shortens the ratio further in the
    // same way.
    gearRatio = g - gearRatioModifier * g * (driveModifier - 1.0f) - nitro * nitroGearRatioModifier * g;
    if (gear > 0) {
        const float lower = ratioOfGear(uint8_t(gear - 1));
        lowerGearRatio = lower - lower * gearRatioModifier * (driveModifier - 1.0f);
    }
}

void cBrevoldTrackCarEngine::updateWheelRpm()
{
    const float* w = wheelSpeed;
    switch (drive) {
    case DRIVE_FRONT: wheelRpm = (w[FRONT_LEFT] + w[FRONT_RIGHT]) * INV_TWO_PI * 30.0f; break;
    case DRIVE_REAR: wheelRpm = (w[REAR_LEFT] + w[REAR_RIGHT]) * INV_TWO_PI * 60.0f; break;
    case DRIVE_ALL: wheelRpm = (w[FRONT_LEFT] + w[FRONT_RIGHT] + w[REAR_LEFT] + w[REAR_RIGHT]) * INV_TWO_PI * 15.0f; break;
    default: wheelRpm = 0.0f; break; // no driven wheels
    }
    // Taken before the current ratio is applied, because the lower gear's own ratio is multiplied
    // in further down.
    lowerGearWheelRpm = std::fabs(wheelRpm);
    // The sign is kept until the standstill test: a car rolling against its gear comes out
    // negative and so also counts as slow enough to switch.
    wheelRpm = gearRatio * wheelRpmMod * wheelRpm;

    if (reverseSwitchTimer >= 0.0f) reverseSwitchTimer -= 0.01f;
    // At standstill the brake selects reverse and the reversed accelerate key
    // (fed into brake by the owner) drives it; the timer keeps the switch
    // from flickering.
    if (wheelRpm <= 1.0f && reverseSwitchTimer < 0.0f) {
        // A brake of exactly 0 is enough to leave reverse, while leaving gear 1 needs more than 0,
        // so an idle car at rest settles in gear 1. The timer of 1.0 falls by 0.01 a call, about a
        // hundred calls between switches.
        if (gear == 0 && brake >= 0.0f) {
            if (nGears >= 2) gear = 1;
            reverseSwitchTimer = 1.0f;
        } else if (gear == 1 && brake > 0.0f) {
            gear = 0;
            reverseSwitchTimer = 1.0f;
        }
    }

    wheelRpm = std::fabs(wheelRpm);
    if (gear > 1) lowerGearWheelRpm = lowerGearRatio * wheelRpmMod * lowerGearWheelRpm;
    // Must be noted before the clamp below, which would hide the excess from the rev limiter in
    // calcEngineTorque.
    overRev = wheelRpm > maxRpm ? 1 : 0;
    if (wheelRpm > maxRpm) wheelRpm = maxRpm;
    if (lowerGearWheelRpm > maxRpm) lowerGearWheelRpm = maxRpm;
}

void cBrevoldTrackCarEngine::updateRpm()
{
    if (launchRpm != 0.0f) {
        // A nonzero launchRpm marks a start still in progress; it ends once the wheels turn faster
        // than the engine did at the start.
        if (wheelRpm > launchRpm) {
            launchRpm = 0.0f;
            rpm = wheelRpm;
        } else if (launch) {
            rpm = smoothedRpm = launchRpm;
        }
    }

    if (noControl) {
        const float range = maxRpm - minRpm;
        // An analog pedal sets a target speed: with 1000 to 7000 rpm, half throttle lets the
        // engine climb until it passes 4000. A digital one climbs while pressed.
        const bool rising = analogThrottle ? rpm <= minRpm + range * throttle : throttle != 0.0f;
        // Slows the change near the top: at half of maxRpm the factor is 0.6, at maxRpm still 0.1,
        // so it does not reach zero.
        const float headroom = 1.1f - rpm / maxRpm;
        if (rising)
            rpm += range * headroom * 0.02f;
        else
            rpm -= range * headroom * 0.013f;
        smoothedRpm = rpm;
    } else {
        rpm = wheelRpm;
        lowerGearRpm = lowerGearWheelRpm;
        if (throttle == 0.0f) {
            const float fall = wheelRpm / maxRpm * 10000.0f * 0.02f;
            rpm -= fall;
            lowerGearRpm -= fall;
            smoothedRpm -= 0.1f;
        } else {
            smoothedRpm += 0.1f;
        }
        // After a missed launch the smoothed speed shows launchRpm sinking by 10 a pass instead of
        // jumping down to the wheels' speed.
        if (launchRpm != 0.0f && !launch) {
            smoothedRpm = launchRpm;
            launchRpm -= 10.0f;
        } else {
            // A weighted mean, as 0.4761905 is 1 / 2.1: a smoothed 3000 and an rpm of 5100 give
            // (3300 + 5100) / 2.1 = 4000.
            smoothedRpm = (smoothedRpm * 1.1f + rpm) * 0.4761905f;
        }
    }

    rpm = clampFloat(rpm, minRpm, maxRpm);
    lowerGearRpm = clampFloat(lowerGearRpm, minRpm, maxRpm);
    smoothedRpm = clampFloat(smoothedRpm, minRpm, maxRpm);
}

void cBrevoldTrackCarEngine::updateClutch()
{
    const float r = rpm;
    const float w = wheelRpm;
    // Equal speeds slip nothing; this also keeps an engine and wheels that
    // both stand still from giving 0/0.
    if (r == w)
        clutch = 1.0f;
    else
        clutch = r >= w ? w / r : r / w;
    // The reduced wheel speed is stored and used again for the launch boost. For rpm 4000 and
    // wheels at 3000 the clutch is 0.75 and this becomes 2250; under throttle the clutch then
    // rises to 0.85, without throttle it is set to 0.8.
    wheelRpm = w * clutch;
    if ((wheelRpm > r && throttle == 0.0f) || (wheelRpm < r && throttle != 0.0f)) {
        clutch += 0.099999994f;
        if (clutch > 1.0f) clutch = 1.0f;
    }
    if ((r > wheelRpm && throttle == 0.0f) || clutch < 0.8f) clutch = 0.8f;
}

float cBrevoldTrackCarEngine::torqueAtDriveModifier() const
{
    // Both lines meet at maxTorque when the modifier is 1, and neither is clamped. With low 200
    // and normal 400, a modifier of 0.5 gives 300, 0 gives 200 and -2 gives -200, so callers must
    // expect a negative result.
    if (driveModifier > 1.0f) return (maxTorqueHigh - maxTorque) * (driveModifier - 1.0f) + maxTorque;
    if (driveModifier < 1.0f) return (maxTorque - maxTorqueLow) * driveModifier + maxTorqueLow;
    return maxTorque;
}

void cBrevoldTrackCarEngine::calcEngineTorque()
{
    // Outside every segment the curve keeps the previous pass's torque.
    float lowerFactor = 0.0f;
    for (int32_t i = 0; i + 1 < int32_t(nTorquePoints); ++i) {
        const float x0 = torquePointX[i], x1 = torquePointX[i + 1];
        const float y0 = torquePointY[i], y1 = torquePointY[i + 1];
        // Half-open segments give a shared point to one side only, and two points with equal x
        // match nothing, which avoids a division by zero. Points (1000, 0.5) and (3000, 0.9) give
        // 0.7 at 2000 rpm.
        if (x0 <= rpm && rpm < x1) torque = y0 + (y1 - y0) * (rpm - x0) / (x1 - x0);
        if (x0 <= lowerGearRpm && lowerGearRpm < x1) lowerFactor = y0 + (y1 - y0) * (lowerGearRpm - x0) / (x1 - x0);
    }

    const float m = torqueAtDriveModifier();
    const bool revLimited = overRev && inTopGear();
    // Tests throttleInput, not throttle: updateGear zeroes throttle during a gear change, and with
    // the pedal still down the other branch then yields no torque instead of engine braking.
    if (throttleInput == 0.0f && !revLimited) {
        // Engine braking holds the car back whatever the drive factor's sign.
        torque = gearRatio * clutch * torque * std::fabs(m) * -0.5f;
        bool against = false;
        for (float speed : wheelSpeed)
            if ((speed < 0.0f && gearRatio > 0.0f) || (speed > 0.0f && gearRatio < 0.0f)) against = true;
        // Engine braking pushes against the gear's direction, so on a wheel already rolling that
        // way it would add speed instead of taking it off.
        if (against) torque = 0.0f;
    } else {
        torque = throttle * gearRatio * clutch * torque * m;
        // A drive factor below zero (an AI car's rubber band holding it back)
        // brakes wheels that roll the gear's way; a car standing or rolling
        // back is not driven off backwards by it.
        if (m < 0.0f)
            for (float speed : wheelSpeed)
                if (speed * gearRatio <= 0.0f) torque = 0.0f;
        // Kick-down: the lower gear must pull clearly harder and land below 95% of the up-shift
        // speed, for instance 5700 of 6000, or the car would shift straight back up. This pass
        // still uses the old ratio.
        if (gear > 1 && lowerGearRatio * throttle * m * lowerFactor - torque > 10.0f && upShiftRpm * 0.95f > lowerGearRpm) {
            startGearChange();
            gear -= 1;
        }
    }

    if (drive == DRIVE_FRONT || drive == DRIVE_REAR)
        torque *= 0.5f;
    else if (drive == DRIVE_ALL)
        torque *= 0.25f;

    // Replaces the torque after the split between the wheels, so this is already the amount per
    // wheel; the sign is forced to zero or below.
    if (revLimited) {
        torque = gearRatio * clutch * m * 0.8f;
        if (torque > 0.0f) torque = -torque;
    }
    // The boost scales with throttle and stops at maxRpm: torque 100 with full nitro and throttle
    // and a modifier of 0.5 becomes 150.
    if (rpm < maxRpm) torque += std::fabs(torque * nitro * throttle * nitroTorqueModifier);
    if (launch && launchRpm > rpm) {
        // The extra pull fades as the wheels catch up: with a multiplier of 0.5 it is 1.5 times at
        // standstill, 1.375 at a quarter of launchRpm and 1 when they meet.
        const float l = clampFloat(wheelRpm / launchRpm, 0.0f, 1.0f);
        torque *= (1.0f - l) * startRpmTorqueMultiplier + 1.0f;
    }
}

void cBrevoldTrackCarEngine::calcWheelTorques()
{
    // The rear split divides by the ratio, so a gear without one must stop here.
    if (gearRatio == 0.0f) return;
    const float* w = wheelSpeed;
    switch (drive) {
    case DRIVE_FRONT: {
        // The faster wheel gets the larger share: speeds 22 and 20 with torque 100 give 110 and
        // about 91. A standing wheel means an even split and no division by zero.
        const float e = (w[FRONT_LEFT] == 0.0f || w[FRONT_RIGHT] == 0.0f) ? 1.0f : w[FRONT_LEFT] / w[FRONT_RIGHT];
        wheelTorque[FRONT_LEFT] = torque * e;
        wheelTorque[FRONT_RIGHT] = torque / e;
        break;
    }
    case DRIVE_REAR: {
        // Limited slip: the faster wheel's share is held within the lock.
        const float aL = std::fabs(w[REAR_LEFT]), aR = std::fabs(w[REAR_RIGHT]);
        float hL = 1.0f, hR = 1.0f;
        if (aL != 0.0f && aR != 0.0f && aL > 1.0f && aR > 1.0f) {
            hL = aL / aR;
            hR = aR / aL;
        }
        // The lock runs from the low value at modifier 0 through the normal one at 1 to the high
        // one at 2. With normal 0.3 and high 0.5, a modifier of 1.5 gives 0.4.
        float k = differentialLock;
        if (driveModifier < 1.0f)
            k = (differentialLockLow - differentialLock) * (1.0f - driveModifier) + differentialLock;
        else if (driveModifier > 1.0f)
            k = (1.0f - (driveModifier - 1.0f)) * (differentialLock - differentialLockHigh) + differentialLockHigh;
        // A lock of 0.3 in a gear of ratio 3 allows shares from 0.9 to 1.1; a longer gear, with
        // its smaller ratio, allows more.
        const float lo = 1.0f - k / gearRatio, hi = 1.0f + k / gearRatio;
        hL = clampFloat(hL, lo, hi);
        hR = clampFloat(hR, lo, hi);
        auto split = [&](float h) {
            float d = h - 1.0f;
            // Damps small speed differences: at full throttle 0.02 becomes 0.008, while at 0.05
            // the factor reaches 1 and joins the undamped value.
            if (std::fabs(d) < 0.05f) d = d * 20.0f * throttle * d;
            return clampFloat(differentialRatio / gearRatio * d + 1.0f, lo, hi);
        };
        rearSplitLeft = split(hL);
        rearSplitRight = split(hR);
        wheelTorque[REAR_LEFT] = torque * rearSplitLeft;
        wheelTorque[REAR_RIGHT] = torque * rearSplitRight;
        break;
    }
    case DRIVE_ALL: KASSERT_FAILED(MODULE_GAME, "cBrevoldTrackCarEngine::calcWheelTorques"); break;
    default: break;
    }
}
