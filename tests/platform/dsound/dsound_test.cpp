#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsoundlayer.h"
#include "support/testfiles.h"

namespace {

WAVEFORMATEX pcm(WORD channels, DWORD rate, WORD bits = 16)
{
    WORD align = WORD(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, DWORD(align) * rate, align, bits, 0};
}

// A device at the priority level, made with manual or real output.
class DirectSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        dsound::setManualOutput(manual);
        dsound::clearCallLog();
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        if (device) device->Release();
        EXPECT_EQ(dsound::liveObjects(), 0u);
        dsound::setManualOutput(false);
    }

    IDirectSoundBuffer* secondary(DWORD bytes, WAVEFORMATEX format, DWORD flags = DSBCAPS_CTRLPOSITIONNOTIFY)
    {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }

    // Fills the buffer with bytes 0, 1, 2 ...
    static void fillCounting(IDirectSoundBuffer* buffer, uint8_t first = 0)
    {
        void* p = nullptr;
        DWORD n = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        for (DWORD i = 0; i < n; ++i) static_cast<uint8_t*>(p)[i] = uint8_t(first + i);
        ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
    }

    static bool signalled(platform::tEventHandle event)
    {
        return platform::waitForAnyEvent(&event, 1, 0) == 0;
    }

    bool manual = true;
    IDirectSound8* device = nullptr;
};

TEST_F(DirectSoundTest, RejectsWhatDirectSoundRejects)
{
    struct tCase {
        const char* what;
        DWORD flags;
        DWORD bytes;
        WAVEFORMATEX format;
        bool withFormat;
        HRESULT expected;
    };
    WAVEFORMATEX badAlign = pcm(2, 44100);
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX badRate = pcm(2, 44100);
    badRate.nAvgBytesPerSec = 44100;
    WAVEFORMATEX notPcm = pcm(1, 8000);
    notPcm.wFormatTag = 3;
    const tCase cases[] = {
        {"a secondary buffer without a format", 0, 1024, {}, false, DSERR_BADFORMAT},
        {"no channels", 0, 1024, pcm(0, 44100), true, DSERR_BADFORMAT},
        {"rate 0", 0, 1024, pcm(2, 0), true, DSERR_BADFORMAT},
        {"24-bit samples", 0, 1200, pcm(2, 44100, 24), true, DSERR_BADFORMAT},
        {"a block align that is not channels x bytes", 0, 1024, badAlign, true, DSERR_BADFORMAT},
        {"bytes per second that are not align x rate", 0, 1024, badRate, true, DSERR_BADFORMAT},
        {"float samples", 0, 1024, notPcm, true, DSERR_BADFORMAT},
        {"fewer bytes than the minimum", 0, 2, pcm(1, 8000), true, DSERR_INVALIDPARAM},
        {"a size that splits a sample frame", 0, 1022, pcm(2, 8000), true, DSERR_INVALIDPARAM},
        {"a primary buffer with a size", DSBCAPS_PRIMARYBUFFER, 1024, {}, false, DSERR_INVALIDPARAM},
    };
    for (const tCase& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, c.withFormat ? &format : nullptr};
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(&desc);
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsThePriorityLevel)
{
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = pcm(2, 44100);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX mono0 = pcm(0, 44100);
    EXPECT_EQ(primary->SetFormat(&mono0), DSERR_BADFORMAT);
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(primary->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_INVALIDCALL);

    IDirectSoundBuffer* buffer = secondary(64, format, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->SetFormat(&format), DSERR_INVALIDCALL);
    void* notify = &n;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify8, &notify), DSERR_NOINTERFACE) << "no notify caps";
    EXPECT_EQ(notify, nullptr);
    buffer->Release();
    primary->Release();
}

