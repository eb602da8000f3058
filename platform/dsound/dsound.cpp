/*
 * Plays PCM buffers behind a small DirectSound 8 interface. Their bytes are taken by SDL2's audio
 * callback or, in manual mode, by pullOutput. A device creates the buffers and each buffer holds a
 * reference on it, so the device outlives them. Callers fill a buffer between Lock and Unlock; mix
 * drains it and signals position events on the way, which tells a feeding thread when to write
 * more. The output mode has to be chosen before the device is created, and the cooperative level
 * set before a buffer is.
 */
#include "platform/dsound/dsound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/dsound/dsoundlayer.h"

namespace {

std::mutex logMutex;
std::vector<std::string> calls;
// Read when a device is created, to decide whether SDL audio starts, and again in Play, before a
// playback device is opened.
std::atomic<bool> manualOutput{false};
std::atomic<uint32_t> nLive{0};

// Formats before taking the lock, so the mutex is held only for the append. An entry is cut at 255
// characters, because vsnprintf keeps the last byte for the terminator.
void logCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logCall(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(logMutex);
    calls.emplace_back(text);
}

// Accepts only PCM whose derived fields agree with the basic ones. For 2 channels of 16 bits at
// 44100 Hz the block must be 2 * 16 / 8 = 4 bytes and the rate 4 * 44100 = 176400 bytes per
// second. Null is refused, so a caller may dereference the format after a true answer.
bool validFormat(const WAVEFORMATEX* f)
{
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 8) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < 100 || f->nSamplesPerSec > 200000) return false;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nAvgBytesPerSec == uint32_t(f->nBlockAlign) * f->nSamplesPerSec;
}

// Takes null and unchecked formats, because its callers log before they validate.
std::string formatText(const WAVEFORMATEX* f)
{
    if (!f) return "null";
    char text[96];
    snprintf(text, sizeof(text), "tag %u, %u ch, %u Hz, %u bits, align %u, %u B/s", unsigned(f->wFormatTag),
             unsigned(f->nChannels), unsigned(f->nSamplesPerSec), unsigned(f->wBitsPerSample),
             unsigned(f->nBlockAlign), unsigned(f->nAvgBytesPerSec));
    return text;
}

class cDirectSound;
class cSoundBuffer;

// The secondary buffers, for manual pulls.
std::mutex buffersMutex;
std::vector<cSoundBuffer*> secondaryBuffers;

// Lives inside its buffer and has no count of its own. References go to the owner, so holding just
// this interface still keeps the buffer alive.
class cNotify final : public IDirectSoundNotify8 {
public:
    explicit cNotify(cSoundBuffer* owner) : owner(owner) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override;

private:
    cSoundBuffer* owner;
};

class cDirectSound final : public IDirectSound8 {
public:
    cDirectSound() { ++nLive; }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override;

    DWORD getLevel() const { return level.load(); }
    bool usesSdl() const { return sdlAudio; }
    void setUsesSdl(bool on) { sdlAudio = on; }

private:
    ~cDirectSound() override
    {
        // Balances the SDL_InitSubSystem in DirectSoundCreate8; the flag stays false when that
        // call was skipped or failed.
        if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        --nLive;
    }
    std::atomic<uint32_t> refs{1};
    std::atomic<DWORD> level{0};
    bool sdlAudio = false;
};

class cSoundBuffer final : public IDirectSoundBuffer {
public:
    cSoundBuffer(cDirectSound* device, bool primary, DWORD flags, DWORD bytes, const WAVEFORMATEX* format)
        : device(device), primary(primary), flags(flags), data(bytes, 0), notify(this)
    {
        ++nLive;
        // Given back in the destructor, so the caller may release the device before its buffers.
        device->AddRef();
        if (format) this->format = *format;
        if (!primary) {
            std::lock_guard<std::mutex> lock(buffersMutex);
            secondaryBuffers.push_back(this);
        }
    }

    HRESULT QueryInterface(DSINTERFACE iid, void** object) override;
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;

