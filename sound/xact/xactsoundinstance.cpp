/*
 * Plays one cue at a time for a caller and turns volume, pitch and 3D settings into calls on that
 * cue. Both play methods go through prepare(), which drops the old cue and asks the owning service
 * for a new one, by a random name from the settings or by the instance's own name. The service
 * hands the cue back through setCue(), so the code tests the cue member to learn whether preparing
 * worked. Position and velocity are kept here and survive a change of cue, while volume and pitch
 * are written to the current cue only.
 */
#include "sound/xact/xactsoundinstance.h"

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "sound/soundxmlloader.h"
#include "sound/xact/xactsound.h"

using namespace platform;

namespace {

constexpr int32_t MODULE = MODULE_SOUND;

// Guards the modulo in prepare(): a count of zero must never reach it.
bool hasRandoms(const tCueConfig* settings)
{
    return settings && settings->nRandom > 0 && settings->randoms;
}

} // namespace

cXACTSoundInstance::cXACTSoundInstance()
{
    classId = ClassID::SOUND_INSTANCE;
}

// Frees the name copy and the cue. The settings and the owner are only borrowed, so both must stay
// alive while the instance can still be played.
cXACTSoundInstance::~cXACTSoundInstance()
{
    delete[] name;
    if (cue) cue->Destroy();
}

void cXACTSoundInstance::setCueName(const char* cueName)
{
    delete[] name;
    name = duplicateString(cueName);
}

// Takes ownership of the new cue. Storing the cue already held is harmless, because the comparison
// keeps it from being destroyed while still in use.
void cXACTSoundInstance::setCue(IXACT3Cue* newCue)
{
    if (cue && cue != newCue) cue->Destroy();
    cue = newCue;
}

void cXACTSoundInstance::prepare()
{
    // Dropped before anything can fail, so an unsuccessful prepare leaves no cue rather than the
    // previous one.
    setCue(nullptr);
    if (!owner) return;
    if (hasRandoms(settings)) {
        const uint8_t nRandom = settings->nRandom;
        // Random picks first, never the last one twice in a row; should those
        // names all fail to prepare, each name is tried once in order, so a
        // project that lacks every one of them still ends here without a cue.
        for (uint8_t attempt = 0; attempt < nRandom; ++attempt) {
            uint8_t pick;
            do {
                // With a single name the repeat test is skipped, as it could never be satisfied
                // and the loop would not end. NO_PICK is 255 and a pick is at most 254, so the
                // first play may take any name.
                pick = uint8_t(krvRand() % nRandom);
            } while (nRandom >= 2 && pick == lastRandomPick);
            // Recorded before the cue is made, so a name that fails is also excluded from the next
            // attempt. With three names and a last pick of 1, the draw gives 0 or 2; if 2 fails,
            // the next gives 0 or 1.
            lastRandomPick = pick;
            if (settings->randoms[pick] && owner->createInstanceCue(this, settings->randoms[pick])) break;
        }
        for (uint8_t i = 0; !cue && i < nRandom; ++i)
            if (settings->randoms[i] && owner->createInstanceCue(this, settings->randoms[i])) lastRandomPick = i;
    } else if (name) {
        owner->createInstanceCue(this, name);
    }
    if (cue && settings && settings->volume != 1.0f) setVariableByName("volume", settings->volume);
}

void cXACTSoundInstance::update3D()
{
    if (owner) owner->setInstanceProperties(velocity, this, position);
}

// Maps a game value linearly onto volume or pitch, using the first entry for this input kind. With
// input 0 to 100 and output 0.5 to 1.0, a value of 25 gives t = 0.25 and a result of 0.625, and
// 150 is clamped to 100 and gives 1.0. An output minimum above the maximum gives a falling curve.
void cXACTSoundInstance::applyChange(uint8_t inputKind, float value)
{
    if (!settings || settings->nChange == 0 || !settings->changes) return;
    const tCueChange* change = nullptr;
    for (uint8_t i = 0; i < settings->nChange && !change; ++i)
        if (settings->changes[i].inputKind == inputKind) change = &settings->changes[i];
    if (!change) return;
    float clamped = value < change->inputMin ? change->inputMin : value;
    if (clamped > change->inputMax) clamped = change->inputMax;
    float range = change->inputMax - change->inputMin;
    // An empty input range maps every value to the output minimum.
    float t = range != 0.0f ? (clamped - change->inputMin) / range : 0.0f;
    float result = t * (change->outputMax - change->outputMin) + change->outputMin;
    if (change->outputKind == CUE_OUTPUT_VOLUME)
        setVolume(result);
    else if (change->outputKind == CUE_OUTPUT_PITCH)
        setPitch(result);
}

