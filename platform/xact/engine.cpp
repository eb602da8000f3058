/*
 * Plays cues and streamed waves by mixing them in software into stereo float frames. The engine,
 * its banks, cues and waves share one tCore, whose lock guards what the program and the audio
 * thread both touch. The mix is pulled by the SDL callback, by renderMix in manual mode, or by
 * DoWork's clock where no device is open. A sound bank makes a cue and binds it to a wave bank
 * already loaded under the right name. DoWork has to be called regularly: it feeds the streams and
 * frees finished cues that nobody holds.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/bytecodec.h"
#include "platform/os/clock.h"
#include "platform/os/logsink.h"
#include "platform/xact/xact3.h"
#include "platform/xact/xactdata.h"

namespace platform {

// Checks the flag and keeps no state, so calls need not be balanced and CoUninitialize has nothing
// to undo.
HRESULT CoInitializeEx(void* reserved, uint32_t flags)
{
    (void)reserved;
    return flags == COINIT_MULTITHREADED ? S_OK : E_INVALIDARG;
}

void CoUninitialize() {}

void* CoTaskMemAlloc(uint32_t bytes)
{
    // malloc may answer null for 0 bytes, which a caller would take for a failed allocation.
    return std::malloc(bytes ? bytes : 1);
}

// Null is accepted, as free does; Initialize relies on that when it does not own its settings
// block.
void CoTaskMemFree(void* block)
{
    std::free(block);
}

namespace {

using namespace xactdata;

// Playback steps, release lengths and the silent clock are all reckoned in frames of this rate.
constexpr uint32_t MIX_RATE = 48000;
constexpr uint32_t MIX_CHANNELS = 2;
constexpr float LIMITER_CEILING = 0.95f;  // the loudest sample the mix puts out
constexpr float LIMITER_RELEASE_S = 0.1f; // how fast the limiter's gain recovers
constexpr uint32_t MAX_MATRIX_SOURCES = 2;
// Up to this many output channels are accepted in a caller's matrix, though the mix keeps two.
constexpr uint32_t MAX_MATRIX_DESTINATIONS = 8;
// The silent engine advances its cues by the clock, at most this much per work call.
constexpr uint64_t MAX_SILENT_STEP_US = 1000000;

// 0 dB gives 1, -20 dB gives 0.1 and +20 dB gives 10.
float decibelsToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

class cCue;
class cStreamWave;
class cSoundBank;
class cWaveBank;

// Everything the mixer, the banks, the cues and the waves share. Cues and
// waves keep it alive, so one the program still holds can be destroyed after
// its engine is gone.
struct tCore {
    // Not recursive: code that holds it must call the variants that expect it held, such as
    // playLocked, and not the public methods that take it.
    std::mutex lock;
    bool initialized = false;
    // Set when the engine is constructed and not changed afterwards, which is why it can be read
    // without the lock.
    bool manualMix = false;
    tGlobalSettings settings;
    // Runs parallel to settings.categories. It starts with the file's volumes and is what
    // SetVolume changes; the settings themselves stay as loaded.
    std::vector<float> categoryVolumes;
    // Has a slot for every variable, also those kept per cue, so one index fits the settings and
    // this table.
    std::vector<float> globalValues;
    // Looked up once in Initialize, so the mixer need not search by name.
    XACTVARIABLEINDEX dopplerVariable = XACTVARIABLEINDEX_INVALID;
    XACT_FILEIO_CALLBACKS io;
    uint32_t lookAheadMs = 250;
    // Plain pointers to objects freed elsewhere. A cue the program holds is deleted by its
    // Destroy, a fire-and-forget cue by DoWork or with its sound bank.
    std::vector<cCue*> cues;
    std::vector<cStreamWave*> waves;
    std::vector<cSoundBank*> soundBanks;
    std::vector<cWaveBank*> waveBanks;
    // 0 means no device is open, and DoWork then advances the sound itself.
    SDL_AudioDeviceID device = 0;
    // The time up to which the silent mix has run, in microseconds.
    uint64_t silentClock = 0;
    // Takes the silent mix, which nobody hears; kept between calls to reuse its memory.
    std::vector<float> scratch;
    float limiterGain = 1.0f; // carried from one mix to the next, so the gain never jumps back up

    void mix(float* out, uint32_t frames);
    void limit(float* out, uint32_t frames);
    float categoryGain(uint16_t category) const;
    void dropSoundBank(cSoundBank* bank);
    void dropWaveBank(cWaveBank* bank);
    void teardown();
};

// Cues hold pointers to elements of `bank.waves`, so that vector must not change once the bank is
// made. The samples themselves lie in the buffer passed at creation.
class cWaveBank final : public IXACT3WaveBank {
public:
    cWaveBank(std::shared_ptr<tCore> owner, tWaveBank contents) : core(std::move(owner)), bank(std::move(contents)) {}
    HRESULT Destroy() override;
    HRESULT GetNumWaves(XACTINDEX* count) override
    {
        if (!count) return E_POINTER;
        *count = XACTINDEX(bank.waves.size());
        return S_OK;
    }
    ~cWaveBank() override = default;

    std::shared_ptr<tCore> core;
    tWaveBank bank;
};

// Its cues point back at it without owning it; dropSoundBank clears those pointers before the bank
// is deleted.
class cSoundBank final : public IXACT3SoundBank {
public:
    cSoundBank(std::shared_ptr<tCore> owner, tSoundBank contents) : core(std::move(owner)), bank(std::move(contents))
    {
    }
    XACTINDEX GetCueIndex(const char* friendlyName) override;
    HRESULT GetNumCues(XACTINDEX* count) override
    {
        if (!count) return E_POINTER;
        *count = XACTINDEX(bank.cues.size());
        return S_OK;
    }
    HRESULT Prepare(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue) override;
    HRESULT Play(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue) override;
    HRESULT Destroy() override;
    ~cSoundBank() override = default;

    // With the core's lock held.
    HRESULT prepareLocked(XACTINDEX cueIndex, cCue** cue);

    std::shared_ptr<tCore> core;
    tSoundBank bank;
};

// The playback state of one track. It points into a wave bank, so voices have to be cleared before
// that bank goes.
struct tVoice {
    const tWave* wave = nullptr;
    float volume = 0.0f; // decibels of the track
    // Repeats still to come after the current pass: 2 plays the loop region three times.
    // XACTLOOPCOUNT_INFINITE is not counted down.
    uint8_t loopsLeft = 0;
    // Counted in frames of the wave, with a fraction, since a step between output frames is seldom
    // whole.
    double position = 0.0;
    bool done = false;
};

// Reads one frame of a wave as floats (a missing second channel repeats the first).
void readFrame(const tWave& w, uint32_t frame, float& left, float& right)
{
    // Samples are signed and interleaved. The frame index is not checked, so callers must keep it
    // below `w.frames`.
    if (w.bitsPerSample == 16) {
        const uint8_t* p = w.data + size_t(frame) * w.channels * 2;
        left = float(int16_t(loadLE16(p))) / 32768.0f;
        right = w.channels == 2 ? float(int16_t(loadLE16(p + 2))) / 32768.0f : left;
    } else {
        const uint8_t* p = w.data + size_t(frame) * w.channels;
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 128 becomes 0.
        left = (float(p[0]) - 128.0f) / 128.0f;
        right = w.channels == 2 ? (float(p[1]) - 128.0f) / 128.0f : left;
    }
}

// A matrix holds the gain from a source to a side at [source * MIX_CHANNELS + side]. Mono goes to
// both sides at full gain, stereo straight through.
void defaultMatrix(uint32_t srcChannels, float* m)
{
    std::fill(m, m + MAX_MATRIX_SOURCES * MIX_CHANNELS, 0.0f);
    if (srcChannels == 1) {
        m[0] = m[1] = 1.0f;
    } else {
        m[0] = 1.0f;
        m[MIX_CHANNELS + 1] = 1.0f;
    }
}

// One playing of a sound, good for a single run: once stopped it cannot be started again. It owns
// its variables and voices but not the banks it points to, so the bank owners have to detach it
// before they delete them.
class cCue final : public IXACT3Cue {
public:
    // Reads the shared settings, so the lock has to be held. The table gets a slot for global
    // variables too, which keeps its indexes equal to those in the settings.
    cCue(std::shared_ptr<tCore> owner, cSoundBank* from, uint16_t soundIndex)
        : core(std::move(owner)), bank(from), sound(soundIndex)
    {
        variables.reserve(core->settings.variables.size());
        for (const tVariable& v : core->settings.variables) variables.push_back(v.initial);
    }

    HRESULT Play() override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        return playLocked();
    }
    HRESULT Stop(uint32_t flags) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        stopLocked(flags);
        return S_OK;
    }
    // Pausing is reported as an extra bit beside the state, so a paused cue can show as playing
    // and paused at once.
    HRESULT GetState(uint32_t* out) override
    {
        if (!out) return E_POINTER;
        std::lock_guard<std::mutex> guard(core->lock);
        *out = state | (paused ? XACT_STATE_PAUSED : 0);
        return S_OK;
    }
    HRESULT Destroy() override
    {
        // Deleting the cue may drop the last other reference to the core. This copy is declared
        // before the guard and so outlives it; otherwise the guard would unlock a mutex already
        // destroyed.
        std::shared_ptr<tCore> keep = core;
        std::lock_guard<std::mutex> guard(keep->lock);
        // Removed under the lock, so the mixer is not inside this cue now and does not meet it
        // later.
        auto it = std::find(keep->cues.begin(), keep->cues.end(), this);
        if (it != keep->cues.end()) keep->cues.erase(it);
        delete this;
        return S_OK;
    }
    HRESULT SetMatrixCoefficients(uint32_t src, uint32_t dst, const float* coefficients) override
    {
        // The coefficients come as one row of `dst` values per source. With 2 sources and 6
        // outputs, the right side of the second source is coefficients[1 * 6 + 1], the eighth
        // value.
        if (!coefficients || src < 1 || src > MAX_MATRIX_SOURCES || dst < 1 || dst > MAX_MATRIX_DESTINATIONS)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(core->lock);
        // The final mix is stereo: further output channels are dropped, a mono
        // output feeds both sides.
        std::fill(matrix, matrix + MAX_MATRIX_SOURCES * MIX_CHANNELS, 0.0f);
        for (uint32_t s = 0; s < src; ++s)
            for (uint32_t d = 0; d < MIX_CHANNELS; ++d)
                matrix[s * MIX_CHANNELS + d] = coefficients[s * dst + (dst == 1 ? 0 : d)];
        // A count other than 0 makes the mixer use this matrix in place of the default one.
        matrixSources = src;
        return S_OK;
    }
    // Finds per-cue variables only. The index counts global variables as well, since both kinds
    // share one table.
    XACTVARIABLEINDEX GetVariableIndex(const char* name) override
    {
        if (!name) return XACTVARIABLEINDEX_INVALID;
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& vars = core->settings.variables;
        for (size_t i = 0; i < vars.size(); ++i)
            if (!(vars[i].flags & VARIABLE_GLOBAL) && vars[i].name == name) return XACTVARIABLEINDEX(i);
        return XACTVARIABLEINDEX_INVALID;
    }
    HRESULT SetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& vars = core->settings.variables;
        // The cue's table was sized when it was made, while an engine shut down and initialized
        // again may have other settings, so both sizes are checked.
        if (index >= vars.size() || index >= variables.size() || (vars[index].flags & VARIABLE_GLOBAL))
            return XACTENGINE_E_INVALIDVARIABLEINDEX;
        if (vars[index].flags & VARIABLE_READONLY) return E_FAIL;
        // A NaN would pass through the clamp and from there into the volume or pitch.
        if (std::isnan(value)) return E_INVALIDARG;
        variables[index] = std::clamp(value, vars[index].minimum, vars[index].maximum);
        return S_OK;
    }
    HRESULT GetVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value) override
    {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& vars = core->settings.variables;
        if (index >= vars.size() || index >= variables.size() || (vars[index].flags & VARIABLE_GLOBAL))
            return XACTENGINE_E_INVALIDVARIABLEINDEX;
        *value = variables[index];
        return S_OK;
    }
    // The state stays as it is. The mixer skips a paused cue, so its position and a running
    // release fade both stand still.
    HRESULT Pause(bool on) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        paused = on;
        return S_OK;
    }

    // With the lock held from here on.
    HRESULT bind()
    {
        // The search happens once, while the cue is prepared, so the wave bank has to be loaded
        // before that. Of several banks with the same name the first loaded is taken.
        cWaveBank* found = nullptr;
        for (cWaveBank* w : core->waveBanks)
            if (w->bank.name == bank->bank.waveBankName) {
                found = w;
                break;
            }
        if (!found) return XACTENGINE_E_NOWAVEBANK;
        const tSound& s = bank->bank.sounds[sound];
        voices.clear();
        for (const tTrack& t : s.tracks) {
            // The first moment a track's index can be checked against real waves. On failure
            // prepareLocked deletes the cue before the mixer has seen it.
            if (t.wave >= found->bank.waves.size()) return XACTENGINE_E_INVALIDWAVEINDEX;
            tVoice v;
            v.wave = &found->bank.waves[t.wave];
            v.volume = t.volume;
            v.loopsLeft = t.loopCount;
            // An empty wave counts as finished from the start; the mixer reads up to frame `frames
            // - 1`, which would wrap for 0.
            v.done = v.wave->frames == 0;
            voices.push_back(v);
        }
        waveBank = found;
        state = XACT_STATE_PREPARED;
        return S_OK;
    }
    HRESULT playLocked()
    {
        // Refuses a cue that is playing, stopping or stopped; a sound to be heard again needs a
        // new cue.
        if (state != XACT_STATE_PREPARED) return E_FAIL;
        state = XACT_STATE_PLAYING;
        return S_OK;
    }
    // A playing cue with a release time fades out through STOPPING unless an immediate stop is
    // asked for. A prepared cue, or one without release, stops at once.
    void stopLocked(uint32_t flags)
    {
        if (state == XACT_STATE_STOPPED) return;
        uint32_t release = bank ? bank->bank.sounds[sound].releaseMs : 0;
        if (state == XACT_STATE_PLAYING && !(flags & XACT_FLAG_STOP_IMMEDIATE) && release > 0) {
            state = XACT_STATE_STOPPING;
            // In output frames: 500 ms make 24000. The product fits 32 bits even for the longest
            // 16-bit release time.
            releaseTotal = release * MIX_RATE / 1000;
            releaseLeft = releaseTotal;
            return;
        }
        // A second ordinary stop neither restarts nor cuts a fade under way; an immediate one goes
        // on and ends it.
        if (state == XACT_STATE_STOPPING && !(flags & XACT_FLAG_STOP_IMMEDIATE)) return;
        state = XACT_STATE_STOPPED;
        voices.clear();
    }
    // The bank or the wave bank it plays from goes away.
    void orphan()
    {
        // The object stays, as the program may still hold it. The stopped state keeps the mixer
        // from using the bank pointer cleared below.
        state = XACT_STATE_STOPPED;
        voices.clear();
        bank = nullptr;
        waveBank = nullptr;
    }
    // The index comes from an RPC curve and was checked when the settings were read. Global
    // variables are shared; the others come from this cue's own table.
    float variableValue(uint16_t index) const
    {
        const tVariable& v = core->settings.variables[index];
        return (v.flags & VARIABLE_GLOBAL) ? core->globalValues[index] : variables[index];
    }
    void mix(float* out, uint32_t frames);

    std::shared_ptr<tCore> core;
    cSoundBank* bank;
    cWaveBank* waveBank = nullptr;
    uint16_t sound;
    uint32_t state = XACT_STATE_CREATED;
    bool paused = false;
    // Set when the program took no pointer to the cue, so the engine has to free it after it
    // stops.
    bool fireAndForget = false;
    std::vector<float> variables;
    std::vector<tVoice> voices;
    float matrix[MAX_MATRIX_SOURCES * MIX_CHANNELS] = {};
    uint32_t matrixSources = 0; // 0: the default matrix
    // Counted in output frames. The fade at a given moment is the left part divided by the total.
    uint32_t releaseTotal = 0, releaseLeft = 0;

    ~cCue() override = default;
};

// Adds the cue to what `out` already holds. Volume and pitch are worked out once per call and so
// are constant within one buffer; voices are mixed next, and the release count and the final state
// follow after them.
void cCue::mix(float* out, uint32_t frames)
{
    const tSound& s = bank->bank.sounds[sound];
    float volumeDb = s.volume;
    float pitch = s.pitch;
    // Curve results are added in decibels or semitones: a sound at -6 dB with a curve at -10 plays
    // at -16 dB.
    for (uint16_t rpcIndex : s.rpcs)
        for (const tRpcCurve& curve : core->settings.rpcs[rpcIndex].curves) {
            float y = evaluateCurve(curve, variableValue(curve.variable));
            if (curve.parameter == PARAMETER_VOLUME)
                volumeDb += y;
            else
                pitch += y;
        }
    // 1 leaves the pitch alone. The value is the cue's own, so cues of one sound can move
    // differently.
    float doppler = core->dopplerVariable != XACTVARIABLEINDEX_INVALID ? variables[core->dopplerVariable] : 1.0f;
    // RPC curves can add any amount; the sums stay within what the mixer plays.
    volumeDb = std::clamp(volumeDb, MIN_VOLUME_DB, MAX_VOLUME_DB);
    pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    doppler = std::clamp(doppler, 0.0f, MAX_DOPPLER);
    float gain = decibelsToGain(volumeDb) * core->categoryGain(s.category);
    // Twelve semitones double the speed and the Doppler factor multiplies it: +12 with a factor of
    // 0.5 plays at normal speed.
    double pitchFactor = std::pow(2.0, double(pitch) / 12.0) * double(doppler);

    bool anyLeft = false;
    for (tVoice& v : voices) {
        if (v.done) continue;
        const tWave& w = *v.wave;
        float m[MAX_MATRIX_SOURCES * MIX_CHANNELS];
        if (matrixSources)
            std::copy(matrix, matrix + MAX_MATRIX_SOURCES * MIX_CHANNELS, m);
        else
            defaultMatrix(w.channels, m);
        // A matrix set for one source has an empty second row. Repeating the first row keeps a
        // stereo wave's right channel from falling silent.
        if (matrixSources == 1 && w.channels == 2)
            for (uint32_t d = 0; d < MIX_CHANNELS; ++d) m[MIX_CHANNELS + d] = m[d];
        float voiceGain = gain * decibelsToGain(v.volume);
        // Wave frames per output frame: a 24000 Hz wave at normal pitch moves by 0.5, so its
        // frames are stretched over two.
        double step = double(w.samplesPerSec) / MIX_RATE * pitchFactor;
        // Without a loop region the whole wave is the loop.
        uint32_t loopBegin = w.loopLength ? w.loopStart : 0;
        uint32_t loopEnd = w.loopLength ? w.loopStart + w.loopLength : w.frames;
        for (uint32_t k = 0; k < frames && !v.done; ++k) {
            uint32_t i0 = uint32_t(v.position);
            // The weight of the next frame: position 10.25 mixes three quarters of frame 10 with
            // one quarter of frame 11.
            float f = float(v.position - double(i0));
            uint32_t i1 = i0 + 1;
            bool looping = v.loopsLeft > 0;
            // Inside a loop the frame after the last is the first of the loop. Blending towards it
            // avoids a click at the seam.
            if (looping && i1 >= loopEnd) i1 = loopBegin;
            float l0, r0, l1 = 0.0f, r1 = 0.0f;
            readFrame(w, std::min(i0, w.frames - 1), l0, r0);
            // Past the end the next frame stays 0, so the last frame fades towards silence.
            if (i1 < w.frames) readFrame(w, i1, l1, r1);
            float left = l0 + (l1 - l0) * f, right = r0 + (r1 - r0) * f;
            float fade = 1.0f;
            // `releaseLeft` is lowered once after the voices, so `k` is taken off here and the
            // voices share one fade. With 12000 of 24000 frames left, the first frame has a factor
            // of 0.5.
            if (state == XACT_STATE_STOPPING)
                fade = releaseLeft > k ? float(releaseLeft - k) / float(releaseTotal) : 0.0f;
            float g = voiceGain * fade;
            out[k * MIX_CHANNELS] += g * (left * m[0] + right * m[MIX_CHANNELS]);
            out[k * MIX_CHANNELS + 1] += g * (left * m[1] + right * m[MIX_CHANNELS + 1]);
            v.position += step;
            // Once no repeats are left, the voice runs on past the loop region to the end of the
            // wave.
            uint32_t end = looping ? loopEnd : w.frames;
            if (v.position >= double(end)) {
                if (looping && loopEnd > loopBegin) {
                    // A step longer than the loop wraps several times at once; each
                    // counts, and they are taken in one go so no step can stall the mix.
                    const double span = double(loopEnd - loopBegin);
                    // With a loop from 100 to 110, position 127 gives floor(27 / 10) = 2 wraps and
                    // goes back to 107. If one repeat was left, it goes back to 117 and plays on
                    // from there.
                    double wraps = std::floor((v.position - double(loopBegin)) / span);
                    if (v.loopsLeft != XACTLOOPCOUNT_INFINITE) wraps = std::min(wraps, double(v.loopsLeft));
                    // At least one wrap is taken, so the position moves back even if rounding gave
                    // less.
                    if (!(wraps >= 1.0)) wraps = 1.0;
                    v.position -= wraps * span;
                    // The wraps were capped at the repeats left, so this cannot drop below 0.
                    if (v.loopsLeft != XACTLOOPCOUNT_INFINITE) v.loopsLeft = uint8_t(v.loopsLeft - uint32_t(wraps));
                    if (!(v.position >= 0.0)) v.done = true;
                    // With the repeats used up, a long step can still lie past the last frame, and
                    // then the voice is over.
                    if (v.position >= double(w.frames)) v.done = true;
                } else {
                    v.done = true;
                }
            }
        }
        if (!v.done) anyLeft = true;
    }
    if (state == XACT_STATE_STOPPING) {
        // The fade is counted per cue and ends it at 0, even where voices still have samples.
        releaseLeft = releaseLeft > frames ? releaseLeft - frames : 0;
        if (releaseLeft == 0) anyLeft = false;
    }
    // Clearing the voices drops their pointers into the wave bank. The cue itself stays in the
    // list until Destroy, DoWork or its sound bank removes it.
    if (!anyLeft) {
        state = XACT_STATE_STOPPED;
        voices.clear();
    }
}

// A wave whose 16-bit samples the engine pulls in packets through the read
// callback, ahead of playback by the look-ahead time.
class cStreamWave final : public IXACT3Wave {
public:
    // Entry and parameters are copied, so the caller's structs may go. The file they name has to
    // stay readable as long as the stream is fed.
    cStreamWave(std::shared_ptr<tCore> owner, const WAVEBANKENTRY& e, const XACT_STREAMING_PARAMETERS& p)
        : core(std::move(owner)), entry(e), params(p)
    {
    }
    HRESULT Destroy() override
    {
        // Holds the core until the guard has unlocked, for the same reason as in cCue::Destroy.
        std::shared_ptr<tCore> keep = core;
        std::lock_guard<std::mutex> guard(keep->lock);
        auto it = std::find(keep->waves.begin(), keep->waves.end(), this);
        if (it != keep->waves.end()) keep->waves.erase(it);
        delete this;
        return S_OK;
    }
    HRESULT Play() override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        // A new stream is still PREPARING, and this fails until a DoWork call has fetched its
        // first samples.
        if (state != XACT_STATE_PREPARED) return E_FAIL;
        state = XACT_STATE_PLAYING;
        return S_OK;
    }
    HRESULT Stop(uint32_t flags) override
    {
        (void)flags; // a stream has no release
        std::lock_guard<std::mutex> guard(core->lock);
        stopLocked();
        return S_OK;
    }
    HRESULT Pause(bool on) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        paused = on;
        return S_OK;
    }
    HRESULT GetState(uint32_t* out) override
    {
        if (!out) return E_POINTER;
        std::lock_guard<std::mutex> guard(core->lock);
        *out = state | (paused ? XACT_STATE_PAUSED : 0);
        return S_OK;
    }
    HRESULT SetVolume(XACTVOLUME value) override
    {
        // Written as a negated comparison so that NaN is refused too. The volume is a plain
        // factor, not decibels.
        if (!(value >= 0.0f) || !std::isfinite(value)) return E_INVALIDARG;
        std::lock_guard<std::mutex> guard(core->lock);
        volume = value;
        return S_OK;
    }

    // Final: fill leaves a stopped stream alone, so it cannot be started again.
    void stopLocked()
    {
        state = XACT_STATE_STOPPED;
        samples.clear();
    }
    uint32_t channels() const { return entry.Format.nChannels; }
    // This length means the stream has no known end, so fill asks for whole packets without
    // counting down what is left.
    bool endless() const { return entry.PlayRegion.dwLength == 0xFFFFFFFFu; }
    // Pulls packets until the look-ahead is covered (lock held).
    void fill();
    void mix(float* out, uint32_t frames);

    std::shared_ptr<tCore> core;
    WAVEBANKENTRY entry;
    XACT_STREAMING_PARAMETERS params;
    uint32_t state = XACT_STATE_PREPARING;
    bool paused = false;
    float volume = 1.0f;
    // 64 bits wide, because an endless stream can pass the 32-bit range.
    uint64_t bytesRead = 0;
    bool ended = false;
    // Interleaved by channel, with the frame now playing at the front. fill appends and mix
    // removes.
    std::deque<int16_t> samples;
    double position = 0.0; // fraction of a frame past the front of `samples`
    std::vector<uint8_t> packet;

    ~cStreamWave() override = default;
};

// The callbacks run with the lock held: one that calls a locking method of the engine would block
// itself, and a slow one holds up the audio thread.
void cStreamWave::fill()
{
    if (state == XACT_STATE_STOPPED || ended) return;
    uint32_t packetBytes = uint32_t(params.packetSize) * XACT_STREAMING_UNIT;
    uint32_t frameBytes = channels() * 2;
    // Counted in samples, not frames: 44100 Hz stereo with 250 ms of look-ahead gives 11025 * 2 =
    // 22050.
    size_t wanted = size_t(entry.Format.nSamplesPerSec) * core->lookAheadMs / 1000 * channels();
    // At least one packet's worth is wanted, so even a look-ahead of 0 gets data.
    wanted = std::max<size_t>(wanted, size_t(packetBytes) / 2);
    packet.resize(packetBytes);
    // Two packets at most per work call keep one call short.
    for (int n = 0; n < 2 && samples.size() < wanted && !ended; ++n) {
        uint32_t bytes = packetBytes;
        if (!endless()) {
            // The inner minimum keeps the subtraction from going below 0.
            uint64_t left = entry.PlayRegion.dwLength - std::min<uint64_t>(bytesRead, entry.PlayRegion.dwLength);
            bytes = uint32_t(std::min<uint64_t>(bytes, left));
        }
        // Keeps to whole frames, since a stray sample would swap left and right from there on. For
        // stereo, 10 bytes become 8.
        bytes -= bytes % frameBytes;
        if (bytes == 0) {
            ended = true;
            break;
        }
        // The whole request is queued below whatever count is reported, so bytes the callback
        // leaves unwritten play as silence.
        std::fill(packet.begin(), packet.end(), 0);
        uint32_t got = 0;
        core->io.readFileCallback(params.file, packet.data(), bytes, &got, nullptr);
        // The second callback is optional. If it reports failure, nothing is queued or counted,
        // and the next work call asks again.
        if (core->io.getOverlappedResultCallback &&
            !core->io.getOverlappedResultCallback(params.file, nullptr, &got, true))
            break;
        for (uint32_t i = 0; i + 1 < bytes; i += 2) samples.push_back(int16_t(loadLE16(packet.data() + i)));
        bytesRead += bytes;
        if (!endless() && bytesRead >= entry.PlayRegion.dwLength) ended = true;
    }
    // A stream that ended without samples becomes prepared as well; otherwise a program waiting to
    // play it would wait forever.
    if (state == XACT_STATE_PREPARING && (!samples.empty() || ended)) state = XACT_STATE_PREPARED;
}

// Adds the stream at its own volume; pitch, categories and matrices do not apply to it. Frames are
// taken off the queue as they are passed.
void cStreamWave::mix(float* out, uint32_t frames)
{
    uint32_t ch = channels();
    double step = double(entry.Format.nSamplesPerSec) / MIX_RATE;
    for (uint32_t k = 0; k < frames; ++k) {
        // Too little decoded: the rest of this mix stays silent, the wave plays on.
        if (samples.size() < size_t(ch) * 2) break;
        float f = float(position);
        // `samples[0]` is the current frame and `samples[ch]` the next one, which is why two
        // frames must be queued.
        float l0 = samples[0] / 32768.0f, l1 = samples[ch] / 32768.0f;
        float r0 = ch == 2 ? samples[1] / 32768.0f : l0, r1 = ch == 2 ? samples[ch + 1] / 32768.0f : l1;
        out[k * MIX_CHANNELS] += volume * (l0 + (l1 - l0) * f);
        out[k * MIX_CHANNELS + 1] += volume * (r0 + (r1 - r0) * f);
        position += step;
        // Rates above 48000 can pass several frames in one step: 96000 Hz drops two per output
        // frame.
        while (position >= 1.0 && samples.size() >= ch) {
            position -= 1.0;
            for (uint32_t c = 0; c < ch; ++c) samples.pop_front();
        }
    }
    // The last frame serves only as a target for blending, so fewer than two frames after the end
    // means finished. Without `ended` it is a shortage that fill can still make good.
    if (ended && samples.size() < size_t(ch) * 2) stopLocked();
}

// Multiplies the volumes up to the root: 0.5 under a parent at 0.8 gives 0.4. The walk ends
// because a parent's index is smaller than its child's.
float tCore::categoryGain(uint16_t category) const
{
    float gain = 1.0f;
    int32_t c = category == NONE ? -1 : int32_t(category);
    while (c >= 0) {
        gain *= categoryVolumes[size_t(c)];
        c = settings.categories[size_t(c)].parent;
    }
    return gain;
}

// Expects the lock held. `out` is cleared first, as cues and streams add to it; the limiter comes
// last because it has to see the full sum.
void tCore::mix(float* out, uint32_t frames)
{
    std::fill(out, out + size_t(frames) * MIX_CHANNELS, 0.0f);
    for (cCue* cue : cues)
        if ((cue->state == XACT_STATE_PLAYING || cue->state == XACT_STATE_STOPPING) && !cue->paused && cue->bank)
            cue->mix(out, frames);
    for (cStreamWave* wave : waves)
        if (wave->state == XACT_STATE_PLAYING && !wave->paused) wave->mix(out, frames);
    limit(out, frames);
}

// Many cues at full volume (engines, a crash, the countdown) add up beyond
// full scale. A hard clamp there is heard as crackle, so a peak limiter turns
// the whole mix down at once where a frame would pass the ceiling and lets it
// come back over a tenth of a second; a mix below the ceiling passes unchanged.
void tCore::limit(float* out, uint32_t frames)
{
    // The share of the missing gain won back per frame, about 1/4800 at this rate.
    const float release = 1.0f - std::exp(-1.0f / (LIMITER_RELEASE_S * float(MIX_RATE)));
    for (uint32_t f = 0; f < frames; ++f) {
        float* frame = out + size_t(f) * MIX_CHANNELS;
        float peak = 0.0f;
        // One peak for both sides gives them the same gain, so a loud left side does not shift the
        // sound to the right.
        for (uint32_t c = 0; c < MIX_CHANNELS; ++c) peak = std::max(peak, std::fabs(frame[c]));
        // The recovery comes before the test below, so the gain it produces is still checked
        // against this frame.
        limiterGain += (1.0f - limiterGain) * release;
        // A frame out of range (a broken wave) is dropped rather than let into the gain.
        if (!(peak < 1e30f)) {
            std::fill(frame, frame + MIX_CHANNELS, 0.0f);
            continue;
        }
        // Takes effect on this very frame: a peak of 1.9 at full gain sets the gain to 0.5, which
        // puts it exactly at the ceiling.
        if (peak * limiterGain > LIMITER_CEILING) limiterGain = LIMITER_CEILING / peak;
        for (uint32_t c = 0; c < MIX_CHANNELS; ++c)
            frame[c] = std::clamp(frame[c] * limiterGain, -LIMITER_CEILING, LIMITER_CEILING);
    }
}

// Expects the lock held. Cues the program holds are detached and stay listed until their Destroy;
// fire-and-forget cues are deleted here. The index stands still after an erase, because the next
// cue has moved into its place.
void tCore::dropSoundBank(cSoundBank* bank)
{
    for (size_t i = 0; i < cues.size();) {
        cCue* cue = cues[i];
        if (cue->bank == bank) {
            cue->orphan();
            if (cue->fireAndForget) {
                cues.erase(cues.begin() + std::ptrdiff_t(i));
                delete cue;
                continue;
            }
        }
        ++i;
    }
    soundBanks.erase(std::remove(soundBanks.begin(), soundBanks.end(), bank), soundBanks.end());
    delete bank;
}

void tCore::dropWaveBank(cWaveBank* bank)
{
    // The voices point into this bank's waves and must go before it does. The sound bank pointer
    // is kept, so dropSoundBank still finds these cues.
    for (cCue* cue : cues)
        if (cue->waveBank == bank) {
            // A prepared cue of the bank's sounds cannot play any more either.
            cue->state = XACT_STATE_STOPPED;
            cue->voices.clear();
            cue->waveBank = nullptr;
        }
    waveBanks.erase(std::remove(waveBanks.begin(), waveBanks.end(), bank), waveBanks.end());
    delete bank;
}

void tCore::teardown()
{
    while (!soundBanks.empty()) dropSoundBank(soundBanks.back());
    while (!waveBanks.empty()) dropWaveBank(waveBanks.back());
    // Cues and waves still held by the program are silenced but not deleted; it has to destroy
    // them itself. The banks are gone by now, so bank pointers from before the shutdown must not
    // be used again.
    for (cCue* cue : cues) cue->orphan();
    for (cStreamWave* wave : waves) wave->stopLocked();
    initialized = false;
}

HRESULT cWaveBank::Destroy()
{
    // dropWaveBank deletes this object, so after that call only the local copies may be touched.
    std::shared_ptr<tCore> keep = core;
    std::lock_guard<std::mutex> guard(keep->lock);
    keep->dropWaveBank(this);
    return S_OK;
}

// Takes no lock, since the bank's contents do not change after creation. Of cues with the same
// name the first is found.
XACTINDEX cSoundBank::GetCueIndex(const char* friendlyName)
{
    if (!friendlyName) return XACTINDEX_INVALID;
    for (size_t i = 0; i < bank.cues.size(); ++i)
        if (bank.cues[i].name == friendlyName) return XACTINDEX(i);
    return XACTINDEX_INVALID;
}

// Expects the lock held. The cue joins the core's list after it is bound, so the mixer meets no
// half-made cue and a failed one can simply be deleted.
HRESULT cSoundBank::prepareLocked(XACTINDEX cueIndex, cCue** cue)
{
    if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
    if (cueIndex >= bank.cues.size()) return XACTENGINE_E_INVALIDCUEINDEX;
    auto* made = new cCue(core, this, bank.cues[cueIndex].sound);
    HRESULT hr = made->bind();
    if (!SUCCEEDED(hr)) {
        delete made;
        return hr;
    }
    core->cues.push_back(made);
    *cue = made;
    return S_OK;
}

HRESULT cSoundBank::Prepare(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue)
{
    (void)flags, (void)timeOffset;
    if (!cue) return E_POINTER;
    *cue = nullptr;
    // `*cue` was cleared before this point, so a failed call leaves null there and not an old
    // pointer.
    std::lock_guard<std::mutex> guard(core->lock);
    cCue* made = nullptr;
    HRESULT hr = prepareLocked(cueIndex, &made);
    if (SUCCEEDED(hr)) *cue = made;
    return hr;
}

HRESULT cSoundBank::Play(XACTINDEX cueIndex, uint32_t flags, int32_t timeOffset, IXACT3Cue** cue)
{
    (void)flags, (void)timeOffset;
    if (cue) *cue = nullptr;
    std::lock_guard<std::mutex> guard(core->lock);
    cCue* made = nullptr;
    HRESULT hr = prepareLocked(cueIndex, &made);
    if (!SUCCEEDED(hr)) return hr;
    // Without a place to return the cue, nobody could destroy it, so the engine takes that over.
    made->fireAndForget = cue == nullptr;
    // Cannot fail here: bind has just left the cue prepared, and the lock has been held since.
    made->playLocked();
    if (cue) *cue = made;
    return S_OK;
}

HRESULT cSoundBank::Destroy()
{
    std::shared_ptr<tCore> keep = core;
    std::lock_guard<std::mutex> guard(keep->lock);
    keep->dropSoundBank(this);
    return S_OK;
}

// Runs on SDL's audio thread with a plain pointer to the core. ShutDown closes the device before
// the engine lets go of the core, so the pointer holds as long as calls can come.
void audioCallback(void* user, Uint8* stream, int length)
{
    auto* core = static_cast<tCore*>(user);
    // A frame is two floats, or 8 bytes: a buffer of 8192 bytes takes 1024 frames.
    uint32_t frames = uint32_t(length) / uint32_t(sizeof(float) * MIX_CHANNELS);
    std::lock_guard<std::mutex> guard(core->lock);
    core->mix(reinterpret_cast<float*>(stream), frames);
}

// The variables every cue and the 3D helpers rely on, added when the global
// settings do not define them.
void addBuiltInVariables(tGlobalSettings& s)
{
    struct tBuiltIn {
        const char* name;
        uint8_t flags;
        float initial, minimum, maximum;
    };
    static const tBuiltIn builtIns[] = {
        {"SpeedOfSound", VARIABLE_GLOBAL, 343.5f, 0.0f, 1000000.0f},
        {"Distance", 0, 0.0f, 0.0f, 3.4e38f},
        {"DopplerPitchScalar", 0, 1.0f, 0.0f, 4.0f},
        {"OrientationAngle", 0, 0.0f, -180.0f, 180.0f},
    };
    // A definition in the settings wins over the built-in one, its range included. New variables
    // go at the end, so the indexes stored in RPC curves stay right.
    for (const tBuiltIn& b : builtIns) {
        bool found = false;
        for (const tVariable& v : s.variables) found = found || v.name == b.name;
        if (!found) s.variables.push_back({b.name, b.flags, b.initial, b.minimum, b.maximum});
    }
}

class cEngine final : public IXACT3Engine {
public:
    explicit cEngine(uint32_t flags) : core(std::make_shared<tCore>()) { core->manualMix = flags & XACT_FLAG_ENGINE_CREATE_MANUALMIX; }
    // Closes the device before the reference to the core is dropped, even if the program did not
    // call ShutDown.
    ~cEngine() override { ShutDown(); }

    // There is no reference count: the first Release deletes the engine.
    uint32_t Release() override
    {
        delete this;
        return 0;
    }
    HRESULT Initialize(const XACT_RUNTIME_PARAMETERS* p) override;
    HRESULT ShutDown() override;
    HRESULT DoWork() override;
    HRESULT GetFinalMixFormat(XACT_MIX_FORMAT* format) override
    {
        if (!format) return E_POINTER;
        format->nChannels = MIX_CHANNELS;
        format->nSamplesPerSec = MIX_RATE;
        format->dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        return S_OK;
    }
    HRESULT CreateSoundBank(const void* buffer, uint32_t size, uint32_t flags, uint32_t allocAttributes,
                            IXACT3SoundBank** soundBank) override;
    HRESULT CreateInMemoryWaveBank(const void* buffer, uint32_t size, uint32_t flags, uint32_t allocAttributes,
                                   IXACT3WaveBank** waveBank) override;
    HRESULT PrepareStreamingWave(uint32_t flags, const WAVEBANKENTRY& entry,
                                 const XACT_STREAMING_PARAMETERS& streamingParams, uint32_t alignment,
                                 const uint32_t* seekTable, uint32_t playOffset, uint32_t loopCount,
                                 IXACT3Wave** wave) override;
    XACTCATEGORY GetCategory(const char* friendlyName) override
    {
        if (!friendlyName) return XACTCATEGORY_INVALID;
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tCategory>& c = core->settings.categories;
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].name == friendlyName) return XACTCATEGORY(i);
        return XACTCATEGORY_INVALID;
    }
    // A plain factor that replaces the file's volume. It also acts on the categories below this
    // one, as categoryGain multiplies along the parents.
    HRESULT SetVolume(XACTCATEGORY category, XACTVOLUME volume) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
        if (category >= core->categoryVolumes.size()) return XACTENGINE_E_INVALIDCATEGORY;
        if (!(volume >= 0.0f) || !std::isfinite(volume)) return E_INVALIDARG;
        core->categoryVolumes[category] = volume;
        return S_OK;
    }
    HRESULT GetVolume(XACTCATEGORY category, XACTVOLUME* volume) override
    {
        if (!volume) return E_POINTER;
        std::lock_guard<std::mutex> guard(core->lock);
        if (category >= core->categoryVolumes.size()) return XACTENGINE_E_INVALIDCATEGORY;
        *volume = core->categoryVolumes[category];
        return S_OK;
    }
    XACTVARIABLEINDEX GetGlobalVariableIndex(const char* friendlyName) override
    {
        if (!friendlyName) return XACTVARIABLEINDEX_INVALID;
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& v = core->settings.variables;
        for (size_t i = 0; i < v.size(); ++i)
            if ((v[i].flags & VARIABLE_GLOBAL) && v[i].name == friendlyName) return XACTVARIABLEINDEX(i);
        return XACTVARIABLEINDEX_INVALID;
    }
    // The same rules as for a cue's variable, but the value is shared and reaches every cue whose
    // curves use it from the next mix on.
    HRESULT SetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE value) override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& v = core->settings.variables;
        if (index >= v.size() || !(v[index].flags & VARIABLE_GLOBAL)) return XACTENGINE_E_INVALIDVARIABLEINDEX;
        if (v[index].flags & VARIABLE_READONLY) return E_FAIL;
        if (std::isnan(value)) return E_INVALIDARG;
        core->globalValues[index] = std::clamp(value, v[index].minimum, v[index].maximum);
        return S_OK;
    }
    HRESULT GetGlobalVariable(XACTVARIABLEINDEX index, XACTVARIABLEVALUE* value) override
    {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> guard(core->lock);
        const std::vector<tVariable>& v = core->settings.variables;
        if (index >= v.size() || !(v[index].flags & VARIABLE_GLOBAL)) return XACTENGINE_E_INVALIDVARIABLEINDEX;
        *value = core->globalValues[index];
        return S_OK;
    }
    // Refused outside manual mode, where the device or the silent clock already moves the cues on.
    // `out` must have room for `frames` * 2 floats.
    HRESULT renderMix(float* out, uint32_t frames) override
    {
        if (!out) return E_POINTER;
        if (!core->manualMix) return E_FAIL;
        std::lock_guard<std::mutex> guard(core->lock);
        core->mix(out, frames);
        return S_OK;
    }
    bool hasOutputDevice() override
    {
        std::lock_guard<std::mutex> guard(core->lock);
        return core->device != 0;
    }

private:
    void openOutput();

    std::shared_ptr<tCore> core;
};

HRESULT cEngine::Initialize(const XACT_RUNTIME_PARAMETERS* p)
{
    if (!p) return E_POINTER;
    // The settings block is the engine's from here on when the flag says so, whatever happens.
    struct tBlockOwner {
        // The destructor frees the block, so the error returns below, the one for a second
        // Initialize among them, free it as well.
        void* block;
        ~tBlockOwner() { CoTaskMemFree(block); }
    } owner{(p->globalSettingsFlags & XACT_FLAG_GLOBAL_SETTINGS_MANAGEDATA) ? p->pGlobalSettingsBuffer : nullptr};

    {
        std::lock_guard<std::mutex> guard(core->lock);
        if (core->initialized) return XACTENGINE_E_ALREADYINITIALIZED;
        // Parsed into a local first, so invalid data leaves the core as it was and Initialize can
        // be tried again.
        tGlobalSettings settings;
        if (p->pGlobalSettingsBuffer) {
            std::string error;
            if (!readGlobalSettings(static_cast<const uint8_t*>(p->pGlobalSettingsBuffer), p->globalSettingsBufferSize,
                                    settings, error)) {
                PLOG_ERR(platform::PLATFORM_LOG_SOUND, "IXACT3Engine::Initialize",
                         "XACT: Invalid global settings (%s)!", error.c_str());
                return XACTENGINE_E_INVALIDDATA;
            }
        }
        // Done before the tables below are filled, so the added variables get their slots. Without
        // a settings block they are the only ones.
        addBuiltInVariables(settings);
        core->settings = std::move(settings);
        core->categoryVolumes.clear();
        for (const tCategory& c : core->settings.categories) core->categoryVolumes.push_back(c.volume);
        core->globalValues.clear();
        core->dopplerVariable = XACTVARIABLEINDEX_INVALID;
        for (size_t i = 0; i < core->settings.variables.size(); ++i) {
            const tVariable& v = core->settings.variables[i];
            core->globalValues.push_back(v.initial);
            // A global variable of this name does not count, because the mixer reads the value
            // from the cue's own table.
            if (!(v.flags & VARIABLE_GLOBAL) && v.name == "DopplerPitchScalar")
                core->dopplerVariable = XACTVARIABLEINDEX(i);
        }
        core->io = p->fileIOCallbacks;
        // The cap bounds what one stream queues: 6000 ms of 48000 Hz stereo are 576000 samples,
        // plus what the last packet runs over.
        core->lookAheadMs = std::min<uint32_t>(p->lookAheadTime, 6000);
        // Starts the silent clock now, so the first work call does not play time from before the
        // start.
        core->silentClock = monotonicMicroseconds();
        core->initialized = true;
    }
    // Called after the lock is released, because openOutput takes it itself. A missing device is
    // not an error: the engine then runs silently.
    if (!core->manualMix) openOutput();
    return S_OK;
}

// Leaves `device` at 0 on failure, which is what makes DoWork move the cues on by the clock.
void cEngine::openOutput()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PLOG_ERR(platform::PLATFORM_LOG_SOUND, "IXACT3Engine::Initialize",
                 "XACT: No audio output (%s), the sound stays silent!", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = int(MIX_RATE);
    want.format = AUDIO_F32SYS;
    want.channels = uint8_t(MIX_CHANNELS);
    // In frames, about 21 ms at this rate; changes made by the program are heard at the next
    // buffer at the earliest.
    want.samples = 1024;
    want.callback = audioCallback;
    want.userdata = core.get();
    SDL_AudioSpec have{};
    // The 0 for allowed changes makes SDL convert to the device's own format, so the callback can
    // count on float stereo at 48000 Hz.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        PLOG_ERR(platform::PLATFORM_LOG_SOUND, "IXACT3Engine::Initialize",
                 "XACT: No audio output (%s), the sound stays silent!", SDL_GetError());
        // SDL counts the subsystem's starts, so the one above has to be given back here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(core->lock);
        core->device = device;
    }
    // SDL opens a device paused; the callback starts from here, after the device id has been
    // stored.
    SDL_PauseAudioDevice(device, 0);
}

// May be called repeatedly: once the engine is down it returns at once. The device id is taken out
// under the lock and closed outside it.
HRESULT cEngine::ShutDown()
{
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> guard(core->lock);
        if (!core->initialized) return S_OK;
        device = core->device;
        core->device = 0;
    }
    // Closing waits for the output callback, which takes the lock: not held here.
    if (device) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The device is closed, so no callback can run while the banks and cues are taken apart.
    std::lock_guard<std::mutex> guard(core->lock);
    core->teardown();
    return S_OK;
}

// The program's regular call: it frees finished cues, then feeds the streams, then runs the silent
// mix, so that fresh samples are there for it.
HRESULT cEngine::DoWork()
{
    std::lock_guard<std::mutex> guard(core->lock);
    if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
    for (size_t i = 0; i < core->cues.size();) {
        cCue* cue = core->cues[i];
        // Freed here and not in the mix, which walks this same list while it stops cues.
        if (cue->fireAndForget && cue->state == XACT_STATE_STOPPED) {
            core->cues.erase(core->cues.begin() + std::ptrdiff_t(i));
            delete cue;
            continue;
        }
        ++i;
    }
    if (core->io.readFileCallback)
        for (cStreamWave* wave : core->waves) wave->fill();
    // Without an output device the cues still run their course by the clock.
    uint64_t now = monotonicMicroseconds();
    if (!core->manualMix && core->device == 0) {
        uint64_t elapsed = std::min<uint64_t>(now - core->silentClock, MAX_SILENT_STEP_US);
        // 10 ms give 480 frames. The fraction of a frame cut off here is made up by the clock
        // below.
        uint32_t frames = uint32_t(elapsed * MIX_RATE / 1000000);
        if (frames > 0) {
            core->scratch.resize(size_t(frames) * MIX_CHANNELS);
            core->mix(core->scratch.data(), frames);
        }
        // Moves on by the time actually mixed, not to `now`: of 10010 microseconds 10000 are used,
        // and 10 remain for the next call. Otherwise short calls would slowly lose time.
        core->silentClock += uint64_t(frames) * 1000000 / MIX_RATE;
        // After a long break more than a second can be left over. It is dropped, so the cues do
        // not race to catch up.
        if (now - core->silentClock > MAX_SILENT_STEP_US) core->silentClock = now;
    }
    return S_OK;
}

HRESULT cEngine::CreateSoundBank(const void* buffer, uint32_t size, uint32_t flags, uint32_t allocAttributes,
                                 IXACT3SoundBank** soundBank)
{
    (void)flags, (void)allocAttributes;
    if (!soundBank || !buffer) return E_POINTER;
    *soundBank = nullptr;
    std::lock_guard<std::mutex> guard(core->lock);
    if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
    tSoundBank bank;
    std::string error;
    // Checked against the current settings, which is why the engine has to be initialized first.
    if (!readSoundBank(static_cast<const uint8_t*>(buffer), size, core->settings, bank, error)) {
        PLOG_ERR(platform::PLATFORM_LOG_SOUND, "IXACT3Engine::CreateSoundBank", "XACT: Invalid sound bank (%s)!",
                 error.c_str());
        return XACTENGINE_E_INVALIDDATA;
    }
    auto* made = new cSoundBank(core, std::move(bank));
    core->soundBanks.push_back(made);
    *soundBank = made;
    return S_OK;
}

// The bank plays straight from `buffer`, so the caller must keep it unchanged until the bank is
// destroyed or the engine shut down.
HRESULT cEngine::CreateInMemoryWaveBank(const void* buffer, uint32_t size, uint32_t flags, uint32_t allocAttributes,
                                        IXACT3WaveBank** waveBank)
{
    (void)flags, (void)allocAttributes;
    if (!waveBank || !buffer) return E_POINTER;
    *waveBank = nullptr;
    std::lock_guard<std::mutex> guard(core->lock);
    if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
    tWaveBank bank;
    std::string error;
    if (!readWaveBank(static_cast<const uint8_t*>(buffer), size, bank, error)) {
        PLOG_ERR(platform::PLATFORM_LOG_SOUND, "IXACT3Engine::CreateInMemoryWaveBank", "XACT: Invalid wave bank (%s)!",
                 error.c_str());
        return XACTENGINE_E_INVALIDDATA;
    }
    auto* made = new cWaveBank(core, std::move(bank));
    core->waveBanks.push_back(made);
    *waveBank = made;
    return S_OK;
}

// Reads nothing yet: the wave starts as PREPARING, and the following DoWork calls fetch its
// samples until it can be played.
HRESULT cEngine::PrepareStreamingWave(uint32_t flags, const WAVEBANKENTRY& entry,
                                      const XACT_STREAMING_PARAMETERS& streamingParams, uint32_t alignment,
                                      const uint32_t* seekTable, uint32_t playOffset, uint32_t loopCount,
                                      IXACT3Wave** wave)
{
    (void)flags, (void)alignment, (void)seekTable, (void)playOffset, (void)loopCount;
    if (!wave) return E_POINTER;
    *wave = nullptr;
    const WAVEBANKMINIWAVEFORMAT& f = entry.Format;
    // These are the formats cStreamWave can mix. A packet size of 0 would ask for no bytes and end
    // the stream at once.
    if (f.wFormatTag != WAVEBANKMINIFORMAT_TAG_PCM || f.wBitsPerSample != 16 || f.nChannels < 1 ||
        f.nChannels > 2 || f.nSamplesPerSec < 1000 || f.nSamplesPerSec >= (1u << 18) || streamingParams.packetSize == 0)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(core->lock);
    if (!core->initialized) return XACTENGINE_E_NOTINITIALIZED;
    // Without a read callback DoWork would skip the stream, and it would stay in PREPARING.
    if (!core->io.readFileCallback) return E_FAIL;
    auto* made = new cStreamWave(core, entry, streamingParams);
    core->waves.push_back(made);
    *wave = made;
    return S_OK;
}

} // namespace

// The engine opens no device and makes no banks until Initialize has been called; it is given back
// with Release.
HRESULT XACT3CreateEngine(uint32_t creationFlags, IXACT3Engine** engine)
{
    if (!engine) return E_POINTER;
    *engine = new cEngine(creationFlags);
    return S_OK;
}

} // namespace platform
