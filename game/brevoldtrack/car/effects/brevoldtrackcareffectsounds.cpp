// The car's sounds: collision cues chosen by what the car hit and how fast,
// scraping while sparks fly, tyre squeal and drift from the rear wheels'
// slip, nitro with ducking of the other effects, the nitro-ready signal, gear
// changes, the horn, and the feed of the engine sound.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"
#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/race/brevoldtracksoundconfigresource.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/sound/isound.h"
#include "sound/isoundinstance.h"

namespace {

// The position in this table is the cue's number throughout the file: wall cues first, then car
// cues, simblocks at 10 to 18, single props at 19 to 22 and the frontal crash at 23. `stepSounds`
// uses these numbers directly, so an entry may not be moved alone. Repeated names give a second
// instance, usable while the first still plays.
const char* const CRASH_CUES[NUM_CRASH_SOUND] = {
    "crash_big",    "crash_med",    "crash_small",  "crash_verysmall", "crash_big",        "crash_med",
    "crash_small",  "carcar_big",   "carcar_med",   "carcar_verysmall", "simblock.000",    "simblock.001",
    "simblock.002", "simblock.003", "simblock.004", "simblock.005",    "simblock.006",     "simblock.007",
    "simblock.008", "roadsign",     "kasztni",      "garbage_container", "woobox",         "crash_extrabig"};

// These index `SOUND_CUES`, `e->sounds` and `e->soundPlay` alike, so the enum and the name table
// must keep the same order.
enum : uint32_t {
    SOUND_SCRAPE = 0,
    SOUND_SKID = 1,
    SOUND_DRIFT = 2,
    SOUND_NITRO_READY = 3,
    SOUND_NITRO = 4,
    SOUND_NITRO_USE = 5,
    SOUND_GEAR = 6,
    SOUND_HORN = 7
};
const char* const SOUND_CUES[NUM_SOUND] = {"surlodas", "skid",     "sodrodas_mely", "nitroready",
                                           "nitro",    "NitroUse", "gear_change",   "horn"};

constexpr uint32_t CRASH_EXTRA_BIG = 23;
// Controller numbers for `applyChange`: the first is fed the slip above the threshold, the second
// the seconds since the sound's cause ended.
constexpr uint8_t CONTROLLER_SLIP = 0;
constexpr uint8_t CONTROLLER_FADE = 3;

ISound* soundService() { return kernelService<ISound>(ClassID::SOUND); }

// A null cue is in no state at all, so callers can ask without testing the pointer.
bool isState(ISoundInstance* cue, int32_t state) { return cue && cue->getState() == state; }

// A looping cue that should sound: left alone while it plays, resumed where
// it stopped when paused, otherwise started at the car.
void keepPlaying(ISoundInstance* cue, const Vector3& at, float volume, bool setVolumeOnStart)
{
    // Makes the function fit to be called every step: a playing cue is not restarted.
    if (!cue || isState(cue, ISoundInstance::STATE_PLAYING)) return;
    if (isState(cue, ISoundInstance::STATE_PAUSED)) {
        // A resumed cue keeps the volume it had; `setVolumeOnStart` applies only to a fresh start.
        cue->pause(false);
        return;
    }
    cue->play(at);
    if (setVolumeOnStart) cue->setVolume(volume);
}

void pauseIfPlaying(ISoundInstance* cue)
{
    if (isState(cue, ISoundInstance::STATE_PLAYING)) cue->pause(true);
}

} // namespace