TEST_F(DirectSoundTest, NotificationsFireOnceTheirByteHasPlayed)
{
    IDirectSoundBuffer* buffer = secondary(16, pcm(1, 8000));
    ASSERT_NE(buffer, nullptr);
    fillCounting(buffer);
    IDirectSoundNotify8* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify8, reinterpret_cast<void**>(&notify)), DS_OK);
    platform::tEventHandle events[2] = {platform::createEvent(), platform::createEvent()};
    DSBPOSITIONNOTIFY bad[1] = {{16, events[0]}};
    EXPECT_EQ(notify->SetNotificationPositions(1, bad), DSERR_INVALIDPARAM) << "past the end";
    DSBPOSITIONNOTIFY positions[2] = {{3, events[0]}, {11, events[1]}};
    ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(notify->SetNotificationPositions(2, positions), DSERR_INVALIDCALL) << "while playing";
    notify->Release();

    uint8_t out[40] = {};
    ASSERT_TRUE(dsound::pullOutput(out, 3, false));
    EXPECT_FALSE(signalled(events[0])) << "byte 3 not played yet";
    ASSERT_TRUE(dsound::pullOutput(out, 1, false));
    EXPECT_TRUE(signalled(events[0]));
    EXPECT_FALSE(signalled(events[0])) << "auto-reset";
    ASSERT_TRUE(dsound::pullOutput(out, 7, false));
    EXPECT_FALSE(signalled(events[1]));
    ASSERT_TRUE(dsound::pullOutput(out, 1, false));
    EXPECT_TRUE(signalled(events[1]));

    // Looping: the next pull starts at byte 12 and wraps to the start.
    ASSERT_TRUE(dsound::pullOutput(out, 8, false));
    const uint8_t wrapped[8] = {12, 13, 14, 15, 0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(out, wrapped, 8), 0);
    EXPECT_TRUE(signalled(events[0])) << "passed byte 3 again";

    // What the owner writes is what plays next.
    fillCounting(buffer, 100);
    ASSERT_TRUE(dsound::pullOutput(out, 2, false));
    EXPECT_EQ(out[0], 104);
    EXPECT_EQ(out[1], 105);

    buffer->Stop();
    std::memset(out, 0xEE, sizeof(out));
    ASSERT_TRUE(dsound::pullOutput(out, 4, false));
    EXPECT_EQ(out[0], 0) << "silence once stopped";
    buffer->Release();
    platform::destroyEvent(events[0]);
    platform::destroyEvent(events[1]);
}

TEST_F(DirectSoundTest, OneLockAtATimeAndAWrappedRegionInTwoParts)
{
    IDirectSoundBuffer* buffer = secondary(16, pcm(1, 8000));
    ASSERT_NE(buffer, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 12);
    void* p3 = nullptr;
    DWORD n3 = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &p3, &n3, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL) << "not locked";
    EXPECT_EQ(buffer->Lock(16, 4, &p3, &n3, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(12, 8, &p3, &n3, nullptr, nullptr, 0), DSERR_INVALIDPARAM) << "wraps, no second part";
    buffer->Release();
}

class SdlDirectSoundTest : public DirectSoundTest {
protected:
    void SetUp() override
    {
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        manual = false;
        DirectSoundTest::SetUp();
    }
    cTempFolder folder;
    std::string output = folder.file("out.raw");
};

// On SDL's disk driver the callback's thread plays the buffer in a loop and
// signals both notifications from there.
TEST_F(SdlDirectSoundTest, LoopsTheBufferThroughTheAudioDevice)
{
    IDirectSoundBuffer* buffer = secondary(4096, pcm(1, 22050));
    ASSERT_NE(buffer, nullptr);
    fillCounting(buffer);
    IDirectSoundNotify8* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify8, reinterpret_cast<void**>(&notify)), DS_OK);
    platform::tEventHandle events[2] = {platform::createEvent(), platform::createEvent()};
    DSBPOSITIONNOTIFY positions[2] = {{1023, events[0]}, {3071, events[1]}};
    ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
    notify->Release();
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    bool seen[2] = {false, false};
    // Twice round the buffer: both notifications fire, in turn.
    for (int round = 0; round < 4; ++round) {
        uint32_t which = platform::waitForAnyEvent(events, 2, 10000);
        ASSERT_LT(which, 2u);
        seen[which] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    buffer->Release();
    platform::destroyEvent(events[0]);
    platform::destroyEvent(events[1]);

    // The device may have written silence while it was still paused.
    std::string written = readWholeFile(output);
    size_t start = written.find('\x01');
    ASSERT_NE(start, std::string::npos);
    start -= 1;
    ASSERT_GE(written.size(), start + 8192);
    for (size_t i = 0; i < 8192; ++i) ASSERT_EQ(uint8_t(written[start + i]), uint8_t(i % 4096)) << "byte " << i;
}

} // namespace