    HRESULT setNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions);
    // Plays at most `bytes` into out, stopping after the first notification it
    // passes; answers the bytes written and whether a notification fired.
    uint32_t mix(uint8_t* out, uint32_t bytes, bool& notified);
    bool isPlaying()
    {
        std::lock_guard<std::mutex> lock(dataMutex);
        return playing;
    }
    // Copies the handles under the lock, so that pullOutput can wait on them without holding
    // dataMutex, which the feeding thread needs for its Lock.
    const std::vector<HANDLE> notifyEvents()
    {
        std::lock_guard<std::mutex> lock(dataMutex);
        std::vector<HANDLE> events;
        for (const DSBPOSITIONNOTIFY& n : notifications) events.push_back(n.hEventNotify);
        return events;
    }

private:
    ~cSoundBuffer() override
    {
        // Has to come before the members go away: SDL_CloseAudioDevice returns only when no
        // callback is running any more, so mix can't touch samples that are being destroyed.
        if (audioDevice) SDL_CloseAudioDevice(audioDevice);
        if (!primary) {
            std::lock_guard<std::mutex> lock(buffersMutex);
            secondaryBuffers.erase(std::find(secondaryBuffers.begin(), secondaryBuffers.end(), this));
        }
        device->Release();
        --nLive;
    }
    static void audioCallback(void* self, Uint8* stream, int length);

    cDirectSound* device;
    std::atomic<uint32_t> refs{1};
    bool primary;
    DWORD flags;
    WAVEFORMATEX format{};
    // Guards the samples, the play state and the notifications against the
    // audio callback. A caller's Lock holds it until its Unlock.
    std::mutex dataMutex;
    // Kept beside the mutex so that a second Lock can be refused at once instead of blocking, and
    // so that Unlock can tell whether a lock is held.
    std::atomic<bool> locked{false};
    // Sized in the constructor and not resized afterwards. Range checks may therefore read its
    // size without dataMutex, and the pointers from Lock stay valid while the buffer lives.
    std::vector<uint8_t> data;
    std::vector<DSBPOSITIONNOTIFY> notifications;
    uint32_t position = 0;
    bool playing = false;
    bool looping = false;
    SDL_AudioDeviceID audioDevice = 0;
    cNotify notify;
};

uint32_t cNotify::AddRef()
{
    return owner->AddRef();
}

uint32_t cNotify::Release()
{
    return owner->Release();
}

HRESULT cNotify::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions)
{
    return owner->setNotifications(count, positions);
}

uint32_t cDirectSound::Release()
{
    uint32_t left = --refs;
    if (left == 0) {
        logCall("Release(device)");
        delete this;
    }
    return left;
}

HRESULT cDirectSound::SetCooperativeLevel(HWND, DWORD newLevel)
{
    logCall("SetCooperativeLevel(%u)", unsigned(newLevel));
    if (newLevel < DSSCL_NORMAL || newLevel > 3) return DSERR_INVALIDPARAM;
    level = newLevel;
    return DS_OK;
}