void cBrevoldTrackCarEffectControlScript::initSounds(IScriptEnvironment* environment, tBrevoldTrackCarEffectRecord* e)
{
    auto* resource = new cBrevoldTrackSoundConfigResource();
    resource->setFilename("ini\\sound.ini");
    resource->setBase(environment);
    resource->load();
    e->soundConfigResource = resource;
    // Beyond the 0.4 second fade of `stepSounds`, so a car that starts without nitro goes straight
    // to the quiet state. Being above 0, it also lets the first use of nitro sound its opening
    // cue.
    e->nitroTimer = 1.0f;
    ISound* sound = soundService();
    if (!sound) return;
    // The level that nitro ducking starts from and returns to. It must be read before the volume
    // is set to 0 below.
    e->origSoundFxVolume = sound->getVolume(ISound::VOLUME_DEFAULT);
    for (uint32_t i = 0; i < NUM_CRASH_SOUND; ++i) e->crashSounds[i] = sound->createSoundInstance(CRASH_CUES[i]);
    for (uint32_t i = 0; i < NUM_SOUND; ++i) {
        // Other cars get null for these two, and the code that plays them tests for it.
        // `isPlayerCar` must therefore be set before this runs.
        const bool playerOnly = i == SOUND_NITRO_READY || i == SOUND_GEAR;
        e->sounds[i] = !playerOnly || e->isPlayerCar ? sound->createSoundInstance(SOUND_CUES[i]) : nullptr;
    }
    // The engine starts silent; the effects volume is held down so that the
    // start makes no click.
    sound->setVolume(0.0f, ISound::VOLUME_DEFAULT, nullptr);
    if (engineSound) {
        engineSound->play();
        engineSound->setVolume(0.0f);
    }
    sound->setVolume(e->origSoundFxVolume, ISound::VOLUME_DEFAULT, nullptr);
}

// The slots are taken by reference and set to null even without a sound service, so no released
// cue can be reached afterwards.
void cBrevoldTrackCarEffectControlScript::exitSounds(tBrevoldTrackCarEffectRecord* e)
{
    releaseKernelObject(e->soundConfigResource);
    e->soundConfigResource = nullptr;
    ISound* sound = soundService();
    for (ISoundInstance*& cue : e->crashSounds) {
        if (cue && sound) sound->releaseSoundInstance(cue);
        cue = nullptr;
    }
    for (ISoundInstance*& cue : e->sounds) {
        if (cue && sound) sound->releaseSoundInstance(cue);
        cue = nullptr;
    }
}

void cBrevoldTrackCarEffectControlScript::pauseChanged(tBrevoldTrackCarEffectRecord* e, bool paused)
{
    // During a flying start the scoring pause flag is left alone.
    if (e->scoringEnvironment && !e->flyingStartEnabled)
        if (tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(e->scoringEnvironment))
            scoring->paused = paused ? 1 : 0;
    if (engineSound) engineSound->pause(paused);
    // Nothing is resumed here besides the engine: the next `stepSounds` calls `keepPlaying`, which
    // continues a paused loop only if its cause is still there. The nitro opening cue is stopped,
    // not paused, so it does not finish late.
    if (!paused) return;
    for (uint32_t i : {SOUND_SCRAPE, SOUND_SKID, SOUND_DRIFT, SOUND_NITRO})
        if (e->sounds[i]) e->sounds[i]->pause(true);
    if (e->sounds[SOUND_NITRO_USE]) e->sounds[SOUND_NITRO_USE]->stop();
}

