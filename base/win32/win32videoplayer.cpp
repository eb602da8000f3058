#include "base/win32/win32videoplayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "kernel/win32/global.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/window/window.h"
#include "videoplayer/reelcast.h"

namespace {

// The fade value while no skip is fading the picture out.
constexpr float NOT_FADING = 3.4028235e38f;
constexpr float SKIP_FADE_SECONDS = 0.5f;

platform::tWindowHandle mainWindow()
{
    cWin32Global* global = kernelContext ? kernelService<cWin32Global>(ClassID::GLOBAL) : nullptr;
    return global ? global->getActiveWindow() : nullptr;
}

} // namespace

cWin32VideoPlayer::cWin32VideoPlayer()
{
    classId = ClassID::VIDEO_PLAYER;
}

cWin32VideoPlayer::~cWin32VideoPlayer()
{
    stopSound();
}

void cWin32VideoPlayer::play(const char* fileName, bool skippable)
{
    if (!fileName) return;
    // The library opens the file itself, past the file layer: the name as the
    // data writes it ("videos\Intro.avi") is made one that opens here first.
    const std::string path = platform::resolvePath(fileName);
    if (krvInitVideoPlayer(path.c_str()) == 0) {
        krvKillVideoPlayer();
        return;
    }

    uint8_t channels = 0;
    int32_t rate = 0;
    krvGetAudioFormat(&channels, &rate);
    setupSound(rate, channels);

    int16_t width = 0;
    int16_t height = 0;
    krvGetVideoDimensions(&width, &height);
    // The library keeps only the low 16 bits of each size: a picture wider or
    // taller than 32767 cannot be shown.
    if (width <= 0 || height <= 0) {
        KLOG_ERR(MODULE_BASE, "cWin32VideoPlayer::play", "%s: unusable video size %d x %d", fileName, int(width),
                 int(height));
        stopSound();
        krvKillVideoPlayer();
        return;
    }
    IRender* render = getRender();
    if (render) render->createVideoTexture(uint16_t(width), uint16_t(height));

    setupTimer();

    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    auto* frameBuffer = static_cast<uint8_t*>(calloc(frameBytes, 1));
    if (!frameBuffer) {
        KLOG_ERR(MODULE_BASE, "cWin32VideoPlayer::play", "no memory for a %d x %d frame", int(width), int(height));
        playLoopPin.restore();
        if (render) render->releaseVideoTexture();
        stopSound();
        krvKillVideoPlayer();
        return;
    }
    float clock = 0.0f;
    float shownFrameTime = 0.0f;
    bool soundStarted = false;
    float fade = NOT_FADING;

    for (;;) {
        const bool keepGoing = !(krvVideoPlayerFinished() && krvVideoQueueIsEmpty() && krvAudioQueueIsEmpty());
        updateTimer();
        clock += float(lastDelta);

        // The sound decoded so far is staged before a first frame starts the
        // sound, so that it starts with the picture.
        krvLockAudioQueue();
        for (uint32_t n = krvGetAudioQueueSize(); n > 0; --n) {
            tAudioChunkRecord chunk;
            krvGetAudioQueueElem(&chunk);
            const uint32_t valid = std::min<uint32_t>(chunk.nBytes, KRV_AUDIO_CHUNK_BYTES);
            appendToStaging(chunk.samples, valid);
        }
        krvUnlockAudioQueue();
        if (soundStarted) writeStagedSound();

        if (clock > shownFrameTime) {
            krvLockVideoQueue();
            if (krvGetVideoQueueSize() != 0) {
                tVideoFrameRecord frame{};
                krvGetVideoQueueElem(&frame);
                // Late frames are dropped rather than shown late.
                while (clock > frame.time && krvGetVideoQueueSize() != 0) krvGetVideoQueueElem(&frame);
                shownFrameTime = frame.time;
                // The picture belongs to the library: it is copied before the unlock.
                if (frame.picture) memcpy(frameBuffer, frame.picture, frameBytes);
                if (!soundStarted) {
                    startSound();
                    soundStarted = true;
                }
            }
            krvUnlockVideoQueue();
        }

        const bool lastPass = fade == 0.0f;
        if (render) {
            render->setFade(fade == NOT_FADING ? 1.0f : 2.0f * fade);
            render->renderVideoFrame(frameBuffer);
        }
        if (fade != NOT_FADING) {
            fade -= float(lastDelta);
            if (fade < 0.0f) fade = 0.0f;
        }

        platform::tInputMessage input = platform::tInputMessage::NONE;
        while (platform::peekMessage(input)) {
            if (input != platform::tInputMessage::NONE && skippable && fade == NOT_FADING) {
                fade = SKIP_FADE_SECONDS;
                KLOG(trigger, MODULE_BASE, "cWin32VideoPlayer::play", "Video <%s> skipped", fileName);
            }
        }

        if (lastPass || !keepGoing) break;
    }

    if (render) render->releaseVideoTexture();
    stopSound();
    krvKillVideoPlayer();
    free(frameBuffer);
    playLoopPin.restore();
}

