/*
 * Plays known clips to their end through drainToEnd and compares the result with fixed
 * expectations. One parameterised suite checks size, audio format, frame times and sample values,
 * and a second compares pictures pixel by pixel with a function of position and frame number. Two
 * further tests cover a picture size that changes within a stream and the way audio packets are
 * cut into chunks. The tests share one order: start the player, drain it, require that it
 * finished, then look at the contents.
 */
#include "clips.h"

#include <cmath>
#include <cstdlib>

namespace {

struct tClipCase {
    const char* file;
    int16_t width;
    int16_t height;
    size_t frames;  // at 25 per second from 0
    uint8_t channels;
    int32_t rate;
    // Counted per channel: 22050 stereo sample frames arrive as 44100 values.
    size_t sampleFrames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// tClipCase. Failures then name the clip instead of dumping the bytes of the struct.
void PrintTo(const tClipCase& clip, std::ostream* out)
{
    *out << clip.file;
}

class ReelcastClip : public ReelcastTest, public testing::WithParamInterface<tClipCase> {};

}  // namespace

TEST_P(ReelcastClip, DecodesEveryFrameAndEverySample)
{
    const tClipCase& clip = GetParam();
    ASSERT_NE(krvInitVideoPlayer(clipPath(clip.file).c_str()), 0);

    int16_t width = 0;
    int16_t height = 0;
    krvGetVideoDimensions(&width, &height);
    EXPECT_EQ(width, clip.width);
    EXPECT_EQ(height, clip.height);
    // Both start at values no clip expects, so the zeros of the silent clip must really be written
    // by the call.
    uint8_t channels = 0xFF;
    int32_t rate = -1;
    krvGetAudioFormat(&channels, &rate);
    EXPECT_EQ(channels, clip.channels);
    EXPECT_EQ(rate, clip.rate);

    tDrained drained = drainToEnd(false);
    ASSERT_TRUE(drained.finished);
    // The last pictures come only from draining the decoder at the end.
    ASSERT_EQ(drained.times.size(), clip.frames);
    for (size_t n = 0; n < clip.frames; ++n) {
        EXPECT_NEAR(drained.times[n], n / 25.0, 1e-4) << "frame " << n;
    }
    EXPECT_EQ(drained.samples.size(), clip.sampleFrames * clip.channels);
    // samplesCount fails on zero channels, so a clip without audio skips it.
    if (clip.channels > 0) {
        EXPECT_TRUE(samplesCount(drained.samples, clip.channels));
    }
    // Holds for the clip of 200 frames too, so pictures must come from reused buffers.
    EXPECT_LE(drained.buffers.size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ReelcastClip,
    testing::Values(
        // H.264 with reordered pictures and 16-bit stereo.
        tClipCase{"av.mkv", 64, 48, 25, 2, 22050, 22050},
        // The audio stream is stream 0; the video is still found and timed.
        tClipCase{"audiofirst.mkv", 64, 48, 25, 2, 22050, 22050},
        tClipCase{"noaudio.mkv", 64, 48, 25, 0, 0, 0},
        // Interleaved float, converted to 16-bit.
        tClipCase{"float.mkv", 32, 24, 10, 1, 16000, 6400},
        // ALAC decodes to planar 16-bit, interleaved on the way out.
        tClipCase{"planar.mkv", 32, 24, 10, 2, 44100, 17640},
        // More than both queues hold, drained as it comes.
        tClipCase{"long.mkv", 32, 24, 200, 1, 48000, 384000}),
    [](const testing::TestParamInfo<tClipCase>& info) { return clipTestName(info.param.file); });

namespace {

struct tPictureCase {
    const char* file;
    int16_t width;
    size_t frames;
    // A plain function pointer, so the lambdas given for it cannot capture anything.
    uint32_t (*expected)(int x, int y, size_t frame);
};

void PrintTo(const tPictureCase& clip, std::ostream* out)
{
    *out << clip.file;
}

class ReelcastPicture : public ReelcastTest, public testing::WithParamInterface<tPictureCase> {};

}  // namespace

TEST_P(ReelcastPicture, EveryPixelIsTheKnownWord)
{
    const tPictureCase& clip = GetParam();
    ASSERT_NE(krvInitVideoPlayer(clipPath(clip.file).c_str()), 0);
    tDrained drained = drainToEnd(true);
    ASSERT_TRUE(drained.finished);
    ASSERT_EQ(drained.pictures.size(), clip.frames);
    for (size_t frame = 0; frame < clip.frames; ++frame) {
        const std::vector<uint32_t>& picture = drained.pictures[frame];
        int mismatches = 0;
        // Stops at three mismatches in a frame, which keeps a wholly wrong picture from flooding
        // the log.
        for (size_t i = 0; i < picture.size() && mismatches < 3; ++i) {
            // Rows follow each other without padding: at width 32, word 40 is x 8, y 1.
            int x = int(i % size_t(clip.width));
            int y = int(i / size_t(clip.width));
            // For numbered.nut, frame 3 gives 3 * 8 = 0x18 and so 0xFF181818. The last frame, 29,
            // gives 232, which still fits a byte and carries nothing into the next channel.
            uint32_t expected = clip.expected(x, y, frame);
            if (picture[i] != expected) {
                ++mismatches;
                ADD_FAILURE() << "frame " << frame << " pixel (" << x << ", " << y << ") is 0x" << std::hex
                              << picture[i] << ", expected 0x" << expected;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReelcastPicture,
    testing::Values(
        tPictureCase{"solid.nut", 16, 5, [](int, int, size_t) { return 0xFF336699u; }},
        // Red, green / blue, white: rows run top to bottom, pixels left to right.
        tPictureCase{"quadrants.nut", 32, 5,
                     [](int x, int y, size_t) {
                         static const uint32_t words[2][2] = {{0xFFFF0000u, 0xFF00FF00u},
                                                              {0xFF0000FFu, 0xFFFFFFFFu}};
                         // The comparisons serve as indices 0 and 1: x 20, y 3 picks words[0][1],
                         // green.
                         return words[y >= 8][x >= 16];
                     }},
        // Each frame its own grey: a picture overwritten by a later one shows.
        tPictureCase{"numbered.nut", 16, 30,
                     [](int, int, size_t frame) { return 0xFF000000u | uint32_t(frame * 8) * 0x010101u; }}),
    [](const testing::TestParamInfo<tPictureCase>& info) { return clipTestName(info.param.file); });

namespace {

// Compares the four bytes separately, alpha included, and lets each differ by up to 4: 0xFFFB0000
// is near 0xFFFF0000, 0xFFFA0000 is not.
bool near(uint32_t word, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((word >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 4) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(ReelcastTest, PicturesOfAnotherSizeAreScaledToTheStreamsSize)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("sizechange.mkv").c_str()), 0);
    int16_t width = 0;
    int16_t height = 0;
    krvGetVideoDimensions(&width, &height);
    // The word positions probed below are worked out for 64x48, so another size ends the test
    // here.
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);

    tDrained drained = drainToEnd(true);
    ASSERT_TRUE(drained.finished);
    ASSERT_EQ(drained.pictures.size(), 20u);
    for (size_t frame = 0; frame < 20; ++frame) {
        EXPECT_NEAR(drained.times[frame], frame / 25.0, 1e-4);
        // Ten red pictures at 64x48, then ten blue ones at 32x24 that must
        // fill the whole 64x48 picture.
        uint32_t expected = frame < 10 ? 0xFFFF0000u : 0xFF0000FFu;
        const std::vector<uint32_t>& picture = drained.pictures[frame];
        // The four corners, and word 2088 at x 40, y 32. A 32x24 picture copied unscaled into the
        // top left would cover just the first of these.
        for (size_t i : {size_t(0), size_t(63), size_t(32 * 64 + 40), picture.size() - 64, picture.size() - 1}) {
            EXPECT_TRUE(near(picture[i], expected))
                << "frame " << frame << " word " << i << " is 0x" << std::hex << picture[i];
        }
    }
}

TEST_F(ReelcastTest, ChunksAreCutFromEachPacketInTurn)
{
    struct tCase {
        const char* file;
        std::vector<uint32_t> chunksOfOnePacket;
        size_t packets;  // the leading ones that are all alike
    };
    // 1024 sample frames of 4 bytes are 4096 bytes: three chunks of 1200 and a rest of 496. The
    // short rest shows that a chunk is not filled up from the next packet.
    const tCase cases[] = {
        {"chunks1300.mkv", {1200, 100}, 7},
        // 1,024 stereo 16-bit sample frames in each packet.
        {"av.mkv", {1200, 1200, 1200, 496}, 21},
    };
    for (const tCase& clip : cases) {
        SCOPED_TRACE(clip.file);
        ASSERT_NE(krvInitVideoPlayer(clipPath(clip.file).c_str()), 0);
        tDrained drained = drainToEnd(false);
        ASSERT_TRUE(drained.finished);
        std::vector<uint32_t> expected;
        for (size_t packet = 0; packet < clip.packets; ++packet) {
            expected.insert(expected.end(), clip.chunksOfOnePacket.begin(), clip.chunksOfOnePacket.end());
        }
        ASSERT_GE(drained.chunkSizes.size(), expected.size());
        // Drops the chunks after the leading packets, whose sizes are not compared.
        drained.chunkSizes.resize(expected.size());
        EXPECT_EQ(drained.chunkSizes, expected);
        // TearDown runs once, after the whole loop, so the player of this clip is ended here
        // before the next one starts.
        krvKillVideoPlayer();
    }
}