// Steers the looping sounds directly, but only flags the crash, gear, horn and nitro-ready cues;
// `playTriggeredSounds` turns those flags into sound. The flags last for one step, so the two must
// run in this order.
void cBrevoldTrackCarEffectControlScript::stepSounds(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car,
                                                    float dt)
{
    const Vector3 P(e->chasisMatrix[12], e->chasisMatrix[13], e->chasisMatrix[14]);
    if (engineSound) {
        engineSound->rpmSmooth = e->rpmSmooth;
        engineSound->loadSmooth = e->loadSmooth;
        engineSound->negLoadSmooth = e->negLoadSmooth;
        engineSound->loadScale = e->loadScale;
        engineSound->throttle = e->gasPedal;
        engineSound->rpmMin = e->engineSoundRpmMin;
        engineSound->rpmMax = e->engineSoundRpmMax;
        engineSound->setPosition(P);
        float target = e->engineRpm;
        // With a smoothed value of 6000, an engine at 7000 and a `dt` of 0.02, the target is 6000
        // + 1000 * 0.02 * 0.5 = 6010. Falling revs and lower gears pass straight through.
        const float c = engineSound->smoothedRpm;
        // In top gear the engine note climbs slowly.
        if (e->gear == 6 && e->engineRpm > c) target = c + (e->engineRpm - c) * dt * 0.5f;
        engineSound->update(target);
    }
    if (e->startEngineSound) {
        if (engineSound) engineSound->setVolume(1.0f);
        e->startEngineSound = 0;
        engineStarted = 1;
    }
    std::memset(e->crashSoundPlay, 0, sizeof e->crashSoundPlay);
    std::memset(e->soundPlay, 0, sizeof e->soundPlay);
    // The engine sound has been fed by now, but nothing else may sound before the start request
    // was seen.
    if (!engineStarted) return;

    // The scale of the `crashSoundSpeedMin` values: a velocity of 10 gives 57.6.
    const float D = e->velocity * 3.6f * 1.6f;
    auto cueReady = [&](uint32_t i) { return isState(e->crashSounds[i], ISoundInstance::STATE_NOT_PLAYING); };
    auto flag = [&](uint32_t i, const float* at) {
        e->crashSoundPlay[i] = 1;
        std::memcpy(&e->crashPositions[i * 3], at, 3 * sizeof(float));
    };
    const float* positions[4] = {car->contact0Position, car->contact1Position, car->contact2Position, car->contact3Position};
    const float* forces[4] = {car->contact0Force, car->contact1Force, car->contact2Force, car->contact3Force};
    const float carAt[3] = {P.x, P.y, P.z};
    auto** objects = static_cast<IObject**>(car->contactObjects);
    const int32_t nObject = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    for (int32_t o = 0; o < nObject; ++o) {
        IObject* object = objects[o];
        const char* name = object ? object->getObjectName() : nullptr;
        if (!name) continue;
        // Only four contacts have their own position and force. From the fifth on, the car's
        // position and the first contact's force stand in.
        const float* Q = o < 4 ? positions[o] : carAt;
        const float* F = o < 4 ? forces[o] : forces[0];
        if (std::strstr(name, "coll_side")) {
            if (!(e->velocity > 0.3f)) continue;
            // The first free cue whose minimum speed is reached wins, so the minimums should fall
            // with the index. With minimums of, say, 80, 40 and 10, a `D` of 57.6 passes over cue
            // 0 and flags cue 1. A second wall contact in the same step moves on to the next cue.
            for (uint32_t i = 0; i < NUM_WALLCRASH_SOUNDS; ++i) {
                // The first cue is held back while the scrape timer runs, so sliding along a wall
                // does not repeat it.
                if (i == 0 && e->crashTimer > 0.0f) continue;
                if (e->crashSoundSpeedMin[i] > D || e->crashSoundPlay[i] || !cueReady(i)) continue;
                flag(i, Q);
                break;
            }
        } else if (std::strstr(name, "car_")) {
            // A force of (0, 300, 400) has length 500 and gives 0.5, which passes; the limit is a
            // length of 300.
            const float f = std::sqrt(F[0] * F[0] + F[1] * F[1] + F[2] * F[2]) * 0.001f;
            if (!(f > 0.3f)) continue;
            for (uint32_t i = NUM_WALLCRASH_SOUNDS; i < NUM_WALLCRASH_SOUNDS + NUM_CARCRASH_SOUNDS; ++i) {
                if (e->crashSoundSpeedMin[i] > D || e->crashSoundPlay[i] || !cueReady(i)) continue;
                flag(i, Q);
                break;
            }
        } else if (std::strstr(name, "coll_ground")) {
            flag(20, Q);
        } else if (std::strstr(name, "post.")) {
            flag(19, Q);
        } else if (std::strstr(name, "simblock.")) {
            // "/simblock.004.kmf" is read as 4 and flags cue 14. The range test keeps the result
            // within 10 to 18, and a name without the leading slash flags nothing.
            const char* numbered = std::strstr(name, "/simblock.");
            int n = -1;
            if (numbered && std::sscanf(numbered, "/simblock.%d.kmf", &n) == 1 && n >= 0 && n < 9) flag(10 + uint32_t(n), Q);
        } else if (std::strstr(name, "garbcont.")) {
            flag(21, Q);
        } else if (std::strstr(name, "woobox.")) {
            flag(22, Q);
        }
    }

    cBrevoldTrackFollowCamera* camera = car->followCameras[0];
    if (camera && camera->isFrontalShakeRunning()) {
        // Latched for as long as the camera shake runs, so one frontal crash sounds once.
        if (!e->crashExtraBigSoundPlayed) {
            flag(CRASH_EXTRA_BIG, carAt);
            e->crashExtraBigSoundPlayed = 1;
        }
    } else {
        e->crashExtraBigSoundPlayed = 0;
    }

    ISound* sound = soundService();
    if (ISoundInstance* scrape = e->sounds[SOUND_SCRAPE]) {
        if (e->haveSpark) {
            scrape->setPosition(P);
            // Counts up while sparks fly, to 0.2 at most. The scrape starts only past 0.1 seconds,
            // so a brief touch stays silent.
            e->crashTimer = std::fmin(e->crashTimer + dt, 0.2f);
            if (e->crashTimer > 0.1f) {
                scrape->setVolume(e->soundVolumeFactor);
                keepPlaying(scrape, P, e->soundVolumeFactor, false);
            }
        } else if (e->crashTimer > 0.0f) {
            e->crashTimer -= dt;
            // The timer doubles as the fade: 0.2 * 5 gives full volume and 0.1 half.
            scrape->setVolume(e->soundVolumeFactor * e->crashTimer * 5.0f);
        } else {
            pauseIfPlaying(scrape);
        }
    }

    // `std::fmax` returns the other operand when one is NaN, so this is always a number and never
    // negative.
    const float rearSlip = std::fmax(0.0f, std::fmax(e->wheelSlipRearLeft, e->wheelSlipRearRight));
    // Skid and drift run through the same code, each with its own threshold. The timer is a
    // pointer because it must last in the record between steps.
    struct tSlipSound {
        uint32_t cue;
        float threshold;
        float* timer;
    };
    const tSlipSound slipSounds[2] = {{SOUND_SKID, e->wheelIsSlip, &e->skidTimer},
                                      {SOUND_DRIFT, e->wheelIsDrift, &e->driftTimer}};
    for (const tSlipSound& slip : slipSounds) {
        ISoundInstance* cue = e->sounds[slip.cue];
        if (!cue) continue;
        cue->setPosition(P);
        if (rearSlip < slip.threshold) {
            // For 0.2 seconds after the slip ends the growing timer drives the fade controller;
            // then the cue is paused and can later resume where it stopped.
            if (*slip.timer < 0.2f) {
                *slip.timer += dt;
                cue->applyChange(CONTROLLER_FADE, *slip.timer);
            } else {
                pauseIfPlaying(cue);
            }
        } else {
            *slip.timer = 0.0f;
            cue->setPitch(0.0f);
            keepPlaying(cue, P, e->soundVolumeFactor, true);
        }
        float excess = rearSlip - slip.threshold;
        // Keeps the value between 0 and the slip itself: slip 0.8 over a threshold of 0.5 gives
        // 0.3, slip 0.4 gives 0. The NaN test covers the threshold.
        excess = std::isnan(excess) ? 0.0f : excess < 0.0f ? 0.0f : excess > rearSlip ? rearSlip : excess;
        cue->applyChange(CONTROLLER_SLIP, excess);
    }

    ISoundInstance* nitro = e->sounds[SOUND_NITRO];
    ISoundInstance* nitroUse = e->sounds[SOUND_NITRO_USE];
    if (nitro && nitroUse) {
        nitro->setPosition(P);
        if (car->nitroLevel == 0.0f) {
            if (isState(nitroUse, ISoundInstance::STATE_PLAYING)) nitroUse->stop();
            if (e->nitroTimer < 0.4f) {
                e->nitroTimer += dt;
                nitro->applyChange(CONTROLLER_FADE, e->nitroTimer);
                // Brings the ducked effects back: half volume at 0 seconds, three quarters at 0.2,
                // full at 0.4. `fmin` cuts off the overshoot of the last step. Only the player's
                // car may touch this shared volume.
                if (e->isPlayerCar && sound)
                    sound->setVolume(std::fmin(e->origSoundFxVolume, e->origSoundFxVolume * (0.5f + 1.25f * e->nitroTimer)),
                                     ISound::VOLUME_DEFAULT, nullptr);
            } else {
                pauseIfPlaying(nitro);
                if (e->isPlayerCar && sound) sound->setVolume(e->origSoundFxVolume, ISound::VOLUME_DEFAULT, nullptr);
            }
        } else {
            // Above 0 only if the previous step had no nitro, so the opening cue plays once per
            // use. The reset to 0 must stay below this test.
            if (e->nitroTimer > 0.0f) {
                nitroUse->play(P);
                nitroUse->setVolume(e->soundVolumeFactor);
            }
            nitroUse->setPosition(P);
            e->nitroTimer = 0.0f;
            nitro->setPitch(0.0f);
            keepPlaying(nitro, P, e->soundVolumeFactor, true);
            if (e->isPlayerCar && sound) sound->setVolume(e->origSoundFxVolume * 0.5f, ISound::VOLUME_DEFAULT, nullptr);
        }
    }

    if (tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(e->scoringEnvironment)) {
        // Latched like the frontal crash: the signal is flagged once when the score rises above
        // the need, and again only after it has dropped back. An equal score is not enough.
        if (scoring->score > float(scoring->pointsNeededToChargeNitro)) {
            if (!e->nitroReadySoundPlayed) e->soundPlay[SOUND_NITRO_READY] = 1;
            e->nitroReadySoundPlayed = 1;
        } else {
            e->nitroReadySoundPlayed = 0;
        }
    }
    // Copied to the flag and cleared at the end of the step, so one gear change sounds once.
    e->soundPlay[SOUND_GEAR] = e->gearChange;
    e->soundPlay[SOUND_HORN] = car->keyHorn != 0.0f ? 1 : 0;
    e->prevVelocity = e->velocity;
    e->gearChange = 0;
}