void cXACTSoundInstance::setVolume(float volume)
{
    if (!cue) return;
    // The configured volume acts as a scale: 0.5 with a settings volume of 0.8 sends 0.4. The
    // product is not stored, so the next prepare() starts again from the settings.
    setVariableByName("volume", settings ? volume * settings->volume : volume);
}

void cXACTSoundInstance::setPitch(float pitch)
{
    if (!cue) return;
    setVariableByName("pitch", pitch);
}

void cXACTSoundInstance::setPosition(const Vector3& newPosition)
{
    position = newPosition;
    update3D();
}

void cXACTSoundInstance::setVelocity(const Vector3& newVelocity)
{
    velocity = newVelocity;
    update3D();
}

void cXACTSoundInstance::play(const Vector3& newPosition)
{
    // The cue must exist before the position is set, so that the 3D update reaches the new cue
    // before it starts to sound.
    prepare();
    setPosition(newPosition);
    if (!cue) return;
    HRESULT hr = cue->Play();
    KASSERT(MODULE, "cXACTSoundInstance::play", SUCCEEDED(hr));
}

void cXACTSoundInstance::play()
{
    prepare();
    if (!cue) return;
    HRESULT hr = cue->Play();
    KASSERT(MODULE, "cXACTSoundInstance::play", SUCCEEDED(hr));
}

void cXACTSoundInstance::stop()
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::stop", cue != NULL)) return;
    // The cue stays held after stopping, so its state can still be asked for; the next prepare()
    // or the destructor destroys it.
    HRESULT hr = cue->Stop(XACT_FLAG_STOP_RELEASE);
    KASSERT(MODULE, "cXACTSoundInstance::stop", SUCCEEDED(hr));
}

void cXACTSoundInstance::pause(bool on)
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::pause", cue != NULL)) return;
    HRESULT hr = cue->Pause(on);
    KASSERT(MODULE, "cXACTSoundInstance::pause", SUCCEEDED(hr));
}

int32_t cXACTSoundInstance::getState()
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::getState", cue != NULL)) return STATE_NOT_PLAYING;
    uint32_t state = 0;
    HRESULT hr = cue->GetState(&state);
    KASSERT(MODULE, "cXACTSoundInstance::getState", SUCCEEDED(hr));
    // The state is a set of bits, so paused is tested first: a cue with both bits set reports as
    // paused.
    if (state & XACT_STATE_PAUSED) return STATE_PAUSED;
    if (state & XACT_STATE_PLAYING) return STATE_PLAYING;
    return STATE_NOT_PLAYING;
}

uint16_t cXACTSoundInstance::getVariableIndex(const char* variableName)
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::getVariableIndex", cue != NULL)) return XACTVARIABLEINDEX_INVALID;
    return cue->GetVariableIndex(variableName);
}

void cXACTSoundInstance::setVariableByName(const char* variableName, float value)
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::setVariableByName", cue != NULL)) return;
    XACTVARIABLEINDEX index = cue->GetVariableIndex(variableName);
    // An unknown name only logs a warning and changes nothing, whereas an invalid index passed to
    // setVariableByIndex() trips an assertion.
    if (index == XACTVARIABLEINDEX_INVALID) {
        KLOG_WRN(MODULE, "cXACTSoundInstance::setVariableByName",
                 "XACT: There is no cue instance variable with name '%s'!", variableName ? variableName : "");
        return;
    }
    HRESULT hr = cue->SetVariable(index, value);
    KASSERT(MODULE, "cXACTSoundInstance::setVariableByName", SUCCEEDED(hr));
}

void cXACTSoundInstance::setVariableByIndex(uint16_t index, float value)
{
    if (!KCHECK(MODULE, "cXACTSoundInstance::setVariableByIndex", cue != NULL)) return;
    KASSERT(MODULE, "cXACTSoundInstance::setVariableByIndex", index != XACTVARIABLEINDEX_INVALID);
    HRESULT hr = cue->SetVariable(index, value);
    KASSERT(MODULE, "cXACTSoundInstance::setVariableByIndex", SUCCEEDED(hr));
}

// The new instance has no owner yet, and until setOwner() is called a play ends without a cue.
cBase* createSoundInstance()
{
    return new cXACTSoundInstance();
}