HRESULT cDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer)
{
    if (!buffer || !desc || desc->dwSize != sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    logCall("CreateSoundBuffer(0x%X, %u, %s)", unsigned(desc->dwFlags), unsigned(desc->dwBufferBytes),
            formatText(desc->lpwfxFormat).c_str());
    if (level == 0) return DSERR_INVALIDCALL;
    bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (primary) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        *buffer = new cSoundBuffer(this, true, desc->dwFlags, 0, nullptr);
        return DS_OK;
    }
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if (!validFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
    // Only whole blocks fit: with a 4-byte block, 4096 bytes pass and 4098 leave a remainder of 2.
    if (desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0) return DSERR_INVALIDPARAM;
    *buffer = new cSoundBuffer(this, false, desc->dwFlags, desc->dwBufferBytes, desc->lpwfxFormat);
    return DS_OK;
}

HRESULT cSoundBuffer::QueryInterface(DSINTERFACE iid, void** object)
{
    if (!object) return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (iid == IID_IDirectSoundBuffer) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    // Needs a secondary buffer created with the notify flag. The reference is counted on the
    // buffer, and Release on the returned interface gives it back.
    if (iid == IID_IDirectSoundNotify8 && !primary && (flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        AddRef();
        *object = static_cast<IDirectSoundNotify8*>(&notify);
        return DS_OK;
    }
    return DSERR_NOINTERFACE;
}

uint32_t cSoundBuffer::Release()
{
    uint32_t left = --refs;
    if (left == 0) {
        logCall("Release(%s)", primary ? "primary" : "secondary");
        delete this;
    }
    return left;
}

HRESULT cSoundBuffer::SetFormat(const WAVEFORMATEX* newFormat)
{
    logCall("SetFormat(%s)", formatText(newFormat).c_str());
    if (!primary) return DSERR_INVALIDCALL;
    if (device->getLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!validFormat(newFormat)) return DSERR_BADFORMAT;
    format = *newFormat;
    return DS_OK;
}

// Hands out pointers straight into the samples and returns with dataMutex held, which is what
// makes mix wait. A failing call returns before the mutex is taken and needs no Unlock. With 1000
// bytes of data, offset 900 and 300 bytes wanted, part 1 is 100 bytes at 900 and part 2 is 200
// bytes at 0.
HRESULT cSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                           DWORD lockFlags)
{
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (primary) return DSERR_INVALIDCALL;
    const uint32_t size = uint32_t(data.size());
    if (lockFlags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A region that runs past the end wraps to the start, in the second part.
    const uint32_t first = std::min(bytes, size - offset);
    if (first < bytes && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    bool expected = false;
    // Claims the flag before the mutex. A thread that calls Lock twice gets an error here; going
    // on to the mutex would leave it waiting for itself.
    if (!locked.compare_exchange_strong(expected, true)) return DSERR_INVALIDCALL;
    dataMutex.lock();
    *part1 = data.data() + offset;
    *bytes1 = first;
    if (first < bytes) {
        *part2 = data.data();
        *bytes2 = bytes - first;
    }
    return DS_OK;
}

// Nothing is copied back, since the caller wrote into the samples themselves; the sizes and the
// second pointer are therefore ignored.
HRESULT cSoundBuffer::Unlock(void* part1, DWORD, void*, DWORD)
{
    if (!locked.load() || !part1) return DSERR_INVALIDCALL;
    locked = false;
    dataMutex.unlock();
    return DS_OK;
}

HRESULT cSoundBuffer::Play(DWORD, DWORD, DWORD playFlags)
{
    logCall("Play(%u)", unsigned(playFlags));
    if (primary) return DS_OK;
    // Opened at the first Play and kept for later ones. SDL opens a device paused, so no callback
    // runs until it is unpaused below, after playing is set.
    if (!manualOutput.load() && !audioDevice) {
        SDL_AudioSpec want{};
        want.freq = int(format.nSamplesPerSec);
        want.format = format.wBitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
        want.channels = uint8_t(format.nChannels);
        want.samples = 1024;
        want.callback = audioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to what the device takes.
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audioDevice) return DSERR_GENERIC;
    }
    {
        std::lock_guard<std::mutex> lock(dataMutex);
        playing = true;
        looping = (playFlags & DSBPLAY_LOOPING) != 0;
    }
    if (audioDevice) SDL_PauseAudioDevice(audioDevice, 0);
    return DS_OK;
}

// Leaves the audio device running, which gets silence from mix from now on. The position is kept,
// so the next Play goes on from there.
HRESULT cSoundBuffer::Stop()
{
    logCall("Stop()");
    if (primary) return DS_OK;
    std::lock_guard<std::mutex> lock(dataMutex);
    playing = false;
    return DS_OK;
}

// Checks the whole list before assigning it, so a refused call leaves the old notifications in
// place. A count of 0 clears them, and the pointer may then be null.
HRESULT cSoundBuffer::setNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions)
{
    std::string text;
    for (DWORD i = 0; positions && i < count; ++i) text += (i ? ", " : "") + std::to_string(positions[i].dwOffset);
    logCall("SetNotificationPositions(%s)", text.c_str());
    if (count > 0 && !positions) return DSERR_INVALIDPARAM;
    for (DWORD i = 0; i < count; ++i)
        if (positions[i].dwOffset >= data.size() || !positions[i].hEventNotify) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(dataMutex);
    if (playing) return DSERR_INVALIDCALL;
    notifications.assign(positions, positions + count);
    return DS_OK;
}

uint32_t cSoundBuffer::mix(uint8_t* out, uint32_t bytes, bool& notified)
{
    notified = false;
    std::lock_guard<std::mutex> lock(dataMutex);
    // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
    const uint8_t silence = format.wBitsPerSample == 8 ? 0x80 : 0;
    const uint32_t size = uint32_t(data.size());
    uint32_t done = 0;
    while (done < bytes && playing && !notified) {
        uint32_t n = std::min(bytes - done, size - position);
        // A notification fires once the byte at its offset has been played.
        for (const DSBPOSITIONNOTIFY& note : notifications) {
            // Each hit shortens n, and later entries are tested against the shorter stretch, so
            // the earliest offset wins whatever the order of the list. From position 0 with n =
            // 100, offsets 49 and 19 give n = 50 and then n = 20.
            if (note.dwOffset >= position && note.dwOffset < position + n) {
                n = note.dwOffset + 1 - position;
                notified = true;
            }
        }
        std::memcpy(out + done, data.data() + position, n);
        done += n;
        position += n;
        if (notified) {
            // Runs before position wraps to 0, so an offset on the last byte still matches.
            // Entries that share the offset are all signalled.
            for (const DSBPOSITIONNOTIFY& note : notifications)
                if (note.dwOffset == position - 1) platform::setEvent(note.hEventNotify);
        }
        if (position == size) {
            position = 0;
            if (!looping) playing = false;
        }
    }
    std::memset(out + done, silence, bytes - done);
    return done;
}

void cSoundBuffer::audioCallback(void* self, Uint8* stream, int length)
{
    auto* buffer = static_cast<cSoundBuffer*>(self);
    uint32_t done = 0;
    bool notified = false;
    // mix returns early after a notification, so filling one stream can take several calls. A
    // result of 0 means the buffer isn't playing, and mix has by then filled the rest with
    // silence.
    while (done < uint32_t(length)) {
        uint32_t n = buffer->mix(stream + done, uint32_t(length) - done, notified);
        if (n == 0) break;
        done += n;
    }
}

} // namespace