// Reads the flags but does not clear them; the next `stepSounds` does. A second call within one
// step would start the flagged cues again.
void cBrevoldTrackCarEffectControlScript::playTriggeredSounds(tBrevoldTrackCarEffectRecord* e)
{
    const Vector3 P(e->chasisMatrix[12], e->chasisMatrix[13], e->chasisMatrix[14]);
    for (uint32_t i = 0; i < NUM_CRASH_SOUND; ++i) {
        ISoundInstance* cue = e->crashSounds[i];
        if (!cue || !e->crashSoundPlay[i]) continue;
        const float* at = &e->crashPositions[i * 3];
        cue->play(Vector3(at[0], at[1], at[2]));
        cue->setVolume(e->soundVolumeFactor);
    }
    // Started without a position, unlike the cues around it.
    if (ISoundInstance* ready = e->sounds[SOUND_NITRO_READY]; ready && e->soundPlay[SOUND_NITRO_READY]) ready->play();
    // A gear sound still playing from an earlier step is moved along with the car.
    if (ISoundInstance* gear = e->sounds[SOUND_GEAR]) {
        if (e->soundPlay[SOUND_GEAR])
            gear->play(P);
        else if (isState(gear, ISoundInstance::STATE_PLAYING))
            gear->setPosition(P);
    }
    // The horn is held, not triggered: it sounds while the key is down, pauses on release and
    // continues from there at the next press.
    if (ISoundInstance* horn = e->sounds[SOUND_HORN]) {
        if (e->soundPlay[SOUND_HORN]) {
            horn->setPosition(P);
            keepPlaying(horn, P, e->soundVolumeFactor, true);
        } else {
            pauseIfPlaying(horn);
        }
    }
}
