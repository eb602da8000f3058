#include "clips.h"
#include "threadstart.h"

namespace {

struct tBadInput {
    const char* file;
    bool plays;  // false: init answers 0
    bool unsupported;  // "Unsupported codec!" on the standard output
};

void PrintTo(const tBadInput& input, std::ostream* out)
{
    *out << input.file;
}

class ReelcastBadInput : public ReelcastTest, public testing::WithParamInterface<tBadInput> {};

}  // namespace

TEST_P(ReelcastBadInput, RefusesOrEndsCleanly)
{
    const tBadInput& input = GetParam();
    testing::internal::CaptureStdout();
    int32_t started = krvInitVideoPlayer(clipPath(input.file).c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Unsupported codec!\n") != std::string::npos, input.unsupported) << printed;

    if (input.plays) {
        ASSERT_NE(started, 0);
        tDrained drained = drainToEnd(false);
        EXPECT_TRUE(drained.finished);
        EXPECT_GT(drained.times.size(), 0u);
        EXPECT_LT(drained.times.size(), 200u);
    } else {
        EXPECT_EQ(started, 0);
        // A player without a thread: every query answers, nothing waits.
        EXPECT_EQ(krvVideoPlayerFinished(), 0);
        EXPECT_EQ(krvVideoQueueIsEmpty(), 1);
        EXPECT_EQ(krvAudioQueueIsEmpty(), 1);
        krvLockVideoQueue();
        tVideoFrameRecord frame{};
        krvGetVideoQueueElem(&frame);
        EXPECT_EQ(frame.picture, nullptr);
        krvUnlockVideoQueue();
    }
    krvKillVideoPlayer();
    krvKillVideoPlayer();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReelcastBadInput,
    testing::Values(tBadInput{"missing.mkv", false, false}, tBadInput{"notes.txt", false, false},
                    tBadInput{"empty.mkv", false, false},
                    // A stream of audio and nothing to show.
                    tBadInput{"audioonly.wav", false, false},
                    // The index sits at the end of an MP4 and is cut off.
                    tBadInput{"truncated.mp4", false, false},
                    // Matroska plays up to the cut.
                    tBadInput{"truncated.mkv", true, false}, tBadInput{"unknown.avi", false, true}),
    [](const testing::TestParamInfo<tBadInput>& info) { return clipTestName(info.param.file); });

TEST_F(ReelcastTest, FailedThreadStartAnswersZeroAndTheKillDoesNotWait)
{
    failNextThreadStart();
    EXPECT_EQ(krvInitVideoPlayer(clipPath("av.mkv").c_str()), 0);
    EXPECT_EQ(krvVideoPlayerFinished(), 0);
    // Nobody would ever set the finished flag; a kill that waited for it
    // would hang here.
    krvKillVideoPlayer();
    krvKillVideoPlayer();

    ASSERT_NE(krvInitVideoPlayer(clipPath("av.mkv").c_str()), 0);
    EXPECT_EQ(drainToEnd(false).times.size(), 25u);
}
