#include "clips.h"

#include <algorithm>
#include <thread>

namespace {

uint32_t grey(size_t frame)
{
    return 0xFF000000u | uint32_t(frame * 8) * 0x010101u;
}

bool allPixels(const uint32_t* picture, int32_t words, uint32_t word)
{
    return std::all_of(picture, picture + words, [word](uint32_t pixel) { return pixel == word; });
}

}  // namespace

TEST_F(ReelcastTest, PoppedPicturesStayIntactUntilTheUnlock)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("numbered.nut").c_str()), 0);
    int32_t words = pictureWords();
    ASSERT_TRUE(waitUntil([] { return krvGetVideoQueueSize() == 9; }));

    krvLockVideoQueue();
    tVideoFrameRecord popped[3];
    for (tVideoFrameRecord& frame : popped) {
        krvGetVideoQueueElem(&frame);
    }
    EXPECT_EQ(krvGetVideoQueueSize(), 6u);
    // The decoder wants to push now; it must not touch any of the three.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_NEAR(popped[n].time, n / 25.0, 1e-4);
        EXPECT_TRUE(allPixels(popped[n].picture, words, grey(n))) << "frame " << n;
    }
    EXPECT_NE(popped[0].picture, popped[1].picture);
    EXPECT_NE(popped[1].picture, popped[2].picture);
    EXPECT_NE(popped[0].picture, popped[2].picture);
    krvUnlockVideoQueue();

    // A slow consumer, so that the decoder keeps refilling freed buffers while
    // others are still queued.
    tDrained drained;
    while (!(krvVideoPlayerFinished() && krvVideoQueueIsEmpty())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        popVideo(drained, true);
    }
    ASSERT_EQ(drained.pictures.size(), 27u);
    for (size_t n = 0; n < drained.pictures.size(); ++n) {
        EXPECT_TRUE(allPixels(drained.pictures[n].data(), words, grey(n + 3))) << "frame " << n + 3;
    }
    // Nine frames were queued at once, so nine distinct buffers at least; no
    // more than the ten of the queue and the one the decoder converts into.
    drained.buffers.insert({popped[0].picture, popped[1].picture, popped[2].picture});
    EXPECT_GE(drained.buffers.size(), 9u);
    EXPECT_LE(drained.buffers.size(), 11u);
}

TEST_F(ReelcastTest, FinishedComesWhileFramesAreStillQueued)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("solid.nut").c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return krvVideoPlayerFinished() != 0; }));
    EXPECT_EQ(krvGetVideoQueueSize(), 5u);
    EXPECT_EQ(krvVideoQueueIsEmpty(), 0);
    tDrained drained = drainToEnd(true);
    EXPECT_TRUE(drained.finished);
    EXPECT_EQ(drained.pictures.size(), 5u);
}

TEST_F(ReelcastTest, QueueBoundsHoldAndNothingIsLostWhileTheConsumerLags)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("long.mkv").c_str()), 0);
    // Drain only the pictures: the audio queue fills up, and its half-second
    // packets of 40 chunks then no longer fit.
    tDrained drained;
    uint32_t mostFrames = 0;
    uint32_t mostChunks = 0;
    bool audioFull = waitUntil([&] {
        mostFrames = std::max(mostFrames, krvGetVideoQueueSize());
        mostChunks = std::max(mostChunks, krvGetAudioQueueSize());
        popVideo(drained, false);
        return krvGetAudioQueueSize() >= 299;
    });
    ASSERT_TRUE(audioFull);
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mostFrames = std::max(mostFrames, krvGetVideoQueueSize());
        mostChunks = std::max(mostChunks, krvGetAudioQueueSize());
    }
    EXPECT_LE(mostFrames, 9u);
    EXPECT_LE(mostChunks, 300u);
    EXPECT_EQ(krvVideoPlayerFinished(), 0);

    tDrained rest = drainToEnd(false);
    ASSERT_TRUE(rest.finished);
    EXPECT_EQ(drained.times.size() + rest.times.size(), 200u);
    EXPECT_EQ(rest.samples.size(), 384000u);
    EXPECT_TRUE(samplesCount(rest.samples, 1));
}

TEST_F(ReelcastTest, KillMidStreamReturnsPromptly)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("long.mkv").c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return krvGetVideoQueueSize() == 9; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(krvGetVideoQueueSize(), 9u);
    EXPECT_LE(krvGetAudioQueueSize(), 300u);

    auto start = std::chrono::steady_clock::now();
    krvKillVideoPlayer();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(krvGetVideoQueueSize(), 0u);
    krvKillVideoPlayer();

    // The library is ready for the next file.
    ASSERT_NE(krvInitVideoPlayer(clipPath("solid.nut").c_str()), 0);
    EXPECT_EQ(drainToEnd(false).times.size(), 5u);
}

TEST_F(ReelcastTest, KillWhileTheCallerHoldsALockReturns)
{
    // Taken before the decoder's first push, which then waits for it.
    for (void (*lock)() : {&krvLockVideoQueue, &krvLockAudioQueue}) {
        ASSERT_NE(krvInitVideoPlayer(clipPath("av.mkv").c_str()), 0);
        lock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        krvKillVideoPlayer();
        EXPECT_EQ(krvVideoPlayerFinished(), 0);
    }
}

TEST_F(ReelcastTest, InitReplacesARunningPlayer)
{
    ASSERT_NE(krvInitVideoPlayer(clipPath("long.mkv").c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return krvGetVideoQueueSize() == 9; }));
    ASSERT_NE(krvInitVideoPlayer(clipPath("numbered.nut").c_str()), 0);
    tDrained drained = drainToEnd(true);
    ASSERT_TRUE(drained.finished);
    ASSERT_EQ(drained.pictures.size(), 30u);
    EXPECT_TRUE(allPixels(drained.pictures[0].data(), pictureWords(), grey(0)));
}