HRESULT DirectSoundCreate8(const void* deviceId, IDirectSound8** sound, void* outer)
{
    logCall("DirectSoundCreate8()");
    if (!sound || outer || deviceId) return DSERR_INVALIDPARAM;
    *sound = nullptr;
    auto* device = new cDirectSound();
    if (!manualOutput.load()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            // Deletes the device and lowers the live count again. Its SDL flag is still false
            // here, so the destructor doesn't quit a subsystem that failed to start.
            device->Release();
            return DSERR_NODRIVER;
        }
        device->setUsesSdl(true);
    }
    *sound = device;
    return DS_OK;
}

namespace dsound {

void setManualOutput(bool manual)
{
    manualOutput = manual;
}

bool pullOutput(uint8_t* out, uint32_t bytes, bool waitForHandlers, uint32_t timeoutMs)
{
    std::lock_guard<std::mutex> lock(buffersMutex);
    cSoundBuffer* buffer = nullptr;
    // When several buffers are playing, the one created last is taken; the others don't advance.
    for (cSoundBuffer* candidate : secondaryBuffers)
        if (candidate->isPlaying()) buffer = candidate;
    uint32_t done = 0;
    while (buffer && done < bytes) {
        bool notified = false;
        uint32_t n = buffer->mix(out + done, bytes - done, notified);
        done += n;
        if (notified && waitForHandlers) {
            std::vector<HANDLE> events = buffer->notifyEvents();
            if (!platform::waitUntilEventsHandled(events.data(), uint32_t(events.size()), timeoutMs)) return false;
        }
        if (n == 0) break;
    }
    if (done < bytes) std::memset(out + done, 0, bytes - done);
    return true;
}

std::vector<std::string> callLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return calls;
}

void clearCallLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    calls.clear();
}

uint32_t liveObjects()
{
    return nLive.load();
}

} // namespace dsound