bool cWin32VideoPlayer::setupSound(int32_t rate, uint8_t channels)
{
    if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) {
        device = nullptr;
        return false;
    }
    if (device->SetCooperativeLevel(mainWindow(), DSSCL_PRIORITY) != DS_OK) return false;

    DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC),
                             DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 0, 0,
                             nullptr};
    if (device->CreateSoundBuffer(&primaryDesc, &primaryBuffer, nullptr) != DS_OK) {
        primaryBuffer = nullptr;
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(2 * channels);
    format.nAvgBytesPerSec = DWORD(format.nBlockAlign) * DWORD(rate);
    if (primaryBuffer->SetFormat(&format) != DS_OK) return false;

    sampleRate = rate;
    halfSize = 2 * rate;
    halfEvents[0] = platform::createEvent();
    halfEvents[1] = platform::createEvent();
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                      DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE,
                      DWORD(2 * halfSize), 0, &format};
    if (device->CreateSoundBuffer(&desc, &soundBuffer, nullptr) != DS_OK) {
        soundBuffer = nullptr;
        return false;
    }

    // Without the notifications, or the feed thread, nothing would refill the
    // buffer: the video then plays silently rather than looping one second.
    IDirectSoundNotify8* notify = nullptr;
    bool notified = false;
    if (soundBuffer->QueryInterface(IID_IDirectSoundNotify8, reinterpret_cast<void**>(&notify)) == DS_OK && notify) {
        DSBPOSITIONNOTIFY positions[2] = {{DWORD(halfSize / 2 - 1), halfEvents[0]},
                                          {DWORD(halfSize * 3 / 2 - 1), halfEvents[1]}};
        notified = notify->SetNotificationPositions(2, positions) == DS_OK;
        notify->Release();
    }
    stagingCapacity = 10 * halfSize;
    staging = notified ? static_cast<uint8_t*>(calloc(size_t(stagingCapacity), 1)) : nullptr;
    if (!staging) {
        soundBuffer->Release();
        soundBuffer = nullptr;
        stagingCapacity = 0;
        return false;
    }
    stagingFill = 0;
    stagingLock.store(0);
    feedStop.store(false);
    feedThread = std::thread(&cWin32VideoPlayer::feedSound, this);
    return true;
}

void cWin32VideoPlayer::startSound()
{
    if (!soundBuffer) return;
    takeStagingLock();
    // Playback starts at the buffer's first byte with what is staged: the
    // rest of the first half follows as it is decoded, the second half once
    // playback is halfway through the first.
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (soundBuffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) == DS_OK) {
        if (part1) memset(part1, 0, bytes1);
        soundBuffer->Unlock(part1, bytes1, part2, bytes2);
    }
    soundWritten = 0;
    soundWriteLimit = uint64_t(halfSize);
    halvesPassed = 0;
    releaseStagingLock();
    writeStagedSound();
    soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
}

void cWin32VideoPlayer::stopSound()
{
    // The thread goes first: it uses everything released below.
    feedStop.store(true);
    if (feedThread.joinable()) feedThread.join();
    if (primaryBuffer) primaryBuffer->Release();
    if (soundBuffer) soundBuffer->Release();
    if (device) device->Release();
    primaryBuffer = nullptr;
    soundBuffer = nullptr;
    device = nullptr;
    for (platform::tEventHandle& event : halfEvents) {
        if (event) platform::destroyEvent(event);
        event = nullptr;
    }
    free(staging);
    staging = nullptr;
    stagingCapacity = 0;
    stagingFill = 0;
    soundWritten = 0;
    soundWriteLimit = 0;
    halvesPassed = 0;
}

