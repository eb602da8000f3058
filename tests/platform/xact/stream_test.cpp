/*
 * Checks that a streaming wave fetches its data in packets through file callbacks during DoWork
 * and plays it in order. A global source stands in for the file and writes a rising count, so the
 * level of an output frame tells which sample was heard. Tests prepare a wave, let DoWork fetch
 * data before Play, then mix by hand and compare; the rest covers running dry, a finite length,
 * refused formats and a missing read callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "xactfixture.h"

namespace xacttest {
namespace {

// The program's side of a stream: sample n of the stream has the value n, and
// reads can be told to deliver silence instead.
struct tStreamSource {
    // Starts at 1 so that the first sample differs from silence; output frame i therefore carries
    // the value i + 1.
    int16_t next = 1;
    uint32_t reads = 0;
    bool starve = false;
};
tStreamSource source;

bool readStream(void* file, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* overlapped)
{
    (void)bytesRead, (void)overlapped;
    // The engine must hand back the file value from the stream's parameters unchanged.
    EXPECT_EQ(file, &source);
    ++source.reads;
    auto* out = static_cast<uint8_t*>(buffer);
    if (source.starve) {
        // The zeros become part of the stream, while next stays put, so the count later resumes
        // without a gap.
        std::memset(buffer, 0, bytes);
        return false;
    }
    // Writes each sample low byte first, so 258 becomes 2, 1. The i + 1 bound keeps an odd byte
    // count from overrunning the buffer.
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        out[i] = uint8_t(uint16_t(source.next) & 0xFF);
        out[i + 1] = uint8_t(uint16_t(source.next) >> 8);
        ++source.next;
    }
    return true;
}

bool overlappedResult(void*, void*, uint32_t*, bool)
{
    // Reports every read as complete, including one for which readStream returned false.
    return true;
}

struct StreamTest : XactEngineTest {
    WAVEBANKENTRY entry;
    XACT_STREAMING_PARAMETERS params;

    void SetUp() override
    {
        XactEngineTest::SetUp();
        // The source is global, so its count and flags would otherwise carry over from the
        // previous test.
        source = tStreamSource();
        // Set here because the tests call start afterwards, and the engine needs the callbacks by
        // then.
        io.readFileCallback = readStream;
        io.getOverlappedResultCallback = overlappedResult;
        entry.Format.nChannels = 1;
        entry.Format.nSamplesPerSec = 48000;
        // One channel of 16 bits makes 2 bytes a frame; this must agree with the channel and bit
        // fields.
        entry.Format.wBlockAlign = 2;
        entry.Format.wBitsPerSample = 16;
        // The largest length serves as a stream without an end; the finite test replaces it.
        entry.PlayRegion.dwLength = 0xFFFFFFFFu;
        params.file = &source;
        params.packetSize = 1; // 2,048 bytes: 1,024 samples a packet
    }
};

TEST_F(StreamTest, AStreamingWaveIsPulledInPacketsAndPlaysItsSamplesInOrder)
{
    start();
    IXACT3Wave* wave = nullptr;
    ASSERT_EQ(engine->PrepareStreamingWave(XACT_FLAG_UNITS_MS, entry, params, 2048, nullptr, 0, 1, &wave), S_OK);
    uint32_t state = 0;
    wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_PREPARING);
    EXPECT_EQ(wave->Play(), E_FAIL); // not prepared yet
    engine->DoWork();
    wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_PREPARED);
    EXPECT_EQ(source.reads, 2u); // two packets a work call at most
    ASSERT_EQ(wave->Play(), S_OK);
    ASSERT_EQ(wave->SetVolume(2.0f), S_OK);
    std::vector<float> out = mix(2048);
    // At volume 2, frame 1000 should be 2 * 1001 / 32768, about 0.061. The check stops at frame
    // 2046 because sample 2048 is not heard until more data follows, as shown below.
    for (uint32_t i : {0u, 1u, 1000u, 2046u})
        EXPECT_NEAR(out[2 * i], 2.0f * float(i + 1) / 32768.0f, 1e-6f) << i;

    // Nothing decoded in time: silence, and the wave plays on where the data resumes.
    out = mix(100);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_PLAYING);
    // The starved call must come first, so that its zeros follow sample 2048 directly.
    source.starve = true;
    engine->DoWork();
    source.starve = false;
    engine->DoWork();
    out = mix(4);
    EXPECT_NEAR(out[0], 2.0f * 2048 / 32768.0f, 1e-6f); // the last sample of before
    EXPECT_FLOAT_EQ(out[2], 0.0f);                      // then the starved packet's silence
    EXPECT_EQ(wave->Stop(0), S_OK);
    wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_STOPPED);
    wave->Destroy();
}

TEST_F(StreamTest, AFiniteStreamEndsAndBadFormatsAreRefused)
{
    start();
    entry.PlayRegion.dwLength = 3000; // 1,500 samples
    IXACT3Wave* wave = nullptr;
    ASSERT_EQ(engine->PrepareStreamingWave(0, entry, params, 2048, nullptr, 0, 1, &wave), S_OK);
    engine->DoWork();
    wave->Play();
    std::vector<float> out = mix(2000);
    // Frame 1498 holds the value 1499, the last sample but one; frame 1600 lies past the 1,500
    // samples and must be silent.
    EXPECT_NEAR(out[2 * 1498], 1499.0f / 32768.0f, 1e-6f);
    EXPECT_FLOAT_EQ(out[2 * 1600], 0.0f);
    uint32_t state = 0;
    wave->GetState(&state);
    EXPECT_EQ(state, XACT_STATE_STOPPED);
    EXPECT_EQ(source.reads, 2u); // 2,048 + 952 bytes, then the end
    wave->Destroy();

    // Each bad case starts from a good copy, so only one field is wrong at a time.
    WAVEBANKENTRY bad = entry;
    bad.Format.wBitsPerSample = 8;
    EXPECT_EQ(engine->PrepareStreamingWave(0, bad, params, 2048, nullptr, 0, 1, &wave), E_INVALIDARG);
    bad = entry;
    // This is 262144, one more than 18 bits can hold.
    bad.Format.nSamplesPerSec = 1u << 18; // the rate has 18 bits
    EXPECT_EQ(engine->PrepareStreamingWave(0, bad, params, 2048, nullptr, 0, 1, &wave), E_INVALIDARG);
    XACT_STREAMING_PARAMETERS empty = params;
    empty.packetSize = 0;
    EXPECT_EQ(engine->PrepareStreamingWave(0, entry, empty, 2048, nullptr, 0, 1, &wave), E_INVALIDARG);
}

TEST_F(StreamTest, WithoutAReadCallbackThereIsNoStream)
{
    // Drops the callbacks from SetUp before start passes them on. The other arguments match those
    // accepted above, so E_FAIL comes from the missing callback.
    io = XACT_FILEIO_CALLBACKS();
    start();
    IXACT3Wave* wave = nullptr;
    EXPECT_EQ(engine->PrepareStreamingWave(0, entry, params, 2048, nullptr, 0, 1, &wave), E_FAIL);
    EXPECT_EQ(wave, nullptr);
}

} // namespace
} // namespace xacttest
