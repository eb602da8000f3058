#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "implementation/kernel/base.h"
#include "platform/dsound/dsound.h"
#include "platform/os/threads.h"

// Plays one video file full screen, blocking its caller: pictures through the
// renderer's video texture when their time has come, sound through a looping
// DirectSound buffer written from a staging buffer as far ahead as the half
// that playback is not in. A key press or a left click can skip it with a
// short fade to black.
class cWin32VideoPlayer : public cBase {
public:
    cWin32VideoPlayer();
    ~cWin32VideoPlayer() override;
    cWin32VideoPlayer(const cWin32VideoPlayer&) = delete;
    cWin32VideoPlayer& operator=(const cWin32VideoPlayer&) = delete;

    void print() override {}
    virtual void play(const char* fileName, bool skippable);

private:
    bool setupSound(int32_t rate, uint8_t channels);
    void startSound();
    void stopSound();
    void setupTimer();
    void resetTimer();
    void updateTimer();
    void appendToStaging(const uint8_t* bytes, uint32_t nBytes);
    void writeStagedSound();
    void updateVideoSound();
    void feedSound();
    void takeStagingLock();
    void releaseStagingLock();

    int64_t startCounter = 0;
    int64_t lastCounter = 0;
    int64_t frequency = 0;
    double lastDelta = 0.0;
    uint8_t* staging = nullptr;
    int32_t stagingCapacity = 0;
    int32_t stagingFill = 0;
    int32_t sampleRate = 0;
    int32_t halfSize = 0;
    IDirectSoundBuffer* soundBuffer = nullptr;
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer* primaryBuffer = nullptr;
    std::atomic<uint8_t> stagingLock{0};
    // Under the staging lock: bytes written into the looping buffer since the
    // start of sound, how far they may go (the end of the half that playback
    // is not in), and the notifications passed so far.
    uint64_t soundWritten = 0;
    uint64_t soundWriteLimit = 0;
    uint32_t halvesPassed = 0;
    platform::cThreadPin playLoopPin;

    // One event per half of the sound buffer: signalled when playback is in
    // that half, so the other one can be refilled.
    platform::tEventHandle halfEvents[2] = {nullptr, nullptr};
    std::atomic<bool> feedStop{false};
    std::thread feedThread;
};

cBase* createVideoPlayer();