void cWin32VideoPlayer::setupTimer()
{
    frequency = 1000000;
    // Frames are paced on one processor. The pin is the play loop's only:
    // play() gives the thread its processors back, so that the game after
    // the video (and the threads it starts) does not stay on one.
    if (!playLoopPin.pinToLowestProcessor()) {
        KLOG_WRN(MODULE_BASE, "cWin32VideoPlayer::play", "The play loop runs unpinned: %s",
                 strerror(playLoopPin.error()));
    }
    resetTimer();
}

void cWin32VideoPlayer::resetTimer()
{
    startCounter = int64_t(platform::monotonicMicroseconds());
    lastCounter = startCounter;
    lastDelta = 0.0;
}

void cWin32VideoPlayer::updateTimer()
{
    const int64_t now = int64_t(platform::monotonicMicroseconds());
    lastDelta = double(now - lastCounter) / double(frequency);
    lastCounter = now;
}

void cWin32VideoPlayer::takeStagingLock()
{
    while (stagingLock.exchange(1, std::memory_order_acquire) != 0) platform::sleepMilliseconds(10);
}

void cWin32VideoPlayer::releaseStagingLock()
{
    stagingLock.store(0, std::memory_order_release);
}

void cWin32VideoPlayer::appendToStaging(const uint8_t* bytes, uint32_t nBytes)
{
    // Without a sound buffer nothing drains the staging buffer.
    if (!soundBuffer || nBytes == 0) return;
    takeStagingLock();
    const int64_t needed = int64_t(stagingFill) + nBytes;
    if (needed > INT32_MAX) {
        releaseStagingLock();
        return;
    }
    if (stagingCapacity < needed) {
        auto* grown = static_cast<uint8_t*>(realloc(staging, size_t(needed)));
        if (!grown) {
            releaseStagingLock();
            return;
        }
        staging = grown;
        stagingCapacity = int32_t(needed);
    }
    memcpy(staging + stagingFill, bytes, nBytes);
    stagingFill = int32_t(needed);
    releaseStagingLock();
}

void cWin32VideoPlayer::writeStagedSound()
{
    if (!soundBuffer) return;
    takeStagingLock();
    const uint64_t room = soundWriteLimit > soundWritten ? soundWriteLimit - soundWritten : 0;
    const uint32_t bytes = uint32_t(std::min<uint64_t>(room, uint64_t(stagingFill)));
    if (bytes == 0) {
        releaseStagingLock();
        return;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (soundBuffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) != DS_OK) {
        releaseStagingLock();
        return;
    }
    const uint32_t size = uint32_t(2 * halfSize);
    if (part1 && bytes1 >= size) {
        // The limit is never more than the buffer ahead: one wrap at most.
        const uint32_t at = uint32_t(soundWritten % size);
        const uint32_t first = std::min(bytes, size - at);
        memcpy(static_cast<uint8_t*>(part1) + at, staging, first);
        memcpy(part1, staging + first, bytes - first);
        memmove(staging, staging + bytes, size_t(stagingFill) - bytes);
        stagingFill -= int32_t(bytes);
        soundWritten += bytes;
    }
    releaseStagingLock();
    soundBuffer->Unlock(part1, bytes1, part2, bytes2);
}

void cWin32VideoPlayer::updateVideoSound()
{
    if (!soundBuffer) return;
    takeStagingLock();
    // Playback is halfway through a half: the other one, played before, may
    // be written now.
    const uint64_t played = uint64_t(halfSize) / 2 + uint64_t(halvesPassed) * uint64_t(halfSize);
    ++halvesPassed;
    soundWriteLimit = uint64_t(halfSize) * (halvesPassed + 1);
    const bool behind = soundWritten < played;
    // What playback has passed is lost: the sound goes on from where it is.
    if (behind) soundWritten = played;
    releaseStagingLock();
    if (behind) KLOG_WRN(MODULE_BASE, "cWin32VideoPlayer::updateVideoSound", "not enough data\n");
    writeStagedSound();
}

void cWin32VideoPlayer::feedSound()
{
    while (!feedStop.load()) {
        // Playback in the first half: the second one is free to write, and
        // the other way round.
        switch (platform::waitForAnyEvent(halfEvents, 2, 0)) {
        case 0:
        case 1: updateVideoSound(); break;
        default: platform::sleepMilliseconds(10); break;
        }
    }
}

cBase* createVideoPlayer()
{
    return new (std::nothrow) cWin32VideoPlayer();
}
