#pragma once
#include "videoplayer/reelcast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Where make-videos.sh put the clips.
std::string clipPath(const char* name);
// "av.mkv" becomes "av_mkv", for the names of parameterised tests.
std::string clipTestName(const char* name);

// Everything popped from a player, in pop order.
struct tDrained {
    std::vector<float> times;
    std::vector<std::vector<uint32_t>> pictures;  // only when pictures are kept
    std::set<const uint32_t*> buffers;
    std::vector<uint32_t> chunkSizes;
    std::vector<int16_t> samples;
    bool finished = false;
};

// One pass of pops under the lock, copying the pictures out before unlocking.
void popVideo(tDrained& drained, bool keepPictures);
void popAudio(tDrained& drained);
// Pops until the player has finished and both queues are empty.
tDrained drainToEnd(bool keepPictures);

int32_t pictureWords();
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

// The audio of the clips counts: sample frame n holds n mod 32768 in the first
// channel and 32767 minus that in the second. Reports the first frame that
// breaks the count.
testing::AssertionResult samplesCount(const std::vector<int16_t>& samples, int channels);

// Every test leaves no player behind, whatever it asserted.
class ReelcastTest : public testing::Test {
protected:
    void TearDown() override;
};
